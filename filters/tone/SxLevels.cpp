/*
 * Remaps image values through a 256-entry levels table, finds automatic black and white points,
 * and builds masks from pixel brightness. autoLevels runs the whole chain: a thumbnail's histogram
 * gives the two points, their distance gives the gamma setting, and levels builds one table and
 * applies it to the region. The band masks stand apart: bandMask walks the pixels and each caller
 * supplies only the weight for a brightness.
 */
#include "filters/tone/SxLevels.h"

#include "core/SxNumeric.h"
#include "imaging/SxImageGeometry.h"
#include "imaging/SxPixelArea.h"

#include <algorithm>
#include <cmath>

std::array<juce::uint8, 256> makeLevelsTable (int black, int white, float gammaSetting, float amount) noexcept
{
    const float s = gammaSetting == gammaSetting ? gammaSetting : 0.5f;
    // 0.5 gives exponent 1, a linear ramp; 0.6 gives 0.11 * 15 + 1 = 2.65, which darkens the
    // middle values.
    const float e = std::max (0.0f, s > 0.5f ? (s - 0.49f) * 15.0f + 1.0f : s + 0.5f);
    const float a = amount == amount ? std::clamp (amount, 0.0f, 1.0f) : 1.0f;
    const double span = (double) ((float) white / 255.0f - (float) black / 255.0f);

    std::array<juce::uint8, 256> table {};
    for (int i = 0; i < 256; ++i)
    {
        int entry;
        // With both ends tested first, the division runs only for black < i < white, where span is
        // positive; equal or crossed points never reach it.
        if (i >= white)
            entry = 255;
        else if (i <= black)
            entry = 0;
        else
        {
            // Black 50 and white 200 give span 0.588, so i = 125 becomes 75 / 0.588, truncated to
            // 127.
            entry = std::clamp (sxTruncate ((double) (i - black) / span), 0, 255);
            // A power of 0 would turn each entry into 255, so exponent 0 keeps the linear value.
            if (e != 0.0f)
                entry = sxTruncateToByte (std::pow ((float) entry / 255.0f, e) * 255.0f);
        }
        // Amount 0.5 mixes i = 100 and entry 50 to 75.
        if (a != 1.0f)
            entry = sxTruncateToByte ((1.0f - a) * (float) i + (float) entry * a);
        table[(size_t) i] = (juce::uint8) entry;
    }
    return table;
}

void levels (SxImageRgbaBytes& image, int black, int white, float gammaSetting, float amount, const SxRectF* region) noexcept
{
    if (! image.hasPixels())
        return;
    const auto table = makeLevelsTable (black, white, gammaSetting, amount);
    const auto area = SxPixelArea::ofRegion (region, image.width, image.height);
    for (int y = area.top; y <= area.bottom; ++y)
    {
        auto* p = image.getLine (y);
        for (int x = area.left; x <= area.right; ++x)
            if (p[4 * x] != 0)
            {
                p[4 * x + 1] = table[p[4 * x + 1]];
                p[4 * x + 2] = table[p[4 * x + 2]];
                p[4 * x + 3] = table[p[4 * x + 3]];
            }
    }
}

void levels (SxImageAlphaByte& image, int black, int white, float gammaSetting, float amount, const SxRectF* region) noexcept
{
    if (! image.hasPixels())
        return;
    auto table = makeLevelsTable (black, white, gammaSetting, amount);
    table[0] = 0; // zero stays zero: empty mask stays empty
    const auto area = SxPixelArea::ofRegion (region, image.width, image.height);
    for (int y = area.top; y <= area.bottom; ++y)
    {
        auto* p = image.getLine (y);
        for (int x = area.left; x <= area.right; ++x)
            p[x] = table[p[x]];
    }
}

