#include "imaging/SxAlphaWeighting.h"

#include "imaging/SxAliasedSource.h"
#include "imaging/SxBlurs.h"
#include "imaging/SxParallel.h"
#include "imaging/SxUnsharpCombine.h"
#include "imaging/SxVectorPaths.h"

#include <algorithm>
#include <atomic>

#if defined(__x86_64__)
 #include <immintrin.h>
#endif

namespace
{
constexpr int rowsPerBand = 32; // below this a thread costs more than it saves
// sharpenImage blurs over a box of its radius times this.
constexpr double sharpenBoxScale = 1.75;

bool sameSize (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) noexcept
{
    return a.pixels != nullptr && b.pixels != nullptr && a.width == b.width && a.height == b.height;
}

/** Each band of rows of the image, on the processors; rows depend on their own pixels alone. */
template <class RowWork>
void forEachRow (const SxImageRgbaBytes& image, RowWork&& work)
{
    sxParallelRows (image.height, rowsPerBand, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
            work (y);
    });
}

/** A pixel's weight: its alpha, up to fullWeightAlpha, from where it counts in full.
    Weighted colour is held in bytes, so a weight w keeps colour to steps of 255 / w
    once divided back; a pixel that shows (alpha 32 and up) keeps its colour to
    within a level or two that way, while a transparent pixel still weighs nothing
    and a nearly transparent one little. */
constexpr int fullWeightAlpha = 32;

constexpr juce::uint8 weightOf (int alpha) noexcept
{
    return (juce::uint8) std::min (255, alpha * 255 / fullWeightAlpha);
}

/** A tier's loop over a row's first pixels: gives how many it did. */
using WideRow = int (*) (juce::uint8*, const juce::uint8*, int) noexcept;

#if defined(__x86_64__)
static_assert (fullWeightAlpha == 32, "the vector loops divide by it with a shift of 5");

/** alphaWeightRow on eight pixels a step, in 16-bit lanes: the weight is
    min (255, alpha * 255 >> 5) (alpha * 255 / 32 floors the same way), and
    (x + 127) / 255 is exact for every x up to 255 * 255 + 127 as the high half of
    x * 0x8081, shifted by 7. Returns the pixels done. */
__attribute__ ((target ("avx2"))) int alphaWeightRowAvx2 (juce::uint8* out, const juce::uint8* in, int count) noexcept
{
    const auto zero = _mm256_setzero_si256();
    const auto full = _mm256_set1_epi16 (255);
    const auto half = _mm256_set1_epi16 (127);
    const auto magic = _mm256_set1_epi16 ((short) 0x8081);
    const auto weighted = [&] (__m256i v) __attribute__ ((target ("avx2")))
    {
        const auto alpha = _mm256_shufflehi_epi16 (_mm256_shufflelo_epi16 (v, 0), 0);
        const auto weight = _mm256_min_epu16 (_mm256_srli_epi16 (_mm256_mullo_epi16 (alpha, full), 5), full);
        const auto scaled = _mm256_add_epi16 (_mm256_mullo_epi16 (v, weight), half);
        const auto colour = _mm256_srli_epi16 (_mm256_mulhi_epu16 (scaled, magic), 7);
        return _mm256_blend_epi16 (colour, weight, 0x11);
    };
    int x = 0;
    for (; x + 8 <= count; x += 8)
    {
        const auto v = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (in + 4 * x));
        const auto low = weighted (_mm256_unpacklo_epi8 (v, zero));
        const auto high = weighted (_mm256_unpackhi_epi8 (v, zero));
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (out + 4 * x), _mm256_packus_epi16 (low, high));
    }
    return x;
}

/** unweightRow on eight pixels a step, a pixel to each 128-bit half of 32-bit
    lanes: (c * 255 + weight / 2) / weight as a float quotient truncated, which is
    the integer quotient, since a quotient below 2^16 with a divisor below 256 stays
    more than its rounding away from the next integer. Returns the pixels done. */
