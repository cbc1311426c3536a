// Compositing of images and colours. Each blend's formula is a small function
// apart from the loop that applies it; the loops only walk rows.
#include "imaging/SxCompositing.h"
#include "imaging/SxBytePairLanes.h"
#include "imaging/SxDivide255Avx2.h"

#include "core/SxNumeric.h"
#include "core/SxPixelHelpers.h"
#include "core/SxPixelTables.h"
#include "imaging/SxParallel.h"
#include "imaging/SxPixelArea.h"
#include "imaging/SxVectorPaths.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SX_OVER_ROW_AVX2 1
#endif

namespace
{
constexpr int mixRowsPerBand = 32;
bool sameSize (const SxImageRgbaBytes& a, int w, int h) noexcept { return a.pixels != nullptr && a.width == w && a.height == h; }
bool sameSize (const SxImageAlphaByte& a, int w, int h) noexcept { return a.pixels != nullptr && a.width == w && a.height == h; }

/** F (v, a): v scaled by a byte taken as a fraction, truncated (the premultiply table holds exactly that). */
inline int scaleByByte (int v, int a) noexcept { return sxtables::premultiply()[a][v]; }

/** The over used by the mask composites: alpha and colours in double precision, colours rounded. */
inline void overInDouble (juce::uint8* d, const juce::uint8* s, int k) noexcept
{
    const double newAlpha = (double) (255 - d[0]) * k / 255.0 + d[0];
    const double reciprocal = 1.0 / newAlpha;
    const double behind = newAlpha - k;
    d[0] = (juce::uint8) (int) newAlpha;
    for (int c = 1; c < 4; ++c)
        d[c] = (juce::uint8) (int) (((double) (s[c] * k) + d[c] * behind) * reciprocal + 0.5);
}

/** Walks the region's rows, giving f (destination row, row index, first column, last column). */
template <typename Function>
void forEachRow (SxImageRgbaBytes& image, const SxRectF* region, Function&& f)
{
    const auto area = SxPixelArea::ofRegion (region, image.width, image.height);
    for (int y = area.top; y <= area.bottom; ++y)
        f (image.getLine (y), y, area.left, area.right);
}

/** (float) (1.0 / n) for every alpha an over can make (1..255): the division leaves the pixel loop. */
const float* overReciprocals() noexcept
{
    return sxtables::reciprocals();
}

inline void overPixel (juce::uint8* d, const juce::uint8* s, int opacity, const float* reciprocals) noexcept
{
    const int k = sxDivide255Rounded (s[0] * opacity);
    if (k == 0)
        return;
    if (k == 255)
    {
        std::copy (s, s + 4, d);
        return;
    }

    const int behind = sxDivide255Rounded ((255 - k) * d[0]);
    const int newAlpha = k + behind; // at least k, so never 0
    const float reciprocal = reciprocals[newAlpha];
    d[0] = (juce::uint8) newAlpha;
    for (int c = 1; c < 4; ++c)
        d[c] = (juce::uint8) (int) ((float) (s[c] * k + d[c] * behind) * reciprocal);
}

/** A band is at least this tall, and holds at least sxBoxPixelsPerBand pixels: a
    brush-sized box goes to a few of the kept worker threads, not to all of them,
    where handing over more bands would cost more than they save. */
constexpr int boxRowsPerBand = 32;

/** forEachRow, with the rows split over threads; f must touch only its own row. */
template <typename Function>
void forEachRowBanded (SxImageRgbaBytes& image, const SxRectF* region, Function&& f)
{
    const auto area = SxPixelArea::ofRegion (region, image.width, image.height);
    if (area.isEmpty())
        return;
    sxParallelRows (area.getHeight(), sxRowsPerBand (area.getWidth(), sxBoxPixelsPerBand, boxRowsPerBand), [&] (int first, int end)
    {
        for (int y = area.top + first; y < area.top + end; ++y)
            f (image.getLine (y), y, area.left, area.right);
    });
}

/** Walks the region's rows split over threads, giving f (destination, source, mask, count)
    from the region's first column. */
template <typename RowFunction>
void forEachRowThroughMask (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxImageAlphaByte& mask,
                            const SxRectF* region, RowFunction&& f)
{
    if (! sameSize (source, image.width, image.height) || ! sameSize (mask, image.width, image.height))
        return;

    forEachRowBanded (image, region, [&] (juce::uint8* d, int y, int x0, int x1)
    {
        f (d + 4 * x0, source.getLine (y) + 4 * x0, mask.getLine (y) + x0, x1 + 1 - x0);
    });
}

/** The mix of a source byte s into a destination byte d by k, as the plain loop rounds it:
    (s k + d (255 - k)) / 255 to nearest (no quotient is ever half way). */
inline juce::uint8 mixByte (int s, int d, int k) noexcept
{
    // overInDouble's steps where both pixels are opaque: its new alpha is 255 exactly.
    const double reciprocal = 1.0 / 255.0;
    const double behind = 255.0 - k;
    return (juce::uint8) (int) (((double) (s * k) + d * behind) * reciprocal + 0.5);
}

/** A tier's loop over a row's pixels through the mask; gives how many it did. */
using ThroughMaskRow = int (*) (juce::uint8*, const juce::uint8*, const juce::uint8*, int) noexcept;

/** Walks the region's pixels with their source pixel and mask value, the rows
    split over threads: f (destination pixel, source pixel, mask value). Where an
    AVX2 row loop is given (null off x86) and that tier runs, it takes each row's
    first pixels. */
template <typename PixelFunction>
void forEachPixelThroughMask (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxImageAlphaByte& mask,
                              const SxRectF* region, PixelFunction&& f, ThroughMaskRow avx2Row = nullptr)
{
    const auto wideRow = avx2Row != nullptr && sxAvx2LoopsRun() ? avx2Row : nullptr;
    forEachRowThroughMask (image, source, mask, region, [&] (juce::uint8* d, const juce::uint8* s, const juce::uint8* m, int count)
    {
        const int done = wideRow != nullptr ? wideRow (d, s, m, count) : 0;
        for (int i = done; i < count; ++i)
            f (d + 4 * i, s + 4 * i, m[i]);
    });
}

/** The source pixel over the destination through a coverage k, the over in double precision. */
inline void overThroughCoverage (juce::uint8* d, const juce::uint8* s, int k) noexcept
{
    if (k == 0)
        return;
    if (k == 255)
    {
        // A = 255 exactly and the destination's share is 0: the colours are the source's.
        d[0] = 255;
        d[1] = s[1];
        d[2] = s[2];
        d[3] = s[3];
        return;
    }
    overInDouble (d, s, k);
}

/** The source over the image through coverage (mask value, source alpha), in double
    precision; avx2Row as forEachPixelThroughMask's. */
template <typename Coverage>
void compositeWithDoubleOver (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxImageAlphaByte& mask,
                              const SxRectF* region, Coverage coverage, ThroughMaskRow avx2Row = nullptr)
{
    forEachPixelThroughMask (
        image, source, mask, region, [&] (juce::uint8* d, const juce::uint8* s, int m) { overThroughCoverage (d, s, coverage (m, s[0])); },
        avx2Row);
}

inline void mixPixel (juce::uint8* d, const juce::uint8* s, int k) noexcept
{
    if (k == 0)
        return;
    if (k == 255)
    {
        std::memcpy (d, s, 4);
        return;
    }
    for (int c = 0; c < 4; ++c)
        d[c] = mixByte (s[c], d[c], k);
}

#if SX_OVER_ROW_AVX2
/** blendThroughMask's pixels four at a time: the coverage m a / 255 (truncated) in
    integers, (x + 1 + (x >> 8)) >> 8 being x / 255 for every product of two bytes;
    then overInDouble's double steps in the same order on four lanes (no FMA, so
    each rounds as the plain loop's does). Lanes of k = 0 keep the pixel, lanes of
    k = 255 take the source's colours at alpha 255. Gives how many pixels it did. */
__attribute__ ((target ("avx2"))) int blendRowThroughMaskAvx2 (juce::uint8* d, const juce::uint8* s, const juce::uint8* m,
                                                               int count) noexcept
{
    const auto byteMask = _mm_set1_epi32 (0xff);
    const auto one = _mm_set1_epi32 (1);
    const auto c255 = _mm_set1_epi32 (255);
    const auto zero = _mm_setzero_si128();
    const auto c255d = _mm256_set1_pd (255.0);
    const auto oned = _mm256_set1_pd (1.0);
    const auto half = _mm256_set1_pd (0.5);

    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        juce::uint32 maskWord = 0;
        std::memcpy (&maskWord, m + i, 4);
        if (maskWord == 0)
            continue;
        const auto sv = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (s + 4 * i));
        // Bytes in 32-bit lanes: the 16-bit product is the whole product.
        const auto x = _mm_mullo_epi16 (_mm_cvtepu8_epi32 (_mm_cvtsi32_si128 ((int) maskWord)), _mm_and_si128 (sv, byteMask));
        const auto k = _mm_srli_epi32 (_mm_add_epi32 (_mm_add_epi32 (x, one), _mm_srli_epi32 (x, 8)), 8);
        if (_mm_testz_si128 (k, k))
            continue;

