#include "GrowthRow.h"
#include "HostileXml.h"
#include "MeasuredChild.h"
#include "TestSupport.h"
#include "core/SafeXml.h"
#include "core/SxPropertySet.h"
#include "TimeBound.h"

#include <gtest/gtest.h>


#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

// Each of these would hang JUCE's parser or must still parse; none may hang.
TEST (SafeXml, ProcessingInstructionsAfterTheDeclarationAreRefused)
{
    struct Case { const char* text; bool parses; };
    const Case cases[] = {
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a b=\"1\"/>", true },
        { "  <a><b>text</b></a>", true },
        { "<a>t<?x?>u</a>", false },
        { "<?xml version=\"1.0\"?><a>t<?x?>u</a>", false },
        { "<?xml version=\"1.0\"", false },
        { "<a>", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseXmlText (c.text) != nullptr, c.parses) << c.text;
}

TEST (SafeXml, AChildSetHoldingAProcessingInstructionReadsAsEmpty)
{
    SxPropertySet parent;
    parent.setValue ("child", "<plist><dict><key>k</key><string>v</string></dict>x<?y?>z</plist>");
    EXPECT_TRUE (getChildSetProperty (parent, "child").getAllProperties().size() == 0);
}

TEST (SafeXml, FilesAreReadAndMissingFilesGiveNull)
{
    testsupport::TempFolder folder;
    const auto file = folder.file ("a.xml");
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\"?>\n<root x=\"2\"/>"));
    const auto xml = parseXmlFile (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("x"), 2);
    EXPECT_EQ (parseXmlFile (folder.file ("missing.xml")), nullptr);
}

namespace
{
juce::String treeText (const juce::XmlElement* xml)
{
    return xml == nullptr ? juce::String ("(null)") : xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}
} // namespace

TEST (SafeXml, TheFuzzRegressionFilesHoldTheHostileInputs)
{
    for (const auto& input : testsupport::hostileXmlInputs())
    {
        const auto file = testsupport::fuzzRegressionFolder().getChildFile (input.fileName);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
        EXPECT_EQ (bytes.toString(), juce::String (input.text)) << input.fileName;
    }
}

TEST (SafeXml, HostileInputsAreRefusedQuicklyAsTextAndAsFiles)
{
    for (const auto& input : testsupport::hostileXmlInputs())
    {
        const auto file = testsupport::fuzzRegressionFolder().getChildFile (input.fileName);
        const bool isSettingsValue = juce::String (input.fileName) == "settings-value-entity-loop.xml";
        std::unique_ptr<juce::XmlElement> fromText, fromFile;
        long long nodes = 0;
        const auto seconds = testsupport::threadSecondsFor ([&] {
            nodes = testsupport::xmlNodesReadDuring ([&] {
                fromText = parseXmlText (input.text);
                fromFile = parseXmlFile (file);
            });
        });
        // Each of the two reads hands on exactly the nodes of the markup before
        // the refusal: none for a text refused at its DOCTYPE, none expanded.
        EXPECT_EQ (nodes, 2 * input.nodesReadOnce) << input.fileName << ": XML nodes read";
        EXPECT_SECONDS_LT (seconds, testsupport::hostileXmlSecondsAllowed) << input.fileName;
        if (isSettingsValue)
        {
            // Well-formed: the hostile text is only a value, which nothing parses again here.
            ASSERT_NE (fromText, nullptr);
            EXPECT_TRUE (fromText->getChildByName ("VALUE")->getStringAttribute ("val").startsWith ("<!DOCTYPE r ["));
            EXPECT_EQ (treeText (fromFile.get()), treeText (fromText.get()));
        }
        else
        {
            EXPECT_EQ (fromText, nullptr) << input.fileName;
            EXPECT_EQ (fromFile, nullptr) << input.fileName;
        }
    }
}

