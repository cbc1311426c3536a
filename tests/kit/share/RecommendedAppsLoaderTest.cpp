/*
 * Runs the recommended-apps loader against a loopback HTTP server and a temporary cache folder. A
 * test publishes an index holding a count and numbered entry documents, sets the running id, and
 * compares the apps that come back, the cached icon files and the requests the server saw. Most of
 * the work goes through the fixture's load(), which runs on the calling thread; the last two tests
 * let the share panel run the loader on a worker, once to completion and once cancelled by
 * destruction.
 */
#include "KitTestHelpers.h"
#include "LoopbackServer.h"
#include "TestSupport.h"
#include "core/SxPropertySet.h"
#include "kit/share/RecommendedAppsLoader.h"
#include "kit/share/SxProShareController.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace
{
const juce::String runningId ("com.vantoro.corvellapro");

// Goes through SxPropertySet's own XML writer, so the served documents follow its format instead
// of markup typed by hand.
std::string propertyList (const std::map<juce::String, juce::String>& pairs)
{
    SxPropertySet set;
    for (const auto& [key, value] : pairs)
        set.setValue (key, value);
    return set.createXml()->toString().toStdString();
}

std::string pngBytes (int w, int h, juce::Colour c)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), c);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    // The length is passed explicitly because PNG data contains zero bytes, at which a plain
    // C-string copy would stop.
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

testsupport::LoopbackServer::Answer xmlAnswer (const std::string& body)
{
    testsupport::LoopbackServer::Answer a;
    a.body = body;
    a.contentType = "text/xml";
    return a;
}

// Publishes the green icon but no index, so a test must serve one before load() can return
// anything. Settings are a plain member that a test may change between two loads.
struct LoaderFixture : ::testing::Test
{
    LoaderFixture()
    {
        settings.indexUrl = juce::String (server.url ("/apps/index.xml"));
        settings.runningBundleId = runningId;
        settings.cacheFolder = root.file ("cache/RecommendedApps");
        testsupport::LoopbackServer::Answer icon;
        icon.body = pngBytes (8, 8, juce::Colours::green);
        icon.contentType = "image/png";
        server.answer ("/icons/green.png", icon);
    }

    // The count tells the loader how many entries to ask for; they are numbered from 0, so an
    // amount of 2 means app0.xml and app1.xml.
    void serveIndex (int amount) { server.answer ("/apps/index.xml", xmlAnswer (propertyList ({ { "amountOfRecommendedApps", juce::String (amount) } }))); }
    void serveEntry (int index, const std::map<juce::String, juce::String>& pairs)
    {
        server.answer ("/apps/app" + std::to_string (index) + ".xml", xmlAnswer (propertyList (pairs)));
    }
    /** Entries with these ids and black-lists, each with the green icon. */
    void serveApps (const std::vector<std::pair<juce::String, juce::String>>& apps)
    {
        serveIndex ((int) apps.size());
        for (size_t i = 0; i < apps.size(); ++i)
            serveEntry ((int) i, { { "bundleID", apps[i].first }, { "productName", "Name " + apps[i].first },
                                   { "IconURL", juce::String (server.url ("/icons/green.png")) },
                                   { "blacklistString", apps[i].second } });
    }
    // Builds a fresh loader for each call, so the cache folder is what carries state from one load
    // to the next. The apps are owned by the caller after takeApps().
    std::vector<std::unique_ptr<SxQeltRecommendedApp>> load()
    {
        RecommendedAppsLoader loader (settings, nullptr);
        loader.loadRecommendedApps();
        return loader.takeApps();
    }
    static juce::StringArray ids (const std::vector<std::unique_ptr<SxQeltRecommendedApp>>& apps)
    {
        juce::StringArray out;
        for (const auto& a : apps)
            out.add (a->bundleId);
        return out;
    }

    testsupport::LoopbackServer server;
    testsupport::TempFolder root;
    RecommendedAppsSettings settings;
};

