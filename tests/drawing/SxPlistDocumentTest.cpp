/*
 * Exercises a property list held as ordered key and value pairs, first through setters and getters
 * by key and by index, then through loading from text and from a file. A failed load has to leave
 * the previous pairs in place, while a successful one replaces them all. Further tests save and
 * reload a document, store one property set as XML text inside another, and feed in hostile XML
 * under limits on nodes read and processor time. The round trip also writes its texts out as
 * fuzzing seeds, so running it changes the seed folder.
 */
#include "drawing/plist/SxPlistDocument.h"

#include "../support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// An existing seed of the same name is overwritten. A failed ASSERT returns from this helper only:
// the test is marked as failed, yet its remaining lines still run.
void writeSeed (const juce::String& target, const juce::String& name, const juce::String& text)
{
    auto folder = testsupport::fuzzSeedFolder (target);
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile (name).replaceWithText (text));
}

// Pairs are numbered in document order: name is 0, amount 1, on 2, off 3 and maybe 4. The raw
// string starts directly with the XML declaration because XML allows nothing, not even a line
// break, before it.
const char* const standardList = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict><key>name</key><string>Sepia</string><key>amount</key><integer>12</integer>
<key>on</key><bool>TRUE</bool><key>off</key><bool>False</bool><key>maybe</key><string>yes</string></dict></plist>)";
} // namespace

TEST (SxPlistDocument, NewDocumentIsLoadedAndEmpty)
{
    SxPlistDocument doc;
    EXPECT_TRUE (doc.isLoaded());
    // A missing index or key is answered with the type's neutral value, so callers cannot tell
    // "absent" from a stored "", 0 or false.
    EXPECT_EQ (doc.getStringAt (0), "");
    EXPECT_EQ (doc.getIntegerAt (0), 0);
    EXPECT_EQ (doc.getFloat ("x"), 0.0f);
    EXPECT_FALSE (doc.getBool ("x"));
}

TEST (SxPlistDocument, EveryPairIsReachableByIndex)
{
    SxPlistDocument doc;
    doc.setString ("a", "x");
    EXPECT_EQ (doc.getString ("a"), "x");
    EXPECT_EQ (doc.getStringAt (0), "x");

    // "a" already holds index 0, so k1 to k4 land on indices 1 to 4 and the index times ten is the
    // expected value. Index 5 is one past the end and -1 lies before the start; both read as 0.
    for (int i = 1; i < 5; ++i)
        doc.setInteger ("k" + juce::String (i), i * 10);
    EXPECT_EQ (doc.getIntegerAt (2), 20);
    EXPECT_EQ (doc.getIntegerAt (3), 30);
    EXPECT_EQ (doc.getIntegerAt (4), 40);
    EXPECT_EQ (doc.getIntegerAt (5), 0);
    EXPECT_EQ (doc.getIntegerAt (-1), 0);

    // The value's element name is not looked at: text converts by the getter's type.
    EXPECT_EQ (doc.getString ("k2"), "20");
    doc.setString ("num", "12");
    EXPECT_EQ (doc.getInteger ("num"), 12);
    // 2.5 has an exact binary form, so the comparison needs no tolerance.
    doc.setFloat ("f", 2.5f);
    EXPECT_EQ (doc.getFloat ("f"), 2.5f);
}

TEST (SxPlistDocument, KeyLookupMatchesKeyElementsOnly)
{
    SxPlistDocument doc;
    // "b" is the value of the first pair and the key of the second. A search through all element
    // texts would stop at the value; the lookup has to skip it and return "c". "c" occurs only as
    // a value, so it is not found as a key.
    doc.setString ("a", "b");
    doc.setString ("b", "c");
    EXPECT_EQ (doc.getString ("b"), "c");
    EXPECT_EQ (doc.getString ("c"), "");

    // Setting a key again appends; the first pair wins.
    doc.setString ("a", "second");
    EXPECT_EQ (doc.getString ("a"), "b");
}

TEST (SxPlistDocument, BoolTexts)
{
    SxPlistDocument doc;
    doc.setBool ("t", true);
    doc.setBool ("f", false);
    EXPECT_TRUE (doc.getBool ("t"));
    EXPECT_TRUE (doc.getBoolAt (0));
    EXPECT_FALSE (doc.getBool ("f"));

    // The load discards t and f, so the indices below count in the new list. TRUE and False show
    // that letter case does not matter.
    ASSERT_TRUE (doc.loadFromText (standardList));
    EXPECT_TRUE (doc.getBool ("on"));
    EXPECT_FALSE (doc.getBool ("off"));
    EXPECT_FALSE (doc.getBoolAt (4)); // "yes"
    EXPECT_EQ (doc.getInteger ("amount"), 12);

    // A pair whose text is no bool is passed over for a later pair of the key.
    SxPlistDocument twice;
    twice.setString ("k", "yes");
    twice.setString ("k", "true");
    EXPECT_TRUE (twice.getBool ("k"));
    // The string getter still stops at the first pair, so two getters can answer from different
    // pairs of the same key.
    EXPECT_EQ (twice.getString ("k"), "yes");
}

