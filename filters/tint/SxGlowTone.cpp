#include "filters/tint/SxGlowTone.h"

#include "core/SxNumeric.h"
#include "core/SxPixelHelpers.h"
#include "filters/tint/SxLightnessTints.h"
#include "imaging/SxBrightnessContrast.h"
#include "imaging/SxBlurs.h"
#include "imaging/SxColourSpaces.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxParallel.h"
#include "imaging/SxRandom.h"
#include "imaging/SxVectorPaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
 #include <immintrin.h>
#endif

namespace
{
inline float finiteOrZero (float v) noexcept { return v == v ? v : 0.0f; }
inline int clampByte (int v) noexcept { return std::clamp (v, 0, 255); }
inline juce::uint32 wordOf (const juce::uint8* p) noexcept { return makeSxColour (p[0], p[1], p[2], p[3]); }

/** lines[i] for i < count becomes the OR of the 2 r + 1 lines from i (lines are
    lineBytes wide; the buffer holds count + 2 r of them, the window's reach padded with
    zeros). Windows of 1, 2, 4, ... lines are ORed pairwise, then two windows of the
    largest power of two under 2 r + 1 overlap to cover it: a few whole-line ORs. */
void orWindows (std::vector<juce::uint8>& lines, std::vector<juce::uint8>& spare, int count, int r, size_t lineBytes)
{
    const auto orInto = [] (juce::uint8* __restrict out, const juce::uint8* __restrict a, const juce::uint8* __restrict b, size_t bytes)
    {
        for (size_t j = 0; j < bytes; ++j)
            out[j] = (juce::uint8) (a[j] | b[j]);
    };
    const int window = 2 * r + 1;
    int span = 1, length = count + 2 * r;
    for (; span * 2 <= window; span *= 2)
    {
        const size_t offset = (size_t) span * lineBytes;
        orInto (spare.data(), lines.data(), lines.data() + offset, (size_t) (length - span) * lineBytes);
        std::swap (lines, spare);
        length -= span;
    }
    orInto (spare.data(), lines.data(), lines.data() + (size_t) (window - span) * lineBytes, (size_t) count * lineBytes);
    std::swap (lines, spare);
}

/** Each pixel of target is the OR of the mark bits in the (2 r + 1)^2 window around it in
    source, cut at the edges: a horizontal pass in place, then a vertical one into target. */
void spreadMarks (SxImageAlphaByte& source, SxImageAlphaByte& target, int r)
{
    const int width = source.width, height = source.height;
    if (r <= 0)
    {
        std::copy_n (source.pixels, (size_t) width * (size_t) height, target.pixels);
        return;
    }
    sxParallelRows (height, 64, [&] (int first, int end)
    {
        std::vector<juce::uint8> lines ((size_t) (width + 2 * r)), spare (lines.size());
        for (int y = first; y < end; ++y)
        {
            auto* line = source.getLine (y);
            std::fill (lines.begin(), lines.end(), (juce::uint8) 0);
            std::copy_n (line, (size_t) width, lines.begin() + r);
            orWindows (lines, spare, width, r, 1);
            std::copy_n (lines.begin(), (size_t) width, line);
        }
    });

    // Wide windows would need too many padded rows a band: they count each bit's marks
    // as the window slides down.
    constexpr int widestBandedReach = 128;
    if (r <= widestBandedReach)
    {
        // Slices of a band stay small enough to keep their padded lines in the cache.
        const int slice = std::max (32, 2 * r);
        sxParallelRows (height, slice, [&] (int bandFirst, int bandEnd)
        {
            std::vector<juce::uint8> lines ((size_t) (slice + 2 * r) * (size_t) width), spare (lines.size());
            for (int first = bandFirst; first < bandEnd; first += slice)
            {
                const int end = std::min (bandEnd, first + slice), count = end - first;
                std::fill (lines.begin(), lines.end(), (juce::uint8) 0);
                for (int y = std::max (0, first - r); y < std::min (height, end + r); ++y)
                    std::copy_n (source.getLine (y), (size_t) width, lines.begin() + (ptrdiff_t) ((size_t) (y - first + r) * (size_t) width));
                orWindows (lines, spare, count, r, (size_t) width);
                std::copy_n (lines.begin(), (size_t) count * (size_t) width, target.getLine (first));
            }
        });
        return;
    }

    const auto add = [] (int* counts, int v, int step) noexcept
    {
        counts[0] += step * (v & 1);
        counts[1] += step * ((v >> 1) & 1);
        counts[2] += step * ((v >> 2) & 1);
    };
    sxParallelRows (height, 4 * r, [&] (int first, int end)
    {
        std::vector<int> counts ((size_t) width * 3, 0);
        const auto addRow = [&] (int y, int step)
        {
            const auto* line = source.getLine (y);
            for (int x = 0; x < width; ++x)
                add (counts.data() + 3 * x, line[x], step);
        };
        for (int y = std::max (0, first - r); y <= std::min (height - 1, first + r); ++y)
            addRow (y, 1);
        for (int y = first; y < end; ++y)
        {
            if (y > first)
            {
                if (y + r < height)
                    addRow (y + r, 1);
                if (y - r - 1 >= 0)
                    addRow (y - r - 1, -1);
            }
            auto* out = target.getLine (y);
            for (int x = 0; x < width; ++x)
            {
                const int* c = counts.data() + 3 * x;
                out[x] = (juce::uint8) ((c[0] > 0 ? 1 : 0) | (c[1] > 0 ? 2 : 0) | (c[2] > 0 ? 4 : 0));
            }
        }
    });
}

#if defined(__x86_64__)
__attribute__ ((target ("avx2"))) int glowWordsAvx2 (const juce::uint8* alpha, const juce::uint8* marks, const juce::uint32* colours,
                                                    juce::uint32* glow, int count) noexcept
{
    const auto table = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (colours));
    const auto low3 = _mm256_set1_epi32 (7);
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        const auto a = _mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (alpha + i)));
        const auto m = _mm256_and_si256 (_mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (marks + i))), low3);
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (glow + i), _mm256_or_si256 (_mm256_permutevar8x32_epi32 (table, m), a));
    }
    return i;
}
#endif

