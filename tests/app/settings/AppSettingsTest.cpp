#include "AppTestHelpers.h"
#include "app/settings/AppSettings.h"
#include "core/SafeXml.h"
#include "core/SettingsStore.h"
#include "AllocationCount.h"
#include "HostileXml.h"
#include "SettingsFiles.h"
#include "TimeBound.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

using apptest::FreshHome;
using apptest::startedComponent;

TEST (AppSettings, AFirstStartStoresItsVersionAndAFreshProjectAtQuit)
{
    FreshHome home;
    {
        // Gone well within the three-second save delay: the quit saves what is pending.
        QeltMainWindow window (startedComponent());
    }
    ASSERT_TRUE (home.settingsFile().existsAsFile());
    AppSettings reread (home.settingsFile());
    EXPECT_EQ (reread.getUserSettings().getIntValue ("lastVersionNumber"), 65543);
    EXPECT_TRUE (reread.getUserSettings().getBoolValue ("freshProject", false));
}

TEST (AppSettings, MissingKeysReadAsDefaultsAndUnknownKeysSurvive)
{
    FreshHome home;
    ASSERT_TRUE (home.settingsFile().replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
        "  <VALUE name=\"somebodysOwnKey\" val=\"kept\"/>\n"
        "  <VALUE name=\"lastVersionNumber\" val=\"65536\"/>\n</PROPERTIES>\n"));
    {
        auto c = startedComponent();
        EXPECT_TRUE (c->useImageLocation);
        EXPECT_EQ (c->lastVersionNumber, 65536);
        EXPECT_TRUE (c->getUserSettings().getBoolValue ("showToolTips", true));
        EXPECT_EQ (c->getUserSettings().getValue ("ImagePath"), "");
    }
    AppSettings reread (home.settingsFile());
    EXPECT_EQ (reread.getUserSettings().getValue ("somebodysOwnKey"), "kept");
    EXPECT_EQ (reread.getUserSettings().getIntValue ("lastVersionNumber"), 65543);
    EXPECT_FALSE (reread.getSetAsideFile().exists());
}

TEST (AppSettings, AFileTheFrameworkCannotReadSafelyIsMovedAsideAndDefaultsHold)
{
    struct Case { const char* what; std::string bytes; };
    std::string binary ("PROP");
    binary += std::string ("\x01\x00\x00\x00\x01\x00\x00\x00" "a\x00\x05\x00\x00\x00" "\xc1\xa9\xff\xfe\x00", 19);
    const Case cases[] = {
        // JUCE's parser never returns on this.
        { "processing instruction after text",
          "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"a\">x<?pi?></VALUE></PROPERTIES>" },
        // JUCE's decoder corrupts the heap on this.
        { "malformed UTF-8", "<PROPERTIES><VALUE name=\"ImagePath\" val=\"/a\xc1\xa9.jpg\"/></PROPERTIES>" },
        // JUCE's binary reader would take this, with unchecked text inside.
        { "binary header", binary },
        { "not XML", "useImageLocation=false" },
        { "another root", "<PLIST><VALUE name=\"useImageLocation\" val=\"0\"/></PLIST>" },
    };
    for (const auto& c : cases)
    {
        FreshHome home;
        const auto file = home.settingsFile();
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        {
            AppSettings settings (file);
            EXPECT_EQ (settings.getUserSettings().getAllProperties().size(), 0) << c.what;
            ASSERT_TRUE (settings.getSetAsideFile().existsAsFile()) << c.what;
            juce::MemoryBlock kept;
            settings.getSetAsideFile().loadFileAsData (kept);
            EXPECT_EQ (kept, juce::MemoryBlock (c.bytes.data(), c.bytes.size())) << c.what;
            settings.getUserSettings().setValue ("useImageLocation", false);
        }
        // The replacement is an ordinary settings file again.
        AppSettings reread (file);
        EXPECT_FALSE (reread.getSetAsideFile().exists()) << c.what;
        EXPECT_FALSE (reread.getUserSettings().getBoolValue ("useImageLocation", true)) << c.what;
    }
}

