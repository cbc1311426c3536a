// The product's own generated resources (resources/), as compiled into the tables.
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
        tokens.removeEmptyStrings();
        entries.push_back ({ tokens[0], tokens[1].getIntValue(), tokens[2].getIntValue() });
    }
    return entries;
}

/** More than one distinct pixel: a picture that is all one colour is a placeholder. */
bool hasContent (const SxImageRgbaBytes& image)
{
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
    ASSERT_GT (manifest.size(), 150u);
    // The manifest's images, then the application icon that the alerts show by name.
    ASSERT_EQ (uiResourceTable.numEntries, (int) manifest.size() + 1);
    EXPECT_STREQ (uiResourceTable.entries[0].name, "ui_arrow-right");
    for (size_t i = 0; i < manifest.size(); ++i)
    {
        const auto& expected = manifest[i];
        EXPECT_EQ (juce::String (uiResourceTable.entries[i].name), expected.name);
        auto image = getUiImage (expected.name);
        ASSERT_TRUE (image) << expected.name;
        EXPECT_EQ (image->width, expected.width) << expected.name;
        EXPECT_EQ (image->height, expected.height) << expected.name;
        EXPECT_TRUE (hasContent (*image)) << expected.name << " is blank";
    }
}

TEST (ProductResources, SizesTheWidgetLayoutsDependOn)
{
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
    EXPECT_NEAR (mean, 127.0, 6.0);

    int size = 0;
    const void* icon = getNamedResource ("icon_png", size);
    ASSERT_NE (icon, nullptr);
    EXPECT_GT (size, 0);
}

TEST (ProductResources, RegistryHoldsInterfaceImagesThenWizardPagesThenGrain)
{
    const auto& registry = getResourceRegistry();
    ASSERT_EQ (registry.getNumEntries(), uiResourceTable.numEntries + 4 + 1);
    EXPECT_EQ (registry.names[0], "ui_arrow-right");
    EXPECT_EQ (registry.names[uiResourceTable.numEntries], "corvellaWizardPage_01");
    EXPECT_EQ (registry.names[registry.getNumEntries() - 1], "VintageGrain");
    EXPECT_TRUE (registry.getImage ("UI_ARROW-RIGHT"));
    EXPECT_FALSE (registry.getImage ("Skin Tone Olive.jpg"));
}
