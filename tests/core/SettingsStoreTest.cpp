#include "HostileXml.h"
#include "ManyKeys.h"
#include "TestSupport.h"
#include "core/SettingsStore.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

namespace
{
SettingsStore::Options explicitSaves()
{
    SettingsStore::Options o;
    o.millisecondsBeforeSaving = -1;
    return o;
}

juce::File frameworkWrittenFile()
{
    return testsupport::fuzzRegressionFolder().getSiblingFile ("settings").getChildFile ("written-by-the-framework.plist");
}

/** The framework's pairs, to compare with the store's. */
SxPropertyValues::Pairs pairsOf (const juce::StringPairArray& framework)
{
    SxPropertyValues values;
    for (int i = 0; i < framework.size(); ++i)
        values.setValue (framework.getAllKeys()[i], framework.getAllValues()[i]);
    return values.getAllProperties();
}

juce::StringPairArray frameworkPairs (const SxPropertyValues::Pairs& pairs)
{
    juce::StringPairArray framework;
    for (int i = 0; i < pairs.size(); ++i)
        framework.set (pairs.getAllKeys()[i], pairs.getAllValues()[i]);
    return framework;
}

/** The framework's own reader and writer, as the settings were kept before. */
std::unique_ptr<juce::PropertiesFile> frameworkSettings (const juce::File& file)
{
    juce::PropertiesFile::Options o;
    o.millisecondsBeforeSaving = -1;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    return std::make_unique<juce::PropertiesFile> (file, o);
}
} // namespace

// The file was written by the framework's class, as the shipping build kept its settings.
TEST (SettingsStore, AFileWrittenByTheFrameworkLoadsWithEveryValue)
{
    ASSERT_TRUE (frameworkWrittenFile().existsAsFile());
    testsupport::TempFolder folder;
    const auto file = folder.file ("Corvella Pro.plist");
    ASSERT_TRUE (frameworkWrittenFile().copyFileTo (file));

    SettingsStore store (file, explicitSaves());
    EXPECT_TRUE (store.loadedOk());
    EXPECT_FALSE (store.getDamagedFile().exists());
    EXPECT_EQ (store.getIntValue ("lastVersionNumber"), 65543);
    EXPECT_TRUE (store.getBoolValue ("freshProject", false));
    EXPECT_FALSE (store.getBoolValue ("useImageLocation", true));
    EXPECT_EQ (store.getValue ("ImagePath"), juce::String::fromUTF8 ("/home/u/Pictures/\xc3\xa9t\xc3\xa9 photo <1> & 'x' \"q\".jpg"));
    EXPECT_TRUE (store.containsKey ("NeedsToLoadImagePath"));
    EXPECT_EQ (store.getValue ("NeedsToLoadImagePath", "x"), "");
    EXPECT_DOUBLE_EQ (store.getDoubleValue ("layerSplitterBarSize"), (double) 0.2234f);
    EXPECT_DOUBLE_EQ (store.getDoubleValue ("controlSplitterBarSize"), (double) 0.3f);
    EXPECT_EQ (store.getValue ("windowSavedState"), "fs 10 20 1024 660");
    EXPECT_EQ (store.getIntValue ("BrushAddonColor.red"), 200);
    EXPECT_EQ (store.getIntValue ("BrushAddonColor.alpha"), 255);
    EXPECT_EQ (store.getValue ("presetFavString"), "Warm;Sepia;Blue Green");
    EXPECT_EQ (store.getValue ("lastCategory"), juce::String::fromUTF8 ("Portr\xc3\xa4ts \xf0\x9f\x93\xb7"));
    EXPECT_EQ (store.getValue ("undoCount", "x"), "");
    EXPECT_EQ (store.getValue ("looksLikeXml"), "<plist><dict><key>a</key><string>b &amp; c</string></dict></plist>");
    EXPECT_EQ (store.getValue ("multiLine"), "line one\nline two\ttabbed");
    EXPECT_EQ (store.getValue ("key with spaces"), "  padded value  ");
    EXPECT_EQ (store.getValue ("escapes"), "&amp; is not & and &lt;tag&gt;");

    // Every value as the framework's own reader gives it.
    const auto theirs = frameworkSettings (frameworkWrittenFile());
    EXPECT_EQ (store.getAllProperties(), pairsOf (theirs->getAllProperties()));
    EXPECT_EQ (store.getAllProperties().size(), 18);
}

