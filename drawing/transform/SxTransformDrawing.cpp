#include "drawing/transform/SxTransform.h"

#include "core/SxPixelHelpers.h"
#include "core/SxNumeric.h"
#include "imaging/SxVectorPaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <immintrin.h>

namespace
{
constexpr float boxMargin = 2.0f; // pixels walked beyond the corners' box: the soft band and rounding
constexpr float frameBandPerSide = 20.0f * 0.004f; // 8 % of the larger side at thickness 1
constexpr float frameMinimumThickness = 0.05f;

bool isInsideUnit (float u, float v) noexcept
{
    return u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f;
}

float clampedOpacity (float opacity) noexcept
{
    return opacity > 0.0f ? std::min (opacity, 1.0f) : 0.0f;
}

/** Applies the soft edge and the opacity to a sampled alpha. */
int shapedAlpha (int a, const SxTransform& t, int x, int y, bool soft, float opacity) noexcept
{
    if (soft)
        a = (int) ((float) a * t.coverageAt ((float) x, (float) y, true));
    if (opacity != 1.0f)
        a = (int) ((float) a * opacity);
    return a;
}

void unite (juce::uint8& d, int a) noexcept
{
    d = (juce::uint8) (d + ((255 - d) * a) / 255);
}

//==============================================================================
// The walks sample every covered pixel, so the two bilinear samplers are kept
// here inline. Each gives exactly what samplePixel (mode 1) and
// SxImageAlphaByte::sample (mode 1) give; the tests compare them pixel for pixel.

/** Four bytes as four 32-bit lanes. */
inline __m128i widen (juce::uint32 word) noexcept
{
    const auto zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16 (_mm_unpacklo_epi8 (_mm_cvtsi32_si128 ((int) word), zero), zero);
}

/** lerpPixel on all four bytes at once: the same single-precision products and
    sum, truncated and clamped to a byte (the packs saturate); an alpha (lane 0)
    mixed with an equal alpha stays itself, as sxLerpAlpha keeps it. */
inline __m128i lerpLanes (__m128i pixel, __m128i colour, __m128 f, __m128 keep) noexcept
{
    const auto sum = _mm_add_ps (_mm_mul_ps (_mm_cvtepi32_ps (colour), f), _mm_mul_ps (_mm_cvtepi32_ps (pixel), keep));
    const auto truncated = _mm_cvttps_epi32 (sum);
    const auto bytes = _mm_packus_epi16 (_mm_packs_epi32 (truncated, truncated), _mm_setzero_si128());
    const auto mixed = _mm_unpacklo_epi16 (_mm_unpacklo_epi8 (bytes, _mm_setzero_si128()), _mm_setzero_si128());
    const auto sameAlpha = _mm_and_si128 (_mm_cmpeq_epi32 (pixel, colour), _mm_setr_epi32 (-1, 0, 0, 0));
    return _mm_or_si128 (_mm_and_si128 (sameAlpha, pixel), _mm_andnot_si128 (sameAlpha, mixed));
}

inline float clampedPosition (float v, float limit) noexcept { return v == v ? std::clamp (v, 0.0f, limit) : 0.0f; }

juce::uint32 bilinearRgba (const SxImageRgbaBytes& source, float x, float y) noexcept
{
    x = clampedPosition (x, (float) (source.width - 1));
    y = clampedPosition (y, (float) (source.height - 1));
    const int x0 = (int) x, y0 = (int) y;
    const float fx = x - (float) x0, fy = y - (float) y0;
    const int x1 = x0 < source.width - 1 ? x0 + 1 : x0;
    const int y1 = y0 < source.height - 1 ? y0 + 1 : y0;
    const auto* upperRow = source.getLineWords (y0);
    const auto* lowerRow = source.getLineWords (y1);

    const auto fxs = _mm_set1_ps (fx), keepX = _mm_set1_ps (1.0f - fx);
    const auto upper = lerpLanes (widen (upperRow[x0]), widen (upperRow[x1]), fxs, keepX);
    const auto lower = lerpLanes (widen (lowerRow[x0]), widen (lowerRow[x1]), fxs, keepX);
    const auto mixed = lerpLanes (upper, lower, _mm_set1_ps (fy), _mm_set1_ps (1.0f - fy));
    return (juce::uint32) _mm_cvtsi128_si32 (_mm_packus_epi16 (_mm_packs_epi32 (mixed, mixed), mixed));
}

int bilinearAlpha (const SxImageAlphaByte& source, float x, float y) noexcept
{
    constexpr int one = 256, half = 127; // 8-bit fixed point
    const int y0 = std::clamp (sxTruncate (y), 0, source.height - 1);
    const int y1 = y0 < source.height - 1 ? y0 + 1 : y0;
    const int x0 = std::clamp (sxTruncate (x), 0, source.width - 1);
    const int x1 = x0 < source.width - 1 ? x0 + 1 : x0;
    const int fx = std::clamp (sxTruncate ((x - (float) x0) * (float) one), 0, one);
    const int fy = std::clamp (sxTruncate ((y - (float) y0) * (float) one), 0, one);
    const auto* r0 = source.getLine (y0);
    const auto* r1 = source.getLine (y1);
    const int top = ((r0[x0] * (one - fx) + r0[x1] * fx + half) >> 8) & 0xff;
    const int bottom = ((r1[x0] * (one - fx) + r1[x1] * fx + half) >> 8) & 0xff;
    return (bottom * fy + top * (one - fy) + half) >> 8;
}

/** bilinearAlpha at four positions (x, y within the image's size, as the
    walks give them): the same truncations and 8-bit weights, the two weighted
    sums of each step taken by madd on (value, value) and (weight, weight)
    pairs. Needs a source at least two pixels wide. */
__m128i bilinearAlphaBlock (const SxImageAlphaByte& source, __m128 x, __m128 y) noexcept
{
    const auto lastColumn = _mm_set1_epi32 (source.width - 1), lastRow = _mm_set1_epi32 (source.height - 1);
    auto clampedIndex = [] (__m128 position, __m128i last)
    {
        // Lanes outside the item may hold any position (even NaN, which
        // converts to the lowest int): every index is kept inside the image.
        auto index = _mm_cvttps_epi32 (position);
        index = _mm_andnot_si128 (_mm_cmplt_epi32 (index, _mm_setzero_si128()), index);
        const auto beyond = _mm_cmpgt_epi32 (index, last);
        return _mm_or_si128 (_mm_and_si128 (beyond, last), _mm_andnot_si128 (beyond, index));
    };
    auto x0 = clampedIndex (x, lastColumn);
    const auto y0 = clampedIndex (y, lastRow);
    const auto y1 = _mm_sub_epi32 (y0, _mm_cmplt_epi32 (y0, lastRow)); // + 1 except in the last row
    const auto one = _mm_set1_ps (256.0f);
    auto fx = _mm_cvttps_epi32 (_mm_mul_ps (_mm_sub_ps (x, _mm_cvtepi32_ps (x0)), one));
    const auto fy = _mm_cvttps_epi32 (_mm_mul_ps (_mm_sub_ps (y, _mm_cvtepi32_ps (y0)), one));
    const auto oneInt = _mm_set1_epi32 (256), half = _mm_set1_epi32 (127);

    // Each row pair is read as one 2-byte load from x0. In the last column,
    // where bilinearAlpha weighs that one pixel fully whatever fx is, the pair
    // starts one pixel earlier and the weights become (0, 256).
    const auto atEnd = _mm_cmpeq_epi32 (x0, lastColumn);
    x0 = _mm_add_epi32 (x0, atEnd);
    fx = _mm_or_si128 (_mm_and_si128 (atEnd, oneInt), _mm_andnot_si128 (atEnd, fx));

    alignas (16) int ix0[4], iy0[4], iy1[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (ix0), x0);
    _mm_store_si128 (reinterpret_cast<__m128i*> (iy0), y0);
    _mm_store_si128 (reinterpret_cast<__m128i*> (iy1), y1);
    // Straight into the lanes: four small stores read back as one load would
    // miss store forwarding.
    auto pair = [&source] (int row, int column)
    {
        juce::uint16 both;
        std::memcpy (&both, source.getLine (row) + column, 2);
        return (short) both;
    };
    const auto zero = _mm_setzero_si128();
    const auto upperPairs = _mm_unpacklo_epi8 (_mm_set_epi16 (0, 0, 0, 0, pair (iy0[3], ix0[3]), pair (iy0[2], ix0[2]),
                                                              pair (iy0[1], ix0[1]), pair (iy0[0], ix0[0])), zero);
    const auto lowerPairs = _mm_unpacklo_epi8 (_mm_set_epi16 (0, 0, 0, 0, pair (iy1[3], ix0[3]), pair (iy1[2], ix0[2]),
                                                              pair (iy1[1], ix0[1]), pair (iy1[0], ix0[0])), zero);

    auto pairs = [] (__m128i first, __m128i second)
    {
        return _mm_unpacklo_epi16 (_mm_packs_epi32 (first, first), _mm_packs_epi32 (second, second));
    };
    const auto weightsX = pairs (_mm_sub_epi32 (oneInt, fx), fx);
    const auto top = _mm_srai_epi32 (_mm_add_epi32 (_mm_madd_epi16 (upperPairs, weightsX), half), 8);
    const auto bottom = _mm_srai_epi32 (_mm_add_epi32 (_mm_madd_epi16 (lowerPairs, weightsX), half), 8);
    return _mm_srai_epi32 (_mm_add_epi32 (_mm_madd_epi16 (pairs (bottom, top), pairs (fy, _mm_sub_epi32 (oneInt, fy))), half), 8);
}

/** bilinearRgba at four positions (x, y: the unclamped source positions of
    the walk, any value in lanes outside the item), channel by channel across
    the four pixels: the same clamps, truncations and single-precision products
    and sums, so each lane gives bilinearRgba's word bit for bit. Needs a source
    at least two pixels wide and high. */
__m128i bilinearRgbaBlock (const SxImageRgbaBytes& source, __m128 x, __m128 y) noexcept
{
    const auto zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f);
    // min then max sends NaN to 0 and keeps every index inside the image.
    const auto lastX = _mm_set1_ps ((float) (source.width - 1)), lastY = _mm_set1_ps ((float) (source.height - 1));
    x = _mm_max_ps (_mm_min_ps (x, lastX), zero);
    y = _mm_max_ps (_mm_min_ps (y, lastY), zero);
    auto x0 = _mm_cvttps_epi32 (x);
    const auto y0 = _mm_cvttps_epi32 (y);
    auto fx = _mm_sub_ps (x, _mm_cvtepi32_ps (x0));
    const auto fy = _mm_sub_ps (y, _mm_cvtepi32_ps (y0));

