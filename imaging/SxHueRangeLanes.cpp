/*
 * Adjusts pixels by hue range several at a time: each pixel becomes hue, lightness and saturation
 * in 0..255, the hue picks a sector, that sector's table rows give the new triple, and the triple
 * goes back to bytes beside the old alpha. hueRangePixelsLanes does this for the front of a row
 * and returns how many pixels it finished, leaving the rest to its caller. rgbOfAdjustedHslLanes
 * does the last step alone, for triples already adjusted, and finishes the whole run. Both ask the
 * processor first and prefer sixteen lanes to eight. The conversion back works in float and
 * repeats in double where rounding is in doubt, so group width does not change the bytes.
 */
#include "imaging/SxHueRangeLanes.h"

#include "imaging/SxColourSpaces.h"
#include "imaging/SxVectorPaths.h"

#if defined(__x86_64__)
 #include <immintrin.h>
 // Function attributes rather than a pragma region: clang ignores GCC's target pragma.
 #define SX_HUE_AVX2 __attribute__ ((target ("avx2")))
 // Only the foundation set is enabled, so the 512-bit code must keep to its intrinsics. It implies
 // AVX2, which lets these functions call the eight-lane and four-lane ones.
 #define SX_HUE_AVX512 __attribute__ ((target ("avx512f")))
#endif

