#include "imaging/SxParallel.h"

#include "core/PlatformQueries.h"

#include <algorithm>
#include <thread>
#include <vector>

void sxParallelRows (int numRows, int minRowsPerBand, const std::function<void (int, int)>& work)
{
    if (numRows <= 0)
        return;

    const int maxBands = std::max (1, numRows / std::max (1, minRowsPerBand));
    const int bands = std::clamp (getNumCpusCached(), 1, maxBands);
    if (bands == 1)
    {
        work (0, numRows);
        return;
    }

    std::vector<std::thread> workers;
    workers.reserve ((size_t) bands - 1);
    const auto bandStart = [&] (int band) { return (int) ((long long) numRows * band / bands); };

    // std::thread reports a failure to start by throwing; the band then runs here.
    for (int band = 1; band < bands; ++band)
    {
        try
        {
            workers.emplace_back (work, bandStart (band), bandStart (band + 1));
        }
        catch (...)
        {
            work (bandStart (band), bandStart (band + 1));
        }
    }

    work (0, bandStart (1));
    for (auto& worker : workers)
        worker.join();
}
