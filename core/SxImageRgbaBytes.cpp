/*
 * Gives the 32-bit image its memory, its name and its swap file. Each constructor takes a fresh
 * number as the name, then allocates zeroed pixels, copies another image's, wraps a caller's
 * buffer or converts a framework image. The ownsPixels flag decides whether the memory is freed
 * here and whether the image may be swapped out. Swapping out writes the pixels to a file named
 * after the image and can then free them, while width and height stay behind so that swapping in
 * can check the file against them.
 */
#include "core/SxImageRgbaBytes.h"

#include "core/AppServices.h"
#include "core/SxImageMemory.h"
#include "core/SxImageRecords.h"
#include "core/SxPixelTables.h"

#include <atomic>
#include <cstring>

namespace
{
// The names of images are the decimal text of this counter; atomic because
// images are made on the message thread and on workers at the same time.
std::atomic<juce::int32> imageCounter { 1 };

// fetch_add returns the value before the increment, so the first name is "1". Relaxed order is
// enough because only the uniqueness of the number matters, not its order against other memory.
juce::String takeNextName()
{
    return juce::String (imageCounter.fetch_add (1, std::memory_order_relaxed));
}

// Framework ARGB bytes in memory are blue, green, red, alpha (premultiplied).
juce::uint32 fromPremultipliedArgb (const juce::uint8* p, const juce::uint8 (&unpremultiply)[256][256]) noexcept
{
    // Alpha 0 gives 0; otherwise each colour is min (255, c * 255 / a), remainder dropped.
    const int a = p[3];
    if (a == 0)
        return 0;
    // The row is picked by alpha, the entry by the premultiplied colour: alpha 128 with colour 64
    // gives 64 * 255 / 128 = 127.
    const auto& row = unpremultiply[a];
    return (juce::uint32) a | ((juce::uint32) row[p[2]] << 8) | ((juce::uint32) row[p[1]] << 16) | ((juce::uint32) row[p[0]] << 24);
}

/** Gives a new image its own copy of the other's pixels. The copy overwrites
    every byte, so the block is not cleared first: clearing a block handed back
    for reuse (sximage::PixelBlockReuse) would cost a whole extra pass. */
void copyPixelsOf (SxImageRgbaBytes& image, const SxImageRgbaBytes& other) noexcept
{
    const auto bytes = sximage::checkedByteCount (other.width, other.height, 4);
    image.pixels = static_cast<juce::uint32*> (sximage::allocateUninitialised (bytes));
    // The size is set only after the allocation succeeds, so a failed copy keeps the 0 x 0
    // defaults.
    if (image.pixels == nullptr)
        return;
    std::memcpy (image.pixels, other.pixels, (size_t) bytes);
    image.ownsPixels = true;
    image.width = other.width;
    image.height = other.height;
}
} // namespace

juce::int32 SxImageRgbaBytes::peekNextImageNumber() noexcept
{
    // Only a snapshot: another thread may take this number before the caller uses it.
    return imageCounter.load();
}

SxImageRgbaBytes::SxImageRgbaBytes() : name (takeNextName()) {}

SxImageRgbaBytes::SxImageRgbaBytes (int w, int h) : name (takeNextName())
{
    allocate (w, h);
}

SxImageRgbaBytes::SxImageRgbaBytes (int w, int h, void* pixelBuffer) : name (takeNextName())
{
    // ownsPixels stays false here, so the destructor leaves the buffer alone and swapOut refuses
    // the image.
    if (pixelBuffer != nullptr && sximage::checkedByteCount (w, h, 4) > 0)
    {
        pixels = static_cast<juce::uint32*> (pixelBuffer);
        width = w;
        height = h;
    }
}

SxImageRgbaBytes::SxImageRgbaBytes (const SxImageRgbaBytes& other) : SxSmartPtr (other), name (takeNextName())
{
    // A swapped-out source has no pixels in memory, so its copy is empty; the swap file is not
    // read.
    if (other.pixels != nullptr)
        copyPixelsOf (*this, other);
}

SxImageRgbaBytes::SxImageRgbaBytes (const SxImageRgbaBytes* other) : name (takeNextName())
{
    if (other != nullptr && other->pixels != nullptr)
        copyPixelsOf (*this, *other);
}

