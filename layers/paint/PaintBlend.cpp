// The loops of the paint blend modes: each walks the box's rows and applies one
// kernel of PaintBlendKernels.h to the pixels the stroke image covers.
#include "layers/paint/PaintBlend.h"

#include "imaging/SxCompositing.h"
#include "imaging/SxDivide255Avx2.h"
#include "imaging/SxParallel.h"
#include "imaging/SxPixelArea.h"
#include "imaging/SxToneBlend.h"
#include "imaging/SxVectorPaths.h"
#include "layers/paint/PaintBlendKernels.h"

#include <cstring>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
 #include <immintrin.h>
 #define PAINT_BLEND_AVX2 1
 // AVX-512 brings fused multiply-adds, which would round a product and a sum once
 // instead of twice; the wide loops must round as the kernels do.
 #pragma GCC optimize ("fp-contract=off")
#endif

namespace paintblend
{
const Byte* softLightTable() noexcept
{
    static Byte table[256 * 256];
    static std::once_flag built;
    std::call_once (built, []
    {
        for (int b = 0; b < 256; ++b)
            for (int s = 0; s < 256; ++s)
                table[(b << 8) | s] = (Byte) softLight (b, s);
    });
    return table;
}
} // namespace paintblend

namespace
{
using paintblend::Byte;

bool sameSize (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) noexcept
{
    return a.pixels != nullptr && b.pixels != nullptr && a.width == b.width && a.height == b.height;
}

float usableOpacity (float opacity) noexcept
{
    return opacity == opacity ? std::clamp (opacity, 0.0f, 1.0f) : 0.0f;
}

/** Rows per band: a mouse move's box (at most 253 rows for a 250-pixel brush)
    splits into several bands on the pool's kept threads, which start in far less
    time than the box takes; bands never share a pixel, so the bytes are those of
    one thread. */
constexpr int minimumRowsPerBand = 32;

/** A row loop that does the first pixels of a row on wider vectors, exactly as
    the kernel would: gives how many it did (the kernel does the rest). */
using FastRow = int (*) (Byte* d, const Byte* s, int count, float opacity) noexcept;

#if PAINT_BLEND_AVX2
/* Eight pixels at a time, every step as PaintBlendKernels.h takes it: the soft
   light and the blend rounding in 16- or 32-bit integer lanes (every product stays
   below 65536), each mix the same single-precision multiplies, sum, clamp and
   truncation as mixPixel (target avx2 alone, so no multiply and add is fused).
   Lanes whose stroke alpha is 0 keep the destination. In the 32-bit float form a
   128-bit half holds one pixel, so its stroke alpha is broadcast by a shuffle. */
#define PAINT_BLEND_TARGET __attribute__ ((target ("avx2")))

PAINT_BLEND_TARGET inline __m256i divide255Words (__m256i x) noexcept
{
    // (x + 128 + ((x + 128) >> 8)) >> 8 stays below 65408 for x up to 255 * 255: no word wraps.
    const auto t = _mm256_add_epi16 (x, _mm256_set1_epi16 (128));
    return _mm256_srli_epi16 (_mm256_add_epi16 (t, _mm256_srli_epi16 (t, 8)), 8);
}


/** softLightPixel on four pixels of 16-bit channels: the colours by the formula, the base's alpha kept. */
PAINT_BLEND_TARGET inline __m256i softLightWords (__m256i b, __m256i s) noexcept
{
    const auto c255 = _mm256_set1_epi16 (255);
    const auto inverseB = _mm256_sub_epi16 (c255, b);
    const auto m = divide255Words (_mm256_mullo_epi16 (b, s));
    const auto n = divide255Words (_mm256_mullo_epi16 (inverseB, _mm256_sub_epi16 (c255, s)));
    const auto lit = _mm256_min_epu16 (c255, _mm256_add_epi16 (divide255Words (_mm256_mullo_epi16 (m, inverseB)),
                                                                divide255Words (_mm256_mullo_epi16 (_mm256_sub_epi16 (c255, n), b))));
    return _mm256_blend_epi16 (lit, b, 0x11); // word 0 of each pixel is its alpha
}

/** mixPixel's weights for a factor k: f = 1 - k, keep = 1 - f. */
struct MixWeights
{
    __m256 f, keep;
};

PAINT_BLEND_TARGET inline MixWeights mixWeights (__m256 k) noexcept
{
    const auto one = _mm256_set1_ps (1.0f);
    const auto f = _mm256_sub_ps (one, k);
    return { f, _mm256_sub_ps (one, f) };
}

/** mixPixel on two pixels of float channels: a * f + b * keep, clamped to 0..255, truncated
    (rounding toward zero gives the truncation's whole number as a float), as floats. */
PAINT_BLEND_TARGET inline __m256 mixFloats (__m256 a, __m256 b, MixWeights w) noexcept
{
    auto sum = _mm256_add_ps (_mm256_mul_ps (a, w.f), _mm256_mul_ps (b, w.keep));
    sum = _mm256_min_ps (_mm256_max_ps (sum, _mm256_setzero_ps()), _mm256_set1_ps (255.0f));
    return _mm256_round_ps (sum, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
}

/** Words to floats: the low or high four words of each half, one pixel per 128-bit half. */
PAINT_BLEND_TARGET inline __m256 floatsOfWords (__m256i words, bool high) noexcept
{
    const auto zero = _mm256_setzero_si256();
    return _mm256_cvtepi32_ps (high ? _mm256_unpackhi_epi16 (words, zero) : _mm256_unpacklo_epi16 (words, zero));
}

/** Two float groups (low, high, whole values 0..255) back to the words they came from. */
PAINT_BLEND_TARGET inline __m256i wordsOfFloats (__m256 low, __m256 high) noexcept
{
    return _mm256_packs_epi32 (_mm256_cvttps_epi32 (low), _mm256_cvttps_epi32 (high));
}

/** The per-pixel values of eight pixels (pixel order) spread over a float group: pixel p
    in the low half's four lanes, pixel p + 4 in the high half's. */
PAINT_BLEND_TARGET inline __m256 forGroup (__m256 perPixel, int p) noexcept
{
    return _mm256_permutevar8x32_ps (perPixel, _mm256_setr_epi32 (p, p, p, p, p + 4, p + 4, p + 4, p + 4));
}

/** Runs the eight-pixel step over the row. factorOf (stroke alphas as floats, pixel
    order) gives a per-pixel factor once per eight pixels; step (dWords, sWords, factors,
    first) gives the new words of four pixels, first being the pixel index of the low
    half's first group (0 for the low words, 2 for the high). Lanes of stroke alpha 0
    keep the destination. */
template <typename FactorOf, typename Step>
PAINT_BLEND_TARGET inline int forEightPixels (Byte* d, const Byte* s, int count, FactorOf factorOf, Step step) noexcept
{
    const auto zero = _mm256_setzero_si256();
    const auto alphaMask = _mm256_set1_epi32 (0xff);
    const auto eight = [&] (Byte* dEight, const Byte* sEight) PAINT_BLEND_TARGET
    {
        auto* out = reinterpret_cast<__m256i*> (dEight);
        const auto sv = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (sEight));
        const auto alpha = _mm256_and_si256 (sv, alphaMask);
        const auto untouched = _mm256_cmpeq_epi32 (alpha, zero);
        if (_mm256_movemask_epi8 (untouched) == -1)
            return;
        const auto dv = _mm256_loadu_si256 (out);
        const auto factors = factorOf (_mm256_cvtepi32_ps (alpha));
        const auto low = step (_mm256_unpacklo_epi8 (dv, zero), _mm256_unpacklo_epi8 (sv, zero), factors, 0);
        const auto high = step (_mm256_unpackhi_epi8 (dv, zero), _mm256_unpackhi_epi8 (sv, zero), factors, 2);
        _mm256_storeu_si256 (out, _mm256_blendv_epi8 (_mm256_packus_epi16 (low, high), dv, untouched));
    };
    int i = 0;
    for (; i + 8 <= count; i += 8)
        eight (d + 4 * i, s + 4 * i);
    if (i < count)
    {
        // The last few pixels through a copy padded with stroke alpha 0, which the step leaves alone.
        alignas (32) Byte dTail[32] = {}, sTail[32] = {};
        const auto bytes = (size_t) (4 * (count - i));
        std::memcpy (dTail, d + 4 * i, bytes);
        std::memcpy (sTail, s + 4 * i, bytes);
        eight (dTail, sTail);
        std::memcpy (d + 4 * i, dTail, bytes);
        i = count;
    }
    return i;
}

/** Applies step (d, lit, s, factor) to the two float groups of four pixels' words. */
template <typename Step>
PAINT_BLEND_TARGET inline __m256i byFloatGroups (__m256i dWords, __m256i litWords, __m256i sWords, __m256 factors, int first,
                                                 Step step) noexcept
{
    const auto group = [&] (bool high) PAINT_BLEND_TARGET
    {
        return step (floatsOfWords (dWords, high), floatsOfWords (litWords, high), floatsOfWords (sWords, high),
                     forGroup (factors, first + (high ? 1 : 0)));
    };
    return wordsOfFloats (group (false), group (true));
}

/** a x o / 255 for each pixel's stroke alpha a, in that order (the kernels' k). */
struct AlphaTimesOpacity
{
    __m256 o;
    PAINT_BLEND_TARGET __m256 operator() (__m256 alpha) const noexcept
    {
        return _mm256_div_ps (_mm256_mul_ps (alpha, o), _mm256_set1_ps (255.0f));
    }
};

PAINT_BLEND_TARGET int tintRowAvx2 (Byte* d, const Byte* s, int count, float opacity) noexcept
{
    return forEightPixels (d, s, count, AlphaTimesOpacity { _mm256_set1_ps (opacity) },
                           [&] (__m256i dw, __m256i sw, __m256 k, int first) PAINT_BLEND_TARGET
    {
        return byFloatGroups (dw, softLightWords (dw, sw), sw, k, first, [&] (__m256 df, __m256 lit, __m256, __m256 kg) PAINT_BLEND_TARGET
        {
            return mixFloats (df, lit, mixWeights (kg));
        });
    });
}

PAINT_BLEND_TARGET int multiplyRowAvx2 (Byte* d, const Byte* s, int count, float opacity) noexcept
{
    const auto quarter = mixWeights (_mm256_set1_ps (0.25f));
    return forEightPixels (d, s, count, AlphaTimesOpacity { _mm256_set1_ps (opacity) },
                           [&] (__m256i dw, __m256i sw, __m256 k, int first) PAINT_BLEND_TARGET
    {
        return byFloatGroups (dw, softLightWords (dw, sw), sw, k, first, [&] (__m256 df, __m256 lit, __m256 sf, __m256 kg) PAINT_BLEND_TARGET
        {
            const auto w = mixWeights (kg);
            const auto w1 = mixFloats (df, lit, w);
            // The colours times the stroke's, blend-rounded; the alpha stays w1's.
            const auto w1i = _mm256_cvttps_epi32 (w1);
            const auto product = sxDivide255RoundedDwords (_mm256_mullo_epi32 (w1i, _mm256_cvttps_epi32 (sf)));
            const auto w2 = _mm256_cvtepi32_ps (_mm256_blend_epi32 (product, w1i, 0x11));
            return mixFloats (df, mixFloats (w1, w2, quarter), w);
        });
    });
}

PAINT_BLEND_TARGET int toneRowAvx2 (Byte* d, const Byte* s, int count, float opacity) noexcept
{
    const auto quarter = mixWeights (_mm256_set1_ps (0.25f));
    const auto layer = mixWeights (_mm256_set1_ps (opacity));
    // Tone's k is a / 255: a x 1 is a exactly, so the factor is the same float.
    return forEightPixels (d, s, count, AlphaTimesOpacity { _mm256_set1_ps (1.0f) }, [&] (__m256i dw, __m256i sw, __m256 k, int first) PAINT_BLEND_TARGET
    {
        // The second soft light works on the first mix's bytes: the words go back to whole pixels in between.
        const auto w1Words = byFloatGroups (dw, softLightWords (dw, sw), sw, k, first, [&] (__m256 df, __m256 lit, __m256, __m256 kg) PAINT_BLEND_TARGET
        {
            return mixFloats (df, lit, mixWeights (kg));
        });
        return byFloatGroups (dw, softLightWords (w1Words, sw), sw, k, first, [&] (__m256 df, __m256 lit, __m256, __m256 kg) PAINT_BLEND_TARGET
        {
            const auto w2 = mixFloats (df, lit, mixWeights (kg));
            return mixFloats (df, mixFloats (w2, df, quarter), layer);
        });
    });
}

/** Color on eight pixels, each in a 32-bit lane: the lightness, the tint and the
    table row in single-precision floats as colorPixel takes them (a truncation to
    a byte is a clamp to 0..255, NaN to 0, then a truncation), the two table values
    of each channel gathered and summed. Lanes of stroke alpha 0 keep the destination. */
PAINT_BLEND_TARGET int colorRowAvx2 (Byte* d, const Byte* s, int count, float opacity) noexcept
{
    const auto* inverse = reinterpret_cast<const int*> (getBlendInverseTable());
    const auto* multiply = reinterpret_cast<const int*> (getBlendMultiplyTable());
    const auto byteMask = _mm256_set1_epi32 (0xff);
    const auto zero = _mm256_setzero_si256();
    const auto zeroFloat = _mm256_setzero_ps();
    const auto one = _mm256_set1_ps (1.0f), two = _mm256_set1_ps (2.0f), half = _mm256_set1_ps (0.5f);
    const auto full = _mm256_set1_ps (255.0f);
    const auto o = _mm256_set1_ps (opacity);
    const auto truncateToByte = [&] (__m256 v) PAINT_BLEND_TARGET
    {
        return _mm256_cvttps_epi32 (_mm256_min_ps (_mm256_max_ps (v, zeroFloat), full)); // max gives 0 for NaN
    };
    const auto channel = [&] (__m256i pixels, int c) PAINT_BLEND_TARGET
    {
        return _mm256_and_si256 (_mm256_srli_epi32 (pixels, 8 * c), byteMask);
    };
    const auto eight = [&] (Byte* dEight, const Byte* sEight) PAINT_BLEND_TARGET
    {
        auto* out = reinterpret_cast<__m256i*> (dEight);
        const auto sv = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (sEight));
        const auto alpha = _mm256_and_si256 (sv, byteMask);
        const auto untouched = _mm256_cmpeq_epi32 (alpha, zero);
        if (_mm256_movemask_epi8 (untouched) == -1)
            return;
        const auto dv = _mm256_loadu_si256 (out);
        const auto sum = _mm256_add_epi32 (_mm256_add_epi32 (channel (dv, 1), channel (dv, 2)), channel (dv, 3));
        const auto l = _mm256_div_ps (_mm256_cvtepi32_ps (sum), _mm256_set1_ps (765.0f));
        const auto dark = _mm256_cmp_ps (l, half, _CMP_LE_OQ);
        const auto t = _mm256_blendv_ps (_mm256_sub_ps (one, _mm256_mul_ps (two, _mm256_sub_ps (l, half))),
                                         _mm256_mul_ps (two, l), dark);
        const auto baseTimesKeep = _mm256_mul_ps (_mm256_andnot_ps (dark, full), _mm256_sub_ps (one, t));
        const auto row = _mm256_slli_epi32 (truncateToByte (_mm256_mul_ps (_mm256_cvtepi32_ps (alpha), o)), 8);
        auto result = _mm256_and_si256 (dv, byteMask);
        for (int c = 1; c < 4; ++c)
        {
            const auto tinted = truncateToByte (_mm256_add_ps (_mm256_mul_ps (_mm256_cvtepi32_ps (channel (sv, c)), t), baseTimesKeep));
            const auto value = _mm256_add_epi32 (_mm256_i32gather_epi32 (inverse, _mm256_add_epi32 (row, channel (dv, c)), 4),
                                                 _mm256_i32gather_epi32 (multiply, _mm256_add_epi32 (row, tinted), 4));
            result = _mm256_or_si256 (result, _mm256_slli_epi32 (_mm256_and_si256 (value, byteMask), 8 * c));
        }
        _mm256_storeu_si256 (out, _mm256_blendv_epi8 (result, dv, untouched));
    };
    int i = 0;
    for (; i + 8 <= count; i += 8)
        eight (d + 4 * i, s + 4 * i);
    if (i < count)
    {
        // The last few pixels through a copy padded with stroke alpha 0, which stays as it was.
        alignas (32) Byte dTail[32] = {}, sTail[32] = {};
        const auto bytes = (size_t) (4 * (count - i));
        std::memcpy (dTail, d + 4 * i, bytes);
        std::memcpy (sTail, s + 4 * i, bytes);
        eight (dTail, sTail);
        std::memcpy (d + 4 * i, dTail, bytes);
        i = count;
    }
    return i;
}

