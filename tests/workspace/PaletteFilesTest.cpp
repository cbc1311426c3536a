/*
 * Runs the palette functions through their whole path: colours become property-list text, text and
 * thumbnail are saved as a pair of files, and the files are listed and read back. The fixture
 * keeps fake app services alive around a test and offers a callback that fails if an overwrite
 * question comes up. Refused, cancelled and failed saves are told apart by their result value, and
 * a reader that meets damage answers with an empty list. One test also writes seed files for two
 * fuzz targets, so its output outlives the run.
 */
#include "HostileXml.h"
#include "FileSizeLimit.h"
#include "TestSupport.h"
#include "core/ImageFileLoading.h"
#include "core/SxPixelHelpers.h"
#include "core/SafeXml.h"
#include "core/SxPropertySet.h"
#include "platform/FolderListing.h"
#include "workspace/colours/ColourFiles.h"
#include "TimeBound.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace pf = palettefiles;
using pf::SaveResult;

namespace
{
// Builds opaque colours whose channels differ, so a swapped channel shows up in a comparison.
// Entry 2 is red 18, green 198, blue 10. Red wraps past 255 from entry 29 on (261 becomes 5), but
// green still falls by one per entry, so the lists used here hold no duplicates.
std::vector<juce::uint32> palette (int count)
{
    std::vector<juce::uint32> list;
    for (int i = 0; i < count; ++i)
        list.push_back (makeSxColour (255, (juce::uint8) (i * 9), (juce::uint8) (200 - i), (juce::uint8) (i * 5)));
    return list;
}

class PaletteFiles : public ::testing::Test
{
protected:
    testsupport::FakeAppServices services;
    // For saves that must not ask. ADD_FAILURE does not stop the test, so the callback still has
    // to return an answer, and false declines the overwrite.
    std::function<bool()> never = [] { ADD_FAILURE() << "asked to overwrite"; return false; };
};
} // namespace

TEST_F (PaletteFiles, TextIsThePropertyListWithCountsImagesAndUtf8Declaration)
{
    // Alpha is the first argument: 128 comes out as ColorAlpha0, and 1, 2, 3 as red, green and
    // blue.
    const auto text = pf::paletteText ({ makeSxColour (128, 1, 2, 3) });
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text;
    // Dropping spaces and line breaks makes the comparison independent of indentation. The
    // declaration is checked before this, because it has spaces of its own.
    const auto body = text.removeCharacters (" \r\n");
    EXPECT_TRUE (body.contains ("<plist><dict><key>totalColors</key><string>1</string>"
                                "<key>ColorRed0</key><string>1</string><key>ColorGreen0</key><string>2</string>"
                                "<key>ColorBlue0</key><string>3</string><key>ColorAlpha0</key><string>128</string>"
                                "<key>propertyImageCount</key><string>0</string>"
                                "<key>propertyAlphaImageCount</key><string>0</string></dict></plist>")) << body;
}

TEST_F (PaletteFiles, SaveWritesPaletteAndTwoHundredPixelThumbnailThatReadBack)
{
    const auto colours = palette (27);
    ASSERT_EQ (pf::savePalette ("Autumn", colours, never), SaveResult::saved);

    const auto file = pf::getFolder().getChildFile ("Autumn.cvz");
    // Compares the whole list, so count, order and all four channels have to survive the file.
    EXPECT_EQ (pf::readPalette (file), colours);

    auto thumbnail = loadImageFile (pf::getFolder().getChildFile ("Autumn.jpg").getFullPathName());
    // Stops here on a null picture, since the next lines read through the pointer.
    ASSERT_NE (thumbnail, nullptr);
    EXPECT_EQ (thumbnail->width, 200);
    EXPECT_EQ (thumbnail->height, 200);
    // No temporary file is left behind to be listed.
    EXPECT_EQ (platform::listFiles (pf::getFolder(), {}).size(), 2u);
}

TEST_F (PaletteFiles, ANameWithAnExtensionHasItReplaced)
{
    // The part from the dot on gives way to the two file extensions: "Sea.v2" becomes Sea.cvz and
    // Sea.jpg.
    ASSERT_EQ (pf::savePalette ("Sea.v2", palette (3), never), SaveResult::saved);
    EXPECT_TRUE (pf::getFolder().getChildFile ("Sea.cvz").existsAsFile());
    EXPECT_TRUE (pf::getFolder().getChildFile ("Sea.jpg").existsAsFile());
}

