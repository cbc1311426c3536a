#include "imaging/SxPrintOverColour.h"

#include "core/SxNumeric.h"
#include "core/SxPixelHelpers.h"
#include "core/SxPixelTables.h"
#include "imaging/SxEightPixels.h"
#include "imaging/SxParallel.h"
#include "imaging/SxVectorPaths.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int rowsPerBand = 32; // below this a thread costs more than it saves

/** What depends on the settings or on one byte alone, worked out once for a whole image. */
struct PrintSettings
{
    PrintSettings (juce::uint32 c, bool m, float f) noexcept : colour (c), merge (m), fade (f)
    {
        // The faded alpha, and the multiply's share f = a / 255 with its complement.
        const float keepAlpha = 1.0f - fade;
        for (int a = 0; a < 256; ++a)
        {
            faded[a] = merge ? sxTruncateToByte ((float) a * keepAlpha) : (juce::uint8) a;
            share[a] = (float) a / 255.0f;
            rest[a] = 1.0f - share[a];
        }
    }

    juce::uint32 colour;
    bool merge;
    float fade;
    const int colourChannels[4] = { sxAlpha (colour), sxRed (colour), sxGreen (colour), sxBlue (colour) };
    const juce::uint8 (&scale)[256][256] = sxtables::premultiply(); // [a][v]: v scaled by a / 255, truncated
    const float* reciprocals = sxtables::reciprocals(); // [n]: (float) (1.0 / n), as blendPixel divides
    juce::uint8 faded[256];
    float share[256], rest[256];
};

#if defined(__x86_64__)
/** The row eight pixels at a time, each channel in 32-bit lanes of its own: the same
    integer steps, the same single-precision products, sums and quotients (each IEEE
    operation rounds as the scalar one does, and nothing is fused), the table
    divisions worked out as the tables were built. Gives how many pixels it did. */
__attribute__ ((target ("avx2"))) int printOverColourRowAvx2 (juce::uint8* out, const juce::uint8* photo, const juce::uint8* mask,
                                                              const juce::uint8* picture, const PrintSettings& settings, int count) noexcept
{
    const auto byteMask = _mm256_set1_epi32 (0xff);
    const auto zero = _mm256_setzero_si256();
    const auto all255 = _mm256_set1_epi32 (255);
    const auto top = _mm256_set1_ps (255.0f), oneF = _mm256_set1_ps (1.0f);
    const auto keepAlpha = _mm256_set1_ps (1.0f - settings.fade);
    const auto colourAlpha = _mm256_set1_epi32 (settings.colourChannels[0]);
    const __m256i colourChannel[3] = { _mm256_set1_epi32 (settings.colourChannels[1]), _mm256_set1_epi32 (settings.colourChannels[2]),
                                       _mm256_set1_epi32 (settings.colourChannels[3]) };
    const auto colourWord = _mm256_set1_epi32 ((int) settings.colour);

    // (int) ((float) v * ((float) a / 255.0f)): the premultiply table's entry [a][v].
    const auto scaleByByte = [&] (__m256i v, __m256i a) __attribute__ ((target ("avx2")))
    {
        return _mm256_cvttps_epi32 (_mm256_mul_ps (_mm256_cvtepi32_ps (v), _mm256_div_ps (_mm256_cvtepi32_ps (a), top)));
    };

    int x = 0;
    for (; x + 8 <= count; x += 8)
    {
        const auto words = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (photo + 4 * x));
        const SxEightPixels s (words);
        const auto m = _mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (mask + x)));
        auto a = scaleByByte (s.channel[0], m);
        if (settings.merge)
            a = sxTruncateToBytes8 (_mm256_mul_ps (_mm256_cvtepi32_ps (a), keepAlpha));

        // The photograph over the colour: the general case, then a = 0 and a = 255 chosen in.
        const auto behind = _mm256_mullo_epi32 (_mm256_sub_epi32 (all255, a), colourAlpha);
        const auto remaining = _mm256_srli_epi32 (_mm256_add_epi32 (_mm256_add_epi32 (behind, _mm256_srli_epi32 (_mm256_add_epi32 (behind, _mm256_set1_epi32 (128)), 8)),
                                                                    _mm256_set1_epi32 (128)), 8);
        const auto newAlpha = _mm256_add_epi32 (a, remaining);
        const auto inverse = _mm256_i32gather_ps (settings.reciprocals, newAlpha, 4);
        SxEightPixels over;
        over.channel[0] = newAlpha;
        for (int c = 1; c < 4; ++c)
        {
            const auto sum = _mm256_add_epi32 (_mm256_mullo_epi32 (s.channel[c], a), _mm256_mullo_epi32 (colourChannel[c - 1], remaining));
            over.channel[c] = _mm256_cvttps_epi32 (_mm256_mul_ps (_mm256_cvtepi32_ps (sum), inverse));
        }
        auto blended = over.words();
        const auto opaque = _mm256_or_si256 (_mm256_andnot_si256 (byteMask, words), byteMask);
        blended = _mm256_blendv_epi8 (blended, colourWord, _mm256_cmpeq_epi32 (a, zero));
        blended = _mm256_blendv_epi8 (blended, opaque, _mm256_cmpeq_epi32 (a, all255));
        SxEightPixels p (blended);

        if (settings.merge)
        {
            // The multiply of the result by the photograph, the result being its own base.
            const auto f = _mm256_div_ps (_mm256_cvtepi32_ps (a), top);
            const auto keep = _mm256_sub_ps (oneF, f);
            // Alpha is mixed with itself and stays as it is (see sxLerpAlpha).
            for (int c = 1; c < 4; ++c)
            {
                const auto product = _mm256_srli_epi32 (_mm256_mullo_epi32 (s.channel[c], p.channel[c]), 8);
                p.channel[c] = sxTruncateToBytes8 (_mm256_add_ps (_mm256_mul_ps (_mm256_cvtepi32_ps (p.channel[c]), keep),
                                                                  _mm256_mul_ps (_mm256_cvtepi32_ps (product), f)));
            }
        }

        const auto pictureAlpha = _mm256_and_si256 (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (picture + 4 * x)), byteMask);
        p.channel[0] = _mm256_min_epi32 (p.channel[0], pictureAlpha);
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (out + 4 * x), p.words());
    }
    return x;
}
#endif

