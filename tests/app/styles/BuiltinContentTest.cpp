/*
 * Checks how the embedded styles and palettes reach the user's folders, and that what lands there
 * can be used. The fixture tests drive installEffectPresets through its two modes: with false it
 * writes everything only when the style folder is gone, with true it writes over the built-in
 * files whatever is there. Each run's report is compared with the files on disk. The last test
 * walks the resource tables themselves, loading and rendering each style and reading each palette.
 */
#include "TestSupport.h"
#include "app/styles/BuiltinContent.h"
#include "core/resources/EmbeddedResources.h"
#include "workspace/browser/StyleFiles.h"
#include "workspace/browser/StyleRendering.h"
#include "layers/stack/LayerTypeRegistry.h"
#include "workspace/colours/ColourFiles.h"

#include <gtest/gtest.h>

namespace bc = builtincontent;

namespace
{
// Leaves hidden files out, so a leftover temporary file shows up in countHidden and does not
// disturb this count.
int countFiles (const juce::File& folder)
{
    return folder.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*");
}

int countHidden (const juce::File& folder)
{
    return folder.getNumberOfChildFiles (juce::File::findFiles, ".*");
}

// The services member is built before a test body starts and destroyed after it ends, so the
// folder lookups in the tests fall within its lifetime.
class BuiltinContent : public ::testing::Test
{
protected:
    testsupport::FakeAppServices services;
};
} // namespace

TEST_F (BuiltinContent, FirstStartWritesStylesAndPalettesLaterStartsNothing)
{
    const auto styles = bc::getEffectPresetFolder(), palettes = bc::getColorPaletteFolder();
    // The tables count files, not styles: 36 entries are 18 pairs of a picture and a style, and 54
    // are 27 palette pairs.
    ASSERT_EQ (presetResourceTable.numEntries, 36);
    ASSERT_EQ (paletteResourceTable.numEntries, 54);

    auto first = bc::installEffectPresets (false);
    EXPECT_TRUE (first.ok()) << bc::describeFailures (first);
    EXPECT_EQ (first.filesWritten, 36 + 54);
    EXPECT_EQ (countFiles (styles), 36);
    EXPECT_EQ (countFiles (palettes), 54);
    EXPECT_EQ (countHidden (styles), 0);   // no temporary file left behind

    // A single deleted built-in file does not bring the install back.
    ASSERT_TRUE (styles.getChildFile ("Tone Blue.pre").deleteFile());
    // The folder still exists with 35 files in it, and that is enough for the install to write
    // nothing.
    EXPECT_EQ (bc::installEffectPresets (false).filesWritten, 0);
    EXPECT_EQ (countFiles (styles), 35);

    // Deleting the folder does.
    ASSERT_TRUE (styles.deleteRecursively());
    // The palette folder is still there, so this change shows that a missing style folder alone
    // rewrites both sets: 90 files, the changed palette among them.
    palettes.getChildFile ("Ultra Colors.cvz").replaceWithText ("changed");
    EXPECT_EQ (bc::installEffectPresets (false).filesWritten, 36 + 54);
    EXPECT_EQ (countFiles (styles), 36);
    EXPECT_NE (palettes.getChildFile ("Ultra Colors.cvz").loadFileAsString(), "changed");
}

TEST_F (BuiltinContent, RebuildOverwritesBuiltInsAndKeepsTheUsersOwn)
{
    const auto styles = bc::getEffectPresetFolder(), palettes = bc::getColorPaletteFolder();
    ASSERT_TRUE (bc::installEffectPresets (false).ok());
    // One file takes a built-in name and must be replaced; the two after it have names outside the
    // tables and must survive.
    styles.getChildFile ("Tone Sepia.pre").replaceWithText ("my own sepia");
    styles.getChildFile ("Mine.pre").replaceWithText ("mine");
    palettes.getChildFile ("My Palette.cvz").replaceWithText ("my palette");

    const auto report = bc::installEffectPresets (true);
    EXPECT_TRUE (report.ok());
    EXPECT_EQ (report.filesWritten, 36 + 54);
    const void* data = nullptr;
    int size = 0;
    // The embedded resource gives the expected length. The null check matters because size starts
    // at 0 and would otherwise be compared without a resource behind it.
    getPresetResource ("Tone Sepia.pre", data, size);
    ASSERT_NE (data, nullptr);
    EXPECT_EQ (styles.getChildFile ("Tone Sepia.pre").getSize(), (juce::int64) size);
    EXPECT_EQ (styles.getChildFile ("Mine.pre").loadFileAsString(), "mine");
    EXPECT_EQ (palettes.getChildFile ("My Palette.cvz").loadFileAsString(), "my palette");
}