// Values are only text now: nothing in one is parsed when the file is saved or read.
TEST (AppSettings, ValuesThatOnceHungTheSaveAreKeptAsText)
{
    FreshHome home;
    const juce::String path ("/home/u/<a>x<?pi?></a>.jpg");
    const auto& entityLoop = testsupport::hostileXmlInputs().front();
    {
        AppSettings settings (home.settingsFile());
        auto& user = settings.getUserSettings();
        user.setValue ("ImagePath", path);
        user.setValue ("presetFavString", entityLoop.text);
        EXPECT_TRUE (user.containsKey ("ImagePath"));
        const testsupport::ThreadProcessorClock processorTime;
        // A save writes the values as text: nothing in them is parsed.
        EXPECT_EQ (testsupport::xmlNodesReadDuring ([&] { EXPECT_TRUE (user.saveIfNeeded()); }), 0) << "XML nodes read";
        EXPECT_SECONDS_LT (processorTime.seconds(), testsupport::hostileXmlSecondsAllowed);
    }
    AppSettings reread (home.settingsFile());
    EXPECT_EQ (reread.getUserSettings().getValue ("ImagePath"), path);
    EXPECT_EQ (reread.getUserSettings().getValue ("presetFavString"), juce::String (entityLoop.text));
    EXPECT_FALSE (reread.getSetAsideFile().exists());
}

// Each hostile input as the whole settings file: the program starts with its
// defaults and the file is kept beside as ".damaged". Held by the XML nodes the
// start read and the bytes it allocated; the clock only stops a runaway.
TEST (AppSettings, AHostileSettingsFileIsSetAsideAndTheProgramStartsWithDefaults)
{
    // What a start costs in XML nodes read and bytes allocated (from every
    // library), beside a start with a plain settings file in the same run.
    struct Cost { juce::int64 nodes = 0; long long bytes = 0; double seconds = 0.0; };
    const auto counted = [] (const std::function<void()>& start)
    {
        Cost cost;
        const auto nodesBefore = safexml::nodesReadOnThisThread();
        const auto bytesBefore = testsupport::bytesAllocatedOnThisThread();
        const testsupport::ThreadProcessorClock processorTime;
        start();
        cost.seconds = processorTime.seconds();
        cost.nodes = safexml::nodesReadOnThisThread() - nodesBefore;
        cost.bytes = testsupport::bytesAllocatedOnThisThread() - bytesBefore;
        return cost;
    };
    const auto plainStart = [&]
    {
        FreshHome home;
        const auto text = testsupport::settingsText ("PROPERTIES", 10, 3);
        EXPECT_TRUE (home.settingsFile().getParentDirectory().createDirectory());
        EXPECT_TRUE (home.settingsFile().replaceWithData (text.data(), text.size()));
        return counted ([] { EXPECT_TRUE (startedComponent()->useImageLocation); });
    };
    // The first start in the program fills caches once (fonts, the framework's own).
    plainStart();
    const auto plain = plainStart();
    // A counter that stops counting fails here: the plain file's nodes are read,
    // its root and each value's element with its two attributes at least.
    EXPECT_GE (plain.nodes, 1 + 3 * 10) << "XML nodes of the plain settings file";
    EXPECT_GT (plain.bytes, 0) << "bytes the plain start allocated";
    for (const auto& input : testsupport::hostileXmlInputs())
    {
        FreshHome home;
        const auto file = home.settingsFile();
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (testsupport::fuzzRegressionFolder().getChildFile (input.fileName).copyFileTo (file));
        const bool onlyTheValueIsHostile = juce::String (input.fileName) == "settings-value-entity-loop.xml";
        const auto cost = counted ([&]
        {
            auto c = startedComponent();
            EXPECT_TRUE (c->useImageLocation) << input.fileName;
            EXPECT_TRUE (c->getUserSettings().getBoolValue ("showToolTips", true)) << input.fileName;
            const auto aside = file.getSiblingFile (file.getFileName() + ".damaged");
            EXPECT_EQ (aside.existsAsFile(), ! onlyTheValueIsHostile) << input.fileName;
            if (! onlyTheValueIsHostile)
            {
                EXPECT_EQ (aside.loadFileAsString(), juce::String (input.text)) << input.fileName;
            }
        });
        // The file is read at most once, nothing in it expanded (a start reads no
        // other XML), and the start costs what a plain one does, its own bytes a
        // few times over and the setting aside (a move, the message naming both
        // files): an entity expanded or the file read again shows in both.
        const auto fileBytes = (long long) std::strlen (input.text);
        constexpr long long settingAsideBytes = 16 * 1024;
        EXPECT_LE (cost.nodes, input.nodesReadOnce) << input.fileName << ": XML nodes read";
        EXPECT_LE (cost.bytes, plain.bytes + settingAsideBytes + 20 * fileBytes)
            << input.fileName << ": bytes allocated (plain " << plain.bytes << ")";
        std::printf ("  %-45s %7lld bytes: %6lld nodes (plain %lld), %9lld bytes allocated (plain %lld), %.3f s (plain %.3f s)\n",
                     input.fileName, fileBytes, (long long) cost.nodes, (long long) plain.nodes, cost.bytes, plain.bytes,
                     cost.seconds, plain.seconds);
        EXPECT_SECONDS_LT (cost.seconds, testsupport::hostileXmlSecondsAllowed) << input.fileName;
        // The next start reads the file this run saved.
        AppSettings reread (file);
        EXPECT_FALSE (reread.getSetAsideFile().exists()) << input.fileName;
        EXPECT_EQ (reread.getUserSettings().getIntValue ("lastVersionNumber"), 65543) << input.fileName;
    }
}

