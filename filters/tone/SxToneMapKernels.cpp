/*
 * Runs rows of pixels through byte tables and colour ramps many at a time, with the vector set
 * picked at run time. The three entry points check the processor, call a target-specific loop and
 * pass back how many pixels or bytes it finished. A loop takes whole registers and leaves the
 * remainder untouched, so the caller must carry on from the returned count. A return of 0 means
 * nothing was written, and the caller's plain loop then does the whole row.
 */
#include "filters/tone/SxToneMapKernels.h"

#include "imaging/SxVectorPaths.h"

#if defined(__x86_64__) || defined(__i386__)
 #include <immintrin.h>
 #define SX_TONE_MAP_VECTORS 1
 // AVX-512 brings fused multiply-adds; the luminance must round as the plain loop's does.
 #pragma GCC optimize ("fp-contract=off")
#endif

namespace
{
#if SX_TONE_MAP_VECTORS
/** The table as four 64-byte registers: two 128-entry halves for the byte permutes. */
struct WideTable
{
    // quarter[q] holds entries 64q to 64q + 63, so index bit 7 picks the pair and bit 6 the
    // register within it.
    __m512i quarter[4];
};

__attribute__ ((target ("avx512f,avx512bw,avx512vbmi"))) WideTable wideTableOf (const SxByteTable& table) noexcept
{
    WideTable wide;
    for (int q = 0; q < 4; ++q)
        wide.quarter[q] = _mm512_loadu_si512 (table.data() + 64 * q);
    return wide;
}

/** Sixty-four bytes through the table: each half of it by the index's low seven bits,
    the half picked by the high bit. */
__attribute__ ((target ("avx512f,avx512bw,avx512vbmi"))) inline __m512i lookUp64 (const WideTable& t, __m512i index) noexcept
{
    // Index 200 has low seven bits 72, which reads byte 8 of the second register in each pair:
    // entry 72 in low, entry 200 in high. Its high bit is set, so the blend keeps entry 200.
    const __m512i low = _mm512_permutex2var_epi8 (t.quarter[0], index, t.quarter[1]);
    const __m512i high = _mm512_permutex2var_epi8 (t.quarter[2], index, t.quarter[3]);
    return _mm512_mask_blend_epi8 (_mm512_movepi8_mask (index), low, high);
}

__attribute__ ((target ("avx512f,avx512bw,avx512vbmi"))) int mapBytes64 (juce::uint8* bytes, int count, const SxByteTable& table,
                                                                         __mmask64 changed) noexcept
{
    const auto wide = wideTableOf (table);
    int done = 0;
    for (; done + 64 <= count; done += 64)
    {
        const __m512i in = _mm512_loadu_si512 (bytes + done);
        _mm512_storeu_si512 (bytes + done, _mm512_mask_blend_epi8 (changed, in, lookUp64 (wide, in)));
    }
    return done;
}

__attribute__ ((target ("avx2"))) int rampOfEight (juce::uint8* pixels, int count, const juce::uint32* ramp, int last, float scale) noexcept
{
    const __m256i low = _mm256_set1_epi32 (0xff);
    const __m256 wr = _mm256_set1_ps (0.32f), wg = _mm256_set1_ps (0.39f), wb = _mm256_set1_ps (0.29f), s = _mm256_set1_ps (scale);
    const __m256i top = _mm256_set1_epi32 (last), zero = _mm256_setzero_si256();
    int done = 0;
    for (; done + 8 <= count; done += 8)
    {
        auto* at = reinterpret_cast<__m256i*> (pixels + 4 * done);
        const __m256i p = _mm256_loadu_si256 (at);
        // Byte 1 sits in bits 8 to 15 of the little-endian lane. The top byte needs no mask, since
        // the shift fills with zeros.
        const __m256 r = _mm256_cvtepi32_ps (_mm256_and_si256 (_mm256_srli_epi32 (p, 8), low));
        const __m256 g = _mm256_cvtepi32_ps (_mm256_and_si256 (_mm256_srli_epi32 (p, 16), low));
        const __m256 b = _mm256_cvtepi32_ps (_mm256_srli_epi32 (p, 24));
        const __m256 luminance = _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (r, wr), _mm256_mul_ps (g, wg)), _mm256_mul_ps (b, wb));
        // R 100, G 200, B 50 sum to 124.5 and at scale 1 take entry 124. The clamp keeps the
        // gather within ramp[0..last], so the ramp needs last + 1 entries.
        const __m256i index = _mm256_max_epi32 (_mm256_min_epi32 (_mm256_cvttps_epi32 (_mm256_mul_ps (luminance, s)), top), zero);
        _mm256_storeu_si256 (at, _mm256_i32gather_epi32 (reinterpret_cast<const int*> (ramp), index, 4));
    }
    return done;
}