TEST_F (BuiltinContent, FilesThatCannotBeWrittenAreReported)
{
    // A folder in the way of one style: that file fails, the rest are written.
    const auto styles = bc::getEffectPresetFolder();
    // The file put inside keeps the folder from being empty, so a plain non-recursive delete
    // cannot clear it out of the way.
    ASSERT_TRUE (styles.getChildFile ("Tone Gold.pre").createDirectory());
    styles.getChildFile ("Tone Gold.pre").getChildFile ("x").replaceWithText ("x");

    const auto report = bc::installEffectPresets (true);
    EXPECT_EQ (report.failures, juce::StringArray ("Tone Gold.pre"));
    // One failure does not end the run: 90 files less the blocked one leaves 89 written.
    EXPECT_EQ (report.filesWritten, 36 + 54 - 1);
    EXPECT_TRUE (bc::describeFailures (report).contains ("Tone Gold.pre"));
    EXPECT_EQ (countHidden (styles), 0);
}

TEST (BuiltinStyles, EveryStyleLoadsAndRendersAndEveryPaletteReads)
{
    LayerTypeRegistry layerTypes;
    addProductLayerTypes (layerTypes);
    // This test is not on the fixture, so it needs services of its own before the install asks for
    // its folders.
    testsupport::FakeAppServices services;
    ASSERT_TRUE (bc::installEffectPresets (true).ok());

    auto photo = makeSxRef<SxImageRgbaBytes> (96, 64);
    // Over 96 by 64 pixels x * 2 ends at 190 and y * 3 at 189, so neither value spills into the
    // neighbouring byte.
    for (int y = 0; y < photo->height; ++y)
        for (int x = 0; x < photo->width; ++x)
            photo->setPixel ((juce::uint32) ((x * 2) << 24 | (y * 3) << 16 | 128 << 8 | 0xff), x, y);

    // Entries come in pairs, picture first and style second, hence the step of two.
    for (int i = 0; i < presetResourceTable.numEntries; i += 2)
    {
        const juce::String picture (presetResourceTable.entries[i].name), style (presetResourceTable.entries[i + 1].name);
        SCOPED_TRACE (style.toStdString());
        ASSERT_TRUE (picture.endsWith (".jpg"));
        ASSERT_TRUE (style.endsWith (".pre"));
        auto thumbnail = getPresetImage (picture);
        ASSERT_NE (thumbnail, nullptr);
        EXPECT_EQ (thumbnail->width, 200);
        EXPECT_EQ (thumbnail->height, 200);

        const auto read = stylefiles::readStyleFile (bc::getEffectPresetFolder().getChildFile (style));
        ASSERT_TRUE (read.ok) << read.error;
        EXPECT_EQ (read.set.getValue ("ClassName1"), "CorvellaBaseEffect");
        // The last argument is the photo's width over 1024, here 0.09375.
        auto rendered = stylerendering::renderEffectStyle (layerTypes, read.set, *photo, 96.0f / 1024.0f);
        ASSERT_NE (rendered, nullptr);
        EXPECT_EQ (rendered->width, photo->width);
        EXPECT_EQ (rendered->height, photo->height);
    }

    for (int i = 0; i < paletteResourceTable.numEntries; i += 2)
    {
        const juce::String palette (paletteResourceTable.entries[i + 1].name);
        SCOPED_TRACE (palette.toStdString());
        ASSERT_TRUE (palette.endsWith (".cvz"));
        const auto file = bc::getColorPaletteFolder().getChildFile (palette);
        // This 27 counts what one palette file yields, not the rounds of the loop.
        EXPECT_EQ (palettefiles::readPalette (file).size(), 27u);
        EXPECT_TRUE (file.loadFileAsString().contains ("<key>totalColors</key>"));
    }
}
