// A photographer's first session, driven only by X input through xdotool: the
// real program on the runner's display with a fresh home, a sideways camera
// JPEG given on the command line, the start-up tips clicked away, the first
// black-and-white style clicked in the style browser, Ctrl+S and a path typed
// into the save dialog. The saved file is then read back.
//
// The program is watched through screen captures of its window, so every step
// waits for what a person would see instead of for a fixed time.

#include "EndToEndSession.h"
#include "ImageFormatTestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <functional>
#include <iostream>
#include <optional>

using testsupport::TempFolder;
using namespace endtoend;

namespace
{
// The picture as the camera stored it: landscape, with Exif orientation 6
// (turn a quarter clockwise to show it), in strong colours: bright yellow
// above, dark blue below, so upright it is bright on the right.
constexpr int storedWidth = 120, storedHeight = 80, inputDpi = 300;

// The browser is at most this high: the picture is above it.
constexpr int largestBrowserHeight = 170;

/** The thumbnail selection frame (white, then turquoise inside) at the first
    thumbnail's left edge, x = 5. */
bool showsSelectionFrameLeftOf (const Capture& c, int y)
{
    for (int x = 5; x < 12 && x < c.width; ++x)
        if (const auto p = c.at (x, y); p.g > p.r + 60 && p.b > p.r + 60)
            return true;
    return false;
}

/** The camera's file: RGB pixels stored landscape, Exif orientation 6 and 300 dpi. */
juce::MemoryBlock sidewaysCameraJpeg()
{
    juce::Image stored (juce::Image::RGB, storedWidth, storedHeight, false);
    const juce::Colour brightYellow (255, 220, 0), darkBlue (10, 30, 170);
    for (int y = 0; y < storedHeight; ++y)
        for (int x = 0; x < storedWidth; ++x)
            stored.setPixelAt (x, y, y < storedHeight / 2 ? brightYellow : darkBlue);
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.95f);
    const auto plain = formattest::encode (jpeg, stored);
    return formattest::withSegmentsAfterSoi (
        plain, { { 0xe1, formattest::makeExifPayload (false, 6, inputDpi, 1) } });
}

/** One IFD0 entry of a JPEG's Exif segment: a SHORT's value, or a RATIONAL's
    quotient; -1 when the segment or the tag is missing. */
double exifValue (const juce::MemoryBlock& jpeg, int tag)
{
    for (const auto& segment : formattest::listSegments (jpeg))
    {
        const auto& d = segment.data;
        if (segment.marker != 0xe1 || d.size() < 14 || std::memcmp (d.data(), "Exif\0\0", 6) != 0)
            continue;
        const uint8_t* tiff = d.data() + 6;
        const size_t size = d.size() - 6;
        const bool big = tiff[0] == 'M';
        auto u16 = [&] (size_t at) -> uint32_t { return at + 2 > size ? 0 : big ? (uint32_t) (tiff[at] << 8 | tiff[at + 1]) : (uint32_t) (tiff[at + 1] << 8 | tiff[at]); };
        auto u32 = [&] (size_t at) -> uint32_t { return big ? (u16 (at) << 16 | u16 (at + 2)) : (u16 (at + 2) << 16 | u16 (at)); };
        const size_t ifd = u32 (4);
        const uint32_t entries = u16 (ifd);
        for (uint32_t i = 0; i < entries; ++i)
        {
            const size_t entry = ifd + 2 + i * 12;
            if (u16 (entry) != (uint32_t) tag)
                continue;
            if (u16 (entry + 2) == 3)
                return u16 (entry + 8);
            const size_t value = u32 (entry + 8);
            return u32 (value + 4) == 0 ? -1 : (double) u32 (value) / u32 (value + 4);
        }
    }
    return -1;
}

/** The JFIF segment's density in dots per inch (x, y); empty without one in inches. */
std::optional<std::pair<int, int>> jfifDpi (const juce::MemoryBlock& jpeg)
{
    for (const auto& segment : formattest::listSegments (jpeg))
    {
        const auto& d = segment.data;
        if (segment.marker == 0xe0 && d.size() >= 12 && std::memcmp (d.data(), "JFIF\0", 5) == 0 && d[7] == 1)
            return std::make_pair (d[8] << 8 | d[9], d[10] << 8 | d[11]);
    }
    return {};
}

} // namespace