TEST (SxPlistDocument, LoadingKeepsTheOldContentsOnBadText)
{
    SxPlistDocument doc;
    doc.setString ("kept", "1");
    // Four ways to fail: an unclosed element, a well-formed document with the wrong root, a
    // processing instruction, and a file that does not exist. The check on "kept" after them shows
    // that none touched the document.
    EXPECT_FALSE (doc.loadFromText ("<dict><key>a</key>"));
    EXPECT_FALSE (doc.loadFromText ("<other><key>a</key></other>"));
    EXPECT_FALSE (doc.loadFromText ("<dict>x<?pi?></dict>")); // the framework parser would hang on this
    EXPECT_FALSE (doc.loadFromFile ("/nonexistent/folder/list.plist"));
    EXPECT_EQ (doc.getString ("kept"), "1");

    ASSERT_TRUE (doc.loadFromText (standardList));
    EXPECT_EQ (doc.getString ("name"), "Sepia");
    // A successful load replaces the pairs and does not merge them.
    EXPECT_EQ (doc.getString ("kept"), "");
}

TEST (SxPlistDocument, FileRoundTrip)
{
    testsupport::TempFolder folder;
    SxPlistDocument doc;
    // The umlaut takes two bytes in UTF-8, and the ampersand and angle brackets must be escaped in
    // XML, so this value tests both encoding and escaping. The hex escape ends at "n" because that
    // is no hex digit; a letter from a to f there would be absorbed into it.
    doc.setString ("name", juce::String::fromUTF8 ("Gr\xc3\xbcn & <blau>"));
    doc.setInteger ("count", -7);
    doc.setFloat ("gamma", 1.25f);
    doc.setBool ("on", true);
    const auto file = folder.file ("list.plist");
    ASSERT_TRUE (doc.saveToFile (file.getFullPathName()));

    // The raw text is read back to pin the saved form, and is used again below as a seed.
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE (text.contains ("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\""));
    EXPECT_TRUE (text.contains ("<dict>"));
    // Saved files have dict as the root with no plist element around it, whereas standardList has
    // the wrapper. The loader must therefore accept both forms.
    EXPECT_FALSE (text.contains ("<plist"));

    SxPlistDocument loaded;
    ASSERT_TRUE (loaded.loadFromFile (file.getFullPathName()));
    EXPECT_EQ (loaded.getFilePath(), file.getFullPathName());
    EXPECT_EQ (loaded.getString ("name"), doc.getString ("name"));
    EXPECT_EQ (loaded.getInteger ("count"), -7);
    EXPECT_EQ (loaded.getFloat ("gamma"), 1.25f);
    EXPECT_TRUE (loaded.getBool ("on"));

    // A failed save says so and leaves no file.
    EXPECT_FALSE (doc.saveToFile (folder.file ("missing/list.plist").getFullPathName()));

    // One seed for each accepted form: bare dict and dict inside plist.
    writeSeed ("PlistDocumentFuzz", "saved.plist", text);
    writeSeed ("PlistDocumentFuzz", "standard.plist", standardList);
}

TEST (SxPlistDocument, NestedPropertySets)
{
    SxPropertySet inner;
    setStringProperty (inner, "colour", "red");
    setIntProperty (inner, "size", 3);
    SxPropertyValues outer;
    // The inner set becomes one string value of the outer set, a whole XML document starting with
    // its declaration.
    ASSERT_TRUE (writeNestedPropertySet (inner, outer, "child"));
    EXPECT_TRUE (outer.getValue ("child").startsWith ("<?xml"));

    const auto back = readNestedPropertySet (outer, "child");
    EXPECT_EQ (back.getValue ("colour"), "red");
    EXPECT_EQ (back.getIntValue ("size"), 3);

    // Unparsable text and a missing key both give an empty set, so the reader cannot distinguish
    // them from a stored set without entries.
    outer.setValue ("broken", "<plist><dict>");
    EXPECT_TRUE (readNestedPropertySet (outer, "broken").getAllProperties().size() == 0);
    EXPECT_TRUE (readNestedPropertySet (outer, "absent").getAllProperties().size() == 0);
}

#include "../support/HostileXml.h"
#include "TimeBound.h"

TEST (SxPlistDocument, HostileXmlIsRefusedQuickly)
{
    for (const auto& input : testsupport::hostileXmlInputs())
    {
        // Created anew for each input, so the time limit covers the two loads of that input alone.
        const testsupport::ThreadProcessorClock processorTime;
        SxPlistDocument fromText, fromFile;
        bool textLoaded = false, fileLoaded = false;
        // The loads run inside the counted call and only record their results; the checks follow
        // once the count is complete.
        const auto nodes = testsupport::xmlNodesReadDuring ([&] {
            textLoaded = fromText.loadFromText (input.text);
            fileLoaded = fromFile.loadFromFile (testsupport::fuzzRegressionFolder().getChildFile (input.fileName).getFullPathName());
        });
        // The text and the file are each read at most once, nothing in them expanded.
        EXPECT_LE (nodes, 2 * input.nodesReadOnce) << input.fileName << ": XML nodes read";
        EXPECT_SECONDS_LT (processorTime.seconds(), testsupport::hostileXmlSecondsAllowed) << input.fileName;
        // None of them is a property list.
        EXPECT_FALSE (textLoaded) << input.fileName;
        EXPECT_FALSE (fileLoaded) << input.fileName;
    }
}
