// The product's own generated resources (resources/), as compiled into the tables.
#include "core/ContentContainer.h"
#include "core/SxPropertySet.h"
#include "core/resources/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
struct ManifestEntry
{
    juce::String name;
    int width, height;
};

// Reads the manifest in file order, skipping blank lines and those starting with #. The order
// matters, as the caller matches entry i with table entry i. A file that can't be read gives an
// empty list, which the caller's size check catches.
std::vector<ManifestEntry> readUiManifest()
{
    juce::StringArray lines;
    juce::File (CORVELLA_UI_MANIFEST).readLines (lines);
    std::vector<ManifestEntry> entries;
    for (auto& line : lines)
    {
        if (line.trim().isEmpty() || line.trim().startsWithChar ('#'))
            continue;
        auto tokens = juce::StringArray::fromTokens (line, " \t", "");
        // Columns may be lined up with several spaces or tabs; the empty tokens between them would
        // otherwise push the width and height to later positions.
        tokens.removeEmptyStrings();
        entries.push_back ({ tokens[0], tokens[1].getIntValue(), tokens[2].getIntValue() });
    }
    return entries;
}

/** More than one distinct pixel: a picture that is all one colour is a placeholder. */
bool hasContent (const SxImageRgbaBytes& image)
{
    // Both loops stop at the second distinct value, so a normal picture costs a few pixels and
    // only a flat one is read to the end. An image without pixels counts as blank.
    std::set<juce::uint32> seen;
    for (int y = 0; y < image.height && seen.size() < 2; ++y)
    {
        const auto* row = image.getLineWords (y);
        for (int x = 0; x < image.width && seen.size() < 2; ++x)
            seen.insert (row[x]);
    }
    return seen.size() > 1;
}
} // namespace

TEST (ProductResources, EveryInterfaceImageOfTheManifestDecodesAtItsSizeInManifestOrder)
{
    const auto manifest = readUiManifest();
    // The manifest is read whole: its first and last lines, with their sizes.
    ASSERT_GE (manifest.size(), 2u);
    EXPECT_EQ (manifest.front().name, "ui_arrow-right");
    EXPECT_EQ (manifest.front().width, 82);
    EXPECT_EQ (manifest.front().height, 60);
    EXPECT_EQ (manifest.back().name, "BackgroundTile");
    EXPECT_EQ (manifest.back().width, 64);
    // The manifest's images, then the application icon that the alerts show by name.
    ASSERT_EQ (uiResourceTable.numEntries, (int) manifest.size() + 1);
    EXPECT_STREQ (uiResourceTable.entries[0].name, "ui_arrow-right");
    for (size_t i = 0; i < manifest.size(); ++i)
    {
        const auto& expected = manifest[i];
        EXPECT_EQ (juce::String (uiResourceTable.entries[i].name), expected.name);
        auto image = getUiImage (expected.name);
        // A missing image must end the test here because the following lines read through the
        // pointer; a wrong size is only recorded and the loop goes on.
        ASSERT_TRUE (image) << expected.name;
        EXPECT_EQ (image->width, expected.width) << expected.name;
        EXPECT_EQ (image->height, expected.height) << expected.name;
        EXPECT_TRUE (hasContent (*image)) << expected.name << " is blank";
    }
}

TEST (ProductResources, SizesTheWidgetLayoutsDependOn)
{
    // Sizes are in pixels and must match exactly. Regenerating one of these pictures at another
    // size has to go with a change to the layout that uses it, and to this table.
    struct Case { const char* name; int width, height; };
    for (auto c : { Case { "Button_Cyan_Left", 12, 54 }, Case { "Button_Cyan_Center_Active", 12, 54 },
                    Case { "ui_slider_thumb_phone", 38, 38 }, Case { "ui_slider-thumb", 46, 46 },
                    Case { "activity-window2", 472, 338 }, Case { "swipe_dot_normal", 15, 15 }, Case { "swipe_dot_active", 15, 15 },
                    Case { "breaker-bar", 2, 35 }, Case { "breaker-bar_share", 294, 2 }, Case { "butn_blu-dialog-r", 194, 62 },
                    Case { "butn_blu-dialog-r-down", 194, 62 }, Case { "butn_blk-dialog-r", 194, 62 },
                    Case { "ShareTableButton_Down", 516, 72 }, Case { "box_big_drag_here", 116, 116 }, Case { "butn_close", 46, 46 },
                    Case { "Activity_Indicator", 130, 130 }, Case { "Activity_Indicator_Still", 130, 130 }, Case { "icon_png", 1024, 1024 } })
    {
        auto image = getUiImage (c.name);
        ASSERT_TRUE (image) << c.name;
        EXPECT_EQ (image->width, c.width) << c.name;
        EXPECT_EQ (image->height, c.height) << c.name;
    }
}