TEST_F (LoaderFixture, AnEntryIsReadWithEveryKeyItsIconAndItsCachedCopy)
{
    ASSERT_TRUE (server.isListening());
    serveIndex (1);
    serveEntry (0, { { "bundleID", "darkroom_app" }, { "productName", "Darkroom" },
                     { "IconURL", juce::String (server.url ("/icons/green.png")) },
                     { "itunesURL", "https://store.example/ios/darkroom" }, { "DROIDURL", "https://store.example/droid/darkroom" },
                     { "blacklistString", " com.other.one ,com.other.two,, " } });
    const auto apps = load();
    ASSERT_EQ (apps.size(), 1u);
    const auto& app = *apps[0];
    EXPECT_EQ (app.bundleId, "darkroom_app");
    EXPECT_EQ (app.productName, "Darkroom");
    EXPECT_EQ (app.iosStoreUrl, "https://store.example/ios/darkroom");
    EXPECT_EQ (app.androidStoreUrl, "https://store.example/droid/darkroom");
    // The text is split at the commas and each piece trimmed. The two trailing commas therefore
    // leave two empty entries, which are kept.
    EXPECT_EQ (app.blacklist, juce::StringArray ({ "com.other.one", "com.other.two", "", "" }));
    EXPECT_EQ (app.icon.getWidth(), 8);
    EXPECT_FALSE (app.iconCached);
    // The cached file is named after the bundle id with ".png" added.
    EXPECT_TRUE (settings.cacheFolder.getChildFile ("darkroom_app.png").existsAsFile());

    // The next load takes the icon from the cache and does not ask for it again.
    const auto again = load();
    ASSERT_EQ (again.size(), 1u);
    EXPECT_TRUE (again[0]->iconCached);
    EXPECT_EQ (again[0]->icon.getWidth(), 8);
    // The server counts over both loads, so a single request means the second load did not fetch
    // the icon.
    EXPECT_EQ (server.requestsFor ("/icons/green.png").size(), 1u);

    // Missing keys read as empty; an empty black-list text gives no entries.
    SxQeltRecommendedApp bare;
    bare.readFromPropertySet (SxPropertyValues());
    EXPECT_TRUE (bare.bundleId.isEmpty() && bare.productName.isEmpty() && bare.iconUrl.isEmpty());
    EXPECT_TRUE (bare.blacklist.isEmpty());
}

TEST_F (LoaderFixture, TheBlackListExcludesAnEntryThatContainsTheRunningIdNotTheOtherWayRound)
{
    // The rule is "a black-list entry contains the running id". The ".beta" entry is longer than
    // the id and contains it, so that app goes; "com.vantoro" is merely a part of the id, so that
    // app stays.
    serveApps ({ { "exact", runningId },
                 { "longer", "com.other.one, com.vantoro.corvellapro.beta" }, // the entry contains the id
                 { "shorter", "corvellapro, com.vantoro" },                  // the id contains the entries: kept
                 { "none", "" },
                 { "others", "com.other.one,com.other.two" } });
    EXPECT_EQ (ids (load()), juce::StringArray ({ "shorter", "none", "others" }));

    // An empty running id is contained in every entry: only entries without a black-list stay.
    settings.runningBundleId = "  ";
    EXPECT_EQ (ids (load()), juce::StringArray ({ "none" }));
}

TEST (SxQeltRecommendedApp, BlackListTable)
{
    struct Case
    {
        const char* blacklist;
        const char* running;
        bool listed;
    };
    // The edge rows show the two kinds of emptiness. An empty running id matches "anything", but
    // not an empty black-list, which has no entries; the blank middle entry of "x, ,y" does not
    // contain "com.a.b" and so excludes nothing.
    for (const auto& c : { Case { "com.a.b", "com.a.b", true }, Case { "xcom.a.by", "com.a.b", true },
                           Case { "com.a", "com.a.b", false }, Case { "", "com.a.b", false },
                           Case { "com.a.b", " com.a.b ", true }, Case { "anything", "", true },
                           Case { "", "", false }, Case { "x, ,y", "com.a.b", false } })
    {
        SxPropertyValues set;
        set.setValue ("blacklistString", c.blacklist);
        SxQeltRecommendedApp app;
        app.readFromPropertySet (set);
        EXPECT_EQ (app.isBlacklisted (c.running), c.listed) << c.blacklist << " / " << c.running;
    }
}

