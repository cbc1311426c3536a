#include "filters/tone/SxBlendModes.h"

#include "filters/tone/SxBlendKernels.h"
#include "imaging/SxPixelArea.h"

#include <algorithm>

namespace
{
/** The region within the size of every image given. */
template <typename... Images>
SxPixelArea blendArea (const SxRectF* region, const SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const Images&... others) noexcept
{
    if (! d.hasPixels() || ! a.hasPixels() || (! others.hasPixels() || ...))
        return {};
    const auto area = SxPixelArea::ofRegion (region, a.width, a.height);
    int right = std::min (area.right, d.width - 1), bottom = std::min (area.bottom, d.height - 1);
    ((right = std::min (right, others.width - 1), bottom = std::min (bottom, others.height - 1)), ...);
    return { area.left, area.top, right, bottom };
}
} // namespace

void overlayBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, const SxRectF* region) noexcept
{
    if (! b.hasPixels())
        return;
    const auto area = blendArea (region, destination, a);
    const bool sameSize = b.width == a.width && b.height == a.height;
    for (int y = area.top; y <= area.bottom; ++y)
    {
        const auto* pa = a.getLine (y);
        auto* pd = destination.getLine (y);
        const int by = sameSize ? y : (int) ((float) y * (float) b.height / (float) a.height);
        const auto* rowB = b.getLine (std::min (by, b.height - 1));
        for (int x = area.left; x <= area.right; ++x)
        {
            const int bx = sameSize ? x : std::min ((int) ((float) x * (float) b.width / (float) a.width), b.width - 1);
            const auto* p = pa + 4 * x;
            const auto* q = rowB + 4 * bx;
            const auto alpha = (juce::uint8) (int) ((float) (p[0] * q[0]) / 255.0f);
            blendPixel (pd + 4 * x, makeSxColour (alpha, (juce::uint8) overlayChannel (p[1], q[1]),
                                                  (juce::uint8) overlayChannel (p[2], q[2]),
                                                  (juce::uint8) overlayChannel (p[3], q[3])));
        }
    }
}

void softLightBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, const SxRectF* region) noexcept
{
    const auto area = blendArea (region, destination, a, b);
    for (int y = area.top; y <= area.bottom; ++y)
    {
        const auto* pa = a.getLine (y);
        const auto* pb = b.getLine (y);
        auto* pd = destination.getLine (y);
        for (int x = area.left; x <= area.right; ++x)
        {
            const auto* p = pa + 4 * x;
            const auto* q = pb + 4 * x;
            const juce::uint32 original = pixelWord (p);
            const float towardsA = 1.0f - (float) q[0] / 255.0f;
            const juce::uint8 mixed[4] = { p[0], (juce::uint8) softLightChannel (p[1], q[1]),
                                           (juce::uint8) softLightChannel (p[2], q[2]), (juce::uint8) softLightChannel (p[3], q[3]) };
            auto* out = pd + 4 * x;
            std::copy (mixed, mixed + 4, out);
            lerpPixel (out, original, towardsA);
        }
    }
}
