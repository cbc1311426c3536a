/*
 * Fetches one notification on a worker thread, the data first and the picture only if it could be
 * shown, and then triggers the updater so that the receiver carries on from its message-thread
 * callback.
 */
#include "app/services/notifications/SxSetupQeltNotifications.h"

#include "app/services/ServiceFetch.h"

SxSetupQeltNotifications::SxSetupQeltNotifications (SxQeltNotification& n, juce::String product,
                                                    std::function<bool (const juce::String&)> seen,
                                                    juce::AsyncUpdater& doneUpdater)
    : juce::Thread ({}), notification (n), productId (std::move (product)), wasSeen (std::move (seen)), done (doneUpdater)
{
}

SxSetupQeltNotifications::~SxSetupQeltNotifications()
{
    // The flag comes before the wait: run() hands its address to the request, which can then end
    // early, while the wait itself has no time limit.
    cancel();
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

void SxSetupQeltNotifications::run()
{
    const auto options = servicefetch::options (&cancelled, servicefetch::largestText);
    // A notification that could never be shown costs no picture download.
    if (notification.loadFromServer (options) && notification.hasUsableId()
        && ! notification.isBlacklisted (productId) && ! wasSeen (notification.notificationID))
        notification.fetchPicture (options);
    done.triggerAsyncUpdate();
}