// A settings file the shipping build wrote (through the framework's class)
// keeps every value across a start and a quit of this one.
TEST (AppSettings, AFileWrittenByTheEarlierBuildKeepsItsValues)
{
    FreshHome home;
    const auto fixture = testsupport::fuzzRegressionFolder().getSiblingFile ("settings").getChildFile ("written-by-the-framework.plist");
    ASSERT_TRUE (home.settingsFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (fixture.copyFileTo (home.settingsFile()));
    {
        auto c = startedComponent();
        EXPECT_FALSE (c->useImageLocation);
        EXPECT_EQ (c->getUserSettings().getValue ("presetFavString"), "Warm;Sepia;Blue Green");
    }
    AppSettings reread (home.settingsFile());
    EXPECT_FALSE (reread.getSetAsideFile().exists());
    const auto& user = reread.getUserSettings();
    EXPECT_EQ (user.getValue ("presetFavString"), "Warm;Sepia;Blue Green");
    EXPECT_EQ (user.getValue ("escapes"), "&amp; is not & and &lt;tag&gt;");
    EXPECT_EQ (user.getValue ("looksLikeXml"), "<plist><dict><key>a</key><string>b &amp; c</string></dict></plist>");
    EXPECT_EQ (user.getValue ("multiLine"), "line one\nline two\ttabbed");
    EXPECT_EQ (user.getValue ("lastCategory"), juce::String::fromUTF8 ("Portr\xc3\xa4ts \xf0\x9f\x93\xb7"));
    EXPECT_EQ (user.getIntValue ("BrushAddonColor.red"), 200);
    EXPECT_FALSE (user.getBoolValue ("useImageLocation", true));
}

// The user hears of a reset in the window, once, with the place of the kept file.
TEST (AppSettings, AStartWithADamagedSettingsFileTellsTheUserOnceWhereItWasKept)
{
    FreshHome home;
    const auto file = home.settingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("<PROPERTIES><VALUE name=\"cut off"));
    testsupport::RecordingMessageBox messages;
    {
        QeltMainWindow window (startedComponent());
        auto* main = dynamic_cast<GenericAppComponentLayers*> (window.getMainComponent());
        ASSERT_NE (main, nullptr);
        main->GenericAppComponentLayers::initialiseComplete();
        main->GenericAppComponentLayers::initialiseComplete();
        ASSERT_EQ (messages.shown.size(), 1u) << "told once";
        EXPECT_EQ (messages.shown[0].title, "Settings Reset");
        const auto kept = file.getSiblingFile (file.getFileName() + ".damaged");
        EXPECT_TRUE (messages.shown[0].message.contains (kept.getFullPathName())) << messages.shown[0].message;
        EXPECT_TRUE (kept.existsAsFile());
    }
    messages.shown.clear();
    {
        // The next start reads the file the first one saved: nothing to tell.
        QeltMainWindow window (startedComponent());
        auto* main = dynamic_cast<GenericAppComponentLayers*> (window.getMainComponent());
        main->GenericAppComponentLayers::initialiseComplete();
        EXPECT_TRUE (messages.shown.empty());
    }
}

