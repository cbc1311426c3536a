/*
 * Adjusts tone either by a direct value mapping or by sharpening against a blur. The mappings work
 * out a weighted sum per pixel, or fill a 256-entry table first and then only look values up. The
 * unsharp masks blur a readable source into the destination, then replace the blurred bytes there
 * with sharpened ones, so the source bytes must survive until the last row. Non-finite amounts and
 * exponents are swapped for neutral values before use.
 */
#include "filters/tone/SxToneAdjustments.h"

#include "imaging/SxFractionalBlurs.h"
#include "imaging/SxBrightnessContrast.h"
#include "imaging/SxAliasedSource.h"
#include "imaging/SxBlurs.h"
#include "imaging/SxBytePairLanes.h"
#include "imaging/SxColourSpaces.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxPixelArea.h"
#include "core/SxNumeric.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
template <typename A, typename B>
SxPixelArea sharedArea (const A& a, const B& b, const SxRectF* region) noexcept
{
    if (! a.hasPixels() || ! b.hasPixels())
        return {};
    // Clipping to the smaller width and height keeps each coordinate valid in both images, whose
    // sizes may differ.
    return SxPixelArea::ofRegion (region, std::min (a.width, b.width), std::min (a.height, b.height));
}

float finiteOr (float v, float fallback) noexcept { return std::isfinite (v) ? v : fallback; }

/** The radius of the fractional blur and its ceiling, kept to what the image can use. */
struct UnsharpRadii
{
    // The fraction is the weight of the ceiling blur: a radius of 2.25 gives ceiling 3 and
    // fraction 0.25. A whole radius such as 3 gives fraction 1, and radius 0 gives ceiling 1 and
    // fraction 0.
    float radius, ceiling, fraction;
};

template <typename Image>
UnsharpRadii unsharpRadii (float radius, const Image& image) noexcept
{
    const float limit = 2.0f * (float) std::max (image.width, image.height) + 2.0f;
    // The comparison is false for NaN, so NaN and negative radii become 0, while infinity is cut
    // to the limit.
    const float r = radius > 0.0f ? std::min (radius, limit) : 0.0f;
    const float c = std::max (std::ceil (r), 1.0f);
    return { r, c, 1.0f - (c - r) };
}

inline juce::uint8 sharpened (int s, int d, float amount) noexcept
{
    // The difference is signed, so values darker than their blur get darker. With s = 150, d = 100
    // and amount 0.5 the result is 175.
    return sxTruncateToByte ((float) (s - d) * amount + (float) s);
}

/** The blur of the unsharp masks: the box blur of the radius mixed toward that of its
    ceiling by the fraction. A fraction of 0 or 1 keeps one blur unchanged, so only
    that one is made. */
template <typename Image, typename Blur, typename Mix>
bool unsharpBlur (const Image& sharp, Image& destination, const UnsharpRadii& radii, Blur&& blur, Mix&& mix) noexcept
{
    if (radii.fraction == 0.0f || radii.fraction == 1.0f)
    {
        blur (sharp, destination, radii.fraction == 0.0f ? radii.radius : radii.ceiling);
        return true;
    }
    // The second blur needs its own image because both blurs start from the sharp pixels. If it
    // cannot be allocated, false is returned before the destination has been written.
    Image wider (sharp.width, sharp.height);
    if (! wider.hasPixels())
        return false;
    blur (sharp, wider, radii.ceiling);
    blur (sharp, destination, radii.radius);
    mix (destination, wider, radii.fraction);
    return true;
}

/** d[i] = sharpened (s[i], d[i], amount) over count bytes; with keepEveryFourth the
    bytes at multiples of 4 (alpha) take the source's value instead. The vector loop
    does the same single-precision steps (no fused multiply-add) and clamps as
    sxTruncateToByte does: the values are never NaN. */
