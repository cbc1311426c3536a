#include "core/SxImageMemory.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace sximage
{
namespace
{
std::atomic<juce::int64> allocationCount { 0 };
std::atomic<juce::int64> freshLargeBytes { 0 };

void* counted (void* block) noexcept
{
    if (block != nullptr)
        allocationCount.fetch_add (1, std::memory_order_relaxed);
    return block;
}

//==============================================================================
// Blocks below this size are left to malloc, which keeps them in its own lists.
// Large blocks get no huge-page advice: on a virtual machine that hands free
// memory back to its host, a fresh 2 MB page is taken from what the host took
// back and costs up to ~14 ms per MB to fault in and zero, against 0.5 to
// 1.3 ms per MB in 4 KB pages (huge pages win only when the host still holds
// the memory, and then by little), and the first full-size render of a
// session touches hundreds of megabytes fresh.
constexpr size_t reuseThreshold = size_t (8) << 20;
// Kept blocks that nothing has taken again are memory the system cannot use:
// bounded, a few full-size images of a large photograph.
constexpr size_t maxKeptBytes = size_t (1) << 30;

struct SizedBlock
{
    void* block = nullptr;
    size_t bytes = 0;
};

/** A short list of blocks in fixed storage: the allocator itself allocates
    nothing (and cannot fail) while it notes a block. */
template <size_t capacity>
struct BlockList
{
    std::array<SizedBlock, capacity> items {};
    size_t count = 0;

    SizedBlock* find (void* block) noexcept
    {
        for (size_t i = 0; i < count; ++i)
            if (items[i].block == block)
                return &items[i];
        return nullptr;
    }

    /** A block of exactly this size, or null. Not a larger one: a mask given a
        colour image's block leaves the colour image that comes next to take
        fresh memory four times the mask's (measured on the full-size render:
        more fresh memory, not less). */
    SizedBlock* findSize (size_t bytes) noexcept
    {
        for (size_t i = 0; i < count; ++i)
            if (items[i].bytes == bytes)
                return &items[i];
        return nullptr;
    }

    /** False when the list is full. */
    bool add (SizedBlock b) noexcept
    {
        if (count == capacity)
            return false;
        items[count++] = b;
        return true;
    }

    SizedBlock remove (SizedBlock* item) noexcept
    {
        const auto b = *item;
        *item = items[--count];
        return b;
    }
};

/** The large blocks now given out (their sizes are needed when they come back)
    and the kept ones. Large allocations are few, so a lock and short lists do;
    a block the live list has no room for is simply freed when it comes back. */
struct ReusePool
{
    std::mutex lock;
    int scopes = 0;
    BlockList<512> live;
    BlockList<64> kept;
    size_t keptBytes = 0;
    std::atomic<juce::int64> reuseCount { 0 };
};

ReusePool& pool()
{
    static ReusePool p;
    return p;
}

/** A kept block of exactly this size, or null. */
void* takeKept (size_t numBytes) noexcept
{
    if (numBytes < reuseThreshold)
        return nullptr;
    auto& p = pool();
    const std::lock_guard<std::mutex> guard (p.lock);
    auto* found = p.kept.findSize (numBytes);
    if (found == nullptr)
        return nullptr;
    const auto taken = p.kept.remove (found);
    p.keptBytes -= taken.bytes;
    if (! p.live.add (taken))
    {
        p.kept.add (taken); // room: it was just taken from there
        p.keptBytes += taken.bytes;
        return nullptr;
    }
    p.reuseCount.fetch_add (1, std::memory_order_relaxed);
    return taken.block;
}

/** Notes a large block just allocated, so that its size is known when it is freed. */
void* noteLive (void* block, size_t numBytes) noexcept
{
    if (block == nullptr || numBytes < reuseThreshold)
        return block;
    freshLargeBytes.fetch_add ((juce::int64) numBytes, std::memory_order_relaxed);
    auto& p = pool();
    const std::lock_guard<std::mutex> guard (p.lock);
    // An address the system gives out again replaces what was noted for it.
    if (auto* found = p.live.find (block))
        found->bytes = numBytes;
    else
        p.live.add ({ block, numBytes });
    return block;
}

/** Takes a large block back: kept while a reuse scope lives and there is room;
    false when the caller should free it. */
bool keepOnFree (void* block) noexcept
{
    auto& p = pool();
    const std::lock_guard<std::mutex> guard (p.lock);
    auto* found = p.live.find (block);
    if (found == nullptr)
        return false;
    const auto freed = p.live.remove (found);
    if (p.scopes == 0 || p.keptBytes + freed.bytes > maxKeptBytes || ! p.kept.add (freed))
        return false;
    p.keptBytes += freed.bytes;
    return true;
}
} // namespace

PixelBlockReuse::PixelBlockReuse() noexcept
{
    auto& p = pool();
    const std::lock_guard<std::mutex> guard (p.lock);
    ++p.scopes;
}

PixelBlockReuse::~PixelBlockReuse()
{
    decltype (ReusePool::kept) release;
    {
        auto& p = pool();
        const std::lock_guard<std::mutex> guard (p.lock);
        if (--p.scopes == 0)
        {
            release = p.kept;
            p.kept.count = 0;
            p.keptBytes = 0;
        }
    }
    for (size_t i = 0; i < release.count; ++i)
        std::free (release.items[i].block);
}

juce::int64 getPixelReuseCount() noexcept
{
    return pool().reuseCount.load (std::memory_order_relaxed);
}

juce::int64 getFreshLargeBlockBytes() noexcept
{
    return freshLargeBytes.load (std::memory_order_relaxed);
}

juce::int64 getPixelAllocationCount() noexcept
{
    return allocationCount.load (std::memory_order_relaxed);
}

juce::int64 checkedByteCount (int width, int height, int bytesPerPixel) noexcept
{
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0)
        return -1;
    const auto pixelCount = (juce::int64) width * (juce::int64) height;
    if (pixelCount > maxPixelCount)
        return -1;
    return pixelCount * bytesPerPixel;
}

void* allocateZeroed (juce::int64 numBytes) noexcept
{
    if (numBytes <= 0)
        return nullptr;
    if (auto* kept = takeKept ((size_t) numBytes))
        return counted (std::memset (kept, 0, (size_t) numBytes));
    auto* block = std::calloc ((size_t) numBytes, 1);
    return counted (noteLive (block, (size_t) numBytes));
}

void* allocateUninitialised (juce::int64 numBytes) noexcept
{
    if (numBytes <= 0)
        return nullptr;
    if (auto* kept = takeKept ((size_t) numBytes))
        return counted (kept);
    auto* block = std::malloc ((size_t) numBytes);
    return counted (noteLive (block, (size_t) numBytes));
}

void freePixels (void* block) noexcept
{
    if (block == nullptr || keepOnFree (block))
        return;
    std::free (block);
}
bool readFully (juce::InputStream& in, void* destination, juce::int64 numBytes)
{
    constexpr int maxStep = 1 << 30; // InputStream::read takes an int count
    auto* out = static_cast<char*> (destination);
    while (numBytes > 0)
    {
        const int step = (int) juce::jmin<juce::int64> (numBytes, maxStep);
        const int got = in.read (out, step);
        if (got <= 0)
            return false;
        out += got;
        numBytes -= got;
    }
    return true;
}
} // namespace sximage