    // Each row pair is read as one 8-byte load from x0. In the last column
    // (x = width - 1, so fx = 0) the pair starts one pixel earlier and the
    // weights swap to (0, 1): the products and sums give that same pixel.
    const auto lastColumn = _mm_set1_epi32 (source.width - 1);
    const auto atEnd = _mm_cmpeq_epi32 (x0, lastColumn);
    x0 = _mm_add_epi32 (x0, atEnd);
    fx = _mm_or_ps (_mm_and_ps (_mm_castsi128_ps (atEnd), one), _mm_andnot_ps (_mm_castsi128_ps (atEnd), fx));
    const auto keepX = _mm_sub_ps (one, fx), keepY = _mm_sub_ps (one, fy);

    alignas (16) int columns[4], rows[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (columns), x0);
    _mm_store_si128 (reinterpret_cast<__m128i*> (rows), y0);
    __m128i upperPairs[4], lowerPairs[4];
    for (int i = 0; i < 4; ++i)
    {
        const int below = rows[i] < source.height - 1 ? rows[i] + 1 : rows[i];
        upperPairs[i] = _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (source.getLineWords (rows[i]) + columns[i]));
        lowerPairs[i] = _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (source.getLineWords (below) + columns[i]));
    }
    // (first0 second0) (first1 second1) ... -> first0..3 and second0..3
    auto split = [] (const __m128i* pairs, __m128i& first, __m128i& second)
    {
        const auto low = _mm_unpacklo_epi32 (pairs[0], pairs[1]), high = _mm_unpacklo_epi32 (pairs[2], pairs[3]);
        first = _mm_unpacklo_epi64 (low, high);
        second = _mm_unpackhi_epi64 (low, high);
    };
    __m128i upperLeft, upperRight, lowerLeft, lowerRight;
    split (upperPairs, upperLeft, upperRight);
    split (lowerPairs, lowerLeft, lowerRight);

    const auto byteMask = _mm_set1_epi32 (0xff);
    auto channel = [&] (__m128i words, int shift)
    {
        return _mm_cvtepi32_ps (_mm_and_si128 (_mm_srl_epi32 (words, _mm_cvtsi32_si128 (shift)), byteMask));
    };
    // The sums stay within 0..255 (up to rounding below 256), so truncation
    // alone gives what the saturating packs of bilinearRgba give.
    // An alpha mixed with an equal alpha stays itself (sxLerpAlpha).
    auto lerp = [] (__m128 pixel, __m128 colour, __m128 f, __m128 keep, bool alpha)
    {
        const auto mixed = _mm_cvttps_epi32 (_mm_add_ps (_mm_mul_ps (colour, f), _mm_mul_ps (pixel, keep)));
        if (! alpha)
            return mixed;
        const auto same = _mm_castps_si128 (_mm_cmpeq_ps (pixel, colour));
        return _mm_or_si128 (_mm_and_si128 (same, _mm_cvttps_epi32 (pixel)), _mm_andnot_si128 (same, mixed));
    };
    auto result = _mm_setzero_si128();
    for (int shift = 0; shift < 32; shift += 8)
    {
        const bool alpha = shift == 0;
        const auto upper = _mm_cvtepi32_ps (lerp (channel (upperLeft, shift), channel (upperRight, shift), fx, keepX, alpha));
        const auto lower = _mm_cvtepi32_ps (lerp (channel (lowerLeft, shift), channel (lowerRight, shift), fx, keepX, alpha));
        result = _mm_or_si128 (result, _mm_sll_epi32 (lerp (upper, lower, fy, keepY, alpha), _mm_cvtsi32_si128 (shift)));
    }
    return result;
}

