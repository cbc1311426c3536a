/*
 * Drives the container reader with files in a temporary folder, some written by
 * ContentContainerWriter and some assembled byte by byte so that they can be malformed. The
 * fixture points the reader's shared folder setting at that folder, and the free query functions
 * then load the index on first use and keep it. A test that replaces a container already loaded
 * has to set the folder again to have the new index read; the test that leaves this out checks
 * what the kept index does. The last two tests use the image caches directly and write seed files
 * for a fuzz target.
 */
#include "TestSupport.h"
#include "core/ContentContainer.h"
#include "core/ContentContainerWriter.h"
#include "core/SxImageCache.h"
#include "core/SxPropertySet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// The length comes from strlen, so the closing zero is not part of the block, and data that
// contains zero bytes has to be built another way.
juce::MemoryBlock bytesOf (const char* text) { return juce::MemoryBlock (text, strlen (text)); }

// Encodes a one-colour picture in memory, so the decoding test knows what each pixel must be
// without a picture file on disk.
juce::MemoryBlock pngOf (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat png;
    png.writeImageToStream (image, out);
    return out.getMemoryBlock();
}

/** A container folder for one test; the reader points at it while the fixture lives. */
class ContentContainerTest : public ::testing::Test
{
protected:
    // Members are constructed before this body runs, so services.root already exists here.
    ContentContainerTest() { setContentContainerFolder (services.root.path()); }
    // This body runs before services is destroyed. Clearing the folder keeps the reader from
    // holding on to the path of a finished test.
    ~ContentContainerTest() override { setContentContainerFolder ({}); }

    juce::File containerFile() const { return services.root.file ("CorvellaPro.bin"); }

    // A failed ASSERT returns from this helper alone. The calling test is marked as failed but
    // carries on with its next line.
    void write (ContentContainerWriter& writer) { ASSERT_TRUE (writer.writeTo (containerFile()).wasOk()); }

    /** A container whose index is given pair by pair, after the raw item bytes. */
    void writeRaw (const juce::MemoryBlock& items, const SxPropertySet& index)
    {
        juce::MemoryOutputStream out;
        // The header is the absolute offset of the index, counted from the start of the file. For
        // the four item bytes "GOOD" it is 8 + 4 = 12, and the index length stands at that offset,
        // before the index itself.
        out.writeInt64 (8 + (juce::int64) items.getSize());
        out.write (items.getData(), items.getSize());
        auto indexBytes = index.writeToMemory();
        out.writeInt64 ((juce::int64) indexBytes.getSize());
        out.write (indexBytes.getData(), indexBytes.getSize());
        ASSERT_TRUE (containerFile().replaceWithData (out.getData(), out.getDataSize()));
    }

    // Folds a failed read into a marker text, so one EXPECT_EQ can check both presence and
    // content, and an empty item would still differ from a missing one.
    static juce::String itemText (const juce::String& group, const juce::String& name)
    {
        juce::MemoryBlock block;
        return readContentItemBlock (group, name, block) ? block.toString() : juce::String ("<absent>");
    }

    testsupport::FakeAppServices services;
};
} // namespace

TEST_F (ContentContainerTest, FindsItemsByStoredAndBareNameCaseSensitively)
{
    ContentContainerWriter writer;
    // The bare name is what follows the last backslash, without its last extension. This item
    // therefore answers to its full stored name and to "SketchPaper_t", but not to the form in
    // between, "SketchPaper_t.jpg".
    writer.addItem ("Papers", "Art\\Papers\\SketchPaper_t.jpg", bytesOf ("sketch"));
    // Only the last dot starts the extension, so the bare name is "two.dots" and not "two".
    writer.addItem ("Papers", "old\\two.dots.png", bytesOf ("dots"));
    writer.addItem ("Papers", "folder\\Grain", bytesOf ("grain"));
    write (writer);

    EXPECT_EQ (itemText ("Papers", "Art\\Papers\\SketchPaper_t.jpg"), "sketch");
    EXPECT_EQ (itemText ("Papers", "SketchPaper_t"), "sketch");
    EXPECT_EQ (itemText ("Papers", "SketchPaper_t.jpg"), "<absent>");
    EXPECT_EQ (itemText ("Papers", "two.dots"), "dots");
    EXPECT_EQ (itemText ("Papers", "Grain"), "grain");
    EXPECT_EQ (itemText ("papers", "Grain"), "<absent>") << "group names compare case-sensitively";
    EXPECT_EQ (itemText ("Papers", "grain"), "<absent>");

    EXPECT_EQ (getContentItemCount ("Papers"), 3);
    // The names come back in the order in which they were added, not sorted.
    EXPECT_EQ (getContentItemNames ("Papers", false).joinIntoString ("|"), "SketchPaper_t|two.dots|Grain");
    EXPECT_EQ (getContentItemNames ("Papers", true)[0], "Art\\Papers\\SketchPaper_t.jpg");
}

