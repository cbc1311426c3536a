#include "TestSupport.h"
#include "HostileXml.h"
#include "ManyKeys.h"
#include "core/SxPixelHelpers.h"
#include "core/SxImageRecords.h"
#include "core/SafeXml.h"
#include "core/StrictUtf8.h"
#include "core/SxPropertySet.h"
#include "core/imageformats/ImageMetadata.h"
#include "TimeBound.h"

#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    for (auto v : values)
        block.append (&v, 1); // little-endian: the low byte
    return block;
}

juce::StringArray keysOf (const SxPropertyValues& set)
{
    return const_cast<SxPropertyValues&> (set).getAllProperties().getAllKeys();
}

/** The budget of a caller that takes every image a list carries (each list still
    keeps to one picture); without a budget a list restores none. */
std::shared_ptr<StoredImageBudget> everyImageBudget()
{
    return std::make_shared<StoredImageBudget> (StoredImageBudget::anyNumberOfImages, std::numeric_limits<juce::int64>::max());
}

SxPropertySet roundTripThroughText (const SxPropertySet& set)
{
    const auto xml = set.createXml();
    EXPECT_TRUE (xml != nullptr);
    const auto parsed = juce::parseXML (xml->toString());
    SxPropertySet restored;
    restored.restoreFromXml (*parsed, everyImageBudget());
    return restored;
}
} // namespace

TEST (SxPropertySet, NumberTextsAreLocaleFreeWithSixSignificantDigits)
{
    SxPropertySet set;
    struct Case { float value; const char* text; };
    const Case floats[] = { { 0.1f, "0.1" }, { 1234567.0f, "1.23457e+06" }, { 1.0f / 3.0f, "0.333333" }, { 1024.0f, "1024" },
                            { 0.5f, "0.5" }, { 1500000.0f, "1.5e+06" }, { -2.5e-7f, "-2.5e-07" }, { 0.0f, "0" } };
    for (const auto& c : floats)
    {
        setFloatProperty (set, "f", c.value);
        EXPECT_EQ (set.getValue ("f"), c.text);
    }
    setIntProperty (set, "i", -1);
    setBoolProperty (set, "t", true);
    setBoolProperty (set, "n", false);
    EXPECT_EQ (set.getValue ("i"), "-1");
    EXPECT_EQ (set.getValue ("t"), "1");
    EXPECT_EQ (set.getValue ("n"), "0");

    setColourProperty (set, "c", makeSxColour (255, 1, 2, 3));
    EXPECT_EQ (set.getValue ("c.r"), "1");
    EXPECT_EQ (set.getValue ("c.g"), "2");
    EXPECT_EQ (set.getValue ("c.b"), "3");
    EXPECT_EQ (set.getValue ("c.a"), "255");
    EXPECT_EQ (getColourProperty (set, "c", 0), makeSxColour (255, 1, 2, 3));

    setIntProperty (set, "d.r", 257); // cut to the low byte; missing channels take the default's
    EXPECT_EQ (getColourProperty (set, "d", makeSxColour (9, 8, 7, 6)), makeSxColour (9, 1, 7, 6));
}

TEST (SxPropertySet, XmlPropertyListGolden)
{
    SxPropertySet set;
    setStringProperty (set, "a", "1");
    setStringProperty (set, "b", "");

    const auto xml = set.createXml ("Effect"); // the root name is ignored
    ASSERT_TRUE (xml != nullptr);
    EXPECT_EQ (xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<plist><dict><key>a</key><string>1</string><key>b</key><string></string>"
               "<key>propertyImageCount</key><string>0</string>"
               "<key>propertyAlphaImageCount</key><string>0</string></dict></plist>");
    EXPECT_EQ (keysOf (set), juce::StringArray ({ "a", "b" })) << "the set itself is not changed";

    SxPropertySet restored;
    restored.restoreFromXml (*xml);
    EXPECT_EQ (keysOf (restored), juce::StringArray ({ "a", "b", "propertyImageCount", "propertyAlphaImageCount" }));
    EXPECT_EQ (restored.getValue ("propertyImageCount"), "0");
}

TEST (SxPropertySet, RestorePairsChildrenWhateverTheirTags)
{
    const auto xml = juce::parseXML ("<x><y><p>k1</p><q>v1</q><r>odd</r></y><ignored/></x>");
    SxPropertySet set;
    setStringProperty (set, "old", "gone");
    set.restoreFromXml (*xml);
    EXPECT_EQ (keysOf (set), juce::StringArray ({ "k1", "odd" }));
    EXPECT_EQ (set.getValue ("odd", "missing"), "");

    SxPropertySet nothing;
    nothing.restoreFromXml (*juce::parseXML ("<plist/>"));
    EXPECT_EQ (keysOf (nothing).size(), 0);
}

TEST (SxPropertySet, APairWithoutANameIsDroppedAsTheStreamFormDropsIt)
{
    SxPropertySet set;
    set.restoreFromXml (*juce::parseXML ("<plist><dict><key></key><string>x</string><key>k</key><string>v</string></dict></plist>"));
    EXPECT_EQ (keysOf (set), juce::StringArray ({ "k" }));

    juce::MemoryOutputStream stream;
    set.writeToStream (stream);
    SxPropertySet again;
    juce::MemoryInputStream in (stream.getData(), stream.getDataSize(), false);
    ASSERT_TRUE (again.readFromStream (in));
    EXPECT_EQ (keysOf (again), keysOf (set));
}

TEST (SxPropertySet, StreamFormGolden)
{
    SxPropertySet set;
    setStringProperty (set, "a", "1");
    setStringProperty (set, "bc", "");
    EXPECT_EQ (set.writeToMemory(), bytes ({ 0x02, 0, 0, 0, 0x61, 0, 0x31, 0, 0x62, 0x63, 0, 0 }));
}

