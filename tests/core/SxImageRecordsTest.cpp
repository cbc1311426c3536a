/*
 * Pins the stored forms of images byte by byte and checks that damaged input is refused. A
 * compressed record is an order flag, width and height as 16-bit little-endian numbers, then the
 * pixels, all zlib-packed. Property sets hold that record as text under a prefix plus "_data", or
 * hold separate raw entries; image chunks put a tag and a length before it. Temporary files keep
 * the sizes and pixels without flag or compression. The helpers build such records by hand, so the
 * loaders are tested against fixed bytes and not just against the matching writers.
 */
#include "TestSupport.h"
#include "core/SxImageRecords.h"
#include "core/SxPixelHelpers.h"
#include "core/SxPropertySet.h"

#include <gtest/gtest.h>

namespace
{
// Appends the first byte of each int in memory, which is its low byte on a little-endian machine,
// so values should stay within 0 to 255.
juce::MemoryBlock block (std::initializer_list<int> values)
{
    juce::MemoryBlock b;
    for (auto v : values)
        b.append (&v, 1);
    return b;
}

juce::MemoryBlock zlib (const juce::MemoryBlock& data, int level = 9)
{
    juce::MemoryOutputStream out;
    {
        // The inner scope matters: the compressor writes its last bytes when it is destroyed, and
        // reading the output earlier would give a cut-off stream.
        juce::GZIPCompressorOutputStream zipper (out, level);
        zipper.write (data.getData(), data.getSize());
    }
    return out.getMemoryBlock();
}

juce::MemoryBlock unzlib (const juce::MemoryBlock& data)
{
    // The stream reads the caller's block without copying it, which is fine because it ends before
    // this function returns.
    juce::MemoryInputStream source (data, false);
    juce::GZIPDecompressorInputStream in (source);
    juce::MemoryBlock result;
    in.readIntoMemoryBlock (result);
    return result;
}

// Stores a record the way the compressed loader expects it under the prefix "img". The text is
// JUCE's own form, a byte count, a dot and then the characters, not standard Base64.
SxPropertySet setWithRecord (const juce::MemoryBlock& record)
{
    SxPropertySet set;
    const auto compressed = zlib (record);
    setStringProperty (set, "img_data", compressed.toBase64Encoding());
    return set;
}
// Lets a test prove exactly which entries a save made, or that a refused save made none.
juce::StringArray keysOf (const SxPropertyValues& set)
{
    return const_cast<SxPropertyValues&> (set).getAllProperties().getAllKeys();
}
} // namespace

TEST (ImageRecords, ACompressedOnePixelRecordHoldsTheExactBytes)
{
    SxImageRgbaBytes image (1, 1);
    image.setPixel (makeSxColour (255, 10, 20, 30), 0, 0);
    SxPropertySet set;
    ASSERT_TRUE (image.saveToPropertySet (set, "p", false));
    EXPECT_EQ (keysOf (set), juce::StringArray ({ "p_data" }));

    juce::MemoryBlock compressed;
    ASSERT_TRUE (compressed.fromBase64Encoding (set.getValue ("p_data")));
    // Flag 0, width 1, height 1, then alpha, red, green and blue: alpha comes first in memory.
    EXPECT_EQ (unzlib (compressed), block ({ 0x00, 0x01, 0x00, 0x01, 0x00, 0xff, 0x0a, 0x14, 0x1e }));
    EXPECT_EQ (static_cast<const juce::uint8*> (compressed.getData())[0], 0x78) << "a zlib header";
}

