/*
 * Moves pixels by a tiled texture, modulates a mask with a fibre texture, and cuts notches into
 * the edges of a mask. The canvas effect is the displacement followed by a median filter that
 * works on the displaced result. The fibre effect sends the mask through a tone curve first,
 * because its two branches depend on which side of 128 the curve leaves a value. The notch cutting
 * stands apart: four directional passes read one unchanged mask and share a single running depth.
 */
#include "filters/texture/SxTextureEffects.h"

#include "core/ContentContainer.h"
#include "core/SxNumeric.h"
#include "imaging/NoiseGenerator.h"
#include "filters/median/SxMedianFilter.h"
#include "imaging/NoiseGenerator.h"
#include "imaging/SxImageGeometry.h"
#include "imaging/SxParallel.h"

#include <algorithm>
#include <cmath>

namespace
{
// Only NaN is replaced; infinities pass through.
inline float finiteOrZero (float v) noexcept { return v == v ? v : 0.0f; }

constexpr float canvasScaleBase = 2.0f, canvasScalePerStrength = 0.15f, canvasAmountPerStrength = 0.75f;
constexpr float fibreHighStep = 0.0078125f; // 1 / 128

struct FibreCurve
{
    juce::uint8 value[256];
    FibreCurve() noexcept
    {
        for (int v = 0; v < 256; ++v)
            value[v] = (juce::uint8) fibreCurveValue (v);
    }
};

const FibreCurve& fibreCurve() noexcept
{
    // Built on the first call and shared afterwards; the language makes this initialisation
    // thread-safe.
    static const FibreCurve curve;
    return curve;
}
} // namespace

int fibreCurveValue (int v) noexcept
{
    // Rises from 0, jumps to the peak, then falls to a flat floor: 19 gives 183, 20 gives 193, 35
    // gives 160 (160.5 cut), and 50 and above give 128.
    constexpr int riseEnd = 20, fallEnd = 50, peak = 193, floor = 128, fall = 65;
    if (v < riseEnd)
        return (int) ((double) v / riseEnd * peak);
    if (v < fallEnd)
        return (int) ((1.0 - (double) (v - riseEnd) / (fallEnd - riseEnd)) * fall + floor);
    return floor;
}

void displaceByTexture (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, const SxImageAlphaByte& texture,
                        float scale, float amount)
{
    // One image for both is refused because pixels are read from the source while others are being
    // written to the destination.
    if (source.width != destination.width || source.height != destination.height || &source == &destination)
        return;
    // Moved pixels leave gaps where none lands; this copy makes those places show the source's
    // colour.
    for (int y = 0; y < source.height; ++y)
        std::copy_n (source.getLineWords (y), (size_t) source.width, destination.getLineWords (y));

    // resize changes its argument, so it works on a copy and the caller's texture stays as it was.
    SxImageAlphaByte scaled (texture);
    resize (scaled, sxTruncate ((float) texture.width * finiteOrZero (scale)), sxTruncate ((float) texture.height * finiteOrZero (scale)), 3);
    if (! scaled.hasPixels())
        return;

    // A texture value has 256 possible moves: work them out once.
    const float a = finiteOrZero (amount);
    float moveX[256], moveY[256];
    // Sine drives x and cosine y, so small angles point down the image. Value 51 with amount 10
    // gives t = 0.2, an angle of 72 degrees and a radius of 2, hence a move of about (1.90, 0.62):
    // the pixel at (10, 10) lands on (11, 10). Value 0 does not move.
    for (int v = 0; v < 256; ++v)
    {
        const float t = (float) v / 255.0f;
        const auto angle = (float) ((double) t * juce::MathConstants<double>::twoPi);
        const float radius = t * a;
        moveX[v] = std::sin (angle) * radius;
        moveY[v] = std::cos (angle) * radius;
    }

    for (int y = 0; y < source.height; ++y)
    {
        const auto* in = source.getLineWords (y);
        const auto* t = scaled.getLine (y % scaled.height);
        for (int x = 0; x < source.width; ++x)
        {
            const int v = t[x % scaled.width];
            const int tx = sxTruncate (moveX[v] + (float) x), ty = sxTruncate (moveY[v] + (float) y);
            // Targets outside the image are dropped. When several pixels land on one place the
            // last in scan order wins, so sharing the rows among threads would make the result
            // depend on timing.
            if (destination.isInside (tx, ty))
                destination.setPixel (in[x], tx, ty);
        }
    }
}