TEST (ProductResources, WizardPagesGrainAndIcon)
{
    ASSERT_EQ (wizardResourceTable.numEntries, 4);
    for (int i = 0; i < 4; ++i)
    {
        // The zero is part of the text, so index 0 gives a name ending in _01 and index 3 one
        // ending in _04; the table must hold the pages in that order.
        const auto name = "corvellaWizardPage_0" + juce::String (i + 1);
        EXPECT_EQ (juce::String (wizardResourceTable.entries[i].name), name);
        auto page = getWizardImage (name);
        ASSERT_TRUE (page) << name;
        EXPECT_EQ (page->width, 1360);
        EXPECT_EQ (page->height, 954);
        EXPECT_TRUE (hasContent (*page));
    }

    ASSERT_EQ (grainResourceTable.numEntries, 1);
    auto grain = getGrainAlphaImage ("VintageGrain");
    ASSERT_TRUE (grain);
    // Film grain is noise about mid-grey (127 is neutral where the effects apply it).
    long long sum = 0;
    for (int y = 0; y < grain->height; ++y)
    {
        const auto* row = grain->getLine (y);
        for (int x = 0; x < grain->width; ++x)
            sum += row[x];
    }
    const double mean = (double) sum / ((double) grain->width * grain->height);
    // The mean may lie from 121 to 133. A drift beyond that would make the grain lighten or darken
    // a picture as a whole.
    EXPECT_NEAR (mean, 127.0, 6.0);

    int size = 0;
    // The call reports the byte count through its second argument, so both the pointer and the
    // size are checked.
    const void* icon = getNamedResource ("icon_png", size);
    ASSERT_NE (icon, nullptr);
    EXPECT_GT (size, 0);
}

TEST (ProductResources, RegistryHoldsInterfaceImagesThenWizardPagesThenGrain)
{
    const auto& registry = getResourceRegistry();
    // With n interface entries, the wizard pages take indices n to n + 3 and the grain n + 4, the
    // last one. The checks below look at the first name of the first two groups and at the end.
    ASSERT_EQ (registry.getNumEntries(), uiResourceTable.numEntries + 4 + 1);
    EXPECT_EQ (registry.names[0], "ui_arrow-right");
    EXPECT_EQ (registry.names[uiResourceTable.numEntries], "corvellaWizardPage_01");
    EXPECT_EQ (registry.names[registry.getNumEntries() - 1], "VintageGrain");
    // Names are found whatever their case. The palette thumbnail on the next line has a table of
    // its own and must not be found here.
    EXPECT_TRUE (registry.getImage ("UI_ARROW-RIGHT"));
    EXPECT_FALSE (registry.getImage ("Skin Tone Olive.jpg"));
}

