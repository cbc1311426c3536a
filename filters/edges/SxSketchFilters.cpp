// Pencil-sketch builders, blur quotient, adaptive thresholds and the photocopy preset.
#include "filters/edges/SxSketchFilters.h"

#include "core/SxNumeric.h"
#include "filters/alpha/SxAlphaHelpers.h"
#include "filters/blur/SxBlurVariants.h"
#include "imaging/SxFractionalBlurs.h"
#include "filters/colour/SxDeriche.h"
#include "filters/edges/SxSobelEdges.h"
#include "filters/median/SxMedianFilter.h"
#include "filters/tone/SxLevels.h"
#include "filters/tone/SxPosterise.h"
#include "filters/tone/SxToneAdjustments.h"
#include "imaging/SxBlurs.h"
#include "imaging/SxParallel.h"
#include "imaging/SxToneBlend.h"

#include <cmath>
#include <memory>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
constexpr int rowsPerBand = 32;
constexpr int modeBilinear = 1, modeAutomatic = 4;
// At strength 1 an edge value of 20 becomes 100.
constexpr float edgeBoost = 5.0f;
constexpr float sizeShare = 0.93f;          // the fitted side over the working size
constexpr float sketchBlurPerSide = 1.5f;
constexpr float strokeBlur = 1.75f;
constexpr float thresholdOffset = 12.75f;   // 5 % of full scale
constexpr float darkSpreadLevels = 27.0f;

// NaN and both infinities become 0, so the limits applied by the callers then give a usable
// number.
float finiteOr0 (float v) noexcept { return std::isfinite (v) ? v : 0.0f; }

/** Copies the whole of one image into the whole of another, resampled. */
void scaleInto (SxImageAlphaByte& target, const SxImageAlphaByte& source, int mode) noexcept
{
    SxRectF from (0.0f, 0.0f, (float) source.width, (float) source.height);
    SxRectF to (0.0f, 0.0f, (float) target.width, (float) target.height);
    target.copyScaled (source, from, to, mode);
}

/** The scale that fits the image into size x size: trunc (fitted width + extra) / width. */
float fitScale (int width, int height, float size, float extra) noexcept
{
    // A size of 0, a negative one or NaN counts as 1.
    const float side = std::max (finiteOr0 (size), 1.0f);
    // The box spans pixel centres, so it is one less than the pixel count each way, and callers
    // pass extra = 1 to get back to a count. For an image 1024 wide, a fitted width of 511 gives
    // 512 / 1024 = 0.5. The width must not be 0, which callers ensure by testing for pixels first.
    SxRectF box (0.0f, 0.0f, (float) (width - 1), (float) (height - 1));
    box.fitCentred (SxRectF (0.0f, 0.0f, side - 1.0f, side - 1.0f));
    return (float) sxTruncate (box.right - box.left + extra) / (float) width;
}

/** A working image of the scaled size, at least one pixel each way. */
SxImageAlphaByte workingImage (int width, int height, float scale) noexcept
{
    // A thin image would otherwise vanish: 2000 x 3 at scale 0.25 gives 500 x 0.75, which is kept
    // as 500 x 1.
    return SxImageAlphaByte (std::max (1, sxTruncate ((float) width * scale)), std::max (1, sxTruncate ((float) height * scale)));
}

void boostEdges (SxImageAlphaByte& image, float strength) noexcept
{
    const float factor = strength * edgeBoost;
    sxParallelRows (image.height, rowsPerBand, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            auto* row = image.getLine (y);
            // Zero pixels are skipped, so flat areas stay 0 even if the factor is not finite.
            for (int x = 0; x < image.width; ++x)
                if (row[x] != 0)
                    row[x] = sxTruncateToByte (factor * (float) row[x]);
        }
    });
}

bool sameSize (const SxImageAlphaByte& a, const SxImageAlphaByte& b) noexcept
{
    return a.pixels != nullptr && b.pixels != nullptr && a.width == b.width && a.height == b.height;
}

// NaN counts as 0, which means the full offset of 12.75.
float clampedBias (float bias) noexcept { return std::isnan (bias) ? 0.0f : juce::jlimit (0.0f, 1.0f, bias); }
/** The whole number k with "(double) v < (double) m - offset" exactly when m - v > k, for
    every pair of bytes, or -1 when no such k >= 0 exists (the caller then compares
    pixel by pixel). */
int thresholdMargin (double offset) noexcept
{
    // Written as a negated test so that NaN is turned away too. It also keeps k within 0..254,
    // which thresholdByMargin needs to hold it in a byte.
    if (! (offset >= 0.0 && offset < 255.0))
        return -1;
    // For offset 12.75, v < m - 12.75 holds from a difference of 13 upwards, which is the same as
    // m - v > 12. The loops confirm this for all 65536 pairs instead of relying on how the double
    // subtraction rounds.
    const int k = (int) std::floor (offset);
    for (int m = 0; m < 256; ++m)
        for (int v = 0; v < 256; ++v)
            if (((double) v < (double) m - offset) != (m - v > k))
                return -1;
    return k;
}

