/*
 * Drives the notification panel against a loopback server and a temporary folder, then checks what
 * is shown, requested, recorded and deleted. Most tests prepare server answers or stored files
 * through the fixture, make a panel, start a check and let the message loop run before looking at
 * the holder. A notification can come from a remind file in the folder or from the server, and
 * dismissing it records its identifier in a property set that later checks consult. The last two
 * tests go through OnlineServices instead, to see when a check starts at all.
 */
#include "core/SxPropertyValues.h"
#include "RecordingKitShell.h"
#include "ServiceTestHelpers.h"
#include "app/services/OnlineServices.h"
#include "app/services/ServiceFiles.h"
#include "app/services/notifications/SxAdvertisementClass.h"

#include <gtest/gtest.h>

using testsupport::LoopbackServer;

namespace
{
const juce::String product = "com.vantoro.corvellapro";

// Keeps the opened addresses in a list, so a click can be checked without a browser.
struct Links final : public SxAdvertisementCallback
{
    void openAdvertisementLink (const juce::String& url) override { opened.add (url); }
    juce::StringArray opened;
};

// The panel holds a pointer to links, so each test makes the fixture first and the panel after it;
// the panel is then destroyed before what it points to.
struct Fixture
{
    testsupport::RecordingKitShell shell;
    testsupport::TempFolder folder;
    LoopbackServer server;
    Links links;

    Fixture() { server.answer ("/pic.png", servicetest::ok (servicetest::pngBytes (1024, 512), "image/png")); }

    std::unique_ptr<SxAdvertisementClass> panel (const std::string& path = "/notify")
    {
        auto p = std::make_unique<SxAdvertisementClass> (juce::String (server.url (path)), folder.path(), product);
        p->callback = &links;
        p->anchorArea = [] { return juce::Rectangle<int> (900, 0, 50, 30); };
        return p;
    }
    // The picture's address leads back to the same server, so requestsFor ("/pic.png") tells
    // whether the panel went on to fetch it.
    void serve (const juce::String& id, const juce::String& blacklist = {})
    {
        server.answer ("/notify", servicetest::ok (servicetest::propertyXml (
                                      { { "notificationID", id },
                                        { "imageURL", juce::String (server.url ("/pic.png")) },
                                        { "navigateToURL", "https://example.com/offer" },
                                        { "blacklist", blacklist } })));
    }
    juce::File remind (const juce::String& name) const { return folder.path().getChildFile ("RemindNotifications").getChildFile (name); }
    // Writes the pair of files that share the identifier as their stem. The image address is
    // empty, so the picture can only come from the .qeltPicture file; its 300 by 600 differs from
    // the server's 1024 by 512, and the holder's size shows which was used.
    void writeRemind (const juce::String& id)
    {
        auto file = remind (id + ".qeltNotification");
        file.getParentDirectory().createDirectory();
        file.replaceWithText (servicetest::propertyXml ({ { "notificationID", id },
                                                          { "imageURL", "" },
                                                          { "navigateToURL", "https://example.com/" + id } }));
        const auto png = servicetest::pngBytes (300, 600);
        remind (id + ".qeltPicture").replaceWithData (png.data(), png.size());
    }
    void markSeen (const juce::String& id)
    {
        SxPropertyValues set;
        // A seen notification is an entry with the identifier as key and true as value.
        set.setValue (id, true);
        ASSERT_TRUE (servicefiles::writePropertySetFile (folder.path().getChildFile ("Notifications/notification.plist"), set)
                         .wasOk());
    }
    size_t requestsFor (const std::string& path) const { return server.requestsFor (path).size(); }
};

// False only when the download outlasts pumpUntil's limit. With no download running the wait ends
// at once without pumping, so the extra turn of the message loop is what delivers anything still
// posted.
bool settle (SxAdvertisementClass& p)
{
    const bool ended = servicetest::pumpUntil ([&] { return ! p.isDownloading(); });
    testsupport::pumpMessages (20);
    return ended;
}
} // namespace