__attribute__ ((target ("avx2"))) int unweightRowAvx2 (juce::uint8* row, const juce::uint8* picture, int count) noexcept
{
    const auto full = _mm256_set1_epi32 (255);
    const auto zero = _mm256_setzero_si256();
    const auto alphaLanes = _mm256_setr_epi32 (-1, 0, 0, 0, -1, 0, 0, 0);
    const auto straight = [&] (const juce::uint8* weightedPixels, const juce::uint8* picturePixels) __attribute__ ((target ("avx2")))
    {
        const auto c = _mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (weightedPixels)));
        const auto p = _mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (picturePixels)));
        const auto weight = _mm256_shuffle_epi32 (c, 0);
        const auto numerator = _mm256_add_epi32 (_mm256_mullo_epi32 (c, full), _mm256_srli_epi32 (weight, 1));
        const auto quotient = _mm256_cvttps_epi32 (_mm256_div_ps (_mm256_cvtepi32_ps (numerator), _mm256_cvtepi32_ps (weight)));
        const auto colour = _mm256_min_epi32 (quotient, full);
        // The picture's colour where nothing covered reached the pixel, and its alpha always.
        const auto fromPicture = _mm256_or_si256 (_mm256_cmpeq_epi32 (weight, zero), alphaLanes);
        return _mm256_blendv_epi8 (colour, p, fromPicture);
    };
    int x = 0;
    for (; x + 8 <= count; x += 8)
    {
        auto* r = row + 4 * x;
        const auto* q = picture + 4 * x;
        const auto a = _mm256_packus_epi32 (straight (r, q), straight (r + 8, q + 8));
        const auto b = _mm256_packus_epi32 (straight (r + 16, q + 16), straight (r + 24, q + 24));
        // packus works within 128-bit halves: pixels 0,2,4,6 | 1,3,5,7 in dwords, put back in order.
        const auto packed = _mm256_packus_epi16 (a, b);
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (r), _mm256_permutevar8x32_epi32 (packed, _mm256_setr_epi32 (0, 4, 1, 5, 2, 6, 3, 7)));
    }
    return x;
}
#else
constexpr WideRow alphaWeightRowAvx2 = nullptr, unweightRowAvx2 = nullptr;
#endif

/** pixel (a, b) over a row's pixels, four bytes each, the AVX2 tier's loop (null off x86)
    taking the row's first pixels where that tier runs. */
template <typename Pixel>
void eachPixelAfterWideRow (juce::uint8* a, const juce::uint8* b, int count, WideRow avx2Row, Pixel&& pixel) noexcept
{
    int x = avx2Row != nullptr && sxAvx2LoopsRun() ? avx2Row (a, b, count) : 0;
    for (; x < count; ++x)
        pixel (a + 4 * x, b + 4 * x);
}
} // namespace

void alphaWeightRow (juce::uint8* out, const juce::uint8* in, int count) noexcept
{
    eachPixelAfterWideRow (out, in, count, alphaWeightRowAvx2, [] (juce::uint8* pixel, const juce::uint8* source)
    {
        const int w = weightOf (source[0]);
        pixel[0] = (juce::uint8) w;
        for (int c = 1; c < 4; ++c)
            pixel[c] = (juce::uint8) ((source[c] * w + 127) / 255);
    });
}

void unweightRow (juce::uint8* row, const juce::uint8* picture, int count) noexcept
{
    eachPixelAfterWideRow (row, picture, count, unweightRowAvx2, [] (juce::uint8* pixel, const juce::uint8* original)
    {
        const int weight = pixel[0];
        if (weight == 0)
        {
            for (int c = 1; c < 4; ++c)
                pixel[c] = original[c];
        }
        else
        {
            for (int c = 1; c < 4; ++c)
                pixel[c] = (juce::uint8) std::min (255, (pixel[c] * 255 + weight / 2) / weight);
        }
        pixel[0] = original[0];
    });
}