TEST_F (LoaderFixture, IdsThatAreNotPlainNamesNeverBecomePaths)
{
    // Of these six ids only the last is cached. Even the harmless-looking "dotted.name" is
    // refused, and so is the empty id, which would otherwise name a file ".png".
    serveApps ({ { "../escape", "" }, { "a/b", "" }, { "..", "" }, { "dotted.name", "" }, { "", "" }, { "fine-Name_9", "" } });
    const auto apps = load();
    ASSERT_EQ (apps.size(), 6u);
    for (const auto& app : apps)
        EXPECT_EQ (app->icon.getWidth(), 8) << app->bundleId; // shown all the same
    // Folders are searched for as well as files, so a directory made from "a/b" would raise the
    // count.
    const auto cached = settings.cacheFolder.findChildFiles (juce::File::findFilesAndDirectories, true);
    ASSERT_EQ (cached.size(), 1);
    EXPECT_EQ (cached[0].getFileName(), "fine-Name_9.png");
    // This is where "../escape" would land if it were joined to the cache folder, which is
    // cache/RecommendedApps.
    EXPECT_FALSE (root.file ("cache/escape.png").exists());
    EXPECT_EQ (root.path().findChildFiles (juce::File::findFiles, true, "*.png").size(), 1);
}

TEST_F (LoaderFixture, TheCountAndEveryAnswerAreCapped)
{
    serveIndex (100000);
    // Five entries beyond the cap are really served, so the load has to stop by its own limit and
    // not at a 404.
    for (int i = 0; i < RecommendedAppsLoader::maxEntries + 5; ++i)
        serveEntry (i, { { "bundleID", "app" + juce::String (i) } });
    // One entry too large, one icon too large.
    testsupport::LoopbackServer::Answer huge = xmlAnswer (std::string (RecommendedAppsLoader::maxDocumentBytes + 1, ' '));
    server.answer ("/apps/app3.xml", huge);
    testsupport::LoopbackServer::Answer bigIcon;
    bigIcon.body = std::string (SxQeltRecommendedApp::maxIconBytes + 1, 'x');
    server.answer ("/icons/big.png", bigIcon);
    serveEntry (4, { { "bundleID", "app4" }, { "IconURL", juce::String (server.url ("/icons/big.png")) } });

    const auto apps = load();
    // The cap counts the entries asked for, not those that succeed: app3 is lost and no later
    // entry takes its place. A refused icon costs app4 its picture but not its place in the list.
    EXPECT_EQ (apps.size(), (size_t) RecommendedAppsLoader::maxEntries - 1);
    EXPECT_FALSE (ids (apps).contains ("app3"));
    EXPECT_TRUE (ids (apps).contains ("app4"));
    for (const auto& app : apps)
    {
        if (app->bundleId == "app4")
        {
            EXPECT_FALSE (app->icon.isValid());
        }
    }
    // Entries are numbered from 0, so the one numbered maxEntries is the first past the cap. It is
    // available on the server, yet must not be requested.
    EXPECT_TRUE (server.requestsFor ("/apps/app" + std::to_string (RecommendedAppsLoader::maxEntries) + ".xml").empty());
}

TEST_F (LoaderFixture, AFailedIndexLoadsNothingAndDeletesNothing)
{
    settings.cacheFolder.createDirectory();
    const auto kept = settings.cacheFolder.getChildFile ("old_app.png");
    ASSERT_TRUE (kept.replaceWithText ("kept"));
    EXPECT_TRUE (load().empty()); // 404
    // The server now answers, but with XML that breaks off in the middle of a key, so parsing
    // fails where the request failed before.
    server.answer ("/apps/index.xml", xmlAnswer ("<plist><dict><key>amount"));
    EXPECT_TRUE (load().empty());
    EXPECT_TRUE (kept.existsAsFile());

    // A plain-http address elsewhere than loopback is never contacted.
    settings.indexUrl = "http://example.invalid/apps/index.xml";
    EXPECT_TRUE (load().empty());
}

