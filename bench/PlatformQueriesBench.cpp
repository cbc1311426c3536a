#include "core/PlatformQueries.h"

#include <benchmark/benchmark.h>

// The CPU count is read on every split of a pixel loop over threads; after the
// first call it must cost no more than an atomic load.
static void BM_NumCpusCached (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (getNumCpusCached());
}
BENCHMARK (BM_NumCpusCached);