        auto* out = reinterpret_cast<__m128i*> (d + 4 * i);
        const auto dv = _mm_loadu_si128 (out);
        const auto d0 = _mm_and_si128 (dv, byteMask);
        const auto kd = _mm256_cvtepi32_pd (k);
        const auto newAlpha = _mm256_add_pd (_mm256_div_pd (_mm256_mul_pd (_mm256_cvtepi32_pd (_mm_sub_epi32 (c255, d0)), kd), c255d),
                                             _mm256_cvtepi32_pd (d0));
        const auto reciprocal = _mm256_div_pd (oned, newAlpha);
        const auto behind = _mm256_sub_pd (newAlpha, kd);

        auto result = _mm_and_si128 (_mm256_cvttpd_epi32 (newAlpha), byteMask);
        for (int c = 1; c < 4; ++c)
        {
            const auto sc = _mm_and_si128 (_mm_srli_epi32 (sv, 8 * c), byteMask);
            const auto dc = _mm256_cvtepi32_pd (_mm_and_si128 (_mm_srli_epi32 (dv, 8 * c), byteMask));
            const auto sum = _mm256_add_pd (_mm256_cvtepi32_pd (_mm_mullo_epi16 (sc, k)), _mm256_mul_pd (dc, behind));
            const auto value = _mm256_cvttpd_epi32 (_mm256_add_pd (_mm256_mul_pd (sum, reciprocal), half));
            result = _mm_or_si128 (result, _mm_slli_epi32 (_mm_and_si128 (value, byteMask), 8 * c));
        }
        result = _mm_blendv_epi8 (result, _mm_or_si128 (sv, byteMask), _mm_cmpeq_epi32 (k, c255));
        result = _mm_blendv_epi8 (result, dv, _mm_cmpeq_epi32 (k, zero));
        _mm_storeu_si128 (out, result);
    }
    return i;
}