juce::uint32 sampleRgba (const SxImageRgbaBytes& source, float u, float v, bool bilinear) noexcept
{
    if (source.pixels == nullptr)
        return 0;
    const float sx = u * (float) source.width, sy = v * (float) source.height;
    if (bilinear)
        return bilinearRgba (source, sx, sy);
    return source.getPixel ((int) sx, (int) sy); // 0 <= sx, sy here; the far edge reads 0
}

int sampleAlpha (const SxImageAlphaByte& source, float u, float v, bool bilinear) noexcept
{
    if (source.pixels == nullptr)
        return 0;
    const float sx = u * (float) source.width, sy = v * (float) source.height;
    if (bilinear)
        return bilinearAlpha (source, sx, sy);
    // u * width can round up to width itself just below u = 1.
    const int column = std::min ((int) sx, source.width - 1), row = std::min ((int) sy, source.height - 1);
    return source.getLine (row)[column];
}

juce::uint32 withAlpha (juce::uint32 colour, int alpha) noexcept
{
    return (colour & 0xffffff00u) | (juce::uint32) alpha;
}

#if defined(__x86_64__)
/** mapToUnit's two quotients in double, eight lanes. */
__attribute__ ((target ("avx2"))) inline __m256 quotientOfEight (__m256 numerator, __m256 denominator) noexcept
{
    const auto low = _mm256_div_pd (_mm256_cvtps_pd (_mm256_castps256_ps128 (numerator)),
                                    _mm256_cvtps_pd (_mm256_castps256_ps128 (denominator)));
    const auto high = _mm256_div_pd (_mm256_cvtps_pd (_mm256_extractf128_ps (numerator, 1)),
                                     _mm256_cvtps_pd (_mm256_extractf128_ps (denominator, 1)));
    return _mm256_set_m128 (_mm256_cvtpd_ps (high), _mm256_cvtpd_ps (low));
}

/** (low, high) as the 16-bit halves of each 32-bit lane; both below 2^15. */
__attribute__ ((target ("avx2"))) inline __m256i wordPairs (__m256i low, __m256i high) noexcept
{
    return _mm256_or_si256 (low, _mm256_slli_epi32 (high, 16));
}

/** mapToUnit for eight pixels of a row in AVX2 with the very operations of
    the four-pixel walk (single-precision products and sums, the two quotients
    in double), so each lane is the scalar result bit for bit. */
struct EightLaneMapping
{
    __attribute__ ((target ("avx2"))) EightLaneMapping (const SxTransform& t, int y) noexcept
        : dx (_mm256_set1_ps (t.dirX)), dy (_mm256_set1_ps (t.dirY)), length (_mm256_set1_ps (t.invLength)),
          height (_mm256_set1_ps (t.invLengthHeight)), shear (_mm256_set1_ps (t.kx)), one (_mm256_set1_ps (1.0f)),
          perspectiveX (_mm256_set1_ps (t.kxy)), perspectiveY (_mm256_set1_ps (t.ky)),
          py (_mm256_set1_ps ((float) y - t.origin.y)), originX (_mm256_set1_ps (t.origin.x)),
          step (_mm256_set_ps (7.0f, 6.0f, 5.0f, 4.0f, 3.0f, 2.0f, 1.0f, 0.0f)), flat (t.kxy == 0.0f && t.ky == 0.0f)
    {
    }