void renderCanvasTexture (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float strength)
{
    const auto texture = loadContentAlphaImage ("Oil_Effect_General", "Canvas");
    if (texture == nullptr)
        return;
    strength = finiteOrZero (strength);
    // A strength of 2 gives scale 2.3, amount 1.5 and, below, a median radius of 2. At strength 0
    // nothing moves, but the median still runs with radius 1.
    displaceByTexture (source, destination, *texture, strength * canvasScalePerStrength + canvasScaleBase,
                       strength * canvasAmountPerStrength);
    medianFilterRgba (destination, destination, strength * 0.5f + 1.0f);
}

void fibreToneCurve (SxImageAlphaByte& image) noexcept
{
    const auto& curve = fibreCurve();
    for (int y = 0; y < image.height; ++y)
    {
        auto* row = image.getLine (y);
        for (int x = 0; x < image.width; ++x)
            row[x] = curve.value[row[x]];
    }
}

void renderFibersTexture (SxImageAlphaByte& image, const juce::String& group, float gain)
{
    auto texture = loadContentAlphaImage (group, "Fibers");
    if (texture == nullptr || ! image.hasPixels())
        return;
    resize (*texture, image.width, image.height, 1);
    // Leaving before the tone curve means a resize that did not reach the image's size changes
    // nothing.
    if (texture->width != image.width || texture->height != image.height)
        return;

    fibreToneCurve (image);
    const float g = finiteOrZero (gain);
    for (int y = 0; y < image.height; ++y)
    {
        auto* row = image.getLine (y);
        const auto* fibre = texture->getLine (y);
        for (int x = 0; x < image.width; ++x)
        {
            int c = row[x];
            const int s = fibre[x];
            // The distance above 128 is scaled by fibre / 128: 160 with fibre 255 becomes 63 + 128
            // = 191. The sum can pass 255 and then wraps: 193 with fibre 255 gives 257, so 1. The
            // next test is no else, so such a wrapped value is multiplied as well. Exactly 128
            // passes both tests unchanged.
            if (c > 128)
                c = (sxTruncate ((float) s * ((float) (c - 128) * fibreHighStep)) + 128) & 255;
            if (c < 128)
                c = (c * s) >> 8;
            // A gain of exactly 1 skips the float step. A NaN gain counts as 0 and blackens the
            // image.
            row[x] = (juce::uint8) (g != 1.0f ? std::clamp (sxTruncate ((float) c * g), 0, 255) : c);
        }
    }
}

