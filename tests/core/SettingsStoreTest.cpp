/*
 * Checks that a settings store reads and writes the same files as JUCE's PropertiesFile, and that
 * the old bytes are kept when a file can't be loaded or a store can't be saved. Each test works in
 * a temporary folder, opens stores on files there, and compares them with the framework's own
 * class or with fixed values. A store also saves as it is destroyed, so inner blocks end one
 * store's life before another reads the file back. Hostile and very large inputs are held to
 * limits on XML nodes, time and memory as well.
 */
#include "HostileXml.h"
#include "ManyKeys.h"
#include "MeasuredChild.h"
#include "SettingsFiles.h"
#include "TestSupport.h"
#include "core/SettingsStore.h"
#include "TimeBound.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// With a negative delay setValue leaves the change pending: it reaches the file at save(), at
// saveIfNeeded() or when the store is destroyed. This lets a test decide when the write happens.
SettingsStore::Options explicitSaves()
{
    SettingsStore::Options o;
    o.millisecondsBeforeSaving = -1;
    return o;
}

// Open this file with a store through a copy, since a store can write to the path it is given or
// move the file there aside.
juce::File frameworkWrittenFile()
{
    return testsupport::fuzzRegressionFolder().getSiblingFile ("settings").getChildFile ("written-by-the-framework.plist");
}

/** The framework's pairs, to compare with the store's. */
SxPropertyValues::Pairs pairsOf (const juce::StringPairArray& framework)
{
    // Going through SxPropertyValues gives both sides of a comparison the same type, built by the
    // same setValue calls.
    SxPropertyValues values;
    for (int i = 0; i < framework.size(); ++i)
        values.setValue (framework.getAllKeys()[i], framework.getAllValues()[i]);
    return values.getAllProperties();
}

// The way back from pairsOf: it lets the framework's writer be given exactly the values a store
// holds.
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
    // A negative delay means no timer saves the file behind the test's back. A PropertiesFile that
    // was just loaded has nothing pending, so opening the stored sample with it leaves the sample
    // unchanged.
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
    // The store works on this copy; the original stays as it was for the framework's reader
    // further down.
    const auto file = folder.file ("Corvella Pro.plist");
    ASSERT_TRUE (frameworkWrittenFile().copyFileTo (file));

    SettingsStore store (file, explicitSaves());
    EXPECT_TRUE (store.loadedOk());
    EXPECT_FALSE (store.getDamagedFile().exists());
    EXPECT_EQ (store.getIntValue ("lastVersionNumber"), 65543);
    EXPECT_TRUE (store.getBoolValue ("freshProject", false));
    EXPECT_FALSE (store.getBoolValue ("useImageLocation", true));
    // The bytes c3 a9 are one e acute in UTF-8. The angle brackets, ampersand and quotes must come
    // back as plain characters, with no escapes left in them.
    EXPECT_EQ (store.getValue ("ImagePath"), juce::String::fromUTF8 ("/home/u/Pictures/\xc3\xa9t\xc3\xa9 photo <1> & 'x' \"q\".jpg"));
    EXPECT_TRUE (store.containsKey ("NeedsToLoadImagePath"));
    // The default "x" would come back if the key were missing, so an empty result shows that the
    // key is there with an empty value. The check of undoCount works the same way.
    EXPECT_EQ (store.getValue ("NeedsToLoadImagePath", "x"), "");
    // The saved number was a float widened to double, so the expected value takes the same route.
    // Plain 0.2234 differs from it by far more than the few units in the last place that
    // EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ (store.getDoubleValue ("layerSplitterBarSize"), (double) 0.2234f);
    EXPECT_DOUBLE_EQ (store.getDoubleValue ("controlSplitterBarSize"), (double) 0.3f);
    EXPECT_EQ (store.getValue ("windowSavedState"), "fs 10 20 1024 660");
    EXPECT_EQ (store.getIntValue ("BrushAddonColor.red"), 200);
    EXPECT_EQ (store.getIntValue ("BrushAddonColor.alpha"), 255);
    EXPECT_EQ (store.getValue ("presetFavString"), "Warm;Sepia;Blue Green");
    EXPECT_EQ (store.getValue ("lastCategory"), juce::String::fromUTF8 ("Portr\xc3\xa4ts \xf0\x9f\x93\xb7"));
    EXPECT_EQ (store.getValue ("undoCount", "x"), "");
    // A value that looks like markup is still text, and its inner &amp; stays as five characters.
    EXPECT_EQ (store.getValue ("looksLikeXml"), "<plist><dict><key>a</key><string>b &amp; c</string></dict></plist>");
    EXPECT_EQ (store.getValue ("multiLine"), "line one\nline two\ttabbed");
    EXPECT_EQ (store.getValue ("key with spaces"), "  padded value  ");
    // Escapes are undone exactly once. A second pass would turn the leading &amp; into a bare
    // ampersand and &lt;tag&gt; into a tag.
    EXPECT_EQ (store.getValue ("escapes"), "&amp; is not & and &lt;tag&gt;");

    // Every value as the framework's own reader gives it.
    const auto theirs = frameworkSettings (frameworkWrittenFile());
    EXPECT_EQ (store.getAllProperties(), pairsOf (theirs->getAllProperties()));
    // The comparison above would also pass if both readers lost the same value, so the number of
    // values is pinned too.
    EXPECT_EQ (store.getAllProperties().size(), 18);
}