    /** u and v of pixels x .. x + 7; returns the lanes inside the unit square (bit i for x + i). */
    __attribute__ ((target ("avx2"))) int map (int x, __m256& u, __m256& v) const noexcept
    {
        const auto px = _mm256_sub_ps (_mm256_add_ps (_mm256_set1_ps ((float) x), step), originX);
        const auto along = _mm256_mul_ps (_mm256_add_ps (_mm256_mul_ps (dx, px), _mm256_mul_ps (dy, py)), length);
        const auto across = _mm256_mul_ps (_mm256_sub_ps (_mm256_mul_ps (dx, py), _mm256_mul_ps (dy, px)), height);
        const auto tt = _mm256_add_ps (_mm256_mul_ps (shear, across), along);
        u = flat ? tt : quotientOfEight (tt, _mm256_add_ps (_mm256_mul_ps (perspectiveX, across), one));
        v = flat ? across : quotientOfEight (across, _mm256_add_ps (_mm256_mul_ps (tt, perspectiveY), one));
        const auto zero = _mm256_setzero_ps();
        const auto inside = _mm256_and_ps (_mm256_and_ps (_mm256_cmp_ps (u, zero, _CMP_GE_OQ), _mm256_cmp_ps (u, one, _CMP_LT_OQ)),
                                           _mm256_and_ps (_mm256_cmp_ps (v, zero, _CMP_GE_OQ), _mm256_cmp_ps (v, one, _CMP_LT_OQ)));
        return _mm256_movemask_ps (inside);
    }

    __m256 dx, dy, length, height, shear, one, perspectiveX, perspectiveY, py, originX, step;
    bool flat;
};

/** The unshaped bilinear union of one walked row, eight pixels at a time in
    AVX2 with the very operations of the four-pixel walk (mapping, clamped
    indices, 8-bit weights, madd sums, the exact / 255), so every byte equals
    the plain rule's. Returns the first column it left for the caller. */
__attribute__ ((target ("avx2"))) int uniteBilinearRowAvx2 (const SxTransform& t, SxImageAlphaByte& target,
                                                             const SxImageAlphaByte& source, int y, int x0, int x1) noexcept
{
    const EightLaneMapping mapping (t, y);
    const auto sourceWidth = _mm256_set1_ps ((float) source.width), sourceHeight = _mm256_set1_ps ((float) source.height);
    const auto lastColumn = _mm256_set1_epi32 (source.width - 1), lastRow = _mm256_set1_epi32 (source.height - 1);
    const auto zeroInt = _mm256_setzero_si256(), oneInt = _mm256_set1_epi32 (256), half = _mm256_set1_epi32 (127);
    const auto scale = _mm256_set1_ps (256.0f);
    const auto* pixels = source.pixels;
    auto* row = target.getLine (y);
    const int width = source.width;

    int x = x0;
    for (; x + 7 <= x1; x += 8)
    {
        __m256 u, v;
        const int mask = mapping.map (x, u, v);
        if (mask == 0)
            continue;

        const auto sx = _mm256_mul_ps (u, sourceWidth), sy = _mm256_mul_ps (v, sourceHeight);
        // Lanes outside the item may hold any position, NaN included (the lowest int).
        auto ix0 = _mm256_min_epi32 (_mm256_max_epi32 (_mm256_cvttps_epi32 (sx), zeroInt), lastColumn);
        const auto iy0 = _mm256_min_epi32 (_mm256_max_epi32 (_mm256_cvttps_epi32 (sy), zeroInt), lastRow);
        const auto iy1 = _mm256_sub_epi32 (iy0, _mm256_cmpgt_epi32 (lastRow, iy0));
        auto fx = _mm256_cvttps_epi32 (_mm256_mul_ps (_mm256_sub_ps (sx, _mm256_cvtepi32_ps (ix0)), scale));
        const auto fy = _mm256_cvttps_epi32 (_mm256_mul_ps (_mm256_sub_ps (sy, _mm256_cvtepi32_ps (iy0)), scale));
        const auto atEnd = _mm256_cmpeq_epi32 (ix0, lastColumn);
        ix0 = _mm256_add_epi32 (ix0, atEnd);
        fx = _mm256_blendv_epi8 (fx, oneInt, atEnd);

        alignas (32) int columns[8], upperRows[8], lowerRows[8];
        _mm256_store_si256 (reinterpret_cast<__m256i*> (columns), ix0);
        _mm256_store_si256 (reinterpret_cast<__m256i*> (upperRows), iy0);
        _mm256_store_si256 (reinterpret_cast<__m256i*> (lowerRows), iy1);
        const auto pair = [pixels, width] (int r, int c)
        {
            juce::uint16 both;
            std::memcpy (&both, pixels + (size_t) r * (size_t) width + (size_t) c, 2);
            return (short) both;
        };
        const auto upperPairs = _mm256_cvtepu8_epi16 (_mm_set_epi16 (pair (upperRows[7], columns[7]), pair (upperRows[6], columns[6]),
                                                                     pair (upperRows[5], columns[5]), pair (upperRows[4], columns[4]),
                                                                     pair (upperRows[3], columns[3]), pair (upperRows[2], columns[2]),
                                                                     pair (upperRows[1], columns[1]), pair (upperRows[0], columns[0])));
        const auto lowerPairs = _mm256_cvtepu8_epi16 (_mm_set_epi16 (pair (lowerRows[7], columns[7]), pair (lowerRows[6], columns[6]),
                                                                     pair (lowerRows[5], columns[5]), pair (lowerRows[4], columns[4]),
                                                                     pair (lowerRows[3], columns[3]), pair (lowerRows[2], columns[2]),
                                                                     pair (lowerRows[1], columns[1]), pair (lowerRows[0], columns[0])));
        const auto weightsX = wordPairs (_mm256_sub_epi32 (oneInt, fx), fx);
        const auto top = _mm256_srai_epi32 (_mm256_add_epi32 (_mm256_madd_epi16 (upperPairs, weightsX), half), 8);
        const auto bottom = _mm256_srai_epi32 (_mm256_add_epi32 (_mm256_madd_epi16 (lowerPairs, weightsX), half), 8);
        const auto alpha = _mm256_srai_epi32 (_mm256_add_epi32 (_mm256_madd_epi16 (wordPairs (bottom, top), wordPairs (fy, _mm256_sub_epi32 (oneInt, fy))), half), 8);

        // The next row lies a whole target row away, beyond what the hardware fetches ahead by itself.
        if ((x & 63) < 8 && y + 1 < target.height)
            _mm_prefetch (reinterpret_cast<const char*> (target.getLine (y + 1) + x), _MM_HINT_T0);
        auto* d = row + x;
        if (mask == 0xff)
        {
            // (n + 1 + (n >> 8)) >> 8 is n / 255 for every n up to 255 * 255.
            const auto old = _mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (d)));
            const auto n = _mm256_mullo_epi16 (_mm256_sub_epi32 (_mm256_set1_epi32 (255), old), alpha);
            const auto q = _mm256_srli_epi32 (_mm256_add_epi32 (_mm256_add_epi32 (n, _mm256_set1_epi32 (1)), _mm256_srli_epi32 (n, 8)), 8);
            const auto sum = _mm256_add_epi32 (old, q);
            const auto words = _mm_packus_epi32 (_mm256_castsi256_si128 (sum), _mm256_extracti128_si256 (sum, 1));
            _mm_storel_epi64 (reinterpret_cast<__m128i*> (d), _mm_packus_epi16 (words, words));
            continue;
        }
        alignas (32) int sampled[8];
        _mm256_store_si256 (reinterpret_cast<__m256i*> (sampled), alpha);
        for (int i = 0; i < 8; ++i)
            if ((mask & (1 << i)) != 0)
                unite (d[i], sampled[i]);
    }
    return x;
}