/** Byte tables read four bytes at a time by the gathers carry this many spare bytes. */
constexpr size_t tablePadding = 3;

#if defined(__x86_64__)
/** Eight table bytes at the given indices, widened to 32 bits. */
__attribute__ ((target ("avx2"))) inline __m256i gatherBytes (const juce::uint8* table, __m256i indices) noexcept
{
    return _mm256_and_si256 (_mm256_i32gather_epi32 (reinterpret_cast<const int*> (table), indices, 1), _mm256_set1_epi32 (255));
}

/** Eight 32-bit lanes stored as bytes. */
__attribute__ ((target ("avx2"))) inline void storeBytes (juce::uint8* out, __m256i v) noexcept
{
    const auto words = _mm_packus_epi32 (_mm256_castsi256_si128 (v), _mm256_extracti128_si256 (v, 1));
    _mm_storel_epi64 (reinterpret_cast<__m128i*> (out), _mm_packus_epi16 (words, words));
}

__attribute__ ((target ("avx2"))) int glowAlphasAvx2 (const juce::uint8* pixels, const juce::uint8* table, juce::uint8* alpha, int count) noexcept
{
    const auto byteMask = _mm256_set1_epi32 (255);
    const auto third = _mm256_set1_epi32 (43691); // (n * 43691) >> 17 = n / 3 for n < 98304
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        const auto p = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (pixels + 4 * i));
        const auto sum = _mm256_add_epi32 (_mm256_add_epi32 (_mm256_and_si256 (_mm256_srli_epi32 (p, 8), byteMask),
                                                             _mm256_and_si256 (_mm256_srli_epi32 (p, 16), byteMask)),
                                           _mm256_srli_epi32 (p, 24));
        const auto mean = _mm256_srli_epi32 (_mm256_mullo_epi32 (sum, third), 17);
        storeBytes (alpha + i, gatherBytes (table, _mm256_or_si256 (_mm256_slli_epi32 (_mm256_and_si256 (p, byteMask), 8), mean)));
    }
    return i;
}