TEST (SxPropertySet, StreamReadingReportsShortfallsAndKeepsWhatItRead)
{
    auto data = bytes ({ 0x03, 0, 0, 0, 'a', 0, '1', 0, 'b', 0, '2', 0 });
    SxPropertySet set;
    juce::MemoryInputStream in (data, false);
    EXPECT_FALSE (set.readFromStream (in));
    EXPECT_EQ (keysOf (set), juce::StringArray ({ "a", "b" }));

    struct Case { const char* what; juce::MemoryBlock data; };
    const Case bad[] = {
        { "negative count", bytes ({ 0xff, 0xff, 0xff, 0xff }) },
        { "short count", bytes ({ 0x01, 0 }) },
        { "value cut", bytes ({ 0x01, 0, 0, 0, 'k', 0, 'v' }) },
        { "malformed UTF-8 value", bytes ({ 0x01, 0, 0, 0, 'k', 0, 0xaf, 'v', 0 }) },
        { "value cut inside a character", bytes ({ 0x01, 0, 0, 0, 'k', 0, 0xc3 }) },
    };
    for (const auto& c : bad)
    {
        SxPropertySet s;
        juce::MemoryInputStream i (c.data, false);
        EXPECT_FALSE (s.readFromStream (i)) << c.what;
    }

    // Malformed text is kept byte for byte (as Latin-1), never decoded as UTF-8.
    SxPropertySet latin;
    juce::MemoryInputStream malformed (bytes ({ 0x01, 0, 0, 0, 'k', 0, 0xaf, 'v', 0 }), true);
    EXPECT_FALSE (latin.readFromStream (malformed));
    EXPECT_EQ (latin.getValue ("k"), juce::String::charToString (0xaf) + "v");

    SxPropertySet accented;
    juce::MemoryInputStream utf8 (bytes ({ 0x01, 0, 0, 0, 'k', 0, 0xc3, 0xa9, 0 }), true);
    EXPECT_TRUE (accented.readFromStream (utf8));
    EXPECT_EQ (accented.getValue ("k"), juce::String::charToString (0xe9));

    SxPropertySet empty;
    juce::MemoryInputStream none (bytes ({ 0, 0, 0, 0 }), true);
    EXPECT_TRUE (empty.readFromStream (none));
}

// Overlong UTF-8 once passed as text and was written back a byte short, so a
// file read and saved again lost a terminator and no longer loaded.
TEST (SxPropertySet, OverlongTextIsReadAsLatin1OrRefusedAndAcceptedFilesRoundTrip)
{
    testsupport::TempFolder folder;
    struct Case { const char* what; juce::MemoryBlock file; bool loads; };
    const Case cases[] = {
        { "overlong key", bytes ({ 'P', 'R', 'O', 'P', 0x01, 0, 0, 0, 0xc1, 0xa9, 0, 0 }), false },
        { "overlong value", bytes ({ 'P', 'R', 'O', 'P', 0x01, 0, 0, 0, 'k', 0, 0xe0, 0x80, 0xaf, 0 }), false },
        { "surrogate value", bytes ({ 'P', 'R', 'O', 'P', 0x01, 0, 0, 0, 'k', 0, 0xed, 0xa0, 0x80, 0 }), false },
        { "above U+10FFFF", bytes ({ 'P', 'R', 'O', 'P', 0x01, 0, 0, 0, 0xf4, 0x90, 0x80, 0x80, 0, 'v', 0 }), false },
        { "well-formed", bytes ({ 'P', 'R', 'O', 'P', 0x02, 0, 0, 0, 0xc3, 0xa9, 0, 'v', 0, 'k', 0, 0xf4, 0x8f, 0xbf, 0xbf, 0 }), true },
    };
    for (const auto& c : cases)
    {
        const auto file = folder.file ("in.prop");
        ASSERT_TRUE (file.replaceWithData (c.file.getData(), c.file.getSize()));
        const auto loaded = SxPropertySet::loadFromFile (file);
        ASSERT_EQ (loaded != nullptr, c.loads) << c.what;
        if (loaded == nullptr)
            continue;
        const auto again = folder.file ("again.prop");
        ASSERT_TRUE (loaded->saveToFile (again, false)) << c.what;
        const auto reloaded = SxPropertySet::loadFromFile (again);
        ASSERT_TRUE (reloaded != nullptr) << c.what;
        EXPECT_EQ (reloaded->getAllProperties(), loaded->getAllProperties()) << c.what;
    }

    // The stream form keeps what it read as Latin-1, and that text writes out whole.
    for (const auto& c : cases)
    {
        juce::MemoryInputStream in (static_cast<const char*> (c.file.getData()) + 4, c.file.getSize() - 4, false);
        SxPropertySet read;
        EXPECT_EQ (read.readFromStream (in), c.loads) << c.what;
        juce::MemoryInputStream written (read.writeToMemory(), true);
        SxPropertySet reread;
        EXPECT_TRUE (reread.readFromStream (written)) << c.what;
        EXPECT_EQ (reread.getAllProperties(), read.getAllProperties()) << c.what;
    }

    SxPropertySet overlongKey;
    juce::MemoryInputStream in (bytes ({ 0x01, 0, 0, 0, 0xc1, 0xa9, 0, 'v', 0 }), true);
    EXPECT_FALSE (overlongKey.readFromStream (in));
    EXPECT_EQ (overlongKey.getValue (juce::String::charToString (0xc1) + juce::String::charToString (0xa9)), "v");
}

TEST (SxPropertySet, StreamReadingReplacesInPlaceSkipsEmptyKeysAndStopsRightAfterTheSet)
{
    SxPropertySet set;
    setStringProperty (set, "z", "first");
    setStringProperty (set, "a", "0");

    auto data = bytes ({ 0x02, 0, 0, 0, 'a', 0, '1', 0, 0, 'x', 0 });
    data.append ("TAIL", 4);
    juce::MemoryInputStream in (data, false);
    EXPECT_TRUE (set.readFromStream (in));
    EXPECT_EQ (keysOf (set), juce::StringArray ({ "z", "a" }));
    EXPECT_EQ (set.getValue ("a"), "1");
    EXPECT_EQ (in.getPosition(), 11);
    EXPECT_EQ (in.readString(), "TAIL"); // data after the set is found where it was written
}

TEST (SxPropertySet, LargeValuesAndFileFormsRoundTrip)
{
    testsupport::TempFolder folder;
    SxPropertySet set;
    juce::Random random (7);
    std::string text (3000000, ' '); // 3 MB, past several read-ahead steps
    for (auto& c : text)
        c = (char) ('A' + random.nextInt (26));
    const juce::String big (text);
    setStringProperty (set, "image", big);
    setStringProperty (set, "name", juce::String::fromUTF8 ("gr\xc3\xbcn"));

    for (bool compressed : { false, true })
    {
        const auto file = folder.file (compressed ? "c.prop" : "p.prop");
        ASSERT_TRUE (set.saveToFile (file, compressed));
        juce::FileInputStream head (file);
        EXPECT_EQ (head.readEntireStreamAsString().substring (0, 4), compressed ? "CPRP" : "PROP");

        const auto loaded = SxPropertySet::loadFromFile (file);
        ASSERT_TRUE (loaded != nullptr);
        EXPECT_EQ (loaded->getValue ("image"), big);
        EXPECT_EQ (loaded->getValue ("name"), set.getValue ("name"));
    }
    EXPECT_LT (folder.file ("c.prop").getSize(), folder.file ("p.prop").getSize());
    EXPECT_EQ (folder.path().getNumberOfChildFiles (juce::File::findFiles), 2) << "no temporary file is left";
}