TEST (ImageRecords, OrderFlagOneReversesEachRgbaWordButNotAlphaBytes)
{
    // The leading 1 is the order flag. It turns the stored 11 22 33 44 into 44 33 22 11, while an
    // alpha image has single bytes and nothing to reverse.
    const auto rgba = SxImageRgbaBytes::loadFromPropertySet (setWithRecord (block ({ 1, 1, 0, 1, 0, 0x11, 0x22, 0x33, 0x44 })), "img", false);
    ASSERT_TRUE (rgba != nullptr);
    const juce::uint8 expected[] = { 0x44, 0x33, 0x22, 0x11 };
    EXPECT_EQ (std::memcmp (rgba->getLine (0), expected, 4), 0);

    const auto alpha = SxImageAlphaByte::loadFromPropertySet (setWithRecord (block ({ 1, 2, 0, 1, 0, 0x11, 0x22 })), "img", false);
    ASSERT_TRUE (alpha != nullptr);
    EXPECT_EQ (alpha->getLine (0)[0], 0x11);
    EXPECT_EQ (alpha->getLine (0)[1], 0x22);
}

TEST (ImageRecords, MissingEntriesGiveNullCompressedAndEmptyRaw)
{
    const SxPropertySet empty;
    EXPECT_TRUE (SxImageRgbaBytes::loadFromPropertySet (empty, "x", false) == nullptr);
    EXPECT_TRUE (SxImageAlphaByte::loadFromPropertySet (empty, "x", false) == nullptr);
    // The raw form answers missing entries with an image without pixels, so a caller that checks
    // only for null would miss this case.
    const auto raw = SxImageRgbaBytes::loadFromPropertySet (empty, "x", true);
    ASSERT_TRUE (raw != nullptr);
    EXPECT_EQ (raw->width, 0);
    EXPECT_FALSE (raw->hasPixels());
}

TEST (ImageRecords, InconsistentCompressedRecordsAreRefused)
{
    // The label is also compared with a literal in the loop below, so the first one cannot be
    // reworded on its own.
    struct Case { const char* what; juce::String text; };
    // Sizes are read as signed 16-bit numbers, so ff ff is -1. The huge case claims 32767 x 32767
    // pixels, over 4 billion bytes in colour, from a record of five bytes. The last three cases
    // break the count or the dot in the text form before any zlib data is reached.
    const Case cases[] = {
        { "pixels cut short", zlib (block ({ 0, 2, 0, 2, 0, 1, 2, 3 })).toBase64Encoding() },
        { "header cut short", zlib (block ({ 0, 2 })).toBase64Encoding() },
        { "negative width", zlib (block ({ 0, 0xff, 0xff, 1, 0, 1, 2, 3, 4 })).toBase64Encoding() },
        { "huge size claimed by a tiny record", zlib (block ({ 0, 0xff, 0x7f, 0xff, 0x7f })).toBase64Encoding() },
        { "not zlib", juce::MemoryBlock ("garbage!", 8).toBase64Encoding() },
        { "absurd memory-block count", "99999999999.ABCD" },
        { "negative memory-block count", "-5.ABCD" },
        { "no dot", "ABCD" },
    };
    for (const auto& c : cases)
    {
        SxPropertySet set;
        setStringProperty (set, "i_data", c.text);
        EXPECT_TRUE (SxImageRgbaBytes::loadFromPropertySet (set, "i", false) == nullptr) << c.what;
        EXPECT_TRUE (SxImageAlphaByte::loadFromPropertySet (set, "i", false) == nullptr || std::string (c.what) == "pixels cut short") << c.what;
    }
}

TEST (ImageRecords, RawAndCompressedFormsRoundTrip)
{
    SxImageRgbaBytes image (5, 3);
    SxImageAlphaByte mask (5, 3);
    for (int i = 0; i < 15; ++i)
    {
        // The four bytes of each word differ from i = 1 on, so swapped channels would not pass as
        // equal.
        image.pixels[i] = 0x01020304u * (juce::uint32) i;
        mask.pixels[i] = (juce::uint8) (i * 17);
    }
    for (bool raw : { false, true })
    {
        SxPropertySet set;
        ASSERT_TRUE (image.saveToPropertySet (set, "c", raw));
        ASSERT_TRUE (mask.saveToPropertySet (set, "m", raw));
        EXPECT_EQ (set.containsKey ("c_width"), raw);
        const auto back = SxImageRgbaBytes::loadFromPropertySet (set, "c", raw);
        const auto maskBack = SxImageAlphaByte::loadFromPropertySet (set, "m", raw);
        ASSERT_TRUE (back != nullptr && maskBack != nullptr);
        ASSERT_EQ (back->width, 5);
        EXPECT_EQ (std::memcmp (back->pixels, image.pixels, 60), 0);
        EXPECT_EQ (std::memcmp (maskBack->pixels, mask.pixels, 15), 0);
    }
}

