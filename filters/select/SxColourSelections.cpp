/*
 * Marks pixels in a byte mask by how near their colour lies to a given one, by hue, or by
 * connection to a seed pixel. The first four selections judge each pixel alone: three run a small
 * per-pixel function through forEachPixel, and the Lab one converts the image and hands over to
 * selectColourRangeLab. The soft flood instead gives fillOpenRuns a rule object that says which
 * pixels are still open and writes them. Both rules close a pixel by filling it, so the mask is at
 * once the result and the record of where the fill has been.
 */
#include "filters/select/SxColourSelections.h"

#include "core/SxImageRgbaFloat.h"
#include "core/SxNumeric.h"
#include "core/SxPixelHelpers.h"
#include "filters/colour/SxColourModels.h"
#include "filters/regions/SxRunFill.h"
#include "imaging/SxColourSpaces.h"
#include "imaging/SxGeometry.h"
#include "imaging/SxParallel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
bool sameSize (const SxImageRgbaBytes& image, const SxImageAlphaByte& mask) noexcept
{
    // The hasPixels test also turns away an empty mask whose size matches an empty image.
    return image.width == mask.width && image.height == mask.height && mask.hasPixels();
}

void fillMask (SxImageAlphaByte& mask, juce::uint8 value) noexcept
{
    for (int y = 0; y < mask.height; ++y)
        std::fill_n (mask.getLine (y), (size_t) mask.width, value);
}

int hueOf (int r, int g, int b) noexcept
{
    // rgbToHsvInt works in place: the three arguments come back as hue, saturation and value, so r
    // now holds the hue.
    rgbToHsvInt (r, g, b);
    return r;
}

// Takes the shortest way round the circle: for 350 and 10, d is 340, d - 360 is -20 and d + 360 is
// 700, so the distance is 20. Only one turn is tried each way. The wide type keeps the subtraction
// from overflowing when a caller's hue is near the limits of int.
long long hueDistance (long long a, long long b) noexcept
{
    const long long d = a - b;
    return std::min ({ std::llabs (d), std::llabs (d - 360), std::llabs (d + 360) });
}

constexpr int minimumSaturation = 50; // greys carry no hue worth matching
constexpr float zeroTolerance = 0.0001f; // stands in for 0, which would divide by zero

/** The soft flood's open pixels: those whose mask value is below their level. */
template <class Level>
struct LevelRule
{
    const juce::uint8* pixels;
    juce::uint8* mask;
    Level level;

    // The comparison is strict, so a level of 0 is never open, and a pixel that fill has set to
    // its own level is closed from then on.
    bool open (size_t i) const noexcept { return (int) mask[i] < level (pixels + 4 * i); }
    unsigned openBits (size_t i) const noexcept
    {
        return openBitsOneByOne (*this, i);
    }
    void fill (size_t i, int count) noexcept
    {
        for (int j = 0; j < count; ++j)
            mask[i + (size_t) j] = (juce::uint8) level (pixels + 4 * (i + (size_t) j));
    }
};

/** The same with zero tolerances: pixels of the seed's colour whose mask is below 255. */
class SeedColourRule
{
public:
    SeedColourRule (const juce::uint32* p, juce::uint8* m, juce::uint32 seed) noexcept : pixels (p), mask (m), seedWord (seed) {}

    // A mask value of 255 closes a pixel even when its colour matches, so areas already fully
    // selected stop the fill.
    bool open (size_t i) const noexcept { return pixels[i] == seedWord && mask[i] != 255; }
    unsigned openBits (size_t i) const noexcept
    {
#if defined(__SSE2__)
        const auto seed = _mm_set1_epi32 ((int) seedWord);
        // Compares four pixels at once; a match gives a lane of all ones, which is -1. Sixteen
        // pixels and sixteen mask bytes must be readable from i on.
        const auto same = [&] (size_t at) { return _mm_cmpeq_epi32 (_mm_loadu_si128 ((const __m128i*) (pixels + at)), seed); };
        // The signed packs keep -1 and 0 as they are, so sixteen 32-bit results shrink to sixteen
        // bytes in pixel order.
        const auto colour = _mm_packs_epi16 (_mm_packs_epi32 (same (i), same (i + 4)), _mm_packs_epi32 (same (i + 8), same (i + 12)));
        const auto full = _mm_cmpeq_epi8 (_mm_loadu_si128 ((const __m128i*) (mask + i)), _mm_set1_epi8 ((char) -1));
        // Drops the matches whose mask is already 255. Bit k of the result stands for pixel i + k.
        return (unsigned) _mm_movemask_epi8 (_mm_andnot_si128 (full, colour));
#else
        return openBitsOneByOne (*this, i);
#endif
    }
    void fill (size_t i, int count) noexcept { std::fill_n (mask + i, (size_t) count, (juce::uint8) 255); }

private:
    const juce::uint32* pixels;
    juce::uint8* mask;
    juce::uint32 seedWord;
};

template <class PerPixel>
void forEachPixel (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, PerPixel&& perPixel)
{
    // perPixel runs on several threads at once, so it may write only the mask byte it is given and
    // must treat what it captures as read-only.
    sxParallelRows (image.height, 64, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            const auto* p = image.getLine (y);
            auto* m = mask.getLine (y);
            for (int x = 0; x < image.width; ++x, p += 4)
                perPixel (p, m[x]);
        }
    });
}
} // namespace