TEST (SxPropertySet, DamagedOrForeignFilesGiveNoSet)
{
    testsupport::TempFolder folder;
    SxPropertySet set;
    setStringProperty (set, "k", "value");
    const auto good = folder.file ("good");
    ASSERT_TRUE (set.saveToFile (good, true));
    juce::MemoryBlock data;
    good.loadFileAsData (data);

    folder.file ("cut").replaceWithData (data.getData(), data.getSize() - 6);
    folder.file ("foreign").replaceWithText ("XXXX");
    EXPECT_TRUE (SxPropertySet::loadFromFile (folder.file ("cut")) == nullptr);
    EXPECT_TRUE (SxPropertySet::loadFromFile (folder.file ("foreign")) == nullptr);
    EXPECT_TRUE (SxPropertySet::loadFromFile (folder.file ("missing")) == nullptr);
    EXPECT_FALSE (set.saveToFile (folder.file ("no/such/folder/x"), false));
}

TEST (SxPropertySet, ImagesAreSharedByCopiesAndPathsAreUnique)
{
    auto image = makeSxRef<SxImageRgbaBytes> (2, 2);
    auto other = makeSxRef<SxImageRgbaBytes> (1, 1);
    SxPropertySet set;
    set.addImage (image.get(), "photo");
    set.addImage (other.get(), "photo");
    EXPECT_EQ (set.getNumImages(), 1);
    EXPECT_EQ (set.getImage ("photo"), image.get());
    EXPECT_EQ (set.getImage ("Photo"), nullptr);
    EXPECT_EQ (image->getReferenceCount(), 2);
    {
        SxPropertySet copy (set);
        EXPECT_EQ (image->getReferenceCount(), 3);
        auto& alias = copy;
        copy = alias;
        EXPECT_EQ (image->getReferenceCount(), 3);
        copy = SxPropertySet();
        EXPECT_EQ (image->getReferenceCount(), 2);
    }
    set.removeImage (other.get());
    EXPECT_EQ (set.getNumImages(), 1);
    set.removeImage (image.get());
    EXPECT_EQ (image->getReferenceCount(), 1);

    SxPropertySet child, replacement;
    setStringProperty (child, "x", "1");
    setStringProperty (replacement, "x", "2");
    set.addChildSet (child, "c");
    set.addChildSet (replacement, "c");
    EXPECT_EQ (set.getChildSet ("c").getValue ("x"), "1");
    EXPECT_EQ (SxPropertySet (set).getChildSet ("c").getValue ("x"), "1");
    EXPECT_EQ (set.getChildSet ("none").getNumImages(), 0);
}

TEST (SxPropertySet, ImagesAndAlphaImagesRoundTripThroughXml)
{
    auto image = makeSxRef<SxImageRgbaBytes> (3, 2);
    image->setPixel (makeSxColour (200, 1, 2, 3), 2, 1);
    auto mask = makeSxRef<SxImageAlphaByte> (4, 1);
    mask->getLine (0)[3] = 99;

    SxPropertySet set;
    setIntProperty (set, "opacity", 80);
    set.addImage (image.get(), "base");
    set.addAlphaImage (mask.get(), "mask");

    const auto restored = roundTripThroughText (set);
    ASSERT_NE (restored.getImage ("base"), nullptr);
    EXPECT_EQ (restored.getImage ("base")->getPixel (2, 1), makeSxColour (200, 1, 2, 3));
    EXPECT_EQ (restored.getImage ("base")->getReferenceCount(), 1);
    ASSERT_NE (restored.getAlphaImage ("mask"), nullptr);
    EXPECT_EQ (restored.getAlphaImage ("mask")->getLine (0)[3], 99);
    EXPECT_EQ (restored.getIntValue ("opacity"), 80);
    EXPECT_TRUE (restored.containsKey ("propertyImage0_data"));
    EXPECT_FALSE (restored.containsKey ("propertyPath0"));
}

TEST (SxPropertySet, AbsurdImageCountsAreBoundedByTheEntries)
{
    const auto xml = juce::parseXML ("<plist><dict><key>propertyImageCount</key><string>2000000000</string>"
                                     "<key>propertyAlphaImageCount</key><string>-5</string></dict></plist>");
    SxPropertySet set;
    set.restoreFromXml (*xml); // would loop two billion times unbounded
    EXPECT_EQ (set.getNumImages(), 0);
    EXPECT_EQ (set.getNumAlphaImages(), 0);
}

namespace
{
/** A list of count images, each a copy of the image's stored text, image i
    under the path path(i). */
juce::String listOfImages (const SxImageRgbaBytes& image, int count, const std::function<juce::String (int)>& path)
{
    SxPropertyValues stored;
    EXPECT_TRUE (image.saveToPropertySet (stored, "x", false));
    const auto data = stored.getValue ("x_data");
    juce::MemoryOutputStream out;
    out << "<plist><dict><key>propertyImageCount</key><string>" << count << "</string>";
    for (int i = 0; i < count; ++i)
        out << "<key>propertyImage" << i << "_data</key><string>" << data << "</string>"
            << "<key>propertyPath" << i << "</key><string>" << path (i) << "</string>";
    out << "</dict></plist>";
    return out.toString();
}
} // namespace

