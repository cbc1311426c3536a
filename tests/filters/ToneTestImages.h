#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <algorithm>

namespace tonetest
{
/** An image of one colour. */
inline SxImageRgbaBytes filled (int w, int h, juce::uint32 colour)
{
    SxImageRgbaBytes image (w, h);
    std::fill_n (image.pixels, (size_t) std::max (0, w) * (size_t) std::max (0, h), colour);
    return image;
}

/** A mask of one value. */
inline SxImageAlphaByte filledMask (int w, int h, juce::uint8 value)
{
    SxImageAlphaByte mask (w, h);
    std::fill_n (mask.pixels, (size_t) std::max (0, w) * (size_t) std::max (0, h), value);
    return mask;
}
} // namespace tonetest