TEST (EndToEnd, ASidewaysCameraJpegSavedInTheFirstBlackAndWhiteStyleIsUprightGreyAt300Dpi)
{
    ProgramEnvironment environment;
    TempFolder photos;
    const auto input = photos.file ("holiday.jpg");
    const auto output = photos.file ("holiday grey.jpg");
    const auto camera = sidewaysCameraJpeg();
    ASSERT_TRUE (input.replaceWithData (camera.getData(), camera.getSize()));

    Session session;
    ASSERT_TRUE (session.start (input)) << "no X display, or the program did not start";
    ASSERT_TRUE (session.findMainWindow()) << "the program showed no window";
    session.progress ("window shown");
    const auto window = session.mainWindow;

    // The tips come up over the picture on a first start. A click on the page
    // turns it; on the last page it closes the tips.
    ASSERT_TRUE (waitUntil ([&] { return showsTips (session.capture()); }, stepTimeoutMs)) << session.failedAt ("tips-never-shown");
    for (int clicks = 0; showsTips (session.last) && clicks < 8; ++clicks)
    {
        const auto before = session.last;
        const juce::Rectangle<int> page (before.width / 2 - 100, before.height / 2 - 100, 200, 200);
        ASSERT_TRUE (Xdotool::clickAt (window, before.width / 2, before.height / 2));
        waitUntil ([&] { return ! showsTips (session.capture()) || ! session.last.sameAs (before, page); }, clickTimeoutMs);
    }
    ASSERT_FALSE (showsTips (session.last)) << session.failedAt ("tips-stay");
    session.progress ("tips clicked away");

    // The style browser is closed on a first start; its arrow at the bottom
    // left opens it, and the thumbnails slide up.
    ASSERT_TRUE (openStyleBrowser (session)) << session.failedAt ("browser-never-opened");
    // The picture is laid out and rendered again above the browser.
    ASSERT_TRUE (session.waitUntilStill ({ 0, 0, session.last.width, session.last.height }, stepTimeoutMs))
        << session.failedAt ("window-never-settled");
    session.progress ("style browser open");
    ASSERT_TRUE (session.waitUntilIdle (stepTimeoutMs)) << session.failedAt ("never-idle");

    // The first thumbnail is "Effect Blk Wht 01". Its click shows the frame at
    // once (the pointer's arrival also opens a hover preview, which the click
    // closes); then the style is applied and the picture rendered again.
    const auto unstyled = session.last;
    const juce::Rectangle<int> picture (0, 60, unstyled.width - 60, unstyled.height - 60 - largestBrowserHeight);
    const juce::Point<int> thumbnail (firstThumbnailX, unstyled.height - firstThumbnailFromBottom);
    ASSERT_TRUE (Xdotool::clickAt (window, thumbnail.x, thumbnail.y));
    ASSERT_TRUE (waitUntil ([&] { return showsSelectionFrameLeftOf (session.capture(), thumbnail.y); }, clickTimeoutMs))
        << session.failedAt ("no-frame-on-the-first-style");
    ASSERT_TRUE (session.waitUntilIdle (stepTimeoutMs)) << session.failedAt ("never-idle-after-the-style");
    ASSERT_TRUE (session.waitUntilStill ({ 0, 0, unstyled.width, unstyled.height }, stepTimeoutMs))
        << session.failedAt ("window-never-settled-after-the-style");
    ASSERT_FALSE (session.last.sameAs (unstyled, picture)) << session.failedAt ("style-not-applied");
    session.progress ("style applied");

    ASSERT_TRUE (Xdotool::focus (window));
    ASSERT_TRUE (Xdotool::keys ({ "ctrl+s" }));
    const auto dialogs = Xdotool::windowsNamed ("^Save Image Location$", stepTimeoutMs);
    ASSERT_EQ (dialogs.size(), 1) << session.failedAt ("no-save-dialog");
    const auto dialog = dialogs[0];
    session.progress ("save dialog shown");

    // Typed once the dialog has been placed and drawn.
    ASSERT_TRUE (session.waitUntilStill ({ 0, 0, 4000, 4000 }, stepTimeoutMs, dialog)) << session.failedAt ("dialog-never-settled");
    const auto dialogSize = session.last;
    if (juce::FileChooser::isPlatformDialogAvailable())
    {
        // A desktop's own dialog opens with its name field focused.
        ASSERT_TRUE (Xdotool::keys ({ "ctrl+a" }));
        ASSERT_TRUE (Xdotool::type (output.getFullPathName()));
        ASSERT_TRUE (Xdotool::keys ({ "Return" }));
    }
    else
    {
        // The framework's own dialog: the path goes into its file box; the first
        // Return moves the dialog to the typed folder and keeps the name, the
        // second saves.
        ASSERT_TRUE (Xdotool::clickAt (dialog, dialogSize.width / 2, dialogSize.height - fileBoxFromBottom));
        ASSERT_TRUE (Xdotool::keys ({ "ctrl+a" }));
        ASSERT_TRUE (Xdotool::type (output.getFullPathName()));
        ASSERT_TRUE (Xdotool::keys ({ "Return", "Return" }));
    }
    session.progress ("path typed");

    // Rendered at full size and written through a temporary file: once the
    // name exists the file is complete.
    const bool saved = waitUntil ([&] { return output.existsAsFile() || ! session.app.isRunning(); }, saveTimeoutMs)
                       && output.existsAsFile();
    if (! saved)
        session.capture (dialog);
    ASSERT_TRUE (saved) << session.failedAt ("not-saved");
    session.progress ("saved");

    juce::MemoryBlock bytes;
    ASSERT_TRUE (output.loadFileAsData (bytes));
    EXPECT_EQ (exifValue (bytes, 0x0112), 1.0) << "Exif orientation";
    EXPECT_EQ (exifValue (bytes, 0x011a), (double) inputDpi) << "Exif XResolution";
    EXPECT_EQ (jfifDpi (bytes), std::make_pair (inputDpi, inputDpi));

    juce::MemoryInputStream in (bytes, false);
    const auto image = juce::JPEGImageFormat().decodeImage (in);
    ASSERT_TRUE (image.isValid());
    // Upright: the stored sides swapped.
    EXPECT_EQ (image.getWidth(), storedHeight);
    EXPECT_EQ (image.getHeight(), storedWidth);
    int coloured = 0;
    double leftBrightness = 0, rightBrightness = 0;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = pixels.getPixelColour (x, y);
            if (! Rgb { c.getRed(), c.getGreen(), c.getBlue() }.isGrey (greyTolerance))
                ++coloured;
            (x < image.getWidth() / 2 ? leftBrightness : rightBrightness) += c.getGreen();
        }
    EXPECT_EQ (coloured, 0) << "pixels that are not neutral grey, of " << image.getWidth() * image.getHeight();
    // Turned the right way: the stored top (bright yellow) is now on the right.
    EXPECT_GT (rightBrightness, leftBrightness * 1.5) << "left " << leftBrightness << ", right " << rightBrightness;
    if (::testing::Test::HasFailure())
        output.copyFileTo (screenshotFolder.getChildFile ("end-to-end-saved.jpg"));
}