std::array<int, 256> lumaHistogram (const SxImageRgbaBytes& image)
{
    std::array<int, 256> bins {};
    if (! image.hasPixels())
        return bins;

    constexpr int side = 100;
    SxImageRgbaBytes thumbnail (side, side);
    if (! thumbnail.hasPixels())
        return bins;
    drawScaled (thumbnail, image, SxRectF { 0.0f, 0.0f, (float) image.width - 1.0f, (float) image.height - 1.0f },
                SxRectF { 0.0f, 0.0f, (float) side - 1.0f, (float) side - 1.0f }, 0);

    int counted = 0;
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y)
        {
            const auto* p = thumbnail.getLine (y) + 4 * x;
            if (p[0] == 0)
                continue;
            // The sum is at most 765, so the index stays within 0..255.
            ++bins[(size_t) (int) ((float) (p[3] + p[2] + p[1]) / 3.0f)];
            ++counted;
        }

    // With 2500 visible samples, a bin of 10 becomes 10 * 10000 / 2500 = 40. Integer division can
    // leave the total slightly under 10000.
    if (counted > 0 && counted < side * side)
        for (auto& b : bins)
            b = (int) ((long long) b * side * side / counted);
    return bins;
}

SxLevelsPoints autoLevelsPoints (const std::array<int, 256>& h) noexcept
{
    constexpr int enough = 10; // samples of the 10 000 that make a bin count
    // If bins 40 to 200 hold more than 10 samples each and the rest none, the points are 39 and
    // 201.
    int white = 0;
    for (int n = 255; n >= 0; --n)
        if (h[(size_t) n] > enough)
        {
            white = std::min (255, n + 1);
            break;
        }
    int black = 255;
    for (int n = 0; n < 256; ++n)
        if (h[(size_t) n] >= enough)
        {
            black = std::max (0, n - 1);
            break;
        }
    return { black, white };
}

void autoLevels (SxImageRgbaBytes& image, float amount, const SxRectF* region)
{
    const auto points = autoLevelsPoints (lumaHistogram (image));
    // The spread is at most 255, so the setting stays at or below 0.5 and the exponent at or below
    // 1: the gamma lifts or keeps midtones, never darkens them.
    levels (image, points.black, points.white, (float) (points.white - points.black) * 0.5f / 255.0f, amount, region);
}

namespace
{
template <typename Weight>
void bandMask (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, Weight&& weight) noexcept
{
    if (! image.hasPixels() || ! mask.hasPixels() || image.width != mask.width || image.height != mask.height)
        return;
    for (int y = 0; y < image.height; ++y)
    {
        const auto* p = image.getLine (y);
        auto* m = mask.getLine (y);
        for (int x = 0; x < image.width; ++x, p += 4)
        {
            const int e = (juce::uint8) (int) ((float) (p[1] + p[3] + p[2]) / 3.0f);
            m[x] = sxTruncateToByte (std::clamp (weight (e), 0.0f, 1.0f) * 255.0f);
        }
    }
}

float ramp (int e, int edge, int softness) noexcept
{
    // Edge 100, softness 20 and e = 90 give 0.5, stored as 127. Callers must rule out softness 0.
    return 1.0f - (float) std::abs (e - edge) / (float) softness;
}
} // namespace

void lumaBandMask (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, int low, int high, int softness) noexcept
{
    bandMask (image, mask, [=] (int e)
    {
        if (low <= e && e <= high)
            return 1.0f;
        // These strict bounds can hold only for a positive softness, so ramp never divides by 0.
        if (low - softness < e && e < low)
            return ramp (e, low, softness);
        if (high < e && e < high + softness)
            return ramp (e, high, softness);
        return 0.0f;
    });
}

void lumaBandMaskUpper (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, int low, int high, int softness) noexcept
{
    bandMask (image, mask, [=] (int e)
    {
        if (low <= e && e < high)
            return 1.0f;
        // Values below low land here too and use their distance to high: with high 200 and
        // softness 220, e = 90 gives 0.5. A negative ramp is clamped to 0 in bandMask.
        if (e < high + softness && softness > 0)
            return ramp (e, high, softness);
        return 0.0f;
    });
}
