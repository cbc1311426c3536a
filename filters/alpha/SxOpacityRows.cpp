// The row form of the opacity blend: a brush dab's row at a time instead of a
// call per pixel. Every lane repeats the one-pixel steps (float products in the
// same order, the same truncations), so the bytes never depend on the path.
#include "filters/alpha/SxOpacityRows.h"

#include "core/SxPixelTables.h"
#include "filters/alpha/SxAlphaHelpers.h"
#include "imaging/SxVectorPaths.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SX_OPACITY_ROW_AVX2 1
#endif

namespace
{
#if SX_OPACITY_ROW_AVX2
/** count (1 to 8) coverage bytes in the low bytes, the rest 0, reading none past
    them. Two overlapping loads instead of a copy through memory: a wide load of
    bytes just stored one at a time would stall. */
inline juce::uint64 loadCoverage (const juce::uint8* coverage, int count) noexcept
{
    if (count >= 8)
    {
        juce::uint64 v;
        std::memcpy (&v, coverage, 8);
        return v;
    }
    if (count >= 4)
    {
        juce::uint32 low, high;
        std::memcpy (&low, coverage, 4);
        std::memcpy (&high, coverage + count - 4, 4);
        return (juce::uint64) low | ((juce::uint64) high << (8 * (count - 4)));
    }
    if (count >= 2)
    {
        juce::uint16 low, high;
        std::memcpy (&low, coverage, 2);
        std::memcpy (&high, coverage + count - 2, 2);
        return (juce::uint64) low | ((juce::uint64) high << (8 * (count - 2)));
    }
    return count == 1 ? coverage[0] : 0;
}

/** The blend's constants, set once for a block of rows. */
struct EightLanes
{
    __m256i factor, colour, solid;
    __m256 scale, divisor, alpha;
};

/** Up to eight pixels; lanes at or past count keep their bytes. When all eight
    pixels may be touched (whole), they are read and written back whole, the
    untouched ones unchanged: a masked store would keep the next dab's load of the
    same pixels from taking the stored value straight away. Otherwise lanes past
    count are neither read nor written. The products of two bytes stay below
    65536, so 16-bit multiplies are exact. */
__attribute__ ((target ("avx2"), always_inline)) inline void blendEight (juce::uint8* pixels, const juce::uint8* coverage, int count,
                                                                        bool whole, const EightLanes& k,
                                                                        const float* reciprocals) noexcept
{
    const auto byteMask = _mm256_set1_epi32 (0xff);
    const auto c128 = _mm256_set1_epi32 (128);
    const auto c255 = _mm256_set1_epi32 (255);
    const auto lanes = _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7);

    const auto c = _mm256_cvtepu8_epi32 (_mm_cvtsi64_si128 ((long long) loadCoverage (coverage, count)));
    if (_mm256_testz_si256 (c, c))
        return;

    // opacity = ((float) (factor * v) * scale) / divisor; amount = (float) alpha * opacity.
    const auto opacity = _mm256_div_ps (_mm256_mul_ps (_mm256_cvtepi32_ps (_mm256_mullo_epi32 (c, k.factor)), k.scale), k.divisor);
    const auto amount = _mm256_mul_ps (k.alpha, opacity);
    // Truncation gives at least 1 exactly when amount >= 1 (NaN compares false);
    // anything from 255 up becomes 255, as the one-pixel form's clamp does.
    const auto inRange = _mm256_cmpgt_epi32 (_mm256_set1_epi32 (count), lanes);
    const auto active = _mm256_and_si256 (inRange, _mm256_castps_si256 (_mm256_cmp_ps (amount, _mm256_set1_ps (1.0f), _CMP_GE_OQ)));
    if (_mm256_testz_si256 (active, active))
        return;
    const auto a = _mm256_cvttps_epi32 (_mm256_min_ps (amount, _mm256_set1_ps (255.0f)));

