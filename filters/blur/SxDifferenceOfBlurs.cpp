// Difference of two Gaussian blurs of a mask.
#include "filters/blur/SxDifferenceOfBlurs.h"

#include "core/SxNumeric.h"
#include "filters/blur/SxBlurVariants.h"

#include <cmath>

void differenceOfBlursAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius) noexcept
{
    if (source.pixels == nullptr || destination.pixels == nullptr || source.width != destination.width
        || source.height != destination.height)
        return;

    constexpr int smallest = 1, largest = 20, wider = 2;
    SxImageAlphaByte wide (source), narrow (source);
    if (wide.pixels == nullptr || narrow.pixels == nullptr)
        return;
    gaussianBlurAlpha (wide, juce::jlimit (smallest, largest, sxTruncate (radius + (float) wider)));
    gaussianBlurAlpha (narrow, juce::jlimit (smallest, largest, sxTruncate (radius)));

    int largestDifference = 0;
    for (int y = 0; y < source.height; ++y)
    {
        const auto* n = narrow.getLine (y);
        const auto* w = wide.getLine (y);
        auto* out = destination.getLine (y);
        for (int x = 0; x < source.width; ++x)
        {
            out[x] = (juce::uint8) std::max (0, n[x] - w[x]);
            largestDifference = std::max (largestDifference, (int) out[x]);
        }
    }

    if (largestDifference == 0)
        return;
    const double stretch = (double) (255.0f / (float) largestDifference);
    for (int y = 0; y < source.height; ++y)
    {
        auto* out = destination.getLine (y);
        for (int x = 0; x < source.width; ++x)
            out[x] = (juce::uint8) (int) (out[x] * stretch);
    }
}