TEST (SafeXml, OnlyCharacterReferencesToCharactersAreRead)
{
    struct Case { const char* text; const char* value; };
    const Case cases[] = {
        { "<r>&#x41;&#66;&#x1F600;&#xe9;</r>", "AB\xf0\x9f\x98\x80\xc3\xa9" },
        { "<r>&#xD800;</r>", nullptr },
        { "<r>&#xDFFF;</r>", nullptr },
        { "<r>&#55296;</r>", nullptr },
        { "<r>&#x110000;</r>", nullptr },
        { "<r>&#xFFFFFFFF1;</r>", nullptr },
        { "<r>&#12a;</r>", nullptr },
        { "<r>&#x;</r>", nullptr },
        { "<r>&#;</r>", nullptr },
        { "<r>&#x41</r>", nullptr },
        { "<r>&#0;</r>", nullptr },
        { "<r a=\"&#xD800;\"/>", nullptr },
        { "<r>&e;</r>", nullptr },
    };
    for (const auto& c : cases)
    {
        const auto xml = parseXmlText (c.text);
        if (c.value == nullptr)
            EXPECT_EQ (xml, nullptr) << c.text;
        else
        {
            ASSERT_NE (xml, nullptr) << c.text;
            EXPECT_EQ (xml->getAllSubText(), juce::String::fromUTF8 (c.value)) << c.text;
        }
    }
}

TEST (SafeXml, DoctypesAreRefusedButTheOneOurPropertyListsCarry)
{
    const juce::String ours = "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">";
    EXPECT_NE (parseXmlText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + ours + "\n<plist><dict/></plist>"), nullptr);
    const juce::String refused[] = {
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\" "
        "[<!ENTITY e \"x\">]><plist>&e;</plist>",
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"file:///etc/passwd\"><plist/>",
        "<!DOCTYPE plist SYSTEM \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"><plist/>",
        "<!DOCTYPE plist><plist/>",
        "<!DOCTYPE r [<!ENTITY % p \"x\">]><r/>",
        ours + "<plist>&e;</plist>",
    };
    for (const auto& text : refused)
        EXPECT_EQ (parseXmlText (text), nullptr) << text;
}

TEST (SafeXml, LimitsOnNestingAndAttributes)
{
    const auto nested = [] (int depth) {
        return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
    };
    EXPECT_NE (parseXmlText (nested (safexml::deepestNesting)), nullptr);
    EXPECT_EQ (parseXmlText (nested (safexml::deepestNesting + 1)), nullptr);
    EXPECT_EQ (parseXmlText (nested (100000)), nullptr);

    const auto withAttributes = [] (int count) {
        juce::String text ("<a");
        for (int i = 0; i < count; ++i)
            text << " x" << i << "=\"" << i << "\"";
        return text + "/>";
    };
    const auto most = parseXmlText (withAttributes (safexml::mostAttributes));
    ASSERT_NE (most, nullptr);
    EXPECT_EQ (most->getNumAttributes(), safexml::mostAttributes);
    EXPECT_EQ (most->getAttributeName (3), "x3");
    EXPECT_EQ (parseXmlText (withAttributes (safexml::mostAttributes + 1)), nullptr);

    // Many siblings are read in linear time, counted and timed in this run.
    const auto siblings = [] (int count) {
        juce::String wide ("<a>");
        wide << juce::String::repeatedString ("<b>t</b>", count) << "</a>";
        return wide;
    };
    const auto growth = testsupport::measureGrowth ([&] (int count) -> std::function<void()>
    {
        auto text = std::make_shared<juce::String> (siblings (count));
        return [text] { EXPECT_NE (parseXmlText (*text), nullptr); };
    }, 1250);
    EXPECT_LINEAR_GROWTH (growth);

    // A backstop only: 200,000 siblings took 1.9 s with the machine at load 44,
    // before any busy loops; appending each by walking the list before it costs minutes.
    const auto wide = siblings (200000);
    std::unique_ptr<juce::XmlElement> xml;
    EXPECT_SECONDS_LT (testsupport::threadSecondsFor ([&] { xml = parseXmlText (wide); }), 20.0);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 200000);
    EXPECT_EQ (xml->getChildElement (199999)->getAllSubText(), "t");
}