/** mixThroughInverseMask's pixels eight at a time in 16-bit lanes: s k + d (255 - k)
    stays below 65536, and t = x + 128, (t + (t >> 8)) >> 8 is mixByte's rounding for
    every byte triple (the compositing tests go through all of them). k = 0 and
    k = 255 need no lanes of their own: the sum gives d and s exactly. */
__attribute__ ((target ("avx2"))) int mixRowThroughInverseMaskAvx2 (juce::uint8* d, const juce::uint8* s, const juce::uint8* m,
                                                                    int count) noexcept
{
    const auto zero = _mm256_setzero_si256();
    const auto ones = _mm256_set1_epi8 ((char) -1);
    const auto c255 = _mm256_set1_epi16 (255);
    const auto c128 = _mm256_set1_epi16 (128);
    // Each pixel's k as a 16-bit word under each of its four bytes, in unpack order:
    // the low half of a 128-bit lane holds its first two pixels, the high half the next two.
    const auto z = (char) -128;
    const auto spread = [z] (char a, char b, char c, char e) __attribute__ ((target ("avx2")))
    {
        return _mm256_setr_epi8 (a, z, a, z, a, z, a, z, b, z, b, z, b, z, b, z,
                                 c, z, c, z, c, z, c, z, e, z, e, z, e, z, e, z);
    };
    const auto spreadLow = spread (0, 1, 4, 5);
    const auto spreadHigh = spread (2, 3, 6, 7);
    const auto mix = [&] (__m256i sw, __m256i dw, __m256i k) __attribute__ ((target ("avx2")))
    {
        const auto x = _mm256_add_epi16 (_mm256_mullo_epi16 (sw, k), _mm256_mullo_epi16 (dw, _mm256_sub_epi16 (c255, k)));
        const auto t = _mm256_add_epi16 (x, c128);
        return _mm256_srli_epi16 (_mm256_add_epi16 (t, _mm256_srli_epi16 (t, 8)), 8);
    };

    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        const auto kBytes = _mm256_sub_epi8 (ones, _mm256_broadcastq_epi64 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (m + i))));
        const auto sv = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (s + 4 * i));
        auto* out = reinterpret_cast<__m256i*> (d + 4 * i);
        const auto dv = _mm256_loadu_si256 (out);
        const auto low = mix (_mm256_unpacklo_epi8 (sv, zero), _mm256_unpacklo_epi8 (dv, zero), _mm256_shuffle_epi8 (kBytes, spreadLow));
        const auto high = mix (_mm256_unpackhi_epi8 (sv, zero), _mm256_unpackhi_epi8 (dv, zero), _mm256_shuffle_epi8 (kBytes, spreadHigh));
        _mm256_storeu_si256 (out, _mm256_packus_epi16 (low, high));
    }
    return i;
}
#define SX_THROUGH_MASK_ROW(f) (f)
#else
#define SX_THROUGH_MASK_ROW(f) nullptr
#endif

} // namespace

