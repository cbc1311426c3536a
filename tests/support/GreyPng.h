#pragma once

#include <juce_graphics/juce_graphics.h>

namespace testsupport
{
/** A grey PNG whose value at (x, y) is value (x, y): texture items for the
    tests' content containers. */
template <class Value>
juce::MemoryBlock greyPng (int w, int h, Value&& value)
{
    juce::Image image (juce::Image::RGB, w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto v = (juce::uint8) value (x, y);
            image.setPixelAt (x, y, juce::Colour (v, v, v));
        }
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}
} // namespace testsupport