TEST (ProductResources, EveryPaletteParsesWithTwentySevenColoursAfterItsThumbnail)
{
    // The order is that of the table, not just a set of names: name i is expected at entries 2 * i
    // and 2 * i + 1. A new palette has to be inserted here at the same place.
    const juce::StringArray names { "Eye Brwn Green Blue", "Hair Brown Blonde", "Hair Red Black Grey", "Romantic Gardens",
                                    "Romantic Seascapes", "Season Autumn Deep", "Season Autumn Soft", "Season Autumn Warm",
                                    "Season Spring Clear", "Season Spring Light", "Season Spring Warm", "Season Summer Cool",
                                    "Season Summer Light", "Season Summer Soft", "Season Winter Clear", "Season Winter Cool",
                                    "Season Winter Deep", "Skin Tone Asian", "Skin Tone Black Cool", "Skin Tone Black Warm",
                                    "Skin Tone Bronze Red", "Skin Tone Brown", "Skin Tone Caucasian", "Skin Tone Gold",
                                    "Skin Tone Olive", "Skin Tone Warm-Cool", "Ultra Colors" };
    // Each palette has a thumbnail followed by its colour file, so 27 names need 54 entries. That
    // there are also 27 colours in a palette is a separate number.
    ASSERT_EQ (paletteResourceTable.numEntries, 2 * names.size());
    for (int i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ (juce::String (paletteResourceTable.entries[2 * i].name), names[i] + ".jpg");
        EXPECT_EQ (juce::String (paletteResourceTable.entries[2 * i + 1].name), names[i] + ".cvz");

        auto thumbnail = getPaletteImage (names[i] + ".jpg");
        ASSERT_TRUE (thumbnail) << names[i];
        EXPECT_EQ (thumbnail->width, 200);
        EXPECT_EQ (thumbnail->height, 200);

        const auto& entry = paletteResourceTable.entries[2 * i + 1];
        // The bytes are checked as UTF-8 first, with their explicit length, so that a damaged file
        // fails here and not as a puzzling parse error.
        ASSERT_TRUE (juce::CharPointer_UTF8::isValidString ((const char*) entry.data, entry.size));
        auto xml = juce::parseXML (juce::String::fromUTF8 ((const char*) entry.data, entry.size));
        ASSERT_NE (xml, nullptr) << names[i];
        EXPECT_TRUE (xml->hasTagName ("plist"));
        SxPropertySet set;
        set.restoreFromXml (*xml);
        ASSERT_EQ (set.getIntValue ("totalColors"), 27) << names[i];
        std::set<juce::String> distinct;
        for (int c = 0; c < 27; ++c)
        {
            const auto index = juce::String (c);
            // The default of -1 can't be mistaken for a stored alpha, so a missing key fails just
            // as a translucent colour does.
            EXPECT_EQ (set.getIntValue ("ColorAlpha" + index, -1), 255);
            // The commas keep the channels apart: without them 1, 23, 4 and 12, 3, 4 would both
            // read 1234 and count as one colour.
            distinct.insert (set.getValue ("ColorRed" + index) + "," + set.getValue ("ColorGreen" + index) + "," + set.getValue ("ColorBlue" + index));
        }
        EXPECT_EQ (distinct.size(), 27u) << names[i] << " repeats colours";
    }
}

TEST (ProductResources, ContentContainerHoldsEveryItemTheEffectsName)
{
    // The folder is a process-wide setting, so the content tests set it first and clear it at
    // their end.
    setContentContainerFolder (juce::File (CORVELLA_CONTENT_FOLDER));
    ASSERT_TRUE (loadContentIndex());

    // minSide is the least length of the shorter side, so a picture may be replaced by a larger
    // one without touching this table.
    struct Case { const char* group; const char* name; int minSide; };
    for (auto c : { Case { "Overlays", "grunge-02", 1200 }, Case { "Thumbnail_Overlays", "grunge-02", 64 },
                    Case { "Papers", "SketchPaper_t", 256 }, Case { "Papers", "Grain", 256 }, Case { "Papers", "limestone_t", 256 },
                    Case { "Papers", "Canvas_Large_t", 256 }, Case { "Papers", "paper", 1200 }, Case { "Papers", "WaterColor_Fine_t", 256 },
                    Case { "Oil_Effect_General", "Canvas", 256 }, Case { "Generic_Shared_Content", "Newsprint_t", 256 },
                    Case { "Generic_Shared_Content", "Fibers", 256 }, Case { "General_Lavisto_Content", "GenNoise_t", 256 },
                    Case { "General_Lavisto_Content", "GrainF_t", 128 } })
    {
        auto image = loadContentAlphaImage (c.group, c.name);
        ASSERT_TRUE (image) << c.group << "/" << c.name;
        EXPECT_GE (juce::jmin (image->width, image->height), c.minSide) << c.name;
    }

    // The background effect picks a name among the thumbnails and loads it from the overlays.
    const auto thumbnails = getContentItemNames ("Thumbnail_Overlays", false);
    ASSERT_GE (thumbnails.size(), 2);
    // The lists must agree in order as well as in names. An overlay without a thumbnail, or the
    // reverse, fails here.
    EXPECT_EQ (getContentItemNames ("Overlays", false), thumbnails);
    for (auto& name : thumbnails)
        EXPECT_TRUE (loadContentAlphaImage ("Overlays", name)) << name;
    setContentContainerFolder ({});
}

