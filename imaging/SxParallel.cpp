#include "imaging/SxParallel.h"

#include "core/PlatformQueries.h"
#include "platform/CrashHandler.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
/** One call's bands: any thread may claim the next band; the caller waits until all are done. */
struct Job
{
    const SxRowsWork* work = nullptr;
    int numRows = 0, bands = 0;
    std::atomic<int> nextBand { 0 };
    int finished = 0; // guarded by the pool's lock
    int visitors = 0;  // workers inside runBands; guarded by the pool's lock

    int bandStart (int band) const noexcept { return (int) ((long long) numRows * band / bands); }
};

/** Threads started once and kept: a whole-image pass is split several times per render,
    and starting and ending threads for each split (and unmapping their stacks) costs
    more than a brush-sized band of work. The caller runs bands too, so a job finishes
    even when every worker is busy, and a band that splits again (a nested call) never
    waits for a thread that waits for it. */
class BandPool
{
public:
    static BandPool& get()
    {
        // Never destroyed: workers may still sleep on the lock while the process ends.
        static auto* pool = new BandPool();
        return *pool;
    }

    void run (Job& job)
    {
        const int helpers = std::min (job.bands - 1, (int) workers.size());
        {
            const std::lock_guard<std::mutex> guard (lock);
            // Room was reserved up front; only many nested splits at once grow it.
            queue.push_back (&job);
        }
        for (int i = 0; i < helpers; ++i)
            wake.notify_one();

        const int ran = runBands (job);

        std::unique_lock<std::mutex> guard (lock);
        job.finished += ran;
        removeFromQueue (job);
        // A worker that found the job may still be about to look for a band: wait for it too.
        done.wait (guard, [&] { return job.finished == job.bands && job.visitors == 0; });
    }

private:
    BandPool()
    {
        queue.reserve (reservedJobs);
        const int count = std::max (1, (int) std::thread::hardware_concurrency() - 1);
        for (int i = 0; i < count; ++i)
        {
            try
            {
                workers.emplace_back ([this] { workLoop(); });
            }
            catch (...)
            {
                break; // fewer helpers; the callers run the rest of the bands
            }
        }
        for (auto& worker : workers)
            worker.detach();
    }

    /** Claims and runs bands of the job until none is left; gives how many it ran. */
    static int runBands (Job& job)
    {
        int ran = 0;
        for (int band = job.nextBand++; band < job.bands; band = job.nextBand++)
        {
            (*job.work) (job.bandStart (band), job.bandStart (band + 1));
            ++ran;
        }
        return ran;
    }

    void removeFromQueue (Job& job)
    {
        queue.erase (std::remove (queue.begin(), queue.end(), &job), queue.end());
    }

    void workLoop()
    {
        const platform::CrashHandler::ThreadStack crashStack;
        std::unique_lock<std::mutex> guard (lock);
        for (;;)
        {
            wake.wait (guard, [this] { return ! queue.empty(); });
            auto* job = queue.front();
            // A job whose bands are all claimed leaves the queue; its caller still waits for them.
            if (job->nextBand.load() >= job->bands)
            {
                removeFromQueue (*job);
                continue;
            }
            ++job->visitors;
            guard.unlock();
            const int ran = runBands (*job);
            guard.lock();
            job->finished += ran;
            --job->visitors;
            if (job->finished == job->bands && job->visitors == 0)
                done.notify_all();
        }
    }

    std::mutex lock;
    std::condition_variable wake, done;
    // Jobs waiting for helpers, oldest first; a vector with room kept, so that
    // queueing a job allocates nothing.
    static constexpr size_t reservedJobs = 256;
    std::vector<Job*> queue;
    std::vector<std::thread> workers;
};
} // namespace

void sxParallelRows (int numRows, int minRowsPerBand, SxRowsWork work)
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

    Job job;
    job.work = &work;
    job.numRows = numRows;
    job.bands = bands;
    BandPool::get().run (job);
}

int sxRowsPerBand (int rowPixels, int minPixelsPerBand, int minRowsPerBand) noexcept
{
    const long long width = std::max (1, rowPixels);
    const long long rows = (std::max (0, minPixelsPerBand) + width - 1) / width;
    return (int) std::clamp<long long> (rows, std::max (1, minRowsPerBand), std::numeric_limits<int>::max());
}