TEST (ImageRecords, ImagesBeyondTheSixteenBitSizesAreRefusedNotCorrupted)
{
    testsupport::FakeAppServices services;
    // 32768 is one more than a signed 16-bit number can hold. Each save has to fail before it
    // leaves an entry, a stream byte or a file behind.
    SxImageRgbaBytes wide (32768, 1);
    SxImageAlphaByte tall (1, 40000);
    SxPropertySet set;
    EXPECT_FALSE (wide.saveToPropertySet (set, "w", false));
    EXPECT_FALSE (tall.saveToPropertySet (set, "t", false));
    EXPECT_EQ (keysOf (set).size(), 0);
    juce::MemoryOutputStream out;
    EXPECT_FALSE (writeImageChunk (wide, out));
    EXPECT_EQ (out.getDataSize(), 0u);
    EXPECT_FALSE (wide.saveToTempFile ("wide.tmp"));
    EXPECT_FALSE (getTempImageFile ("wide.tmp").exists());

    // 32767 is the largest width that still fits. It is saved last because the set had to be empty
    // for the check above.
    SxImageRgbaBytes edge (32767, 1);
    EXPECT_TRUE (edge.saveToPropertySet (set, "e", false));
}

//==============================================================================
TEST (ImageRecords, TemporaryFileGoldenAndRoundTrip)
{
    // Supplies the application data folder in which temporary files are made, so it has to exist
    // before the first save.
    testsupport::FakeAppServices services;
    SxImageRgbaBytes image (2, 1);
    image.setPixel (0x44332211u, 0, 0);
    image.setPixel (0x88776655u, 1, 0);
    ASSERT_TRUE (image.saveToTempFile ("origBeforeEdit.tmp"));

    const auto file = services.getAppDataFolder().getChildFile ("origBeforeEdit.tmp");
    juce::MemoryBlock data;
    ASSERT_TRUE (file.loadFileAsData (data));
    // Four bytes of sizes, 2 and 1, then the two words with their low byte first: 12 bytes and no
    // order flag.
    EXPECT_EQ (data, block ({ 2, 0, 1, 0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88 }));

    SxImageRgbaBytes loaded;
    // The second argument asks for the file to be deleted after a successful load. Loading also
    // clears the image's name.
    ASSERT_TRUE (loaded.loadFromTempFile ("origBeforeEdit.tmp", true));
    EXPECT_EQ (loaded.name, "");
    EXPECT_EQ (loaded.getPixel (1, 0), 0x88776655u);
    EXPECT_FALSE (file.exists());
}

TEST (ImageRecords, MissingOrInconsistentTemporaryFilesLeaveNoPixels)
{
    testsupport::FakeAppServices services;
    const auto folder = services.getAppDataFolder();
    folder.getChildFile ("short").replaceWithData (block ({ 2, 0, 2, 0, 1, 2, 3 }).getData(), 7);
    folder.getChildFile ("negative").replaceWithData (block ({ 0xff, 0xff, 1, 0, 1, 2, 3, 4 }).getData(), 8);
    folder.getChildFile ("zero").replaceWithData (block ({ 0, 0, 1, 0 }).getData(), 4);

    for (auto name : { "absent", "short", "negative", "zero" })
    {
        // The image starts with pixels, to show that a failed load drops the old content and does
        // not leave it looking like the result.
        SxImageRgbaBytes image (3, 3);
        EXPECT_FALSE (image.loadFromTempFile (name, true)) << name;
        EXPECT_FALSE (image.hasPixels()) << name;
        EXPECT_TRUE (image.ownsPixels);
    }
    EXPECT_TRUE (folder.getChildFile ("short").exists()) << "a failed read deletes nothing";
    deleteTempImageFile ("short");
    EXPECT_FALSE (folder.getChildFile ("short").exists());
}