SxImageRgbaBytes::SxImageRgbaBytes (const juce::Image& image) : name (takeNextName())
{
    if (! image.isValid())
        return;

    allocate (image.getWidth(), image.getHeight());
    if (pixels == nullptr)
        return;

    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
    const auto format = image.getFormat();
    const auto& unpremultiply = sxtables::unpremultiply();

    for (int y = 0; y < height; ++y)
    {
        const auto* in = source.getLinePointer (y);
        auto* out = getLineWords (y);

        if (format == juce::Image::ARGB)
        {
            for (int x = 0; x < width; ++x, in += source.pixelStride)
                out[x] = fromPremultipliedArgb (in, unpremultiply);
        }
        else if (format == juce::Image::RGB)
        {
            for (int x = 0; x < width; ++x, in += source.pixelStride)
                out[x] = (juce::uint32) 255 | ((juce::uint32) in[2] << 8) | ((juce::uint32) in[1] << 16) | ((juce::uint32) in[0] << 24);
        }
        else if (format == juce::Image::SingleChannel)
        {
            // The multiplication repeats the grey value in the three colour bytes: 0x40 becomes
            // 0x40404000, and with alpha 0x404040FF.
            for (int x = 0; x < width; ++x, in += source.pixelStride)
                out[x] = (juce::uint32) 255 | ((juce::uint32) in[0] * 0x01010100u);
        }
    }
}

SxImageRgbaBytes::~SxImageRgbaBytes()
{
    freeOwnedPixels();
    if (swappedOut && name.isNotEmpty())
        getSwapFile().deleteFile();
}

// Overwrites the pixel pointer without freeing it, so call it only on an image that owns no pixels
// yet.
void SxImageRgbaBytes::allocate (int w, int h) noexcept
{
    const auto bytes = sximage::checkedByteCount (w, h, 4);
    pixels = static_cast<juce::uint32*> (sximage::allocateZeroed (bytes));
    ownsPixels = pixels != nullptr;
    width = pixels != nullptr ? w : 0;
    height = pixels != nullptr ? h : 0;
}

// Leaves width, height and ownsPixels as they were; swapIn needs the size, and a null pointer
// alone marks the pixels as gone.
void SxImageRgbaBytes::freeOwnedPixels() noexcept
{
    if (ownsPixels)
        sximage::freePixels (pixels);
    pixels = nullptr;
}

SxRef<SxImageRgbaBytes> SxImageRgbaBytes::clone() const
{
    return makeSxRef<SxImageRgbaBytes> (*this);
}

void SxImageRgbaBytes::clear() noexcept
{
    // Widening before multiplying keeps the byte count from overflowing int, as 30000 x 30000 x 4
    // would.
    if (pixels != nullptr)
        std::memset (pixels, 0, (size_t) width * (size_t) height * 4);
}

//==============================================================================
juce::File SxImageRgbaBytes::getSwapFile() const
{
    return AppServices::get().getAppDataFolder().getChildFile (name + ".tmp");
}

bool SxImageRgbaBytes::swapOut (bool rewrite, bool freeAfter)
{
    if (! ownsPixels || pixels == nullptr)
        return false;

    // The existing file is kept, so changes made to the pixels since it was written are not
    // stored. The result is false even when the pixels are freed here.
    if (swappedOut && ! rewrite)
    {
        if (freeAfter)
            freeSwappedPixels();
        return false;
    }

    // A failed rewrite also clears the flag, since the writer removes the file; the pixels then
    // stay in memory.
    swappedOut = sxrecords::writeRawImageFile (getSwapFile(), *this);
    if (! swappedOut)
        return false;

    if (freeAfter)
        freeSwappedPixels();
    return true;
}

void SxImageRgbaBytes::freeSwappedPixels() noexcept
{
    if (ownsPixels && swappedOut && pixels != nullptr)
        freeOwnedPixels();
}

bool SxImageRgbaBytes::swapIn (bool deleteFile)
{
    if (! swappedOut || pixels != nullptr)
        return false;

    const auto file = getSwapFile();
    int w = 0, h = 0;
    auto block = sxrecords::readRawImageFile (file, w, h);

    // Only a file that holds this image's own size is taken back.
    if (block == nullptr || w != width || h != height)
        return false;

    // Until this release the block owns the memory, so the early return above frees it.
    pixels = block.release();
    ownsPixels = true;
    // With the file kept, swappedOut stays true: a later swapOut without rewrite can free the
    // pixels at once, and the destructor still deletes the file.
    if (deleteFile)
    {
        file.deleteFile();
        swappedOut = false;
    }
    return true;
}