void sharpenBytes (const juce::uint8* s, juce::uint8* d, size_t count, float amount, bool keepEveryFourth) noexcept
{
    size_t i = 0;
#if defined(__SSE2__)
    const auto zero = _mm_setzero_si128();
    const auto factor = _mm_set1_ps (amount), top = _mm_set1_ps (255.0f), bottom = _mm_setzero_ps();
    // In each little-endian 32-bit lane 0xff covers the lowest byte, which is the alpha of one
    // pixel. An all-zero mask lets the sharpened bytes through everywhere.
    const auto alphaBytes = keepEveryFourth ? _mm_set1_epi32 (0xff) : zero;
    const auto four = [&] (__m128i s32, __m128i d32)
    {
        const auto sf = _mm_cvtepi32_ps (s32);
        const auto v = _mm_add_ps (_mm_mul_ps (_mm_cvtepi32_ps (_mm_sub_epi32 (s32, d32)), factor), sf);
        // Clamping comes before the conversion because a float beyond the int range would convert
        // to a large negative number. The conversion drops the fraction, as the scalar path does.
        return _mm_cvttps_epi32 (_mm_min_ps (_mm_max_ps (v, bottom), top));
    };
    for (; i + 16 <= count; i += 16)
    {
        const auto sv = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (s + i));
        const auto dv = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (d + i));
        const auto out = sxSixteenBytePairs (sv, dv, four);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (d + i),
                          _mm_or_si128 (_mm_andnot_si128 (alphaBytes, out), _mm_and_si128 (alphaBytes, sv)));
    }
#endif
    // Takes the last count % 16 bytes, or all of them without SSE2. The vector loop stops at a
    // multiple of 16, so i % 4 still marks alpha, provided s and d begin at a pixel's start.
    for (; i < count; ++i)
        d[i] = keepEveryFourth && i % 4 == 0 ? s[i] : sharpened (s[i], d[i], amount);
}
} // namespace

void fromWeightedChannels (SxImageAlphaByte& destination, const SxImageRgbaBytes& source, float redWeight, float greenWeight,
                           float blueWeight, const SxRectF* region) noexcept
{
    const auto area = sharedArea (destination, source, region);
    for (int y = area.top; y <= area.bottom; ++y)
    {
        const auto* in = source.getLine (y);
        auto* out = destination.getLine (y);
        // The weights need not add up to 1: three channels of 200 weighted 0.5 each sum to 300 and
        // are clamped to 255.
        for (int x = area.left; x <= area.right; ++x)
            out[x] = sxTruncateToByte ((float) in[4 * x + 1] * redWeight + (float) in[4 * x + 2] * greenWeight
                                       + (float) in[4 * x + 3] * blueWeight);
    }
}

void brightnessContrastInto (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float brightness, float contrast,
                             const SxRectF* region) noexcept
{
    const float a = clampBrightness (brightness);
    const auto curve = makeContrastCurve (contrast);
    juce::uint8 bright[256];
    buildOffsetBrightnessTable (bright, a);

    juce::uint8 table[256];
    // Brightness comes before contrast, and at brightness 0 the value goes straight into the
    // curve. Both steps are folded into one table, so their cost does not grow with the image.
    for (int v = 0; v < 256; ++v)
        table[v] = curve (a != 0.0f ? bright[v] : (juce::uint8) v);

    const auto area = sharedArea (destination, source, region);
    for (int y = area.top; y <= area.bottom; ++y)
    {
        const auto* in = source.getLine (y);
        auto* out = destination.getLine (y);
        for (int x = area.left; x <= area.right; ++x)
        {
            out[4 * x] = in[4 * x];
            out[4 * x + 1] = table[in[4 * x + 1]];
            out[4 * x + 2] = table[in[4 * x + 2]];
            out[4 * x + 3] = table[in[4 * x + 3]];
        }
    }
}

void applyContrastCurve (SxImageAlphaByte& destination, const SxImageAlphaByte& source, float brightness, float contrast) noexcept
{
    const float a = clampBrightness (brightness);
    const auto curve = makeContrastCurve (contrast);
    juce::uint8 bright[256];
    buildScalingBrightnessTable (bright, a);

    juce::uint8 table[256];
    // Follows brightnessContrastInto but takes its brightness from the scaling table, so the two
    // give different results for the same arguments.
    for (int v = 0; v < 256; ++v)
        table[v] = curve (a != 0.0f ? bright[v] : (juce::uint8) v);

    const auto area = sharedArea (destination, source, nullptr);
    for (int y = area.top; y <= area.bottom; ++y)
    {
        const auto* in = source.getLine (y);
        auto* out = destination.getLine (y);
        for (int x = area.left; x <= area.right; ++x)
            out[x] = table[in[x]];
    }
}

