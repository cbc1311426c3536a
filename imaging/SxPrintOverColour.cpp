#include "imaging/SxPrintOverColour.h"

#include "core/SxNumeric.h"
#include "core/SxPixelHelpers.h"
#include "core/SxPixelTables.h"
#include "imaging/SxParallel.h"
#include "imaging/SxVectorPaths.h"

#include <cstring>

#if defined(__x86_64__)
 #include <immintrin.h>
#endif

namespace
{
constexpr int rowsPerBand = 32; // below this a thread costs more than it saves

#if defined(__x86_64__)
/** The row eight pixels at a time, each channel in 32-bit lanes of its own: the same
    integer steps, the same single-precision products, sums and quotients (each IEEE
    operation rounds as the scalar one does, and nothing is fused), the table
    divisions worked out as the tables were built. Gives how many pixels it did. */
__attribute__ ((target ("avx2"))) int printOverColourRowAvx2 (juce::uint8* out, const juce::uint8* photo, const juce::uint8* mask,
                                                              const juce::uint8* picture, juce::uint32 colour, bool merge,
                                                              float fade, int count) noexcept
{
    const auto byteMask = _mm256_set1_epi32 (0xff);
    const auto zero = _mm256_setzero_si256();
    const auto all255 = _mm256_set1_epi32 (255);
    const auto zeroF = _mm256_setzero_ps(), top = _mm256_set1_ps (255.0f), oneF = _mm256_set1_ps (1.0f);
    const auto keepAlpha = _mm256_set1_ps (1.0f - fade);
    const float* reciprocals = sxtables::reciprocals();
    const auto colourAlpha = _mm256_set1_epi32 (sxAlpha (colour));
    const __m256i colourChannel[3] = { _mm256_set1_epi32 (sxRed (colour)), _mm256_set1_epi32 (sxGreen (colour)),
                                       _mm256_set1_epi32 (sxBlue (colour)) };
    const auto colourWord = _mm256_set1_epi32 ((int) colour);

    // (int) ((float) v * ((float) a / 255.0f)): the premultiply table's entry [a][v].
    const auto scaleByByte = [&] (__m256i v, __m256i a) __attribute__ ((target ("avx2")))
    {
        return _mm256_cvttps_epi32 (_mm256_mul_ps (_mm256_cvtepi32_ps (v), _mm256_div_ps (_mm256_cvtepi32_ps (a), top)));
    };
    // sxTruncateToByte: a NaN or anything not above 0 gives 0, from 255 on 255, else truncated.
    const auto truncateToByte = [&] (__m256 v) __attribute__ ((target ("avx2")))
    {
        return _mm256_cvttps_epi32 (_mm256_min_ps (_mm256_max_ps (v, zeroF), top));
    };

    int x = 0;
    for (; x + 8 <= count; x += 8)
    {
        const auto words = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (photo + 4 * x));
        const __m256i s[4] = { _mm256_and_si256 (words, byteMask), _mm256_and_si256 (_mm256_srli_epi32 (words, 8), byteMask),
                               _mm256_and_si256 (_mm256_srli_epi32 (words, 16), byteMask), _mm256_srli_epi32 (words, 24) };
        const auto m = _mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (mask + x)));
        auto a = scaleByByte (s[0], m);
        if (merge)
            a = truncateToByte (_mm256_mul_ps (_mm256_cvtepi32_ps (a), keepAlpha));

        // The photograph over the colour: the general case, then a = 0 and a = 255 chosen in.
        const auto behind = _mm256_mullo_epi32 (_mm256_sub_epi32 (all255, a), colourAlpha);
        const auto remaining = _mm256_srli_epi32 (_mm256_add_epi32 (_mm256_add_epi32 (behind, _mm256_srli_epi32 (_mm256_add_epi32 (behind, _mm256_set1_epi32 (128)), 8)),
                                                                    _mm256_set1_epi32 (128)), 8);
        const auto newAlpha = _mm256_add_epi32 (a, remaining);
        const auto inverse = _mm256_i32gather_ps (reciprocals, newAlpha, 4);
        __m256i p[4];
        p[0] = newAlpha;
        for (int c = 1; c < 4; ++c)
        {
            const auto sum = _mm256_add_epi32 (_mm256_mullo_epi32 (s[c], a), _mm256_mullo_epi32 (colourChannel[c - 1], remaining));
            p[c] = _mm256_cvttps_epi32 (_mm256_mul_ps (_mm256_cvtepi32_ps (sum), inverse));
        }
        auto blended = _mm256_or_si256 (_mm256_or_si256 (p[0], _mm256_slli_epi32 (p[1], 8)),
                                        _mm256_or_si256 (_mm256_slli_epi32 (p[2], 16), _mm256_slli_epi32 (p[3], 24)));
        const auto opaque = _mm256_or_si256 (_mm256_andnot_si256 (byteMask, words), byteMask);
        blended = _mm256_blendv_epi8 (blended, colourWord, _mm256_cmpeq_epi32 (a, zero));
        blended = _mm256_blendv_epi8 (blended, opaque, _mm256_cmpeq_epi32 (a, all255));
        for (int c = 0; c < 4; ++c)
            p[c] = c == 3 ? _mm256_srli_epi32 (blended, 24) : _mm256_and_si256 (_mm256_srli_epi32 (blended, 8 * c), byteMask);

        if (merge)
        {
            // The multiply of the result by the photograph, the result being its own base.
            const auto f = _mm256_div_ps (_mm256_cvtepi32_ps (a), top);
            const auto keep = _mm256_sub_ps (oneF, f);
            p[0] = truncateToByte (_mm256_add_ps (_mm256_mul_ps (_mm256_cvtepi32_ps (p[0]), keep), _mm256_mul_ps (_mm256_cvtepi32_ps (p[0]), f)));
            for (int c = 1; c < 4; ++c)
            {
                const auto product = _mm256_srli_epi32 (_mm256_mullo_epi32 (s[c], p[c]), 8);
                p[c] = truncateToByte (_mm256_add_ps (_mm256_mul_ps (_mm256_cvtepi32_ps (p[c]), keep), _mm256_mul_ps (_mm256_cvtepi32_ps (product), f)));
            }
        }

        const auto pictureAlpha = _mm256_and_si256 (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (picture + 4 * x)), byteMask);
        p[0] = scaleByByte (p[0], pictureAlpha);
        const auto result = _mm256_or_si256 (_mm256_or_si256 (p[0], _mm256_slli_epi32 (p[1], 8)),
                                             _mm256_or_si256 (_mm256_slli_epi32 (p[2], 16), _mm256_slli_epi32 (p[3], 24)));
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (out + 4 * x), result);
    }
    return x;
}
#endif
} // namespace

