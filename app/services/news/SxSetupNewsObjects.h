#pragma once

#include "app/services/news/SxNewsObject.h"

#include <atomic>
#include <memory>
#include <vector>

/** The news download: fetches the list, then each item not stored yet and its
    picture. The results stay in this object until the controller, on the
    message thread, has waited for the thread to end and takes them. */
class SxSetupNewsObjects : public juce::Thread
{
public:
    /** done is triggered at the end of every run, also after a failure. */
    SxSetupNewsObjects (const juce::String& listUrl, const juce::File& newsFolder, const juce::String& productId,
                        juce::AsyncUpdater& done);
    /** Cancels a running request and waits for the thread to end. */
    ~SxSetupNewsObjects() override;

    void run() override;
    void cancel() noexcept { cancelled = true; }

    /** True once the list itself was fetched: only then may stored items be judged stale. */
    bool listFetched = false;
    /** The news number of every usable list line, in order. */
    std::vector<int> numbers;
    /** The new items that have a picture, in list order. */
    std::vector<std::unique_ptr<SxNewsObject>> downloaded;

    /** Whether the stored file of the item named name exists (names outside [0-9A-Za-z_-] never do). */
    static bool storedFileExists (const juce::File& newsFolder, const juce::String& name);

private:
    const juce::String listUrl;
    const juce::File newsFolder;
    const juce::String productId;
    juce::AsyncUpdater& done;
    std::atomic<bool> cancelled { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxSetupNewsObjects)
};