namespace
{
/** The weighted forms' first step: the source's colour weighted by alpha into the
    target, and the picture to read the straight colour and alpha from afterwards (a
    copy held by copy when source and target are one image). Null, with the target
    untouched, unless both have one size and that copy could be made. */
const SxImageRgbaBytes* weightedIntoTarget (const SxImageRgbaBytes& source, SxImageRgbaBytes& target,
                                            SxRef<SxImageRgbaBytes>& copy) noexcept
{
    if (! sameSize (source, target))
        return nullptr;
    const auto* original = readableSource (source, target, copy);
    if (original != nullptr)
        forEachRow (target, [&] (int y) { alphaWeightRow (target.getLine (y), original->getLine (y), target.width); });
    return original;
}
} // namespace

bool isOpaque (const SxImageRgbaBytes& image) noexcept
{
    if (image.pixels == nullptr)
        return true;
    std::atomic<bool> opaque { true };
    forEachRow (image, [&] (int y)
    {
        if (! opaque.load (std::memory_order_relaxed))
            return;
        const auto* row = image.getLine (y);
        // Every alpha ANDed together is 255 only when each one is.
        juce::uint8 all = 255;
        for (int x = 0; x < image.width; ++x)
            all &= row[4 * x];
        if (all != 255)
            opaque.store (false, std::memory_order_relaxed);
    });
    return opaque.load();
}

void blurRgbaWeighted (const SxImageRgbaBytes& source, SxImageRgbaBytes& target, float radius, SxImageRgbaBytes& scratch) noexcept
{
    SxRef<SxImageRgbaBytes> copy;
    const auto* original = weightedIntoTarget (source, target, copy);
    if (original == nullptr)
        return;
    blurRgba (target, target, radius, scratch);
    forEachRow (target, [&] (int y) { unweightRow (target.getLine (y), original->getLine (y), target.width); });
}

void sharpenImageWeighted (SxImageRgbaBytes& target, const SxImageRgbaBytes& source, double radius, double amount) noexcept
{
    SxRef<SxImageRgbaBytes> copy;
    const auto* original = weightedIntoTarget (source, target, copy);
    if (original == nullptr)
        return;
    boxBlurRgba (target, target, (float) (radius * sharpenBoxScale));
    const auto rowBytes = (size_t) target.width * 4;
    forEachRow (target, [&] (int y)
    {
        // The weighted blur carries the original's alpha, so alpha comes out unchanged.
        unweightRow (target.getLine (y), original->getLine (y), target.width);
        combineUnsharp (original->getLine (y), target.getLine (y), rowBytes, amount);
    });
}

void blurRgbaKeepingColour (const SxImageRgbaBytes& source, SxImageRgbaBytes& target, float radius,
                            SxImageRgbaBytes& scratch) noexcept
{
    if (isOpaque (source))
        blurRgba (source, target, radius, scratch);
    else
        blurRgbaWeighted (source, target, radius, scratch);
}

void sharpenImageKeepingColour (SxImageRgbaBytes& target, const SxImageRgbaBytes& source, double radius,
                                double amount) noexcept
{
    if (isOpaque (source))
        sharpenImage (target, source, radius, amount);
    else
        sharpenImageWeighted (target, source, radius, amount);
}

void takeAlphaFrom (SxImageRgbaBytes& image, const SxImageRgbaBytes& source) noexcept
{
    if (! sameSize (image, source))
        return;
    forEachRow (image, [&] (int y)
    {
        auto* row = image.getLine (y);
        const auto* from = source.getLine (y);
        for (int x = 0; x < image.width; ++x)
            row[4 * x] = from[4 * x];
    });
}

void makeOpaque (SxImageRgbaBytes& image) noexcept
{
    if (image.pixels == nullptr)
        return;
    forEachRow (image, [&] (int y)
    {
        auto* row = image.getLine (y);
        for (int x = 0; x < image.width; ++x)
            row[4 * x] = 255;
    });
}