//==============================================================================
void blendPixelOver (juce::uint8* d, const juce::uint8* s, int opacity) noexcept
{
    overPixel (d, s, opacity, overReciprocals());
}

namespace
{
#if SX_OVER_ROW_AVX2
/** overPixel on eight pixels: every step in 32-bit lanes as the scalar form does it
    (the products stay below 65536, so 16-bit multiplies are exact); lanes of
    k = 0 keep the pixel, lanes of k = 255 take the source word, and eight lanes
    of k = 0 are left without a store. The reciprocal is divided out rather than
    gathered from the table: 1.0f / n is the table's (float) (1.0 / n) for every n
    in 1..255 (the vector tier test meets them all), and a gather costs more than
    a division where there is no AVX-512. A colour comes to at most 255 n x (1 / n)
    rounded, below 256, so it needs no byte mask. Gives how many pixels it did
    (a multiple of 8). */
__attribute__ ((target ("avx2"))) int blendRowOverAvx2 (juce::uint8* row, const juce::uint8* source, int sourceStep,
                                                       const juce::uint8* coverage, int count) noexcept
{
    const auto byteMask = _mm256_set1_epi32 (0xff);
    const auto c255 = _mm256_set1_epi32 (255);
    const auto zero = _mm256_setzero_si256();
    const auto one = _mm256_set1_ps (1.0f);
    // Byte c of each pixel to the low byte of its 32-bit lane, the rest zero.
    const auto channelOf = [] (int c) __attribute__ ((target ("avx2")))
    {
        const auto z = (char) -128;
        const auto b = (char) c;
        return _mm256_setr_epi8 (b, z, z, z, (char) (b + 4), z, z, z, (char) (b + 8), z, z, z, (char) (b + 12), z, z, z,
                                 b, z, z, z, (char) (b + 4), z, z, z, (char) (b + 8), z, z, z, (char) (b + 12), z, z, z);
    };
    const __m256i channels[3] = { channelOf (1), channelOf (2), channelOf (3) };
    juce::uint32 colourWord = 0;
    if (sourceStep == 0)
        std::memcpy (&colourWord, source, 4);
    const auto colour = _mm256_set1_epi32 ((int) colourWord);

    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        const auto c = _mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (coverage + i)));
        if (_mm256_testz_si256 (c, c))
            continue;
        const auto s = sourceStep == 0 ? colour : _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (source + 4 * i));
        const auto k = sxDivide255RoundedDwords (_mm256_mullo_epi16 (_mm256_and_si256 (s, byteMask), c));
        if (_mm256_testz_si256 (k, k))
            continue;

        auto* out = reinterpret_cast<__m256i*> (row + 4 * i);
        const auto d = _mm256_loadu_si256 (out);
        const auto behind = sxDivide255RoundedDwords (_mm256_mullo_epi16 (_mm256_sub_epi32 (c255, k), _mm256_and_si256 (d, byteMask)));
        const auto newAlpha = _mm256_add_epi32 (k, behind);
        const auto reciprocal = _mm256_div_ps (one, _mm256_cvtepi32_ps (newAlpha));

        auto result = newAlpha;
        for (int ch = 0; ch < 3; ++ch)
        {
            const auto sc = _mm256_shuffle_epi8 (s, channels[ch]);
            const auto dc = _mm256_shuffle_epi8 (d, channels[ch]);
            const auto sum = _mm256_add_epi32 (_mm256_mullo_epi16 (sc, k), _mm256_mullo_epi16 (dc, behind));
            const auto value = _mm256_cvttps_epi32 (_mm256_mul_ps (_mm256_cvtepi32_ps (sum), reciprocal));
            result = _mm256_or_si256 (result, _mm256_slli_epi32 (value, 8 * (ch + 1)));
        }
        result = _mm256_blendv_epi8 (result, s, _mm256_cmpeq_epi32 (k, c255));
        result = _mm256_blendv_epi8 (result, d, _mm256_cmpeq_epi32 (k, zero));
        _mm256_storeu_si256 (out, result);
    }
    return i;
}
#endif
} // namespace