namespace
{
/** The picture area of a session started on picture with the program's test
    seed set to seed: the tips closed, an Auto Paint layer added through the
    layer list's pop-up, and the window settled. Empty when a step failed. */
Capture pictureWithAutoPaint (const juce::File& picture, int seed, juce::Rectangle<int>& area)
{
    ProgramEnvironment environment;
    testsupport::ScopedEnvironment fixed ("CORVELLA_TEST_SEED", juce::String (seed));
    Session session;
    int top = -1;
    const bool shown = session.start (picture) && session.findMainWindow()
                       && waitUntil ([&] { return showsTips (session.capture()); }, stepTimeoutMs)
                       && Xdotool::focus (session.mainWindow) && Xdotool::keys ({ "Escape" })
                       && waitUntil ([&] { return ! showsTips (session.capture()); }, clickTimeoutMs) && session.settle()
                       && (top = mainTopOf (session.last)) >= 0
                       && dragSplitBarDown (session, session.mainWindow, top)
                       && waitForRows (session, 1) && addLayer (session, autoPaintItemY, 2) && session.settle();
    if (! shown)
    {
        ADD_FAILURE() << session.failedAt ("seeded-auto-paint-" + juce::String (seed));
        return {};
    }
    area = pictureArea (session.last, top);
    testsupport::saveScreenshot (toImage (session.last), "end-to-end-seeded-auto-paint-" + juce::String (seed));
    return session.last;
}
} // namespace

// Two sessions given one test seed show the same pixels: the default style's
// background effect, the Auto Paint layer's softness and saturation and every
// render's grain follow from the seed. Another seed shows another picture.
TEST (EndToEnd, TwoSessionsGivenOneSeedShowTheSamePictureAfterAnAutoPaintLayerIsAdded)
{
    TempFolder photos;
    const auto input = photos.file ("portrait.png");
    ASSERT_TRUE (testsupport::writePng (makePhotograph(), input));

    juce::Rectangle<int> area, againArea, otherArea;
    const auto first = pictureWithAutoPaint (input, programTestSeed(), area);
    const auto again = pictureWithAutoPaint (input, programTestSeed(), againArea);
    const auto other = pictureWithAutoPaint (input, programTestSeed() + 1, otherArea);
    ASSERT_TRUE (first.isValid() && again.isValid() && other.isValid());
    ASSERT_EQ (area, againArea);
    EXPECT_TRUE (first.sameAs (again, area));
    EXPECT_FALSE (first.sameAs (other, area));
}