// Values older builds held as child elements read as the framework's reader
// gives them, whatever else the value holds beside its first child.
TEST (SettingsStore, ValuesHeldAsElementsReadAsTheFrameworkReadsThem)
{
    const char* values[] = {
        "<VALUE name=\"a\"><x k=\"1 &amp; 2\" j='&lt;'><y>t<z/>u</y></x></VALUE>",
        "<VALUE name=\"b\" val=\"ignored\"><x/><second>s</second></VALUE>",
        "<VALUE name=\"c\">lead<x/>tail</VALUE>",
        "<VALUE name=\"d\"><x>one</x>between<x>two</x></VALUE>",
        "<VALUE name=\"e\"><![CDATA[<not an element>]]></VALUE>",
        "<VALUE name=\"\"><x/></VALUE>",
        "<VALUE name=\"a\" val=\"again\"/>",
    };
    testsupport::TempFolder folder;
    for (const char* value : values)
    {
        const auto file = folder.file ("Corvella Pro.plist");
        ASSERT_TRUE (file.replaceWithText (juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>")
                                           + value + "<VALUE name=\"after\" val=\"1\"/></PROPERTIES>"));
        SettingsStore store (file, explicitSaves());
        EXPECT_TRUE (store.loadedOk()) << value;
        EXPECT_EQ (store.getAllProperties(), pairsOf (frameworkSettings (file)->getAllProperties())) << value;
    }
}

// Values are written as the framework wrote them (a value that looked like XML
// is now kept as text), so older builds read the file unchanged.
TEST (SettingsStore, TheFileIsWrittenAsTheFrameworkWroteIt)
{
    testsupport::TempFolder folder;
    const auto copied = folder.file ("copied.plist");
    ASSERT_TRUE (frameworkWrittenFile().copyFileTo (copied));
    SettingsStore store (copied, explicitSaves());
    store.removeValue ("looksLikeXml");

    const auto theirs = frameworkSettings (folder.file ("theirs.plist"));
    theirs->getAllProperties() = frameworkPairs (store.getAllProperties());
    ASSERT_TRUE (theirs->save());
    EXPECT_EQ (store.createFileText(), folder.file ("theirs.plist").loadFileAsString());

    // And the framework reads what the store writes, the XML-looking value included.
    store.setValue ("looksLikeXml", "<a>b</a>");
    const auto ours = folder.file ("ours.plist");
    SettingsStore copy (ours, explicitSaves());
    copy.setAllProperties (store.getAllProperties());
    copy.setNeedsToBeSaved (true);
    ASSERT_TRUE (copy.saveIfNeeded());
    EXPECT_FALSE (copy.needsToBeSaved());
    EXPECT_EQ (pairsOf (frameworkSettings (ours)->getAllProperties()), store.getAllProperties());
}

TEST (SettingsStore, ValuesAreTextThatIsNeverParsedAgain)
{
    testsupport::TempFolder folder;
    const auto file = folder.file ("Corvella Pro.plist");
    const auto surrogate = juce::String::charToString ((juce::juce_wchar) 0xD800);
    {
        SettingsStore store (file, explicitSaves());
        for (const auto& input : testsupport::hostileXmlInputs())
            store.setValue (input.fileName, input.text);
        store.setValue ("path", "/home/u/<a>x<?pi?></a>.jpg");
        store.setValue ("lone", "a" + surrogate);
        bool saved = false;
        EXPECT_LT (testsupport::threadSecondsFor ([&] { saved = store.save(); }), testsupport::hostileXmlSecondsAllowed);
        EXPECT_TRUE (saved);
    }
    SettingsStore reread (file, explicitSaves());
    ASSERT_TRUE (reread.loadedOk());
    for (const auto& input : testsupport::hostileXmlInputs())
        EXPECT_EQ (reread.getValue (input.fileName), juce::String (input.text)) << input.fileName;
    EXPECT_EQ (reread.getValue ("path"), "/home/u/<a>x<?pi?></a>.jpg");
    EXPECT_EQ (reread.getValue ("lone"), "a" + juce::String::charToString ((juce::juce_wchar) 0xFFFD));
}

TEST (SettingsStore, AFileThatDoesNotLoadIsMovedAsideAndDefaultsHold)
{
    struct Case { std::string what, bytes; };
    std::vector<Case> cases;
    for (const auto& input : testsupport::hostileXmlInputs())
        if (juce::String (input.fileName) != "settings-value-entity-loop.xml")
            cases.push_back ({ input.fileName, input.text });
    cases.push_back ({ "malformed UTF-8", "<PROPERTIES><VALUE name=\"ImagePath\" val=\"/a\xc1\xa9.jpg\"/></PROPERTIES>" });
    cases.push_back ({ "another root", "<PLIST><VALUE name=\"a\" val=\"0\"/></PLIST>" });
    cases.push_back ({ "cut short", "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"a\" val=\"0\"/>" });

    for (const auto& c : cases)
    {
        testsupport::TempFolder folder;
        const auto file = folder.file ("Corvella Pro.plist");
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        {
            std::unique_ptr<SettingsStore> made;
            EXPECT_LT (testsupport::threadSecondsFor ([&] { made = std::make_unique<SettingsStore> (file, explicitSaves()); }),
                       testsupport::hostileXmlSecondsAllowed) << c.what;
            auto& store = *made;
            EXPECT_FALSE (store.loadedOk()) << c.what;
            EXPECT_EQ (store.getAllProperties().size(), 0) << c.what;
            EXPECT_EQ (store.getDamagedFile(), folder.file ("Corvella Pro.plist.damaged")) << c.what;
            juce::MemoryBlock kept;
            ASSERT_TRUE (store.getDamagedFile().loadFileAsData (kept)) << c.what;
            EXPECT_EQ (kept, juce::MemoryBlock (c.bytes.data(), c.bytes.size())) << c.what;
            EXPECT_FALSE (file.exists()) << c.what;
            store.setValue ("useImageLocation", false);
        }
        SettingsStore reread (file, explicitSaves());
        EXPECT_TRUE (reread.loadedOk()) << c.what;
        EXPECT_FALSE (reread.getBoolValue ("useImageLocation", true)) << c.what;
    }
}