// Values older builds held as child elements read as the framework's reader
// gives them, whatever else the value holds beside its first child.
TEST (SettingsStore, ValuesHeldAsElementsReadAsTheFrameworkReadsThem)
{
    // Each string goes into a file of its own, so the two entries named "a" are not duplicates of
    // each other. They cover escapes in attributes, an element beside a val attribute, text around
    // and between elements, CDATA, an empty name and, last, a plain val for contrast.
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
        // The same path serves every round: the text is replaced before the next store opens it.
        const auto file = folder.file ("Corvella Pro.plist");
        // The plain entry after the odd one shows that the reader picks up again at the right
        // place. If it stopped too early or swallowed too much, "after" would be missing from the
        // comparison.
        ASSERT_TRUE (file.replaceWithText (juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>")
                                           + value + "<VALUE name=\"after\" val=\"1\"/></PROPERTIES>"));
        SettingsStore store (file, explicitSaves());
        EXPECT_TRUE (store.loadedOk()) << value;
        // The temporary PropertiesFile lives until the end of this statement, long enough for
        // pairsOf to copy out of the reference it is given.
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
    // The framework writes this value as a child element and the store writes it as text, so it
    // has to go before the two files can be compared as a whole.
    store.removeValue ("looksLikeXml");

    const auto theirs = frameworkSettings (folder.file ("theirs.plist"));
    // Assigning to the framework's array directly does not mark its file as changed, which is why
    // save() is called below and not saveIfNeeded().
    theirs->getAllProperties() = frameworkPairs (store.getAllProperties());
    ASSERT_TRUE (theirs->save());
    // The whole text is compared, so the header, the layout, the escapes and the order of the
    // values must all agree.
    EXPECT_EQ (store.createFileText(), folder.file ("theirs.plist").loadFileAsString());

    // And the framework reads what the store writes, the XML-looking value included.
    store.setValue ("looksLikeXml", "<a>b</a>");
    const auto ours = folder.file ("ours.plist");
    SettingsStore copy (ours, explicitSaves());
    copy.setAllProperties (store.getAllProperties());
    // Marking the copy as changed makes saveIfNeeded() write the file; the successful write then
    // clears the mark.
    copy.setNeedsToBeSaved (true);
    ASSERT_TRUE (copy.saveIfNeeded());
    EXPECT_FALSE (copy.needsToBeSaved());
    EXPECT_EQ (pairsOf (frameworkSettings (ours)->getAllProperties()), store.getAllProperties());
}