void blendRowOver (juce::uint8* row, const juce::uint8* source, int sourceStep, const juce::uint8* coverage,
                   int count) noexcept
{
    const auto* reciprocals = overReciprocals();
    int done = 0;
#if SX_OVER_ROW_AVX2
    if (sxAvx2LoopsRun())
        done = blendRowOverAvx2 (row, source, sourceStep, coverage, count);
#endif
    for (int i = done; i < count; ++i)
        if (coverage[i] != 0)
            overPixel (row + 4 * i, source + sourceStep * i, coverage[i], reciprocals);
}

void compositeOver (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxRectF* region) noexcept
{
    if (! sameSize (source, image.width, image.height))
        return;
    forEachRowBanded (image, region, [&] (juce::uint8* d, int y, int x0, int x1)
    {
        const auto* s = source.getLineWords (y);
        for (int x = x0; x <= x1; ++x)
            blendPixel (d + 4 * x, s[x]);
    });
}

void compositeOverWithOpacity (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, float opacity, const SxRectF* region) noexcept
{
    if (! sameSize (source, image.width, image.height))
        return;
    const int opacityByte = sxTruncateToByte (std::clamp (opacity == opacity ? opacity : 0.0f, 0.0f, 1.0f) * 255.0f);
    // The opacity as a coverage row, so the row over (eight pixels at a time where it can) does the work.
    constexpr int chunk = 256;
    std::array<juce::uint8, chunk> coverage;
    coverage.fill ((juce::uint8) opacityByte);
    forEachRowBanded (image, region, [&] (juce::uint8* d, int y, int x0, int x1)
    {
        const auto* s = source.getLine (y);
        for (int x = x0; x <= x1; x += chunk)
            blendRowOver (d + 4 * x, s + 4 * x, 4, coverage.data(), std::min (chunk, x1 + 1 - x));
    });
}

void blendThroughMask (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxImageAlphaByte& mask, const SxRectF* region) noexcept
{
    compositeWithDoubleOver (image, source, mask, region, [] (int m, int a) { return m * a / 255; },
                             SX_THROUGH_MASK_ROW (blendRowThroughMaskAvx2));
}

void compositeThroughInverseMask (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxImageAlphaByte& mask,
                                  const SxRectF* region) noexcept
{
    compositeWithDoubleOver (image, source, mask, region, [] (int m, int a) { return (255 - m) * a / 255; });
}