// A settings file at its limits (the most values, the largest size), its tags in
// either case, costs a start no more than a plain start and the file's own bytes;
// one beyond either limit is set aside unread and the defaults hold. The start
// is held by what it counts, the same on any load: the XML nodes read and the
// bytes asked of the allocator, each beside a start with a plain file.
TEST (AppSettings, ASettingsFileAtItsLimitsCostsAStartNoMoreThanAPlainOne)
{
    using testsupport::settingsText;
    constexpr int mostValues = testsupport::mostSettingsValues;
    constexpr size_t longest = testsupport::longestSettingsValues;
    struct Start { int values = 0; bool setAside = false; double seconds = 0.0; juce::int64 nodes = 0; long long bytes = 0; };
    const auto startWith = [] (const std::string& text)
    {
        FreshHome home;
        const auto file = home.settingsFile();
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_TRUE (file.replaceWithData (text.data(), text.size()));
        Start start;
        const auto nodesBefore = safexml::nodesReadOnThisThread();
        const auto bytesBefore = testsupport::bytesAllocatedOnThisThread();
        const testsupport::ThreadProcessorClock processorTime;
        {
            auto c = startedComponent();
            start.values = c->getUserSettings().size();
            start.setAside = file.getSiblingFile (file.getFileName() + ".damaged").existsAsFile();
            EXPECT_TRUE (c->useImageLocation);
        }
        start.seconds = processorTime.seconds();
        start.nodes = safexml::nodesReadOnThisThread() - nodesBefore;
        start.bytes = testsupport::bytesAllocatedOnThisThread() - bytesBefore;
        return start;
    };

    const auto plain = startWith (settingsText ("PROPERTIES", 10, 3));
    EXPECT_FALSE (plain.setAside);
    // A file within the limits is read once, its values kept once: its nodes and
    // a few times its bytes beside a plain start. The bytes are counted from
    // every library: expat's buffers and pools for the longest values take 14
    // times the file's bytes at the limits. A reader without the limits pays for
    // whatever a file holds (a 10 MB file of text pieces cost 26 s and 1 GB), so
    // the files beyond them below, at many times the limits, fail it.
    const auto expectPricedAsASettingsFile = [&] (const Start& start)
    {
        EXPECT_LE (start.nodes, plain.nodes + SettingsStore::mostNodes) << "XML nodes read";
        EXPECT_LE (start.bytes, plain.bytes + 20 * SettingsStore::largestFile) << "bytes allocated (plain " << plain.bytes << ")";
        // A backstop for a runaway only: a start at the limits took 0.64 s beside
        // sixteen busy loops.
        EXPECT_SECONDS_LT (start.seconds, plain.seconds + testsupport::hostileXmlSecondsAllowed);
        std::printf ("  %.3f s (plain %.3f s), %lld nodes (plain %lld), %.2f MB allocated (plain %.2f MB)\n", start.seconds,
                     plain.seconds, (long long) start.nodes, (long long) plain.nodes, (double) start.bytes / (1 << 20),
                     (double) plain.bytes / (1 << 20));
    };
    for (const std::string root : { "PROPERTIES", "properties" })
    {
        SCOPED_TRACE (root);
        const auto text = settingsText (root, mostValues, longest);
        ASSERT_LE ((juce::int64) text.size(), SettingsStore::largestFile);
        const auto atLimits = startWith (text);
        EXPECT_FALSE (atLimits.setAside);
        EXPECT_GE (atLimits.values, mostValues);
        expectPricedAsASettingsFile (atLimits);

        EXPECT_TRUE (startWith (settingsText (root, mostValues + 1, 3)).setAside) << "one value beyond the limit";
        // Far beyond each limit alone: 32 times the size in few values, and 40
        // times the values (empty ones) within the size.
        for (const auto& beyond : { settingsText (root, 8, 4 * (size_t) SettingsStore::largestFile),
                                    settingsText (root, 40 * mostValues, 0) })
        {
            SCOPED_TRACE (std::to_string (beyond.size()) + " bytes");
            const auto start = startWith (beyond);
            EXPECT_TRUE (start.setAside);
            expectPricedAsASettingsFile (start);
        }
    }
}