/** bilinearRgbaBlock at eight positions in AVX2: the same clamps, truncations,
    last-column swap and single-precision products and sums lane by lane, so
    each lane gives bilinearRgba's word bit for bit. */
__attribute__ ((target ("avx2"))) __m256i bilinearRgbaEight (const SxImageRgbaBytes& source, __m256 x, __m256 y) noexcept
{
    const auto zero = _mm256_setzero_ps(), one = _mm256_set1_ps (1.0f);
    x = _mm256_max_ps (_mm256_min_ps (x, _mm256_set1_ps ((float) (source.width - 1))), zero);
    y = _mm256_max_ps (_mm256_min_ps (y, _mm256_set1_ps ((float) (source.height - 1))), zero);
    auto x0 = _mm256_cvttps_epi32 (x);
    const auto y0 = _mm256_cvttps_epi32 (y);
    auto fx = _mm256_sub_ps (x, _mm256_cvtepi32_ps (x0));
    const auto fy = _mm256_sub_ps (y, _mm256_cvtepi32_ps (y0));
    const auto atEnd = _mm256_cmpeq_epi32 (x0, _mm256_set1_epi32 (source.width - 1));
    x0 = _mm256_add_epi32 (x0, atEnd);
    fx = _mm256_blendv_ps (fx, one, _mm256_castsi256_ps (atEnd));
    const auto keepX = _mm256_sub_ps (one, fx), keepY = _mm256_sub_ps (one, fy);
    const auto y1 = _mm256_sub_epi32 (y0, _mm256_cmpgt_epi32 (_mm256_set1_epi32 (source.height - 1), y0));

    alignas (32) int columns[8], upperRows[8], lowerRows[8];
    _mm256_store_si256 (reinterpret_cast<__m256i*> (columns), x0);
    _mm256_store_si256 (reinterpret_cast<__m256i*> (upperRows), y0);
    _mm256_store_si256 (reinterpret_cast<__m256i*> (lowerRows), y1);
    // Each (left, right) pair is one eight-byte load. Lanes 0, 1, 4, 5 and 2, 3, 6, 7
    // go to two registers, so that shuffling their halves apart keeps lane order.
    const auto pairAt = [&source] (int row, int column)
    {
        long long both;
        std::memcpy (&both, source.getLineWords (row) + column, 8);
        return both;
    };
    const auto pairs = [&] (const int* rows, int a, int b, int c, int d) __attribute__ ((target ("avx2")))
    {
        return _mm256_set_epi64x (pairAt (rows[d], columns[d]), pairAt (rows[c], columns[c]),
                                  pairAt (rows[b], columns[b]), pairAt (rows[a], columns[a]));
    };
    const auto upperA = _mm256_castsi256_ps (pairs (upperRows, 0, 1, 4, 5)), upperB = _mm256_castsi256_ps (pairs (upperRows, 2, 3, 6, 7));
    const auto lowerA = _mm256_castsi256_ps (pairs (lowerRows, 0, 1, 4, 5)), lowerB = _mm256_castsi256_ps (pairs (lowerRows, 2, 3, 6, 7));
    const auto upperLeft = _mm256_castps_si256 (_mm256_shuffle_ps (upperA, upperB, 0x88));
    const auto upperRight = _mm256_castps_si256 (_mm256_shuffle_ps (upperA, upperB, 0xdd));
    const auto lowerLeft = _mm256_castps_si256 (_mm256_shuffle_ps (lowerA, lowerB, 0x88));
    const auto lowerRight = _mm256_castps_si256 (_mm256_shuffle_ps (lowerA, lowerB, 0xdd));

    const auto byteMask = _mm256_set1_epi32 (0xff);
    const auto channel = [byteMask] (__m256i words, int shift) __attribute__ ((target ("avx2")))
    {
        return _mm256_cvtepi32_ps (_mm256_and_si256 (_mm256_srli_epi32 (words, shift), byteMask));
    };
    // An alpha mixed with an equal alpha stays itself (sxLerpAlpha).
    const auto lerp = [] (__m256 pixel, __m256 colour, __m256 f, __m256 keep, bool alpha) __attribute__ ((target ("avx2")))
    {
        const auto mixed = _mm256_cvttps_epi32 (_mm256_add_ps (_mm256_mul_ps (colour, f), _mm256_mul_ps (pixel, keep)));
        if (! alpha)
            return mixed;
        const auto same = _mm256_castps_si256 (_mm256_cmp_ps (pixel, colour, _CMP_EQ_OQ));
        return _mm256_blendv_epi8 (mixed, _mm256_cvttps_epi32 (pixel), same);
    };
    auto result = _mm256_setzero_si256();
    for (int shift = 0; shift < 32; shift += 8)
    {
        const bool alpha = shift == 0;
        const auto upper = _mm256_cvtepi32_ps (lerp (channel (upperLeft, shift), channel (upperRight, shift), fx, keepX, alpha));
        const auto lower = _mm256_cvtepi32_ps (lerp (channel (lowerLeft, shift), channel (lowerRight, shift), fx, keepX, alpha));
        result = _mm256_or_si256 (result, _mm256_slli_epi32 (lerp (upper, lower, fy, keepY, alpha), shift));
    }
    return result;
}

