#pragma once

#include "../imaging/ImagingTestHelpers.h"

#include <opencv2/core.hpp>

namespace filtertest
{
using namespace imagingtest;

/** OpenCV views of our pixels (no copy): four channels in memory order, or one. */
inline cv::Mat matOf (SxImageRgbaBytes& image) { return cv::Mat (image.height, image.width, CV_8UC4, image.pixels); }
inline cv::Mat matOf (SxImageAlphaByte& image) { return cv::Mat (image.height, image.width, CV_8UC1, image.pixels); }

/** A photograph-like mask: a smooth gradient with a few hard shapes and some grain. */
inline SxRef<SxImageAlphaByte> photoMask (int w, int h, juce::uint32 seed = 3)
{
    auto mask = makeSxRef<SxImageAlphaByte> (w, h);
    juce::uint32 state = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            state = state * 1664525u + 1013904223u;
            int v = (x * 255) / std::max (1, w - 1);
            if ((x / 7 + y / 5) % 3 == 0)
                v = 255 - v;
            v += (int) (state >> 29) - 4;
            mask->getLine (y)[x] = (juce::uint8) std::clamp (v, 0, 255);
        }
    return mask;
}

/** The sizes every operation must get through cleanly. */
inline std::vector<std::pair<int, int>> awkwardSizes()
{
    return { { 0, 0 }, { 1, 1 }, { 1, 9 }, { 9, 1 }, { 2, 3 } };
}
} // namespace filtertest