TEST (RecommendedAppsSettings, EntryAddressesSitBesideTheIndex)
{
    EXPECT_EQ (RecommendedAppsSettings::entryUrl ("https://h.example/apps/index.xml", 0), "https://h.example/apps/app0.xml");
    // The query and fragment are cut off before the last path part is replaced, so
    // "index.xml?v=2#top" becomes "app12.xml".
    EXPECT_EQ (RecommendedAppsSettings::entryUrl ("https://h.example/apps/index.xml?v=2#top", 12), "https://h.example/apps/app12.xml");
    // With no path at all, the slash after the host has to be supplied; an address that already
    // ends in one gives the same result.
    EXPECT_EQ (RecommendedAppsSettings::entryUrl ("https://h.example", 1), "https://h.example/app1.xml");
    EXPECT_EQ (RecommendedAppsSettings::entryUrl ("https://h.example/", 1), "https://h.example/app1.xml");
    // Text that is not an address yields an empty string, not a relative path.
    EXPECT_EQ (RecommendedAppsSettings::entryUrl ("not an address", 1), "");
}

// Satisfies the panel's need for a callback in tests that do not look at what it reports.
struct NoOwner final : public SxProShareDialogCallback
{
    void shareItemChosen (int) override {}
    void shareDialogClosed() override {}
};

TEST_F (LoaderFixture, TheSharePanelRunsTheLoaderOnItsOwnWorkerAndShowsTheResult)
{
    serveApps ({ { "one", "" }, { "two", "" }, { "three", runningId }, { "four", "" }, { "five", "" } });
    NoOwner owner;
    SxProShareController panel (&owner);
    const auto messageThread = std::this_thread::get_id();
    panel.startRecommendedAppsLoader (settings);
    EXPECT_TRUE (panel.isLoadingRecommendedApps());
    // The loading flag clears while messages are being pumped. The limit of 500 rounds turns a
    // load that never ends into a failed check below instead of a hung run.
    for (int i = 0; i < 500 && panel.isLoadingRecommendedApps(); ++i)
        kittest::pumpMessages (10);
    EXPECT_FALSE (panel.isLoadingRecommendedApps());
    EXPECT_EQ (std::this_thread::get_id(), messageThread);
    juce::StringArray names;
    for (const auto& app : panel.getRecommendedApps())
        names.add (app.productName);
    // Five apps were served and "three" lists the running id, so four arrive, still in index
    // order.
    EXPECT_EQ (names, juce::StringArray ({ "Name one", "Name two", "Name four", "Name five" }));

    panel.beginItems();
    panel.addRecommendedApps();
    // Four apps are enough for the panel to pick three of them instead of listing the lot.
    EXPECT_EQ (panel.getPickedApps().size(), 3u);
}

TEST_F (LoaderFixture, DestroyingThePanelCancelsAndJoinsASlowLoad)
{
    testsupport::LoopbackServer::Answer slow = xmlAnswer (propertyList ({ { "amountOfRecommendedApps", "1" } }));
    // Held until the server stops: only the cancel can end the load.
    slow.delayMs = 10 * 60 * 1000;
    server.answer ("/apps/index.xml", slow);
    NoOwner owner;
    auto panel = std::make_unique<SxProShareController> (&owner);
    panel->startRecommendedAppsLoader (settings);
    // Generous: a loaded machine may be slow to start the load; it is timed from the destruction.
    const auto askedBy = juce::Time::getMillisecondCounter() + 60000;
    // Waits for the request to reach the server, so that the panel is destroyed during a load and
    // not before its worker has begun. Sleeping without pumping is enough, as the request is made
    // without help from the message loop.
    while (server.requestCount() == 0 && juce::Time::getMillisecondCounter() < askedBy)
        juce::Thread::sleep (5);
    ASSERT_EQ (server.requestCount(), 1u) << "the load never asked the server";
    // Without the cancel the loader's own 20 s time-out would end the load; a
    // cancelled one ends within a poll of its flag.
    const auto started = juce::Time::getMillisecondCounter();
    panel.reset();
    // Three seconds lies far below the 20 s time-out, so an uncancelled load cannot slip through,
    // while a slow machine still has room.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 3000u);
}
} // namespace
