/*
 * Fills images with noise and disturbs existing pixels with noise, grain or random moves. The two
 * fills set up a NoiseGenerator first and then compute rows in parallel, each value following from
 * the seed and its position. The grain functions read the caller's grain image or make one of
 * their own, and treat 127 as no change. Scattering and the point grid seed the shared generator
 * and draw from it in a fixed order, row by row, so adding, skipping or swapping a draw shifts the
 * ones that follow.
 */
#include "filters/noise/SxNoiseFills.h"

#include "core/SxNumeric.h"
#include "core/SxPixelHelpers.h"
#include "imaging/NoiseGenerator.h"
#include "imaging/NoiseGenerator.h"
#include "imaging/SxFractionalBlurs.h"
#include "imaging/SxGrain.h"
#include "imaging/SxParallel.h"
#include "imaging/SxRandom.h"

#include <algorithm>

namespace
{
// Only NaN fails v == v and becomes 0; infinities pass through.
inline float finiteOrZero (float v) noexcept { return v == v ? v : 0.0f; }
inline juce::uint32 wordOf (const juce::uint8* p) noexcept { return makeSxColour (p[0], p[1], p[2], p[3]); }
inline int octaveCount (float octaves) noexcept { return std::clamp (sxTruncate (octaves), 0, NoiseGenerator::maxOctaves); }

/** The grain to read: the caller's, or one generated (and for masks smoothed) here. */
struct GrainSource
{
    // Points at the caller's image or at the one held by made, so a GrainSource must be kept for
    // as long as its grain is read.
    const SxImageAlphaByte* grain = nullptr;
    SxRef<SxImageAlphaByte> made;
};

GrainSource grainFor (const SxImageAlphaByte* given, int width, int height, float size, float amount, int seed, bool smoothed)
{
    GrainSource g;
    if (given != nullptr)
    {
        // A given image is used as it stands, even when smoothing is asked for.
        g.grain = given;
        return g;
    }
    g.made = makeSxRef<SxImageAlphaByte> (width, height);
    generateGrain (*g.made, size, amount, seed);
    if (smoothed)
    {
        // The blur writes to a second image, which then replaces the raw grain. The plain pointer
        // is set only after that, or it would refer to the image just let go.
        auto blurred = makeSxRef<SxImageAlphaByte> (width, height);
        blurAlphaSmooth (*g.made, *blurred, amount * 1.5f);
        g.made = blurred;
    }
    g.grain = g.made.get();
    return g;
}

// Lines are copied as bytes, so bytesPerPixel must match the image type: 4 for colour, 1 for
// alpha.
template <class Image>
void copyShared (const Image& source, Image& destination, int bytesPerPixel) noexcept
{
    if (&source == &destination)
        return;
    const int w = std::min (source.width, destination.width), h = std::min (source.height, destination.height);
    for (int y = 0; y < h; ++y)
        std::copy_n (source.getLine (y), (size_t) w * (size_t) bytesPerPixel, destination.getLine (y));
}

template <class Image, class Move>
void scatter (const Image& source, Image& destination, float distance, int seed, Move&& move)
{
    const float d = std::max (finiteOrZero (distance), 0.0f);
    seedSharedRandom (seed);
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
        {
            const float r1 = sharedRandomFloat(), r2 = sharedRandomFloat();
            // With distance 10, x = 20 and r1 = 0.25, tx is trunc (2.5 + 20 - 5) = 17. Truncation
            // goes towards zero, so a spot at -0.5 still lands in column 0.
            const int tx = sxTruncate (r1 * d + (float) x - d * 0.5f);
            const int ty = sxTruncate (r2 * d + (float) y - d * 0.5f);
            if (destination.isInside (tx, ty))
                move (x, y, tx, ty);
        }
}
} // namespace

void fillNoiseAlpha (SxImageAlphaByte& image, int seed, float lacunarityFactor, float frequency, float octaves,
                     float lacunarityScale) noexcept
{
    // Set up completely before the rows are shared out; the row function only asks it for values
    // by position.
    NoiseGenerator noise ((float) seed);
    noise.setLacunarity (lacunarityFactor * lacunarityScale);
    noise.setFrequency (frequency);
    noise.setOctaves (octaveCount (octaves));
    sxParallelRows (image.height, 16, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            auto* row = image.getLine (y);
            for (int x = 0; x < image.width; ++x)
                row[x] = (juce::uint8) sxTruncate (noise.getValue ((float) x, (float) y) * 255.0f);
        }
    });
}

