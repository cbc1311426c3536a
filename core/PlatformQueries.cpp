#include "core/PlatformQueries.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <bit>
#include <mutex>

namespace
{
std::atomic<int> cachedCpuCount { -1 };
std::mutex sourceLock;
std::function<int()> cpuCountSource;
} // namespace

int getNumCpusCached()
{
    if (const int cached = cachedCpuCount.load (std::memory_order_acquire); cached != -1)
        return cached;

    std::lock_guard<std::mutex> lock (sourceLock);
    if (const int cached = cachedCpuCount.load (std::memory_order_acquire); cached != -1)
        return cached;
    const int count = cpuCountSource ? cpuCountSource() : juce::SystemStats::getNumCpus();
    cachedCpuCount.store (count, std::memory_order_release);
    return count;
}

void setCpuCountSourceForTesting (std::function<int()> source)
{
    std::lock_guard<std::mutex> lock (sourceLock);
    cpuCountSource = std::move (source);
    cachedCpuCount.store (-1, std::memory_order_release);
}

int getTotalMemoryMegabytes() { return juce::SystemStats::getMemorySizeInMegabytes(); }

bool prefersSmallRenderSize() { return false; }

bool prefersMediumRenderSize() { return false; }

bool allowsAllOrientations() { return false; }

float absFloat (float value)
{
    return std::bit_cast<float> (std::bit_cast<std::uint32_t> (value) & 0x7fffffffu);
}
