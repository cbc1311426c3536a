// Two things a photographer meets in a session, driven only by X input through
// xdotool: the layer list's "+" after the layer limit was reached on an earlier
// photo, and undo through three styles applied from the style browser.

#include "EndToEndSession.h"

#include <gtest/gtest.h>

using testsupport::TempFolder;
using namespace endtoend;

namespace
{
// Every pixel of a capture.
const juce::Rectangle<int> wholeWindow { 0, 0, 4000, 4000 };
// The "Save Image?" question: Yes, No and Cancel side by side, their centres this far above its bottom.
constexpr int noButtonFromBottom = 38;
// The style browser's thumbnails: 76 px squares 5 px apart, the first centred 43 px
// from the left and 64 px above the window's bottom; its "show" arrow at the bottom left.
constexpr int thumbnailStep = 81;
// Pixels of the picture an undo may show otherwise than the state it returns to:
// a region render's grain falls a little differently from a whole render's. An
// undo that keeps a layer of the newer style changes most of the picture.
constexpr double allowedDifferingShare = 0.01;

int thumbnailX (int index) { return firstThumbnailX + index * thumbnailStep; }

/** Pixels of the area that differ by more than a JPEG-free rounding step. */
int differingPixels (const Capture& a, const Capture& b, juce::Rectangle<int> area)
{
    if (a.width != b.width || a.height != b.height)
        return area.getWidth() * area.getHeight();
    area = area.getIntersection ({ 0, 0, a.width, a.height });
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += same (a.at (x, y), b.at (x, y)) ? 0 : 1;
    return count;
}

/** A picture of the program's window for the contact sheet. */
void keep (Session& session, const juce::String& name)
{
    session.capture();
    testsupport::saveScreenshot (toImage (session.last), "end-to-end-" + name);
}

/** Starts the program on the picture with the tips closed (Escape) and the
    split bar dragged down; answers the main component's top, or -1. */
int startAndCloseTips (Session& session, const juce::File& picture)
{
    int top = -1;
    const bool ok = session.start (picture) && session.findMainWindow()
                    && waitUntil ([&] { return showsTips (session.capture()); }, stepTimeoutMs)
                    && Xdotool::focus (session.mainWindow) && Xdotool::keys ({ "Escape" })
                    && waitUntil ([&] { return ! showsTips (session.capture()); }, clickTimeoutMs) && session.settle()
                    && (top = mainTopOf (session.last)) >= 0
                    && dragSplitBarDown (session, session.mainWindow, top)
                    && waitForRows (session, 1) && session.settle();
    return ok ? top : -1;
}

// The "+" button's face in the list's title bar (the pointer kept off it).
juce::Rectangle<int> addButtonArea (int width, int top)
{
    return { width - addButtonFromRight - 12, top + addButtonY - 12, 24, 24 };
}

/** A layer added through "+" and its pop-up, however many rows the list can show:
    true once the list has changed and settled. */
bool addLayerPastTheVisibleRows (Session& session, int top)
{
    const auto list = juce::Rectangle<int> (session.last.width - panelWidth, top + topBarHeight + listTitleHeight,
                                            panelWidth, splitBarDraggedY - topBarHeight - listTitleHeight);
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const auto before = session.capture();
        if (! openAddMenu (session, top))
            continue;
        click (session.mainWindow, { before.width - addButtonFromRight, top + paintItemY });
        if (waitUntil ([&] { return session.capture().isValid() && ! session.last.sameAs (before, list); }, clickTimeoutMs))
            return restPointer (session) && session.settle();
    }
    return false;
}
} // namespace