namespace
{
/** Runs the message loop until everything posted before this call has been delivered. */
void deliverPosted()
{
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    EXPECT_TRUE (apptest::pumpUntil ([delivered] { return *delivered; }));
}

/** What work writes to standard error. */
std::string errorLinesOf (const std::function<void()>& work)
{
    std::ostringstream lines;
    auto* previous = std::cerr.rdbuf (lines.rdbuf());
    work();
    std::cerr.rdbuf (previous);
    return lines.str();
}
} // namespace

// A save that fails (its folder is a path through a regular file, which stops
// root too) is one alert with the reason, shown from the message loop and not
// from inside the save; later saves that fail the same way add none. At quit
// the failure is a line on standard error, and a batch run writes nothing.
TEST (AppSettings, AFailedSaveIsOneAlertWithTheReasonAndALineAtQuit)
{
    FreshHome home;
    const auto blocker = home.home.file ("not a folder");
    ASSERT_TRUE (blocker.replaceWithText ("a file where a folder should be"));
    const auto file = blocker.getChildFile ("Corvella Pro.plist");
    testsupport::RecordingMessageBox messages;
    juce::String reason;
    {
        AppSettings settings (file);
        auto& user = settings.getUserSettings();
        user.setValue ("ImagePath", "/a/new/place.jpg");
        EXPECT_FALSE (user.saveIfNeeded());
        EXPECT_TRUE (messages.shown.empty()) << "shown from inside the save";
        reason = user.getLastWriteResult().getErrorMessage();
        EXPECT_TRUE (reason.contains (blocker.getFullPathName())) << reason;

        user.setValue ("ImagePath", "/another/place.jpg");
        EXPECT_FALSE (user.saveIfNeeded());
        deliverPosted();
        ASSERT_EQ (messages.shown.size(), 1u);
        EXPECT_EQ (messages.shown[0].title, AppSettings::saveFailedTitle);
        EXPECT_EQ (messages.shown[0].message, reason);

        user.setValue ("ImagePath", "/a/third/place.jpg");
        EXPECT_FALSE (user.saveIfNeeded());
        deliverPosted();
        EXPECT_EQ (messages.shown.size(), 1u) << "the same failure again";
    }
    messages.shown.clear();

    // A failure met as the window goes, before the loop showed it, and one met
    // by the last save at quit: each a line, never a box.
    for (const bool failsBeforeQuit : { true, false })
    {
        SCOPED_TRACE (failsBeforeQuit ? "failed before the quit" : "failed at the quit");
        const auto lines = errorLinesOf ([&]
        {
            AppSettings settings (file);
            auto& user = settings.getUserSettings();
            user.setValue ("ImagePath", "/a/new/place.jpg");
            if (failsBeforeQuit)
                EXPECT_FALSE (user.saveIfNeeded());
        });
        deliverPosted();
        EXPECT_TRUE (messages.shown.empty());
        EXPECT_EQ (lines, ("Corvella Pro: " + reason + "\n").toStdString());
    }

    // A batch run leaves the file alone: nothing written, nothing told.
    const auto lines = errorLinesOf ([&]
    {
        AppSettings batch (file, false);
        batch.getUserSettings().setValue ("ImagePath", "/a/new/place.jpg");
        EXPECT_FALSE (batch.getUserSettings().saveIfNeeded());
    });
    deliverPosted();
    EXPECT_TRUE (messages.shown.empty());
    EXPECT_EQ (lines, "");
}