void unsharpMaskRgba (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float amount, float radius) noexcept
{
    if (source.width != destination.width || source.height != destination.height || ! source.hasPixels() || ! destination.hasPixels())
        return;
    SxRef<SxImageRgbaBytes> copy;
    // The blur overwrites the destination while sharpening still needs the unblurred bytes, so a
    // shared image has to be read from a copy. The reference declared above keeps that copy alive
    // until the function returns.
    const auto* sharp = readableSource (source, destination, copy);
    if (sharp == nullptr)
        return;

    const auto radii = unsharpRadii (radius, source);
    // An infinite amount times a zero difference would be NaN, which sharpenBytes does not allow
    // for.
    amount = finiteOr (amount, 0.0f);
    // Expects the destination row to hold its finished blur, and overwrites it with the sharpened
    // result.
    const auto sharpenRow = [&] (int y) { sharpenBytes (sharp->getLine (y), destination.getLine (y), (size_t) destination.width * 4, amount, true); };
    if (radii.fraction == 0.0f || radii.fraction == 1.0f)
    {
        // One blur: each row is sharpened as soon as it is blurred, while it is still in the cache.
        boxBlurRgbaRows (*sharp, destination, radii.fraction == 0.0f ? radii.radius : radii.ceiling, sharpenRow);
        return;
    }
    // The mix needs both complete blurs, so sharpening waits here for a loop of its own.
    const bool blurred = unsharpBlur (*sharp, destination, radii,
                                      [] (const SxImageRgbaBytes& in, SxImageRgbaBytes& out, float r) { boxBlurRgba (in, out, r); },
                                      [] (SxImageRgbaBytes& out, const SxImageRgbaBytes& wider, float f) { mixWith (out, wider, f); });
    if (! blurred)
        return;
    for (int y = 0; y < destination.height; ++y)
        sharpenRow (y);
}

void unsharpMask (SxImageAlphaByte& destination, const SxImageAlphaByte& source, float amount, float radius) noexcept
{
    if (source.width != destination.width || source.height != destination.height || ! source.hasPixels() || ! destination.hasPixels())
        return;
    SxRef<SxImageAlphaByte> copy;
    const auto* sharp = readableSource (source, destination, copy);
    if (sharp == nullptr)
        return;

    const auto radii = unsharpRadii (radius, source);
    const bool blurred = unsharpBlur (*sharp, destination, radii,
                                      [] (const SxImageAlphaByte& in, SxImageAlphaByte& out, float r) { boxBlurAlpha (in, out, r); },
                                      [] (SxImageAlphaByte& out, const SxImageAlphaByte& wider, float f) { blendTowards (out, wider, f); });
    if (! blurred)
        return;

    amount = finiteOr (amount, 0.0f);
    // Each byte is a value of its own here, so the alpha exception is off; with it on, every
    // fourth column would stay unsharpened.
    for (int y = 0; y < destination.height; ++y)
        sharpenBytes (sharp->getLine (y), destination.getLine (y), (size_t) destination.width, amount, false);
}

void shiftHue (SxImageRgbaBytes& image, float amount) noexcept
{
    // The same image is passed as destination and source, so the change is made in place.
    shiftHueInto (image, image, finiteOr (amount, 0.0f));
}

namespace
{
void buildGammaTable (juce::uint8 (&table)[256], float exponent) noexcept
{
    const float x = finiteOr (exponent, 1.0f);
    // Exponent 2 takes 128 to 64.25, stored as 64. Exponent 0 makes each entry 255, since pow (0,
    // 0) is 1 as well.
    for (int v = 0; v < 256; ++v)
        table[v] = sxTruncateToByte (std::pow ((float) v / 255.0f, x) * 255.0f);
}
} // namespace

void gamma (SxImageRgbaBytes& image, float exponent) noexcept
{
    if (! image.hasPixels())
        return;
    juce::uint8 table[256];
    buildGammaTable (table, exponent);
    // One run from the first row covers the whole image, which relies on rows following each other
    // with no padding.
    const size_t count = (size_t) image.width * (size_t) image.height * 4;
    auto* p = image.getLine (0);
    for (size_t i = 0; i < count; i += 4)
    {
        // The index stands on alpha at each step, so only the three bytes after it are mapped.
        p[i + 1] = table[p[i + 1]];
        p[i + 2] = table[p[i + 2]];
        p[i + 3] = table[p[i + 3]];
    }
}

void gamma (SxImageAlphaByte& image, float exponent) noexcept
{
    if (! image.hasPixels())
        return;
    juce::uint8 table[256];
    buildGammaTable (table, exponent);
    const size_t count = (size_t) image.width * (size_t) image.height;
    // Walks the rows as one block too, so a padded row layout would need a loop per row.
    auto* p = image.getLine (0);
    for (size_t i = 0; i < count; ++i)
        p[i] = table[p[i]];
}
