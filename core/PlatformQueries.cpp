#include "core/PlatformQueries.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <mutex>

#if JUCE_LINUX
 #include <sched.h>
#endif

namespace
{
std::atomic<int> cachedCpuCount { -1 };
std::mutex sourceLock;
std::function<int()> cpuCountSource;

/** The processors this process may run on: a process pinned to two of eight
    (taskset, a container's CPU set) that split its work for eight would wake
    threads that only queue behind each other. */
int usableCpuCount()
{
   #if JUCE_LINUX
    cpu_set_t allowed;
    CPU_ZERO (&allowed);
    if (sched_getaffinity (0, sizeof (allowed), &allowed) == 0)
        if (const int count = CPU_COUNT (&allowed); count > 0)
            return std::min (count, juce::SystemStats::getNumCpus());
   #endif
    return juce::SystemStats::getNumCpus();
}
} // namespace

int getNumCpusCached()
{
    if (const int cached = cachedCpuCount.load (std::memory_order_acquire); cached != -1)
        return cached;

    std::lock_guard<std::mutex> lock (sourceLock);
    if (const int cached = cachedCpuCount.load (std::memory_order_acquire); cached != -1)
        return cached;
    const int count = cpuCountSource ? cpuCountSource() : usableCpuCount();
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