void printOverColourRow (juce::uint8* out, const juce::uint8* photo, const juce::uint8* mask, const juce::uint8* picture,
                         juce::uint32 colour, bool merge, float fade, int count) noexcept
{
    const auto& scale = sxtables::premultiply(); // [a][v]: v scaled by a / 255, truncated
    const float* reciprocals = sxtables::reciprocals(); // [n]: (float) (1.0 / n), as blendPixel divides
    const int colourAlpha = sxAlpha (colour);
    const int colourChannels[4] = { colourAlpha, sxRed (colour), sxGreen (colour), sxBlue (colour) };

    // What depends on one byte alone, worked out once for all 256: the faded alpha,
    // and the multiply's share f = a / 255 with its complement.
    const float keepAlpha = 1.0f - fade;
    juce::uint8 faded[256];
    float share[256], rest[256];
    for (int a = 0; a < 256; ++a)
    {
        faded[a] = merge ? sxTruncateToByte ((float) a * keepAlpha) : (juce::uint8) a;
        share[a] = (float) a / 255.0f;
        rest[a] = 1.0f - share[a];
    }

    int x = 0;
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports ("avx2");
    if (avx2 && sxVectorWidth() != SxVectorWidth::baseline)
        x = printOverColourRowAvx2 (out, photo, mask, picture, colour, merge, fade, count);
#endif
    for (; x < count; ++x)
    {
        const auto* s = photo + 4 * x;
        const int a = faded[scale[mask[x]][s[0]]];
        auto* p = out + 4 * x;

        // The colour, with the photograph blended over it (blendPixel).
        if (a == 0)
        {
            std::memcpy (p, &colour, 4);
        }
        else if (a == 255)
        {
            p[0] = 255;
            p[1] = s[1];
            p[2] = s[2];
            p[3] = s[3];
        }
        else
        {
            const int remaining = sxDivide255Rounded ((255 - a) * colourAlpha);
            const int newAlpha = a + remaining;
            const float inverse = reciprocals[newAlpha];
            for (int c = 1; c < 4; ++c)
                p[c] = (juce::uint8) (int) ((float) (s[c] * a + colourChannels[c] * remaining) * inverse);
            p[0] = (juce::uint8) newAlpha;
        }

        if (merge)
        {
            // The multiply of the result by the photograph, the result being its own base.
            const float f = share[a], keep = rest[a];
            const int m[4] = { p[0], (s[1] * p[1]) >> 8, (s[2] * p[2]) >> 8, (s[3] * p[3]) >> 8 };
            for (int c = 0; c < 4; ++c)
                p[c] = sxTruncateToByte ((float) p[c] * keep + (float) m[c] * f);
        }

        p[0] = scale[picture[4 * x]][p[0]];
    }
}

void printOverColour (SxImageRgbaBytes& image, const SxImageRgbaBytes& photo, const SxImageAlphaByte& mask,
                      const SxImageRgbaBytes& picture, juce::uint32 colour, bool merge, float fade) noexcept
{
    const int w = image.width, h = image.height;
    if (image.pixels == nullptr || photo.pixels == nullptr || mask.pixels == nullptr || picture.pixels == nullptr
        || photo.width != w || photo.height != h || mask.width != w || mask.height != h || picture.width != w || picture.height != h)
        return;

    // Each pixel depends on its own pixels alone: bands give the same bytes on any number of threads.
    sxParallelRows (h, rowsPerBand, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
            printOverColourRow (image.getLine (y), photo.getLine (y), mask.getLine (y), picture.getLine (y), colour, merge, fade, w);
    });
}