namespace
{
#if defined(__x86_64__)
// The intrinsic takes the value for a clear mask first; this wrapper turns the order round so that
// calls read as mask ? yes : no. Nested calls below work as if/else chains in which the outermost
// condition wins.
SX_HUE_AVX2 inline __m256d choose (__m256d mask, __m256d yes, __m256d no) noexcept { return _mm256_blendv_pd (no, yes, mask); }
SX_HUE_AVX2 inline __m256 choose (__m256 mask, __m256 yes, __m256 no) noexcept { return _mm256_blendv_ps (no, yes, mask); }

/** Red, green and blue of four coloured triples as 32-bit lanes. */
SX_HUE_AVX2 inline void rgbOfFour (__m128i hue, __m128i lightness, __m128i saturation, __m128i* channels) noexcept
{
    const auto H = _mm256_cvtepi32_pd (hue), L = _mm256_cvtepi32_pd (lightness), S = _mm256_cvtepi32_pd (saturation);
    const auto dark = _mm256_cmp_pd (L, _mm256_set1_pd (128.0), _CMP_LT_OQ);
    // m2 is the upper channel level on a 0..1 scale, and 65025 is 255 * 255. For L = 100, S = 255
    // it is 510 * 100 / 65025 = 0.784, which is byte 200.
    const auto m2Dark = _mm256_mul_pd (_mm256_mul_pd (_mm256_add_pd (S, _mm256_set1_pd (255.0)), L), _mm256_set1_pd (1.0 / 65025.0));
    // The light half bends the formula so that m2 stops at 1: L = 200, S = 255 gives (455 - 200) /
    // 255 = 1.
    const auto m2Light = _mm256_mul_pd (_mm256_sub_pd (_mm256_add_pd (L, S), _mm256_mul_pd (_mm256_mul_pd (L, S), _mm256_set1_pd (1.0 / 255.0))),
                                        _mm256_set1_pd (1.0 / 255.0));
    const auto m2 = choose (dark, m2Dark, m2Light);
    // m1 is the lower level, placed so that m1 and m2 average to L / 255. With L = 100, S = 255 it
    // is 0.784 - 0.784 = 0, so the channels span bytes 0 to 200.
    const auto m1 = _mm256_sub_pd (_mm256_mul_pd (L, _mm256_set1_pd (1.0 / 127.5)), m2);
    const auto circle = _mm256_set1_pd (255.0), sixth = _mm256_set1_pd (42.5);
    // Red, green and blue read the same curve a third of the circle apart (255 / 3 = 85), in the
    // order in which the callers store the channels.
    const double shifts[3] = { 85.0, 0.0, -85.0 };
    for (int c = 0; c < 3; ++c)
    {
        auto x = _mm256_add_pd (H, _mm256_set1_pd (shifts[c]));
        // Brings the shifted hue back into 0..255. A value of exactly 255 stays, which does no
        // harm: it takes the m1 branch, and 0 gives m1 too, as a ramp of length 0.
        x = choose (_mm256_cmp_pd (x, circle, _CMP_GT_OQ), _mm256_sub_pd (x, circle),
                    choose (_mm256_cmp_pd (x, _mm256_setzero_pd(), _CMP_LT_OQ), _mm256_add_pd (x, circle), x));
        const auto rising = _mm256_cmp_pd (x, sixth, _CMP_LT_OQ);
        // One ramp formula serves both slopes: t is the distance from the curve's foot, at 0 on
        // the way up and at 170 on the way down. For x = 150, t is 20, so the channel stands 20 /
        // 42.5 of the way from m1 to m2.
        const auto t = choose (rising, x, _mm256_sub_pd (_mm256_set1_pd (170.0), x));
        const auto ramp = _mm256_add_pd (m1, _mm256_mul_pd (_mm256_mul_pd (_mm256_sub_pd (m2, m1), t), _mm256_set1_pd (1.0 / 42.5)));
        // The curve climbs up to 42.5, holds m2 up to 127.5, falls up to 170 and then rests at m1.
        // Hue 0 puts red at x = 85 (m2), green at 0 and blue at 170 (both m1), which is pure red.
        const auto v = choose (rising, ramp,
                               choose (_mm256_cmp_pd (x, _mm256_set1_pd (127.5), _CMP_LT_OQ), m2,
                                       choose (_mm256_cmp_pd (x, _mm256_set1_pd (170.0), _CMP_LT_OQ), ramp, m1)));
        // Narrowing to single precision and back is part of the result, not a leftover: it can
        // move a value across a rounding edge, so dropping it could change a byte.
        const auto rounded = _mm256_cvtps_pd (_mm256_cvtpd_ps (v));
        // Adding 0.5 and cutting off the fraction rounds to the nearest byte, since the values are
        // not negative.
        channels[c] = _mm256_cvttpd_epi32 (_mm256_add_pd (_mm256_mul_pd (rounded, circle), _mm256_set1_pd (0.5)));
    }
}

/** Red, green and blue of eight coloured triples: the same steps in float, eight lanes
    at a time, give the double steps' bytes except where a channel lands within 1e-3 of
    a rounding edge (float's error here stays below 3e-4 there); a group holding such a
    lane takes the double steps. */
SX_HUE_AVX2 inline void rgbOfEight (__m256i hue, __m256i lightness, __m256i saturation, __m256i* channels) noexcept
{
    const auto H = _mm256_cvtepi32_ps (hue), L = _mm256_cvtepi32_ps (lightness), S = _mm256_cvtepi32_ps (saturation);
    const auto dark = _mm256_cmp_ps (L, _mm256_set1_ps (128.0f), _CMP_LT_OQ);
    const auto m2Dark = _mm256_mul_ps (_mm256_mul_ps (_mm256_add_ps (S, _mm256_set1_ps (255.0f)), L), _mm256_set1_ps (1.0f / 65025.0f));
    const auto m2Light = _mm256_mul_ps (_mm256_sub_ps (_mm256_add_ps (L, S), _mm256_mul_ps (_mm256_mul_ps (L, S), _mm256_set1_ps (1.0f / 255.0f))),
                                        _mm256_set1_ps (1.0f / 255.0f));
    const auto m2 = choose (dark, m2Dark, m2Light);
    const auto m1 = _mm256_sub_ps (_mm256_mul_ps (L, _mm256_set1_ps (1.0f / 127.5f)), m2);
    // Worked out once for the three channels. The order of multiplication differs from rgbOfFour,
    // so the last bits may differ too; the edge test below covers that.
    const auto rise = _mm256_mul_ps (_mm256_sub_ps (m2, m1), _mm256_set1_ps (1.0f / 42.5f));
    const auto circle = _mm256_set1_ps (255.0f);
    const float shifts[3] = { 85.0f, 0.0f, -85.0f };
    // Gathers the doubtful lanes over the three channels, as one doubtful channel is enough to
    // need the double steps.
    auto nearEdge = _mm256_setzero_ps();
    for (int c = 0; c < 3; ++c)
    {
        auto x = _mm256_add_ps (H, _mm256_set1_ps (shifts[c]));
        x = choose (_mm256_cmp_ps (x, circle, _CMP_GT_OQ), _mm256_sub_ps (x, circle),
                    choose (_mm256_cmp_ps (x, _mm256_setzero_ps(), _CMP_LT_OQ), _mm256_add_ps (x, circle), x));
        const auto rising = _mm256_cmp_ps (x, _mm256_set1_ps (42.5f), _CMP_LT_OQ);
        const auto t = choose (rising, x, _mm256_sub_ps (_mm256_set1_ps (170.0f), x));
        const auto ramp = _mm256_add_ps (m1, _mm256_mul_ps (rise, t));
        const auto v = choose (rising, ramp,
                               choose (_mm256_cmp_ps (x, _mm256_set1_ps (127.5f), _CMP_LT_OQ), m2,
                                       choose (_mm256_cmp_ps (x, _mm256_set1_ps (170.0f), _CMP_LT_OQ), ramp, m1)));
        const auto scaled = _mm256_add_ps (_mm256_mul_ps (v, circle), _mm256_set1_ps (0.5f));
        // The byte is the whole part of scaled, so only a fraction close to 0 or 1 leaves it in
        // doubt: 200.9995 might be 201 in double, while 200.5 is 200 either way. Greys come out at
        // L + 0.5, as far from an edge as possible, and so stay on the fast path.
        const auto fraction = _mm256_sub_ps (scaled, _mm256_floor_ps (scaled));
        nearEdge = _mm256_or_ps (nearEdge, _mm256_or_ps (_mm256_cmp_ps (fraction, _mm256_set1_ps (1e-3f), _CMP_LT_OQ),
                                                         _mm256_cmp_ps (fraction, _mm256_set1_ps (1.0f - 1e-3f), _CMP_GT_OQ)));
        channels[c] = _mm256_cvttps_epi32 (scaled);
    }
    // One doubtful lane sends the whole group through the double steps. The other lanes get the
    // same bytes again, so this costs time but changes nothing else.
    if (_mm256_movemask_ps (nearEdge) == 0)
        return;
    __m128i low[3], high[3];
    // Lanes 0..3 go to low and 4..7 to high; they must be joined in that order, or the pixels of
    // the group would swap halves.
    rgbOfFour (_mm256_castsi256_si128 (hue), _mm256_castsi256_si128 (lightness), _mm256_castsi256_si128 (saturation), low);
    rgbOfFour (_mm256_extracti128_si256 (hue, 1), _mm256_extracti128_si256 (lightness, 1), _mm256_extracti128_si256 (saturation, 1), high);
    for (int c = 0; c < 3; ++c)
        channels[c] = _mm256_set_m128i (high[c], low[c]);
}

/** rgbToHsl255 of eight pixels (alpha in the low byte) with the scalar single-precision
    steps lane by lane; grey lanes get hue and saturation 0. */
SX_HUE_AVX2 inline void hslOfEight (__m256i pixels, __m256i& h, __m256i& s, __m256i& l) noexcept
{
    const auto low = _mm256_set1_epi32 (0xff);
    const auto r = _mm256_cvtepi32_ps (_mm256_and_si256 (_mm256_srli_epi32 (pixels, 8), low));
    const auto g = _mm256_cvtepi32_ps (_mm256_and_si256 (_mm256_srli_epi32 (pixels, 16), low));
    // Blue is the top byte and the logical shift brings in zeros, so it needs no mask.
    const auto b = _mm256_cvtepi32_ps (_mm256_srli_epi32 (pixels, 24));
    const auto mx = _mm256_max_ps (_mm256_max_ps (r, g), b), mn = _mm256_min_ps (_mm256_min_ps (r, g), b);
    const auto sum = _mm256_add_ps (mx, mn);
    const auto lf = _mm256_mul_ps (sum, _mm256_set1_ps (0.5f));
    const auto d = _mm256_sub_ps (mx, mn);
    // The divisor for the saturation. Taking 511 rather than 510 keeps it at 1 or more even for
    // white (sum 510) and holds the light half's saturation below 255. In the dark half d is at
    // most sum, so the saturation stays a valid index into a row of 256.
    const auto g2 = choose (_mm256_cmp_ps (lf, _mm256_set1_ps (128.0f), _CMP_LT_OQ), sum, _mm256_sub_ps (_mm256_set1_ps (511.0f), sum));
    // Red wins ties, then green. The choice does not move the hue: for yellow, red's branch gives
    // 1 + 0 and green's -1 + 2, both one sixth of the circle.
    const auto isRed = _mm256_cmp_ps (r, mx, _CMP_EQ_OQ), isGreen = _mm256_andnot_ps (isRed, _mm256_cmp_ps (g, mx, _CMP_EQ_OQ));
    const auto numerator = choose (isRed, _mm256_sub_ps (g, b), choose (isGreen, _mm256_sub_ps (b, r), _mm256_sub_ps (r, g)));
    const auto offset = choose (isRed, _mm256_setzero_ps(), choose (isGreen, _mm256_set1_ps (2.0f), _mm256_set1_ps (4.0f)));
    const auto grey = _mm256_cmp_ps (d, _mm256_setzero_ps(), _CMP_EQ_OQ);
    const auto one = _mm256_set1_ps (1.0f);
    // A sixth of the circle is 42.5. Grey lanes divide by 1 instead of 0, so no NaN reaches the
    // conversion to int; their result is cleared below.
    auto hf = _mm256_mul_ps (_mm256_add_ps (_mm256_div_ps (numerator, choose (grey, one, d)), offset), _mm256_set1_ps (42.5f));
    // Only a red maximum with more blue than green gives a negative hue. For r = 255, g = 0, b =
    // 128 it is -128 / 255 * 42.5 = -21.3, which becomes 233.7 and rounds to 234.
    hf = _mm256_add_ps (hf, _mm256_and_ps (_mm256_cmp_ps (hf, _mm256_setzero_ps(), _CMP_LT_OQ), _mm256_set1_ps (255.0f)));
    hf = _mm256_sub_ps (hf, _mm256_and_ps (_mm256_cmp_ps (hf, _mm256_set1_ps (255.0f), _CMP_GT_OQ), _mm256_set1_ps (255.0f)));
    const auto sf = _mm256_div_ps (_mm256_mul_ps (d, _mm256_set1_ps (255.0f)), choose (grey, one, g2));
    const auto half = _mm256_set1_ps (0.5f);
    h = _mm256_andnot_si256 (_mm256_castps_si256 (grey), _mm256_cvttps_epi32 (_mm256_add_ps (hf, half)));
    s = _mm256_andnot_si256 (_mm256_castps_si256 (grey), _mm256_cvttps_epi32 (_mm256_add_ps (sf, half)));
    // Halves round up, so a sum of 255 gives lightness 128, although its saturation above was
    // chosen by the unrounded 127.5 and used the dark divisor.
    l = _mm256_cvttps_epi32 (_mm256_add_ps (lf, half));
}

/** The sector of each hue byte as counts of passed thresholds, rather than a look-up
    that the table look-ups would wait on: the sectors rise 0..5 with the hue, and the
    hues past the last bound fall back to 0. False where the table is not of that form. */
bool sectorThresholds (const int* firstSector, int* thresholds) noexcept
{
    // h walks the table once, and thresholds[k - 1] becomes the first hue of sector k. If sector 1
    // starts at hue 21, thresholds[0] is 21. A table that ends early leaves 256 in the remaining
    // places, a bound no hue byte reaches.
    int h = 0;
    for (int k = 1; k <= 5; ++k)
    {
        while (h < 256 && firstSector[h] == k - 1)
            ++h;
        thresholds[k - 1] = h;
        // A skipped sector or a step back cannot be told by counting, so such a table is refused.
        // The thresholds are then only partly filled and must not be used.
        if (h < 256 && firstSector[h] != k)
            return false;
    }
    while (h < 256 && firstSector[h] == 5)
        ++h;
    // The end of sector 5: hues from here on count as sector 0 again, and the loop below checks
    // that the table agrees. It is 256 when sector 5 runs to the end.
    thresholds[5] = h;
    for (; h < 256; ++h)
        if (firstSector[h] != 0)
            return false;
    return true;
}

// Converts whole groups of eight from the left and returns the number of pixels done, a multiple
// of 8; up to seven at the end are left untouched. A width below 8 returns 0.
SX_HUE_AVX2 int hueRangePixelsAvx2 (const juce::uint8* in, juce::uint8* out, int width, const HueRangeAdjust& adjust, const int* thresholds) noexcept
{
    __m256i passed[6];
    // The comparison is strictly greater, so h >= threshold is tested as h > threshold - 1. A
    // threshold of 0 is thus passed by every hue, and one of 256 by none.
    for (int k = 0; k < 6; ++k)
        passed[k] = _mm256_set1_epi32 (thresholds[k] - 1);
    // The tables are read as flat arrays of ints with 256 entries to a sector, so their layout
    // must stay contiguous and in that order.
    const int* hueTable = &adjust.hue[0][0];
    const int* lightnessTable = &adjust.lightness[0][0];
    const int* saturationTable = &adjust.saturation[0][0];
    int x = 0;
    for (; x + 8 <= width; x += 8)
    {
        // A group is loaded whole before its result is stored, so in and out may be the same row.
        // Neither needs alignment.
        const auto pixels = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (in + 4 * x));
        __m256i h, s, l;
        hslOfEight (pixels, h, s, l);
        // Each threshold passed subtracts -1; past the last one the count drops back by 5.
        auto sector = _mm256_setzero_si256();
        for (int k = 0; k < 5; ++k)
            sector = _mm256_sub_epi32 (sector, _mm256_cmpgt_epi32 (h, passed[k]));
        sector = _mm256_add_epi32 (sector, _mm256_and_si256 (_mm256_cmpgt_epi32 (h, passed[5]), _mm256_set1_epi32 (-5)));
        // Sector 3 starts at 3 * 256 = 768, so hue 200 there reads entry 968. The pixel's hue
        // alone picks the row, for the lightness and saturation tables as well.
        const auto row = _mm256_slli_epi32 (sector, 8);
        const auto hue = _mm256_i32gather_epi32 (hueTable, _mm256_add_epi32 (row, h), 4);
        const auto lightness = _mm256_i32gather_epi32 (lightnessTable, _mm256_add_epi32 (row, l), 4);
        const auto saturation = _mm256_i32gather_epi32 (saturationTable, _mm256_add_epi32 (row, s), 4);
        __m256i channels[3];
        rgbOfEight (hue, lightness, saturation, channels);
        // Grey results take the lightness on all three channels.
        const auto grey = _mm256_cmpeq_epi32 (saturation, _mm256_setzero_si256());
        // Starts from the pixel's own alpha and ORs the channels in above it. Nothing masks them,
        // so the tables must hold values in 0..255; a larger one would spill into the next byte.
        auto word = _mm256_and_si256 (pixels, _mm256_set1_epi32 (0xff));
        for (int c = 0; c < 3; ++c)
        {
            // Grey is judged by the adjusted saturation, so a table can drain a coloured pixel or
            // tint a grey one, which enters with hue 0. The comparison fills whole lanes, so the
            // bytewise blend does not split them.
            const auto channel = _mm256_blendv_epi8 (channels[c], lightness, grey);
            word = _mm256_or_si256 (word, _mm256_slli_epi32 (channel, 8 * (c + 1)));
        }
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (out + 4 * x), word);
    }
    return x;
}