void fillRowNoiseAlpha (SxImageAlphaByte& image, float size, float sizeScale, int octaves, float persistence, int seed) noexcept
{
    const float s = (size / 15.0f) * sizeScale;
    // This form catches NaN as well as zero and negative sizes; the code below divides by s.
    if (! (s > 0.0f))
    {
        for (int y = 0; y < image.height; ++y)
            std::fill_n (image.getLine (y), (size_t) image.width, (juce::uint8) 0);
        return;
    }

    NoiseGenerator noise ((float) seed);
    noise.setLacunarity (20.0f);
    noise.setFrequency (10.0f);
    noise.setPersistence (finiteOrZero (persistence));
    noise.setOctaves (std::clamp (octaves, 0, NoiseGenerator::maxOctaves));

    // Turns a lattice row into the key for hashing its columns. Only the low 16 bits are kept and
    // then sign-extended, so 0x8001 becomes 0xffff8001. Pixel rows in the same cell get the same
    // keys, whichever thread computes them.
    const auto key = [seed] (int row) { return (juce::uint32) (juce::int16) (noiseHash ((juce::uint32) row, (juce::uint32) seed) + seed); };
    sxParallelRows (image.height, 16, [&] (int first, int end)
    {
        // One buffer per range of rows, so that threads do not write to the same sums. It is
        // zeroed for each row because the octaves add up in it.
        std::vector<juce::int32> sum ((size_t) image.width);
        for (int y = first; y < end; ++y)
        {
            std::fill (sum.begin(), sum.end(), 0);
            for (int o = 0; o < noise.octaves; ++o)
            {
                const float k = noise.octaveFrequencies[o], amplitude = noise.amplitudes[o];
                // A cell spans s / k pixels: with k = 2, s = 8 and y = 5, fy is 1.25, so the row
                // lies a quarter of the way into cell 1.
                const float fy = (float) y * k / s;
                const int cy = sxTruncate (fy);
                const float ty = fy - (float) cy;
                const auto r0 = key (cy), r1 = key (cy + 1);
                // Corner values on the left, from the lattice rows above and below; each row
                // starts at column 0.
                float lt = (float) noiseHash (0, r0), lb = (float) noiseHash (0, r1);
                float fx = 0.0f;
                int cx = 0;
                for (int x = 0; x < image.width; ++x)
                {
                    const float tx = fx - (float) cx;
                    const auto right = (juce::uint32) (juce::uint16) (cx + 1);
                    const float rt = (float) noiseHash (right, r0), rb = (float) noiseHash (right, r1);
                    // Smoothstep between the left and right corners: tx = 0.25 weighs 0.0625 * 2.5
                    // = 0.15625, so corners 1000 and 2600 give 1250. Both results are cut to whole
                    // numbers before the vertical blend, and leaving that out could change the
                    // bytes.
                    const int top = sxTruncate (tx * tx * (rt - lt) * (3.0f - 2.0f * tx) + lt);
                    const int bottom = sxTruncate ((rb - lb) * tx * tx * (3.0f - 2.0f * tx) + lb);
                    sum[(size_t) x] = sxTruncate (((float) (bottom - top) * ty * ty * (3.0f - 2.0f * ty) + (float) top) * amplitude + (float) sum[(size_t) x]);
                    fx = (float) (x + 1) * k / s;
                    const int nextCell = sxTruncate (fx);
                    // On entering a new cell the right corners are carried over as the left ones,
                    // so the loop hashes only the right pair.
                    if (nextCell > cx)
                    {
                        lt = rt;
                        lb = rb;
                    }
                    cx = nextCell;
                }
            }
            auto* row = image.getLine (y);
            // Dividing by 257 maps 16-bit sums onto bytes: 65535 gives 255 and 32896 gives 128.
            // The clamp catches sums outside that range.
            for (int x = 0; x < image.width; ++x)
                row[x] = (juce::uint8) std::clamp (sum[(size_t) x] / 257, 0, 255);
        }
    });
}

void addNoiseToPixel (juce::uint8* pixel, juce::uint8 noise, float amount) noexcept
{
    // The untouched pixel is kept for the blend at the end. Noise 147 makes n 20, so a channel of
    // 100 becomes 120, and an amount of 0.25 brings it back to 105.
    const auto before = wordOf (pixel);
    const float n = (float) noise - 127.0f;
    for (int k = 1; k < 4; ++k)
        pixel[k] = sxTruncateToByte ((float) pixel[k] + n);
    lerpPixel (pixel, before, 1.0f - finiteOrZero (amount));
}

void addNoiseToPixelRgb (juce::uint8* pixel, juce::uint8 noiseRed, juce::uint8 noiseGreen, juce::uint8 noiseBlue, float amount) noexcept
{
    const auto before = wordOf (pixel);
    const int n[3] = { noiseRed, noiseGreen, noiseBlue };
    // Clamped before the cast, which would wrap: 250 with noise 147 is 270, stored as 255 and not
    // 14.
    for (int k = 0; k < 3; ++k)
        pixel[k + 1] = (juce::uint8) std::clamp (pixel[k + 1] + n[k] - 127, 0, 255);
    lerpPixel (pixel, before, 1.0f - finiteOrZero (amount));
}