// The tree grows like its text, whatever unit the text repeats: pieces of one
// text split by references and comments, elements full of attributes, nesting
// to the limit. Counted (bytes, allocations, nodes) and timed in this run.
TEST (SafeXml, EveryShapeReadsInLinearTime)
{
    struct Shape { const char* name; int n; std::function<juce::String (int)> make; };
    const auto repeated = [] (const char* open, const char* unit, int n, const char* close) {
        juce::String text (open);
        text << juce::String::repeatedString (unit, n) << close;
        return text;
    };
    const Shape shapes[] = {
        { "character references in one text", 1250, [&] (int n) { return repeated ("<a>", "x&#65;", n, "</a>"); } },
        { "comments in one text", 1250, [&] (int n) { return repeated ("<a>", "x<!--c-->", n, "</a>"); } },
        { "elements of 64 attributes", 20, [] (int n) {
              std::string text ("<r>");
              for (int i = 0; i < n; ++i)
              {
                  text += "<e";
                  for (int a = 0; a < safexml::mostAttributes; ++a)
                      text += " a" + std::to_string (a) + "=\"" + std::to_string (i) + "\"";
                  text += "/>";
              }
              return juce::String (text + "</r>"); } },
        { "nesting", safexml::deepestNesting / testsupport::growthSpan, [] (int n) {
              return juce::String::repeatedString ("<a>t", n) + juce::String::repeatedString ("</a>", n); } },
    };
    for (const auto& shape : shapes)
    {
        SCOPED_TRACE (shape.name);
        const auto growth = testsupport::measureGrowth ([&] (int count) -> std::function<void()>
        {
            auto text = std::make_shared<juce::String> (shape.make (count));
            return [text] { EXPECT_NE (parseXmlText (*text), nullptr); };
        }, shape.n);
        testsupport::printGrowth (shape.name, "XML tree", growth);
        EXPECT_LINEAR_GROWTH (growth);
    }
}

namespace
{
/** Counts what the reader is told and keeps nothing. */
struct NodeCounter : SafeXmlEvents
{
    size_t nodes = 0;
    bool startElement (const char*, const char** attributes) override
    {
        ++nodes;
        for (auto** a = attributes; a[0] != nullptr; a += 2)
            ++nodes;
        return true;
    }
    bool endElement() override { return true; }
    bool text (const juce::String&) override { return ++nodes, true; }
};

/** A root element, then elements each followed by a one-byte text: nodes in all. */
std::string piecesOfNodes (size_t nodes)
{
    std::string text = "<r>";
    text.reserve (nodes * 3);
    for (size_t made = 1; made < nodes; made += 2)
        text += made + 1 < nodes ? "<a/>x" : "<a/>";
    return text + "</r>";
}

/** A root element, then elements of as many attributes as allowed: nodes in all. */
std::string attributesOfNodes (size_t nodes)
{
    std::string text = "<r>";
    for (size_t made = 1; made < nodes;)
    {
        text += "<a";
        ++made;
        for (int i = 0; i < safexml::mostAttributes && made < nodes; ++i, ++made)
            text += " a" + std::to_string (i) + "=\"\"";
        text += "/>";
    }
    return text + "</r>";
}
} // namespace

// The node limit holds whatever the nodes are: a text of elements with a
// one-byte text after each, and one of elements full of attributes, read at
// the limit and refused one node beyond it (neither has more element starts
// than the limit, so the count before parsing lets both through).
TEST (SafeXml, TheNodeLimitIsReachedByTextPiecesAndByAttributes)
{
    const size_t most = safexml::mostNodes;
    struct Case { const char* name; std::string text; size_t nodes; bool reads; };
    const Case cases[] = {
        { "text pieces at the limit", piecesOfNodes (most), most, true },
        { "text pieces one beyond", piecesOfNodes (most + 1), most, false },
        { "attributes at the limit", attributesOfNodes (most), most, true },
        { "attributes one beyond", attributesOfNodes (most + 1), most, false },
    };
    for (const auto& c : cases)
    {
        NodeCounter counter;
        EXPECT_EQ (readXmlEvents (c.text.data(), c.text.size(), counter), c.reads) << c.name;
        EXPECT_LE (counter.nodes, c.nodes) << c.name;
        if (c.reads)
        {
            EXPECT_EQ (counter.nodes, c.nodes) << c.name;
        }
    }
}

