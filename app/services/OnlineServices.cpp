/*
 * Builds the news controller, the notification panel and the newsletter requests from one set of
 * addresses and hooks, and passes their results back to the application. News downloads,
 * notification checks and sign-ups ask isAllowed() before they start, and a null `allowed` hook
 * counts as yes. Results return through the callback overrides, or through the lambda given to a
 * SubmitEmailThread, and go on to the hooks. The services keep raw pointers to this object, so it
 * has to outlive them.
 */
#include "app/services/OnlineServices.h"

#include "app/ProductConfig.h"
#include "app/services/SxEmailSignupDialog.h"
#include "kit/KitShell.h"
#include "kit/alerts/SxAlertFadeMessage.h"

#include <algorithm>

namespace
{
constexpr int answerFadeMs = 800;
} // namespace

OnlineServices::Addresses OnlineServices::configured()
{
    // The values are matched by position to news, notifications, newsletter in Addresses. All
    // three are strings, so a changed order would still compile.
    return { productconfig::newsUrl, productconfig::notificationsUrl, productconfig::newsletterUrl };
}

juce::String OnlineServices::newsListUrl (const juce::String& base)
{
    // An empty base must stay empty rather than become a bare path, because an empty address is
    // how SxNewsController::startNews() knows that the news is off.
    return base.isEmpty() ? juce::String() : base + "/news_inapp/desktop.newslist";
}

juce::String OnlineServices::notificationUrl (const juce::String& base)
{
    return base.isEmpty() ? juce::String() : base + "/notify/WinOS.qeltNotification";
}

OnlineServices::OnlineServices (Addresses b, Hooks h) : bases (std::move (b)), hooks (std::move (h))
{
    // Read from the members, since b and h have already been moved from.
    news = std::make_unique<SxNewsController> (newsListUrl (bases.news), hooks.newsFolder, hooks.productId);
    news->callback = this;
    notifications = std::make_unique<SxAdvertisementClass> (notificationUrl (bases.notifications),
                                                            hooks.notificationFolder, hooks.productId);
    notifications->callback = this;
    notifications->anchorParent = hooks.parent;
    notifications->anchorArea = hooks.productsButtonArea;
    for (juce::Component* c : { (juce::Component*) news.get(), (juce::Component*) notifications.get() })
    {
        // Both start with no area and, through addChildComponent, invisible. The parent doesn't
        // own them: the unique_ptrs here delete them.
        c->setBounds (0, 0, 0, 0);
        if (hooks.parent != nullptr)
            hooks.parent->addChildComponent (c);
    }
}

OnlineServices::~OnlineServices()
{
    // Requests go first, because their completion lambda calls showMessage() on this object.
    signups.clear();
    notifications.reset();
    news.reset();
}

void OnlineServices::startNews()
{
    if (isAllowed())
        news->startNews();
}

void OnlineServices::checkNotifications()
{
    if (isAllowed())
        notifications->checkNotifications();
}

void OnlineServices::checkNotificationsAfterOpen (int currentSaveCount)
{
    // Strictly greater: a save count of 5 does nothing, 6 runs the check.
    if (currentSaveCount > savesBeforeNotifications)
        checkNotifications();
}

void OnlineServices::newsButtonClicked (juce::Component* button)
{
    // Shows the list already held, so isAllowed() isn't asked.
    if (button != nullptr)
        news->showNews (*button);
}

bool OnlineServices::submitNewsletterEmail (const juce::String& address, const juce::String& message,
                                            std::function<void (const newsletter::Answer&)> done)
{
    const auto url = newsletter::requestUrl (bases.newsletter);
    // The address is judged before availability, so a mistyped address gets its own message even
    // while the service is off.
    if (! newsletter::isPlausibleAddress (address))
    {
        showMessage (SxEmailSignupDialog::invalidAddressText);
        return false;
    }
    if (url.isEmpty() || ! isAllowed())
    {
        showMessage ("The newsletter sign-up is not available.");
        return false;
    }
    // Finished requests are let go before a new one starts.
    signups.erase (std::remove_if (signups.begin(), signups.end(), [] (const auto& s) { return s->isFinished(); }),
                   signups.end());
    signups.push_back (std::make_unique<SubmitEmailThread> (url, address, message,
                                                            [this, done] (const newsletter::Answer& answer) {
                                                                showMessage (answer.text);
                                                                if (done != nullptr)
                                                                    done (answer);
                                                            }));
    signups.back()->startThread();
    return true;
}

size_t OnlineServices::getNumPendingSignups() const
{
    // Finished requests stay in the vector until the next sign-up clears them, so its size would
    // count too many.
    return (size_t) std::count_if (signups.begin(), signups.end(), [] (const auto& s) { return ! s->isFinished(); });
}

void OnlineServices::showSignupDialog()
{
    // The dialog may outlive this object (it belongs to itself): it checks first.
    std::weak_ptr<bool> stillHere = alive;
    new SxEmailSignupDialog ([this, stillHere] (const juce::String& address) {
        if (! stillHere.expired())
            submitNewsletterEmail (address, newsletter::dialogMessage (hooks.appName));
    });
}

void OnlineServices::showMessage (const juce::String& text)
{
    if (hooks.showMessage != nullptr)
        hooks.showMessage (text);
    else if (KitShell::get() != nullptr)
        new SxAlertFadeMessage ("sxInfoWizardFadeMessage", text, nullptr, answerFadeMs, nullptr);
}

void OnlineServices::newsCountChanged (int total, int unread)
{
    if (hooks.showNewsCount != nullptr)
        hooks.showNewsCount (total, unread);
}

void OnlineServices::openNewsLink (const juce::String& url)
{
    // Shares the other handler so that both kinds of link pass the same isOpenableWebLink() test.
    openAdvertisementLink (url);
}

void OnlineServices::openAdvertisementLink (const juce::String& url)
{
    if (hooks.openLink != nullptr && net::isOpenableWebLink (url.toStdString()))
        hooks.openLink (url);
}