// The same lookup must give identical bytes whichever version the file was written in, so a caller
// need not know how the items are stored.
TEST_F (ContentContainerTest, VersionsZeroAndOneGiveTheStoredBytes)
{
    // The pattern gives 900 bytes. Its first byte is zero, so the length 3 must be passed
    // explicitly; a length found by strlen would be 0.
    juce::MemoryBlock all;
    for (int i = 0; i < 300; ++i)
        all.append ("\x00\xa7\xff", 3);

    for (int version : { 0, 1 })
    {
        ContentContainerWriter writer;
        writer.setVersion (version);
        writer.addItem ("Overlays", "grunge-02.png", all);
        write (writer);
        setContentContainerFolder (services.root.path()); // forget the previous index

        EXPECT_EQ (getContentFileVersion(), version);
        juce::HeapBlock<char> bytes;
        // Starting at -1 shows that the size was really filled in by the read.
        int size = -1;
        ASSERT_TRUE (readContentItem ("Overlays", "grunge-02", bytes, size));
        ASSERT_EQ (size, (int) all.getSize());
        EXPECT_EQ (memcmp (bytes.get(), all.getData(), all.getSize()), 0) << "version " << version;
    }
}

TEST_F (ContentContainerTest, OptionTokensAnyPositionMatches)
{
    // Option text is split at spaces, tabs and line ends, here into colour, red, size and 12. A
    // lookup finds its key among all of these tokens and returns the one that follows.
    ContentContainerWriter writer;
    writer.addItem ("Oil_Effect_General", "a.png", bytesOf ("a"));
    writer.setOptions ("Oil_Effect_General", "colour red\tsize\r\n12");
    write (writer);

    EXPECT_EQ (getContentOption ("Oil_Effect_General", "size"), "12");
    // "red" is meant as the value of "colour", yet it matches as a key too and gives the token
    // after it.
    EXPECT_EQ (getContentOption ("Oil_Effect_General", "red"), "size");
    // The last token has no follower, so the result is empty, the same as for an unknown key.
    EXPECT_EQ (getContentOption ("Oil_Effect_General", "12"), "");
    EXPECT_EQ (getContentOption ("Oil_Effect_General", "Size"), "");
    EXPECT_EQ (getContentOption ("Other", "size"), "");
}

TEST_F (ContentContainerTest, MissingContainerIsLookedForAgain)
{
    // With no file in the folder each kind of query has its own empty result: false, zero, an
    // empty list, an invalid image, a null pointer or an empty string.
    EXPECT_FALSE (loadContentIndex());
    EXPECT_EQ (getContentItemCount ("Papers"), 0);
    EXPECT_TRUE (getContentItemNames ("Papers", true).isEmpty());
    EXPECT_FALSE (loadContentImage ("Papers", "paper").isValid());
    EXPECT_EQ (loadContentRgbaImage ("Papers", "paper"), nullptr);
    EXPECT_EQ (getContentOption ("Papers", "x"), "");

    ContentContainerWriter writer;
    writer.addItem ("Papers", "paper.jpg", bytesOf ("p"));
    write (writer);
    // The folder is not set again in between, so this passes only if the earlier failure to load
    // was not remembered.
    EXPECT_EQ (getContentItemCount ("Papers"), 1) << "the next call finds the new file";
}

