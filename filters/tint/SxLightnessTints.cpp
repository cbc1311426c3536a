/*
 * Moves pixels toward a point on a ramp from black through a colour to white, chosen by their
 * lightness. Single pixels go through shared integer mixing tables or a float lerp; a whole image
 * goes through lookup tables built for that one call. The functions that read the shared tables
 * first run the initialiser they need, so callers have no set-up to do. The last functions turn a
 * colour's lightness into a weight from 0 to 1 and touch no pixels.
 */
#include "filters/tint/SxLightnessTints.h"

#include "core/SxNumeric.h"
#include "core/SxPixelHelpers.h"
#include "imaging/SxParallel.h"
#include "imaging/SxToneBlend.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace
{
constexpr int rampSize = 766; // every sum R + G + B
constexpr int brightestDarkSum = 382; // sums above are tinted from white
constexpr float inverse255 = 0.00392156886f; // 1 / 255 in single precision, as the ramp is defined

// Each ramp stays within 0..255 only on its own side of the split: darkRamp passes 255 from sum
// 383 up, lightRamp from 382 down. A reader must pick the ramp by the sum, or the weight leaves
// the table's rows.
float darkRamp[rampSize], lightRamp[rampSize];
std::once_flag rampsBuilt;

// Row j is the weight and column i the channel value; both must be 0..255, as nothing is checked
// here.
inline int table (const juce::int32* t, int j, int i) noexcept { return (juce::uint8) t[j * 256 + i]; }

inline float finiteOrZero (float v) noexcept { return v == v ? v : 0.0f; }

void tintThroughTables (juce::uint8* pixel, juce::uint32 colour, int alpha) noexcept
{
    const auto* mul = getBlendMultiplyTable();
    const auto* inv = getBlendInverseTable();
    const int sum = pixel[1] + pixel[2] + pixel[3];
    const bool light = sum > brightestDarkSum;
    // Sum 100 gives 66.7, so w is 66 from black; sum 601 gives 109 from white. The sum is taken
    // before the loop, which overwrites the channels it came from.
    const int w = sxTruncate (light ? lightRamp[sum] : darkRamp[sum]);
    const int base = light ? 255 : 0;
    const juce::uint8 c[3] = { sxRed (colour), sxGreen (colour), sxBlue (colour) };
    for (int k = 0; k < 3; ++k)
    {
        const int tinted = (table (inv, w, base) + table (mul, w, c[k])) & 255;
        pixel[k + 1] = (juce::uint8) (table (inv, alpha, pixel[k + 1]) + table (mul, alpha, tinted));
    }
}

constexpr juce::uint32 opaqueBlack = makeSxColour (255, 0, 0, 0);
constexpr juce::uint32 opaqueWhite = 0xffffffffu;

inline juce::uint32 wordOf (const juce::uint8* p) noexcept { return makeSxColour (p[0], p[1], p[2], p[3]); }

/** Base moved toward the colour by t, with the given alpha. */
inline juce::uint32 tintedBase (juce::uint32 base, juce::uint32 colour, float t, juce::uint8 alpha) noexcept
{
    juce::uint8 tinted[4] = { sxAlpha (base), sxRed (base), sxGreen (base), sxBlue (base) };
    lerpPixel (tinted, colour, t);
    // Set after the lerp, so the caller's alpha wins whatever the lerp left in that byte.
    tinted[0] = alpha;
    return wordOf (tinted);
}

inline float smoothStep (float t) noexcept { return (3.0f - 2.0f * t) * t * t; }
} // namespace

void initBlendTablesFloat()
{
    initBlendTables();
    // Threads arriving during the first build wait here until both ramps are filled.
    std::call_once (rampsBuilt, []
    {
        for (int s = 0; s < rampSize; ++s)
        {
            const float e = (float) s / 765.0f;
            darkRamp[s] = e * 2.0f * 255.0f;
            lightRamp[s] = (1.0f - (e - 0.5f) * 2.0f) * 255.0f;
        }
    });
}

void tintPixelByLightness (juce::uint8* pixel, juce::uint32 colour) noexcept
{
    initBlendTablesFloat();
    tintThroughTables (pixel, colour, sxAlpha (colour));
    pixel[0] = 255;
}

void tintPixelByLightnessScaled (juce::uint8* pixel, juce::uint32 colour, float amount) noexcept
{
    initBlendTablesFloat();
    if (sxAlpha (colour) == 0)
        return;
    // The product wraps rather than saturates: alpha 200 with amount 2 gives 400, kept as 144. The
    // mask also keeps the row index within the tables.
    const int alpha = sxTruncate ((float) sxAlpha (colour) * finiteOrZero (amount)) & 255;
    tintThroughTables (pixel, colour, alpha);
}