// Writes n packed triples of three bytes. Grey needs no case of its own in the groups: with S = 0,
// m1 and m2 are both L / 255, so the three channels come out as L.
SX_HUE_AVX2 void rgbOfAdjustedHslAvx2 (const int* hue, const int* lightness, const int* saturation, juce::uint8* rgb, int n) noexcept
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        __m256i channels[3];
        rgbOfEight (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (hue + i)), _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (lightness + i)),
                    _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (saturation + i)), channels);
        // The aligned store below needs this alignment. The values lie channel by channel and are
        // turned into r, g, b order one byte at a time, so exactly 24 bytes are written per group.
        alignas (32) int values[3][8];
        for (int c = 0; c < 3; ++c)
            _mm256_store_si256 (reinterpret_cast<__m256i*> (values[c]), channels[c]);
        for (int k = 0; k < 8; ++k)
            for (int c = 0; c < 3; ++c)
                rgb[3 * (i + k) + c] = (juce::uint8) values[c][k];
    }
    // The last seven or fewer triples go one at a time, so nothing is read or written past n.
    for (; i < n; ++i)
        hslToRgbBytes255 (hue[i], lightness[i], saturation[i], rgb + 3 * i);
}

/** The double steps for lanes 4 Q .. 4 Q + 3 where one of them is near an edge. */
template <int Q>
SX_HUE_AVX512 inline void redoQuarter (__mmask16 nearEdge, __m512i hue, __m512i lightness, __m512i saturation, __m512i* channels) noexcept
{
    // Four mask bits belong to each quarter, for Q = 2 bits 8..11. Q is a template argument
    // because the extract and insert intrinsics need a lane number known at compile time.
    if (((nearEdge >> (4 * Q)) & 0xf) == 0)
        return;
    __m128i four[3];
    rgbOfFour (_mm512_extracti32x4_epi32 (hue, Q), _mm512_extracti32x4_epi32 (lightness, Q), _mm512_extracti32x4_epi32 (saturation, Q), four);
    for (int c = 0; c < 3; ++c)
        channels[c] = _mm512_inserti32x4 (channels[c], four[c], Q);
}