TEST_F (ContentContainerTest, ItemsOutsideTheFileAndBadCountsAreAbsent)
{
    // The item bytes fill offsets 8 to 11, so only "good" (location 8, size 4) lies inside the
    // file. "past-end" starts inside and runs out, "negative" starts before the file, and "huge"
    // has a size that does not fit in 32 bits. Locations and sizes are set as strings, which lets
    // them hold such values.
    SxPropertySet table;
    setIntProperty (table, "Count", 4);
    const char* rows[][3] = { { "good", "8", "4" }, { "past-end", "10", "100000" }, { "negative", "-5", "2" }, { "huge", "8", "99999999999" } };
    for (int i = 0; i < 4; ++i)
    {
        setStringProperty (table, "Name" + juce::String (i), rows[i][0]);
        setStringProperty (table, "Location" + juce::String (i), rows[i][1]);
        setStringProperty (table, "Size" + juce::String (i), rows[i][2]);
    }
    SxPropertySet lying;
    // The group claims two billion items but has no Name, Location or Size entries. The count must
    // come from entries that exist, or the reader would loop or allocate for the claimed number.
    setIntProperty (lying, "Count", 2000000000);

    SxPropertySet index;
    setIntProperty (index, "binaryFileVersion", 0);
    setChildSetProperty (index, "Papers", table);
    setChildSetProperty (index, "Lying", lying);
    writeRaw (bytesOf ("GOOD"), index);

    // One bad entry must not cost its neighbours: the good item stays readable although the other
    // three in its group are refused.
    EXPECT_EQ (itemText ("Papers", "good"), "GOOD");
    for (auto* name : { "past-end", "negative", "huge" })
        EXPECT_EQ (itemText ("Papers", name), "<absent>") << name;
    EXPECT_EQ (getContentItemCount ("Lying"), 0);
}

TEST_F (ContentContainerTest, TruncatedFileAndBadHeaderGiveNoIndex)
{
    ContentContainerWriter writer;
    writer.addItem ("Papers", "paper.jpg", bytesOf ("paper bytes"));
    auto bytes = writer.build();

    // The item is 11 bytes, so the index offset is 8 + 11 = 19. The cuts leave an empty file, half
    // a header, a header alone, a file that ends inside the item, and one that lacks only its last
    // byte.
    const size_t cuts[] = { 0, 4, 8, 15, bytes.getSize() - 1 };
    for (auto cut : cuts)
    {
        ASSERT_TRUE (containerFile().replaceWithData (bytes.getData(), cut));
        setContentContainerFolder (services.root.path());
        // Losing just the final byte is tolerated and the item is still found. The shorter cuts
        // end before the index begins, so nothing can be looked up.
        EXPECT_EQ (itemText ("Papers", "paper"), cut + 1 == bytes.getSize() ? "paper bytes" : "<absent>") << cut;
    }

    auto badOffset = bytes;
    // The offset is little-endian, so byte 7 is its highest. The value 0x40 there adds 2 to the
    // power 62 and leaves the sign bit clear, which makes the offset huge but still positive.
    static_cast<char*> (badOffset.getData())[7] = (char) 0x40; // index offset far past the end
    ASSERT_TRUE (containerFile().replaceWithData (badOffset.getData(), badOffset.getSize()));
    setContentContainerFolder (services.root.path());
    EXPECT_FALSE (loadContentIndex());
}

// JUCE's XML parser never returns on a processing instruction after element
// text; this 41-byte container once hung the index load while it held the lock.
TEST_F (ContentContainerTest, AGroupValueThatWouldHangTheXmlParserIsOptionText)
{
    const char value[] = "<a><?p?>x</a>";
    juce::MemoryOutputStream out;
    // There are no items, so the index length follows the header at offset 8.
    out.writeInt64 (8);
    // The index is the pair count (4 bytes), "Papers" with its zero (7) and the value with its
    // zero (14), 25 in all. With the two 8-byte fields before it the file has 41 bytes.
    out.writeInt64 (4 + 7 + (juce::int64) sizeof (value));
    out.writeInt (1);
    out.write ("Papers", 7);
    out.write (value, sizeof (value));
    ASSERT_EQ (out.getDataSize(), 41u);
    ASSERT_TRUE (containerFile().replaceWithData (out.getData(), out.getDataSize()));

    EXPECT_TRUE (loadContentIndex());
    EXPECT_EQ (getContentItemCount ("Papers"), 0);
    // The value has no white space, so it is a single token. Being also the last one, it is found
    // but has nothing after it to return.
    EXPECT_EQ (getContentOption ("Papers", "<a><?p?>x</a>"), "");
}