TEST_F (PaletteFiles, CancelOnOverwriteWritesNothingAndOkReplaces)
{
    ASSERT_EQ (pf::savePalette ("Mine", palette (2), never), SaveResult::saved);
    const auto file = pf::getFolder().getChildFile ("Mine.cvz");
    const auto thumb = pf::getFolder().getChildFile ("Mine.jpg");
    // The first palette has 2 colours and the later one 27, so a write that slipped through would
    // change this text.
    const auto before = file.loadFileAsString();
    const auto thumbBefore = thumb.getSize();

    int asked = 0;
    EXPECT_EQ (pf::savePalette ("Mine", palette (27), [&] { ++asked; return false; }), SaveResult::cancelled);
    // One question covers the palette and its thumbnail together.
    EXPECT_EQ (asked, 1);
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (thumb.getSize(), thumbBefore);

    EXPECT_EQ (pf::savePalette ("Mine", palette (27), [] { return true; }), SaveResult::saved);
    EXPECT_EQ (pf::readPalette (file), palette (27));
}

TEST_F (PaletteFiles, RefusesNamesThatLeaveTheFolder)
{
    // A double dot is refused even inside a name ("x..y"), while the single dot of "Sea.v2" above
    // is accepted.
    for (const juce::String name : { "", "   ", "../evil", "a/b", "a\\b", "..", ".hidden", "x..y" })
        EXPECT_EQ (pf::savePalette (name, palette (1), never), SaveResult::refusedName) << name;
    // This is where "../evil" would land if the name were joined to the folder unchecked.
    EXPECT_FALSE (pf::getFolder().getParentDirectory().getChildFile ("evil.cvz").exists());
}

TEST_F (PaletteFiles, WriteFailureIsReportedAndOldFilesStay)
{
    ASSERT_EQ (pf::savePalette ("Kept", palette (2), never), SaveResult::saved);
    const auto file = pf::getFolder().getChildFile ("Kept.cvz");
    const auto before = file.loadFileAsString();

    {
        // 16 bytes is less than the XML declaration alone, which takes 38, so the palette text
        // cannot be written in full. The callback agrees to the overwrite, so the result must come
        // from the write and not from a cancel.
        ScopedFileSizeLimit limit (16);
        EXPECT_EQ (pf::savePalette ("Kept", palette (5), [] { return true; }), SaveResult::writeFailed);
    }
    // Read after the limit's scope has closed. The old text must be whole, neither truncated nor
    // half replaced.
    EXPECT_EQ (file.loadFileAsString(), before);
}

TEST_F (PaletteFiles, ReaderDefaultsAndDamage)
{
    // Missing count gives 27, missing components 255.
    const auto defaults = pf::parsePaletteText ("<plist><dict><key>ColorRed0</key><string>7</string></dict></plist>");
    // Asserted before entries 0 and 26 are indexed.
    ASSERT_EQ (defaults.size(), 27u);
    // Red comes from the text; green, blue and alpha fall back to 255.
    EXPECT_EQ (defaults[0], makeSxColour (255, 7, 255, 255));
    EXPECT_EQ (defaults[26], 0xffffffffu);

    // A count that is present but out of range (99999999 or -3) refuses the whole palette. It is
    // neither clamped nor replaced by the default of 27.
    for (const char* bad : { "", "not xml", "<plist><dict><key>totalColors</key><string>99999999</string></dict></plist>",
                             "<plist><dict><key>totalColors</key><string>-3</string></dict></plist>",
                             "<plist>x<?pi?></plist>" })
        EXPECT_TRUE (pf::parsePaletteText (bad).empty()) << bad;

    const auto file = pf::getFolder().getChildFile ("bad.cvz");
    file.create();
    // The bytes C0 80 are an overlong encoding of zero, which UTF-8 forbids. The size passed below
    // leaves out the terminator, so the refusal cannot be due to a trailing zero byte.
    const char invalidUtf8[] = "<plist>\xC0\x80</plist>";
    file.replaceWithData (invalidUtf8, sizeof (invalidUtf8) - 1);
    EXPECT_TRUE (pf::readPalette (file).empty());
}

