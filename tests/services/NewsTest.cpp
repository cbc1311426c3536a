/*
 * Tests the in-app news from the raw list text to the popover on screen, against a loopback HTTP
 * server. NewsServer publishes a list and its items, runNews drives a controller over a folder
 * until the download ends, and Counts records what the controller reports. State passes from one
 * run to the next only through the folder, so a second run on the same folder shows what was kept
 * on disk. A controller completes its download on the message thread, so tests must pump messages
 * before they read its results. The download tests at the end run the worker thread alone, without
 * a controller.
 */
#include "RecordingKitShell.h"
#include "ServiceTestHelpers.h"
#include "app/services/ServiceFiles.h"
#include "core/imageformats/ImageMetadata.h"
#include "app/services/news/SxNewsController.h"
#include "kit/buttons/SxMainMenuButton.h"

#include <gtest/gtest.h>

using testsupport::LoopbackServer;

namespace
{
// The filter looks for list entries inside this identifier, so a part such as "vantoro" is enough
// for a match.
const juce::String product = "com.vantoro.corvellapro";

// Keeps every report instead of the latest one, because a controller may report more than once in
// a run. Tests read reports.back() for the final state, with the total first and the unread count
// second.
struct Counts final : public SxNewsControllerCallback
{
    void newsCountChanged (int total, int unread) override { reports.push_back ({ total, unread }); }
    void openNewsLink (const juce::String& url) override { links.add (url); }
    std::vector<std::pair<int, int>> reports;
    juce::StringArray links;
};

/** A news server: a list of item addresses, each item's data and one picture. */
struct NewsServer
{
    LoopbackServer server;

    // Publishes one item as property XML under its number. The items share one picture, but the
    // page address is built from the number, so item 4 leads to a page ending in "n4" and a test
    // can tell which item was opened.
    void item (int number, const juce::String& blacklist = {}, const juce::String& whitelist = {})
    {
        server.answer ("/news/" + std::to_string (number) + ".news",
                       servicetest::ok (servicetest::propertyXml ({ { "newsID", number },
                                                                    { "imageURL", juce::String (server.url ("/pic.png")) },
                                                                    { "navigateToURL", "https://example.com/n" + juce::String (number) },
                                                                    { "blacklistString", blacklist },
                                                                    { "whitelistString", whitelist } })));
    }
    // Gives the address without a line end, so each test picks its own separators. The path must
    // match the one answered in item().
    std::string line (int number) const { return server.url ("/news/" + std::to_string (number) + ".news"); }
    // A second call replaces the list for the next run, which is how a test lets an item drop out
    // of it.
    void list (const std::string& text) { server.answer ("/list", servicetest::ok (text)); }
    // The picture has 40 * 20 = 800 pixels; the pixel limit test at the end depends on that size.
    NewsServer() { server.answer ("/pic.png", servicetest::ok (servicetest::pngBytes (40, 20), "image/png")); }
    // Leaves out requests for the list and the picture, so the number tells only how often items
    // were fetched.
    size_t itemRequests() const
    {
        size_t n = 0;
        // rfind from position 0 can match only at the start of the path, so this is a prefix test.
        for (const auto& r : server.requests())
            if (r.path.rfind ("/news/", 0) == 0)
                ++n;
        return n;
    }
};

/** One run of the news: a controller that fetches and completes. */
std::vector<int> runNews (NewsServer& s, const juce::File& folder, Counts& counts, const std::string& listPath = "/list")
{
    // The controller lives only for this call. Whatever a later run knows about these items, it
    // must have read from the folder.
    SxNewsController news (juce::String (s.server.url (listPath)), folder, product);
    news.callback = &counts;
    // The callback is set before the start, so no report of this run is missed.
    news.startNews();
    // EXPECT and not ASSERT, because a failing ASSERT returns without a value and would not
    // compile in a function that returns a vector. After a timeout the list is read as it stands.
    EXPECT_TRUE (servicetest::pumpUntil ([&] { return ! news.isDownloading(); }));
    std::vector<int> order;
    for (const auto& item : news.getNewsList())
        order.push_back (item->newsID);
    return order;
}
} // namespace