// Our own files were read by the framework's parser; the tree must not change.
TEST (SafeXml, TreesMatchTheFrameworksParserForWellFormedText)
{
    SxPropertySet set;
    set.setValue ("name", "  Warm; tone  ");
    set.setValue ("multi", "line one\nline two\r\nthree\ttab");
    set.setValue ("markup", "<a b=\"c\">&amp; 'q'</a>");
    set.setValue ("blank", "   ");
    set.setValue ("empty", "");
    // The framework writes these as "&#27;" and the like, which XML 1.0 does not allow; it read them.
    set.setValue ("control", juce::String ("bell\x07 escape\x1b unit\x1f"));
    set.setValue (juce::String::fromUTF8 ("caf\xc3\xa9 \xf0\x9f\x98\x80"), "1.5");
    const auto propertySetText = set.createXml()->toString();

    const juce::String texts[] = {
        propertySetText,
        "  <?xml version=\"1.0\"?>\n<root a=\"1 &amp; 2\" b='x'>\n  <c>  spaced text  </c>\n  <d/>\n</root>",
        "<r>before<!-- note -->after<e/>  tail  </r>",
        "<r>a<![CDATA[<raw> & ]]>b<![CDATA[]]></r>",
        "<r>line\r\nbreak\rlone</r>",
        "<r><x>1</x></r>trailing <junk",
        "<r>&lt;&gt;&amp;&quot;&apos;</r>",
        "<ns:r xmlns:ns=\"u\" ns:a=\"v\"><ns:c/></ns:r>",
        "<!-- lead --><r/>",
        // Control references inside text pieces between elements, as a value of many pieces holds them.
        "<r>a&#27;<c/>b&#x1F;c<d><e>&#8;</e>&#x2003;</d></r>",
    };
    for (const auto& text : texts)
    {
        const auto ours = parseXmlText (text);
        const auto theirs = juce::parseXML (text);
        ASSERT_NE (theirs, nullptr) << text;
        ASSERT_NE (ours, nullptr) << text;
        EXPECT_TRUE (ours->isEquivalentTo (theirs.get(), false)) << text << "\nours:   " << treeText (ours.get())
                                                                  << "\ntheirs: " << treeText (theirs.get());
    }

    SxPropertySet ourSet, theirSet;
    ourSet.restoreFromXml (*parseXmlText (propertySetText));
    theirSet.restoreFromXml (*juce::parseXML (propertySetText));
    EXPECT_EQ (ourSet.getAllProperties(), theirSet.getAllProperties());
    EXPECT_EQ (ourSet.getValue ("name"), "  Warm; tone  ");
    EXPECT_EQ (ourSet.getValue ("control"), juce::String ("bell\x07 escape\x1b unit\x1f"));
    ASSERT_TRUE (propertySetText.contains ("&#27;"));

    // References to control characters in attributes and in hex; a NUL stays refused.
    const auto attribute = parseXmlText ("<r a=\"x&#x1B;y&#1;\">&#x1f;&#8;</r>");
    ASSERT_NE (attribute, nullptr);
    EXPECT_EQ (attribute->getStringAttribute ("a"), juce::String ("x\x1by\x01"));
    EXPECT_EQ (attribute->getAllSubText(), juce::String ("\x1f\x08"));
    EXPECT_EQ (parseXmlText ("<r>&#0;</r>"), nullptr);
    EXPECT_EQ (parseXmlText ("<r>&#x7;&#xD800;</r>"), nullptr);
}