TEST (SettingsStore, ValuesAreTextThatIsNeverParsedAgain)
{
    testsupport::TempFolder folder;
    const auto file = folder.file ("Corvella Pro.plist");
    // Half of a surrogate pair is not a character, so UTF-8 and XML have no valid form for it. It
    // tests what a save does with text it can't write as it stands.
    const auto surrogate = juce::String::charToString ((juce::juce_wchar) 0xD800);
    {
        SettingsStore store (file, explicitSaves());
        // Whole hostile documents become ordinary values here, each stored under its own file name
        // as the key.
        for (const auto& input : testsupport::hostileXmlInputs())
            store.setValue (input.fileName, input.text);
        store.setValue ("path", "/home/u/<a>x<?pi?></a>.jpg");
        store.setValue ("lone", "a" + surrogate);
        bool saved = false;
        // The count starts at -1, so work that was never run can't pass for work that read 0
        // nodes.
        long long nodes = -1;
        // One save is measured twice over: the outer call takes its thread time and the inner one
        // counts the XML nodes read meanwhile.
        EXPECT_SECONDS_LT (testsupport::threadSecondsFor ([&] { nodes = testsupport::xmlNodesReadDuring ([&] { saved = store.save(); }); }),
                           testsupport::hostileXmlSecondsAllowed);
        // A save writes the values as text: nothing in them is parsed.
        EXPECT_EQ (nodes, 0) << "XML nodes read";
        EXPECT_TRUE (saved);
    }
    // The first store is gone by now, so these values can come from nowhere but the file.
    SettingsStore reread (file, explicitSaves());
    ASSERT_TRUE (reread.loadedOk());
    for (const auto& input : testsupport::hostileXmlInputs())
        EXPECT_EQ (reread.getValue (input.fileName), juce::String (input.text)) << input.fileName;
    EXPECT_EQ (reread.getValue ("path"), "/home/u/<a>x<?pi?></a>.jpg");
    // The lone surrogate comes back as U+FFFD, the replacement character. The rest of its value is
    // kept, and the file still loads.
    EXPECT_EQ (reread.getValue ("lone"), "a" + juce::String::charToString ((juce::juce_wchar) 0xFFFD));
}

TEST (SettingsStore, AFileThatDoesNotLoadIsMovedAsideAndDefaultsHold)
{
    // Each is read once, at most the nodes its own markup holds.
    struct Case { std::string what, bytes; long long nodesAtMost; };
    std::vector<Case> cases;
    for (const auto& input : testsupport::hostileXmlInputs())
        if (juce::String (input.fileName) != "settings-value-entity-loop.xml")
            cases.push_back ({ input.fileName, input.text, input.nodesReadOnce });
    // The bytes c1 a9 are an overlong form of the letter i, which strict UTF-8 forbids. The limit
    // of 4 nodes is the root, one VALUE element and its two attributes.
    cases.push_back ({ "malformed UTF-8", "<PROPERTIES><VALUE name=\"ImagePath\" val=\"/a\xc1\xa9.jpg\"/></PROPERTIES>", 4 });
    // This one is well-formed XML, so the name of its root alone must be enough to refuse it.
    cases.push_back ({ "another root", "<PLIST><VALUE name=\"a\" val=\"0\"/></PLIST>", 4 });
    // The root element is never closed. The complete value before the cut must not be kept either.
    cases.push_back ({ "cut short", "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"a\" val=\"0\"/>", 4 });

    for (const auto& c : cases)
    {
        testsupport::TempFolder folder;
        const auto file = folder.file ("Corvella Pro.plist");
        // The bytes are written with their length and do not pass through a juce::String, so
        // malformed UTF-8 reaches the file unchanged.
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        {
            // Held by pointer so that the constructor can run inside the measured call while the
            // store lives on for the checks after it.
            std::unique_ptr<SettingsStore> made;
            long long nodes = -1;
            EXPECT_SECONDS_LT (testsupport::threadSecondsFor ([&] {
                                   nodes = testsupport::xmlNodesReadDuring ([&] { made = std::make_unique<SettingsStore> (file, explicitSaves()); });
                               }),
                               testsupport::hostileXmlSecondsAllowed) << c.what;
            EXPECT_LE (nodes, c.nodesAtMost) << c.what << ": XML nodes read";
            auto& store = *made;
            EXPECT_FALSE (store.loadedOk()) << c.what;
            EXPECT_EQ (store.getAllProperties().size(), 0) << c.what;
            EXPECT_EQ (store.getDamagedFile(), folder.file ("Corvella Pro.plist.damaged")) << c.what;
            // Comparing raw bytes shows that the damaged file was moved as it was, not decoded and
            // written out again.
            juce::MemoryBlock kept;
            ASSERT_TRUE (store.getDamagedFile().loadFileAsData (kept)) << c.what;
            EXPECT_EQ (kept, juce::MemoryBlock (c.bytes.data(), c.bytes.size())) << c.what;
            EXPECT_FALSE (file.exists()) << c.what;
            // The original path is free now. This change is still pending when the block ends, so
            // the store's destruction writes a new file, and the store opened next must find it
            // sound.
            store.setValue ("useImageLocation", false);
        }
        SettingsStore reread (file, explicitSaves());
        EXPECT_TRUE (reread.loadedOk()) << c.what;
        // The default passed is the opposite of the saved value, so false can't be the default
        // showing through.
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
        // A store that may not save must not move the file either, even though it can't read it.
        options.doNotSave = true;
        SettingsStore store (file, options);
        EXPECT_FALSE (store.loadedOk());
        store.setValue ("a", "1");
        EXPECT_FALSE (store.save());
    }
    EXPECT_EQ (file.loadFileAsString(), "<PROPERTIES>broken");
    // One file in the folder means that nothing was set aside next to the original.
    EXPECT_EQ (folder.path().getNumberOfChildFiles (juce::File::findFiles), 1);

    // A second damaged file does not replace the first one set aside.
    ASSERT_TRUE (folder.file ("Corvella Pro.plist.damaged").replaceWithText ("first"));
    // This store may save, so it moves the broken file. The usual ".damaged" name is taken, and it
    // has to choose another one.
    SettingsStore store (file, explicitSaves());
    EXPECT_TRUE (store.getDamagedFile().existsAsFile());
    EXPECT_NE (store.getDamagedFile(), folder.file ("Corvella Pro.plist.damaged"));
    EXPECT_EQ (folder.file ("Corvella Pro.plist.damaged").loadFileAsString(), "first");
}

