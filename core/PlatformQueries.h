#pragma once

#include <cstdint>
#include <functional>

/** The number of processors this process may run on (its affinity mask), asked
    of the system once and then cached.
    Safe to call from any thread. */
int getNumCpusCached();

/** Total physical memory in megabytes. */
int getTotalMemoryMegabytes();

/** Render-size preferences of small devices; this platform answers false to each. */
bool prefersSmallRenderSize();
bool prefersMediumRenderSize();
bool allowsAllOrientations();

/** The absolute value of a float, by clearing its sign bit. */
float absFloat (float value);

/** Test seam: replaces the system query behind getNumCpusCached (null restores
    it) and forgets the cached answer, so work split over threads can be checked
    with 1, 2 or 4 processors. */
void setCpuCountSourceForTesting (std::function<int()> source);