TEST (NewsList, LinesEndInLfCrLfOrCrAndEmptyLinesAreSkipped)
{
    EXPECT_EQ (servicefiles::splitListLines ("a\nb\r\nc\rd"), juce::StringArray ({ "a", "b", "c", "d" }));
    // The ends here are LF, CR LF and CR before the a, three LF after it, then CR and CR LF after
    // the b. Dropping the empty pieces leaves just a and b.
    EXPECT_EQ (servicefiles::splitListLines ("\n\r\n\ra\n\n\nb\r\r\n"), juce::StringArray ({ "a", "b" }));
    EXPECT_TRUE (servicefiles::splitListLines ("").isEmpty());
    // The name is the last part of the path without its extension; a part without an extension is
    // taken whole.
    EXPECT_EQ (servicefiles::nameFromUrl ("https://host/n/12.news"), "12");
    EXPECT_EQ (servicefiles::nameFromUrl ("https://host/n/7"), "7");
    // Digits count up to the first other character, and text that does not start with a digit
    // gives 0.
    EXPECT_EQ (servicefiles::leadingNumber ("12abc"), 12);
    EXPECT_EQ (servicefiles::leadingNumber ("abc"), 0);
}

TEST (NewsNames, OnlySafeCharactersBecomeFileNames)
{
    for (const char* ok : { "12", "a-b_C9", "n" })
        EXPECT_TRUE (servicefiles::isSafeName (ok)) << ok;
    // The umlaut is why these strings are wrapped as UTF-8: the plain char constructor of
    // juce::String expects ASCII.
    for (const char* bad : { "", "..", "../x", "a/b", "a b", "a.b", "a\\b", "ä" })
        EXPECT_FALSE (servicefiles::isSafeName (juce::CharPointer_UTF8 (bad))) << bad;
    // Each character is allowed by itself; 101 of them are too many.
    EXPECT_FALSE (servicefiles::isSafeName (juce::String::repeatedString ("a", 101)));
}

// Both lists are comma-separated text as a news item carries it; shown is the answer expected from
// shouldShow.
struct ListCase
{
    const char* blacklist;
    const char* whitelist;
    bool shown;
};

class NewsFilter : public ::testing::TestWithParam<ListCase>
{
};

TEST_P (NewsFilter, BlackAndWhiteListsAgainstTheProductIdentifier)
{
    // Item address and picture address are both filled in, since a missing one would hide the item
    // and the lists would decide nothing.
    SxNewsObject item ("https://example.com/n/3.news");
    item.imageURL = "https://example.com/p.png";
    item.blacklistString = GetParam().blacklist;
    item.whitelistString = GetParam().whitelist;
    // The blanks around the identifier and its changed case must not alter any answer in the
    // table.
    EXPECT_EQ (item.shouldShow (" COM.Vantoro.CorvellaPro "), GetParam().shown)
        << "black '" << GetParam().blacklist << "' white '" << GetParam().whitelist << "'";
}

// An empty blacklist hides nothing, yet an empty entry between commas hides the item. An empty
// whitelist lets the item through, while a filled one needs at least one match: "x.y, corvella"
// passes by its second entry, "x.y, z.w" has none.
INSTANTIATE_TEST_SUITE_P (Table, NewsFilter,
                          ::testing::Values (ListCase { "", "", true },
                                             ListCase { "other.app", "", true },
                                             ListCase { "CorvellaPro", "", false },       // contained, any case
                                             ListCase { "other, vantoro", "", false },
                                             ListCase { "other,,more", "", false },       // an empty entry matches all
                                             ListCase { "other, ", "", false },           // so does a blank one
                                             ListCase { "", "x.y, corvella", true },
                                             ListCase { "", "x.y, z.w", false },
                                             ListCase { "", "Vantoro", true },
                                             ListCase { "corvellapro", "vantoro", false })); // black wins

// The table cases run under the suite name "Table/NewsFilter", so this plain test can share the
// name without mixing fixtures.
TEST (NewsFilter, NoPictureAddressOrNoItemAddressIsNeverShown)
{
    SxNewsObject noPicture ("https://example.com/n/3.news");
    EXPECT_FALSE (noPicture.shouldShow (product));
    SxNewsObject noAddress ("");
    noAddress.imageURL = "https://example.com/p.png";
    EXPECT_FALSE (noAddress.shouldShow (product));
}

