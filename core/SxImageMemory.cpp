#include "core/SxImageMemory.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
 #include <sys/mman.h>
#endif

namespace sximage
{
namespace
{
std::atomic<juce::int64> allocationCount { 0 };

// Big pictures are touched page by page on first use, and at 4 KB a page that
// costs more than decoding a photograph into them. Where the kernel hands out
// huge pages only on request, ask for them for the 2 MB stretches inside.
constexpr size_t hugePageBytes = size_t (2) << 20;
constexpr size_t hugePageThreshold = size_t (8) << 20;

void adviseHugePages (void* block, size_t numBytes) noexcept
{
   #if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (block == nullptr || numBytes < hugePageThreshold)
        return;
    const auto start = (reinterpret_cast<std::uintptr_t> (block) + hugePageBytes - 1) & ~(std::uintptr_t) (hugePageBytes - 1);
    const auto end = (reinterpret_cast<std::uintptr_t> (block) + numBytes) & ~(std::uintptr_t) (hugePageBytes - 1);
    if (end > start)
        madvise (reinterpret_cast<void*> (start), end - start, MADV_HUGEPAGE);
   #else
    juce::ignoreUnused (block, numBytes);
   #endif
}

void* counted (void* block) noexcept
{
    if (block != nullptr)
        allocationCount.fetch_add (1, std::memory_order_relaxed);
    return block;
}
} // namespace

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
    auto* block = std::calloc ((size_t) numBytes, 1);
    adviseHugePages (block, (size_t) numBytes);
    return counted (block);
}

void* allocateUninitialised (juce::int64 numBytes) noexcept
{
    if (numBytes <= 0)
        return nullptr;
    auto* block = std::malloc ((size_t) numBytes);
    adviseHugePages (block, (size_t) numBytes);
    return counted (block);
}

void freePixels (void* block) noexcept
{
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
