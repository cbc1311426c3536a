// A session with layers and a project, driven only by X input through xdotool:
// a photograph opened from the command line, the tips closed with Escape, a
// paint layer added and painted, the picture cropped, painted again and saved
// as a project; the photograph opened again replaces it, File > Open Project
// brings the project back through the file chooser; a stroke more and Ctrl+Q asks first,
// and Cancel keeps the window. Each step is kept as a screenshot for the
// contact sheet.

#include "EndToEndSession.h"

#include <gtest/gtest.h>

using testsupport::TempFolder;
using namespace endtoend;

namespace
{
// Heights of the main component's strips (see the layout): the top bar, the
// layer list's title bar, and the right-hand panel's width.
constexpr int topBarHeight = 33, panelWidth = 256, listTitleHeight = 30;
// The top bar's grey, the panel's grey.
const Rgb topBarGrey { 65, 65, 65 };
// The split bar between the layer list and the adjust panel is dragged this far
// below the main component's top, so the list has room for every row.
constexpr int splitBarDraggedY = 330;
constexpr int photoWidth = 640, photoHeight = 480;
// A stroke is painted in this many steps.
constexpr int strokeSteps = 12;

/** A photograph-like picture: soft light from the upper left, a dark disc,
    a light band and fine texture, so the view and the render have detail. */
juce::Image makePhotograph()
{
    juce::Image picture (juce::Image::RGB, photoWidth, photoHeight, false);
    juce::Random random (45);
    for (int y = 0; y < photoHeight; ++y)
        for (int x = 0; x < photoWidth; ++x)
        {
            float v = 200.0f - 0.15f * (float) x - 0.1f * (float) y;
            const float dx = (float) x - 420.0f, dy = (float) y - 260.0f;
            if (dx * dx + dy * dy < 110.0f * 110.0f)
                v *= 0.45f;
            if (y > 60 && y < 90)
                v += 40.0f;
            v += (float) random.nextInt (17) - 8.0f;
            const auto grey = (juce::uint8) juce::jlimit (0, 255, (int) v);
            picture.setPixelAt (x, y, juce::Colour (grey, grey, grey));
        }
    return picture;
}

juce::Image toImage (const Capture& c)
{
    juce::Image image (juce::Image::RGB, juce::jmax (1, c.width), juce::jmax (1, c.height), false);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
        {
            const auto p = c.at (x, y);
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) p.r, (juce::uint8) p.g, (juce::uint8) p.b));
        }
    return image;
}

bool same (Rgb a, Rgb b, int tolerance = 3)
{
    return std::abs (a.r - b.r) <= tolerance && std::abs (a.g - b.g) <= tolerance && std::abs (a.b - b.b) <= tolerance;
}

/** Where the main component starts in the window: the first row of the top bar's grey, below the menu bar. */
int mainTopOf (const Capture& c)
{
    for (int y = 0; y < juce::jmin (c.height, 80); ++y)
        if (same (c.at (5, y), topBarGrey) && same (c.at (5, y + topBarHeight - 2), topBarGrey))
            return y;
    return -1;
}

/** The rows of the layer list as a user sees them, in the list's column: each
    row is a band shaded from light at its top to darker at its bottom, grey or
    (the selected one) turquoise; the list's own background is flat. */
struct ListedRows
{
    int rows = 0, selected = 0;
};

bool isTurquoise (Rgb p) { return p.g > p.r + 35 && p.b > p.r + 35; }

