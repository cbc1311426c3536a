#pragma once

#include "core/SxImageRgbaBytes.h"

#include <juce_graphics/juce_graphics.h>

/** Framework pixel data holding its own premultiplied ARGB copy of an
    SxImageRgbaBytes. Once made it needs its source no longer: a clone copies
    the pixels this object holds. */
class ImageRGBAPixelData final : public juce::ImagePixelData
{
public:
    explicit ImageRGBAPixelData (const SxImageRgbaBytes& source);
    ImageRGBAPixelData (const ImageRGBAPixelData& other);

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override;
    juce::ImagePixelData::Ptr clone() override;
    std::unique_ptr<juce::ImageType> createType() const override;
    void initialiseBitmapData (juce::Image::BitmapData&, int x, int y, juce::Image::BitmapData::ReadWriteMode) override;

    const int pixelStride = 4;
    const int lineStride;

private:
    juce::HeapBlock<juce::uint8> imageData;

    JUCE_LEAK_DETECTOR (ImageRGBAPixelData)
};

/** Framework pixel data over an SxImageRgbaBytes whose pixels were converted to
    framework order in place. It holds a reference on its source, so the pixels
    stay valid while any framework image uses them; clones share them too. */
class ImageRGBAPixelDataNoCopy final : public juce::ImagePixelData
{
public:
    explicit ImageRGBAPixelDataNoCopy (SxRef<SxImageRgbaBytes> source);

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override;
    juce::ImagePixelData::Ptr clone() override;
    std::unique_ptr<juce::ImageType> createType() const override;
    void initialiseBitmapData (juce::Image::BitmapData&, int x, int y, juce::Image::BitmapData::ReadWriteMode) override;

    const int pixelStride = 4;
    const int lineStride;

private:
    SxRef<SxImageRgbaBytes> source;

    JUCE_LEAK_DETECTOR (ImageRGBAPixelDataNoCopy)
};