/** The unshaped bilinear drawing of one walked row, eight pixels at a time in
    AVX2: eight opaque samples over eight covered pixels replace them as
    blendPixel would, anything else is blended one by one. Every word equals
    the plain rule's. Returns the first column it left for the caller. */
__attribute__ ((target ("avx2"))) int drawBilinearRowAvx2 (const SxTransform& t, SxImageRgbaBytes& target,
                                                            const SxImageRgbaBytes& source, int y, int x0, int x1) noexcept
{
    const EightLaneMapping mapping (t, y);
    const auto sourceWidth = _mm256_set1_ps ((float) source.width), sourceHeight = _mm256_set1_ps ((float) source.height);
    const auto alphaMask = _mm256_set1_epi32 (0xff);
    auto* row = target.getLineWords (y);
    int x = x0;
    for (; x + 7 <= x1; x += 8)
    {
        __m256 u, v;
        const int mask = mapping.map (x, u, v);
        if (mask == 0)
            continue;
        const auto colours = bilinearRgbaEight (source, _mm256_mul_ps (u, sourceWidth), _mm256_mul_ps (v, sourceHeight));
        if (mask == 0xff && _mm256_movemask_epi8 (_mm256_cmpeq_epi32 (_mm256_and_si256 (colours, alphaMask), alphaMask)) == -1)
        {
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (row + x), colours);
            continue;
        }
        alignas (32) juce::uint32 sampled[8];
        _mm256_store_si256 (reinterpret_cast<__m256i*> (sampled), colours);
        for (int i = 0; i < 8; ++i)
            if ((mask & (1 << i)) != 0)
                blendPixel (reinterpret_cast<juce::uint8*> (row + x + i), sampled[i]);
    }
    return x;
}
#endif
} // namespace

template <class RowFunction>
void SxTransform::walkRows (int targetWidth, int targetHeight, const SxRectF* region, RowFunction&& function)
{
    updateCorners();
    if (targetWidth <= 0 || targetHeight <= 0)
        return;

    // The corners' box, widened, then cut down to the target and the region.
    // A box that misses them walks nothing (clipping it would leave an edge
    // pixel or, once it shrank to all zero, the whole region).
    // The pixel box's maximum starts at 0, so an item wholly left of or above
    // the target would still reach its first columns or rows; test the real
    // corner extent first so that such an item walks nothing.
    float lowestX = corners[0].x, highestX = lowestX, lowestY = corners[0].y, highestY = lowestY;
    for (const auto& c : corners)
    {
        lowestX = std::min (lowestX, c.x);
        highestX = std::max (highestX, c.x);
        lowestY = std::min (lowestY, c.y);
        highestY = std::max (highestY, c.y);
    }
    if (! (highestX >= -boxMargin && highestY >= -boxMargin && lowestX <= (float) targetWidth + boxMargin
           && lowestY <= (float) targetHeight + boxMargin))
        return;

    auto box = getBounds();
    float left = box.left - boxMargin, top = box.top - boxMargin;
    float right = box.right + boxMargin, bottom = box.bottom + boxMargin;
    left = std::max (left, 0.0f);
    top = std::max (top, 0.0f);
    right = std::min (right, (float) (targetWidth - 1));
    bottom = std::min (bottom, (float) (targetHeight - 1));
    if (region != nullptr && ! region->isEmpty())
    {
        left = std::max (left, region->left);
        top = std::max (top, region->top);
        right = std::min (right, region->right);
        bottom = std::min (bottom, region->bottom);
    }
    if (! (left <= right && top <= bottom))
        return;

    // Both starts are at least 0 here, so truncation is the floor.
    const int x0 = (int) left, x1 = (int) std::floor (right);
    const int y0 = (int) top, y1 = (int) std::floor (bottom);
    // Tiles: a turned item reads its source along slanted lines, and a tile
    // keeps the source rows it crosses in the cache; 256 wide, each tile row
    // writes whole cache lines of a one-byte target. Every pixel is still
    // visited once and computed on its own, so the order changes no result.
    constexpr int tileWidth = 256, tileHeight = 64;
    for (int tileTop = y0; tileTop <= y1; tileTop += tileHeight)
        for (int tileLeft = x0; tileLeft <= x1; tileLeft += tileWidth)
        {
            const int tileRight = std::min (x1, tileLeft + tileWidth - 1), tileBottom = std::min (y1, tileTop + tileHeight - 1);
            for (int y = tileTop; y <= tileBottom; ++y)
                function (y, tileLeft, tileRight);
        }
}

template <class PixelFunction>
void SxTransform::walkBox (int targetWidth, int targetHeight, const SxRectF* region, PixelFunction&& function)
{
    walkRows (targetWidth, targetHeight, region, [&] (int y, int x0, int x1)
    {
        for (int x = x0; x <= x1; ++x)
            function (x, y);
    });
}

/** Maps the walked pixels four at a time with the very operations of
    mapToUnit (single-precision products and sums, the two quotients in double),
    so every lane gives the scalar result bit for bit. Calls block (x, y, u, v,
    mask) for four pixels from x of which some map inside the unit square (mask
    bit i for x + i), and pixel (x, y, u, v) for a single inside pixel at a
    row's end. */