ListedRows listedRows (const Capture& c, int listBottom)
{
    ListedRows listed;
    const int top = mainTopOf (c);
    if (top < 0)
        return listed;
    // Right of the rows' eye icons, left of their name boxes.
    const int x = c.width - panelWidth + 60;
    const int listTop = top + topBarHeight + listTitleHeight;
    int start = listTop;
    const auto endBand = [&] (int end)
    {
        // A row is at least 30 px high and darkens downwards; flat bands are background.
        if (end - start >= 30 && c.at (x, start + 1).g - c.at (x, end - 2).g >= 6)
        {
            ++listed.rows;
            listed.selected += isTurquoise (c.at (x, start + 1)) ? 1 : 0;
        }
        start = end;
    };
    for (int y = listTop + 1; y < juce::jmin (c.height, listBottom); ++y)
    {
        const auto p = c.at (x, y), q = c.at (x, y - 1);
        // A new band starts where the shade jumps up or the colour family changes.
        if (p.g > q.g + 3 || isTurquoise (p) != isTurquoise (q))
            endBand (y);
    }
    endBand (juce::jmin (c.height, listBottom));
    return listed;
}

/** A picture of the program's window for the contact sheet. */
void keep (Session& session, const juce::String& step)
{
    session.capture();
    testsupport::saveScreenshot (toImage (session.last), "end-to-end-project-" + step);
}
} // namespace

namespace
{
// Places in the main component, from the layout: the layer list's "+" button
// 99 px from the right edge, its pop-up's items (Paint, Colorize) below it; the
// split bar between the layer list and the adjust panel; the crop button in the
// centre row; in the crop call-out under it the "Square" button and Apply.
constexpr int addButtonFromRight = 99, addButtonY = 45, paintItemY = 103, colorizeItemY = 137;
constexpr int splitBarFromRight = 129, splitBarY = 146;
constexpr int cropButtonY = 16;
const juce::Point<int> squareFromCrop { 51, 395 }, applyFromCrop { 0, 434 };
// The File menu: its title in the menu bar, and its items in the window's coordinates.
const juce::Point<int> fileMenu { 23, 8 };
constexpr int openProjectItemY = 86, saveProjectItemY = 108, menuItemX = 70;
// The framework's file dialog: its file box is 63 px above the bottom edge.
constexpr int chooserFileBoxFromBottom = 63;

int cropButtonX (const Capture& c) { return (c.width - 386) / 2 + 2; }

/** The picture's part of the view: left of the panel, below the top bar, above the style browser. */
juce::Rectangle<int> pictureArea (const Capture& c, int mainTop)
{
    return { 20, mainTop + topBarHeight + 20, c.width - panelWidth - 40, c.height - mainTop - topBarHeight - 20 - 200 };
}

/** Mean difference of two captures over an area, compared in 16 px blocks: the
    background effect's grain is drawn anew by each render, its block means are not. */
double meanDifference (const Capture& a, const Capture& b, juce::Rectangle<int> area)
{
    if (a.width != b.width || a.height != b.height)
        return 255.0;
    constexpr int block = 16;
    area = area.getIntersection ({ 0, 0, a.width, a.height });
    double sum = 0;
    int n = 0;
    for (int by = area.getY(); by + block <= area.getBottom(); by += block)
        for (int bx = area.getX(); bx + block <= area.getRight(); bx += block)
        {
            double ra = 0, ga = 0, rb = 0, gb = 0;
            for (int y = by; y < by + block; ++y)
                for (int x = bx; x < bx + block; ++x)
                {
                    ra += a.at (x, y).r;
                    ga += a.at (x, y).g;
                    rb += b.at (x, y).r;
                    gb += b.at (x, y).g;
                }
            sum += (std::abs (ra - rb) + std::abs (ga - gb)) / (block * block);
            ++n;
        }
    return n > 0 ? sum / n : 255.0;
}

/** Opens the File menu and clicks the item; true once the menu was seen. */
bool chooseFromFileMenu (Session& session, int itemY)
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        click (session.mainWindow, fileMenu);
        if (Xdotool::windowsNamed ("^menu$", 5000).isEmpty())
            continue;
        return click (session.mainWindow, { menuItemX, itemY });
    }
    return false;
}