TEST (SettingsStore, MissingAndEmptyFilesLoadAsNoValues)
{
    testsupport::TempFolder folder;
    // Having no file is the normal first start, not damage: the load counts as good and nothing is
    // pending.
    SettingsStore missing (folder.file ("none.plist"), explicitSaves());
    EXPECT_TRUE (missing.loadedOk());
    EXPECT_FALSE (missing.needsToBeSaved());
    // A file of zero bytes is no XML document at all, yet it counts as holding no values and stays
    // where it is.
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
        // A delay of 0 makes setValue write before it returns, so nothing is pending afterwards.
        immediate.millisecondsBeforeSaving = 0;
        SettingsStore store (file, immediate);
        store.setValue ("a", 1);
        EXPECT_FALSE (store.needsToBeSaved());
        // The first store is still alive here. A second one already finds the value, so its
        // destruction can't be what wrote it.
        EXPECT_EQ (SettingsStore (file, explicitSaves()).getIntValue ("a"), 1);
    }
    {
        // This store loads "a" from the file before it adds "b". Its save writes the whole set, so
        // both values must be there at the end.
        SettingsStore store (file, explicitSaves());
        store.setValue ("b", "two");
        EXPECT_TRUE (store.needsToBeSaved());
    }
    SettingsStore reread (file, explicitSaves());
    EXPECT_EQ (reread.getIntValue ("a"), 1);
    EXPECT_EQ (reread.getValue ("b"), "two");
}

namespace
{
using testsupport::settingsText;

/** The lines a store writes to standard error while it is made. */
std::string errorLinesOf (const std::function<void()> work)
{
    std::ostringstream lines;
    // The buffer of std::cerr is swapped while work runs and put back before the local stream is
    // destroyed. Lines written by other means than std::cerr are not caught.
    auto* previous = std::cerr.rdbuf (lines.rdbuf());
    work();
    std::cerr.rdbuf (previous);
    return lines.str();
}

constexpr int mostValues = testsupport::mostSettingsValues;
// Indexes into Counts::units, shared by the code that fills the counts in and the checks that read
// them.
enum { nodesRead, bytesAllocated };
constexpr size_t longestValues = testsupport::longestSettingsValues;
} // namespace