TEST (News, ItemsAreListedNewestFirstStoredAndCounted)
{
    NewsServer s;
    for (int n : { 5, 12, 7 })
        s.item (n);
    // The list is out of order and mixes CR LF, LF, an empty line and a lone CR at its end, so
    // splitting and sorting are tested together.
    s.list (s.line (5) + "\r\n" + s.line (12) + "\n\n" + s.line (7) + "\r");
    testsupport::TempFolder folder;
    Counts counts;
    // The order is by number and not by text: sorted downwards as text, 12 would come last, after
    // 7 and 5.
    EXPECT_EQ (runNews (s, folder.path(), counts), (std::vector<int> { 12, 7, 5 }));
    // Stops here if nothing was reported, since back() on an empty vector is undefined.
    ASSERT_FALSE (counts.reports.empty());
    EXPECT_EQ (counts.reports.back(), (std::pair<int, int> { 3, 3 }));
    for (const char* name : { "5.newsObject", "7.newsObject", "12.newsObject" })
        EXPECT_TRUE (folder.file (name).existsAsFile()) << name;
}

TEST (News, AStoredItemIsNotFetchedAgain)
{
    NewsServer s;
    for (int n : { 5, 12 })
        s.item (n);
    s.list (s.line (5) + "\n" + s.line (12) + "\n");
    testsupport::TempFolder folder;
    Counts first;
    runNews (s, folder.path(), first);
    EXPECT_EQ (s.itemRequests(), 2u);

    Counts second;
    EXPECT_EQ (runNews (s, folder.path(), second), (std::vector<int> { 12, 5 }));
    EXPECT_EQ (s.itemRequests(), 2u); // the list was fetched again, the items were not
    // Being listed in an earlier run does not make an item read; both still count as unread until
    // they are marked as viewed.
    EXPECT_EQ (second.reports.back(), (std::pair<int, int> { 2, 2 }));
}

TEST (News, StaleItemsAreDeletedOnlyAfterASuccessfulFetch)
{
    NewsServer s;
    for (int n : { 5, 12 })
        s.item (n);
    s.list (s.line (5) + "\n" + s.line (12) + "\n");
    testsupport::TempFolder folder;
    Counts counts;
    runNews (s, folder.path(), counts);
    ASSERT_TRUE (folder.file ("5.newsObject").existsAsFile());
    // This file lies in the same folder but is no news item, so it shows whether the clean-up
    // touches anything else.
    folder.file ("News.plist").replaceWithText ("<PROPERTIES/>");

    // The list cannot be fetched: every stored item stays and is still listed.
    s.server.answer ("/broken", servicetest::status (500, "down"));
    // A failed fetch must not be taken for an empty list, or both stored items would be deleted.
    Counts failed;
    EXPECT_EQ (runNews (s, folder.path(), failed, "/broken"), (std::vector<int> { 12, 5 }));
    EXPECT_TRUE (folder.file ("5.newsObject").existsAsFile());
    EXPECT_TRUE (folder.file ("12.newsObject").existsAsFile());

    // Item 5 left the list: its file goes, "News.plist" never does.
    s.list (s.line (12) + "\n");
    Counts fetched;
    EXPECT_EQ (runNews (s, folder.path(), fetched), (std::vector<int> { 12 }));
    EXPECT_FALSE (folder.file ("5.newsObject").existsAsFile());
    EXPECT_TRUE (folder.file ("12.newsObject").existsAsFile());
    EXPECT_TRUE (folder.file ("News.plist").existsAsFile());
}

TEST (News, LinesWhoseNameIsNotAFileNameAreNotItems)
{
    NewsServer s;
    s.item (5);
    s.server.answer ("/news/..%2F..%2Fevil", servicetest::ok ("x"));
    // Only the first line gives a usable name. "a b" holds a blank and ".." holds dots, and
    // isSafeName refuses both.
    s.list (s.line (5) + "\n" + s.server.url ("/news/a b.news") + "\n" + s.server.url ("/news/..") + "\n");
    testsupport::TempFolder folder;
    Counts counts;
    EXPECT_EQ (runNews (s, folder.path(), counts), (std::vector<int> { 5 }));
    // One request means that the other two lines were dropped before anything was fetched for
    // them.
    EXPECT_EQ (s.itemRequests(), 1u);
}