/** Types a full path into the framework's file dialog named title and confirms it. */
bool typeIntoChooser (Session& session, const juce::String& title, const juce::File& file)
{
    const auto dialogs = Xdotool::windowsNamed ("^" + title + "$", stepTimeoutMs);
    if (dialogs.size() != 1)
        return false;
    const auto dialog = dialogs[0];
    if (! session.waitUntilStill ({ 0, 0, 4000, 4000 }, stepTimeoutMs, dialog))
        return false;
    const auto size = session.last;
    // The first Return takes the dialog to the typed folder and keeps the name; the second confirms.
    return Xdotool::clickAt (dialog, size.width / 2, size.height - chooserFileBoxFromBottom)
           && Xdotool::keys ({ "ctrl+a" }) && Xdotool::type (file.getFullPathName())
           && Xdotool::keys ({ "Return", "Return" });
}

/** Waits until the layer list shows rows rows, one of them selected. */
bool waitForRows (Session& session, int rows)
{
    return waitUntil ([&]
    {
        const auto listed = listedRows (session.capture(), mainTopOf (session.last) + splitBarDraggedY);
        return listed.rows == rows && listed.selected == 1;
    }, stepTimeoutMs);
}

juce::String describeRows (const Capture& c)
{
    const auto listed = listedRows (c, mainTopOf (c) + splitBarDraggedY);
    return juce::String (listed.rows) + " rows, " + juce::String (listed.selected) + " selected";
}

/** Adds a layer through the list's "+" button and its pop-up. */
bool addLayer (Session& session, int itemY, int rowsAfter)
{
    const int top = mainTopOf (session.capture());
    const int width = session.last.width;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        click (session.mainWindow, { width - addButtonFromRight, top + addButtonY });
        juce::Thread::sleep (1500);
        click (session.mainWindow, { width - addButtonFromRight, top + itemY });
        if (waitUntil ([&] { return listedRows (session.capture(), top + splitBarDraggedY).rows == rowsAfter; }, clickTimeoutMs))
            return waitForRows (session, rowsAfter);
    }
    return false;
}

/** A stroke across the picture with the selected paint layer's brush. */
bool paintStroke (Session& session, int offsetY)
{
    const int top = mainTopOf (session.capture());
    const auto area = pictureArea (session.last, top);
    const auto before = session.last;
    const juce::Point<int> from (area.getX() + area.getWidth() / 3, area.getY() + area.getHeight() / 3 + offsetY);
    drag (session.mainWindow, from, from + juce::Point<int> (area.getWidth() / 4, area.getHeight() / 6), strokeSteps);
    const int paintedBefore = paintedPixels (before, area);
    return waitUntil ([&] { return paintedPixels (session.capture(), area) > paintedBefore + 200; }, stepTimeoutMs);
}
} // namespace