void mixThroughInverseMask (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxImageAlphaByte& mask,
                            const SxRectF* region) noexcept
{
    forEachPixelThroughMask (image, source, mask, region, [] (juce::uint8* d, const juce::uint8* s, int m) { mixPixel (d, s, 255 - m); },
                             SX_THROUGH_MASK_ROW (mixRowThroughInverseMaskAvx2));
}

void restoreSourceThroughMask (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxImageAlphaByte& mask,
                               const SxRectF* region) noexcept
{
    forEachPixelThroughMask (image, source, mask, region, [] (juce::uint8* d, const juce::uint8* s, int k)
    {
        if (k == 255)
        {
            std::memcpy (d, s, 4);
            return;
        }
        const int alpha = std::min<int> (d[0], s[0]);
        d[0] = (juce::uint8) alpha;
        if (k == 0)
            return;
        const int keep = 255 - k;
        d[0] = (juce::uint8) ((s[0] * k + alpha * keep + 127) / 255);
        // Straight colours mix as the coverage they stand for: a side with no
        // coverage gives none of its colour. Both without any: mixed by k alone.
        int fromSource = k * s[0], fromImage = keep * alpha;
        if (fromSource + fromImage == 0)
            fromSource = k, fromImage = keep;
        const int total = fromSource + fromImage;
        for (int c = 1; c < 4; ++c)
            d[c] = (juce::uint8) ((s[c] * fromSource + d[c] * fromImage + total / 2) / total);
    });
}

void compositeThroughMaskWithOpacity (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxImageAlphaByte& mask,
                                      float opacity, const SxRectF* region) noexcept
{
    const float o = std::clamp (opacity == opacity ? opacity : 0.0f, 0.0f, 1.0f);
    compositeWithDoubleOver (image, source, mask, region,
                             [o] (int m, int a) { return (int) ((float) m * o * (float) a / 255.0f); });
}

void fillColourThroughMask (SxImageRgbaBytes& image, juce::uint32 colour, const SxImageAlphaByte& mask, const SxRectF* region) noexcept
{
    if (! sameSize (mask, image.width, image.height))
        return;
    const int colourAlpha = sxAlpha (colour);
    const auto opaque = colour & 0xffffff00u;
    forEachRow (image, region, [&] (juce::uint8* d, int y, int x0, int x1)
    {
        const auto* m = mask.getLine (y);
        for (int x = x0; x <= x1; ++x)
            if (const int k = scaleByByte (m[x], colourAlpha))
                blendPixel (d + 4 * x, opaque | (juce::uint32) k);
    });
}

void fillColourThroughMaskAt (SxImageRgbaBytes& image, juce::uint32 colour, const SxImageAlphaByte& mask, int offsetX, int offsetY,
                              const SxRectF* region) noexcept
{
    if (image.pixels == nullptr || mask.pixels == nullptr)
        return;

    // Mask positions whose destination (x + offset) lies inside this image.
    auto area = SxPixelArea::ofRegion (region, mask.width, mask.height);
    area.left = (int) std::max<juce::int64> (area.left, -(juce::int64) offsetX);
    area.top = (int) std::max<juce::int64> (area.top, -(juce::int64) offsetY);
    area.right = (int) std::min<juce::int64> (area.right, (juce::int64) image.width - 1 - offsetX);
    area.bottom = (int) std::min<juce::int64> (area.bottom, (juce::int64) image.height - 1 - offsetY);

    const int colourAlpha = sxAlpha (colour);
    const auto opaque = colour & 0xffffff00u;
    for (int y = area.top; y <= area.bottom; ++y)
    {
        const auto* m = mask.getLine (y);
        auto* d = image.getLine (y + offsetY);
        for (int x = area.left; x <= area.right; ++x)
            if (const int k = scaleByByte (m[x], colourAlpha))
                blendPixel (d + 4 * (x + offsetX), opaque | (juce::uint32) k);
    }
}