TEST (SettingsStore, AReadOnlyStoreLeavesADamagedFileAndAnUnmovableOneIsNotOverwritten)
{
    testsupport::TempFolder folder;
    const auto file = folder.file ("Corvella Pro.plist");
    ASSERT_TRUE (file.replaceWithText ("<PROPERTIES>broken"));
    {
        auto options = explicitSaves();
        options.doNotSave = true;
        SettingsStore store (file, options);
        EXPECT_FALSE (store.loadedOk());
        store.setValue ("a", "1");
        EXPECT_FALSE (store.save());
    }
    EXPECT_EQ (file.loadFileAsString(), "<PROPERTIES>broken");
    EXPECT_EQ (folder.path().getNumberOfChildFiles (juce::File::findFiles), 1);

    // A second damaged file does not replace the first one set aside.
    ASSERT_TRUE (folder.file ("Corvella Pro.plist.damaged").replaceWithText ("first"));
    SettingsStore store (file, explicitSaves());
    EXPECT_TRUE (store.getDamagedFile().existsAsFile());
    EXPECT_NE (store.getDamagedFile(), folder.file ("Corvella Pro.plist.damaged"));
    EXPECT_EQ (folder.file ("Corvella Pro.plist.damaged").loadFileAsString(), "first");
}

TEST (SettingsStore, MissingAndEmptyFilesLoadAsNoValues)
{
    testsupport::TempFolder folder;
    SettingsStore missing (folder.file ("none.plist"), explicitSaves());
    EXPECT_TRUE (missing.loadedOk());
    EXPECT_FALSE (missing.needsToBeSaved());
    ASSERT_TRUE (folder.file ("empty.plist").create());
    SettingsStore empty (folder.file ("empty.plist"), explicitSaves());
    EXPECT_TRUE (empty.loadedOk());
    EXPECT_FALSE (empty.getDamagedFile().exists());
}

TEST (SettingsStore, ChangesAreSavedAtOnceWhenAskedAndWhenTheStoreGoes)
{
    testsupport::TempFolder folder;
    const auto file = folder.file ("s.plist");
    {
        SettingsStore::Options immediate;
        immediate.millisecondsBeforeSaving = 0;
        SettingsStore store (file, immediate);
        store.setValue ("a", 1);
        EXPECT_FALSE (store.needsToBeSaved());
        EXPECT_EQ (SettingsStore (file, explicitSaves()).getIntValue ("a"), 1);
    }
    {
        SettingsStore store (file, explicitSaves());
        store.setValue ("b", "two");
        EXPECT_TRUE (store.needsToBeSaved());
    }
    SettingsStore reread (file, explicitSaves());
    EXPECT_EQ (reread.getIntValue ("a"), 1);
    EXPECT_EQ (reread.getValue ("b"), "two");
}

// A settings file of 100,000 values (a batch run reads the settings as it starts)
// loads in time proportional to the values, and every value is found by name.
TEST (SettingsStore, AFileOfManyValuesLoadsInLinearTime)
{
    using namespace testsupport;
    TempFolder folder;
    const auto file = folder.file ("Corvella Pro.plist");
    {
        SettingsStore store (file, explicitSaves());
        addManyKeys (store);
        ASSERT_TRUE (store.save());
    }

    juce::StringArray names;
    for (int i = 0; i < manyKeysCount; ++i)
        names.add (manyKeysName (i));
    auto options = explicitSaves();
    options.doNotSave = true;
    std::unique_ptr<SettingsStore> store;
    int found = 0;
    const auto seconds = processSecondsFor ([&]
    {
        store = std::make_unique<SettingsStore> (file, options);
        for (const auto& name : names)
            found += store->getValue (name) == "v" ? 1 : 0;
    });
    EXPECT_TRUE (store->loadedOk());
    EXPECT_LT (seconds, manyKeysSecondsAllowed);
    EXPECT_EQ (found, manyKeysCount);
    EXPECT_EQ (store->size(), manyKeysCount);
    EXPECT_EQ (store->getKey (manyKeysCount - 1), manyKeysName (manyKeysCount - 1));
    EXPECT_FALSE (store->needsToBeSaved()) << "what was read is no change";
}