/** rgbOfEight on sixteen lanes, the double steps four at a time for a group near an edge. */
SX_HUE_AVX512 inline void rgbOfSixteen (__m512i hue, __m512i lightness, __m512i saturation, __m512i* channels) noexcept
{
    const auto H = _mm512_cvtepi32_ps (hue), L = _mm512_cvtepi32_ps (lightness), S = _mm512_cvtepi32_ps (saturation);
    const auto dark = _mm512_cmp_ps_mask (L, _mm512_set1_ps (128.0f), _CMP_LT_OQ);
    const auto m2Dark = _mm512_mul_ps (_mm512_mul_ps (_mm512_add_ps (S, _mm512_set1_ps (255.0f)), L), _mm512_set1_ps (1.0f / 65025.0f));
    const auto m2Light = _mm512_mul_ps (_mm512_sub_ps (_mm512_add_ps (L, S), _mm512_mul_ps (_mm512_mul_ps (L, S), _mm512_set1_ps (1.0f / 255.0f))),
                                        _mm512_set1_ps (1.0f / 255.0f));
    // The mask blends take the value for a clear bit first and for a set bit second, the reverse
    // of choose, so the branches here read backwards beside rgbOfEight.
    const auto m2 = _mm512_mask_blend_ps (dark, m2Light, m2Dark);
    const auto m1 = _mm512_sub_ps (_mm512_mul_ps (L, _mm512_set1_ps (1.0f / 127.5f)), m2);
    const auto rise = _mm512_mul_ps (_mm512_sub_ps (m2, m1), _mm512_set1_ps (1.0f / 42.5f));
    const auto circle = _mm512_set1_ps (255.0f);
    const float shifts[3] = { 85.0f, 0.0f, -85.0f };
    __mmask16 nearEdge = 0;
    for (int c = 0; c < 3; ++c)
    {
        auto x = _mm512_add_ps (H, _mm512_set1_ps (shifts[c]));
        const auto over = _mm512_cmp_ps_mask (x, circle, _CMP_GT_OQ), under = _mm512_cmp_ps_mask (x, _mm512_setzero_ps(), _CMP_LT_OQ);
        x = _mm512_mask_blend_ps (over, _mm512_mask_blend_ps (under, x, _mm512_add_ps (x, circle)), _mm512_sub_ps (x, circle));
        const auto rising = _mm512_cmp_ps_mask (x, _mm512_set1_ps (42.5f), _CMP_LT_OQ);
        const auto t = _mm512_mask_blend_ps (rising, _mm512_sub_ps (_mm512_set1_ps (170.0f), x), x);
        const auto ramp = _mm512_add_ps (m1, _mm512_mul_ps (rise, t));
        // Despite its name this holds the falling ramp below 170 and m1 from there on. The next
        // line lays the m2 plateau and the rising ramp over it, so the order of the blends
        // matters.
        const auto flat = _mm512_mask_blend_ps (_mm512_cmp_ps_mask (x, _mm512_set1_ps (170.0f), _CMP_LT_OQ), m1, ramp);
        const auto v = _mm512_mask_blend_ps (rising, _mm512_mask_blend_ps (_mm512_cmp_ps_mask (x, _mm512_set1_ps (127.5f), _CMP_LT_OQ), flat, m2), ramp);
        const auto scaled = _mm512_add_ps (_mm512_mul_ps (v, circle), _mm512_set1_ps (0.5f));
        // Rounding towards minus infinity with no fraction bits kept is a floor, the same fraction
        // test as in rgbOfEight.
        const auto fraction = _mm512_sub_ps (scaled, _mm512_roundscale_ps (scaled, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
        nearEdge |= _mm512_cmp_ps_mask (fraction, _mm512_set1_ps (1e-3f), _CMP_LT_OQ) | _mm512_cmp_ps_mask (fraction, _mm512_set1_ps (1.0f - 1e-3f), _CMP_GT_OQ);
        channels[c] = _mm512_cvttps_epi32 (scaled);
    }
    if (nearEdge == 0)
        return;
    // Only quarters with a doubtful lane are redone. The others keep their float bytes, which the
    // edge test has shown to equal the double ones.
    redoQuarter<0> (nearEdge, hue, lightness, saturation, channels);
    redoQuarter<1> (nearEdge, hue, lightness, saturation, channels);
    redoQuarter<2> (nearEdge, hue, lightness, saturation, channels);
    redoQuarter<3> (nearEdge, hue, lightness, saturation, channels);
}

// The steps of hslOfEight on sixteen lanes. One row may be split between the two, so a change to a
// constant, a tie or the rounding must be made in both, or a seam would show where the groups
// change width.
SX_HUE_AVX512 inline void hslOfSixteen (__m512i pixels, __m512i& h, __m512i& s, __m512i& l) noexcept
{
    const auto low = _mm512_set1_epi32 (0xff);
    const auto r = _mm512_cvtepi32_ps (_mm512_and_si512 (_mm512_srli_epi32 (pixels, 8), low));
    const auto g = _mm512_cvtepi32_ps (_mm512_and_si512 (_mm512_srli_epi32 (pixels, 16), low));
    const auto b = _mm512_cvtepi32_ps (_mm512_srli_epi32 (pixels, 24));
    const auto mx = _mm512_max_ps (_mm512_max_ps (r, g), b), mn = _mm512_min_ps (_mm512_min_ps (r, g), b);
    const auto sum = _mm512_add_ps (mx, mn);
    const auto lf = _mm512_mul_ps (sum, _mm512_set1_ps (0.5f));
    const auto d = _mm512_sub_ps (mx, mn);
    const auto g2 = _mm512_mask_blend_ps (_mm512_cmp_ps_mask (lf, _mm512_set1_ps (128.0f), _CMP_LT_OQ), _mm512_sub_ps (_mm512_set1_ps (511.0f), sum), sum);
    const __mmask16 isRed = _mm512_cmp_ps_mask (r, mx, _CMP_EQ_OQ);
    // The complement is taken in int and so has high bits set; the AND with a 16-bit mask clears
    // them again.
    const __mmask16 isGreen = (__mmask16) (~isRed & _mm512_cmp_ps_mask (g, mx, _CMP_EQ_OQ));
    const auto numerator = _mm512_mask_blend_ps (isRed, _mm512_mask_blend_ps (isGreen, _mm512_sub_ps (r, g), _mm512_sub_ps (b, r)), _mm512_sub_ps (g, b));
    const auto offset = _mm512_mask_blend_ps (isRed, _mm512_mask_blend_ps (isGreen, _mm512_set1_ps (4.0f), _mm512_set1_ps (2.0f)), _mm512_setzero_ps());
    const __mmask16 grey = _mm512_cmp_ps_mask (d, _mm512_setzero_ps(), _CMP_EQ_OQ);
    const auto one = _mm512_set1_ps (1.0f);
    auto hf = _mm512_mul_ps (_mm512_add_ps (_mm512_div_ps (numerator, _mm512_mask_blend_ps (grey, d, one)), offset), _mm512_set1_ps (42.5f));
    hf = _mm512_mask_add_ps (hf, _mm512_cmp_ps_mask (hf, _mm512_setzero_ps(), _CMP_LT_OQ), hf, _mm512_set1_ps (255.0f));
    hf = _mm512_mask_sub_ps (hf, _mm512_cmp_ps_mask (hf, _mm512_set1_ps (255.0f), _CMP_GT_OQ), hf, _mm512_set1_ps (255.0f));
    const auto sf = _mm512_div_ps (_mm512_mul_ps (d, _mm512_set1_ps (255.0f)), _mm512_mask_blend_ps (grey, g2, one));
    const auto half = _mm512_set1_ps (0.5f);
    h = _mm512_maskz_cvttps_epi32 ((__mmask16) ~grey, _mm512_add_ps (hf, half));
    s = _mm512_maskz_cvttps_epi32 ((__mmask16) ~grey, _mm512_add_ps (sf, half));
    l = _mm512_cvttps_epi32 (_mm512_add_ps (lf, half));
}

// The sixteen-lane form of hueRangePixelsAvx2, with the same tables and thresholds. It returns a
// multiple of 16 and leaves up to fifteen pixels for the narrower loop.
SX_HUE_AVX512 int hueRangePixelsAvx512 (const juce::uint8* in, juce::uint8* out, int width, const HueRangeAdjust& adjust, const int* thresholds) noexcept
{
    const int* hueTable = &adjust.hue[0][0];
    const int* lightnessTable = &adjust.lightness[0][0];
    const int* saturationTable = &adjust.saturation[0][0];
    __m512i passed[6];
    for (int k = 0; k < 6; ++k)
        passed[k] = _mm512_set1_epi32 (thresholds[k] - 1);
    int x = 0;
    for (; x + 16 <= width; x += 16)
    {
        const auto pixels = _mm512_loadu_si512 (in + 4 * x);
        __m512i h, s, l;
        hslOfSixteen (pixels, h, s, l);
        auto sector = _mm512_setzero_si512();
        // Adds 1 for each of the five bounds passed, which gives the sector 0..5; the sixth bound
        // then takes the count of 5 back to 0.
        for (int k = 0; k < 5; ++k)
            sector = _mm512_mask_add_epi32 (sector, _mm512_cmpgt_epi32_mask (h, passed[k]), sector, _mm512_set1_epi32 (1));
        sector = _mm512_mask_sub_epi32 (sector, _mm512_cmpgt_epi32_mask (h, passed[5]), sector, _mm512_set1_epi32 (5));
        const auto row = _mm512_slli_epi32 (sector, 8);
        // This gather takes the indices before the table, the other way round from the AVX2 one.
        // The scale 4 is the size of an int in bytes.
        const auto hue = _mm512_i32gather_epi32 (_mm512_add_epi32 (row, h), hueTable, 4);
        const auto lightness = _mm512_i32gather_epi32 (_mm512_add_epi32 (row, l), lightnessTable, 4);
        const auto saturation = _mm512_i32gather_epi32 (_mm512_add_epi32 (row, s), saturationTable, 4);
        __m512i channels[3];
        rgbOfSixteen (hue, lightness, saturation, channels);
        const auto grey = _mm512_cmpeq_epi32_mask (saturation, _mm512_setzero_si512());
        auto word = _mm512_and_si512 (pixels, _mm512_set1_epi32 (0xff));
        word = _mm512_or_si512 (word, _mm512_slli_epi32 (_mm512_mask_blend_epi32 (grey, channels[0], lightness), 8));
        word = _mm512_or_si512 (word, _mm512_slli_epi32 (_mm512_mask_blend_epi32 (grey, channels[1], lightness), 16));
        word = _mm512_or_si512 (word, _mm512_slli_epi32 (_mm512_mask_blend_epi32 (grey, channels[2], lightness), 24));
        _mm512_storeu_si512 (out + 4 * x, word);
    }
    return x;
}

SX_HUE_AVX512 void rgbOfAdjustedHslAvx512 (const int* hue, const int* lightness, const int* saturation, juce::uint8* rgb, int n) noexcept
{
    int i = 0;
    for (; i + 16 <= n; i += 16)
    {
        __m512i channels[3];
        rgbOfSixteen (_mm512_loadu_si512 (hue + i), _mm512_loadu_si512 (lightness + i), _mm512_loadu_si512 (saturation + i), channels);
        alignas (64) int values[3][16];
        for (int c = 0; c < 3; ++c)
            _mm512_store_si512 (values[c], channels[c]);
        for (int k = 0; k < 16; ++k)
            for (int c = 0; c < 3; ++c)
                rgb[3 * (i + k) + c] = (juce::uint8) values[c][k];
    }
    // Fewer than sixteen triples remain; the narrower loop takes eight of them if it can and the
    // rest singly. For n = 30 that makes 16, 8 and 6.
    rgbOfAdjustedHslAvx2 (hue + i, lightness + i, saturation + i, rgb + 3 * i, n - i);
}
#endif
} // namespace

// Returns how many pixels from the left have been written; the caller must convert the rest
// itself. A result of 0 means that nothing was written, because the row is short, the lanes do not
// run here or the sector table has an unsuited form.
int hueRangePixelsLanes (const juce::uint8* in, juce::uint8* out, int width, const HueRangeAdjust& adjust, const int* firstSector) noexcept
{
#if defined(__x86_64__)
    int thresholds[6];
    // The thresholds are worked out on each call and used only if the whole table matched;
    // otherwise the caller's own loop has to do the row.
    if (! sxAvx2LoopsRun() || ! sectorThresholds (firstSector, thresholds))
        return 0;
    if (sxAvx512LoopsRun())
    {
        const int done = hueRangePixelsAvx512 (in, out, width, adjust, thresholds);
        // The narrower loop goes on where the wide one stopped. For a width of 30 they do 16 and 8
        // pixels, so 24 is returned and 6 are left.
        return done + hueRangePixelsAvx2 (in + 4 * done, out + 4 * done, width - done, adjust, thresholds);
    }
    return hueRangePixelsAvx2 (in, out, width, adjust, thresholds);
#endif
    juce::ignoreUnused (in, out, width, adjust, firstSector);
    return 0;
}

// Unlike hueRangePixelsLanes this finishes all n triples on whichever path it takes, so it has
// nothing to return. rgb must have room for 3 * n bytes.
void rgbOfAdjustedHslLanes (const int* hue, const int* lightness, const int* saturation, juce::uint8* rgb, int n) noexcept
{
#if defined(__x86_64__)
    if (sxAvx512LoopsRun())
    {
        rgbOfAdjustedHslAvx512 (hue, lightness, saturation, rgb, n);
        return;
    }
    if (sxAvx2LoopsRun())
    {
        rgbOfAdjustedHslAvx2 (hue, lightness, saturation, rgb, n);
        return;
    }
#endif
    for (int i = 0; i < n; ++i)
        hslToRgbBytes255 (hue[i], lightness[i], saturation[i], rgb + 3 * i);
}
