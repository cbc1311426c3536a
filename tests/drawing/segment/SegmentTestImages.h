/*
 * Supplies the segmentation tests with a repeatable few-colour picture and a reference count of
 * its connected regions. It also pulls the filter and imaging helpers into one namespace, so a
 * test file needs a single using directive.
 */
#pragma once

#include "../../filters/ColourPhotoHelpers.h"
#include "../../filters/FilterTestHelpers.h"

#include <functional>
#include <set>
#include <vector>

namespace segmenttest
{
using namespace filterstest;
using namespace imagingtest;

/** A piecewise-constant picture: w x h pixels in a few colours, patches of random size. */
inline SxRef<SxImageRgbaBytes> patchwork (int w, int h, int colours, juce::uint32 seed)
{
    auto image = makeSxRef<SxImageRgbaBytes> (w, h);
    juce::Random random ((juce::int64) seed);
    const juce::uint32 palette[] = { makeSxColour (255, 200, 30, 30), makeSxColour (255, 30, 200, 30),
                                     makeSxColour (255, 30, 30, 200), makeSxColour (255, 220, 220, 220) };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The random 0 to 2 is drawn for each pixel, so a 3 x 2 block mixes up to three
            // colours: at (4, 3) the sum is 7 + 13 + 0..2, which gives entry 0, 1 or 2 of four.
            // colours must lie in 1 to 4, the palette's size.
            const int cell = ((x / 3) * 7 + (y / 2) * 13 + random.nextInt (3)) % colours;
            image->setPixel (palette[cell], x, y);
        }
    return image;
}

/** The number of 8-connected regions of equal red, green, blue. */
inline int countRegions8 (const SxImageRgbaBytes& image)
{
    const int w = image.width, h = image.height;
    std::vector<char> seen ((size_t) w * (size_t) h, 0);
    int regions = 0;
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            if (seen[(size_t) (y * w + x)])
                continue;
            ++regions;
            // Alpha sits in the low byte and is masked off, so pixels differing only in alpha join
            // one region.
            const auto colour = image.getPixel (x, y) & 0xffffff00u;
            stack = { { x, y } };
            seen[(size_t) (y * w + x)] = 1;
            while (! stack.empty())
            {
                auto [px, py] = stack.back();
                stack.pop_back();
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                    {
                        const int nx = px + dx, ny = py + dy;
                        if (image.isInside (nx, ny) && ! seen[(size_t) (ny * w + nx)] && (image.getPixel (nx, ny) & 0xffffff00u) == colour)
                        {
                            // Marked when pushed, not when popped, so a pixel enters the stack
                            // only once.
                            seen[(size_t) (ny * w + nx)] = 1;
                            stack.push_back ({ nx, ny });
                        }
                    }
            }
        }
    return regions;
}
} // namespace segmenttest