    auto* out = reinterpret_cast<int*> (pixels);
    const auto d = whole ? _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (out)) : _mm256_maskload_epi32 (out, active);
    const auto x = _mm256_add_epi32 (_mm256_mullo_epi16 (_mm256_sub_epi32 (c255, a), _mm256_and_si256 (d, byteMask)), c128);
    const auto remaining = _mm256_srli_epi32 (_mm256_add_epi32 (x, _mm256_srli_epi32 (x, 8)), 8);
    const auto newAlpha = _mm256_add_epi32 (a, remaining);
    // Inactive lanes may hold anything; index 0 is in the table, so the gather stays inside.
    const auto reciprocal = _mm256_i32gather_ps (reciprocals, _mm256_and_si256 (newAlpha, byteMask), 4);

    auto result = newAlpha;
    for (int shift = 8; shift < 32; shift += 8)
    {
        const auto sc = _mm256_and_si256 (_mm256_srli_epi32 (k.colour, shift), byteMask);
        const auto dc = _mm256_and_si256 (_mm256_srli_epi32 (d, shift), byteMask);
        const auto sum = _mm256_add_epi32 (_mm256_mullo_epi16 (sc, a), _mm256_mullo_epi16 (dc, remaining));
        const auto value = _mm256_cvttps_epi32 (_mm256_mul_ps (_mm256_cvtepi32_ps (sum), reciprocal));
        result = _mm256_or_si256 (result, _mm256_slli_epi32 (_mm256_and_si256 (value, byteMask), shift));
    }
    // A full-strength lane takes the colour itself with alpha 255.
    result = _mm256_blendv_epi8 (result, k.solid, _mm256_cmpeq_epi32 (a, c255));
    if (whole)
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (out), _mm256_blendv_epi8 (d, result, active));
    else
        _mm256_maskstore_epi32 (out, active, result);
}

__attribute__ ((target ("avx2"))) void blendRowsWithOpacityAvx2 (juce::uint8* pixels, std::size_t pixelStride,
                                                                 const juce::uint8* coverage, std::size_t coverageStride,
                                                                 int count, int rows, int room, const OpacityBlend& blend) noexcept
{
    // 1 / n as the one-pixel blend rounds it: to double, then to float.
    const auto* reciprocals = sxtables::reciprocals();
    EightLanes k;
    k.factor = _mm256_set1_epi32 (blend.factor);
    k.colour = _mm256_set1_epi32 ((int) blend.colour);
    k.solid = _mm256_set1_epi32 ((int) ((blend.colour & 0xffffff00u) | 0xffu));
    k.scale = _mm256_set1_ps (blend.scale);
    k.divisor = _mm256_set1_ps (blend.divisor);
    k.alpha = _mm256_set1_ps ((float) (blend.colour & 0xffu));
    for (int r = 0; r < rows; ++r, pixels += pixelStride, coverage += coverageStride)
        for (int i = 0; i < count; i += 8)
            blendEight (pixels + 4 * i, coverage + i, std::min (count - i, 8), i + 8 <= room, k, reciprocals);
}
#endif
} // namespace

void blendRowsWithOpacityPlain (juce::uint8* pixels, std::size_t pixelStride, const juce::uint8* coverage,
                                std::size_t coverageStride, int count, int rows, const OpacityBlend& blend) noexcept
{
    for (int r = 0; r < rows; ++r, pixels += pixelStride, coverage += coverageStride)
        for (int i = 0; i < count; ++i)
            if (coverage[i] != 0)
                blendPixelWithOpacity (pixels + 4 * i, blend.colour, (float) (blend.factor * coverage[i]) * blend.scale / blend.divisor);
}

void blendRowsWithOpacity (juce::uint8* pixels, std::size_t pixelStride, const juce::uint8* coverage, std::size_t coverageStride,
                           int count, int rows, int room, const OpacityBlend& blend) noexcept
{
#if SX_OPACITY_ROW_AVX2
    if (sxAvx2LoopsRun())
    {
        blendRowsWithOpacityAvx2 (pixels, pixelStride, coverage, coverageStride, count, rows, room, blend);
        return;
    }
#endif
    blendRowsWithOpacityPlain (pixels, pixelStride, coverage, coverageStride, count, rows, blend);
}