TEST (SafeXml, FilesInEveryEncodingTheReaderTook)
{
    testsupport::TempFolder folder;
    const auto expected = juce::String::fromUTF8 ("caf\xc3\xa9 \xe2\x82\xac");
    const auto xmlText = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<r v=\"" + expected + "\">" + expected + "</r>";

    const auto check = [&] (const juce::String& name, const juce::MemoryBlock& bytes) {
        const auto file = folder.file (name);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        const auto xml = parseXmlFile (file);
        ASSERT_NE (xml, nullptr) << name;
        EXPECT_EQ (xml->getAllSubText(), expected) << name;
        EXPECT_EQ (xml->getStringAttribute ("v"), expected) << name;
    };

    juce::MemoryOutputStream utf16le, utf16be, utf8bom, latin;
    utf16le.writeShort ((short) 0xfeff);
    utf16be.writeShortBigEndian ((short) 0xfeff);
    for (auto p = xmlText.getCharPointer(); ! p.isEmpty(); ++p)
    {
        utf16le.writeShort ((short) *p);
        utf16be.writeShortBigEndian ((short) *p);
    }
    utf8bom.write ("\xef\xbb\xbf", 3);
    utf8bom << xmlText;
    // Windows-1252: e-acute is 0xe9, the euro sign 0x80.
    latin << "<r v=\"caf\xe9 \x80\">caf\xe9 \x80</r>";

    check ("le.xml", utf16le.getMemoryBlock());
    check ("be.xml", utf16be.getMemoryBlock());
    check ("bom.xml", utf8bom.getMemoryBlock());
    check ("cp1252.xml", latin.getMemoryBlock());
}

TEST (SafeXml, MalformedUtf8TextIsRefused)
{
    const char bytes[] = "<r>\xed\xa0\x80</r>";
    EXPECT_EQ (parseXmlUtf8 (bytes, sizeof (bytes) - 1), nullptr);
    const char overlong[] = "<r>\xc0\xaf</r>";
    EXPECT_EQ (parseXmlUtf8 (overlong, sizeof (overlong) - 1), nullptr);
    const char good[] = "<r>\xc3\xa9</r>";
    ASSERT_NE (parseXmlUtf8 (good, sizeof (good) - 1), nullptr);
}

// Texts too large or with too many elements are refused before a tree is built:
// quickly and without the memory the tree would take.
TEST (SafeXml, OversizedTextsAndFilesAreRefusedBeforeTheTreeIsBuilt)
{
    testsupport::TempFolder folder;
    constexpr size_t twentyMegabytes = 20 * 1024 * 1024;
    std::string emptyElements = "<r>";
    while (emptyElements.size() < twentyMegabytes)
        emptyElements += "<a/>";
    emptyElements += "</r>";
    const auto elementsFile = folder.file ("elements.xml");
    ASSERT_TRUE (elementsFile.replaceWithData (emptyElements.data(), emptyElements.size()));

    // A file far beyond any the program writes, made sparse so the test stays small.
    const auto hugeFile = folder.file ("huge.xml");
    {
        std::FILE* f = std::fopen (hugeFile.getFullPathName().toRawUTF8(), "wb");
        ASSERT_NE (f, nullptr);
        std::fputs ("<r>", f);
        std::fclose (f);
        std::filesystem::resize_file (hugeFile.getFullPathName().toStdString(), (std::uintmax_t) 200 * 1024 * 1024);
    }

    struct Case { const char* name; std::function<bool()> parse; };
    const Case cases[] = {
        { "20 MB of empty elements as text", [&] { return parseXmlUtf8 (emptyElements.data(), emptyElements.size()) != nullptr; } },
        { "20 MB of empty elements as a file", [&] { return parseXmlFile (elementsFile) != nullptr; } },
        { "a 200 MB file", [&] { return parseXmlFile (hugeFile) != nullptr; } },
    };
    // Held by what the child counts, the same on any load: no node handed to a
    // tree, and no more bytes asked of the allocator than the file's block (a
    // text read from memory takes none). The count sees every library's blocks:
    // loading the file makes its block at the file's size and then sets it to
    // that size again, a realloc the sanitizer's allocator serves with a new
    // block, so the file's bytes are counted twice. Without the count of element starts
    // before the parse, the 20 MB texts build four million nodes before the
    // budget stops them; without the size check, the 200 MB file is loaded (its
    // memory counted as the child's peak).
    // Untimed: the counts decide, and the child's processor limit stops a runaway.
    enum { nodes, bytes };
    for (const auto& c : cases)
    {
        const auto outcome = measuredchild::runCounting ([&] (measuredchild::Counts& counts)
        {
            const auto nodesBefore = safexml::nodesReadOnThisThread();
            const auto bytesBefore = testsupport::bytesAllocatedOnThisThread();
            const bool read = c.parse();
            counts.units[nodes] = safexml::nodesReadOnThisThread() - nodesBefore;
            counts.units[bytes] = testsupport::bytesAllocatedOnThisThread() - bytesBefore;
            return read ? 1 : 0;
        });
        std::printf ("  %-40s %6.3f s %5lld MB %9lld nodes %11lld bytes\n", c.name, outcome.seconds,
                     (long long) (outcome.peakBytesAboveStart >> 20), (long long) outcome.counts.units[nodes],
                     (long long) outcome.counts.units[bytes]);
        ASSERT_TRUE (outcome.finished) << c.name;
        EXPECT_EQ (outcome.result, 0) << c.name;
        EXPECT_EQ (outcome.counts.units[nodes], 0) << c.name << ": nodes read";
        EXPECT_LE (outcome.counts.units[bytes], 2 * (int64_t) emptyElements.size() + 64 * 1024) << c.name << ": bytes allocated";
        // The file is held whole (20 MB of it took 50 MB), one beyond the size limit not at all.
        EXPECT_LT (outcome.peakBytesAboveStart, 2 * (int64_t) safexml::largestFile) << c.name;
    }

    // End tags are not counted against the budget: an ordinary text still reads.
    std::string manyButFine = "<r>";
    for (int i = 0; i < 1000; ++i)
        manyButFine += "<a></a>";
    manyButFine += "</r>";
    EXPECT_NE (parseXmlUtf8 (manyButFine.data(), manyButFine.size()), nullptr);
}