// The images of a list, and of every list read out of it, inflate to its
// file's budget at most and number no more than it allows; a list read with no
// budget of a file restores none, and a list read with any still keeps its
// images to one picture's bytes.
TEST (SxPropertySet, StoredImagesShareTheBudgetOfTheFileBeingRead)
{
    constexpr int side = 128;
    constexpr juce::int64 imageBytes = side * side * 4;
    const auto text = listOfImages (*makeSxRef<SxImageRgbaBytes> (side, side), 3, [] (int i) { return "p" + juce::String (i); });

    struct Case { const char* what; int images; juce::int64 bytes; int read; };
    const Case cases[] = {
        { "room for all three", StoredImageBudget::anyNumberOfImages, 3 * imageBytes, 3 },
        { "bytes for two and a half", StoredImageBudget::anyNumberOfImages, 5 * imageBytes / 2, 2 },
        { "two images allowed", 2, 3 * imageBytes, 2 },
        { "a file that uses no image", 0, 3 * imageBytes, 0 },
    };
    for (const auto& c : cases)
    {
        SxPropertySet set;
        ASSERT_TRUE (set.restoreFromXmlText (text, std::make_shared<StoredImageBudget> (c.images, c.bytes))) << c.what;
        EXPECT_EQ (set.getNumImages(), c.read) << c.what;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (set.getImage ("p" + juce::String (i)) != nullptr, i < c.read) << c.what << ", image " << i;

        // A list nested in a value of the file's set shares what is left of its budget.
        set.setValue ("child", text);
        EXPECT_EQ (getChildSetProperty (set, "child").getNumImages(), 0) << c.what;
    }

    // Read with no file's budget: the pairs, and none of the images.
    SxPropertySet unbudgeted;
    ASSERT_TRUE (unbudgeted.restoreFromXmlText (text));
    EXPECT_EQ (unbudgeted.getNumImages(), 0);
    EXPECT_TRUE (unbudgeted.containsKey ("propertyImage2_data"));
    for (const auto kind : { storedimagebudget::FileKind::style, storedimagebudget::FileKind::palette,
                             storedimagebudget::FileKind::pointList, storedimagebudget::FileKind::handOverSettings })
    {
        SxPropertySet settingsOnly;
        ASSERT_TRUE (settingsOnly.restoreFromXmlText (text, storedimagebudget::forFile (kind)));
        EXPECT_EQ (settingsOnly.getNumImages(), 0);
    }

    // With the picture cap lowered to one of these images, the list's images
    // together keep to it: records each within the cap no longer add up.
    imagemetadata::setMaxPixelsForTesting (side * side);
    SxPropertySet capped;
    const bool cappedRead = capped.restoreFromXmlText (text, everyImageBudget());
    imagemetadata::setMaxPixelsForTesting (0);
    ASSERT_TRUE (cappedRead);
    EXPECT_EQ (capped.getNumImages(), 1);
}

// A budget is its read's own: whatever else is read on the same thread before,
// between or after, the images of a file's set, of its copies and of the child
// sets read out of them keep to that file's budget, and a set with no file's
// budget restores none. The rows run in order on one thread and share the sets.
TEST (SxPropertySet, EachReadKeepsToItsOwnFilesBudget)
{
    constexpr int side = 32;
    constexpr juce::int64 imageBytes = side * side * 4;
    const auto image = makeSxRef<SxImageRgbaBytes> (side, side);
    const auto three = listOfImages (*image, 3, [] (int i) { return "p" + juce::String (i); });
    // A file's list of one image, holding the list of three under "child" and the
    // image's record under "record" (read as a project reads its photograph).
    const auto fileText = [&]
    {
        SxPropertySet file;
        file.addImage (image.get(), "own");
        file.setValue ("child", three);
        EXPECT_TRUE (image->saveToPropertySet (file, "record", false));
        return file.createXml()->toString();
    }();
    const auto budgetOf = [] (int images, juce::int64 bytes) { return std::make_shared<StoredImageBudget> (images, bytes); };
    const auto bigBytes = std::numeric_limits<juce::int64>::max();
    const auto imagesOf = [] (const SxPropertySet& set) { return set.getNumImages(); };
    const auto childOf = [] (const SxPropertySet& set) { return getChildSetProperty (set, "child").getNumImages(); };

    SxPropertySet fileA, fileB, copyOfA, inMemory;
    inMemory.setValue ("child", three);
    struct Row { const char* what; std::function<int()> read; int images; };
    const Row rows[] = {
        { "file A, room for four images: its own one", [&] { fileA.restoreFromXmlText (fileText, budgetOf (4, bigBytes)); return imagesOf (fileA); }, 1 },
        { "file B, read next, room for three: its own one", [&] { fileB.restoreFromXmlText (fileText, budgetOf (3, bigBytes)); return imagesOf (fileB); }, 1 },
        { "B's child: the two left of B's three", [&] { return childOf (fileB); }, 2 },
        { "A's child, read after B's: the three left of A's four", [&] { return childOf (fileA); }, 3 },
        { "a style read between: none, its kind's budget", [&] {
              SxPropertySet style;
              style.restoreFromXmlText (three, storedimagebudget::forFile (storedimagebudget::FileKind::style));
              return imagesOf (style); }, 0 },
        { "a list read with every image allowed, between", [&] {
              SxPropertySet open;
              open.restoreFromXmlText (three, budgetOf (StoredImageBudget::anyNumberOfImages, bigBytes));
              return imagesOf (open); }, 3 },
        { "A's child again: nothing left of A's", [&] { return childOf (fileA); }, 0 },
        { "B's child again: nothing left of B's", [&] { return childOf (fileB); }, 0 },
        { "a copy of A read again with room for two: the copy shares it", [&] {
              copyOfA.restoreFromXmlText (fileText, budgetOf (2, bigBytes));
              const SxPropertySet copy (copyOfA);
              return imagesOf (copyOfA) + childOf (copy); }, 2 },
        { "the copy's source after the copy read a child: nothing left", [&] { return childOf (copyOfA); }, 0 },
        { "the list read with no file's budget", [&] { SxPropertySet none; none.restoreFromXmlText (three); return imagesOf (none); }, 0 },
        { "a child of a set made in memory", [&] { return childOf (inMemory); }, 0 },
        { "a file's record within its bytes", [&] {
              SxPropertySet file;
              file.restoreFromXmlText (fileText, budgetOf (0, imageBytes));
              return SxImageRgbaBytes::loadFromPropertySet (file, "record", false) != nullptr ? 1 : 0; }, 1 },
        { "a file's record past its bytes, read from the stream form", [&] {
              SxPropertySet file;
              file.restoreFromXmlText (fileText);
              juce::MemoryInputStream in (file.writeToMemory(), true);
              SxPropertySet streamed;
              streamed.readFromStream (in, budgetOf (0, imageBytes - 1));
              return SxImageRgbaBytes::loadFromPropertySet (streamed, "record", false) != nullptr ? 1 : 0; }, 0 },
    };
    for (const auto& row : rows)
    {
        const auto before = storedimagebudget::spentOnThisThread();
        EXPECT_EQ (row.read(), row.images) << row.what;
        const auto after = storedimagebudget::spentOnThisThread();
        // Only what was restored was inflated: a refused image costs nothing.
        EXPECT_EQ (after.images - before.images, row.images) << row.what;
        EXPECT_EQ (after.inflatedBytes - before.inflatedBytes, row.images * imageBytes) << row.what;
    }
}