/* Sixteen pixels at a time where the processor has AVX-512 (with byte and word
   lanes): the same steps as the eight-pixel loops, lane for lane, on registers
   twice as wide. A 128-bit quarter still holds one pixel in the float form. */
#define PAINT_BLEND_TARGET_512 __attribute__ ((target ("avx512f,avx512bw")))

// GCC 12's own AVX-512 conversions pass an undefined register as their unused
// merge source, which its uninitialised-value warning then reports.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace wide
{
PAINT_BLEND_TARGET_512 inline __m512i divide255Words (__m512i x) noexcept
{
    const auto t = _mm512_add_epi16 (x, _mm512_set1_epi16 (128));
    return _mm512_srli_epi16 (_mm512_add_epi16 (t, _mm512_srli_epi16 (t, 8)), 8);
}

PAINT_BLEND_TARGET_512 inline __m512i divide255Dwords (__m512i x) noexcept
{
    const auto t = _mm512_add_epi32 (x, _mm512_set1_epi32 (128));
    return _mm512_srli_epi32 (_mm512_add_epi32 (t, _mm512_srli_epi32 (t, 8)), 8);
}

/** Word 0 of each pixel (its alpha) among 32 words, and dword 0 of each pixel among 16. */
constexpr __mmask32 alphaWords = 0x11111111u;
constexpr __mmask16 alphaDwords = 0x1111u;

PAINT_BLEND_TARGET_512 inline __m512i softLightWords (__m512i b, __m512i s) noexcept
{
    const auto c255 = _mm512_set1_epi16 (255);
    const auto inverseB = _mm512_sub_epi16 (c255, b);
    const auto m = divide255Words (_mm512_mullo_epi16 (b, s));
    const auto n = divide255Words (_mm512_mullo_epi16 (inverseB, _mm512_sub_epi16 (c255, s)));
    const auto lit = _mm512_min_epu16 (c255, _mm512_add_epi16 (divide255Words (_mm512_mullo_epi16 (m, inverseB)),
                                                                divide255Words (_mm512_mullo_epi16 (_mm512_sub_epi16 (c255, n), b))));
    return _mm512_mask_blend_epi16 (alphaWords, lit, b);
}

struct MixWeights
{
    __m512 f, keep;
};

PAINT_BLEND_TARGET_512 inline MixWeights mixWeights (__m512 k) noexcept
{
    const auto one = _mm512_set1_ps (1.0f);
    const auto f = _mm512_sub_ps (one, k);
    return { f, _mm512_sub_ps (one, f) };
}

PAINT_BLEND_TARGET_512 inline __m512 mixFloats (__m512 a, __m512 b, MixWeights w) noexcept
{
    auto sum = _mm512_add_ps (_mm512_mul_ps (a, w.f), _mm512_mul_ps (b, w.keep));
    sum = _mm512_min_ps (_mm512_max_ps (sum, _mm512_setzero_ps()), _mm512_set1_ps (255.0f));
    return _mm512_roundscale_ps (sum, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
}

PAINT_BLEND_TARGET_512 inline __m512 floatsOfWords (__m512i words, bool high) noexcept
{
    const auto zero = _mm512_setzero_si512();
    return _mm512_cvtepi32_ps (high ? _mm512_unpackhi_epi16 (words, zero) : _mm512_unpacklo_epi16 (words, zero));
}

PAINT_BLEND_TARGET_512 inline __m512i wordsOfFloats (__m512 low, __m512 high) noexcept
{
    return _mm512_packs_epi32 (_mm512_cvttps_epi32 (low), _mm512_cvttps_epi32 (high));
}

/** The per-pixel values of sixteen pixels spread over a float group: pixel p in the
    first quarter's four lanes, p + 4, p + 8 and p + 12 in the next ones. */
PAINT_BLEND_TARGET_512 inline __m512 forGroup (__m512 perPixel, int p) noexcept
{
    return _mm512_permutexvar_ps (_mm512_setr_epi32 (p, p, p, p, p + 4, p + 4, p + 4, p + 4, p + 8, p + 8, p + 8, p + 8,
                                                     p + 12, p + 12, p + 12, p + 12),
                                  perPixel);
}

template <typename FactorOf, typename Step>
PAINT_BLEND_TARGET_512 inline int forSixteenPixels (Byte* d, const Byte* s, int count, FactorOf factorOf, Step step) noexcept
{
    const auto zero = _mm512_setzero_si512();
    const auto alphaMask = _mm512_set1_epi32 (0xff);
    const auto sixteen = [&] (Byte* dSixteen, const Byte* sSixteen) PAINT_BLEND_TARGET_512
    {
        const auto sv = _mm512_loadu_si512 (sSixteen);
        const auto alpha = _mm512_and_si512 (sv, alphaMask);
        const __mmask16 untouched = _mm512_cmpeq_epi32_mask (alpha, zero);
        if (untouched == 0xffff)
            return;
        const auto dv = _mm512_loadu_si512 (dSixteen);
        const auto factors = factorOf (_mm512_cvtepi32_ps (alpha));
        const auto low = step (_mm512_unpacklo_epi8 (dv, zero), _mm512_unpacklo_epi8 (sv, zero), factors, 0);
        const auto high = step (_mm512_unpackhi_epi8 (dv, zero), _mm512_unpackhi_epi8 (sv, zero), factors, 2);
        _mm512_storeu_si512 (dSixteen, _mm512_mask_blend_epi32 (untouched, _mm512_packus_epi16 (low, high), dv));
    };
    int i = 0;
    for (; i + 16 <= count; i += 16)
        sixteen (d + 4 * i, s + 4 * i);
    if (i < count)
    {
        // The last few pixels through a copy padded with stroke alpha 0, which the step leaves alone.
        alignas (64) Byte dTail[64] = {}, sTail[64] = {};
        const auto bytes = (size_t) (4 * (count - i));
        std::memcpy (dTail, d + 4 * i, bytes);
        std::memcpy (sTail, s + 4 * i, bytes);
        sixteen (dTail, sTail);
        std::memcpy (d + 4 * i, dTail, bytes);
        i = count;
    }
    return i;
}

template <typename Step>
PAINT_BLEND_TARGET_512 inline __m512i byFloatGroups (__m512i dWords, __m512i litWords, __m512i sWords, __m512 factors, int first,
                                                     Step step) noexcept
{
    const auto group = [&] (bool high) PAINT_BLEND_TARGET_512
    {
        return step (floatsOfWords (dWords, high), floatsOfWords (litWords, high), floatsOfWords (sWords, high),
                     forGroup (factors, first + (high ? 1 : 0)));
    };
    return wordsOfFloats (group (false), group (true));
}

struct AlphaTimesOpacity
{
    __m512 o;
    PAINT_BLEND_TARGET_512 __m512 operator() (__m512 alpha) const noexcept
    {
        return _mm512_div_ps (_mm512_mul_ps (alpha, o), _mm512_set1_ps (255.0f));
    }
};
} // namespace wide

PAINT_BLEND_TARGET_512 int tintRowAvx512 (Byte* d, const Byte* s, int count, float opacity) noexcept
{
    return wide::forSixteenPixels (d, s, count, wide::AlphaTimesOpacity { _mm512_set1_ps (opacity) },
                             [&] (__m512i dw, __m512i sw, __m512 k, int first) PAINT_BLEND_TARGET_512
    {
        return wide::byFloatGroups (dw, wide::softLightWords (dw, sw), sw, k, first, [&] (__m512 df, __m512 lit, __m512, __m512 kg) PAINT_BLEND_TARGET_512
        {
            return wide::mixFloats (df, lit, wide::mixWeights (kg));
        });
    });
}

PAINT_BLEND_TARGET_512 int multiplyRowAvx512 (Byte* d, const Byte* s, int count, float opacity) noexcept
{
    const auto quarter = wide::mixWeights (_mm512_set1_ps (0.25f));
    return wide::forSixteenPixels (d, s, count, wide::AlphaTimesOpacity { _mm512_set1_ps (opacity) },
                             [&] (__m512i dw, __m512i sw, __m512 k, int first) PAINT_BLEND_TARGET_512
    {
        return wide::byFloatGroups (dw, wide::softLightWords (dw, sw), sw, k, first, [&] (__m512 df, __m512 lit, __m512 sf, __m512 kg) PAINT_BLEND_TARGET_512
        {
            const auto w = wide::mixWeights (kg);
            const auto w1 = wide::mixFloats (df, lit, w);
            const auto w1i = _mm512_cvttps_epi32 (w1);
            const auto product = wide::divide255Dwords (_mm512_mullo_epi32 (w1i, _mm512_cvttps_epi32 (sf)));
            const auto w2 = _mm512_cvtepi32_ps (_mm512_mask_blend_epi32 (wide::alphaDwords, product, w1i));
            return wide::mixFloats (df, wide::mixFloats (w1, w2, quarter), w);
        });
    });
}

PAINT_BLEND_TARGET_512 int toneRowAvx512 (Byte* d, const Byte* s, int count, float opacity) noexcept
{
    const auto quarter = wide::mixWeights (_mm512_set1_ps (0.25f));
    const auto layer = wide::mixWeights (_mm512_set1_ps (opacity));
    return wide::forSixteenPixels (d, s, count, wide::AlphaTimesOpacity { _mm512_set1_ps (1.0f) },
                             [&] (__m512i dw, __m512i sw, __m512 k, int first) PAINT_BLEND_TARGET_512
    {
        const auto w1Words = wide::byFloatGroups (dw, wide::softLightWords (dw, sw), sw, k, first, [&] (__m512 df, __m512 lit, __m512, __m512 kg) PAINT_BLEND_TARGET_512
        {
            return wide::mixFloats (df, lit, wide::mixWeights (kg));
        });
        return wide::byFloatGroups (dw, wide::softLightWords (w1Words, sw), sw, k, first, [&] (__m512 df, __m512 lit, __m512, __m512 kg) PAINT_BLEND_TARGET_512
        {
            const auto w2 = wide::mixFloats (df, lit, wide::mixWeights (kg));
            return wide::mixFloats (df, wide::mixFloats (w2, df, quarter), layer);
        });
    });
}
#pragma GCC diagnostic pop
#endif

/** Applies kernel (d, s) to every pixel of the box whose stroke alpha is not 0;
    a fast row loop, where given and the processor runs it, takes each row's start. */
template <typename Kernel>
void forEachStrokePixel (SxImageRgbaBytes& destination, const SxImageRgbaBytes& strokes, const SxRectF* box, Kernel kernel,
                         FastRow fast = nullptr, float fastOpacity = 0.0f)
{
    if (! sameSize (destination, strokes))
        return;
    const auto area = SxPixelArea::ofRegion (box, destination.width, destination.height);
    if (area.isEmpty())
        return;

    const auto rows = [&] (int first, int end)
    {
        for (int y = area.top + first; y < area.top + end; ++y)
        {
            auto* d = destination.getLine (y);
            const auto* s = strokes.getLine (y);
            int x = area.left;
            if (fast != nullptr)
                x += fast (d + 4 * x, s + 4 * x, area.right + 1 - x, fastOpacity);
            for (; x <= area.right; ++x)
                if (s[4 * x] != 0)
                    kernel (d + 4 * x, s + 4 * x);
        }
    };

    sxParallelRows (area.getHeight(), sxRowsPerBand (area.getWidth(), sxBoxPixelsPerBand, minimumRowsPerBand), rows);
}

#if ! PAINT_BLEND_AVX2
constexpr FastRow tintRowAvx2 = nullptr, toneRowAvx2 = nullptr, multiplyRowAvx2 = nullptr, colorRowAvx2 = nullptr;
constexpr FastRow tintRowAvx512 = nullptr, toneRowAvx512 = nullptr, multiplyRowAvx512 = nullptr;
#endif

/** The widest loop the processor runs (and the width is not held below): sixteen
    pixels, eight, or none (the kernel alone). */
FastRow fastRow (FastRow eight, FastRow sixteen) noexcept
{
    return sxAvx512LoopsRun() ? sixteen : sxAvx2LoopsRun() ? eight : nullptr;
}
} // namespace

