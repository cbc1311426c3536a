#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

/* Checked pixel allocation shared by the image classes. Sizes are validated in
   64 bits before anything is allocated: a negative, overflowing or absurd size,
   or a failed allocation, gives no buffer (the image stays empty) rather than
   a crash. */
namespace sximage
{
/** The largest pixel count an image may have: every 16-bit image size
    (32767 x 32767) fits, and x + y * width never overflows an int. */
constexpr juce::int64 maxPixelCount = (juce::int64) 1 << 30;

/** Largest width or height the 16-bit fields of the stored forms can hold. */
constexpr int maxStoredSide = 32767;

/** width x height x bytesPerPixel, or -1 when the size is not allowed. */
juce::int64 checkedByteCount (int width, int height, int bytesPerPixel) noexcept;

/** A zeroed block of the given size, or null. Free with freePixels. */
void* allocateZeroed (juce::int64 numBytes) noexcept;

/** An uninitialised block (for buffers filled at once), or null. */
void* allocateUninitialised (juce::int64 numBytes) noexcept;

void freePixels (void* block) noexcept;

/** While at least one of these lives (on any thread), large pixel blocks that
    are freed are kept, up to a limit, and handed to the next allocation of the
    same byte count instead of going back to the system. A full-size render
    makes and drops dozens of images of the photograph's size; fresh memory
    costs the kernel a page fault and a zeroing pass per page, which on a
    24 MP picture outweighs the work done in it. A kept block given out by
    allocateZeroed is cleared first, so callers see no difference. When the
    last one ends, the kept blocks are freed. Not copyable; nest freely. */
class PixelBlockReuse
{
public:
    PixelBlockReuse() noexcept;
    ~PixelBlockReuse();

    PixelBlockReuse (const PixelBlockReuse&) = delete;
    PixelBlockReuse& operator= (const PixelBlockReuse&) = delete;
};

/** How many allocations were served from kept blocks so far (a subset of
    getPixelAllocationCount): benchmarks report fresh and reused apart. */
juce::int64 getPixelReuseCount() noexcept;

/** Bytes of large blocks (those a reuse scope would keep) taken fresh from the
    system so far: the first touch of each of their pages costs the kernel a
    fault and a zeroing pass, which benchmarks report apart. */
juce::int64 getFreshLargeBlockBytes() noexcept;

/** How many pixel blocks have been allocated so far, by every image class and
    thread: tests and benchmarks compare two readings to prove that a path
    allocates no pixels (an image number only counts RGBA images). */
juce::int64 getPixelAllocationCount() noexcept;

struct PixelBlockDeleter
{
    void operator() (void* block) const noexcept { freePixels (block); }
};

/** An allocated pixel block that frees itself unless released to an image. */
template <class PixelType>
using PixelBlock = std::unique_ptr<PixelType, PixelBlockDeleter>;

/** Reads exactly numBytes (in int-sized steps); false when the stream ends first. */
bool readFully (juce::InputStream& in, void* destination, juce::int64 numBytes);

/** True when a stored width and height fit the signed 16-bit fields. */
inline bool fitsStoredSize (int width, int height) noexcept
{
    return width >= 0 && height >= 0 && width <= maxStoredSide && height <= maxStoredSide;
}
} // namespace sximage