TEST_F (PaletteFiles, ListingSkipsMalformedNamesAndOtherFiles)
{
    ASSERT_EQ (pf::savePalette ("One", palette (1), never), SaveResult::saved);
    pf::getFolder().getChildFile ("notes.txt").create();
    // The malformed name is kept as raw bytes and given straight to open(), so no string
    // conversion can repair or reject it on the way to the file system.
    const auto raw = pf::getFolder().getFullPathName().toStdString() + "/bad\xC0\x80.cvz";
    const int fd = ::open (raw.c_str(), O_CREAT | O_WRONLY, 0600);
    // Without this check the listing could pass simply because the malformed file was never made.
    ASSERT_GE (fd, 0);
    ::close (fd);

    const auto files = pf::listPaletteFiles();
    // The folder now also holds One.jpg, notes.txt and the malformed name; none of them may be
    // listed.
    ASSERT_EQ (files.size(), 1u);
    EXPECT_EQ (files[0].getFileName(), "One.cvz");
}

// Writes the seed corpus of fuzz/PaletteFuzz.
TEST_F (PaletteFiles, WriteFuzzSeeds)
{
    const auto folder = testsupport::fuzzSeedFolder ("PaletteFuzz");
    ASSERT_TRUE (folder.isDirectory());
    // Writes one selector byte followed by the UTF-8 text without its terminator. The selector
    // tells the fuzz target which form follows, so 0, 1 and 2 below must stay in step with the
    // targets.
    const auto seed = [&folder] (const juce::String& name, char selector, const juce::String& text)
    {
        juce::MemoryBlock content (&selector, 1);
        content.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
        EXPECT_TRUE (folder.getChildFile (name).replaceWithData (content.getData(), content.getSize()));
    };

    // The project form and the history file hold the list as written by the history itself.
    SxPropertySet project;
    writeColourList (project, palette (40));
    SxPropertyValues history;
    writeColourList (history, palette (27));

    seed ("palette.cvz", 0, pf::paletteText (palette (27)));
    seed ("project.xml", 1, project.createXml()->toString());
    seed ("history.plist", 2, writePropertiesXml (history));

    // fuzz/PaletteRoundTripFuzz reads the same three forms with the same selector.
    for (const auto& name : { "palette.cvz", "project.xml", "history.plist" })
    {
        // Whole files are copied, so the selector byte goes along with the text.
        const auto roundTrip = testsupport::fuzzSeedFolder ("PaletteRoundTripFuzz");
        EXPECT_TRUE (folder.getChildFile (name).copyFileTo (roundTrip.getChildFile (name)));
    }
}

// Palettes come from downloads and other people's folders.
TEST_F (PaletteFiles, HostileXmlIsRefusedQuickly)
{
    for (const auto& input : testsupport::hostileXmlInputs())
    {
        // The one well-formed input (only a value in it is hostile) reads as the default palette of 27.
        const size_t expected = parseXmlText (input.text) != nullptr ? 27 : 0;
        // Started after the parse that decides the expected size, so that parse counts towards
        // neither the time nor the nodes.
        const testsupport::ThreadProcessorClock processorTime;
        const auto nodes = testsupport::xmlNodesReadDuring ([&] {
            EXPECT_EQ (pf::parsePaletteText (input.text).size(), expected) << input.fileName;
            // The same input is stored under its file name in the regression folder, so the text
            // reader and the file reader must agree on it.
            EXPECT_EQ (pf::readPalette (testsupport::fuzzRegressionFolder().getChildFile (input.fileName)).size(), expected) << input.fileName;
        });
        // The text and the file are each read at most once, nothing in them expanded.
        EXPECT_LE (nodes, 2 * input.nodesReadOnce) << input.fileName << ": XML nodes read";
        // Measures processor time of this thread and not elapsed time, so a busy machine does not
        // use up the allowance.
        EXPECT_SECONDS_LT (processorTime.seconds(), testsupport::hostileXmlSecondsAllowed) << input.fileName;
    }
}
