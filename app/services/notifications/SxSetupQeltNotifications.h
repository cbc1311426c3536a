#pragma once

#include "app/services/notifications/SxQeltNotification.h"

#include <atomic>
#include <functional>

/** Downloads one notification's data and picture. It writes only into that
    notification, which the panel touches again only after waiting for the
    thread to end. */
class SxSetupQeltNotifications : public juce::Thread
{
public:
    /** wasSeen answers from the seen flags (read only); done is triggered at
        the end of every run, also after a failure. */
    SxSetupQeltNotifications (SxQeltNotification& notification, juce::String productId,
                              std::function<bool (const juce::String& id)> wasSeen, juce::AsyncUpdater& done);
    /** Cancels a running request and waits for the thread to end. */
    ~SxSetupQeltNotifications() override;

    void run() override;
    void cancel() noexcept { cancelled = true; }

private:
    SxQeltNotification& notification;
    const juce::String productId;
    std::function<bool (const juce::String&)> wasSeen;
    juce::AsyncUpdater& done;
    std::atomic<bool> cancelled { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxSetupQeltNotifications)
};
