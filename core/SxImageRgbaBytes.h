#pragma once

#include "core/SxPropertyValues.h"
#include "core/SxRectF.h"
#include "core/SxSmartPtr.h"

#include <juce_graphics/juce_graphics.h>

/** The 32-bit image every colour computation works on.

    Four bytes a pixel in memory: alpha, red, green, blue, straight (not
    premultiplied); read as a little-endian word, alpha is the low byte (see
    SxPixelHelpers.h). Rows run top to bottom with no gap: pixel (x, y) is word
    x + y * width. All zero is transparent black: what new images hold and what
    reads outside the image return.

    Reference counted (SxSmartPtr): a new image has a count of 1 and belongs to
    its creator. Pixels are never copied implicitly: only the copy constructor
    and clone() copy them. A size that is negative, zero or too large, or whose
    allocation fails, gives an empty image (no pixels, 0 x 0).
*/
class SxImageRgbaBytes : public SxSmartPtr
{
public:
    /** An empty image. */
    SxImageRgbaBytes();
    /** A new image of the given size, every pixel 0. */
    SxImageRgbaBytes (int width, int height);
    /** Wraps a buffer of width x height pixels without copying; the caller keeps it alive. */
    SxImageRgbaBytes (int width, int height, void* pixelBuffer);
    /** A copy of the other's pixels, with a new name. */
    SxImageRgbaBytes (const SxImageRgbaBytes& other);
    /** A copy of width x height pixels of the other image (null gives an empty image). */
    explicit SxImageRgbaBytes (const SxImageRgbaBytes* other);
    /** Converts a framework image: premultiplied ARGB is un-premultiplied, RGB and
        single-channel images become opaque; other formats leave the pixels 0. */
    explicit SxImageRgbaBytes (const juce::Image& image);

    ~SxImageRgbaBytes() override;

    SxImageRgbaBytes& operator= (const SxImageRgbaBytes&) = delete;

    //==============================================================================
    int getLineStride() const noexcept { return width * 4; }

    /** (0, 0, width, height): unlike operation regions, right and bottom are the size. */
    SxRectF getBounds() const noexcept { return { 0.0f, 0.0f, (float) width, (float) height }; }

    /** First byte of row y (pixel x starts at byte 4x); y is not tested. */
    juce::uint8* getLine (int y) noexcept { return reinterpret_cast<juce::uint8*> (getLineWords (y)); }
    const juce::uint8* getLine (int y) const noexcept { return reinterpret_cast<const juce::uint8*> (getLineWords (y)); }

    /** Row y as pixel words; y is not tested. */
    juce::uint32* getLineWords (int y) noexcept { return pixels + (size_t) y * (size_t) width; }
    const juce::uint32* getLineWords (int y) const noexcept { return pixels + (size_t) y * (size_t) width; }

    bool isInside (int x, int y) const noexcept { return x >= 0 && y >= 0 && x < width && y < height; }

    /** The pixel word at (x, y), or 0 outside the image. */
    juce::uint32 getPixel (int x, int y) const noexcept { return isInside (x, y) ? pixels[x + y * width] : 0u; }

    /** Copies the pixel at (x, y) to out when inside; otherwise leaves out alone. */
    void getPixelIfInside (juce::uint32& out, int x, int y) const noexcept
    {
        if (isInside (x, y))
            out = pixels[x + y * width];
    }

    /** Stores a pixel word; the caller keeps (x, y) inside. */
    void setPixel (juce::uint32 colour, int x, int y) noexcept { pixels[x + y * width] = colour; }

    /** A new copy (count 1, new name), held. */
    SxRef<SxImageRgbaBytes> clone() const;

    /** Sets every byte to 0. */
    void clear() noexcept;

    bool hasPixels() const noexcept { return pixels != nullptr; }

    //==============================================================================
    // Quarter turns and mirrors: exact pixel moves (the image loaders turn photographs
    // upright with them). A turned copy that cannot be allocated comes back empty.