/** One row of count pixels: out is written, photo, mask and picture only read. */
void printOverColourRow (juce::uint8* out, const juce::uint8* photo, const juce::uint8* mask, const juce::uint8* picture,
                         const PrintSettings& settings, int count) noexcept
{
    const auto& scale = settings.scale;
    const auto colour = settings.colour;
    const int colourAlpha = settings.colourChannels[0];

    int x = 0;
#if defined(__x86_64__)
    if (sxAvx2LoopsRun())
        x = printOverColourRowAvx2 (out, photo, mask, picture, settings, count);
#endif
    for (; x < count; ++x)
    {
        const auto* s = photo + 4 * x;
        const int a = settings.faded[scale[mask[x]][s[0]]];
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
            const float inverse = settings.reciprocals[newAlpha];
            for (int c = 1; c < 4; ++c)
                p[c] = (juce::uint8) (int) ((float) (s[c] * a + settings.colourChannels[c] * remaining) * inverse);
            p[0] = (juce::uint8) newAlpha;
        }

        if (settings.merge)
        {
            // The multiply of the result by the photograph, the result being its own base.
            const float f = settings.share[a], keep = settings.rest[a];
            // Alpha is mixed with itself and stays as it is (see sxLerpAlpha):
            // in single precision the two shares can fall short of the whole.
            const int m[4] = { p[0], (s[1] * p[1]) >> 8, (s[2] * p[2]) >> 8, (s[3] * p[3]) >> 8 };
            for (int c = 1; c < 4; ++c)
                p[c] = sxTruncateToByte ((float) p[c] * keep + (float) m[c] * f);
        }

        // Within the picture's coverage, which the photograph's alpha already carries.
        p[0] = std::min (p[0], picture[4 * x]);
    }
}
} // namespace

void printOverColour (SxImageRgbaBytes& image, const SxImageRgbaBytes& photo, const SxImageAlphaByte& mask,
                      const SxImageRgbaBytes& picture, juce::uint32 colour, bool merge, float fade) noexcept
{
    const int w = image.width, h = image.height;
    if (image.pixels == nullptr || photo.pixels == nullptr || mask.pixels == nullptr || picture.pixels == nullptr
        || photo.width != w || photo.height != h || mask.width != w || mask.height != h || picture.width != w || picture.height != h)
        return;

    const PrintSettings settings (colour, merge, fade);
    // Each pixel depends on its own pixels alone: bands give the same bytes on any number of threads.
    sxParallelRows (h, rowsPerBand, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
            printOverColourRow (image.getLine (y), photo.getLine (y), mask.getLine (y), picture.getLine (y), settings, w);
    });
}