/** out = 0 where m - in > margin, else 255, sixteen at a time; returns the first x left. */
int thresholdByMargin (const juce::uint8* in, const juce::uint8* m, juce::uint8* out, int count, int margin) noexcept
{
    int x = 0;
#if defined(__SSE2__)
    const auto k = _mm_set1_epi8 ((char) (juce::uint8) margin), zero = _mm_setzero_si128();
    for (; x + 16 <= count; x += 16)
    {
        // Saturating subtraction gives 0 where the pixel is at or above the mean. Taking k off
        // again leaves 0 exactly when the difference is within the margin, and the comparison
        // turns that into 255. With mean 100 and margin 12, pixel 88 gives 255 and pixel 87 gives
        // 0.
        const auto above = _mm_subs_epu8 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (m + x)),
                                          _mm_loadu_si128 (reinterpret_cast<const __m128i*> (in + x)));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + x), _mm_cmpeq_epi8 (_mm_subs_epu8 (above, k), zero));
    }
#endif
    // Without SSE2 the parameters have no use and x is still 0, so the caller's own loop handles
    // the whole row.
    juce::ignoreUnused (in, m, out, count, margin);
    return x;
}
} // namespace

void sketchFromEdges (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float strength, float size) noexcept
{
    if (source.pixels == nullptr || destination.pixels == nullptr)
        return;

    const SxImageAlphaByte original (source);
    const float scale = fitScale (source.width, source.height, size, 1.0f);
    auto grey = workingImage (source.width, source.height, scale);
    if (grey.pixels == nullptr || original.pixels == nullptr)
        return;
    scaleInto (grey, original, modeAutomatic);

    SxImageAlphaByte edges (grey);
    sobelEdgesAlpha (grey, edges);
    boostEdges (edges, strength);
    // The edges go back into grey so that the blur reads one image and writes the other.
    grey.copyFrom (edges);

    const float side = std::max (finiteOr0 (size), 1.0f);
    // The blur follows the working size: when the longer side equals size, it is 1 / 0.93 * 1.5,
    // about 1.6.
    blurAlpha (grey, edges, (float) std::max (grey.width, grey.height) / (side * sizeShare) * sketchBlurPerSide);
    // The destination keeps its own size, and the sketch is stretched over it.
    scaleInto (destination, edges, modeBilinear);
}

void sketchEdgeMask (SxImageAlphaByte& image, SxImageAlphaByte& output, float strength, float detail, float darkSpread,
                     bool keepPolarity, float scale) noexcept
{
    // The two images must be distinct because they swap roles as input and result below. The input
    // does not survive: it ends up holding the median result, inverted unless keepPolarity is set.
    if (! sameSize (image, output) || &image == &output)
        return;

    scale = std::max (finiteOr0 (scale), 0.0f);

    // The dark parts are taken before the median changes the image.
    SxImageAlphaByte dark;
    // NaN fails this test and counts as no spread.
    const bool spread = darkSpread > 0.0f;
    if (spread)
    {
        SxImageAlphaByte copy (image);
        // The cut rises with darkSpread; a value of 1 puts it at level 27.
        threshold (copy, 0, sxTruncate (darkSpread * darkSpreadLevels), 255);
        gaussianBlurAlpha (copy, (double) (scale * strokeBlur));
        // Hands the blurred buffer to dark without copying pixels. Size and pixels have to move
        // together, as sameSize checks them further down.
        std::swap (dark.pixels, copy.pixels);
        std::swap (dark.width, copy.width);
        std::swap (dark.height, copy.height);
    }
    // Detail 1 at scale 1 gives 12, and detail 0.15 gives trunc (4.35) = 4. The max keeps a
    // negative detail from producing a negative size.
    medianFilterAlpha (image, output, std::max (0, sxTruncate ((finiteOr0 (detail) * 9.0f + 3.0f) * scale)));
    image.copyFrom (output);
    if (! keepPolarity)
        invert (image);

    SxImageAlphaByte work (output);
    sobelEdgesAlpha (image, output);
    boostEdges (output, strength);
    // The last argument is 0.95 at strength 1 and stays at 1 from strength 1.5 upwards.
    applyContrastCurve (output, output, 0.0f, std::min (strength * 0.1f + 0.85f, 1.0f));

    work.copyFrom (output);
    blurAlphaSmooth (work, output, scale * strokeBlur);

    // The dark parts join after the edge steps, so neither the Sobel pass nor the boost alters
    // them. If their copy could not be allocated, sameSize fails and the edges stand alone.
    if (spread && sameSize (dark, output))
        maxUnion (output, dark);
}