void blendPixelWithTablesScaled (juce::uint8* pixel, const juce::uint8* colourPixel, int weight) noexcept
{
    initBlendTables();
    const auto* mul = getBlendMultiplyTable();
    const auto* inv = getBlendInverseTable();
    // The largest result is (255 * 255) >> 8 = 254, so even full weight and alpha stop one step
    // short of row 255.
    const int w = (std::clamp (weight, 0, 255) * colourPixel[0]) >> 8;
    for (int k = 1; k < 4; ++k)
        pixel[k] = (juce::uint8) (table (inv, w, pixel[k]) + table (mul, w, colourPixel[k]));
}

void Pixel::tintByLightness (juce::uint8* pixel, juce::uint32 colour, float amount) noexcept
{
    const float e = (float) (pixel[1] + pixel[2] + pixel[3]) / 765.0f;
    const bool dark = e <= 0.5f;
    // Channels 30, 60, 90 give e = 0.235, so the target is black moved 0.47 of the way to the
    // colour. The target carries the pixel's own alpha, so the lerp below has no other alpha to
    // move toward.
    const auto tinted = tintedBase (dark ? opaqueBlack : opaqueWhite, colour, dark ? 2.0f * e : 1.0f - (e - 0.5f) * 2.0f, pixel[0]);
    lerpPixel (pixel, tinted, finiteOrZero (amount));
}

void tintShadows (SxImageRgbaBytes& image, juce::uint32 colour, float amount) noexcept
{
    amount = finiteOrZero (amount);
    const float keep = 1.0f - amount;
    // The target depends on trunc (S / 3) alone, so every result byte is a function of
    // (channel mean, channel value): one 256 x 256 table per colour channel, filled by
    // the same float lerp as lerpPixel.
    std::vector<juce::uint8> tables ((size_t) 3 * 256 * 256);
    juce::uint8 alphaTable[256];
    for (int v = 0; v < 256; ++v)
    {
        // Mean 0 gives the full colour and mean 255 gives white. The target is scaled by amount
        // once here, leaving one addition and one product per table entry.
        const auto t = tintedBase (opaqueWhite, colour, 1.0f - (float) v * inverse255, 0);
        const float target[3] = { (float) sxRed (t) * amount, (float) sxGreen (t) * amount, (float) sxBlue (t) * amount };
        for (int k = 0; k < 3; ++k)
            for (int p = 0; p < 256; ++p)
                tables[((size_t) k * 256 + (size_t) v) * 256 + (size_t) p] = sxTruncateToByte (target[k] + (float) p * keep);
        // Alpha is lerped toward itself instead of copied, so that it gets the same float rounding
        // as a per-pixel lerp.
        alphaTable[v] = sxTruncateToByte ((float) v * amount + (float) v * keep);
    }
    const auto* red = tables.data();
    const auto* green = red + 256 * 256;
    const auto* blue = green + 256 * 256;
    sxParallelRows (image.height, 64, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            auto* p = image.getLine (y);
            for (int x = 0; x < image.width; ++x, p += 4)
            {
                // Must be read before the writes below change the channels. Channels 30, 60, 90
                // have mean 60, so the row starts at 15360. The tables are only read here, so rows
                // can run in parallel.
                const int row = ((p[1] + p[2] + p[3]) / 3) * 256;
                p[0] = alphaTable[p[0]];
                p[1] = red[row + p[1]];
                p[2] = green[row + p[2]];
                p[3] = blue[row + p[3]];
            }
        }
    });
}

float averageLightness (juce::uint32 colour) noexcept
{
    // The integer division comes first, so 10, 10, 11 counts as 10 and results fall on steps of
    // 1/255.
    return (float) ((sxRed (colour) + sxGreen (colour) + sxBlue (colour)) / 3) / 255.0f;
}

float lightnessBand (juce::uint32 colour, float low, float high) noexcept
{
    const float d = averageLightness (colour);
    // Also rejects NaN bounds and low >= high, so half is above 0 in the divisions below. With
    // 0.2..0.6, a lightness of 0.3 gives t = 0.5 and weight 0.5.
    if (! (high > d && low < d))
        return 0.0f;
    const float half = (high - low) * 0.5f;
    if (d - low > half)
        return 1.0f - smoothStep ((d - low - half) / half);
    return smoothStep ((d - low) / half);
}

float lightnessStep (juce::uint32 colour, float edge, float width) noexcept
{
    const float d = averageLightness (colour);
    if (edge <= d)
        return 1.0f;
    // Passing this test means width is above 0, so the division is defined; a width of 0 makes a
    // hard step at edge.
    if (! (d > edge - width))
        return 0.0f;
    return 1.0f - smoothStep ((edge - d) / width);
}
