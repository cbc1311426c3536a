/*
 * Creates greyscale byte images, blank or from other images, and copies pixels between them. Each
 * filling constructor goes through allocate, which sets buffer and size together, and then writes
 * rows found with getLine. A failed allocation leaves a null buffer and a 0 by 0 size, which the
 * copying methods test before touching memory. The copies clip to both images and never resize the
 * destination.
 */
#include "core/SxImageAlphaByte.h"

#include "core/SxImageMemory.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxNumeric.h"

#include <algorithm>
#include <cstring>

SxImageAlphaByte::SxImageAlphaByte() = default;

SxImageAlphaByte::SxImageAlphaByte (int w, int h)
{
    allocate (w, h);
}

SxImageAlphaByte::SxImageAlphaByte (const SxImageAlphaByte& other) : SxSmartPtr (other)
{
    if (other.pixels == nullptr)
        return;
    allocate (other.width, other.height);
    // Needs no check of the allocation: copyFrom returns at once when either buffer is null.
    copyFrom (other);
}

SxImageAlphaByte::SxImageAlphaByte (const SxImageRgbaBytes& image)
{
    if (image.pixels == nullptr)
        return;
    allocate (image.width, image.height);
    if (pixels == nullptr)
        return;

    for (int y = 0; y < height; ++y)
    {
        const auto* in = image.getLine (y);
        auto* out = getLine (y);
        // Byte 0 of each four is skipped as alpha. The sum is an int, so it cannot overflow: 10,
        // 20 and 31 give 61 / 3 = 20.
        for (int x = 0; x < width; ++x, in += 4)
            out[x] = (juce::uint8) ((in[1] + in[2] + in[3]) / 3);
    }
}

SxImageAlphaByte::SxImageAlphaByte (const juce::Image& image)
{
    if (! image.isValid())
        return;
    allocate (image.getWidth(), image.getHeight());
    if (pixels == nullptr)
        return;

    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
    const auto format = image.getFormat();

    for (int y = 0; y < height; ++y)
    {
        const auto* in = source.getLinePointer (y);
        auto* out = getLine (y);
        for (int x = 0; x < width; ++x, in += source.pixelStride)
        {
            // JUCE stores ARGB colour premultiplied, so white at alpha 128 gives 128, not 255.
            if (format == juce::Image::ARGB)
                out[x] = in[3] == 0 ? 0 : (juce::uint8) ((in[0] + in[1] + in[2]) / 3);
            else if (format == juce::Image::RGB)
                out[x] = (juce::uint8) ((in[0] + in[1] + in[2]) / 3);
            else if (format == juce::Image::SingleChannel)
                out[x] = in[0];
        }
    }
}

SxImageAlphaByte::~SxImageAlphaByte()
{
    sximage::freePixels (pixels);
}

// Overwrites pixels without freeing it, so call this only while no buffer is held.
void SxImageAlphaByte::allocate (int w, int h) noexcept
{
    pixels = static_cast<juce::uint8*> (sximage::allocateZeroed (sximage::checkedByteCount (w, h, 1)));
    width = pixels != nullptr ? w : 0;
    height = pixels != nullptr ? h : 0;
}

//==============================================================================
void SxImageAlphaByte::copyFrom (const SxImageAlphaByte& source) noexcept
{
    // Self-copy stops here because memcpy must not get overlapping ranges.
    if (pixels == nullptr || source.pixels == nullptr || &source == this)
        return;

    if (source.width == width && source.height == height)
    {
        std::memcpy (pixels, source.pixels, (size_t) width * (size_t) height);
        return;
    }

    // A larger source is limited to the area both images share.
    const int w = std::min (width, source.width), h = std::min (height, source.height);
    // Different widths put row starts at different offsets, so each row is copied separately;
    // pixels outside the shared area keep their values.
    for (int y = 0; y < h; ++y)
        std::memcpy (getLine (y), source.getLine (y), (size_t) w);
}

void SxImageAlphaByte::copyRegion (const SxImageAlphaByte& source, const SxRectF& region, juce::Point<float> destination) noexcept
{
    if (pixels == nullptr || source.pixels == nullptr)
        return;

    const juce::int64 left = sxTruncate (region.left), top = sxTruncate (region.top);
    const juce::int64 right = sxTruncate (region.right), bottom = sxTruncate (region.bottom);
    const juce::int64 dx = sxTruncate ((double) destination.x - (double) left);
    const juce::int64 dy = sxTruncate ((double) destination.y - (double) top);

    // Source column is destination column minus dx. Region columns 2 to 5 sent to x = 10 give dx =
    // 8 and columns 10 to 13; a source 4 wide lowers x1 to 4 + 8 - 1 = 11.
    const auto x0 = std::max<juce::int64> ({ sxTruncate (destination.x), 0, dx });
    const auto x1 = std::min<juce::int64> ({ dx + right, width - 1, source.width + dx - 1 });
    const auto y0 = std::max<juce::int64> ({ sxTruncate (destination.y), 0, dy });
    const auto y1 = std::min<juce::int64> ({ dy + bottom, height - 1, dy + source.height - 1 });

    if (x1 < x0 || y1 < y0)
        return;

    if (source.width == width && source.height == height && x0 == 0 && y0 == 0 && x1 == width - 1 && y1 == height - 1 && dx == 0 && dy == 0)
    {
        copyFrom (source);
        return;
    }

    // Both edges are inclusive, hence the + 1.
    const auto rowBytes = (size_t) (x1 - x0 + 1);
    for (auto y = y0; y <= y1; ++y)
        std::memmove (getLine ((int) y) + x0, source.getLine ((int) (y - dy)) + (x0 - dx), rowBytes);
}

// Any flag below 255 stores the full value, without blending.
void SxImageAlphaByte::setPixelChecked (juce::uint8 value, int x, int y, juce::uint8 flag) noexcept
{
    if (flag != 255 && isInside (x, y) && pixels != nullptr)
        getLine (y)[x] = value;
}
