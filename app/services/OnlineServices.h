#pragma once

#include "app/services/NewsletterSignup.h"
#include "app/services/news/SxNewsController.h"
#include "app/services/notifications/SxAdvertisementClass.h"

#include <functional>
#include <memory>
#include <vector>

/** The main component's online extras: the news, the notification panel and
    the newsletter sign-up. Each is off while its base address is empty (it
    then starts no thread and contacts nothing), and none starts a network
    thread while `allowed` says no (batch runs, the replay of host settings).
    Destroying this object cancels and waits for every request it started. */
class OnlineServices : public SxNewsControllerCallback,
                       public SxAdvertisementCallback
{
public:
    struct Addresses
    {
        juce::String news, notifications, newsletter;
    };
    /** The product's configured base addresses (app/ProductConfig.h). */
    static Addresses configured();

    /** What the services ask of the application. */
    struct Hooks
    {
        /** The main component: the news controller and the notification panel become its children. */
        juce::Component* parent = nullptr;
        juce::String productId, appName;
        /** The news folder and the folder that holds the notifications' files. */
        juce::File newsFolder, notificationFolder;
        std::function<bool()> allowed;
        std::function<void (int total, int unread)> showNewsCount;
        std::function<void (const juce::String& url)> openLink;
        std::function<juce::Rectangle<int>()> productsButtonArea;
        /** Where the sign-up's answer is shown (null: the main component). */
        std::function<void (const juce::String& text)> showMessage;
    };

    OnlineServices (Addresses bases, Hooks hooks);
    ~OnlineServices() override;

    static juce::String newsListUrl (const juce::String& base);
    static juce::String notificationUrl (const juce::String& base);

    void startNews();
    void checkNotifications();
    /** The check after an image was opened: only when the save count is over 5. */
    void checkNotificationsAfterOpen (int currentSaveCount);
    static constexpr int savesBeforeNotifications = 5;
    void newsButtonClicked (juce::Component* button);

    /** Sends the sign-up off the message thread; the answer is shown, then handed to done.
        False (nothing sent, the refusal shown) for an implausible address or when off. */
    bool submitNewsletterEmail (const juce::String& address, const juce::String& message,
                                std::function<void (const newsletter::Answer&)> done = {});
    /** The sign-up dialog (it deletes itself). */
    void showSignupDialog();

    void newsCountChanged (int total, int unread) override;
    void openNewsLink (const juce::String& url) override;
    void openAdvertisementLink (const juce::String& url) override;

    SxNewsController* getNews() const noexcept { return news.get(); }
    SxAdvertisementClass* getNotifications() const noexcept { return notifications.get(); }
    size_t getNumPendingSignups() const;

private:
    bool isAllowed() const { return hooks.allowed == nullptr || hooks.allowed(); }
    void showMessage (const juce::String& text);

    const Addresses bases;
    Hooks hooks;
    std::unique_ptr<SxNewsController> news;
    std::unique_ptr<SxAdvertisementClass> notifications;
    std::vector<std::unique_ptr<SubmitEmailThread>> signups;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnlineServices)
};