void selectByColourTolerance (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, juce::uint32 colour, int tolerance,
                              juce::uint8 value)
{
    if (! sameSize (image, mask))
        return;
    fillMask (mask, (juce::uint8) (255 - value));
    const int t = std::max (tolerance, 0);
    forEachPixel (image, mask, [&] (const juce::uint8* p, juce::uint8& m)
    {
        const int d = std::max ({ std::abs (p[1] - sxRed (colour)), std::abs (p[2] - sxGreen (colour)), std::abs (p[3] - sxBlue (colour)) });
        // The test is strict: tolerance 0 takes nothing, not even the exact colour, and tolerance
        // 1 takes the exact colour alone.
        if (d < t)
            m = value;
    });
}

void selectHueRange (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, int hue, int tolerance, juce::uint8 value)
{
    if (! sameSize (image, mask))
        return;
    // Hue distances of values in 0..359 reach at most 180, so a tolerance above 180 leaves
    // saturation as the only test.
    const long long t = std::max (tolerance, 0);
    forEachPixel (image, mask, [&] (const juce::uint8* p, juce::uint8& m)
    {
        int h = p[1], s = p[2], v = p[3];
        rgbToHsvInt (h, s, v);
        if (hueDistance (h, hue) < t && s > minimumSaturation)
            m = value;
    });
}

void selectByHueList (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, std::vector<juce::uint32> colours,
                      int hueTolerance, int lightnessLimit, juce::uint8 value)
{
    if (! sameSize (image, mask))
        return;
    fillMask (mask, (juce::uint8) (255 - value));
    // The hues of the list are worked out once here rather than again for each pixel.
    std::vector<int> hues;
    for (auto c : colours)
        hues.push_back (hueOf (sxRed (c), sxGreen (c), sxBlue (c)));
    const long long t = std::max (hueTolerance, 0);
    const float limit = (float) lightnessLimit;
    forEachPixel (image, mask, [&] (const juce::uint8* p, juce::uint8& m)
    {
        // The mean divided by 255 lies in 0..1 and the limit is a whole number: 0 or less passes
        // nothing, 1 passes all but a mean of 255, and 2 or more passes everything.
        if (! (limit > (float) ((p[1] + p[2] + p[3]) / 3) / 255.0f))
            return;
        const int h = hueOf (p[1], p[2], p[3]);
        for (int c : hues)
            if (hueDistance (h, c) < t)
            {
                m = value;
                return;
            }
    });
}

void selectColourRangeLabRgba (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, std::vector<juce::uint32> colours,
                               float distance)
{
    if (! sameSize (image, mask))
        return;
    SxImageRgbaFloat lab (image.width, image.height);
    toLab (image, lab);
    // A NaN distance is unequal to itself and becomes 0.
    selectColourRangeLab (lab, mask, colours, distance == distance ? std::max (distance, 0.0f) : 0.0f);
}

void softFloodSelect (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, float seedX, float seedY, int toleranceRed,
                      int toleranceGreen, int toleranceBlue, int toleranceAlpha)
{
    if (! sameSize (image, mask))
        return;
    const int sx = sxTruncate (seedX), sy = sxTruncate (seedY);
    if (! image.isInside (sx, sy))
        return;

    // Distance tables in the order the levels have always summed them: green, red, blue, alpha.
    const auto* seed = image.getLine (sy) + 4 * sx;
    // Indexed by byte position in the pixel: alpha, red, green, blue. Each entry is the squared,
    // tolerance-scaled difference from the seed. With a tolerance of 40, a difference of 20 gives
    // 0.25.
    float table[4][256];
    const int tolerances[4] = { toleranceAlpha, toleranceRed, toleranceGreen, toleranceBlue };
    for (int c = 0; c < 4; ++c)
    {
        const float t = (float) std::max (tolerances[c], 0);
        // With a zero tolerance a difference of 1 already scores about 1e8, so that channel has to
        // match the seed exactly while the others may still vary.
        const float divisor = t == 0.0f ? zeroTolerance : t;
        for (int v = 0; v < 256; ++v)
            table[c][v] = square (((float) v - (float) seed[c]) / divisor);
    }
    juce::uint32 seedWord;
    std::memcpy (&seedWord, seed, 4);

    // A pixel is raised at most once, to its level, when its mask value is below the
    // level; a raised pixel is closed. So the raised pixels are the open ones connected
    // to the seed, found by the run fill.
    if (std::max ({ toleranceRed, toleranceGreen, toleranceBlue, toleranceAlpha }) <= 0)
    {
        // Every other colour lies at a distance of at least 1 / zeroTolerance: only the
        // seed's own colour (level 255) is taken.
        SeedColourRule rule (image.pixels, mask.pixels, seedWord);
        fillOpenRuns (rule, image.width, image.height, sx, sy);
        return;
    }

    const auto level = [&table, seedWord] (const juce::uint8* p) noexcept
    {
        juce::uint32 word;
        std::memcpy (&word, p, 4);
        // Comparing whole words skips the sum and the root for the seed's colour, where the
        // formula would give 255 as well.
        if (word == seedWord)
            return 255; // the seed's own colour is at distance 0
        // Float addition rounds at each step, so another order could shift a level by one.
        const float sum = table[2][p[2]] + table[1][p[1]] + table[3][p[3]] + table[0][p[0]];
        if (sum >= 1.0f)
            return 0; // dist >= 1: far pixels are never taken (and need no square root)
        const float dist = std::sqrt (sum);
        // A sum of 0.25 gives a distance of 0.5 and 255 - 127.5, cut to 127.
        return dist >= 1.0f ? 0 : sxTruncate (255.0f - dist * 255.0f);
    };
    // The rule reaches pixels and mask through one running index, which relies on rows that follow
    // each other without padding. The level function holds the table by reference, so the rule
    // must not outlive this call.
    LevelRule<decltype (level)> rule { image.getLine (0), mask.pixels, level };
    fillOpenRuns (rule, image.width, image.height, sx, sy);
}
