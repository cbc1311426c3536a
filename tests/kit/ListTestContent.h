#pragma once

#include "TestSupport.h"
#include "core/ContentContainer.h"
#include "core/ContentContainerWriter.h"

#include <juce_graphics/juce_graphics.h>

namespace kittest
{
/** A PNG of one colour with a darker diagonal, so thumbnails are told apart. */
inline juce::MemoryBlock pngOf (juce::Colour colour, int size = 24)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    {
        juce::Graphics g (image);
        g.fillAll (colour);
        g.setColour (colour.darker (0.6f));
        g.drawLine (0.0f, 0.0f, (float) size, (float) size, 3.0f);
    }
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

/** A content container in the fake application's temporary folder, read while the object lives. */
class ScopedContent
{
public:
    explicit ScopedContent (ContentContainerWriter& writer)
    {
        const auto file = services.getAppDataFolder().getChildFile (services.getAppNameCopy() + ".bin");
        ok = writer.writeTo (file).wasOk();
        setContentContainerFolder (file.getParentDirectory());
    }
    ~ScopedContent() { setContentContainerFolder ({}); }

    testsupport::FakeAppServices services;
    bool ok = false;
};
} // namespace kittest