// A settings file at its limits (the most values, the largest size) loads with
// every value, whichever case its tags are in, through the one reader, and
// costs a start no more than a plain file does: within a second of it, and
// within 300 MB. One node or one byte beyond is set aside with one line, and
// the defaults hold.
TEST (SettingsStore, AFileAtItsLimitsLoadsInEitherRootCaseAndOneBeyondIsSetAside)
{
    testsupport::TempFolder folder;
    const auto file = folder.file ("Corvella Pro.plist");
    // Writes the text, then loads it in a measured run that reports the number of values, or -1 if
    // the load failed, so a failure can't be mistaken for a file without values. It uses EXPECT
    // because an ASSERT can't stand in a function that returns a value.
    const auto startWith = [&] (const std::string& text)
    {
        EXPECT_TRUE (file.replaceWithData (text.data(), text.size()));
        folder.file ("Corvella Pro.plist.damaged").deleteFile();
        return measuredchild::runCounting ([&] (measuredchild::Counts& counts) {
            // Both counters run on for the life of the thread, so the cost of the load is the
            // difference between two readings.
            const auto nodes = safexml::nodesReadOnThisThread();
            const auto bytes = testsupport::bytesAllocatedOnThisThread();
            SettingsStore store (file, explicitSaves());
            counts.units[nodesRead] = safexml::nodesReadOnThisThread() - nodes;
            counts.units[bytesAllocated] = testsupport::bytesAllocatedOnThisThread() - bytes;
            return store.loadedOk() ? store.size() : -1;
        });
    };
    // The small file gives the base cost of a start, and the limits below are set relative to it.
    // That is why the test stops if this run fails.
    const auto plain = startWith (settingsText ("PROPERTIES", 30, 3));
    ASSERT_TRUE (plain.finished);
    ASSERT_EQ (plain.result, 30);

    for (const std::string root : { "PROPERTIES", "properties", "Properties" })
    {
        SCOPED_TRACE (root);
        const auto atLimit = settingsText (root, mostValues, longestValues);
        // If the text were larger than the size limit, the load would fail for a reason this part
        // does not test.
        ASSERT_LE ((juce::int64) atLimit.size(), SettingsStore::largestFile);
        const auto outcome = startWith (atLimit);
        std::printf ("  %-10s %8zu bytes, %d values: %.4f s (plain %.4f s), %lld MB, %lld nodes (plain %lld), %lld bytes allocated (plain %lld)\n",
                     root.c_str(), atLimit.size(), mostValues, outcome.seconds, plain.seconds, (long long) (outcome.peakBytesAboveStart >> 20),
                     (long long) outcome.counts.units[nodesRead], (long long) plain.counts.units[nodesRead],
                     (long long) outcome.counts.units[bytesAllocated], (long long) plain.counts.units[bytesAllocated]);
        ASSERT_TRUE (outcome.finished);
        EXPECT_EQ (outcome.result, mostValues);
        // Read once: each value an element and its two attributes under the root,
        // as the plain file's 30 are; and allocated a few times its bytes beside it.
        EXPECT_EQ (outcome.counts.units[nodesRead], 1 + 3 * (int64_t) mostValues) << "XML nodes read";
        // For 30 values this is 1 + 3 * 30 = 91 nodes. A reader that went through the file twice
        // would count about double.
        EXPECT_EQ (plain.counts.units[nodesRead], 1 + 3 * 30) << "XML nodes read, plain";
        EXPECT_LE (outcome.counts.units[bytesAllocated], plain.counts.units[bytesAllocated] + 6 * (int64_t) atLimit.size()) << "bytes allocated";
        // A backstop for a runaway only.
        EXPECT_SECONDS_LT (outcome.seconds, plain.seconds + testsupport::hostileXmlSecondsAllowed);
        EXPECT_LT (outcome.peakBytesAboveStart, measuredchild::maxPeakBytes);

        // In this process too: the lower-case tags read as the framework read them.
        SettingsStore store (file, explicitSaves());
        EXPECT_TRUE (store.loadedOk());
        // Names count from 0, so this is the last value in the file. Its full length shows that
        // nothing was cut off at the end.
        EXPECT_EQ (store.getValue (testsupport::manyKeysName (mostValues - 1)), juce::String (std::string (longestValues, 'v')));
    }

    struct Beyond { const char* what; std::string text; };
    // Each text breaks one limit: two have a single value too many, one is a byte too large, and
    // one holds too many pieces inside a single value.
    const Beyond beyond[] = {
        { "one value beyond, lower case", settingsText ("properties", mostValues + 1, 3) },
        { "one value beyond", settingsText ("PROPERTIES", mostValues + 1, 3) },
        { "a byte beyond the size", [] {
              auto text = settingsText ("PROPERTIES", 1, 3);
              // Blanks before the first value bring the text to exactly largestFile + 1 bytes: a
              // text of 100 bytes gets largestFile - 99 of them. It still holds one short value,
              // so its size alone must refuse it.
              text.insert (text.find ("  <VALUE"), (size_t) SettingsStore::largestFile + 1 - text.size(), ' ');
              return text; }() },
        { "values held as elements of many pieces", settingsText ("PROPERTIES", 1, [] (int) {
              std::string value = "<VALUE name=\"a\"><x>";
              // Each round adds an element and a piece of text, so the node limit is passed
              // although the file holds just one value.
              for (int i = 0; i < SettingsStore::mostNodes; ++i)
                  value += "<c/>x";
              return value + "</x></VALUE>"; }) },
    };
    for (const auto& c : beyond)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (file.replaceWithData (c.text.data(), c.text.size()));
        // The usual name must be free again, or the store would choose another one and the check
        // of getDamagedFile() would fail.
        folder.file ("Corvella Pro.plist.damaged").deleteFile();
        std::unique_ptr<SettingsStore> store;
        const auto lines = errorLinesOf ([&] { store = std::make_unique<SettingsStore> (file, explicitSaves()); });
        EXPECT_FALSE (store->loadedOk());
        EXPECT_EQ (store->size(), 0);
        EXPECT_TRUE (store->getBoolValue ("useImageLocation", true)) << "the default holds";
        EXPECT_EQ (store->getDamagedFile(), folder.file ("Corvella Pro.plist.damaged"));
        EXPECT_EQ ((size_t) store->getDamagedFile().getSize(), c.text.size());
        EXPECT_EQ (std::count (lines.begin(), lines.end(), '\n'), 1) << lines;
        EXPECT_NE (lines.find ("could not be read"), std::string::npos) << lines;
    }
}

