/*
 * Combines two alpha masks byte by byte into a destination, with one shared loop and a small
 * integer or float formula per blend mode. Each public function picks an area and a formula; the
 * loop cuts the area to what all three images share.
 */
#include "SxAlphaBlends.h"

#include "SxBlendKernels.h"

#include "imaging/SxPixelArea.h"

#include <algorithm>
#include <cmath>

namespace
{
template <typename Formula>
void blendBytes (SxImageAlphaByte& destination, const SxImageAlphaByte& a, const SxImageAlphaByte& b,
                 SxPixelArea area, Formula formula) noexcept
{
    // Right and bottom are inclusive, hence width - 1 and height - 1. Left and top are not
    // clamped, so the area must bring them in at 0 or more; an empty overlap runs no iterations.
    area.right = std::min ({ area.right, destination.width - 1, a.width - 1, b.width - 1 });
    area.bottom = std::min ({ area.bottom, destination.height - 1, a.height - 1, b.height - 1 });

    for (int y = area.top; y <= area.bottom; ++y)
    {
        const auto* ra = a.getLine (y);
        const auto* rb = b.getLine (y);
        auto* rd = destination.getLine (y);

        // All three inputs are read at x before x is written, so the destination may also be a or
        // b.
        for (int x = area.left; x <= area.right; ++x)
            rd[x] = (juce::uint8) formula (ra[x], rb[x], rd[x]);
    }
}

SxPixelArea wholeOf (const SxImageAlphaByte& image) noexcept
{
    return SxPixelArea::whole (image.width, image.height);
}
} // namespace

void screenAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& a, const SxImageAlphaByte& b) noexcept
{
    blendBytes (destination, a, b, wholeOf (a), [] (int va, int vb, int) {
        return (int) (255.0f - (float) ((255 - vb) * (255 - va)) / 255.0f);
    });
}

void hardLightAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& a, const SxImageAlphaByte& b) noexcept
{
    // Hard light is overlay with its two layers swapped, hence the reversed arguments.
    blendBytes (destination, a, b, wholeOf (a), [] (int va, int vb, int) { return overlayChannel (vb, va); });
}

void overlayAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& a, const SxImageAlphaByte& b, const SxRectF* region) noexcept
{
    blendBytes (destination, a, b, SxPixelArea::ofRegion (region, a.width, a.height),
                [] (int va, int vb, int) { return halfScaleOverlayChannel (va, vb); });
}

void multiplyAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& a, const SxImageAlphaByte& b) noexcept
{
    // The shift divides by 256, so 255 with 255 gives 254, not 255.
    blendBytes (destination, a, b, wholeOf (a), [] (int va, int vb, int) { return (va * vb) >> 8; });
}

void lightenScaled (SxImageAlphaByte& destination, const SxImageAlphaByte& a, const SxImageAlphaByte& b, float factor) noexcept
{
    // A NaN factor would make the cast below undefined; it counts as 0.
    const float x = std::isnan (factor) ? 0.0f : factor;

    blendBytes (destination, a, b, wholeOf (destination), [x] (int va, int vb, int vd) {
        // Scales b to 0..256, so b = 255 replaces the destination fully and b = 0 keeps it.
        const int d = (int) ((float) vb / 255.0f * 256.0f);
        const int c = (int) std::min (255.0f, std::max ((float) va, (float) vb * x));
        // With a = 40, b = 128, factor 1.5 and destination 60, d is 128 and c is 192, giving 32383
        // >> 8 = 126.
        return std::min (255, ((256 - d) * vd + d * c + 127) >> 8);
    });
}
