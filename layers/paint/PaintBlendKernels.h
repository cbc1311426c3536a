#pragma once

#include "core/SxNumeric.h"
#include "core/SxPixelHelpers.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

/* The per-pixel formulas of the paint layers' blend modes, kept apart from the
   loops that walk images (PaintBlend.cpp) so that each can be checked on its
   own. A pixel is four bytes: alpha, red, green, blue (straight alpha).

   Every product of two channel values divided by 255 uses the blend rounding
   (sxDivide255Rounded); only the mixes work in single-precision floats, and
   their truncation is part of every painted picture. */
namespace paintblend
{
using Byte = juce::uint8;

/** x / 255 with the blend rounding. */
constexpr int blendRound (int x) noexcept { return sxDivide255Rounded (x); }

/** The soft light of a base channel b under a stroke channel s. */
constexpr int softLight (int b, int s) noexcept
{
    const int m = blendRound (b * s);
    const int n = blendRound ((255 - b) * (255 - s));
    // The two halves can meet 255 from below but never pass it; the clamp only keeps a byte a byte.
    return std::min (255, blendRound (m * (255 - b)) + blendRound ((255 - n) * b));
}

/** The soft-light table: 256 x 256 bytes indexed [base * 256 + stroke], built once per process. */
const Byte* softLightTable() noexcept;

/** Soft light by formula, and by the table (the fast loops use the table; both give the same bytes). */
struct SoftLightFormula
{
    int operator() (int b, int s) const noexcept { return softLight (b, s); }
};
struct SoftLightLookup
{
    const Byte* table = softLightTable();
    int operator() (int b, int s) const noexcept { return table[(b << 8) | s]; }
};

/** out = A moved toward B by k, every byte (alpha too): the whole part of
    A * (1 - k) + B * (1 - (1 - k)), clamped. The weights are those of lerpPixel
    with A as its colour and 1 - k as its factor, so the truncations agree. */
inline void mixPixel (Byte* out, const Byte* a, const Byte* b, float k) noexcept
{
    const float f = 1.0f - k;
    const float keep = 1.0f - f;
   #if defined(__SSE2__)
    // The same single-precision products, sum, clamp and truncation, four lanes at once
    // (k is a number from 0 to 1 here, so no sum is NaN and a clamp truncates as
    // sxTruncateToByte does). out may be a: both inputs are read first.
    juce::int32 aWord, bWord;
    std::memcpy (&aWord, a, 4);
    std::memcpy (&bWord, b, 4);
    const __m128i zero = _mm_setzero_si128();
    const auto widen = [zero] (juce::int32 word)
    {
        return _mm_cvtepi32_ps (_mm_unpacklo_epi16 (_mm_unpacklo_epi8 (_mm_cvtsi32_si128 (word), zero), zero));
    };
    auto sum = _mm_add_ps (_mm_mul_ps (widen (aWord), _mm_set1_ps (f)), _mm_mul_ps (widen (bWord), _mm_set1_ps (keep)));
    sum = _mm_min_ps (_mm_max_ps (sum, _mm_setzero_ps()), _mm_set1_ps (255.0f));
    auto bytes = _mm_cvttps_epi32 (sum);
    bytes = _mm_packus_epi16 (_mm_packs_epi32 (bytes, bytes), bytes);
    const juce::int32 result = _mm_cvtsi128_si32 (bytes);
    std::memcpy (out, &result, 4);
   #else
    for (int c = 0; c < 4; ++c)
        out[c] = sxTruncateToByte ((float) a[c] * f + (float) b[c] * keep);
   #endif
}

/** Soft light of base under the stroke's colours; the base's alpha is kept. */
template <typename SoftLight>
inline void softLightPixel (Byte* out, const Byte* base, const Byte* stroke, SoftLight sl) noexcept
{
    out[0] = base[0];
    for (int c = 1; c < 4; ++c)
        out[c] = (Byte) sl (base[c], stroke[c]);
}

/** Color: the stroke colour carried to the destination's lightness (black below
    mid-grey, white above), then laid on through the two mixing tables with
    q = the whole part of (stroke alpha x opacity). Tables as getBlendInverseTable
    and getBlendMultiplyTable, indexed [q * 256 + value]. */
inline void colorPixel (Byte* d, const Byte* s, float opacity, const juce::int32* inverseTable,
                        const juce::int32* multiplyTable) noexcept
{
    const float l = (float) (d[1] + d[2] + d[3]) / 765.0f;
    const bool dark = l <= 0.5f;
    const float t = dark ? 2.0f * l : 1.0f - 2.0f * (l - 0.5f);
    const float keep = 1.0f - t;
    const float base = dark ? 0.0f : 255.0f;
    const int row = sxTruncateToByte ((float) s[0] * opacity) << 8;
    for (int c = 1; c < 4; ++c)
    {
        const int tinted = sxTruncateToByte ((float) s[c] * t + base * keep);
        d[c] = (Byte) (inverseTable[row + d[c]] + multiplyTable[row + tinted]);
    }
}

/** Tint: D = mix (D, SL (D, S), a x o / 255). */
template <typename SoftLight>
inline void tintPixel (Byte* d, const Byte* s, float opacity, SoftLight sl) noexcept
{
    Byte lit[4];
    softLightPixel (lit, d, s, sl);
    mixPixel (d, d, lit, (float) s[0] * opacity / 255.0f);
}

/** Tone: the soft light applied twice at the stroke's alpha, a quarter of the
    untouched picture mixed back, the result laid on at the layer opacity. */
template <typename SoftLight>
inline void tonePixel (Byte* d, const Byte* s, float opacity, SoftLight sl) noexcept
{
    const float k = (float) s[0] / 255.0f;
    Byte lit[4], w1[4], w2[4], w3[4];
    softLightPixel (lit, d, s, sl);
    mixPixel (w1, d, lit, k);
    softLightPixel (lit, w1, s, sl);
    mixPixel (w2, d, lit, k);
    mixPixel (w3, w2, d, 0.25f);
    mixPixel (d, d, w3, opacity);
}

/** Multiply: the soft light, then a quarter of its product with the stroke
    colour, laid on at a x o / 255. */
template <typename SoftLight>
inline void multiplyPixel (Byte* d, const Byte* s, float opacity, SoftLight sl) noexcept
{
    const float k = (float) s[0] * opacity / 255.0f;
    Byte lit[4], w1[4], w2[4], w3[4];
    softLightPixel (lit, d, s, sl);
    mixPixel (w1, d, lit, k);
    w2[0] = w1[0];
    for (int c = 1; c < 4; ++c)
        w2[c] = (Byte) blendRound (w1[c] * s[c]);
    mixPixel (w3, w1, w2, 0.25f);
    mixPixel (d, d, w3, k);
}

/** The destination's alpha lowered by the stroke's alpha x strength, truncated, clamped. */
inline void subtractAlphaPixel (Byte* d, const Byte* s, float strength) noexcept
{
    d[0] = sxTruncateToByte ((float) d[0] - (float) s[0] * strength);
}
} // namespace paintblend