TEST (NotificationHolder, TheLongerSideBecomes513)
{
    // The shorter side keeps the proportion and is rounded: 512 * 513 / 1024 = 256.5, which
    // becomes 257. A picture with a zero side gives an empty rectangle.
    EXPECT_EQ (SxAdvertisementClass::holderSizeFor (1024, 512), juce::Rectangle<int> (0, 0, 513, 257));
    EXPECT_EQ (SxAdvertisementClass::holderSizeFor (300, 600), juce::Rectangle<int> (0, 0, 257, 513));
    EXPECT_TRUE (SxAdvertisementClass::holderSizeFor (0, 10).isEmpty());
}

TEST (Notifications, ADownloadedNotificationIsShownAndDismissedForGood)
{
    Fixture f;
    f.serve ("offer1");
    auto p = f.panel();
    p->checkNotifications();
    ASSERT_TRUE (settle (*p));
    ASSERT_NE (p->getHolder(), nullptr);
    EXPECT_EQ (p->getHolder()->getWidth(), 513);
    EXPECT_EQ (p->getHolder()->getHeight(), 257);
    ASSERT_NE (p->getCallOut(), nullptr);

    // A click on the picture opens its page, closes the call-out and records the identifier.
    p->getCurrentNotification()->buttonClicked (p->getCurrentNotification()->imageButton.get());
    EXPECT_EQ (f.links.opened, juce::StringArray ({ "https://example.com/offer" }));
    EXPECT_EQ (p->getCallOut(), nullptr);
    EXPECT_TRUE (p->wasNotificationSeen ("offer1"));

    // The server still offers offer1, so only the recorded identifier can keep it from being shown
    // again.
    p->checkNotifications();
    ASSERT_TRUE (settle (*p));
    EXPECT_EQ (p->getHolder(), nullptr);
}

TEST (Notifications, ASeenIdentifierIsNotShownAndItsPictureNotFetched)
{
    Fixture f;
    f.serve ("offer1");
    f.markSeen ("offer1");
    auto p = f.panel();
    p->checkNotifications();
    ASSERT_TRUE (settle (*p));
    EXPECT_EQ (p->getHolder(), nullptr);
    // The property set was read and kept, but the identifier was found seen before a picture was
    // asked for, hence no image button.
    ASSERT_NE (p->getCurrentNotification(), nullptr);
    EXPECT_EQ (p->getCurrentNotification()->imageButton, nullptr);
    EXPECT_EQ (f.requestsFor ("/pic.png"), 0u);
}

TEST (Notifications, IdentifiersThatCouldNameOtherFilesAreRefused)
{
    for (const char* id : { "../../outside", "a/b", "..", "" })
    {
        // A new fixture for each identifier, so the request counts and the folder start empty
        // every time.
        Fixture f;
        f.serve (id);
        auto p = f.panel();
        p->checkNotifications();
        ASSERT_TRUE (settle (*p));
        EXPECT_EQ (p->getHolder(), nullptr) << id;
        EXPECT_EQ (f.requestsFor ("/pic.png"), 0u) << id;
        p->dismissNotification(); // records nothing
        EXPECT_FALSE (f.folder.path().getChildFile ("Notifications/notification.plist").exists()) << id;
    }
}

TEST (Notifications, ARemindFileWithABadIdentifierDeletesNothingOutside)
{
    Fixture f;
    auto outside = f.folder.path().getChildFile ("keep.qeltPicture");
    outside.replaceWithText ("mine");
    auto file = f.remind ("z.qeltNotification");
    file.getParentDirectory().createDirectory();
    // Taken as a file stem inside RemindNotifications, "../keep" plus ".qeltPicture" would name
    // exactly the file made above.
    file.replaceWithText (servicetest::propertyXml ({ { "notificationID", "../keep" } }));
    auto p = f.panel();
    p->checkNotifications();
    testsupport::pumpMessages (20);
    EXPECT_TRUE (outside.existsAsFile());
    EXPECT_EQ (p->getHolder(), nullptr);
}