void fillColourThroughInverseMask (SxImageRgbaBytes& image, juce::uint32 colour, const SxImageAlphaByte& mask) noexcept
{
    if (! sameSize (mask, image.width, image.height))
        return;
    const int colourAlpha = sxAlpha (colour);
    const int p[4] = { 255, sxRed (colour), sxGreen (colour), sxBlue (colour) };
    forEachRow (image, nullptr, [&] (juce::uint8* d, int y, int x0, int x1)
    {
        const auto* m = mask.getLine (y);
        for (int x = x0; x <= x1; ++x)
        {
            auto* px = d + 4 * x;
            const int k = scaleByByte (255 - m[x], colourAlpha);
            if (k == 0)
                continue;
            if (k == 255)
            {
                for (int c = 0; c < 4; ++c)
                    px[c] = (juce::uint8) p[c];
                continue;
            }
            int behind = (255 - k) * px[0] + 128;
            behind = (behind + (behind >> 8)) >> 8;
            const int newAlpha = k + behind;
            const float reciprocal = (float) (1.0 / (double) newAlpha);
            px[0] = (juce::uint8) newAlpha;
            for (int c = 1; c < 4; ++c)
                px[c] = (juce::uint8) (int) ((float) (p[c] * k + behind * px[c]) * reciprocal);
        }
    });
}

void composeOverColour (SxImageRgbaBytes& image, juce::uint32 colour) noexcept
{
    const int colourAlpha = sxAlpha (colour);
    const int p[4] = { colourAlpha, sxRed (colour), sxGreen (colour), sxBlue (colour) };
    forEachRow (image, nullptr, [&] (juce::uint8* d, int, int x0, int x1)
    {
        for (int x = x0; x <= x1; ++x)
        {
            auto* px = d + 4 * x;
            const int a = px[0];
            if (a == 255)
                continue;
            if (a == 0)
            {
                reinterpret_cast<juce::uint32*> (d)[x] = colour;
                continue;
            }
            const int behind = sxDivide255Rounded ((255 - a) * colourAlpha);
            const int newAlpha = a + behind;
            const float reciprocal = (float) (1.0 / (double) newAlpha);
            px[0] = (juce::uint8) newAlpha;
            for (int c = 1; c < 4; ++c)
                px[c] = (juce::uint8) (int) ((float) (px[c] * a + p[c] * behind) * reciprocal);
        }
    });
}

//==============================================================================
void multiplyAlpha (SxImageRgbaBytes& image, const SxImageAlphaByte& mask) noexcept
{
    if (! sameSize (mask, image.width, image.height))
        return;
    const auto& scale = sxtables::premultiply(); // scaleByByte's table, looked up once
    forEachRowBanded (image, nullptr, [&] (juce::uint8* d, int y, int x0, int x1)
    {
        const auto* m = mask.getLine (y);
        for (int x = x0; x <= x1; ++x)
            d[4 * x] = scale[m[x]][d[4 * x]];
    });
}

namespace
{
/** Each alpha in the region becomes f (alpha, the source's alpha), the rows split over threads. */
template <typename AlphaFunction>
void combineAlphaWith (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxRectF* region, AlphaFunction f)
{
    if (! sameSize (source, image.width, image.height))
        return;
    forEachRowBanded (image, region, [&] (juce::uint8* d, int y, int x0, int x1)
    {
        const auto* s = source.getLine (y);
        for (int x = x0; x <= x1; ++x)
            d[4 * x] = f (d[4 * x], s[4 * x]);
    });
}
} // namespace

void multiplyAlphaByImage (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxRectF* region) noexcept
{
    const auto& scale = sxtables::premultiply(); // scaleByByte's table, looked up once
    combineAlphaWith (image, source, region, [&scale] (juce::uint8 a, juce::uint8 sa) { return scale[sa][a]; });
}

void limitAlphaTo (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxRectF* region) noexcept
{
    combineAlphaWith (image, source, region, [] (juce::uint8 a, juce::uint8 sa) { return std::min (a, sa); });
}

void fadeAlpha (SxImageRgbaBytes& image, float amount, const SxRectF* region) noexcept
{
    const float keep = 1.0f - amount;
    juce::uint8 faded[256]; // the same expression for each of the 256 alphas, worked out once
    for (int a = 0; a < 256; ++a)
        faded[a] = sxTruncateToByte ((float) a * keep);
    forEachRowBanded (image, region, [&] (juce::uint8* d, int, int x0, int x1)
    {
        for (int x = x0; x <= x1; ++x)
            d[4 * x] = faded[d[4 * x]];
    });
}

