#pragma once

#include "app/services/notifications/SxQeltNotification.h"
#include "app/services/notifications/SxSetupQeltNotifications.h"
#include "kit/SxCallbacks.h"
#include "kit/SxComponent.h"
#include "kit/dialogs/SxCallOutBox.h"

#include <functional>
#include <memory>
#include <vector>

/** What a notification asks of the main component. */
class SxAdvertisementCallback
{
public:
    virtual ~SxAdvertisementCallback() = default;
    virtual void openAdvertisementLink (const juce::String& url) = 0;
};

/** Shows one notification at a time in a call-out at the products button; a
    notification dismissed once is never shown again. A check takes a kept
    (remind) notification first, the one whose file is last by name; otherwise
    a worker downloads the current one and hands it to the message thread.

    Identifiers become file names and seen flags only when they consist of
    [0-9A-Za-z_-]; any other identifier is never shown, read or deleted by.
    An empty notification address switches the panel off: a check then does
    nothing. The destructor cancels a running download and waits for it. */
class SxAdvertisementClass : public juce::Component,
                             public juce::AsyncUpdater,
                             public SxControlChangedCallback,
                             public juce::Button::Listener
{
public:
    /** folder: the product's "Application Support" folder, which holds
        "RemindNotifications" and "Notifications/notification.plist". */
    SxAdvertisementClass (const juce::String& notificationUrl, const juce::File& folder, const juce::String& productId);
    ~SxAdvertisementClass() override;

    SxAdvertisementCallback* callback = nullptr;
    /** Where the call-out points and in which component (the products button's area). */
    std::function<juce::Rectangle<int>()> anchorArea;
    juce::Component* anchorParent = nullptr;

    std::vector<juce::File> listRemindFiles() const;
    void loadRemindNotifications();
    void showNotification (SxQeltNotification& notification);
    virtual void checkNotifications();
    void removeNotificationHolder();
    void dismissNotification();
    bool wasNotificationSeen (const juce::String& id) const;
    void markNotificationSeen();
    juce::String getNotificationUrl() const { return notificationUrl; }

    void handleAsyncUpdate() override;
    void controlChanged (juce::Component* control) override;
    void buttonClicked (juce::Button*) override { dismissNotification(); }

    /** The holder's size for a picture: its longer side fitted to 512, plus one pixel each way. */
    static juce::Rectangle<int> holderSizeFor (int pictureWidth, int pictureHeight);

    juce::File getRemindFolder() const { return folder.getChildFile ("RemindNotifications"); }
    juce::File getSeenFile() const { return folder.getChildFile ("Notifications").getChildFile ("notification.plist"); }
    SxQeltNotification* getCurrentNotification() const noexcept { return current.get(); }
    SxComponent* getHolder() const noexcept { return holder.get(); }
    SxCallOutBox* getCallOut() const noexcept { return callOut.get(); }
    bool isDownloading() const noexcept { return downloadThread != nullptr; }
    size_t getNumRemindNotifications() const noexcept { return remindList.size(); }

    static constexpr int largestSide = 512;

private:
    const juce::String notificationUrl;
    const juce::File folder;
    const juce::String productId;
    std::unique_ptr<SxSetupQeltNotifications> downloadThread;
    std::unique_ptr<SxQeltNotification> current;
    std::vector<std::unique_ptr<SxQeltNotification>> remindList;
    std::unique_ptr<SxComponent> holder;
    std::unique_ptr<SxCallOutBox> callOut;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxAdvertisementClass)
};