void blendColor (SxImageRgbaBytes& destination, const SxImageRgbaBytes& strokes, float opacity, const SxRectF* box) noexcept
{
    initBlendTables();
    const auto* inverse = getBlendInverseTable();
    const auto* multiply = getBlendMultiplyTable();
    const float o = usableOpacity (opacity);
    // The table look-ups bound the loop, not the width: the eight-pixel loop serves AVX-512 too.
    forEachStrokePixel (destination, strokes, box, [=] (Byte* d, const Byte* s)
    {
        paintblend::colorPixel (d, s, o, inverse, multiply);
    }, fastRow (colorRowAvx2, colorRowAvx2), o);
}

void blendTint (SxImageRgbaBytes& destination, const SxImageRgbaBytes& strokes, float opacity, const SxRectF* box) noexcept
{
    const float o = usableOpacity (opacity);
    const paintblend::SoftLightLookup sl;
    forEachStrokePixel (destination, strokes, box, [=] (Byte* d, const Byte* s) { paintblend::tintPixel (d, s, o, sl); },
                        fastRow (tintRowAvx2, tintRowAvx512), o);
}

void blendTone (SxImageRgbaBytes& destination, const SxImageRgbaBytes& strokes, float opacity, const SxRectF* box) noexcept
{
    const float o = usableOpacity (opacity);
    const paintblend::SoftLightLookup sl;
    forEachStrokePixel (destination, strokes, box, [=] (Byte* d, const Byte* s) { paintblend::tonePixel (d, s, o, sl); },
                        fastRow (toneRowAvx2, toneRowAvx512), o);
}

