/*
 * Shifts red, green and blue by seeded offsets, each weighted by the channel's own value. An
 * offset is fixed per channel, so makeCurves can put the whole effect into three tables, which
 * serve both the curve export and the image version. The single-pixel version computes its three
 * values directly through the same two helpers, so it agrees with the tables.
 */
#include "filters/tint/SxColourJitter.h"

#include "core/SxNumeric.h"
#include "imaging/SxParallel.h"
#include "imaging/SxRandom.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double singlePrecisionPi = 3.1415927410125732; // pi as a float, as the weight has always used

/** 0 at 0, ~1 at 127 and 128, ~2e-15 at 255. */
double jitterWeight (int v) noexcept
{
    // Two half cosines meet in the middle: the weight climbs to about 0.5 at 64 and 1 at 127, then
    // falls the same way.
    if (v <= 127)
        return (1.0 - std::cos ((double) ((float) v / 128.0f) * singlePrecisionPi)) / 2.0;
    return 1.0 - (1.0 - std::cos ((double) ((float) (v - 127) / 128.0f) * singlePrecisionPi)) / 2.0;
}

float offsetFor (int channel, int seed, float amount)
{
    const float a = amount == amount ? amount : 0.0f;
    // A random value of 1 with amount 1 gives 0.35 * 128 = 44.8.
    return (randomForCoordinate ((juce::uint32) channel, (juce::uint32) seed) * 0.7f - 0.35f) * (a * 128.0f);
}

juce::uint8 jittered (int v, float offset) noexcept
{
    // With offset 44.8, the value 64 has weight 0.5 and becomes 86.4, cut to 86. The clamp must
    // come before the cast, which would wrap a sum outside 0..255.
    return (juce::uint8) std::clamp (sxTruncate ((double) offset * jitterWeight (v) + v), 0, 255);
}

struct Curves
{
    juce::uint8 table[3][256];
};

Curves makeCurves (int seed, float r, float g, float b)
{
    Curves c;
    const float amounts[3] = { r, g, b };
    for (int k = 0; k < 3; ++k)
    {
        const float offset = offsetFor (k, seed, amounts[k]);
        for (int v = 0; v < 256; ++v)
            c.table[k][v] = jittered (v, offset);
    }
    return c;
}
} // namespace

void buildJitterCurves (int seed, float amountRed, float amountGreen, float amountBlue, std::vector<juce::uint8>& red,
                        std::vector<juce::uint8>& green, std::vector<juce::uint8>& blue)
{
    const auto curves = makeCurves (seed, amountRed, amountGreen, amountBlue);
    std::vector<juce::uint8>* out[3] = { &red, &green, &blue };
    for (int k = 0; k < 3; ++k)
        out[k]->assign (curves.table[k], curves.table[k] + 256);
}

void jitterPixelColour (juce::uint8* pixel, int seed, float amountRed, float amountGreen, float amountBlue)
{
    const float amounts[3] = { amountRed, amountGreen, amountBlue };
    // Colour starts at byte 1, after alpha, while the draw uses channel numbers 0 to 2 just as
    // makeCurves does.
    for (int k = 0; k < 3; ++k)
        pixel[k + 1] = jittered (pixel[k + 1], offsetFor (k, seed, amounts[k]));
}

void jitterImageColours (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, int seed, float amountRed,
                         float amountGreen, float amountBlue)
{
    // The new value depends on the old one alone, so three tables carry the whole curve.
    const auto curves = makeCurves (seed, amountRed, amountGreen, amountBlue);
    // Columns from here on lie outside the source or the destination and must not be read from the
    // source.
    const int shared = std::min (destination.width, source.width);
    sxParallelRows (destination.height, 64, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            auto* out = destination.getLine (y);
            const bool sourceRow = y < source.height;
            const auto* in = sourceRow ? source.getLine (y) : nullptr;
            for (int x = 0; x < destination.width; ++x, out += 4)
            {
                // Outside the source the colour index is 0, whose weight is 0, so those pixels
                // come out as transparent black.
                const bool inside = sourceRow && x < shared;
                const juce::uint8* p = inside ? in + 4 * x : nullptr;
                out[0] = inside ? p[0] : 0;
                // Each channel is read just before it is written at the same position, so source
                // and destination may be the same image.
                for (int k = 0; k < 3; ++k)
                    out[k + 1] = curves.table[k][inside ? p[k + 1] : 0];
            }
        }
    });
}
