/*
 * Keeps an image as one block of floats with no gaps between rows, and copies pixels, whole images
 * or clipped regions in and out of it. Both constructors that make a buffer go through allocate,
 * which on failure leaves null pixels and a size of 0 x 0, so isInside then rejects every
 * position.
 */
#include "core/SxImageRgbaFloat.h"

#include "core/SxImageMemory.h"
#include "core/SxNumeric.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int floatsPerPixel = 4;
constexpr int bytesPerPixel = floatsPerPixel * (int) sizeof (float);
} // namespace

SxImageRgbaFloat::SxImageRgbaFloat() = default;

SxImageRgbaFloat::SxImageRgbaFloat (int w, int h)
{
    allocate (w, h);
}

SxImageRgbaFloat::SxImageRgbaFloat (const SxImageRgbaFloat& other) : SxSmartPtr (other)
{
    // A source without pixels leaves this image at its defaults: null, 0 x 0, owning nothing.
    if (other.pixels == nullptr)
        return;
    allocate (other.width, other.height);
    copyFrom (other);
}

SxImageRgbaFloat::~SxImageRgbaFloat()
{
    if (ownsPixels)
        sximage::freePixels (pixels);
}

void SxImageRgbaFloat::allocate (int w, int h) noexcept
{
    pixels = static_cast<float*> (sximage::allocateZeroed (sximage::checkedByteCount (w, h, bytesPerPixel)));
    ownsPixels = pixels != nullptr;
    width = pixels != nullptr ? w : 0;
    height = pixels != nullptr ? h : 0;
}

SxRef<SxImageRgbaFloat> SxImageRgbaFloat::clone() const
{
    return makeSxRef<SxImageRgbaFloat> (*this);
}

SxImageRgbaFloat::Pixel SxImageRgbaFloat::getPixel (int x, int y) const noexcept
{
    Pixel result {};
    getPixelIfInside (result, x, y);
    return result;
}

// Outside the image, out keeps what it held, which is why getPixel zeroes its result first.
void SxImageRgbaFloat::getPixelIfInside (Pixel& out, int x, int y) const noexcept
{
    if (isInside (x, y))
        std::memcpy (out.data(), getLine (y) + x * floatsPerPixel, bytesPerPixel);
}

void SxImageRgbaFloat::setPixel (const Pixel& pixel, int x, int y) noexcept
{
    std::memcpy (getLine (y) + x * floatsPerPixel, pixel.data(), bytesPerPixel);
}

void SxImageRgbaFloat::clear() noexcept
{
    if (pixels != nullptr)
        std::fill_n (pixels, (size_t) width * (size_t) height * floatsPerPixel, 0.0f);
}

void SxImageRgbaFloat::copyFrom (const SxImageRgbaFloat& other) noexcept
{
    if (pixels == nullptr || other.pixels == nullptr || &other == this)
        return;

    if (other.width == width && other.height == height)
    {
        std::memcpy (pixels, other.pixels, (size_t) width * (size_t) height * bytesPerPixel);
        return;
    }

    // Rows of different widths start at different offsets, so each is copied on its own; pixels
    // beyond the shared area keep their values.
    const int w = std::min (width, other.width), h = std::min (height, other.height);
    for (int y = 0; y < h; ++y)
        std::memcpy (getLine (y), other.getLine (y), (size_t) w * bytesPerPixel);
}

void SxImageRgbaFloat::copyRect (const SxImageRgbaFloat& other, const SxRectF& region, int destinationX, int destinationY) noexcept
{
    if (pixels == nullptr || other.pixels == nullptr)
        return;

    // Clip the source region to the source, then the destination to this image.
    juce::int64 sx0 = sxTruncate (region.left), sy0 = sxTruncate (region.top);
    juce::int64 sx1 = sxTruncate (region.right), sy1 = sxTruncate (region.bottom);
    // 64 bits wide, because truncated edges can saturate at the int limits and the shifts below
    // would overflow an int.
    juce::int64 dx = destinationX, dy = destinationY;

    // What is cut off one side shifts the other: sx0 = -3 with dx = 5 becomes 0 and 8, so source
    // column 0 still lands on 8. If this image is 10 wide, sx1 is then at most 0 + (10 - 1 - 8) =
    // 1, filling columns 8 and 9.
    if (sx0 < 0) { dx -= sx0; sx0 = 0; }
    if (sy0 < 0) { dy -= sy0; sy0 = 0; }
    if (dx < 0) { sx0 -= dx; dx = 0; }
    if (dy < 0) { sy0 -= dy; dy = 0; }
    sx1 = std::min<juce::int64> ({ sx1, other.width - 1, sx0 + (width - 1 - dx) });
    sy1 = std::min<juce::int64> ({ sy1, other.height - 1, sy0 + (height - 1 - dy) });

    if (sx1 < sx0 || sy1 < sy0)
        return;

    const auto rowFloats = (size_t) (sx1 - sx0 + 1) * floatsPerPixel;
    for (auto y = sy0; y <= sy1; ++y)
        std::memmove (getLine ((int) (dy + y - sy0)) + dx * floatsPerPixel,
                     other.getLine ((int) y) + sx0 * floatsPerPixel, rowFloats * sizeof (float));
}