void sketchAlphaAtSize (SxImageAlphaByte& image, float strength, float smoothness, float size) noexcept
{
    if (image.pixels == nullptr)
        return;

    // The size is cut to a whole number first, so the fit and the blur scale below use the same n.
    const int n = std::max (1, sxTruncate (finiteOr0 (size)));
    const float scale = fitScale (image.width, image.height, (float) n, 1.0f);
    auto small = workingImage (image.width, image.height, scale);
    if (small.pixels == nullptr)
        return;
    scaleInto (small, image, modeAutomatic);

    SxImageAlphaByte edges (small);
    // Smoothness 0 asks for detail 1 and smoothness 1 for 0.15. The working image is overwritten
    // by this call, while the caller's image stays untouched until the final scaling.
    sketchEdgeMask (small, edges, strength, 1.0f - smoothness * 0.85f, 0.0f, true,
                    (float) std::max (edges.width, edges.height) / ((float) n * sizeShare));
    scaleInto (image, edges, modeAutomatic);
}

void photocopyAlphaPreset (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius) noexcept
{
    constexpr float sharpness = 1.0f, whiteFraction = 0.25f;
    photocopyAlpha (source, destination, radius, sharpness, whiteFraction);
}

void divideByBlur (const SxImageAlphaByte& image, SxImageAlphaByte& output, float radius, float strength) noexcept
{
    if (! sameSize (image, output))
        return;

    SxImageAlphaByte blurred (image);
    // The blur has its own buffer and each pixel is read before it is written, so output may be
    // the same image as the input.
    blurAlpha (image, blurred, finiteOr0 (radius));
    sxParallelRows (image.height, rowsPerBand, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            const auto* in = image.getLine (y);
            const auto* b = blurred.getLine (y);
            auto* out = output.getLine (y);
            // A pixel at or above its blurred surroundings becomes 255, and 100 over 200 gives
            // trunc (127.5) = 127. Where the blur is 0 the division is avoided: any non-zero pixel
            // counts as white and 0 stays 0.
            for (int x = 0; x < image.width; ++x)
                out[x] = b[x] == 0 ? (in[x] != 0 ? 255 : 0)
                                   : sxTruncateToByte (std::min ((float) in[x] / (float) b[x], 1.0f) * 255.0f);
        }
    });
    // A black point of 120 corresponds to a pixel at about 0.47 of its blurred surroundings.
    constexpr int blackPoint = 120, whitePoint = 255;
    applyLevels (output, blackPoint, whitePoint, strength * 0.5f - 0.1f, 1.0f, nullptr);
}

void adaptiveThresholdAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius, float bias) noexcept
{
    if (! sameSize (source, destination))
        return;

    // The mean is made in the destination itself unless that is the source.
    std::unique_ptr<SxImageAlphaByte> scratch;
    // When both are one image, a mean written there would destroy the pixels it is to be compared
    // with.
    if (&source == &destination)
    {
        scratch = std::make_unique<SxImageAlphaByte> (source.width, source.height);
        if (! scratch->hasPixels())
            return;
    }
    auto& mean = scratch != nullptr ? *scratch : destination;
    blurAlpha (source, mean, finiteOr0 (radius));
    // Bias 1 gives offset 0, bias 0.5 gives 6.375 and bias 0 gives 12.75. Even at offset 0 a pixel
    // equal to its mean turns 255, so flat areas come out white.
    const double offset = (1.0 - clampedBias (bias)) * thresholdOffset;
    const int margin = thresholdMargin (offset);
    sxParallelRows (source.height, rowsPerBand, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            const auto* in = source.getLine (y);
            const auto* m = mean.getLine (y);
            auto* out = destination.getLine (y);
            int x = 0;
            // The mean and the output may share a row; both loops read the mean before they
            // overwrite it.
            if (margin >= 0)
                x = thresholdByMargin (in, m, out, source.width, margin);
            // Finishes the last pixels of a row, or all of it when no margin was found, with the
            // comparison that the margin stands for.
            for (; x < source.width; ++x)
                out[x] = (double) in[x] < (double) m[x] - offset ? 0 : 255;
        }
    });
}

void adaptiveThresholdRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius, float bias) noexcept
{
    if (source.pixels == nullptr || destination.pixels == nullptr || source.width != destination.width
        || source.height != destination.height)
        return;

    // The mean has its own image, and each pixel's input is read before its output is written, so
    // source and destination may be the same.
    SxImageRgbaBytes mean (source);
    blurRgba (source, mean, finiteOr0 (radius));
    const float offset = (1.0f - clampedBias (bias)) * thresholdOffset;
    // The weights add up to 1, so luminance stays within 0..255 and the offset has the same scale
    // as in the grey version. Byte 0 is alpha and takes no part.
    const auto luminance = [] (const juce::uint8* p) { return 0.218f * p[1] + 0.718f * p[2] + 0.064f * p[3]; };
    sxParallelRows (source.height, rowsPerBand, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            const auto* in = source.getLine (y);
            const auto* m = mean.getLine (y);
            auto* out = destination.getLine (y);
            for (int x = 0; x < source.width; ++x, in += 4, m += 4, out += 4)
            {
                const juce::uint8 v = luminance (in) < luminance (m) - offset ? 0 : 255;
                out[0] = in[0];
                out[1] = out[2] = out[3] = v;
            }
        }
    });
}
