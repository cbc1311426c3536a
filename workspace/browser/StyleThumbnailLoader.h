#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <deque>
#include <functional>
#include <memory>

/** Decodes the style browser's pictures on a thread of its own, one at a time,
    and hands each to the message thread. A damaged or huge picture in a user's
    style folder then costs that thread its time, never the browser's: the
    strip is built and answers clicks while the pictures arrive.

    Requests and deliveries belong to the message thread; a delivery never
    arrives after clear() (for requests made before it) or after destruction. */
class StyleThumbnailLoader : private juce::Thread
{
public:
    /** Called on the message thread with the picture of a style (invalid when it has none). */
    using Delivery = std::function<void (const juce::File& styleFile, const juce::Image& picture)>;

    explicit StyleThumbnailLoader (Delivery onLoaded);
    /** Waits for a decode in progress to end. */
    ~StyleThumbnailLoader() override;

    /** Queues the picture of a style: see stylethumbnails::load. */
    void request (const juce::File& styleFile, const juce::Array<juce::File>& thumbnailFiles, int maxSide);

    /** Drops every request not yet delivered (the strip is rebuilt). */
    void clear();

    /** Whether a requested picture is still to be delivered. */
    bool isLoading() const noexcept;

private:
    struct Job
    {
        juce::File styleFile;
        juce::Array<juce::File> thumbnailFiles;
        int maxSide = 0;
        juce::uint64 generation = 0;
    };

    /** What the delivered messages need, outliving the loader so a late message finds it gone. */
    struct Shared
    {
        Delivery deliver;
        juce::uint64 generation = 0;   // message thread
        int outstanding = 0;           // message thread: requested since the last clear, not yet delivered
    };

    void run() override;
    bool takeJob (Job& job);

    std::shared_ptr<Shared> shared;
    juce::CriticalSection lock;
    std::deque<Job> queue;   // guarded by lock
    juce::WaitableEvent wake;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StyleThumbnailLoader)
};