void blendMultiply (SxImageRgbaBytes& destination, const SxImageRgbaBytes& strokes, float opacity, const SxRectF* box) noexcept
{
    const float o = usableOpacity (opacity);
    const paintblend::SoftLightLookup sl;
    forEachStrokePixel (destination, strokes, box, [=] (Byte* d, const Byte* s) { paintblend::multiplyPixel (d, s, o, sl); },
                        fastRow (multiplyRowAvx2, multiplyRowAvx512), o);
}

void blendStrokes (SxImageRgbaBytes& destination, const SxImageRgbaBytes& strokes, int mode, float opacity,
                   const SxRectF* box) noexcept
{
    const float o = usableOpacity (opacity);
    switch (mode)
    {
        case (int) PaintBlendMode::color:     blendColor (destination, strokes, o, box); break;
        case (int) PaintBlendMode::tint:      blendTint (destination, strokes, o, box); break;
        case (int) PaintBlendMode::tone:      blendTone (destination, strokes, o, box); break;
        case (int) PaintBlendMode::softPaint: compositeOverWithOpacity (destination, strokes, o * 0.5f, box); break;
        case (int) PaintBlendMode::paint:     compositeOverWithOpacity (destination, strokes, o, box); break;
        case (int) PaintBlendMode::multiply:  blendMultiply (destination, strokes, o, box); break;
        default: break;
    }
}

void subtractAlpha (SxImageRgbaBytes& destination, const SxImageRgbaBytes& strokes, float strength, const SxRectF* box) noexcept
{
    const float k = strength == strength ? strength : 0.0f;
    forEachStrokePixel (destination, strokes, box, [=] (Byte* d, const Byte* s) { paintblend::subtractAlphaPixel (d, s, k); });
}