// Paths are found at once: a list of 10,000 small images, each under its own
// path or all under one, reads in time proportional to its images (a search
// among the paths before each took over a minute for as many). The growth of
// the images is held by EveryShapeReadsInLinearTimeThroughEveryReader; the time
// here is a backstop.
TEST (SxPropertySet, ThousandsOfImagesRestoreInLinearTime)
{
    using namespace testsupport;
    constexpr int count = 10000;
    const auto image = makeSxRef<SxImageRgbaBytes> (1, 1);
    struct Case { const char* what; juce::String text; int images; };
    const Case cases[] = {
        { "each path its own", listOfImages (*image, count, [] (int i) { return "path/" + juce::String (i); }), count },
        { "every path the same", listOfImages (*image, count, [] (int) { return juce::String ("path"); }), 1 },
    };
    for (const auto& c : cases)
    {
        SxPropertySet set;
        bool read = false;
        const auto budget = everyImageBudget();
        const auto seconds = processSecondsFor ([&] { read = set.restoreFromXmlText (c.text, budget); });
        ASSERT_TRUE (read) << c.what;
        EXPECT_SECONDS_LT (seconds, manyKeysBackstopSeconds) << c.what;
        EXPECT_EQ (set.getNumImages(), c.images) << c.what;
        EXPECT_NE (set.getImage (set.getImagePath (c.images - 1)), nullptr) << c.what;
    }
}

TEST (SxPropertySet, AnImageTooLargeForTheRecordGivesNoXml)
{
    auto wide = makeSxRef<SxImageRgbaBytes> (32768, 1);
    SxPropertySet set;
    set.addImage (wide.get(), "wide");
    EXPECT_TRUE (set.createXml() == nullptr);
}

TEST (SxPropertySet, ChildSetsAreStoredAsOneLineOfXmlWithTheHeader)
{
    SxPropertySet child;
    setStringProperty (child, "k", "v");
    SxPropertySet parent;
    ASSERT_TRUE (setChildSetProperty (parent, "child", child));

    const auto text = parent.getValue ("child");
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_EQ (getChildSetProperty (parent, "child").getValue ("k"), "v");

    setStringProperty (parent, "notXml", "plain");
    EXPECT_EQ (keysOf (getChildSetProperty (parent, "notXml")).size(), 0);
    EXPECT_EQ (keysOf (getChildSetProperty (parent, "missing")).size(), 0);
}

// The seed corpus of fuzz/PropertySetFuzz.cpp: the first byte picks the reader
// (0 stream form, 1 XML property list, 2 image chunk, 3 compressed image text).
TEST (SxPropertySet, WritesTheFuzzSeedCorpus)
{
    const auto folder = testsupport::fuzzSeedFolder ("PropertySetFuzz");
    ASSERT_TRUE (folder.isDirectory());

    auto image = makeSxRef<SxImageRgbaBytes> (2, 2);
    image->setPixel (makeSxColour (128, 1, 2, 3), 1, 1);
    auto mask = makeSxRef<SxImageAlphaByte> (3, 1);
    SxPropertySet set;
    setStringProperty (set, "name", "Vintage");
    setFloatProperty (set, "amount", 0.25f);
    setColourProperty (set, "tint", makeSxColour (255, 10, 20, 30));
    set.addImage (image.get(), "base");
    set.addAlphaImage (mask.get(), "mask");

    auto write = [&] (const char* name, juce::uint8 mode, const juce::MemoryBlock& body)
    {
        juce::MemoryBlock seed (&mode, 1);
        seed.append (body.getData(), body.getSize());
        EXPECT_TRUE (folder.getChildFile (name).replaceWithData (seed.getData(), seed.getSize()));
    };

    write ("stream", 0, set.writeToMemory());
    const auto xml = set.createXml()->toString();
    // fuzz/XmlSetRoundTripFuzz reads XML alone: the list with its images, and a bare one.
    const auto roundTrip = testsupport::fuzzSeedFolder ("XmlSetRoundTripFuzz");
    EXPECT_TRUE (roundTrip.getChildFile ("plist.xml").replaceWithText (xml));
    EXPECT_TRUE (roundTrip.getChildFile ("empty.xml").replaceWithText ("<plist><dict/></plist>"));
    write ("xml", 1, juce::MemoryBlock (xml.toRawUTF8(), xml.getNumBytesAsUTF8()));
    juce::MemoryOutputStream chunk;
    ASSERT_TRUE (writeImageChunk (*image, chunk));
    write ("chunk", 2, chunk.getMemoryBlock());
    SxPropertySet holder;
    ASSERT_TRUE (image->saveToPropertySet (holder, "p", false));
    const auto text = holder.getValue ("p_data");
    write ("record", 3, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));

    // fuzz/PropertySetFileFuzz reads whole files, plain and compressed.
    const auto fileSeeds = testsupport::fuzzSeedFolder ("PropertySetFileFuzz");
    setStringProperty (set, juce::String::fromUTF8 ("gr\xc3\xbcn"), juce::String::fromUTF8 ("\xe2\x82\xac"));
    EXPECT_TRUE (set.saveToFile (fileSeeds.getChildFile ("plain.prop"), false));
    EXPECT_TRUE (set.saveToFile (fileSeeds.getChildFile ("compressed.prop"), true));
}

// A surrogate or an out-of-range value can reach a juce::String without any
// file (a juce_wchar from elsewhere); neither stored form may carry it, or
// the set would be refused when it is next read.
TEST (SxPropertySetStoredText, CharactersUtf8CannotCarryAreReplacedWhenStored)
{
    const auto surrogate = juce::String::charToString ((juce::juce_wchar) 0xD800);
    SxPropertySet set;
    set.setValue ("k" + surrogate, "a" + surrogate + "b" + juce::String::charToString ((juce::juce_wchar) 0xDFFF));
    set.setValue ("plain", juce::String::fromUTF8 ("caf\xc3\xa9"));
    const auto replacement = juce::String::charToString ((juce::juce_wchar) 0xFFFD);

    const auto bytes = set.writeToMemory();
    juce::MemoryInputStream in (bytes, false);
    SxPropertySet back;
    ASSERT_TRUE (back.readFromStream (in));
    EXPECT_EQ (back.getValue ("k" + replacement), "a" + replacement + "b" + replacement);
    EXPECT_EQ (back.getValue ("plain"), juce::String::fromUTF8 ("caf\xc3\xa9"));

    const auto xml = parseXmlText (set.createXml()->toString());
    ASSERT_NE (xml, nullptr);
    SxPropertySet fromXml;
    fromXml.restoreFromXml (*xml);
    EXPECT_EQ (fromXml.getValue ("k" + replacement), "a" + replacement + "b" + replacement);
    EXPECT_EQ (fromXml.getValue ("plain"), juce::String::fromUTF8 ("caf\xc3\xa9"));

    EXPECT_EQ (withValidUtf8 ("plain text"), "plain text");
}

