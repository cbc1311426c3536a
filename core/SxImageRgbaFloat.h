#pragma once

#include "core/SxRectF.h"
#include "core/SxSmartPtr.h"

#include <array>

/** Four floats a pixel (16 bytes): slot 0 the alpha (0..255 as a float), slots
    1 to 3 three channels in the order of the byte image; the colour
    selections keep Lab values here. Reference counted like the other images.
*/
class SxImageRgbaFloat : public SxSmartPtr
{
public:
    using Pixel = std::array<float, 4>;

    SxImageRgbaFloat();
    SxImageRgbaFloat (int width, int height);
    SxImageRgbaFloat (const SxImageRgbaFloat& other);
    ~SxImageRgbaFloat() override;

    SxImageRgbaFloat& operator= (const SxImageRgbaFloat&) = delete;

    SxRef<SxImageRgbaFloat> clone() const;

    /** First float of row y (pixel x starts at float 4x); y is not tested. */
    float* getLine (int y) noexcept { return pixels + (size_t) y * (size_t) width * 4; }
    const float* getLine (int y) const noexcept { return pixels + (size_t) y * (size_t) width * 4; }

    bool isInside (int x, int y) const noexcept { return x >= 0 && y >= 0 && x < width && y < height; }

    /** The pixel at (x, y), or four zeros outside. */
    Pixel getPixel (int x, int y) const noexcept;
    void getPixelIfInside (Pixel& out, int x, int y) const noexcept;
    /** Stores a pixel; the caller keeps (x, y) inside. */
    void setPixel (const Pixel& pixel, int x, int y) noexcept;

    void clear() noexcept;

    /** One block copy for equal sizes, otherwise the area both images share. */
    void copyFrom (const SxImageRgbaFloat& other) noexcept;

    /** Copies the region (inclusive) of other so that its top-left lands on
        destination, clipped to both images. */
    void copyRect (const SxImageRgbaFloat& other, const SxRectF& region, int destinationX, int destinationY) noexcept;

    float* pixels = nullptr;
    int width = 0, height = 0;
    bool ownsPixels = false;

private:
    void allocate (int newWidth, int newHeight) noexcept;

    JUCE_LEAK_DETECTOR (SxImageRgbaFloat)
};