// Text that is not strict UTF-8 (here an overlong form) makes the index unreadable,
// as any malformed text does, rather than reaching the framework's decoder.
TEST_F (ContentContainerTest, IndexTextWithOverlongUtf8GivesNoItems)
{
    // The first case is the control: a plain name, built in the same way, gives one item. The zero
    // in the other two cases is therefore due to their bytes and not to the hand-made layout.
    struct Case { const char* name; int items; };
    for (const auto& c : { Case { "paper.png", 1 }, Case { "\xc1\xa9.png", 0 }, Case { "ok\xe0\x80\xaf", 0 } })
    {
        // The list is put together as raw bytes because the malformed name has to reach the file
        // unchanged.
        const auto list = std::string ("<plist><dict><key>Count</key><string>1</string><key>Name0</key><string>") + c.name
                          + "</string><key>Location0</key><string>8</string><key>Size0</key><string>1</string></dict></plist>";
        juce::MemoryOutputStream index;
        index.writeInt (1);
        index.write ("Papers", 7);
        index.write (list.c_str(), list.size() + 1);

        juce::MemoryOutputStream out;
        // The one item byte stands at offset 8, which moves the index to 9. Location0 and Size0 in
        // the list agree with this.
        out.writeInt64 (9);
        out.writeByte ('x');
        out.writeInt64 ((juce::int64) index.getDataSize());
        out.write (index.getData(), index.getDataSize());
        ASSERT_TRUE (containerFile().replaceWithData (out.getData(), out.getDataSize()));
        setContentContainerFolder (services.root.path()); // forgets the previous index

        loadContentIndex();
        // The count is checked instead of the result of the load, since what matters here is that
        // no item comes out of unreadable text.
        EXPECT_EQ (getContentItemCount ("Papers"), c.items) << c.name;
    }
}

TEST_F (ContentContainerTest, ItemShorterThanItsIndexEntryIsAbsent)
{
    ContentContainerWriter writer;
    writer.addItem ("Papers", "paper.jpg", bytesOf ("paper bytes"));
    write (writer);
    // This read has to come first, because it loads the index that the rest of the test relies on.
    ASSERT_EQ (itemText ("Papers", "paper"), "paper bytes");

    // The container is replaced by a shorter file after the index was loaded.
    ASSERT_TRUE (containerFile().replaceWithData ("12345678pap", 11));
    // The kept index still says 11 bytes from offset 8, but the new file has only 3 bytes there. A
    // partial read must count as absent and not give "pap". The folder is not set again, so the
    // new file's first eight bytes are not taken as a header.
    EXPECT_EQ (itemText ("Papers", "paper"), "<absent>");
}

TEST_F (ContentContainerTest, DecodesColourGreyAndCachedImages)
{
    ContentContainerWriter writer;
    writer.addItem ("Thumbnail_Overlays", "thumbs\\red.png", pngOf (3, 2, juce::Colour (200, 100, 30)));
    writer.addItem ("Thumbnail_Overlays", "broken.png", bytesOf ("not a picture"));
    write (writer);

    auto image = loadContentImage ("Thumbnail_Overlays", "red");
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 3);

    auto colour = loadContentRgbaImage ("Thumbnail_Overlays", "red");
    ASSERT_NE (colour, nullptr);
    // The caller holds the only reference, so this load does not leave a copy of the pointer in a
    // cache.
    EXPECT_EQ (colour->getReferenceCount(), 1);
    // From the highest byte down the pixel is blue, green, red, alpha: 30 is 0x1e, 100 is 0x64,
    // 200 is 0xc8, and the colour is opaque.
    EXPECT_EQ (colour->getPixel (1, 1), 0x1e64c8ffu);

    auto grey = loadContentAlphaImage ("Thumbnail_Overlays", "red");
    ASSERT_NE (grey, nullptr);
    // Grey is the plain mean of the three channels, 330 / 3 = 110, without weights for brightness.
    EXPECT_EQ (grey->getLine (1)[2], (200 + 100 + 30) / 3);

    EXPECT_FALSE (loadContentImage ("Thumbnail_Overlays", "broken").isValid());
    EXPECT_EQ (loadContentAlphaImage ("Thumbnail_Overlays", "broken"), nullptr);

    auto* cached = getCachedContentRgbaImage ("Thumbnail_Overlays", "red");
    ASSERT_NE (cached, nullptr);
    EXPECT_EQ (getCachedContentRgbaImage ("Thumbnail_Overlays", "red"), cached);
    // The grey form is asked for under the same group and name as the colour form, and neither
    // gets in the other's way.
    EXPECT_NE (getCachedContentAlphaImage ("Thumbnail_Overlays", "red"), nullptr);
    EXPECT_EQ (getCachedContentAlphaImage ("Thumbnail_Overlays", "broken"), nullptr);
}