__attribute__ ((target ("avx2"))) int overBlendsAvx2 (const juce::uint8* below, juce::uint8* above, const juce::uint8* alphaTable,
                                                     const juce::uint8* marksTable, juce::uint8* marks, int count) noexcept
{
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        const auto b = _mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (below + i)));
        const auto a = _mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (above + i)));
        const auto k = _mm256_or_si256 (_mm256_slli_epi32 (b, 8), a);
        storeBytes (above + i, gatherBytes (alphaTable, k));
        storeBytes (marks + i, gatherBytes (marksTable, k));
    }
    return i;
}
#endif

bool useAvx2() noexcept
{
#if defined(__x86_64__)
    return sxAvx2LoopsRun();
#else
    return false;
#endif
}

/** alpha[i] = table[pixel alpha * 256 + channel mean] where the processor allows; gives how many it did. */
int glowAlphas (const juce::uint8* pixels, const juce::uint8* table, juce::uint8* alpha, int count) noexcept
{
#if defined(__x86_64__)
    if (useAvx2())
        return glowAlphasAvx2 (pixels, table, alpha, count);
#endif
    return 0;
}

/** above[i] and marks[i] from the tables at below[i] * 256 + above[i] where the processor allows. */
int overBlends (const juce::uint8* below, juce::uint8* above, const juce::uint8* alphaTable, const juce::uint8* marksTable,
                juce::uint8* marks, int count) noexcept
{
#if defined(__x86_64__)
    if (useAvx2())
        return overBlendsAvx2 (below, above, alphaTable, marksTable, marks, count);
#endif
    return 0;
}

/** glow[i] = colours[marks[i] & 7] | alpha[i] where the processor allows; gives how many it did. */
int glowWords (const juce::uint8* alpha, const juce::uint8* marks, const juce::uint32* colours, juce::uint32* glow, int count) noexcept
{
#if defined(__x86_64__)
    if (useAvx2())
        return glowWordsAvx2 (alpha, marks, colours, glow, count);
#endif
    return 0;
}

/** The single-precision power contrast of one value already brightened. */
juce::uint8 contrastValue (int c, float contrast) noexcept
{
    if (contrast == 0.0f)
        return (juce::uint8) c;
    const float v = (float) c / 255.0f;
    const float h = v <= 0.5f ? v : 1.0f - v;
    const float n = contrast < 0.0f ? std::pow (2.0f * h, contrast + 1.0f) * 0.5f
                                    : std::pow (2.0f * std::max (h, 0.0f), 1.0f / (1.0f - contrast)) * 0.5f;
    return (juce::uint8) sxTruncate ((v > 0.5f ? 1.0f - n : n) * 255.0f);
}

/** One channel of the glow's strong soft light: base byte b, glow byte s. */
int glowChannel (int b, int s) noexcept
{
    const float a = (float) b / 255.0f;
    const float fs = (float) s;
    const int d = clampByte (sxTruncate (a > 0.5f ? (a - 0.5f) * fs + fs : fs - (1.0f - fs / 255.0f) * 255.0f * (1.0f - 2.0f * a)));
    const float e = (float) d / 255.0f, fd = (float) d;
    return clampByte (sxTruncate (e > 0.5f ? (e - 0.5f) * fd + fd : fd - (1.0f - 2.0f * e) * ((1.0f - e) * 255.0f)));
}
} // namespace

void brightnessContrastImage (SxImageRgbaBytes& image, float amount, float brightness, float contrast) noexcept
{
    const float keep = 1.0f - finiteOrZero (amount);
    juce::uint8 bright[256], curve[256];
    buildScalingBrightnessTable (bright, brightness);
    const float c = clampContrast (contrast);
    for (int v = 0; v < 256; ++v)
    {
        // The pixel moved toward itself: only the lerp's rounding can change it.
        const int self = sxTruncateToByte ((float) v * keep + (float) v * (1.0f - keep));
        curve[v] = contrastValue (bright[self], c);
    }
    sxParallelRows (image.height, 64, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            auto* p = image.getLine (y);
            for (int x = 0; x < image.width; ++x, p += 4)
            {
                p[1] = curve[p[1]];
                p[2] = curve[p[2]];
                p[3] = curve[p[3]];
            }
        }
    });
}