namespace
{
using testsupport::repeated;

std::string elementsWithNewAttributeNames (int count)
{
    std::string text = "<r>";
    for (int i = 0; i < count; ++i)
        text += "<a n" + std::to_string (i) + "=\"\"/>";
    return text + "</r>";
}

/** A text of ordinary elements of about the given size: what a settings or style file holds. */
std::string plainText (size_t size)
{
    std::string text = "<r>";
    for (int i = 0; text.size() < size; ++i)
        text += "<k>k" + std::to_string (i) + "</k><v>0.5</v>";
    return text + "</r>";
}

enum Unit { nodesRead };

/** A backstop for a runaway only: the rows are held by the nodes they make,
    counted (within the budget and at most one per two bytes). A costly text may
    cost 50 times what a plain text of its size costs (measured in the same
    run), plus what any tiny text costs: the densest costs 2.2-2.6 times. */
constexpr double timesPlainAllowed = 50.0;
constexpr double tinyTextSeconds = 0.25;
/** What a tree the text asked for holds besides: each node's element or
    attribute and its text (in the sanitizer build, with its guard bytes). */
constexpr int64_t treeBytesPerNode = 256;

measuredchild::Outcome measureTree (const std::string& text)
{
    return measuredchild::runCounting ([&] (measuredchild::Counts& counts)
    {
        const auto before = safexml::nodesReadOnThisThread();
        const bool read = parseXmlUtf8 (text.data(), text.size()) != nullptr;
        counts.units[nodesRead] = safexml::nodesReadOnThisThread() - before;
        return read ? 1 : 0;
    });
}
} // namespace

