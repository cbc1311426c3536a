#include "core/SxImageMemory.h"

#include <atomic>
#include <cstdlib>

namespace sximage
{
namespace
{
std::atomic<juce::int64> allocationCount { 0 };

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
    return counted (std::calloc ((size_t) numBytes, 1));
}

void* allocateUninitialised (juce::int64 numBytes) noexcept
{
    if (numBytes <= 0)
        return nullptr;
    return counted (std::malloc ((size_t) numBytes));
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