void blendGlowTint (SxImageRgbaBytes& image, SxImageRgbaBytes& glow, float mix, juce::uint32 colour, float amount) noexcept
{
    if (image.width != glow.width || image.height != glow.height)
        return;
    mix = finiteOrZero (mix);
    sxParallelRows (image.height, 64, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            auto* b = image.getLine (y);
            auto* s = glow.getLine (y);
            for (int x = 0; x < image.width; ++x, b += 4, s += 4)
            {
                const auto before = wordOf (s);
                const auto mixed = makeSxColour (b[0], (juce::uint8) glowChannel (b[1], s[1]), (juce::uint8) glowChannel (b[2], s[2]),
                                                 (juce::uint8) glowChannel (b[3], s[3]));
                lerpPixel (s, mixed, (float) b[0] / 255.0f * 0.5f);
                b[1] = s[1];
                b[2] = s[2];
                b[3] = s[3];
                lerpPixel (b, before, mix);
                Pixel::tintByLightness (b, colour, amount);
            }
        }
    });
}

void addHighlightGlow (SxImageRgbaBytes& image, juce::uint32 colour, float range, float radius, float opacity)
{
    /* The glow is the colour with a varying alpha, softened by three box blurs, the twice
       blurred one laid over the once blurred one between the second and third blur. Only
       the alpha varies until that over-blend, and the blend of a colour over itself
       gives back each channel or, where its float reciprocal falls short, one level
       less. The third blur's window mean of a channel c or c - 1 is c - 1 exactly when
       the window holds one c - 1 (floor ((c N - k) / N) for 0 < k <= N). So the work
       runs on byte planes: the alphas, a table of the over-blend for every alpha pair,
       and three one-bit marks of the truncated channels spread over each window. That
       is a quarter of the memory of blurring whole colour images, with the same bytes. */
    range = finiteOrZero (range);
    const int width = image.width, height = image.height;
    SxImageAlphaByte planeA (width, height), planeB (width, height), marks (width, height);
    if (! planeA.hasPixels() || ! planeB.hasPixels() || ! marks.hasPixels())
        return;

    // The glow's alpha depends on the pixel's alpha and its channel mean alone: one
    // table of both carries the per-pixel work.
    float weight[256];
    int scaledAlpha[256];
    for (int v = 0; v < 256; ++v)
    {
        weight[v] = lightnessStep (makeSxColour (255, (juce::uint8) v, (juce::uint8) v, (juce::uint8) v), 1.0f - range, range);
        scaledAlpha[v] = sxTruncate ((float) v / 255.0f * (float) sxAlpha (colour));
    }
    std::vector<juce::uint8> glowAlpha (256 * 256 + tablePadding);
    for (int alpha = 0; alpha < 256; ++alpha)
        for (int mean = 0; mean < 256; ++mean)
            glowAlpha[(size_t) (alpha * 256 + mean)] = (juce::uint8) (sxTruncate ((float) scaledAlpha[alpha] * weight[mean]) & 255);
    sxParallelRows (height, 64, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            const auto* p = image.getLine (y);
            auto* a = planeA.getLine (y);
            for (int x = glowAlphas (p, glowAlpha.data(), a, width); x < width; ++x)
                a[x] = glowAlpha[(size_t) (p[4 * x] * 256 + (p[4 * x + 1] + p[4 * x + 2] + p[4 * x + 3]) / 3)];
        }
    });

    const float r = finiteOrZero (radius) * 0.5f + 1.0f;
    boxBlurAlpha (planeA, planeB, r); // once blurred

    // The twice blurred glow over the once blurred one, for every pair of alphas: the
    // result's alpha, and a bit per colour channel that came out one level low.
    const juce::uint32 colourBits = colour & ~0xffu;
    juce::uint8 colourBytes[4];
    std::memcpy (colourBytes, &colourBits, 4);
    std::vector<juce::uint8> overAlpha (256 * 256 + tablePadding), overMarks (256 * 256 + tablePadding);
    for (int below = 0; below < 256; ++below)
        for (int above = 0; above < 256; ++above)
        {
            const juce::uint32 belowWord = colourBits | (juce::uint32) below;
            juce::uint8 pixel[4];
            std::memcpy (pixel, &belowWord, 4);
            blendPixel (pixel, colourBits | (juce::uint32) above);
            const auto k = (size_t) below * 256 + (size_t) above;
            overAlpha[k] = pixel[0];
            overMarks[k] = (juce::uint8) ((colourBytes[1] != pixel[1] ? 1 : 0) | (colourBytes[2] != pixel[2] ? 2 : 0)
                                          | (colourBytes[3] != pixel[3] ? 4 : 0));
        }
    // The second blur hands over each finished row while it is in the cache; the once
    // blurred plane is still being read, so the over-blend lands in the twice blurred row.
    boxBlurAlphaRows (planeB, planeA, r, [&] (int y)
    {
        const auto* once = planeB.getLine (y);
        auto* twice = planeA.getLine (y);
        auto* m = marks.getLine (y);
        for (int x = overBlends (once, twice, overAlpha.data(), overMarks.data(), m, width); x < width; ++x)
        {
            const auto k = (size_t) once[x] * 256 + twice[x];
            twice[x] = overAlpha[k];
            m[x] = overMarks[k];
        }
    });

    boxBlurAlpha (planeA, planeB, r); // the third blur's alpha
    spreadMarks (marks, planeA, r >= 1.0f ? std::clamp (sxTruncate (r + 0.5f), 0, std::max (width, height)) : 0);

    // The glow's colour word for each set of marks; the alpha goes in the low byte.
    juce::uint32 markedColour[8];
    for (int m = 0; m < 8; ++m)
    {
        juce::uint8 bytes[4] = { 0, (juce::uint8) (colourBytes[1] - (m & 1)), (juce::uint8) (colourBytes[2] - ((m >> 1) & 1)),
                                 (juce::uint8) (colourBytes[3] - ((m >> 2) & 1)) };
        std::memcpy (&markedColour[m], bytes, 4);
    }
    const int opacityByte = sxTruncateToByte (std::clamp (finiteOrZero (opacity), 0.0f, 1.0f) * 255.0f);
    if (opacityByte == 0)
        return;
    sxParallelRows (height, 32, [&] (int first, int end)
    {
        std::vector<juce::uint32> glow ((size_t) width);
        std::vector<juce::uint8> coverage ((size_t) width);
        for (int y = first; y < end; ++y)
        {
            const auto* a = planeB.getLine (y);
            const auto* m = planeA.getLine (y);
            for (int x = glowWords (a, m, markedColour, glow.data(), width); x < width; ++x)
                glow[(size_t) x] = markedColour[m[x] & 7] | a[x];
            for (int x = 0; x < width; ++x)
                coverage[(size_t) x] = a[x] == 0 ? 0 : (juce::uint8) opacityByte; // nothing to lay over
            blendRowOver (image.getLine (y), reinterpret_cast<const juce::uint8*> (glow.data()), 4, coverage.data(), width);
        }
    });
}

void falloffCurveDithered (SxImageAlphaByte& image, int start, int end)
{
    const juce::int64 span = (juce::int64) end - start;
    if (span == 0)
        return;
    const auto random = getDitherRandomSource();
    for (int y = 0; y < image.height; ++y)
    {
        auto* row = image.getLine (y);
        for (int x = 0; x < image.width; ++x)
        {
            const float t = std::clamp (1.0f - (float) row[x] / (float) span, 0.0f, 1.0f);
            const float r = random();
            row[x] = (juce::uint8) clampByte (sxTruncate ((r - 0.5f) * 3.0f + (1.0f - (1.0f - t) * (1.0f - t)) * 255.0f));
        }
    }
}

void shiftPixelHue (juce::uint8* pixel, float amount) noexcept
{
    Pixel::toHsl (pixel);
    pixel[1] = (juce::uint8) (sxTruncate (finiteOrZero (amount) * 100.0f + (float) pixel[1]) & 255);
    Pixel::fromHsl (pixel);
}