// The same text arriving as numeric references in a file is refused at the reader.
TEST (SxPropertySetStoredText, ReferencesToNonCharactersInAFileAreRefused)
{
    for (const char* text : { "<plist><dict><key>k</key><string>&#xD800;</string></dict></plist>",
                              "<plist><dict><key>k</key><string>&#x110000;</string></dict></plist>",
                              "<plist><dict><key>k</key><string>&#9x;</string></dict></plist>" })
        EXPECT_EQ (parseXmlText (text), nullptr) << text;
}

// A list whose image count runs past its images, with misspelt alpha keys: the
// XML a set writes must read back to the same set.
TEST (SxPropertySet, XmlWrittenBackReadsToTheSameSetWhenCountsRunPastTheImages)
{
    const auto xml = parseXmlFile (testsupport::fuzzRegressionFolder().getChildFile ("plist-image-count-beyond-images.xml"));
    ASSERT_TRUE (xml != nullptr);
    SxPropertySet first;
    first.restoreFromXml (*xml, everyImageBudget());
    const auto firstXml = first.createXml();
    ASSERT_TRUE (firstXml != nullptr);
    SxPropertySet again;
    again.restoreFromXml (*firstXml, everyImageBudget());
    const auto againXml = again.createXml();
    ASSERT_TRUE (againXml != nullptr);
    // The order of a list carries nothing: a stray key read from outside may
    // move behind the keys the set writes, but every pair comes back.
    SxPropertySet fromFirst, fromAgain;
    fromFirst.restoreFromXml (*firstXml, everyImageBudget());
    fromAgain.restoreFromXml (*againXml, everyImageBudget());
    EXPECT_EQ (fromAgain.getAllProperties(), fromFirst.getAllProperties());
    EXPECT_EQ (fromAgain.getAllProperties().size(), fromFirst.getAllProperties().size());
    EXPECT_EQ (fromAgain.getNumImages(), 1);
}

// Reading a property list's text straight from the parser gives the pairs the
// element tree gives, whatever shape the list has; text that is not XML leaves
// the set as it was.
TEST (SxPropertySet, XmlTextReadsAsItsTreeReads)
{
    const char* texts[] = {
        "<plist><dict><key>a</key><string>1</string><key>b</key><string>2</string></dict></plist>",
        "<plist>lead<dict><key>a</key><string>1</string></dict></plist>",
        "<plist><dict>loose<key>a</key><string>x<![CDATA[ y ]]>z</string></dict><dict><key>c</key><string>3</string></dict></plist>",
        "<plist><dict><key>a</key><string><b>bold</b> tail</string><key>odd</key></dict></plist>",
        "<plist><dict><key><a>x<b><c>y</c></b>z</a></key><string><e/>v<![CDATA[w]]></string><key>k</key><string>1</string></dict></plist>",
        "<plist><dict><key></key><string>dropped</string><key>&#27;esc</key><string>&amp;&lt; </string><key>a</key></dict></plist>",
        "<plist><dict>\n  <key>a</key>\n  <string/>\n</dict>\n</plist>",
        "<plist><dict><key>k</key><array>a&#27;<c/>b<d>&#x1F;c<![CDATA[]]></d>&#x2003;<c/></array><key>e</key><string/></dict></plist>",
        "<plist/>",
        "<plist><dict><key>a</key><string>1</string></dict></plist><after>",
        "<plist><dict><key>a</key><string>1</string></dict>",
        "<plist><dict><key>a</key><string>1</string></dict></plist",
    };
    for (const char* text : texts)
    {
        SxPropertySet fromTree, fromText;
        fromTree.setValue ("before", "x");
        fromText.setValue ("before", "x");
        const auto xml = parseXmlText (text);
        if (xml != nullptr)
            fromTree.restoreFromXml (*xml);
        EXPECT_EQ (fromText.restoreFromXmlText (text), xml != nullptr) << text;
        EXPECT_EQ (keysOf (fromText), keysOf (fromTree)) << text;
        EXPECT_EQ (fromText.getAllProperties().getAllValues(), fromTree.getAllProperties().getAllValues()) << text;
    }
}

namespace
{
/** A set of count keys (and one before them) in every stored form. */
struct ManyKeysForms
{
    juce::String xmlText;
    juce::MemoryBlock stream;
    juce::File plain, compressed;

    ManyKeysForms (const testsupport::TempFolder& folder, int count)
        : plain (folder.file ("plain" + juce::String (count) + ".set")),
          compressed (folder.file ("compressed" + juce::String (count) + ".set"))
    {
        SxPropertySet written;
        written.setValue ("first", "1");
        testsupport::addManyKeys (written, count);
        written.setValue (testsupport::manyKeysName (0), "again"); // set again: in place, not added
        xmlText = written.createXml()->toString();
        stream = written.writeToMemory();
        EXPECT_TRUE (written.saveToFile (plain, false));
        EXPECT_TRUE (written.saveToFile (compressed, true));
    }
};
} // namespace