template <class BlockFunction, class PixelFunction>
void SxTransform::walkMappedBlocks (int targetWidth, int targetHeight, const SxRectF* region,
                                    BlockFunction&& block, PixelFunction&& function)
{
    walkRows (targetWidth, targetHeight, region, [&] (int y, int x0, int x1)
    {
        const auto dx = _mm_set1_ps (dirX), dy = _mm_set1_ps (dirY), length = _mm_set1_ps (invLength);
        const auto height = _mm_set1_ps (invLengthHeight), shear = _mm_set1_ps (kx);
        const auto one = _mm_set1_ps (1.0f), perspectiveX = _mm_set1_ps (kxy), perspectiveY = _mm_set1_ps (ky);
        const auto py = _mm_set1_ps ((float) y - origin.y);
        const auto step = _mm_set_ps (3.0f, 2.0f, 1.0f, 0.0f);
        const bool flat = kxy == 0.0f && ky == 0.0f;

        auto quotient = [] (__m128 numerator, __m128 denominator)
        {
            const auto low = _mm_div_pd (_mm_cvtps_pd (numerator), _mm_cvtps_pd (denominator));
            const auto high = _mm_div_pd (_mm_cvtps_pd (_mm_movehl_ps (numerator, numerator)),
                                          _mm_cvtps_pd (_mm_movehl_ps (denominator, denominator)));
            return _mm_movelh_ps (_mm_cvtpd_ps (low), _mm_cvtpd_ps (high));
        };

        // Lane positions are exact floats below 2^24; wider rows map one by one.
        constexpr int exactFloatLimit = 1 << 24;
        int x = x0;
        for (; x + 3 <= x1 && x + 3 < exactFloatLimit; x += 4)
        {
            const auto px = _mm_sub_ps (_mm_add_ps (_mm_set1_ps ((float) x), step), _mm_set1_ps (origin.x));
            const auto along = _mm_mul_ps (_mm_add_ps (_mm_mul_ps (dx, px), _mm_mul_ps (dy, py)), length);
            const auto across = _mm_mul_ps (_mm_sub_ps (_mm_mul_ps (dx, py), _mm_mul_ps (dy, px)), height);
            const auto t = _mm_add_ps (_mm_mul_ps (shear, across), along);
            // A plain rectangle often has both perspective terms exactly 0:
            // each quotient is then by 1 and gives its numerator unchanged.
            const auto u = flat ? t : quotient (t, _mm_add_ps (_mm_mul_ps (perspectiveX, across), one));
            const auto v = flat ? across : quotient (across, _mm_add_ps (_mm_mul_ps (t, perspectiveY), one));

            const auto zero = _mm_setzero_ps();
            const auto inside = _mm_and_ps (_mm_and_ps (_mm_cmpge_ps (u, zero), _mm_cmplt_ps (u, one)),
                                            _mm_and_ps (_mm_cmpge_ps (v, zero), _mm_cmplt_ps (v, one)));
            const int mask = _mm_movemask_ps (inside);
            if (mask != 0)
                block (x, y, u, v, mask);
        }
        for (; x <= x1; ++x)
        {
            float u = (float) x, v = (float) y;
            mapToUnit (u, v);
            if (isInsideUnit (u, v))
                function (x, y, u, v);
        }
    });
}

/** Walks the rows with row (y, x0, x1), a vector loop that returns the first
    column it left, and maps the rest of each row pixel by pixel, calling
    pixel (x, y, u, v) for those inside the unit square. */
template <class RowFunction, class PixelFunction>
void SxTransform::walkVectorRows (int targetWidth, int targetHeight, const SxRectF* region, RowFunction&& row, PixelFunction&& pixel)
{
    walkRows (targetWidth, targetHeight, region, [&] (int y, int x0, int x1)
    {
        for (int x = row (y, x0, x1); x <= x1; ++x)
        {
            float u = (float) x, v = (float) y;
            mapToUnit (u, v);
            if (isInsideUnit (u, v))
                pixel (x, y, u, v);
        }
    });
}

/** Calls function (x, y, u, v) for each walked pixel that maps inside the unit square. */
template <class PixelFunction>
void SxTransform::walkMapped (int targetWidth, int targetHeight, const SxRectF* region, PixelFunction&& function)
{
    walkMappedBlocks (targetWidth, targetHeight, region, [&] (int x, int y, __m128 u, __m128 v, int mask)
    {
        alignas (16) float us[4], vs[4];
        _mm_store_ps (us, u);
        _mm_store_ps (vs, v);
        for (int i = 0; i < 4; ++i)
            if ((mask & (1 << i)) != 0)
                function (x + i, y, us[i], vs[i]);
    }, function);
}

void SxTransform::drawImage (SxImageRgbaBytes& target, const SxImageRgbaBytes& source, const SxRectF* region,
                             bool soft, bool bilinear, float opacity)
{
    opacity = clampedOpacity (opacity);
    auto drawPixel = [&] (int x, int y, juce::uint32 colour)
    {
        const int a = shapedAlpha (sxAlpha (colour), *this, x, y, soft, opacity);
        blendPixel (target.getLine (y) + 4 * x, withAlpha (colour, a));
    };
    auto pixel = [&] (int x, int y, float u, float v) { drawPixel (x, y, sampleRgba (source, u, v, bilinear)); };

    if (! bilinear || source.pixels == nullptr || source.width < 2 || source.height < 2)
    {
        walkMapped (target.width, target.height, region, pixel);
        return;
    }

    // Four opaque samples over four covered pixels, unshaped, replace them as
    // blendPixel would; anything else is shaped and blended one by one.
    const bool plain = ! soft && opacity == 1.0f;
#if defined(__x86_64__)
    // Lane positions are exact floats below 2^24, as in the four-pixel walk.
    if (plain && sxAvx2LoopsRun() && target.width < (1 << 24) - 8)
    {
        walkVectorRows (target.width, target.height, region,
                        [&] (int y, int x0, int x1) { return drawBilinearRowAvx2 (*this, target, source, y, x0, x1); }, pixel);
        return;
    }
#endif
    const auto width = _mm_set1_ps ((float) source.width), height = _mm_set1_ps ((float) source.height);
    const auto alphaMask = _mm_set1_epi32 (0xff);
    walkMappedBlocks (target.width, target.height, region, [&] (int x, int y, __m128 u, __m128 v, int mask)
    {
        const auto colours = bilinearRgbaBlock (source, _mm_mul_ps (u, width), _mm_mul_ps (v, height));
        if (plain && mask == 0xf
            && _mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_and_si128 (colours, alphaMask), alphaMask)) == 0xffff)
        {
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (target.getLine (y) + 4 * x), colours);
            return;
        }
        alignas (16) juce::uint32 sampled[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (sampled), colours);
        for (int i = 0; i < 4; ++i)
            if ((mask & (1 << i)) != 0)
                drawPixel (x + i, y, sampled[i]);
    }, pixel);
}

