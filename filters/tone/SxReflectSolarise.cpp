/*
 * Combines or folds colour bytes pixel by pixel with integer arithmetic, carrying alpha over
 * unchanged. Both functions clip to the smallest width and height among their images and leave
 * destination pixels outside that area alone.
 */
#include "SxReflectSolarise.h"

#include <algorithm>

void reflectBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& blend, const SxImageRgbaBytes& base) noexcept
{
    const int w = std::min ({ destination.width, blend.width, base.width });
    const int h = std::min ({ destination.height, blend.height, base.height });

    for (int y = 0; y < h; ++y)
    {
        const auto* a = blend.getLine (y);
        const auto* b = base.getLine (y);
        auto* d = destination.getLine (y);

        for (int x = 0; x < w; ++x, a += 4, b += 4, d += 4)
        {
            const juce::uint8 alpha = b[0];
            juce::uint8 out[3];
            // The test for 255 keeps the divisor above 0. With blend 155, a base of 100 gives
            // 10000 / 100 = 100, and a base of 200 gives 400, capped at 255.
            for (int c = 1; c <= 3; ++c)
                out[c - 1] = (juce::uint8) (a[c] == 255 ? 255 : std::min (255, b[c] * b[c] / (255 - a[c])));

            // Written after every read: the destination may be either input.
            d[0] = alpha;
            d[1] = out[0];
            d[2] = out[1];
            d[3] = out[2];
        }
    }
}

void solariseImage (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source) noexcept
{
    const int w = std::min (destination.width, source.width);
    const int h = std::min (destination.height, source.height);

    for (int y = 0; y < h; ++y)
    {
        const auto* s = source.getLine (y);
        auto* d = destination.getLine (y);

        for (int x = 0; x < w; ++x, s += 4, d += 4)
        {
            d[0] = s[0];
            // The fold meets in the middle: 127 stays 127, 128 becomes 127 and 255 becomes 0.
            for (int c = 1; c <= 3; ++c)
                d[c] = (juce::uint8) (s[c] > 127 ? 255 - s[c] : s[c]);
        }
    }
}
