#pragma once

#include "core/SxPropertyValues.h"
#include "core/SxRectF.h"
#include "core/SxSmartPtr.h"

#include <juce_graphics/juce_graphics.h>

class SxImageRgbaBytes;

/** An 8-bit single-channel image: masks, brush dabs, grain and grey planes.
    One byte a pixel, row after row, a row as long as the width; 0 is no
    coverage and 255 full. Always owns its buffer. Reference counted like the
    other image classes; a size that cannot be allocated gives an empty image.
*/
class SxImageAlphaByte : public SxSmartPtr
{
public:
    SxImageAlphaByte();
    SxImageAlphaByte (int width, int height);
    SxImageAlphaByte (const SxImageAlphaByte& other);
    /** The mean (red + green + blue) / 3 of each pixel, remainder dropped; alpha is ignored. */
    explicit SxImageAlphaByte (const SxImageRgbaBytes& image);
    /** The mean of the stored colour bytes (ARGB: 0 where alpha is 0), or the single channel. */
    explicit SxImageAlphaByte (const juce::Image& image);
    ~SxImageAlphaByte() override;

    SxImageAlphaByte& operator= (const SxImageAlphaByte&) = delete;

    juce::uint8* getLine (int y) noexcept { return pixels + (size_t) y * (size_t) width; }
    const juce::uint8* getLine (int y) const noexcept { return pixels + (size_t) y * (size_t) width; }
    bool isInside (int x, int y) const noexcept { return x >= 0 && y >= 0 && x < width && y < height; }
    bool hasPixels() const noexcept { return pixels != nullptr; }

    //==============================================================================
    /** Copies the source's values: one block when the sizes match, otherwise the
        area both images share. */
    void copyFrom (const SxImageAlphaByte& source) noexcept;

    /** Copies the region of the source (inclusive, whole-number edges) so that its
        top-left lands on destination, clipped to both images. */
    void copyRegion (const SxImageAlphaByte& source, const SxRectF& region, juce::Point<float> destination) noexcept;

    /** Copies a source region into a destination region of this image, resampled by
        mode 0 (nearest), 1 (bilinear), 2 (bicubic), 3 (box average) or 4 (bilinear
        when enlarging horizontally, box average otherwise). Both regions are
        truncated to whole numbers in place. Equal sizes are copied unscaled in
        every mode; a destination region of zero width or height copies nothing. */
    void copyScaled (const SxImageAlphaByte& source, SxRectF& sourceRegion, SxRectF& destinationRegion, int mode) noexcept;

    /** The value at the float position: mode 0 index, 1 bilinear, 3 clamped nearest,
        any other bicubic. Positions are kept inside the image. Also stored in out. */
    juce::uint8 sample (juce::uint8& out, float x, float y, int mode) const noexcept;

    /** Stores the value unless flag is 255 or (x, y) lies outside. */
    void setPixelChecked (juce::uint8 value, int x, int y, juce::uint8 flag) noexcept;

    //==============================================================================
    // Quarter turns in place (the same pixel moves as the colour image's turned copies).
    // When the turned buffer cannot be allocated the image is left as it was.

    void rotate90Clockwise() noexcept;
    void rotate90CounterClockwise() noexcept;
    void rotate180() noexcept;

    //==============================================================================
    /** Stores the image in the set (see SxImageRgbaBytes::saveToPropertySet). */
    virtual bool saveToPropertySet (SxPropertyValues& set, const juce::String& prefix, bool raw) const;
    static SxRef<SxImageAlphaByte> loadFromPropertySet (const SxPropertyValues& set, const juce::String& prefix, bool raw);

    /** A framework ARGB image whose every pixel is the opaque grey of the value. */
    juce::Image toJuceImage() const;

    //==============================================================================
    juce::uint8* pixels = nullptr;
    int width = 0, height = 0;

private:
    void allocate (int newWidth, int newHeight) noexcept;
    juce::uint8 at (int x, int y) const noexcept { return pixels[(size_t) x + (size_t) y * (size_t) width]; }
    juce::uint8 sampleBilinear (float x, float y) const noexcept;
    juce::uint8 sampleBicubic (float x, float y) const noexcept;
    void copyBoxAverage (const SxImageAlphaByte& source, const SxRectF& q, const SxRectF& r, int x0, int x1, int y0, int y1) noexcept;

    JUCE_LEAK_DETECTOR (SxImageAlphaByte)
};