// No query runs before the threads start, so the first load of the index happens while four of
// them compete for it.
TEST_F (ContentContainerTest, ConcurrentFirstCallsAgreeOnTheIndex)
{
    ContentContainerWriter writer;
    writer.addItem ("Papers", "paper.jpg", bytesOf ("p"));
    write (writer);

    // The threads only count their successes. The one assertion is made after join, on the test's
    // own thread.
    std::atomic<int> found { 0 };
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back ([&] { found += itemText ("Papers", "paper") == "p" ? 1 : 0; });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ (found.load(), 4);
}

// A cache hands out plain pointers and keeps a reference of its own, so replacing an image under a
// used key could leave earlier callers with a dangling pointer. That is why the first image stays
// and a later one is dropped.
TEST (SxImageCache, FirstImageUnderAKeyStaysAndClearReleases)
{
    SxColorImageCache cache;
    auto first = makeSxRef<SxImageRgbaBytes> (1, 1);
    // Taken before the move below, which leaves "first" without its image.
    auto* firstPointer = first.get();
    auto watch = first; // our own reference, to see the cache's go

    EXPECT_EQ (cache.addImage (std::move (first), "PapersGrain"), firstPointer);
    EXPECT_EQ (cache.addImage (makeSxRef<SxImageRgbaBytes> (2, 2), "PapersGrain"), firstPointer);
    EXPECT_EQ (cache.getImage ("PapersGrain"), firstPointer);
    EXPECT_EQ (cache.getImage ("Papersgrain"), nullptr) << "keys are case-sensitive";
    // One reference is ours and one is the cache's. The move passed the original reference on and
    // did not add a third.
    EXPECT_EQ (watch->getReferenceCount(), 2);

    cache.clear();
    EXPECT_EQ (cache.getImage ("PapersGrain"), nullptr);
    EXPECT_EQ (watch->getReferenceCount(), 1);

    {
        SxGrayImageCache grey;
        auto mask = makeSxRef<SxImageAlphaByte> (1, 1);
        auto keep = mask;
        grey.addImage (std::move (mask), "k");
        EXPECT_EQ (keep->getReferenceCount(), 2);
    }
}

// Writes the seed corpus of fuzz/ContentIndexFuzz.
TEST (FuzzSeeds, ContentIndexCorpus)
{
    const auto folder = testsupport::fuzzSeedFolder ("ContentIndexFuzz");
    ASSERT_TRUE (folder.isDirectory());
    // One seed for each storage version, so the fuzzer starts from valid files of both kinds, with
    // two groups, stored and bare names, and option text.
    for (int version : { 0, 1 })
    {
        ContentContainerWriter writer;
        writer.setVersion (version);
        writer.addItem ("Papers", "Art\\paper.jpg", bytesOf ("paper"));
        writer.addItem ("Papers", "grain", bytesOf ("g"));
        writer.addItem ("Overlays", "grunge-02.png", pngOf (2, 2, juce::Colours::grey));
        writer.setOptions ("Overlays", "colour red size 12");
        auto bytes = writer.build();
        ASSERT_TRUE (folder.getChildFile ("version" + juce::String (version) + ".bin").replaceWithData (bytes.getData(), bytes.getSize()));
    }
}