TEST (ProductResources, TiledPapersRepeatWithoutSeams)
{
    setContentContainerFolder (juce::File (CORVELLA_CONTENT_FOLDER));
    // Across the wrap the step from the last column to the first is no larger than
    // a typical step inside the picture; a seam would stand far above it.
    for (auto name : { "SketchPaper_t", "Grain", "limestone_t", "Canvas_Large_t", "WaterColor_Fine_t" })
    {
        auto paper = loadContentAlphaImage ("Papers", name);
        ASSERT_TRUE (paper) << name;
        // Both sums take one step per row: across from the last column to the first, inside
        // between the two middle columns. Bytes are subtracted as ints, so a falling step is
        // negative until std::abs.
        double inside = 0.0, across = 0.0;
        for (int y = 0; y < paper->height; ++y)
        {
            const auto* row = paper->getLine (y);
            across += std::abs (row[0] - row[paper->width - 1]);
            inside += std::abs (row[paper->width / 2] - row[paper->width / 2 - 1]);
        }
        // The limit is 1.6 times the inner sum plus one grey level per row. For 256 rows with an
        // inner step of 10 that is 2560 * 1.6 + 256 = 4352, or 17 a row. The added height leaves
        // room for very smooth papers, whose inner sum is near zero.
        EXPECT_LT (across, inside * 1.6 + paper->height) << name;
    }
    setContentContainerFolder ({});
}

TEST (ProductResources, MediaTextureVariantsAreDistinctTiledTextures)
{
    setContentContainerFolder (juce::File (CORVELLA_CONTENT_FOLDER));
    // The numbers 1 to 4 are appended to each prefix, giving names such as Gouche1 and Realism-4.
    for (auto prefix : { "Gouche", "Realism-" })
    {
        std::vector<std::vector<juce::uint8>> variants;
        for (int n = 1; n <= 4; ++n)
        {
            const auto name = prefix + juce::String (n);
            auto texture = loadContentAlphaImage ("General_Lavisto_Content", name);
            ASSERT_TRUE (texture) << name;
            EXPECT_GE (juce::jmin (texture->width, texture->height), 256) << name;
            // Real relief, not a flat placeholder: a good spread of greys, and no seam at the wrap.
            double sum = 0.0, squares = 0.0, inside = 0.0, across = 0.0;
            const double count = (double) texture->width * texture->height;
            for (int y = 0; y < texture->height; ++y)
            {
                const auto* row = texture->getLine (y);
                for (int x = 0; x < texture->width; ++x)
                {
                    sum += row[x];
                    squares += (double) row[x] * row[x];
                }
                across += std::abs (row[0] - row[texture->width - 1]);
                inside += std::abs (row[texture->width / 2] - row[texture->width / 2 - 1]);
            }
            // The standard deviation is the root of the mean square less the squared mean. Half
            // the pixels at 100 and half at 130 give sqrt(13450 - 13225) = 15 and pass; 100 and
            // 120 give 10 and fail.
            EXPECT_GT (std::sqrt (squares / count - (sum / count) * (sum / count)), 12.0) << name;
            EXPECT_LT (across, inside * 1.6 + texture->height) << name;
            // Keeps a copy because the texture's handle ends with this iteration. It takes width *
            // height bytes in one run, which relies on rows that follow one another without
            // padding.
            variants.emplace_back (texture->pixels, texture->pixels + (size_t) count);
        }
        // Variants 2 to 4 are each compared with the first, not with one another. Index i holds
        // variant i + 1, which is the number the message prints.
        for (size_t i = 1; i < variants.size(); ++i)
            EXPECT_NE (variants[i], variants[0]) << prefix << i + 1;
    }
    setContentContainerFolder ({});
}
