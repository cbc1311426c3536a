/*
 * Turns picture requests from the message thread into decodes on a worker thread, and posts each
 * result back as a message. The queue crosses threads and is guarded by the lock; the generation
 * and the outstanding count are touched on the message thread alone, so they need none. Each job
 * carries the generation it was requested in, which is how a late result is told from a current
 * one.
 */
#include "workspace/browser/StyleThumbnailLoader.h"

#include "workspace/browser/StyleThumbnails.h"

namespace
{
constexpr int stopTimeoutMs = -1; // wait however long the decode in progress takes: it uses our memory
}

StyleThumbnailLoader::StyleThumbnailLoader (Delivery onLoaded)
    : juce::Thread ("Style thumbnails"), shared (std::make_shared<Shared>())
{
    shared->deliver = std::move (onLoaded);
}

StyleThumbnailLoader::~StyleThumbnailLoader()
{
    signalThreadShouldExit();
    // The worker may be asleep in a wait without a timeout, where the exit flag alone would not
    // wake it, and the stop below would then wait forever.
    wake.signal();
    stopThread (stopTimeoutMs);
}

void StyleThumbnailLoader::request (const juce::File& styleFile, const juce::Array<juce::File>& thumbnailFiles, int maxSide)
{
    {
        const juce::ScopedLock sl (lock);
        queue.push_back ({ styleFile, thumbnailFiles, maxSide, shared->generation });
    }
    ++shared->outstanding;
    if (! isThreadRunning())
        startThread();
    wake.signal();
}

void StyleThumbnailLoader::clear()
{
    {
        const juce::ScopedLock sl (lock);
        queue.clear();
    }
    // A picture being decoded now still arrives, and is dropped by its generation.
    ++shared->generation;
    shared->outstanding = 0;
}

bool StyleThumbnailLoader::isLoading() const noexcept
{
    return shared->outstanding > 0;
}

bool StyleThumbnailLoader::takeJob (Job& job)
{
    const juce::ScopedLock sl (lock);
    if (queue.empty())
        return false;
    job = std::move (queue.front());
    queue.pop_front();
    return true;
}

void StyleThumbnailLoader::run()
{
    while (! threadShouldExit())
    {
        Job job;
        if (! takeJob (job))
        {
            wake.wait (-1);
            continue;
        }

        auto picture = stylethumbnails::load (job.styleFile, job.thumbnailFiles, job.maxSide);
        std::weak_ptr<Shared> target = shared;
        juce::MessageManager::callAsync ([target, job = std::move (job), picture = std::move (picture)]
        {
            const auto state = target.lock();
            if (state == nullptr || state->deliver == nullptr)
                return;
            // This must come before the count drops: clear has already set it to 0, and a stale
            // result would take it to -1.
            if (job.generation != state->generation)
                return; // requested before a clear, which forgot it
            --state->outstanding;
            state->deliver (job.styleFile, picture);
        });
    }
}