// A set of 100,000 keys, as a hostile project, style or settings file carries:
// every form reads back in time proportional to the keys (counted and timed in
// this run), in their order, and each key is then
// found by name at once.
TEST (SxPropertySet, ManyKeysReadInLinearTimeInEveryForm)
{
    using namespace testsupport;
    TempFolder folder;
    juce::StringArray names;
    for (int i = 0; i < manyKeysCount; ++i)
        names.add (manyKeysName (i));

    // The property list also carries the (zero) image counts createXml writes.
    constexpr int imageCountKeys = 2;
    struct Case
    {
        const char* form;
        int extraKeys;
        std::function<std::unique_ptr<SxPropertySet> (const ManyKeysForms&)> read;
    };
    const Case cases[] = {
        { "XML property list", imageCountKeys, [] (const ManyKeysForms& forms)
          {
              auto set = std::make_unique<SxPropertySet>();
              return set->restoreFromXmlText (forms.xmlText) ? std::move (set) : nullptr;
          } },
        { "stream", 0, [] (const ManyKeysForms& forms)
          {
              auto set = std::make_unique<SxPropertySet>();
              juce::MemoryInputStream in (forms.stream, false);
              return set->readFromStream (in) ? std::move (set) : nullptr;
          } },
        { "file", 0, [] (const ManyKeysForms& forms) { return SxPropertySet::loadFromFile (forms.plain); } },
        { "compressed file", 0, [] (const ManyKeysForms& forms) { return SxPropertySet::loadFromFile (forms.compressed); } },
    };

    std::map<int, std::unique_ptr<ManyKeysForms>> made;
    const auto formsOf = [&] (int count) -> const ManyKeysForms&
    {
        auto& forms = made[count];
        if (forms == nullptr)
            forms = std::make_unique<ManyKeysForms> (folder, count);
        return *forms;
    };
    for (const auto& c : cases)
    {
        const auto growth = measureGrowth ([&] (int count) -> std::function<void()>
        {
            const auto& forms = formsOf (count);
            return [&c, &forms] { EXPECT_NE (c.read (forms), nullptr); };
        }, manyKeysGrowthN);
        EXPECT_LINEAR_GROWTH (growth) << c.form;

        const auto& forms = formsOf (manyKeysCount);
        std::unique_ptr<SxPropertySet> read;
        int found = 0;
        const auto seconds = processSecondsFor ([&]
        {
            read = c.read (forms);
            if (read != nullptr)
                for (const auto& name : names)
                    found += read->containsKey (name) ? 1 : 0;
        });
        ASSERT_NE (read, nullptr) << c.form;
        EXPECT_SECONDS_LT (seconds, manyKeysBackstopSeconds) << c.form;
        EXPECT_EQ (read->size(), manyKeysCount + 1 + c.extraKeys) << c.form;
        EXPECT_EQ (found, manyKeysCount) << c.form;
        EXPECT_EQ (read->getKey (0), "first") << c.form;
        EXPECT_EQ (read->getKey (1), manyKeysName (0)) << c.form;
        EXPECT_EQ (read->getKey (manyKeysCount), manyKeysName (manyKeysCount - 1)) << c.form;
        EXPECT_EQ (read->getValue (manyKeysName (0)), "again") << c.form;
    }

    // Written again, each form is the same bytes.
    const auto& forms = formsOf (manyKeysCount);
    SxPropertySet reread;
    juce::MemoryInputStream in (forms.stream, false);
    ASSERT_TRUE (reread.readFromStream (in));
    EXPECT_EQ (reread.writeToMemory(), forms.stream);
    EXPECT_EQ (reread.createXml()->toString(), forms.xmlText);
}

// Removing keys keeps every other key found by name, in its place, and a key
// set after a removal goes last.
TEST (SxPropertySet, RemovingKeysKeepsTheOthersFoundInOrder)
{
    SxPropertySet set;
    for (auto* key : { "a", "b", "c", "d", "e" })
        set.setValue (key, juce::String (key).toUpperCase());

    set.removeValue ("b");
    set.removeValues ({ "d", "absent", "a" });
    set.setValue ("b", "again");
    set.setValue ("c", "C2");

    EXPECT_EQ (keysOf (set), juce::StringArray ({ "c", "e", "b" }));
    for (auto [key, value] : { std::pair { "c", "C2" }, { "e", "E" }, { "b", "again" }, { "a", "" }, { "d", "" } })
        EXPECT_EQ (set.getValue (key), value) << key;
    EXPECT_FALSE (set.containsKey ("a"));

    const SxPropertySet copy (set);
    set.clear();
    EXPECT_EQ (copy.getValue ("e"), "E") << "a copy keeps its own index";
    EXPECT_FALSE (set.containsKey ("e"));
}

// The growth rows hold every key lookup by the comparisons it makes, so the
// count must see the index's own work: a key found is compared once, with the
// stored key whose hash agrees, and a new key with none. A counter that stopped
// counting (or an index that stopped comparing) would pass every growth row.
TEST (SxPropertySet, EveryKeyFoundIsComparedOnceAndCounted)
{
    constexpr int n = 1000;
    const auto image = makeSxRef<SxImageRgbaBytes> (1, 1);
    const auto name = [] (int i) { return "name/" + juce::String (i); };
    struct Case
    {
        const char* what;
        std::function<void (SxPropertySet&)> fill;  // outside the count
        std::function<int (SxPropertySet&)> work;   // counted; gives the keys it found
    };
    const Case cases[] = {
        { "n keys read from a list, then each found", [] (SxPropertySet&) {},
          [&] (SxPropertySet& set)
          {
              juce::MemoryOutputStream out;
              out << "<plist><dict>";
              for (int i = 0; i < n; ++i)
                  out << "<key>" << name (i) << "</key><string>v</string>";
              out << "</dict></plist>";
              int found = 0;
              if (set.restoreFromXmlText (out.toString()))
                  for (int i = 0; i < n; ++i)
                      found += set.containsKey (name (i)) ? 1 : 0;
              return found;
          } },
        { "one key read n + 1 times", [] (SxPropertySet&) {},
          [&] (SxPropertySet& set)
          {
              juce::MemoryOutputStream out;
              out << "<plist><dict>";
              for (int i = 0; i <= n; ++i)
                  out << "<key>k</key><string>" << i << "</string>";
              out << "</dict></plist>";
              return set.restoreFromXmlText (out.toString()) && set.getValue ("k") == juce::String (n) ? n : 0;
          } },
        { "n image paths, each found", [&] (SxPropertySet& set)
          {
              for (int i = 0; i < n; ++i)
                  set.addImage (image.get(), name (i));
          },
          [&] (SxPropertySet& set)
          {
              int found = 0;
              for (int i = 0; i < n; ++i)
                  found += set.getImage (name (i)) == image.get() ? 1 : 0;
              return found;
          } },
        { "n child sets, each found", [&] (SxPropertySet& set)
          {
              SxPropertySet child;
              for (int i = 0; i < n; ++i)
              {
                  child.setValue ("i", i);
                  set.addChildSet (child, name (i));
              }
          },
          [&] (SxPropertySet& set)
          {
              int found = 0;
              for (int i = 0; i < n; ++i)
                  found += set.getChildSet (name (i)).getValueAt (0) == juce::String (i) ? 1 : 0; // by place: no lookup in the child
              return found;
          } },
    };
    for (const auto& c : cases)
    {
        SxPropertySet set;
        c.fill (set);
        const auto before = sxKeyComparisonsOnThisThread();
        const int found = c.work (set);
        const auto compared = sxKeyComparisonsOnThisThread() - before;
        EXPECT_EQ (found, n) << c.what;
        // Pairs are probed by 32 bits of their hash before their bytes are
        // compared: another key's bits agree once in billions of probes.
        EXPECT_GE (compared, n) << c.what;
        EXPECT_LE (compared, n + n / 100) << c.what;
    }
}