// The limit reached on one photo, another photo opened (No to saving): its
// stack has one row, so "+" works again and adds a layer.
TEST (EndToEnd, AfterTheLayerLimitOnOnePhotoTheNextPhotoTakesNewLayersThroughPlus)
{
    ProgramEnvironment environment;
    TempFolder photos;
    const auto first = photos.file ("first.png");
    const auto second = photos.file ("second.png");
    ASSERT_TRUE (testsupport::writePng (makePhotograph(), first));
    ASSERT_TRUE (testsupport::writePng (makePhotograph().rescaled (photoHeight, photoWidth), second));

    Session session;
    const int top = startAndCloseTips (session, first);
    ASSERT_GE (top, 0) << session.failedAt ("limit-start");
    ASSERT_TRUE (restPointer (session) && session.settle());
    const auto enabled = session.last;
    const auto plus = addButtonArea (enabled.width, top);
    session.progress ("first photo open");

    // Rows are added until "+" changes its face (greyed at the limit).
    int added = 0;
    for (; added < 12 && session.last.sameAs (enabled, plus); ++added)
        ASSERT_TRUE (addLayerPastTheVisibleRows (session, top)) << session.failedAt ("limit-layer-" + juce::String (added + 1));
    ASSERT_FALSE (session.last.sameAs (enabled, plus)) << session.failedAt ("limit-never-greyed");
    keep (session, "limit-01-reached");
    session.progress ("limit reached");
    // At the limit the button opens nothing.
    {
        const auto before = session.capture();
        ASSERT_TRUE (click (session.mainWindow, { before.width - addButtonFromRight, top + addButtonY }));
        // Settling waits for two quiet seconds of the program's processor time, so a
        // menu the click opened is on screen before the picture is compared.
        EXPECT_TRUE (restPointer (session) && session.settle());
        EXPECT_TRUE (session.last.sameAs (before, addMenuArea (before.width, top))) << session.failedAt ("limit-menu-opened");
    }

    // Another photo: the chooser, then No to saving the changes.
    ASSERT_TRUE (Xdotool::focus (session.mainWindow));
    ASSERT_TRUE (Xdotool::keys ({ "ctrl+o" }));
    ASSERT_TRUE (typeIntoChooser (session, "Image Selection", second)) << session.failedAt ("limit-no-open-dialog");
    const auto questions = Xdotool::windowsNamed ("^Save Image\\?$", stepTimeoutMs);
    ASSERT_EQ (questions.size(), 1) << session.failedAt ("limit-no-save-question");
    ASSERT_TRUE (session.waitUntilStill (wholeWindow, stepTimeoutMs, questions[0]));
    const auto question = session.last;
    // Yes, No and Cancel side by side at the bottom: No is the middle one.
    ASSERT_TRUE (Xdotool::clickAt (questions[0], question.width / 2, question.height - noButtonFromBottom));
    ASSERT_TRUE (waitForRows (session, 1)) << describeRows (session.last) << "; " << session.failedAt ("limit-second-photo");
    ASSERT_TRUE (restPointer (session) && session.settle());
    keep (session, "limit-02-second-photo");
    session.progress ("second photo open");
    EXPECT_TRUE (session.last.sameAs (enabled, plus)) << session.failedAt ("limit-plus-still-grey");

    // And "+" adds a layer to it.
    EXPECT_TRUE (addLayer (session, paintItemY, 2)) << describeRows (session.last) << "; " << session.failedAt ("limit-plus-adds-nothing");
    keep (session, "limit-03-layer-added");
}

// Three styles clicked in the browser, then Ctrl+Z three times: each undo shows
// exactly what the window showed right after the style it returns to (every
// render's grain follows from the test seed, so equal settings give equal pixels).
TEST (EndToEnd, EachUndoOfThreeStylesShowsThePictureTheStyleBeforeLeft)
{
    ProgramEnvironment environment;
    TempFolder photos;
    const auto input = photos.file ("portrait.png");
    ASSERT_TRUE (testsupport::writePng (makePhotograph(), input));

    Session session;
    const int top = startAndCloseTips (session, input);
    ASSERT_GE (top, 0) << session.failedAt ("styles-start");

    // The browser's "show" arrow at the bottom left opens it.
    ASSERT_TRUE (openStyleBrowser (session)) << session.failedAt ("styles-browser-never-opened");
    ASSERT_TRUE (restPointer (session) && session.settle());
    const auto area = pictureArea (session.last, top);
    std::vector<Capture> states { session.last };

    // Effect Lumin Gold, Effect Vintage Blue and Paint Baby Colors: the 7th, 9th and 12th thumbnails.
    // Vintage Blue and Baby Colors both hold the background effect (selected) and one Auto Paint layer.
    const int thumbnails[] = { 6, 8, 11 };
    for (const int index : thumbnails)
    {
        const auto before = session.capture();
        ASSERT_TRUE (click (session.mainWindow, { thumbnailX (index), before.height - firstThumbnailFromBottom }));
        ASSERT_TRUE (waitUntil ([&] { return session.capture().isValid() && ! session.last.sameAs (before, area); }, stepTimeoutMs))
            << session.failedAt ("styles-not-applied-" + juce::String (index));
        ASSERT_TRUE (restPointer (session) && session.settle());
        states.push_back (session.last);
        keep (session, "styles-applied-" + juce::String (index));
    }
    session.progress ("three styles applied");
    for (size_t i = 1; i < states.size(); ++i)
        ASSERT_FALSE (states[i].sameAs (states[i - 1], area)) << "style " << i << " changed nothing";

    for (size_t back = states.size() - 1; back-- > 0;)
    {
        ASSERT_TRUE (Xdotool::focus (session.mainWindow));
        const auto before = session.capture();
        ASSERT_TRUE (Xdotool::keys ({ "ctrl+z" }));
        ASSERT_TRUE (waitUntil ([&] { return session.capture().isValid() && ! session.last.sameAs (before, area); }, stepTimeoutMs))
            << session.failedAt ("styles-undo-changed-nothing-" + juce::String ((int) back));
        ASSERT_TRUE (restPointer (session) && session.settle());
        keep (session, "styles-undone-to-" + juce::String ((int) back));
        const int differing = differingPixels (session.last, states[back], area);
        session.progress (("undo back to state " + juce::String ((int) back) + ": " + juce::String (differing) + " pixels differ").toRawUTF8());
        EXPECT_LT (differing, area.getWidth() * area.getHeight() * allowedDifferingShare)
            << "undo back to state " << back << " of " << area.getWidth() * area.getHeight() << " pixels; "
            << session.failedAt ("styles-undo-differs-" + juce::String ((int) back));
    }
}