TEST (News, ViewedItemsAreNotCountedAndTheBadgeShowsAtMostNine)
{
    NewsServer s;
    std::string list;
    for (int n = 1; n <= 10; ++n)
    {
        s.item (n);
        list += s.line (n) + "\n";
    }
    s.list (list);
    testsupport::TempFolder folder;
    {
        // This controller is gone at the end of the block, so the unread count of the next run can
        // come only from what was stored.
        SxNewsController news (juce::String (s.server.url ("/list")), folder.path(), product);
        Counts counts;
        news.callback = &counts;
        news.startNews();
        ASSERT_TRUE (servicetest::pumpUntil ([&] { return ! news.isDownloading(); }));
        ASSERT_EQ (counts.reports.back(), (std::pair<int, int> { 10, 10 }));

        SxNotifyButton button ("newsButton", juce::Image(), {});
        // The controller reports all 10 unread items; it is the button that cuts the number to 9.
        button.setCount (counts.reports.back().second);
        EXPECT_EQ (button.count, 9);

        news.markAllNewsViewed();
        EXPECT_EQ (news.countUnread(), 0);
    }
    Counts next;
    runNews (s, folder.path(), next);
    // All 10 items are still listed, but none is unread: the viewed mark has outlived the
    // controller.
    EXPECT_EQ (next.reports.back(), (std::pair<int, int> { 10, 0 }));
}

TEST (News, AnEmptyAddressStartsNothing)
{
    testsupport::TempFolder folder;
    SxNewsController news ({}, folder.path(), product);
    news.startNews();
    // Checked at once, without pumping messages, so a download that had begun would still be seen.
    EXPECT_FALSE (news.isDownloading());
}

TEST (News, DestroyingTheControllerCancelsASlowDownload)
{
    NewsServer s;
    auto slow = servicetest::ok ("never");
    slow.delayMs = servicetest::answerHeldMs;
    s.server.answer ("/slow", slow);
    testsupport::TempFolder folder;
    auto news = std::make_unique<SxNewsController> (juce::String (s.server.url ("/slow")), folder.path(), product);
    news->startNews();
    // The request must have reached the server first. Otherwise the download might be stopped
    // before it waits for anything, and the time measured below would prove nothing.
    ASSERT_TRUE (servicetest::pumpUntil ([&] { return s.server.requestCount() == 1; }));
    // Timed from the destruction: the download waits for an answer that never comes.
    const auto start = std::chrono::steady_clock::now();
    news.reset();
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (5));
}

TEST (News, ChosenItemOpensOnlyAWebPage)
{
    testsupport::TempFolder folder;
    SxNewsController news ({}, folder.path(), product);
    Counts counts;
    news.callback = &counts;
    SxNewsObject web ("https://example.com/1.news");
    web.callback = &counts;
    web.navigateToURL = "https://example.com/page";
    // Called directly with null, as this item has no button on screen.
    web.buttonClicked (nullptr);
    web.navigateToURL = "file:///etc/passwd";
    web.buttonClicked (nullptr);
    // Two clicks but one link: the file address was dropped and never reached the callback.
    EXPECT_EQ (counts.links, juce::StringArray ({ "https://example.com/page" }));
}

TEST (NewsPopover, TheNewsButtonOpensTheMessagesListAndMarksEverythingViewed)
{
    // Declared first and so destroyed last, after the components that are put into its main
    // component.
    testsupport::RecordingKitShell shell;
    NewsServer s;
    for (int n : { 3, 9, 4 })
        s.item (n);
    s.list (s.line (3) + "\n" + s.line (9) + "\n" + s.line (4) + "\n");
    testsupport::TempFolder folder;
    SxNewsController news (juce::String (s.server.url ("/list")), folder.path(), product);
    Counts counts;
    news.callback = &counts;
    news.startNews();
    ASSERT_TRUE (servicetest::pumpUntil ([&] { return ! news.isDownloading(); }));
    ASSERT_EQ (counts.reports.back(), (std::pair<int, int> { 3, 3 }));

    juce::Component button ("newsButton");
    shell.mainComponent.setSize (1200, 800);
    // The parent does not take ownership. The button is destroyed before the shell and removes
    // itself from its parent.
    shell.mainComponent.addAndMakeVisible (button);
    button.setBounds (900, 1, 50, 30);
    news.showNews (button);
    auto* popover = news.getPopover();
    ASSERT_NE (popover, nullptr);
    EXPECT_EQ (popover->getName(), "newsPopoverBox");
    ASSERT_NE (popover->getNewsCallOut(), nullptr);
    // Three rows of 127 plus a title strip of 23 make a height of 404. Position is taken from the
    // frame itself, so only the size is tested.
    EXPECT_EQ (popover->getFrame()->getBounds(), juce::Rectangle<int> (popover->getFrame()->getX(), popover->getFrame()->getY(), 375, 3 * 127 + 23));
    EXPECT_EQ (popover->getTitle()->getText(), "Messages");
    EXPECT_EQ (popover->getNewsScroller()->getBounds(), juce::Rectangle<int> (0, 23, 375, 381));
    EXPECT_EQ (popover->getItemButton (1)->getBounds(), juce::Rectangle<int> (0, 127, 375, 127));
    // Opening the popover is enough to mark everything as viewed; no item has been clicked yet.
    EXPECT_EQ (news.countUnread(), 0);

    // The second item (newest first: 9, 4, 3) opens its page; the badge goes.
    popover->getItemButton (1)->triggerClick();
    // triggerClick only posts the click, so nothing happens until messages are pumped.
    testsupport::pumpMessages();
    EXPECT_EQ (counts.links, juce::StringArray ({ "https://example.com/n4" }));
    EXPECT_EQ (counts.reports.back(), (std::pair<int, int> { 3, 0 }));
    EXPECT_EQ (popover->getNewsCallOut(), nullptr);
}