// A stream form announcing more pairs than any file holds is refused before
// anything is read.
TEST (SxPropertySet, AnAbsurdPairCountIsRefusedUnread)
{
    juce::MemoryOutputStream out;
    out.writeInt (SxPropertySet::maxStoredPairs + 1);
    out.writeString ("key");
    out.writeString ("value");
    SxPropertySet set;
    juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
    EXPECT_FALSE (set.readFromStream (in));
    EXPECT_EQ (set.size(), 0);
}

namespace
{
/** A property list of n repeated units of one shape, each as a hostile file
    could hold it: what every list reader (styles, palettes, point lists,
    projects, the hand-over, child sets) is given. */
struct ListShape
{
    const char* name;
    int n; // the units at the smaller size: enough work to time, little enough to run thrice
    std::function<juce::String (int)> make;
};

juce::String listOf (const std::function<void (juce::MemoryOutputStream&)>& entries)
{
    juce::MemoryOutputStream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist><dict>";
    entries (out);
    out << "</dict></plist>";
    return out.toString();
}

const std::vector<ListShape>& listShapes()
{
    static const std::vector<ListShape> shapes = {
        { "text pieces between elements in one value", 1250, [] (int n) {
              return listOf ([n] (auto& out) {
                  out << "<key>k</key><array>";
                  for (int i = 0; i < n; ++i)
                      out << "<c/>x";
                  out << "</array>"; }); } },
        { "text pieces in a nested value", 1250, [] (int n) {
              return listOf ([n] (auto& out) {
                  out << "<key>k</key><dict><a><b>";
                  for (int i = 0; i < n; ++i)
                      out << "x<c/>";
                  out << "</b></a></dict>"; }); } },
        { "keys", 250, [] (int n) {
              return listOf ([n] (auto& out) {
                  for (int i = 0; i < n; ++i)
                      out << "<key>k" << i << "</key><string>v</string>"; }); } },
        { "repeats of one key", 250, [] (int n) {
              return listOf ([n] (auto& out) {
                  for (int i = 0; i < n; ++i)
                      out << "<key>k</key><string>" << i << "</string>"; }); } },
        { "attributes, 32 on each key", 50, [] (int n) {
              return listOf ([n] (auto& out) {
                  for (int i = 0; i < n; ++i)
                  {
                      out << "<key";
                      for (int a = 0; a < 32; ++a)
                          out << " a" << a << "=\"" << i << "\"";
                      out << ">k" << i << "</key><string>v</string>";
                  } }); } },
        { "entries nested 200 deep, a text at every depth", 3, [] (int n) {
              return listOf ([n] (auto& out) {
                  for (int i = 0; i < n; ++i)
                  {
                      out << "<key>";
                      for (int d = 0; d < 200; ++d)
                          out << "x<e>";
                      out << "k" << i;
                      for (int d = 0; d < 200; ++d)
                          out << "</e>y";
                      out << "</key><string>v</string>";
                  } }); } },
        { "children of one value", 1250, [] (int n) {
              return listOf ([n] (auto& out) {
                  out << "<key>k</key><string>";
                  for (int i = 0; i < n; ++i)
                      out << "<c>x</c>";
                  out << "</string>"; }); } },
        { "small images", 32, [] (int n) {
              return listOfImages (*makeSxRef<SxImageRgbaBytes> (1, 1), n, [] (int i) { return "p" + juce::String (i); }); } },
    };
    return shapes;
}
} // namespace

// Every reader of a property list grows like its input, whatever unit the
// input repeats, counted and timed in this run. A value gathered piece by piece into a string copied
// everything before each piece (800,000 pieces took over two minutes).
TEST (SxPropertySet, EveryShapeReadsInLinearTimeThroughEveryReader)
{
    using namespace testsupport;
    TempFolder folder;
    struct Reader
    {
        const char* name;
        std::function<int (const juce::String& text, const juce::File& file)> read; // the pairs read
    };
    const Reader readers[] = {
        { "text", [] (const juce::String& text, const juce::File&) {
              SxPropertySet set;
              return set.restoreFromXmlText (text, everyImageBudget()) ? set.size() : -1; } },
        { "file", [] (const juce::String&, const juce::File& file) {
              SxPropertySet set;
              return set.restoreFromXmlFile (file, everyImageBudget()) ? set.size() : -1; } },
        { "tree", [] (const juce::String& text, const juce::File&) {
              const auto xml = parseXmlText (text);
              SxPropertySet set;
              if (xml != nullptr)
                  set.restoreFromXml (*xml, everyImageBudget());
              return xml != nullptr ? set.size() : -1; } },
    };
    for (const auto& shape : listShapes())
        for (const auto& reader : readers)
        {
            SCOPED_TRACE (std::string (shape.name) + ", " + reader.name);
            const auto growth = measureGrowth ([&] (int count) -> std::function<void()>
            {
                auto text = std::make_shared<juce::String> (shape.make (count));
                const auto file = folder.file (juce::String (count) + ".plist");
                EXPECT_TRUE (file.replaceWithText (*text, false, false, nullptr));
                return [&reader, text, file] { EXPECT_GT (reader.read (*text, file), 0); };
            }, shape.n);
            testsupport::printGrowth (shape.name, reader.name, growth);
            EXPECT_LINEAR_GROWTH (growth);
        }
}

// The pieces of a value are gathered whole, however they are split and nested,
// as the tree gathers them.
TEST (SxPropertySet, AValueOfManyPiecesReadsAsItsTreeReads)
{
    const auto text = listShapes()[1].make (1000);
    SxPropertySet events;
    ASSERT_TRUE (events.restoreFromXmlText (text));
    const auto xml = parseXmlText (text);
    ASSERT_NE (xml, nullptr);
    SxPropertySet tree;
    tree.restoreFromXml (*xml);
    EXPECT_EQ (events.getValue ("k"), tree.getValue ("k"));
    EXPECT_EQ (events.getValue ("k"), juce::String::repeatedString ("x", 1000));
}