// A store never writes a file its reader would set aside: the old file stays.
TEST (SettingsStore, AStoreBeyondTheLimitsKeepsTheOldFile)
{
    testsupport::TempFolder folder;
    const auto file = folder.file ("Corvella Pro.plist");
    SettingsStore store (file, explicitSaves());
    store.setValue ("a", "1");
    ASSERT_TRUE (store.save());
    const auto saved = file.loadFileAsString();
    // Together with "a" this makes one value more than a file may hold. The refused save must
    // leave the earlier file as it was, not cut the set down to fit.
    for (int i = 0; i < mostValues; ++i)
        store.setValue (testsupport::manyKeysName (i), "v");
    EXPECT_FALSE (store.save());
    EXPECT_EQ (file.loadFileAsString(), saved);
}

// The reader grows like the file within its limits, in values or in the pieces
// of a value held as elements, counted and timed in this run.
TEST (SettingsStore, TheReaderGrowsLikeTheFile)
{
    testsupport::TempFolder folder;
    // make builds a file for a given count, and n is the count handed to measureGrowth. Every file
    // it asks for must stay within the limits, since each read is expected to succeed.
    struct Shape { const char* name; int n; std::function<std::string (int)> make; };
    const Shape shapes[] = {
        { "values", mostValues / 32, [] (int n) { return settingsText ("PROPERTIES", n, 512); } },
        { "text pieces in a value held as elements", SettingsStore::mostNodes / 80, [] (int n) {
              return settingsText ("properties", 1, [n] (int) {
                  // The empty elements keep the pieces apart; without them the text would be one
                  // long run, however large n is.
                  std::string value = "<VALUE name=\"a\"><x>";
                  for (int i = 0; i < n; ++i)
                      value += "<c/>" + std::string (512, 'x');
                  return value + "</x></VALUE>"; }); } },
        { "attributes of a value held as an element", SettingsStore::mostNodes / 64, [] (int n) {
              return settingsText ("PROPERTIES", 1, [n] (int) {
                  std::string value = "<VALUE name=\"a\"><x>";
                  // Attribute names must differ within an element, so they come in groups of
                  // eight, a0 to a7. An n of 64 gives 8 elements of 8 attributes.
                  for (int i = 0; i < n; i += 8)
                  {
                      value += "<c";
                      for (int a = 0; a < 8; ++a)
                          value += " a" + std::to_string (a) + "=\"" + std::string (512, 'x') + "\"";
                      value += "/>";
                  }
                  return value + "</x></VALUE>"; }); } },
    };
    for (const auto& shape : shapes)
    {
        // The outer function builds the file, and the function it returns does the reading, so
        // that preparing a file is kept apart from the work measured. The file is captured by
        // value because the inner function runs after the outer one has returned.
        const auto growth = testsupport::measureGrowth ([&] (int count) -> std::function<void()>
        {
            const auto file = folder.file (juce::String (shape.name) + juce::String (count));
            const auto text = shape.make (count);
            EXPECT_TRUE (file.replaceWithData (text.data(), text.size()));
            // Each read takes little time: enough of them to time.
            return [file] {
                for (int i = 0; i < 8; ++i)
                {
                    // A fresh set for each read, so no read finds values left by the one before.
                    SxPropertyValues values;
                    EXPECT_TRUE (SettingsStore::readFile (file, values));
                }
            };
        }, shape.n);
        EXPECT_LINEAR_GROWTH (growth) << shape.name;
    }
}

