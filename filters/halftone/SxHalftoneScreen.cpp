/*
 * Turns colour channels into dots by comparing them with a repeating square of thresholds or with
 * a pattern image. The threshold cell is built once per call by ranking samples of a spot
 * function; each pixel position is then rotated onto one or three screens and wrapped into that
 * cell. A weighted window of comparisons around it is averaged, so dot edges can come out grey
 * when oversampling. Both filters cover only the area the two images share, and copy byte 0 of a
 * pixel while screening bytes 1 to 3.
 */
#include "filters/halftone/SxHalftoneScreen.h"

#include "imaging/SxToneBlend.h"

#include <algorithm>
#include <cmath>

int compareSpotValues (const SpotSample& a, const SpotSample& b) noexcept
{
    if (a.value < b.value)
        return -1;
    if (b.value < a.value)
        return 1;
    return 0;
}

// Returns n * n thresholds in row-major order, or an empty vector for a bad spot index or cell
// side.
std::vector<juce::uint8> buildThresholdMatrix (int spotFunction, int n)
{
    const auto& spots = getSpotFunctions();
    if (spotFunction < 0 || spotFunction >= (int) spots.size() || n < 1 || n > maxHalftoneCellSide)
        return {};

    // A one-unit cell has no position to measure (0 / 0): its only threshold is 0.
    if (n == 1)
        return { 0 };

    const auto& spot = spots[(size_t) spotFunction];
    const auto count = (size_t) n * (size_t) n;
    std::vector<SpotSample> samples (count);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            // Both ends of the range are sampled: n = 5 gives -1, -0.5, 0, 0.5, 1.
            const double x = ((double) j / (double) (n - 1) - 0.5) * 2.0;
            const double y = ((double) i / (double) (n - 1) - 0.5) * 2.0;
            double v = spot.function (x, y);
            // NaN is replaced first because clamp would let it through, and an unordered value
            // would break the ordering the sort relies on.
            v = std::isnan (v) ? 0.0 : std::clamp (v, -1.0, 1.0);
            const auto k = (size_t) i * (size_t) n + (size_t) j;
            samples[k] = { (juce::int32) k, v };
        }

    std::vector<juce::uint8> matrix (count);
    // A flagged spot function supplies the thresholds itself, without ranking: 0.5 becomes 127.
    if (spot.flag != 0)
    {
        for (const auto& s : samples)
            matrix[(size_t) s.index] = (juce::uint8) (int) (s.value * 254.0);
        return matrix;
    }

    // Equal spot values keep their row-major order, so the matrix does not depend on the sort
    // implementation.
    std::stable_sort (samples.begin(), samples.end(),
                      [] (const SpotSample& a, const SpotSample& b) { return compareSpotValues (a, b) < 0; });
    // Ranks spread the thresholds evenly whatever the shape of the spot function: four samples get
    // 0, 63, 127, 191. The largest stays below 255, so with the strict comparison a channel of 255
    // is on everywhere and 0 is off everywhere.
    for (size_t r = 0; r < count; ++r)
        matrix[(size_t) samples[r].index] = (juce::uint8) (((juce::int64) r * 255) / (juce::int64) count);
    return matrix;
}

namespace
{
struct Screen
{
    double sine = 0.0, cosine = 0.0;
};

Screen screenAt (float degrees)
{
    const auto radians = (float) (degrees * juce::MathConstants<double>::pi / 180.0);
    return { (double) std::sin (radians), (double) std::cos (radians) };
}

int wrap (juce::int64 v, int n) noexcept
{
    // The remainder takes the sign of v, so -1 with n = 8 gives -1 and is moved to 7.
    const auto m = v % n;
    return (int) (m < 0 ? m + n : m);
}
} // namespace

