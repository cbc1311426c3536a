/*
 * Drives the news button and the server links through the online services of a full window. Each
 * test opens its own window, calls the services directly in place of a server reply, and then
 * reads the button, the recorded links or the download flags, so nothing carries over from one
 * test to the next.
 */
#include "UiTestHelpers.h"
#include "app/services/OnlineServices.h"
#include "kit/buttons/SxMainMenuButton.h"

using uitest::UiWindow;

TEST (NewsButton, ShowsWhenThereIsNewsWithTheUnreadCountOnItsBadge)
{
    UiWindow w;
    auto* services = w.main->getOnlineServices();
    ASSERT_NE (services, nullptr);
    auto* button = dynamic_cast<SxNotifyButton*> (w.widget ("newsButton"));
    ASSERT_NE (button, nullptr);
    EXPECT_FALSE (button->isVisible());

    // The first number decides whether the button shows and the second sets the badge, so (3, 0)
    // further down stays visible with a count of 0.
    services->newsCountChanged (3, 2);
    EXPECT_TRUE (button->isVisible());
    EXPECT_EQ (button->count, 2);
    // The badge count stops at 9: twelve unread still give 9.
    services->newsCountChanged (12, 12);
    EXPECT_EQ (button->count, 9);
    services->newsCountChanged (3, 0);
    EXPECT_TRUE (button->isVisible());
    EXPECT_EQ (button->count, 0);
    services->newsCountChanged (0, 0);
    EXPECT_FALSE (button->isVisible());
}

TEST (NewsButton, ServerLinksOpenOnlyAsWebPages)
{
    UiWindow w;
    juce::StringArray opened;
    w.main->links.launch = [&] (const juce::URL& url) {
        opened.add (url.toString (false));
        return true;
    };
    auto* services = w.main->getOnlineServices();
    ASSERT_NE (services, nullptr);
    services->openNewsLink ("https://example.com/news");
    services->openAdvertisementLink ("http://example.com/offer");
    // Both openers have to filter by scheme, so each gets one link that must not reach launch.
    services->openNewsLink ("file:///etc/passwd");
    services->openAdvertisementLink ("javascript:alert(1)");
    EXPECT_EQ (opened, juce::StringArray ({ "https://example.com/news", "http://example.com/offer" }));
}

TEST (NewsButton, TheShippedAddressesAreEmptySoNothingStarts)
{
    UiWindow w;
    auto* services = w.main->getOnlineServices();
    ASSERT_NE (services, nullptr);
    EXPECT_TRUE (services->getNews()->getNewsListUrl().isEmpty());
    EXPECT_TRUE (services->getNotifications()->getNotificationUrl().isEmpty());
    EXPECT_FALSE (services->getNews()->isDownloading());
    w.main->getUserSettings().setValue ("currentSaveCount_v2", 9);
    w.main->checkNotificationsAfterOpen();
    EXPECT_FALSE (services->getNotifications()->isDownloading());
}