// Each new reason a write fails for is told once: the same failure at each later
// save says nothing more, a different one is told, and after a write that worked
// the same failure is news again. The failures are real: a folder of the file's
// path is a regular file (which stops root as well as anyone).
TEST (SettingsStore, AFailedWriteIsToldOnceForEachNewReason)
{
    testsupport::TempFolder folder;
    const auto outer = folder.file ("a"), inner = outer.getChildFile ("b");
    const auto file = inner.getChildFile ("s.plist");
    ASSERT_TRUE (outer.replaceWithText ("a file where a folder should be"));

    // Declared outside the block because the store's destructor saves once more and may call
    // onWriteFailed, which needs this list to be alive.
    std::vector<juce::String> told;
    auto options = explicitSaves();
    options.onWriteFailed = [&told] (const juce::Result& r) { told.push_back (r.getErrorMessage()); };
    {
        SettingsStore store (file, options);
        // Each call stores a new number, so there is a real change to write every time.
        const auto saveChanged = [&store] (int value)
        {
            store.setValue ("a", value);
            return store.save();
        };

        EXPECT_FALSE (saveChanged (1));
        ASSERT_EQ (told.size(), 1u);
        EXPECT_EQ (told[0], store.getLastWriteResult().getErrorMessage());
        EXPECT_TRUE (told[0].contains (outer.getFullPathName())) << told[0];
        EXPECT_FALSE (saveChanged (2));
        // The failed save left its change pending, so this tries again, fails for the same reason
        // and adds no message.
        EXPECT_FALSE (store.saveIfNeeded());
        EXPECT_EQ (told.size(), 1u) << "the same failure again";

        // The obstacle moves one level down: "a" becomes a real folder and "b" the regular file in
        // the way. That is a different reason, and its message names the other path.
        ASSERT_TRUE (outer.deleteFile() && outer.createDirectory());
        ASSERT_TRUE (inner.replaceWithText ("a file where a folder should be"));
        EXPECT_FALSE (saveChanged (3));
        ASSERT_EQ (told.size(), 2u) << "another reason";
        EXPECT_NE (told[1], told[0]);
        EXPECT_TRUE (told[1].contains (inner.getFullPathName())) << told[1];
        EXPECT_FALSE (saveChanged (4));
        EXPECT_EQ (told.size(), 2u);

        // With "b" gone the save succeeds, so the store makes the missing folder itself before it
        // writes.
        ASSERT_TRUE (inner.deleteFile());
        EXPECT_TRUE (saveChanged (5));
        EXPECT_TRUE (store.getLastWriteResult().wasOk());
        EXPECT_EQ (told.size(), 2u);

        // By now "b" is a folder holding the saved file, so it has to be deleted with its contents
        // before a regular file can take its place.
        ASSERT_TRUE (inner.deleteRecursively());
        ASSERT_TRUE (inner.replaceWithText ("a file where a folder should be"));
        EXPECT_FALSE (saveChanged (6));
        ASSERT_EQ (told.size(), 3u) << "the same failure after a write that worked";
        // The text equals the second message. It is told again because the successful write in
        // between made the store forget it.
        EXPECT_EQ (told[2], told[1]);
    }
    // The store's last save, as it goes, fails the same way and says nothing more.
    EXPECT_EQ (told.size(), 3u);
}
