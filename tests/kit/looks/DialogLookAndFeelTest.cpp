/*
 * Draws an alert window and a file browser row with the dialog look and judges the result by
 * counting pixels. For the alert, the icon area given by the look's helper is compared with the
 * window and with the pixels really drawn there. For the row, the size and date columns must
 * contain enough bright pixels to be readable on a dark list. The pictures are also handed to the
 * screenshot helper.
 */
#include "KitTestHelpers.h"
#include "TestSupport.h"
#include "kit/looks/SxDialogLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
/** Pixels of the picture inside area that differ from the background colour. */
int pixelsNotOf (const juce::Image& picture, juce::Colour background, juce::Rectangle<int> area)
{
    int count = 0;
    const juce::Image::BitmapData data (picture, juce::Image::BitmapData::readOnly);
    // Clipping to the picture keeps the reads below within the bitmap, which does not check
    // coordinates itself in release builds. An area wholly outside gives 0.
    area = area.getIntersection (picture.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = data.getPixelColour (x, y);
            // The differences of the three channels are added up, so slight smoothing is ignored:
            // 10 in each channel makes 30 and does not count, 31 does. Alpha is left out.
            if (std::abs (c.getRed() - background.getRed()) + std::abs (c.getGreen() - background.getGreen())
                    + std::abs (c.getBlue() - background.getBlue()) > 30)
                ++count;
        }
    return count;
}
} // namespace

TEST (SxDialogLookAndFeel, TheWarningIconIsWholeInsideTheBoxAndLeftOfTheTitle)
{
    SxDialogLookAndFeel look;
    for (auto type : { juce::MessageBoxIconType::WarningIcon, juce::MessageBoxIconType::InfoIcon,
                       juce::MessageBoxIconType::QuestionIcon })
    {
        juce::AlertWindow alert ("Save Image?", "You have unsaved changes. Would you like to save?", type);
        alert.setLookAndFeel (&look);
        alert.addButton ("Yes", 1);
        alert.addButton ("No", 2);
        alert.addButton ("Cancel", 0);
        alert.setSize (alert.getWidth(), alert.getHeight()); // laid out by the framework
        ASSERT_GT (alert.getWidth(), 0);

        const auto picture = alert.createComponentSnapshot (alert.getLocalBounds());
        testsupport::saveScreenshot (picture, "alert-" + juce::String ((int) type));

        // The framework's text area: the text starts the icon column's width to the right of it.
        const juce::Rectangle<int> textArea (20, 20, alert.getWidth() - 40, 60);
        const auto icon = SxDialogLookAndFeel::alertIconArea (textArea).toNearestInt();
        // One pixel is taken off each side, so an icon that touches the window's border fails as
        // well.
        EXPECT_TRUE (alert.getLocalBounds().reduced (1).contains (icon)) << icon.toString();
        // Leaves at least 8 pixels between the icon and the point where the text begins.
        EXPECT_LE (icon.getRight(), textArea.getX() + SxDialogLookAndFeel::iconColumnWidth - 8);
        // Taking a quarter off each side leaves the middle of the icon, a quarter of its area.
        // More than an eighth must differ, which is half the pixels looked at: for 80 x 80, over
        // 800 of 1600.
        const auto background = alert.findColour (juce::AlertWindow::backgroundColourId);
        // The shape is drawn, opaque enough to stand out, where the helper says.
        EXPECT_GT (pixelsNotOf (picture, background, icon.reduced (icon.getWidth() / 4)), icon.getWidth() * icon.getHeight() / 8);
        // A component refers to its look and feel without owning it, so the link is cut before
        // either of them is destroyed.
        alert.setLookAndFeel (nullptr);
    }
}

TEST (SxDialogLookAndFeel, TheFileListShowsSizeAndDateInTheListsTextColour)
{
    SxDialogLookAndFeel look;
    juce::WildcardFileFilter filter ("*", "*", "all");
    juce::FileBrowserComponent browser (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                        juce::File(), &filter, nullptr);
    browser.setLookAndFeel (&look);
    auto* list = dynamic_cast<juce::DirectoryContentsDisplayComponent*> (browser.getDisplayComponent());
    ASSERT_NE (list, nullptr);
    // The display interface is not itself a component in JUCE, so a second cast is needed to reach
    // setColour().
    auto* listComponent = dynamic_cast<juce::Component*> (list);
    const auto background = juce::Colour (0xff263238);
    listComponent->setColour (juce::DirectoryContentsDisplayComponent::textColourId, juce::Colours::white);

    constexpr int width = 700, height = 22;
    juce::Image row (juce::Image::RGB, width, height, true);
    {
        // The graphics context lives in its own block so that drawing is finished before the
        // pixels are read.
        juce::Graphics g (row);
        g.fillAll (background);
        look.drawFileBrowserRow (g, width, height, juce::File ("/tmp/photo.jpg"), "photo.jpg", nullptr, "1.4 MB",
                                 "14 Dec 2026 18:20", false, false, 0, *list);
    }
    testsupport::saveScreenshot (row, "file-chooser-row");
    // Both columns are drawn bright on the dark list, not dark grey on dark.
    const juce::Rectangle<int> sizeColumn (width * 7 / 10, 0, width / 10, height);
    const juce::Rectangle<int> dateColumn (width * 8 / 10, 0, width / 5, height);
    const auto brightIn = [&] (juce::Rectangle<int> area)
    {
        int bright = 0;
        const juce::Image::BitmapData data (row, juce::Image::BitmapData::readOnly);
        // The background's strongest channel is 0x38, a brightness of about 0.22, so it stays far
        // below the 0.6 limit and only light text is counted.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (data.getPixelColour (x, y).getBrightness() > 0.6f)
                    ++bright;
        return bright;
    };
    const int brightInSize = brightIn (sizeColumn), brightInDate = brightIn (dateColumn);
    // The minimum counts are low because thin letters cover little of a column, and smoothed edges
    // may fall under the limit. The longer date has to reach more than the size.
    EXPECT_GT (brightInSize, 10);
    EXPECT_GT (brightInDate, 20);
    browser.setLookAndFeel (nullptr);
}
