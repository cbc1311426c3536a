#pragma once

#include "FilterTestImages.h"

namespace filterstest
{
/** A new photo-like colour image. */
inline SxRef<SxImageRgbaBytes> photo (int w, int h, int seed = 5)
{
    auto image = makeSxRef<SxImageRgbaBytes> (w, h);
    fillPhotoLike (*image, seed);
    return image;
}

/** The alpha byte of every pixel, row by row. */
inline std::vector<juce::uint8> alphaBytesOf (const SxImageRgbaBytes& image)
{
    std::vector<juce::uint8> alpha;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            alpha.push_back (image.getLine (y)[x * 4]);
    return alpha;
}
} // namespace filterstest