TEST (EndToEnd, LayersPaintACropAndAProjectComeBackThroughFileOpenProjectAndQuitAsksFirst)
{
    ProgramEnvironment environment;
    TempFolder photos;
    const auto input = photos.file ("portrait.png");
    const auto project = photos.file ("portrait.cvp");
    ASSERT_TRUE (testsupport::writePng (makePhotograph(), input));

    Session session;
    ASSERT_TRUE (session.start (input)) << "no X display, or the program did not start";
    ASSERT_TRUE (session.findMainWindow()) << "the program showed no window";
    const auto window = session.mainWindow;

    // The tips come up over the photograph on a first start; Escape closes them.
    ASSERT_TRUE (waitUntil ([&] { return showsTips (session.capture()); }, stepTimeoutMs)) << session.failedAt ("tips-never-shown");
    ASSERT_TRUE (Xdotool::focus (window));
    ASSERT_TRUE (Xdotool::keys ({ "Escape" }));
    ASSERT_TRUE (waitUntil ([&] { return ! showsTips (session.capture()); }, clickTimeoutMs)) << session.failedAt ("tips-stay-after-escape");
    ASSERT_TRUE (session.waitUntilIdle (stepTimeoutMs)) << session.failedAt ("never-idle");
    ASSERT_TRUE (session.waitUntilStill ({ 0, 0, 4000, 4000 }, stepTimeoutMs)) << session.failedAt ("never-settled");
    session.progress ("opened, tips closed");
    keep (session, "01-opened");

    // Both panels are open (as a first start's settings say) and the layer list
    // shows the default stack: the background effect, selected. The split bar
    // is dragged down first, so the list has room for every row.
    const int top = mainTopOf (session.last);
    ASSERT_GE (top, 0) << session.failedAt ("no-top-bar");
    ASSERT_TRUE (drag (window, { session.last.width - splitBarFromRight, top + splitBarY },
                       { session.last.width - splitBarFromRight, top + splitBarDraggedY }, 6));
    ASSERT_TRUE (waitForRows (session, 1)) << describeRows (session.last) << "; " << session.failedAt ("default-stack-not-listed");
    keep (session, "02-default-stack");

    // A paint layer, painted with its brush (the layer's tool when it is added).
    ASSERT_TRUE (addLayer (session, paintItemY, 2)) << describeRows (session.last) << "; " << session.failedAt ("paint-layer-not-listed");
    ASSERT_TRUE (paintStroke (session, 0)) << session.failedAt ("stroke-not-painted");
    ASSERT_TRUE (session.waitUntilIdle (stepTimeoutMs)) << session.failedAt ("never-idle-after-painting");
    session.progress ("painted");
    keep (session, "03-painted");

    // A second layer: the list shows three rows and only the new one selected.
    ASSERT_TRUE (addLayer (session, colorizeItemY, 3)) << describeRows (session.last) << "; " << session.failedAt ("second-layer-not-listed");
    keep (session, "04-second-layer");

    // Crop to a square: the document starts afresh on the cut picture, and the
    // list shows the new document's one layer, selected.
    const juce::Point<int> crop (cropButtonX (session.last), top + cropButtonY);
    ASSERT_TRUE (click (window, crop));
    juce::Thread::sleep (2000);
    ASSERT_TRUE (session.waitUntilStill ({ 0, 0, 4000, 4000 }, stepTimeoutMs)) << session.failedAt ("crop-panel-never-settled");
    keep (session, "05-crop-panel");
    ASSERT_TRUE (click (window, crop + squareFromCrop));
    juce::Thread::sleep (1000);
    ASSERT_TRUE (click (window, crop + applyFromCrop));
    const auto confirm = Xdotool::windowsNamed ("^Crop Image\\?$", stepTimeoutMs);
    ASSERT_EQ (confirm.size(), 1) << session.failedAt ("no-crop-question");
    session.waitUntilStill ({ 0, 0, 4000, 4000 }, stepTimeoutMs, confirm[0]);
    testsupport::saveScreenshot (toImage (session.last), "end-to-end-project-06-crop-question");
    ASSERT_TRUE (Xdotool::keys ({ "Return" }));
    ASSERT_TRUE (waitForRows (session, 1)) << describeRows (session.last) << "; " << session.failedAt ("cropped-stack-not-listed");
    ASSERT_TRUE (session.waitUntilIdle (stepTimeoutMs)) << session.failedAt ("never-idle-after-the-crop");
    session.progress ("cropped");
    keep (session, "07-cropped");

    // Painted again on the cropped picture, then saved as a project.
    ASSERT_TRUE (addLayer (session, paintItemY, 2)) << describeRows (session.last) << "; " << session.failedAt ("paint-layer-after-crop");
    ASSERT_TRUE (paintStroke (session, 20)) << session.failedAt ("stroke-after-crop");
    ASSERT_TRUE (session.waitUntilIdle (stepTimeoutMs)) << session.failedAt ("never-idle-after-the-second-stroke");
    ASSERT_TRUE (chooseFromFileMenu (session, saveProjectItemY)) << session.failedAt ("no-file-menu-for-save");
    ASSERT_TRUE (typeIntoChooser (session, "Save Project Location", project)) << session.failedAt ("no-save-project-dialog");
    ASSERT_TRUE (waitUntil ([&] { return project.existsAsFile(); }, saveTimeoutMs)) << session.failedAt ("project-not-saved");
    ASSERT_TRUE (session.waitUntilIdle (stepTimeoutMs)) << session.failedAt ("never-idle-after-saving");
    ASSERT_TRUE (session.waitUntilStill ({ 0, 0, 4000, 4000 }, stepTimeoutMs)) << session.failedAt ("never-settled-after-saving");
    const auto saved = session.last;
    session.progress ("project saved");
    keep (session, "08-project-saved");

    // The photograph opened again (Ctrl+O) replaces the document, which the
    // save left without unsaved changes; then File > Open Project brings it back.
    ASSERT_TRUE (Xdotool::focus (window));
    ASSERT_TRUE (Xdotool::keys ({ "ctrl+o" }));
    ASSERT_TRUE (typeIntoChooser (session, "Image Selection", input)) << session.failedAt ("no-open-image-dialog");
    ASSERT_TRUE (waitForRows (session, 1)) << describeRows (session.last) << "; " << session.failedAt ("photo-not-reopened");
    ASSERT_TRUE (session.waitUntilIdle (stepTimeoutMs)) << session.failedAt ("never-idle-after-reopening-the-photo");
    keep (session, "09-photo-opened-again");
    ASSERT_TRUE (chooseFromFileMenu (session, openProjectItemY)) << session.failedAt ("no-file-menu-for-open");
    ASSERT_TRUE (typeIntoChooser (session, "Open Project", project)) << session.failedAt ("no-open-project-dialog");
    ASSERT_TRUE (waitForRows (session, 2)) << describeRows (session.last) << "; " << session.failedAt ("project-layers-not-back");
    ASSERT_TRUE (session.waitUntilIdle (stepTimeoutMs)) << session.failedAt ("never-idle-after-opening");
    ASSERT_TRUE (session.waitUntilStill ({ 0, 0, 4000, 4000 }, stepTimeoutMs)) << session.failedAt ("never-settled-after-opening");
    // Every layer and stroke back: the picture is the one that was saved.
    const auto picture = pictureArea (saved, top);
    EXPECT_LT (meanDifference (session.last, saved, picture), 2.0) << session.failedAt ("project-picture-differs");
    const int strokesSaved = paintedPixels (saved, picture), strokesOpened = paintedPixels (session.last, picture);
    EXPECT_GT (strokesSaved, 200);
    EXPECT_NEAR (strokesOpened, strokesSaved, strokesSaved / 10) << session.failedAt ("strokes-not-back");
    session.progress ("project opened");
    keep (session, "10-project-opened");

    // An unsaved stroke, then Ctrl+Q: the question comes, and Cancel keeps the window.
    ASSERT_TRUE (paintStroke (session, 60)) << session.failedAt ("stroke-before-quitting");
    ASSERT_TRUE (session.waitUntilIdle (stepTimeoutMs)) << session.failedAt ("never-idle-before-quitting");
    ASSERT_TRUE (Xdotool::focus (window));
    ASSERT_TRUE (Xdotool::keys ({ "ctrl+q" }));
    const auto quitQuestion = Xdotool::windowsNamed ("^Save Project\\?$", stepTimeoutMs);
    ASSERT_EQ (quitQuestion.size(), 1) << session.failedAt ("no-question-before-quitting");
    session.waitUntilStill ({ 0, 0, 4000, 4000 }, stepTimeoutMs, quitQuestion[0]);
    testsupport::saveScreenshot (toImage (session.last), "end-to-end-project-11-quit-question");
    ASSERT_TRUE (Xdotool::keys ({ "Escape" }));
    juce::Thread::sleep (3000);
    EXPECT_TRUE (session.app.isRunning()) << "Cancel quit the program";
    EXPECT_FALSE (session.screen.sizeOf (window).isEmpty()) << "the window went";
    keep (session, "12-still-open-after-cancel");
}
