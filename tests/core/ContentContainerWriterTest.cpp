/*
 * Checks the container format from the writing side by taking the written bytes apart without the
 * container reader. The file is an 8-byte index offset, the item bytes, an 8-byte index length and
 * then the index, a counted run of zero-terminated name and value strings. The byte-scrambling
 * helper is tested first, because the layout test uses it to undo the item bytes of version 1.
 */
#include "core/ContentContainer.h"
#include "core/ContentContainerWriter.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock bytesOf (const char* text) { return juce::MemoryBlock (text, strlen (text)); }

// Reads a little-endian number at any offset, aligned or not; the index length, for example, is
// read at offset 13. The caller must make sure that 8 bytes follow the offset, since nothing is
// checked here.
juce::int64 readInt64At (const juce::MemoryBlock& block, size_t offset)
{
    return (juce::int64) juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (block.getData()) + offset);
}
} // namespace

TEST (XorBytes, VectorStepsEqualTheByteLoopForEveryLength)
{
    // Lengths from 0 to 100 cover the empty case, runs too short for a vector step, and long runs
    // with different remainders.
    for (size_t length = 0; length <= 100; ++length)
    {
        // The three extra bytes are guards, one before the range and two after it. Whole vectors
        // are compared, so a write outside the range shows up as well.
        std::vector<juce::uint8> data (length + 3), expected;
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = (juce::uint8) (i * 37 + 11);
        expected = data;
        for (size_t i = 1; i <= length; ++i)
            expected[i] ^= contentScrambleKey;

        xorBytes (contentScrambleKey, data.data() + 1, length); // unaligned start
        EXPECT_EQ (data, expected) << "length " << length;
        // Applying the same key a second time must bring back the original bytes, which is why one
        // function serves for both writing and reading.
        xorBytes (contentScrambleKey, data.data() + 1, length);
        for (size_t i = 1; i <= length; ++i)
            expected[i] ^= contentScrambleKey;
        EXPECT_EQ (data, expected) << "its own inverse, length " << length;
    }
}

TEST (ContentContainerWriter, LaysOutHeaderItemsAndIndexAsStored)
{
    for (int version : { 0, 1 })
    {
        ContentContainerWriter writer;
        writer.setVersion (version);
        writer.addItem ("Papers", "a\\paper.jpg", bytesOf ("PAPER"));
        auto file = writer.build();
        ASSERT_GT (file.getSize(), 8u);

        const auto indexOffset = readInt64At (file, 0);
        EXPECT_EQ (indexOffset, 8 + 5);
        juce::MemoryBlock item (static_cast<const char*> (file.getData()) + 8, 5);
        // Only the items are scrambled. The offset, the length and the index are read as plain
        // bytes in both versions below.
        if (version > 0)
            xorBytes (contentScrambleKey, item.getData(), item.getSize());
        EXPECT_EQ (item, bytesOf ("PAPER"));

        const auto indexLength = readInt64At (file, (size_t) indexOffset);
        // Nothing may follow the index: 13 + 8 + its length is the whole file.
        EXPECT_EQ ((juce::int64) file.getSize(), indexOffset + 8 + indexLength);

        // The last argument stops the stream from copying the data, so "file" has to outlive it.
        juce::MemoryInputStream index (static_cast<const char*> (file.getData()) + indexOffset + 8, (size_t) indexLength, false);
        // Two pairs are expected, the version number and the one group.
        EXPECT_EQ (index.readInt(), 2);
        EXPECT_EQ (index.readString(), "binaryFileVersion");
        EXPECT_EQ (index.readString(), juce::String (version));
        EXPECT_EQ (index.readString(), "Papers");
        auto xml = juce::parseXML (index.readString());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "plist");
        auto* dict = xml->getFirstChildElement();
        ASSERT_NE (dict, nullptr);
        juce::StringArray texts;
        for (auto* e : dict->getChildIterator())
            texts.add (e->getAllSubText());
        // Keys and values alternate in the dictionary. Location0 is 8 because locations count from
        // the start of the file, not from the first item.
        EXPECT_EQ (texts.joinIntoString ("|"), "Count|1|Name0|a\\paper.jpg|Location0|8|Size0|5|propertyImageCount|0|propertyAlphaImageCount|0");
    }
}

TEST (ContentContainerWriter, WritesOptionsAfterTheirGroupAndReplacesTheTarget)
{
    testsupport::TempFolder folder;
    auto target = folder.file ("CorvellaPro.bin");
    // The target exists beforehand, so the write has to replace a file and not merely create one.
    ASSERT_TRUE (target.replaceWithText ("old"));

    ContentContainerWriter writer;
    writer.addItem ("Overlays", "grunge-02.png", bytesOf ("x"));
    writer.setOptions ("Overlays", "colour red");
    ASSERT_TRUE (writer.writeTo (target).wasOk());

    juce::MemoryBlock file;
    ASSERT_TRUE (target.loadFileAsData (file));
    const auto indexOffset = readInt64At (file, 0);
    juce::MemoryInputStream index (static_cast<const char*> (file.getData()) + indexOffset + 8,
                                   file.getSize() - (size_t) indexOffset - 8, false);
    // The pairs are the version, the group and the group's options. The order matters to the reads
    // below, which skip the version's name and value and later the group's item list.
    EXPECT_EQ (index.readInt(), 3);
    index.readString(); index.readString();
    EXPECT_EQ (index.readString(), "Overlays");
    index.readString();
    EXPECT_EQ (index.readString(), "Overlays_optionData");
    EXPECT_EQ (index.readString(), "colour red");
    EXPECT_EQ (folder.path().getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file left";
}