void raiseAlpha (SxImageRgbaBytes& image, float amount) noexcept
{
    const float keep = 1.0f - amount, added = amount * 255.0f;
    forEachRow (image, nullptr, [&] (juce::uint8* d, int, int x0, int x1)
    {
        for (int x = x0; x <= x1; ++x)
            d[4 * x] = sxTruncateToByte ((float) d[4 * x] * keep + added);
    });
}

void mixWith (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, float t) noexcept
{
    if (! sameSize (source, image.width, image.height))
        return;
    const float keep = 1.0f - t;
    const auto rowBytes = (size_t) image.width * 4;
    // Every byte depends on itself alone, so bands of rows give the same bytes on any number of threads.
    sxParallelRows (image.height, mixRowsPerBand, [&] (int first, int end)
    {
        auto* d = image.getLine (first);
        const auto* s = source.getLine (first);
        const auto count = rowBytes * (size_t) (end - first);
        size_t i = 0;
#if defined(__SSE2__)
        // The same single-precision products and sum four lanes at a time; max before
        // min sends a NaN to 0 and clamps to 0..255 before the truncation, as sxTruncateToByte does.
        const auto tv = _mm_set1_ps (t), keepv = _mm_set1_ps (keep);
        const auto top = _mm_set1_ps (255.0f);
        const auto mixFour = [&] (__m128i s32, __m128i d32)
        {
            const auto v = _mm_add_ps (_mm_mul_ps (_mm_cvtepi32_ps (s32), tv), _mm_mul_ps (_mm_cvtepi32_ps (d32), keepv));
            return _mm_cvttps_epi32 (_mm_min_ps (_mm_max_ps (v, _mm_setzero_ps()), top));
        };
        for (; i + 16 <= count; i += 16)
        {
            const auto sv = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (s + i));
            const auto dv = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (d + i));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (d + i), sxSixteenBytePairs (sv, dv, mixFour));
        }
#endif
        for (; i < count; ++i)
            d[i] = sxTruncateToByte ((float) s[i] * t + (float) d[i] * keep);
    });
}

void mixWithThroughMask (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxImageAlphaByte& mask, float t) noexcept
{
    if (! sameSize (source, image.width, image.height) || ! sameSize (mask, image.width, image.height))
        return;
    forEachRow (image, nullptr, [&] (juce::uint8* d, int y, int x0, int x1)
    {
        const auto* s = source.getLine (y);
        const auto* m = mask.getLine (y);
        for (int x = x0; x <= x1; ++x)
        {
            const float f = ((float) m[x] / 255.0f) * t, keep = 1.0f - f;
            for (int c = 0; c < 4; ++c)
                d[4 * x + c] = sxTruncateToByte ((float) s[4 * x + c] * f + (float) d[4 * x + c] * keep);
        }
    });
}

void mixTowardsColour (SxImageRgbaBytes& image, juce::uint32 colour, float t) noexcept
{
    const float keep = 1.0f - t;
    const float p[4] = { (float) sxAlpha (colour) * t, (float) sxRed (colour) * t, (float) sxGreen (colour) * t, (float) sxBlue (colour) * t };
    forEachRow (image, nullptr, [&] (juce::uint8* d, int, int x0, int x1)
    {
        for (int x = x0; x <= x1; ++x)
            for (int c = 0; c < 4; ++c)
                d[4 * x + c] = sxTruncateToByte ((float) d[4 * x + c] * keep + p[c]);
    });
}

void invertColours (SxImageRgbaBytes& image) noexcept
{
    // Alpha is the low byte of each word: flip the three colour bytes only.
    forEachRow (image, nullptr, [&] (juce::uint8* d, int, int x0, int x1)
    {
        auto* words = reinterpret_cast<juce::uint32*> (d);
        for (int x = x0; x <= x1; ++x)
            words[x] ^= 0xffffff00u;
    });
}
