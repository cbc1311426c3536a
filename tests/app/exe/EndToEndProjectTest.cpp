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
/** A picture of the program's window for the contact sheet. */
void keep (Session& session, const juce::String& step)
{
    session.capture();
    testsupport::saveScreenshot (toImage (session.last), "end-to-end-project-" + step);
}

// Places in the main component, from the layout: the crop button in the
// centre row; in the crop call-out under it the "Square" button and Apply. The
// call-out reaches down to the style browser, so its buttons keep their height
// above the window's bottom edge, not below the crop button.
constexpr int cropButtonY = 16;
constexpr int squareFromCropX = 51, squareAboveBottom = 208, applyAboveBottom = 169;
// Every pixel of a capture.
const juce::Rectangle<int> wholeWindow { 0, 0, 4000, 4000 };
// The File menu: its title in the menu bar, and its items in the window's coordinates.
const juce::Point<int> fileMenu { 23, 8 };
constexpr int openProjectItemY = 86, saveProjectItemY = 108, menuItemX = 70;

int cropButtonX (const Capture& c) { return (c.width - 386) / 2 + 2; }

/** True once no menu window is shown any more, or false after timeoutMs. */
bool waitUntilMenusClosed (int timeoutMs)
{
    return waitUntil ([] { return Xdotool::windowsNamed ("^menu$", 1000).isEmpty(); }, timeoutMs);
}

/** Opens the File menu and clicks the item; true once the menu has taken the click. */
bool chooseFromFileMenu (Session& session, int itemY)
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        click (session.mainWindow, fileMenu);
        // A loaded machine may take long to show the menu: clicking "File"
        // again then would close it. The item is clicked once the menu is drawn.
        const auto menus = Xdotool::windowsNamed ("^menu$", clickTimeoutMs);
        if (menus.isEmpty())
            continue;
        if (! session.waitUntilStill ({ 0, 0, 4000, 4000 }, stepTimeoutMs, menus[0]))
            return false;
        // A menu that took the click closes. One still open long after the
        // click did not see it (a loaded machine has been seen to lose one), and
        // the item is clicked again, as a hand would; the menu is on top, so
        // the click cannot reach the window under it.
        for (int press = 0; press < 3; ++press)
        {
            if (! click (session.mainWindow, { menuItemX, itemY }))
                return false;
            if (waitUntilMenusClosed (clickTimeoutMs))
                return true;
            session.progress ("the File menu is still open after its item was clicked; clicking the item again");
        }
        return false;
    }
    return false;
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
    ASSERT_TRUE (session.settle()) << session.failedAt ("never-settled");
    session.progress ("opened, tips closed");
    keep (session, "01-opened");

    // Both panels are open (as a first start's settings say) and the layer list
    // shows the default stack: the background effect, selected. The split bar
    // is dragged down first, so the list has room for every row.
    const int top = mainTopOf (session.last);
    ASSERT_GE (top, 0) << session.failedAt ("no-top-bar");
    ASSERT_TRUE (dragSplitBarDown (session, window, top)) << session.failedAt ("no-split-bar");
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
    const auto beforeCrop = session.capture();
    ASSERT_TRUE (click (window, crop));
    ASSERT_TRUE (waitUntil ([&] { return session.capture().isValid() && ! session.last.sameAs (beforeCrop, wholeWindow); }, stepTimeoutMs))
        << session.failedAt ("no-crop-panel");
    ASSERT_TRUE (session.settle()) << session.failedAt ("crop-panel-never-settled");
    keep (session, "05-crop-panel");
    const auto beforeSquare = session.last;
    ASSERT_TRUE (click (window, { crop.x + squareFromCropX, session.last.height - squareAboveBottom }));
    // The square frame is drawn before Apply is pressed.
    ASSERT_TRUE (waitUntil ([&] { return session.capture().isValid() && ! session.last.sameAs (beforeSquare, wholeWindow); }, stepTimeoutMs))
        << session.failedAt ("square-not-chosen");
    ASSERT_TRUE (session.settle()) << session.failedAt ("square-never-settled");
    ASSERT_TRUE (click (window, { crop.x, session.last.height - applyAboveBottom }));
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
    ASSERT_TRUE (session.settle()) << session.failedAt ("never-settled-after-saving");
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
    ASSERT_TRUE (session.settle()) << session.failedAt ("never-settled-after-opening");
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
    // The question goes; a program that quit on Cancel would be ending by the time it has gone and settled.
    EXPECT_TRUE (waitUntil ([&] { return session.screen.sizeOf (quitQuestion[0]).isEmpty(); }, stepTimeoutMs)) << "the question stayed";
    EXPECT_TRUE (session.waitUntilIdle (stepTimeoutMs)) << "Cancel quit the program";
    EXPECT_TRUE (session.app.isRunning()) << "Cancel quit the program";
    EXPECT_FALSE (session.screen.sizeOf (window).isEmpty()) << "the window went";
    keep (session, "12-still-open-after-cancel");
}
