#include "AppTestHelpers.h"
#include "app/settings/AppSettings.h"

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

TEST (AppSettings, AValueThatWouldHangTheSaveIsNotKept)
{
    FreshHome home;
    EXPECT_TRUE (AppSettings::couldHangXmlParser ("<a>x<?pi?></a>"));
    EXPECT_TRUE (AppSettings::couldHangXmlParser ("/home/u/<?.jpg"));
    EXPECT_FALSE (AppSettings::couldHangXmlParser ("<?xml version=\"1.0\"?><a>x</a>"));
    EXPECT_FALSE (AppSettings::couldHangXmlParser ("/home/u/photo <1>.jpg"));

    {
        AppSettings settings (home.settingsFile());
        auto& user = settings.getUserSettings();
        user.setValue ("ImagePath", "/home/u/<a>x<?pi?></a>.jpg");
        user.setValue ("presetFavString", "<a>fine</a>");
        EXPECT_FALSE (user.containsKey ("ImagePath"));
        EXPECT_TRUE (user.saveIfNeeded());
    }
    // A stored attribute that decodes to one is dropped as the file is read.
    ASSERT_TRUE (home.settingsFile().replaceWithText (
        "<PROPERTIES><VALUE name=\"ImagePath\" val=\"&lt;a&gt;x&lt;?p?&gt;&lt;/a&gt;\"/>"
        "<VALUE name=\"other\" val=\"1\"/></PROPERTIES>"));
    AppSettings reread (home.settingsFile());
    EXPECT_FALSE (reread.getUserSettings().containsKey ("ImagePath"));
    EXPECT_TRUE (reread.getUserSettings().containsKey ("other"));
    EXPECT_TRUE (reread.getUserSettings().save());
}