void halftoneScreen (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float cellSize, int oversample,
                     int screenMode, int spotFunction)
{
    if (spotFunction < 0 || spotFunction >= (int) getSpotFunctions().size())
        return;

    const int width = std::min (source.width, destination.width);
    const int height = std::min (source.height, destination.height);
    if (width <= 0 || height <= 0)
        return;

    oversample = std::clamp (oversample, 1, 16);
    float c = std::isnan (cellSize) ? 1.0f : std::abs (cellSize);
    c = std::clamp (c, 1.0f, (float) maxHalftoneCellSide);
    // The cell side is counted in sub-samples: size 5 with oversample 4 gives n = 20, a window of
    // 5 by 5, h = 3 and norm = 81.
    const int n = std::clamp ((int) std::round (c * (float) oversample), 1, maxHalftoneCellSide);
    const int half = oversample / 2;
    const int h = half + 1;
    const auto norm = (juce::uint32) (h * h * h * h);

    const auto matrix = buildThresholdMatrix (spotFunction, n);
    if (matrix.empty())
        return;

    // Modes 0 and 3 share one screen between the channels, at 15 or 45 degrees; other modes give
    // the three channels 15, 75 and 0 degrees.
    const bool oneScreen = screenMode == 0 || screenMode == 3;
    const float red = screenMode == 3 ? 45.0f : 15.0f;
    const Screen screens[3] = { screenAt (red), screenAt (oneScreen ? red : 75.0f), screenAt (oneScreen ? red : 0.0f) };
    const int screenCount = oneScreen ? 1 : 3;

    // Sub-sample weights (h - |sx|) (h - |sy|) 255, which add up to 255 h^4.
    std::vector<juce::uint32> weights;
    for (int sy = -half; sy <= half; ++sy)
        for (int sx = -half; sx <= half; ++sx)
            weights.push_back ((juce::uint32) ((h - std::abs (sx)) * (h - std::abs (sy)) * 255));

    for (int y = 0; y < height; ++y)
    {
        const auto* in = source.getLine (y);
        auto* out = destination.getLine (y);
        const double Y = (double) y * oversample;
        for (int x = 0; x < width; ++x)
        {
            const double X = (double) x * oversample;
            int tx[3], ty[3];
            for (int s = 0; s < screenCount; ++s)
            {
                // Only the pixel centre is rotated and rounded; the window offsets are added later
                // along the screen's own axes.
                tx[s] = wrap ((juce::int64) std::floor (Y * screens[s].sine + X * screens[s].cosine + 0.5), n);
                ty[s] = wrap ((juce::int64) std::floor (Y * screens[s].cosine - X * screens[s].sine + 0.5), n);
            }

            // With h at most 9 a full sum is 255 * 6561 = 1673055, well within 32 bits, and
            // dividing by norm gives exactly 255.
            juce::uint32 sums[3] = {};
            size_t w = 0;
            for (int sy = -half; sy <= half; ++sy)
                for (int sx = -half; sx <= half; ++sx, ++w)
                    for (int ch = 0; ch < 3; ++ch)
                    {
                        const int s = oneScreen ? 0 : ch;
                        // Wrapped again because the offset can cross the cell edge, by more than a
                        // whole cell when n is small.
                        const int column = wrap (tx[s] + sx, n);
                        const int row = wrap (ty[s] + sy, n);
                        if (in[4 * x + 1 + ch] > matrix[(size_t) row * (size_t) n + (size_t) column])
                            sums[ch] += weights[w];
                    }

            out[4 * x] = in[4 * x];
            for (int ch = 0; ch < 3; ++ch)
                out[4 * x + 1 + ch] = (juce::uint8) (sums[ch] / norm);
        }
    }
}

void patternThreshold (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination,
                       const SxImageAlphaByte& pattern) noexcept
{
    if (! pattern.hasPixels())
        return;
    const int width = std::min (source.width, destination.width);
    const int height = std::min (source.height, destination.height);
    for (int y = 0; y < height; ++y)
    {
        const auto* in = source.getLine (y);
        auto* out = destination.getLine (y);
        // The pattern is not tiled: beyond its size, its last row and column are repeated.
        const auto* thresholds = pattern.getLine (std::min (y, pattern.height - 1));
        for (int x = 0; x < width; ++x)
        {
            const auto t = thresholds[std::min (x, pattern.width - 1)];
            out[4 * x] = in[4 * x];
            for (int ch = 1; ch < 4; ++ch)
                out[4 * x + ch] = in[4 * x + ch] > t ? 255 : 0;
        }
    }
}