    /** A new image, height x width: pixel (x, y) goes to (height - 1 - y, x). */
    SxRef<SxImageRgbaBytes> rotated90Clockwise() const;
    /** A new image, height x width: pixel (x, y) goes to (y, width - 1 - x). */
    SxRef<SxImageRgbaBytes> rotated90CounterClockwise() const;
    /** A new image of the same size: pixel (x, y) goes to (width - 1 - x, height - 1 - y). */
    SxRef<SxImageRgbaBytes> rotated180() const;
    /** Mirrors in place: horizontally (x to width - 1 - x) or vertically (y to height - 1 - y). */
    void flip (bool horizontal) noexcept;

    //==============================================================================
    // Swap file: a copy of the pixels in <app folder>/<name>.tmp, so the memory can be freed.

    /** Writes the swap file (and frees the pixels when asked). False when nothing was
        written: no owned pixels, already swapped out without rewrite, a size the
        16-bit fields cannot hold, or a failed write (then the file is deleted). */
    bool swapOut (bool rewrite, bool freeAfter);
    /** Frees the pixels of an owned, swapped-out image that still has them. */
    void freeSwappedPixels() noexcept;
    /** Reads the pixels back from the swap file. True only for a complete read of the
        image's own size; the file is then deleted when asked. */
    bool swapIn (bool deleteFile);
    juce::File getSwapFile() const;

    //==============================================================================
    // Stored forms (see SxImageRecords.h for the byte layouts).

    /** Stores the image under prefix + "_data" (compressed), or prefix + "_width",
        "_height" and "_data" (raw). False, storing nothing, for an image too large
        for the compressed record's 16-bit sizes. */
    virtual bool saveToPropertySet (SxPropertyValues& set, const juce::String& prefix, bool raw) const;

    /** Reads an image stored by saveToPropertySet, or null when the compressed entry
        is missing or damaged. The raw form always gives an image (maybe empty). */
    static SxRef<SxImageRgbaBytes> loadFromPropertySet (const SxPropertyValues& set, const juce::String& prefix, bool raw);

    /** Writes <app folder>/<fileName>: 16-bit width and height, then the pixels. */
    bool saveToTempFile (const juce::String& fileName) const;

    /** Refills this image from such a file (its name becomes empty). True only for a
        complete, consistent read; on failure the image is left without pixels. */
    bool loadFromTempFile (const juce::String& fileName, bool deleteAfter);

    //==============================================================================
    // Framework hand-off. The framework's ARGB pixel is blue, green, red, alpha, premultiplied.

    /** An independent premultiplied framework copy. */
    juce::Image toJuceImage() const;

    /** Converts these pixels to framework order in place and returns a framework image
        over them that holds a reference on this image. Afterwards this image's bytes
        are in framework order. Hold the image by reference count (release, never
        delete it directly) while the framework image may live. */
    juce::Image toJuceImageInPlace();

    /** Writes the region (inclusive, clipped to both images) into an ARGB framework image. */
    void drawIntoJuceImage (juce::Image& target, const SxRectF& region, bool notify) const;

    /** Reads the region (inclusive, clipped to both images) back from an ARGB framework image. */
    void copyFromJuceImage (const juce::Image& source, const SxRectF& region);

    void premultiplyInPlace() noexcept;
    void unpremultiplyInPlace() noexcept;
    void unpremultiplyAndSwapRedBlue() noexcept;
    /** Rotates every word right by 8 bits: alpha, red, green, blue become red, green, blue, alpha. */
    void toRgbaByteOrder() noexcept;
    void fromRgbaByteOrder() noexcept;

    //==============================================================================
    juce::uint32* pixels = nullptr;
    int width = 0, height = 0;
    bool ownsPixels = false;
    bool swappedOut = false;
    juce::String name;

    /** The value the next image's name will take (the counter itself is never reset). */
    static juce::int32 peekNextImageNumber() noexcept;

private:
    void allocate (int newWidth, int newHeight) noexcept;
    void freeOwnedPixels() noexcept;

    JUCE_LEAK_DETECTOR (SxImageRgbaBytes)
};