// expat and the tree built on what it reports, fed the texts that cost the most
// per byte within the parser's limits and their neighbours, each in a child:
// the nodes made stay within the budget and in proportion to the bytes, the
// time within a few times a plain text's of the same size, the memory bounded.
TEST (SafeXml, TheCostliestTextsPerByteAreReadOrRefusedWithinTheirBudget)
{
    const size_t most = safexml::mostNodes;
    struct Case { const char* name; std::string text; bool reads; };
    const Case cases[] = {
        // The budget itself is reached by text pieces and attributes in
        // TheNodeLimitIsReachedByTextPiecesAndByAttributes; a tree of millions of
        // nodes costs seconds more without showing more, so these rows build an
        // eighth or a sixteenth of it.
        { "empty elements, an eighth of the node budget", repeated ("<r>", "<a/>", most / 8, "</r>"), true },
        { "empty elements, one past the node budget", repeated ("<r>", "<a/>", most, "</r>"), false },
        { "elements each followed by a one-byte text", repeated ("<r>", "<a/>x", most / 16, "</r>"), true },
        { "64 attributes on each element", repeated ("<r>", [] {
              std::string e = "<a";
              for (int i = 0; i < safexml::mostAttributes; ++i)
                  e += " a" + std::to_string (i) + "=\"\"";
              return e + "/>"; }(), most / (safexml::mostAttributes + 1) / 16, "</r>"), true },
        { "every element naming an attribute of its own", elementsWithNewAttributeNames (200000), false },
        { "the attribute names at their limit, each used 100 times",
          [] { std::string t = "<r>";
               for (int r = 0; r < 100; ++r)
                   for (int i = 0; i < safexml::mostAttributeNames; ++i)
                       t += "<a n" + std::to_string (i) + "=\"\"/>";
               return t + "</r>"; }(), true },
        { "nesting at its limit, 600 times", repeated ("<r>", repeated ("", "<a>", safexml::deepestNesting - 1, "")
                                                                 + repeated ("", "</a>", safexml::deepestNesting - 1, ""),
                                                       600, "</r>"), true },
        { "nesting one past its limit", repeated ("", "<a>", safexml::deepestNesting + 1, "")
                                          + repeated ("", "</a>", safexml::deepestNesting + 1, ""), false },
        { "4,000,000 character references in one text", repeated ("<r>", "&#65;", 4000000, "</r>"), true },
        { "4,000,000 control references in one text", repeated ("<r>", "&#1;", 4000000, "</r>"), true },
        { "250,000 empty CDATA sections", repeated ("<r>", "<![CDATA[]]>", 250000, "</r>"), true },
        { "texts split by 2,000,000 comments", repeated ("<r>", "x<!---->", 2000000, "</r>"), true },
        { "4,000,000 predefined entities in an attribute", repeated ("<r a=\"", "&lt;", 4000000, "\"/>"), true },
    };
    // What a plain text costs a byte, measured in this run.
    constexpr size_t plainSize = 1024 * 1024;
    const auto plain = measureTree (plainText (plainSize));
    ASSERT_TRUE (plain.finished);
    ASSERT_EQ (plain.result, 1);
    const double plainSecondsPerByte = plain.seconds / (double) plainSize;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto outcome = measureTree (c.text);
        const double plainSeconds = plainSecondsPerByte * (double) c.text.size();
        std::printf ("  %-58s %7.2f MB %6.3f s (plain %6.3f s) %5lld MB %9lld nodes\n", c.name,
                     (double) c.text.size() / (1 << 20), outcome.seconds, plainSeconds,
                     (long long) (outcome.peakBytesAboveStart >> 20), (long long) outcome.counts.units[nodesRead]);
        ASSERT_TRUE (outcome.finished);
        EXPECT_EQ (outcome.result, c.reads ? 1 : 0);
        // The smallest node ("<a/>", or a one-byte text after one) takes two bytes or more.
        EXPECT_LE (outcome.counts.units[nodesRead], (int64_t) safexml::mostNodes + 1);
        EXPECT_LE (outcome.counts.units[nodesRead], (int64_t) c.text.size() / 2);
        EXPECT_SECONDS_LT (outcome.seconds, timesPlainAllowed * plainSeconds + tinyTextSeconds) << "plain " << plainSeconds << " s";
        EXPECT_LT (outcome.peakBytesAboveStart, treeBytesPerNode * outcome.counts.units[nodesRead] + measuredchild::maxPeakBytes)
            << outcome.peakBytesAboveStart / (1024 * 1024) << " MB";
    }
}