void SxTransform::drawImageClipped (SxImageRgbaBytes& target, const SxImageRgbaBytes& source,
                                    SxTransform imageTransform, const SxRectF* region, bool soft)
{
    walkBox (target.width, target.height, region, [&] (int x, int y)
    {
        float u = (float) x, v = (float) y;
        mapToUnit (u, v);
        if (! isInsideUnit (u, v))
            return;
        float su = (float) x, sv = (float) y;
        imageTransform.mapToUnit (su, sv);
        if (! isInsideUnit (su, sv))
            return;
        const auto colour = sampleRgba (source, su, sv, false);
        const int a = shapedAlpha (sxAlpha (colour), *this, x, y, soft, 1.0f);
        blendPixel (target.getLine (y) + 4 * x, withAlpha (colour, a));
    });
}

void SxTransform::drawAlphaImage (SxImageAlphaByte& target, const SxImageAlphaByte& source, const SxRectF* region,
                                  bool soft, bool bilinear, float opacity)
{
    opacity = clampedOpacity (opacity);
    auto unitePixel = [&] (int x, int y, int sampled)
    {
        unite (target.getLine (y)[x], shapedAlpha (sampled, *this, x, y, soft, opacity));
    };
    auto pixel = [&] (int x, int y, float u, float v) { unitePixel (x, y, sampleAlpha (source, u, v, bilinear)); };

    if (! bilinear || source.pixels == nullptr || source.width < 2)
    {
        walkMapped (target.width, target.height, region, pixel);
        return;
    }

    const bool plain = ! soft && opacity == 1.0f;
#if defined(__x86_64__)
    // Lane positions are exact floats below 2^24, as in the four-pixel walk.
    if (plain && sxAvx2LoopsRun() && target.width < (1 << 24) - 8)
    {
        walkVectorRows (target.width, target.height, region,
                        [&] (int y, int x0, int x1) { return uniteBilinearRowAvx2 (*this, target, source, y, x0, x1); }, pixel);
        return;
    }
#endif
    const auto width = _mm_set1_ps ((float) source.width), height = _mm_set1_ps ((float) source.height);
    walkMappedBlocks (target.width, target.height, region, [&] (int x, int y, __m128 u, __m128 v, int mask)
    {
        const auto alpha = bilinearAlphaBlock (source, _mm_mul_ps (u, width), _mm_mul_ps (v, height));
        // The next row of a tile lies a whole target row away, beyond what the
        // hardware fetches ahead by itself.
        if ((x & 63) < 4 && y + 1 < target.height)
            _mm_prefetch (reinterpret_cast<const char*> (target.getLine (y + 1) + x), _MM_HINT_T0);
        if (plain && mask == 0xf)
        {
            // unite on four bytes: (n + 1 + (n >> 8)) >> 8 is n / 255 for
            // every n up to 255 * 255, and the product fits 16 bits.
            auto* d = target.getLine (y) + x;
            juce::uint32 word;
            std::memcpy (&word, d, 4);
            const auto zero = _mm_setzero_si128();
            const auto old = _mm_unpacklo_epi16 (_mm_unpacklo_epi8 (_mm_cvtsi32_si128 ((int) word), zero), zero);
            const auto n = _mm_mullo_epi16 (_mm_sub_epi32 (_mm_set1_epi32 (255), old), alpha);
            const auto quotient = _mm_srli_epi32 (_mm_add_epi32 (_mm_add_epi32 (n, _mm_set1_epi32 (1)), _mm_srli_epi32 (n, 8)), 8);
            const auto sum = _mm_add_epi32 (old, quotient);
            word = (juce::uint32) _mm_cvtsi128_si32 (_mm_packus_epi16 (_mm_packs_epi32 (sum, sum), zero));
            std::memcpy (d, &word, 4);
            return;
        }
        alignas (16) int sampled[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (sampled), alpha);
        for (int i = 0; i < 4; ++i)
            if ((mask & (1 << i)) != 0)
                unitePixel (x + i, y, sampled[i]);
    }, pixel);
}

void SxTransform::renderCoverage (SxImageAlphaByte& target, const SxRectF* region, bool soft)
{
    walkBox (target.width, target.height, region, [&] (int x, int y)
    {
        const float c = coverageAt ((float) x, (float) y, soft);
        if (c != 0.0f)
            unite (target.getLine (y)[x], (int) (c * 255.0f));
    });
}

void SxTransform::drawAlphaImageAsColour (SxImageRgbaBytes& target, const SxImageAlphaByte& source, juce::uint32 colour,
                                          const SxRectF* region, bool soft, bool bilinear, float opacity)
{
    opacity = clampedOpacity (opacity);
    const int colourAlpha = sxAlpha (colour);
    walkMapped (target.width, target.height, region, [&] (int x, int y, float u, float v)
    {
        const int a = shapedAlpha (sampleAlpha (source, u, v, bilinear), *this, x, y, soft, opacity);
        blendPixel (target.getLine (y) + 4 * x, withAlpha (colour, sxDivide255Rounded (colourAlpha * a)));
    });
}

void SxTransform::renderFrame (SxImageAlphaByte& target, float thickness, const SxRectF* region)
{
    const float band = std::max (scale.x, scale.y) * frameBandPerSide * thickness;
    walkBox (target.width, target.height, region, [&] (int x, int y)
    {
        const float c = coverageAt ((float) x, (float) y, true);
        float u = (float) x, v = (float) y;
        mapToUnit (u, v);
        const float du = std::min (u, 1.0f - u) * scale.x, dv = std::min (v, 1.0f - v) * scale.y;

        float value = 0.0f;
        if (thickness > frameMinimumThickness)
        {
            const float ru = du - band, rv = dv - band;
            if (band > du || band > dv)
                value = 255.0f;
            else if ((ru >= 0.0f && ru < 1.0f) || (rv >= 0.0f && rv < 1.0f))
                value = (float) (int) ((1.0f - std::min (ru, rv)) * 255.0f); // anti-aliased inner edge
        }
        target.getLine (y)[x] = (juce::uint8) (int) (value * c);
    });
}
