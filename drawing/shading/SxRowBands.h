#pragma once

#include "imaging/SxWorkerThread.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/* The row bands that the relief renderers hand to their worker threads.

   With one processor the calling thread does every row; with two, the upper
   half goes to a worker; with three or more, q = height / 4 and workers take
   rows [0, q - 1], [q, 2q - 2] and [2q - 1, 3q - 3] while the calling thread
   does [3q - 2, height - 1]. The bands are contiguous and cover every row once;
   a band whose first row lies after its last does nothing (an image of fewer
   than four rows is done by the calling thread alone). Each band computes its
   rows from shared read-only inputs, so the bytes never depend on the split. */

/** Inclusive rows of one band; empty when top > bottom. */
struct SxRowBand
{
    int top = 0, bottom = -1;
    bool isEmpty() const noexcept { return bottom < top; }
};

/** The bands for the processor count, the calling thread's band last. */
std::vector<SxRowBand> splitRowsForProcessors (int height, int processors);

/** At most two bands: the whole image with one processor, else the upper half
    (rows 0 .. height / 2 - 1) and then the calling thread's lower half. */
std::vector<SxRowBand> splitRowsInTwo (int height, int processors);

/** A band worker: its run() does the band and then signals its end, which
    waitUntilFinished() waits for (SxWorkerThread). */
class SxBandWorker : public SxWorkerThread
{
public:
    using SxWorkerThread::SxWorkerThread;

protected:
    virtual void runBand() = 0;

private:
    void work() final { runBand(); }
};

/** Runs every band but the last on a worker made by makeWorker (band) (a
    std::unique_ptr of a juce::Thread whose run() does that band), the last on
    the calling thread through runHere (band), then waits for each worker in
    creation order without a time limit and destroys it. A worker that cannot
    start runs on the calling thread instead. Empty worker bands are skipped. */
template <typename MakeWorker, typename RunHere>
void runRowBands (const std::vector<SxRowBand>& bands, MakeWorker&& makeWorker, RunHere&& runHere)
{
    if (bands.empty())
        return;
    using Worker = decltype (makeWorker (bands.front()));
    std::vector<Worker> workers;
    for (size_t i = 0; i + 1 < bands.size(); ++i)
    {
        if (bands[i].isEmpty())
            continue;
        Worker worker = makeWorker (bands[i]);
        if (! worker->startThread())
            worker->run();
        workers.push_back (std::move (worker));
    }
    if (! bands.back().isEmpty())
        runHere (bands.back());
    for (auto& worker : workers)
    {
        // Workers are often handed back as plain threads: ask each what it is.
        if (auto* bandWorker = dynamic_cast<SxBandWorker*> (worker.get()))
            bandWorker->waitUntilFinished();
        else
            worker->waitForThreadToExit (-1);
    }
}