void addGrainRgba (SxImageRgbaBytes& image, const SxImageAlphaByte* grain, float grainSize, float grainAmount, int seed,
                   float strength, const SxRectF* region)
{
    if (! image.hasPixels())
        return;
    const auto source = grainFor (grain, image.width, image.height, grainSize, grainAmount, seed, false);
    // A missing region starts as the empty box, which the clipping below widens to the whole
    // image.
    SxRectF r = region != nullptr ? *region : SxRectF::emptyBox();
    r.clipTo (SxRectF::wholeImage (image.width, image.height));
    const float k = finiteOrZero (strength);
    const int x0 = sxTruncate (r.left), y0 = sxTruncate (r.top);
    // The ends are inclusive and cut to the grain's last column and row. When nothing is left, the
    // end lies before the start and the loop does not run.
    const int x1 = std::min (sxTruncate (r.right), source.grain->width - 1);
    const int y1 = std::min (sxTruncate (r.bottom), source.grain->height - 1);
    for (int y = y0; y <= y1; ++y)
    {
        auto* p = image.getLine (y) + 4 * x0;
        const auto* g = source.grain->getLine (y);
        for (int x = x0; x <= x1; ++x, p += 4)
        {
            // Grain 147 at strength 0.5 adds 10 to each colour; the loop starts at 1 to leave
            // alpha alone.
            const float h = (float) (g[x] - 127) * k;
            for (int c = 1; c < 4; ++c)
                p[c] = sxTruncateToByte ((float) p[c] + h);
        }
    }
}

void addGrainAlpha (SxImageAlphaByte& image, const SxImageAlphaByte* grain, float grainSize, float grainAmount, int seed,
                    float amount)
{
    if (! image.hasPixels())
        return;
    const auto source = grainFor (grain, image.width, image.height, grainSize, grainAmount, seed, true);
    // The old value's share in 256ths. Amount 0.25 gives 192, so a value of 100 under grain 147
    // has m = 120 and ends as (120 * 64 + 100 * 192 + 127) >> 8 = 105. The two shares add up to
    // 256, so the result fits a byte.
    const int o = std::clamp (sxTruncate ((1.0f - finiteOrZero (amount)) * 256.0f), 0, 256);
    const int w = std::min (image.width, source.grain->width), h = std::min (image.height, source.grain->height);
    for (int y = 0; y < h; ++y)
    {
        auto* row = image.getLine (y);
        const auto* g = source.grain->getLine (y);
        for (int x = 0; x < w; ++x)
        {
            const int v = row[x];
            const int m = std::clamp (g[x] - 127 + v, 0, 255);
            row[x] = (juce::uint8) ((m * (256 - o) + v * o + 127) >> 8);
        }
    }
}

void scatterPixelsRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float distance, int seed)
{
    // Spots where no moved pixel lands then show the source instead of the destination's earlier
    // contents.
    copyShared (source, destination, 4);
    scatter (source, destination, distance, seed,
             [&] (int x, int y, int tx, int ty) { destination.setPixel (source.getPixel (x, y), tx, ty); });
}

void scatterPixelsAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float distance, int seed)
{
    copyShared (source, destination, 1);
    scatter (source, destination, distance, seed,
             [&] (int x, int y, int tx, int ty) { destination.getLine (ty)[tx] = source.getLine (y)[x]; });
}

std::vector<SxPoint> jitteredPointGrid (int width, int height, int spacing, int seed)
{
    const float s = (float) std::max (spacing, 1);
    seedSharedRandom (seed);
    // The two extra cells put the last row and column past the far sides before jitter: width 100
    // and spacing 30 give trunc (5.33) = 5 columns, at 0 to 120.
    const int rows = sxTruncate ((float) height / s + 2.0f), columns = sxTruncate ((float) width / s + 2.0f);
    std::vector<SxPoint> points;
    // Sufficiently negative sizes end here without points, though the shared generator has been
    // seeded by then.
    if (rows <= 0 || columns <= 0)
        return points;
    points.reserve ((size_t) rows * (size_t) columns);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
        {
            // x is drawn before y. Points may fall outside the area: in column 0 a draw of 0.1
            // with spacing 30 gives 3 - 15 = -12.
            const int x = sxTruncate (sharedRandomFloat() * s - s * 0.5f + (float) j * s);
            const int y = sxTruncate (sharedRandomFloat() * s - s * 0.5f + (float) i * s);
            points.push_back ({ (float) x, (float) y });
        }
    return points;
}