// Only zeros are ever written, so a separate destination must already hold the mask to be notched.
void roughenMaskEdges (const SxImageAlphaByte& sourceIn, SxImageAlphaByte& dst, int noiseScale, int seed, double depth)
{
    if (sourceIn.width != dst.width || sourceIn.height != dst.height || ! dst.hasPixels())
        return;
    // Reading a copy when both are one image keeps the passes on the unchanged mask.
    SxRef<SxImageAlphaByte> copy;
    if (&sourceIn == &dst)
        copy = makeSxRef<SxImageAlphaByte> (sourceIn);
    const SxImageAlphaByte& src = copy != nullptr ? *copy : sourceIn;

    const int W = dst.width, H = dst.height;
    const double scale = std::max (noiseScale, 1);
    const double maxDepth = depth == depth ? std::max (depth, 0.0) : 0.0;
    NoiseGenerator noise ((float) seed);
    // The last depth drawn. It carries over between edges, rows and passes, and it also bounds the
    // searches below, so changing the order of passes or splitting rows among threads changes the
    // result.
    double d = 0.0;
    // Edges are looked up in src while clear writes to dst, so a fresh notch is never taken for a
    // new edge.
    const auto run = [&] (int x, int y) { return src.getLine (y)[x] == 255; };
    const auto clear = [&] (int x, int y) { dst.getLine (y)[x] = 0; };
    const auto edgeAt = [&] (int x, int y) { d = noise.getValue ((float) (x / scale), (float) (y / scale)) * maxDepth; };
    // Look-ahead rows beyond the mask read its last (or first) row.
    const auto runAtRow = [&] (int x, double row) { return run (x, std::clamp (sxTruncate (row), 0, H - 1)); };

    for (int y = 0; y < H; ++y) // left edges
        for (int x = 2; x <= W - 1;)
        {
            // Walks on until the pixel before x lies outside a run; only from there can the next
            // 255 be a left edge. Starting at x = 2 means a run that begins in column 0 or 1 is
            // not notched here.
            if (run (x - 1, y))
            {
                ++x;
                continue;
            }
            int s = x;
            bool found = false;
            // Edges less than the last depth from the right border are not searched for.
            for (; s <= W - d && s <= W - 1; ++s)
                if (run (s, y))
                {
                    edgeAt (s, y);
                    // A depth of 5 clears three pixels (k = 0, 1, 2), and a depth of 0 or less
                    // none. The second condition ends the notch about halfway to the border.
                    for (int k = 0; k < d / 2 && s + 2 * k < W; ++k)
                        clear (s + k, y);
                    found = true;
                    break;
                }
            // After an edge the walk resumes inside the run, and the skip above carries it to the
            // run's end.
            x = found ? s + 2 : s + 1;
        }

    for (int y = 0; y < H; ++y) // right edges
        for (int x = W - 2; x >= 1;)
        {
            if (run (x + 1, y))
            {
                --x;
                continue;
            }
            int s = x;
            bool found = false;
            // Mirrors the left pass, with the last depth now keeping the search away from the left
            // border.
            for (; s > d && s >= 0; --s)
                if (run (s, y))
                {
                    edgeAt (s, y);
                    for (int l = 0; l < d / 2 && s - 2 * l > 0; ++l)
                        clear (s - l, y);
                    found = true;
                    break;
                }
            x = found ? s - 2 : s - 1;
        }

    for (int x = 0; x < W; ++x) // top edges
        for (int y = 1; y <= H - 1;)
        {
            if (run (x, y - 1))
            {
                ++y;
                continue;
            }
            int s = y;
            bool ended = false;
            for (; s <= H - d && s <= H - 1; ++s)
                if (run (x, s))
                {
                    edgeAt (x, s);
                    for (int m = 0; m < d / 2 && s + 2 * m < H; ++m)
                        clear (x, s + m);
                    // Unlike the side passes, the search stops only if the row d further down is
                    // also 255. In a run thinner than that it goes on to the next row, which draws
                    // its own depth and is cleared in turn.
                    if (runAtRow (x, s + d))
                    {
                        ended = true;
                        break;
                    }
                }
            y = ended ? s + 2 : s + 1;
        }

    for (int x = 0; x < W; ++x) // bottom edges
        for (int y = H - 2; y >= 1;)
        {
            if (run (x, y + 1))
            {
                --y;
                continue;
            }
            int s = y;
            bool ended = false;
            // The same walk upward, with the look-ahead d rows above and the first row standing in
            // beyond the mask.
            for (; s >= d && s >= 0; --s)
                if (run (x, s))
                {
                    edgeAt (x, s);
                    for (int m = 0; m < d / 2 && s - 2 * m > 0; ++m)
                        clear (x, s - m);
                    if (runAtRow (x, s - d))
                    {
                        ended = true;
                        break;
                    }
                }
            y = ended ? s - 2 : s - 1;
        }
}