TEST (Notifications, TheRemindFileLastByNameIsShownFirstAndBothItsFilesDeleted)
{
    Fixture f;
    f.writeRemind ("alpha");
    f.writeRemind ("beta");
    auto p = f.panel();
    p->checkNotifications();
    testsupport::pumpMessages (20);
    ASSERT_NE (p->getCurrentNotification(), nullptr);
    EXPECT_EQ (p->getCurrentNotification()->notificationID, "beta");
    // Both files are gone as soon as the notification is shown, before it is dismissed.
    EXPECT_FALSE (f.remind ("beta.qeltNotification").exists());
    EXPECT_FALSE (f.remind ("beta.qeltPicture").exists());
    EXPECT_TRUE (f.remind ("alpha.qeltNotification").existsAsFile());
    EXPECT_TRUE (f.remind ("alpha.qeltPicture").existsAsFile());
    ASSERT_NE (p->getHolder(), nullptr);
    EXPECT_EQ (p->getHolder()->getWidth(), 257);
    EXPECT_EQ (p->getHolder()->getHeight(), 513);
    // A stored remind file is taken instead of asking the server.
    EXPECT_EQ (f.requestsFor ("/notify"), 0u);

    // Dismissing without a click records it too; the next check takes the other one.
    p->controlChanged (p->getCallOut());
    EXPECT_TRUE (p->wasNotificationSeen ("beta"));
    p->checkNotifications();
    testsupport::pumpMessages (20);
    EXPECT_EQ (p->getCurrentNotification()->notificationID, "alpha");
    EXPECT_FALSE (f.remind ("alpha.qeltNotification").exists());
}

TEST (Notifications, ABlacklistedNotificationIsNotShown)
{
    Fixture f;
    // The second entry matches com.vantoro.corvellapro although it follows a space, is in capitals
    // and is only a part of the product's identifier.
    f.serve ("offer2", "other, CORVELLA");
    auto p = f.panel();
    p->checkNotifications();
    ASSERT_TRUE (settle (*p));
    EXPECT_EQ (p->getHolder(), nullptr);
}

TEST (Notifications, AFailedRequestShowsNothing)
{
    Fixture f;
    f.server.answer ("/notify", servicetest::status (404, "gone"));
    auto p = f.panel();
    p->checkNotifications();
    ASSERT_TRUE (settle (*p));
    EXPECT_EQ (p->getHolder(), nullptr);
}

TEST (Notifications, ASaveCountOfFiveOrLessChecksNothing)
{
    Fixture f;
    f.serve ("offer3");
    OnlineServices::Hooks hooks;
    hooks.productId = product;
    hooks.notificationFolder = f.folder.path();
    hooks.newsFolder = f.folder.path().getChildFile ("News");
    // The trailing slash is trimmed so that the path appended to the base starts with a single
    // one.
    const auto base = juce::String (f.server.url ("")).trimCharactersAtEnd ("/");
    OnlineServices services ({ {}, base, {} }, hooks);
    f.server.answer ("/notify/WinOS.qeltNotification", servicetest::ok ("<PROPERTIES/>"));

    // Five is the largest count that checks nothing; six, below, is the smallest that does.
    for (int count : { 0, 5 })
    {
        services.checkNotificationsAfterOpen (count);
        EXPECT_FALSE (services.getNotifications()->isDownloading());
    }
    // Gives a request started late time to reach the server before the count is read.
    testsupport::pumpMessages (50);
    EXPECT_EQ (f.server.requestCount(), 0u);

    services.checkNotificationsAfterOpen (6);
    ASSERT_TRUE (settle (*services.getNotifications()));
    EXPECT_EQ (f.requestsFor ("/notify/WinOS.qeltNotification"), 1u);
}

TEST (Notifications, NothingStartsWhenNotAllowedOrWithoutAnAddress)
{
    Fixture f;
    OnlineServices::Hooks hooks;
    hooks.notificationFolder = f.folder.path();
    hooks.allowed = [] { return false; }; // a batch run
    // All three addresses are set, so only the hook's refusal can stop the requests.
    const auto base = juce::String (f.server.url ("")).trimCharactersAtEnd ("/");
    OnlineServices batch ({ base, base, base }, hooks);
    batch.startNews();
    batch.checkNotifications();
    EXPECT_FALSE (batch.getNews()->isDownloading());
    EXPECT_FALSE (batch.getNotifications()->isDownloading());

    // The opposite case: no hook refuses, but every address is empty.
    OnlineServices::Hooks plain;
    plain.notificationFolder = f.folder.path();
    OnlineServices off ({}, plain);
    off.startNews();
    off.checkNotifications();
    EXPECT_FALSE (off.getNews()->isDownloading());
    EXPECT_FALSE (off.getNotifications()->isDownloading());
    testsupport::pumpMessages (50);
    EXPECT_EQ (f.server.requestCount(), 0u);
}