TEST (NewsPopover, TheListIsAtMost450High)
{
    testsupport::RecordingKitShell shell;
    SxNewsPopoverComboBox popover;
    for (int i = 0; i < 5; ++i)
        popover.addItemWithImage ({}, juce::Image (juce::Image::RGB, 20, 10, true));
    juce::Component anchor ("newsButton");
    shell.mainComponent.setSize (1200, 800);
    shell.mainComponent.addAndMakeVisible (anchor);
    anchor.setBounds (900, 1, 50, 30);
    popover.showPopover (&anchor);
    // Five rows need 5 * 127 = 635, more than the limit of 450, so the frame stops at 450 + 23 =
    // 473. The inner component keeps its full 635 and is scrolled.
    EXPECT_EQ (popover.getFrame()->getHeight(), 450 + 23);
    EXPECT_EQ (popover.getInner()->getHeight(), 5 * 127);
    popover.controlChanged (popover.getNewsCallOut());
    EXPECT_EQ (popover.getNewsCallOut(), nullptr);
}

namespace
{
// Takes the controller's place as receiver of the worker's report. It only counts, so the
// downloaded items stay in the worker, where the test can look at them.
struct NoUpdate final : juce::AsyncUpdater
{
    void handleAsyncUpdate() override { ++updates; }
    int updates = 0;
};
} // namespace

TEST (NewsDownload, TheWorkerMakesNoComponentsAndReportsWhenDone)
{
    NewsServer s;
    s.item (8);
    s.list (s.line (8) + "\n");
    testsupport::TempFolder folder;
    NoUpdate done;
    SxSetupNewsObjects worker (juce::String (s.server.url ("/list")), folder.path(), product, done);
    worker.startThread();
    // No messages are pumped during this wait, so a worker that depended on the message thread
    // would run into the timeout. Once the thread has ended, its fields can be read without a
    // lock.
    ASSERT_TRUE (worker.waitForThreadToExit (60000));
    EXPECT_TRUE (worker.listFetched);
    EXPECT_EQ (worker.numbers, std::vector<int> { 8 });
    ASSERT_EQ (worker.downloaded.size(), 1u);
    EXPECT_TRUE (worker.downloaded[0]->image.isValid());
    EXPECT_EQ (worker.downloaded[0]->imageButton, nullptr); // made later, on the message thread
    EXPECT_TRUE (servicetest::pumpUntil ([&] { return done.updates > 0; }));
    testsupport::pumpMessages (20); // a second report would come with the first
    EXPECT_EQ (done.updates, 1);
}

TEST (NewsDownload, PicturesBeyondTheDecodersPixelLimitAreDropped)
{
    NewsServer s; // its picture is 40 x 20
    s.item (8);
    s.list (s.line (8) + "\n");
    testsupport::TempFolder folder;
    // One pixel less than the picture has: 799 allowed against 800. It is set before the worker
    // starts, so the limit already holds when the picture is decoded.
    imagemetadata::setMaxPixelsForTesting (40 * 20 - 1);
    NoUpdate done;
    {
        SxSetupNewsObjects worker (juce::String (s.server.url ("/list")), folder.path(), product, done);
        worker.startThread();
        ASSERT_TRUE (worker.waitForThreadToExit (60000));
        // The number stays known although the item is dropped, so the item still counts as being
        // on the list.
        EXPECT_EQ (worker.numbers, std::vector<int> { 8 });
        EXPECT_TRUE (worker.downloaded.empty());
    }
    // The limit belongs to no object in this test and would carry over into later tests if it were
    // left in place.
    imagemetadata::setMaxPixelsForTesting (0);
    // Lets the worker's report arrive while its receiver still exists.
    testsupport::pumpMessages (20);
}