// Weights, order of sums and clamp must stay the same as in rampOfEight, or results would depend
// on the processor.
__attribute__ ((target ("avx512f"))) int rampOfSixteen (juce::uint8* pixels, int count, const juce::uint32* ramp, int last, float scale) noexcept
{
    const __m512i low = _mm512_set1_epi32 (0xff);
    const __m512 wr = _mm512_set1_ps (0.32f), wg = _mm512_set1_ps (0.39f), wb = _mm512_set1_ps (0.29f), s = _mm512_set1_ps (scale);
    const __m512i top = _mm512_set1_epi32 (last), zero = _mm512_setzero_si512();
    int done = 0;
    for (; done + 16 <= count; done += 16)
    {
        auto* at = pixels + 4 * done;
        const __m512i p = _mm512_loadu_si512 (at);
        const __m512 r = _mm512_cvtepi32_ps (_mm512_and_si512 (_mm512_srli_epi32 (p, 8), low));
        const __m512 g = _mm512_cvtepi32_ps (_mm512_and_si512 (_mm512_srli_epi32 (p, 16), low));
        const __m512 b = _mm512_cvtepi32_ps (_mm512_srli_epi32 (p, 24));
        const __m512 luminance = _mm512_add_ps (_mm512_add_ps (_mm512_mul_ps (r, wr), _mm512_mul_ps (g, wg)), _mm512_mul_ps (b, wb));
        const __m512i index = _mm512_max_epi32 (_mm512_min_epi32 (_mm512_cvttps_epi32 (_mm512_mul_ps (luminance, s)), top), zero);
        _mm512_storeu_si512 (at, _mm512_i32gather_epi32 (index, ramp, 4));
    }
    return done;
}
#endif
} // namespace

int sxMapColourBytesWide (juce::uint8* pixels, int count, const SxByteTable& table) noexcept
{
#if SX_TONE_MAP_VECTORS
    // Each hex digit e leaves the lowest of four bits clear, which keeps byte 0 of the pixel. A
    // count of 20 is 80 bytes; one register does 64, so 16 pixels are returned.
    if (count > 0 && sxAvx512ByteShufflesRun())
        return mapBytes64 (pixels, 4 * count, table, 0xeeeeeeeeeeeeeeeeull) / 4;
#else
    juce::ignoreUnused (pixels, count, table);
#endif
    return 0;
}

int sxMapBytesWide (juce::uint8* bytes, int count, const SxByteTable& table) noexcept
{
#if SX_TONE_MAP_VECTORS
    if (count > 0 && sxAvx512ByteShufflesRun())
        return mapBytes64 (bytes, count, table, ~0ull);
#else
    juce::ignoreUnused (bytes, count, table);
#endif
    return 0;
}

int sxRampByLuminanceWide (juce::uint8* pixels, int count, const juce::uint32* ramp, int last, float scale) noexcept
{
#if SX_TONE_MAP_VECTORS
    // A negative last is refused because the clamp's final max would turn it into index 0 and read
    // an empty ramp.
    if (count <= 0 || last < 0 || ! sxAvx2LoopsRun())
        return 0;
    const auto width = sxVectorWidth();
    if (width == SxVectorWidth::avx512)
        return rampOfSixteen (pixels, count, ramp, last, scale);
    if (width == SxVectorWidth::avx2)
        return rampOfEight (pixels, count, ramp, last, scale);
#else
    juce::ignoreUnused (pixels, count, ramp, last, scale);
#endif
    return 0;
}