//==============================================================================
TEST (ImageRecords, ImageChunksRoundTripInBothLayouts)
{
    SxImageRgbaBytes image (3, 2);
    image.setPixel (0xa1b2c3d4u, 2, 1);

    juce::MemoryOutputStream out;
    ASSERT_TRUE (writeImageChunk (image, out));
    // Text written behind the chunk shows that the reader stops exactly at the chunk's end and
    // leaves the stream ready for the next item.
    out.writeString ("after");
    const auto data = out.getMemoryBlock();
    EXPECT_EQ (juce::String ((const char*) data.getData(), 4), "IMAG");

    juce::MemoryInputStream in (data, false);
    const auto back = readImageChunk (in, nullptr);
    ASSERT_TRUE (back != nullptr);
    EXPECT_EQ (back->getPixel (2, 1), 0xa1b2c3d4u);
    EXPECT_EQ (in.readString(), "after");

    // The older layout: a bare level-1 zlib record with no tag.
    const auto record = block ({ 0, 1, 0, 1, 0, 9, 8, 7, 6 });
    // Here the stream must keep its own copy, since the block returned by zlib() is gone after
    // this statement.
    juce::MemoryInputStream old (zlib (record, 1), true);
    const auto oldImage = readImageChunk (old, nullptr);
    ASSERT_TRUE (oldImage != nullptr);
    EXPECT_EQ (oldImage->getPixel (0, 0), 0x06070809u);

    // In the older layout a width of 0 ends the record and stands for an empty image. A tagged
    // chunk with width 0 gives null instead, as the next test shows.
    juce::MemoryInputStream oldZero (zlib (block ({ 0, 0, 0 }), 1), true);
    const auto empty = readImageChunk (oldZero, nullptr);
    ASSERT_TRUE (empty != nullptr);
    EXPECT_FALSE (empty->hasPixels());
}

TEST (ImageRecords, InconsistentImageChunksGiveNull)
{
    // Builds a tagged chunk whose length field can be wrong on purpose: declaredExtra is added to
    // the true compressed size, so 100 promises bytes that the stream lacks.
    auto chunk = [] (const juce::MemoryBlock& record, int declaredExtra)
    {
        const auto compressed = zlib (record, 1);
        juce::MemoryOutputStream out;
        out.write ("IMAG", 4);
        out.writeInt ((int) compressed.getSize() + declaredExtra);
        out << compressed;
        return out.getMemoryBlock();
    };
    struct Case { const char* what; juce::MemoryBlock data; };
    const Case cases[] = {
        { "width 0", chunk (block ({ 0, 0, 0, 1, 0 }), 0) },
        { "height 0", chunk (block ({ 0, 1, 0, 0, 0 }), 0) },
        { "length beyond the data", chunk (block ({ 0, 1, 0, 1, 0, 1, 2, 3, 4 }), 100) },
        { "pixels missing", chunk (block ({ 0, 2, 0, 1, 0, 1, 2, 3, 4 }), 0) },
        { "three bytes", block ({ 'I', 'M', 'A' }) },
        { "tag only", block ({ 'I', 'M', 'A', 'G' }) },
    };
    for (const auto& c : cases)
    {
        juce::MemoryInputStream in (c.data, false);
        EXPECT_TRUE (readImageChunk (in, nullptr) == nullptr) << c.what;
    }
}
