// The brush row of the painting layers, driven only by X input through xdotool,
// one program session per layer type: a stroke, then the eraser clicked in the
// panel's "Brushes" row and dragged over it gives the picture back; strokes
// undone and redone past either end of the history leave a brush that still paints.

#include "EndToEndSession.h"

#include <gtest/gtest.h>

using testsupport::TempFolder;
using namespace endtoend;

namespace
{
/** A painting layer as its panel lays out the brush row: the centres of the
    tool that changes the picture and of the one that gives it back, from the
    window's right edge. On paint and colourise layers the brush paints and the
    eraser gives back; an auto-paint layer's colour covers the whole picture,
    so there the eraser takes it away and the brush gives it back. */
struct BrushLayerCase
{
    const char* name;
    int menuItemY;
    int paintsFromRight, restoresFromRight;
    int dropperFromRight; // 0: the layer has no colour selection
    juce::Image (*photograph)();
};

/** The photograph an auto-paint layer is tried on. The layer lays a blurred
    copy of the photograph over the picture with the Tint blend (soft light),
    which moves a tone the more the farther the photograph there lies from
    mid-grey and leaves mid-grey as it is. On the usual photograph the first
    stroke's row runs from grey 163 down to 129, where the layer moves the
    picture by 12 levels at most: whether ten blocks reached
    paintedBlockDifference turned on the background effect's slight shift of
    the tones. Here every part lies well clear of mid-grey (light above the
    diagonal where the usual photograph passes it, dark below, with the same
    fine texture), where the layer moves the picture by about 18 levels. */
juce::Image makeTwoTonePhotograph()
{
    constexpr int light = 195, dark = 60;
    juce::Image picture (juce::Image::RGB, photoWidth, photoHeight, false);
    juce::Random random (45);
    for (int y = 0; y < photoHeight; ++y)
        for (int x = 0; x < photoWidth; ++x)
        {
            const float softLight = 200.0f - 0.15f * (float) x - 0.1f * (float) y;
            const int v = (softLight >= 128.0f ? light : dark) + random.nextInt (17) - 8;
            const auto grey = (juce::uint8) juce::jlimit (0, 255, v);
            picture.setPixelAt (x, y, juce::Colour (grey, grey, grey));
        }
    return picture;
}

// The brush row's strip: a near-black top edge over its dark grey, seen in a
// column of the panel left of its buttons; the buttons' centres lie 14 px below the edge.
constexpr int stripColumnFromRight = 240, stripEdgeMaximum = 25, buttonsBelowEdge = 14;
// A block whose mean moved this far holds paint; a picture given back moves none.
constexpr int blockSize = 8, paintedBlockDifference = 12;
constexpr int strokeHalfLength = 120, checkedHalfHeight = 30;

/** The blocks of the area whose mean differs clearly between the captures. */
int changedBlocks (const Capture& a, const Capture& b, juce::Rectangle<int> area)
{
    if (a.width != b.width || a.height != b.height)
        return -1;
    area = area.getIntersection ({ 0, 0, a.width, a.height });
    int changed = 0;
    for (int by = area.getY(); by + blockSize <= area.getBottom(); by += blockSize)
        for (int bx = area.getX(); bx + blockSize <= area.getRight(); bx += blockSize)
        {
            int difference = 0;
            for (int y = by; y < by + blockSize; ++y)
                for (int x = bx; x < bx + blockSize; ++x)
                {
                    const auto p = a.at (x, y), q = b.at (x, y);
                    difference += (p.r - q.r) + (p.g - q.g) + (p.b - q.b);
                }
            changed += std::abs (difference) / (3 * blockSize * blockSize) >= paintedBlockDifference ? 1 : 0;
        }
    return changed;
}

/** The brush row's height in the window, or -1 while the panel shows none. */
int brushRowOf (const Capture& c, int mainTop)
{
    const int x = c.width - stripColumnFromRight;
    for (int y = mainTop + topBarHeight + listTitleHeight; y + 4 < c.height; ++y)
        if (const auto edge = c.at (x, y), below = c.at (x, y + 3);
            edge.isGrey (2) && edge.g <= stripEdgeMaximum && below.isGrey (2) && below.g >= 35 && below.g <= 55)
            return y + buttonsBelowEdge;
    return -1;
}

class BrushToolsSession
{
public:
    explicit BrushToolsSession (Session& s) : session (s) {}

    bool open (const juce::File& input)
    {
        if (! session.start (input) || ! session.findMainWindow())
            return false;
        // The tips come up over the photograph on a first start; Escape closes them.
        return waitUntil ([&] { return showsTips (session.capture()); }, stepTimeoutMs)
               && Xdotool::focus (session.mainWindow) && Xdotool::keys ({ "Escape" })
               && waitUntil ([&] { return ! showsTips (session.capture()); }, clickTimeoutMs)
               && settle() && (top = mainTopOf (session.last)) >= 0;
    }

    bool settle() { return session.settle(); }

    juce::Point<int> centre() const { return pictureArea (session.last, top).getCentre(); }
    juce::Point<int> inRow (int fromRight) const { return { session.last.width - fromRight, rowY }; }

    /** Whether the row shows the tool pressed: its icon turns turquoise. */
    bool shownActive (int fromRight)
    {
        settle();
        const auto at = inRow (fromRight);
        int turquoise = 0;
        for (int y = at.y - 10; y <= at.y + 10; ++y)
            for (int x = at.x - 10; x <= at.x + 10; ++x)
                turquoise += isTurquoise (session.last.at (x, y)) ? 1 : 0;
        return turquoise >= 12;
    }

    /** Picks a tool from the row as a user does: a click on its button, unless
        it is pressed already (a second click puts a tool down again). */
    bool pick (int fromRight)
    {
        if (shownActive (fromRight))
            return true;
        return click (session.mainWindow, inRow (fromRight)) && waitUntil ([&] { return shownActive (fromRight); }, clickTimeoutMs);
    }

    /** A level stroke across the picture's middle, offsetY below its centre;
        answers the area it covers. */
    juce::Rectangle<int> stroke (int offsetY)
    {
        const auto from = centre() + juce::Point<int> (-strokeHalfLength, offsetY);
        drag (session.mainWindow, from, from + juce::Point<int> (2 * strokeHalfLength, 0), strokeSteps);
        // The brush's outline follows the pointer over the picture: the pointer
        // rests on a bare stretch of the top bar while the picture is read.
        restPointer();
        return strokeArea (offsetY);
    }

    juce::Rectangle<int> strokeArea (int offsetY) const
    {
        const auto c = centre();
        return { c.x - strokeHalfLength - 30, c.y + offsetY - checkedHalfHeight, 2 * strokeHalfLength + 60, 2 * checkedHalfHeight };
    }

    /** A stroke down the picture, offsetX right of its centre; answers the area it covers. */
    juce::Rectangle<int> downStroke (int offsetX)
    {
        const auto from = centre() + juce::Point<int> (offsetX, -strokeHalfLength);
        drag (session.mainWindow, from, from + juce::Point<int> (0, 2 * strokeHalfLength), strokeSteps);
        restPointer();
        return { from.x - checkedHalfHeight, from.y - 30, 2 * checkedHalfHeight, 2 * strokeHalfLength + 60 };
    }

    void restPointer()
    {
        Xdotool::run ({ "mousemove", "--window", juce::String ((juce::int64) session.mainWindow), "200", juce::String (top + topBarHeight / 2) },
                      stepTimeoutMs);
    }

    /** Paints a stroke and waits until it shows; answers the blocks it changed. */
    int paint (int offsetY) { return paintWith ([&] { return stroke (offsetY); }); }
    int paintDown (int offsetX) { return paintWith ([&] { return downStroke (offsetX); }); }

    template <typename Stroke>
    int paintWith (Stroke&& makeStroke)
    {
        settle();
        const auto before = session.last;
        const auto area = makeStroke();
        waitUntil ([&] { return changedBlocks (before, session.capture(), area) >= 5; }, clickTimeoutMs);
        settle();
        return changedBlocks (before, session.last, area);
    }

    /** Presses a key on the main window and waits until the picture is still. */
    bool press (const char* key)
    {
        return Xdotool::focus (session.mainWindow) && Xdotool::keys ({ key }) && settle();
    }

    void keep (const juce::String& layer, const juce::String& step)
    {
        session.capture();
        testsupport::saveScreenshot (toImage (session.last), "end-to-end-brushes-" + layer + "-" + step);
    }

    Session& session;
    int top = -1, rowY = 0;
};

class BrushLayerTools : public ::testing::TestWithParam<BrushLayerCase>
{
};

TEST_P (BrushLayerTools, TheEraserGivesThePictureBackAndUndoAndRedoPastEitherEndLeaveABrushThatPaints)
{
    const auto& layer = GetParam();
    ProgramEnvironment environment;
    TempFolder photos;
    const auto input = photos.file ("portrait.png");
    ASSERT_TRUE (testsupport::writePng (layer.photograph(), input));

    Session session;
    BrushToolsSession tools (session);
    ASSERT_TRUE (tools.open (input)) << session.failedAt (juce::String (layer.name) + "-not-opened");
    // The split bar dragged down first, so the list has room for every row.
    ASSERT_TRUE (dragSplitBarDown (session, session.mainWindow, tools.top)) << session.failedAt (juce::String (layer.name) + "-no-split-bar");
    ASSERT_TRUE (waitForRows (session, 1)) << describeRows (session.last) << "; " << session.failedAt (juce::String (layer.name) + "-default-stack");
    ASSERT_TRUE (addLayer (session, layer.menuItemY, 2))
        << describeRows (session.last) << "; " << session.failedAt (juce::String (layer.name) + "-layer-not-listed");
    ASSERT_TRUE (tools.settle());
    tools.rowY = brushRowOf (session.last, tools.top);
    ASSERT_GE (tools.rowY, 0) << session.failedAt (juce::String (layer.name) + "-no-brush-row");
    tools.keep (layer.name, "1-added");

    // A stroke, then the other tool from the brush row over the same place:
    // the picture there is as it was before the stroke.
    ASSERT_TRUE (tools.pick (layer.paintsFromRight)) << session.failedAt (juce::String (layer.name) + "-painting-tool-not-picked");
    ASSERT_TRUE (tools.settle());
    const auto beforeStroke = session.last;
    const int erasedOffset = -100;
    EXPECT_GE (tools.paint (erasedOffset), 10) << session.failedAt (juce::String (layer.name) + "-stroke-not-painted");
    tools.keep (layer.name, "2-stroke");
    ASSERT_TRUE (tools.pick (layer.restoresFromRight)) << session.failedAt (juce::String (layer.name) + "-restoring-tool-not-picked");
    for (const int pass : { 0, -8, 8 })
        tools.stroke (erasedOffset + pass);
    ASSERT_TRUE (tools.settle());
    tools.keep (layer.name, "3-erased");
    EXPECT_EQ (changedBlocks (beforeStroke, session.last, tools.strokeArea (erasedOffset)), 0)
        << session.failedAt (juce::String (layer.name) + "-stroke-not-erased");

    // The painting tool again; three strokes fill the five-entry history past
    // the layer's own entry. Undone six times, the tool still paints elsewhere.
    ASSERT_TRUE (tools.pick (layer.paintsFromRight)) << session.failedAt (juce::String (layer.name) + "-painting-tool-not-picked-again");
    for (const int offset : { -40, 0, 40 })
        EXPECT_GE (tools.paint (offset), 10) << session.failedAt (juce::String (layer.name) + "-history-stroke-not-painted");
    ASSERT_TRUE (Xdotool::focus (session.mainWindow));
    ASSERT_TRUE (Xdotool::keys ({ "ctrl+z", "ctrl+z", "ctrl+z", "ctrl+z", "ctrl+z", "ctrl+z" }));
    ASSERT_TRUE (tools.settle());
    tools.keep (layer.name, "4-undone-past-the-start");
    // The state brought back comes with the tool it was saved with pressed in
    // the row (the other tool, here): the painting tool is picked again, as a user would.
    ASSERT_TRUE (tools.pick (layer.paintsFromRight)) << session.failedAt (juce::String (layer.name) + "-painting-tool-not-picked-after-undo");
    EXPECT_GE (tools.paint (100), 10) << session.failedAt (juce::String (layer.name) + "-no-paint-after-undo");
    tools.keep (layer.name, "5-painted-after-undo");

    // Redone more times than there is to redo: the brush still paints.
    ASSERT_TRUE (Xdotool::focus (session.mainWindow));
    ASSERT_TRUE (Xdotool::keys ({ "ctrl+shift+z", "ctrl+shift+z", "ctrl+shift+z", "ctrl+shift+z", "ctrl+shift+z", "ctrl+shift+z" }));
    ASSERT_TRUE (tools.settle());
    tools.keep (layer.name, "6-redone-past-the-end");
    EXPECT_GE (tools.paint (160), 10) << session.failedAt (juce::String (layer.name) + "-no-paint-after-redo");
    tools.keep (layer.name, "7-painted-after-redo");

    // Four strokes down the picture: the history then holds the picture before
    // them and one after each. Undo steps back through them a stroke at a
    // time and a fifth undo changes nothing; redo steps forward again, and a
    // fifth redo changes nothing.
    const auto picture = pictureArea (session.last, tools.top);
    std::vector<Capture> states { session.last };
    for (const int offset : { -240, -120, 0, 120 })
    {
        EXPECT_GE (tools.paintDown (offset), 10) << session.failedAt (juce::String (layer.name) + "-stepping-stroke-not-painted");
        states.push_back (session.last);
    }
    const auto expectShows = [&] (size_t state, const juce::String& step)
    {
        EXPECT_EQ (changedBlocks (states[state], session.last, picture), 0)
            << step << ": the picture is not the one after " << (int) state << " of the four strokes; "
            << session.failedAt (juce::String (layer.name) + "-" + step);
    };
    for (size_t state = states.size() - 1; state-- > 0;)
    {
        ASSERT_TRUE (tools.press ("ctrl+z"));
        expectShows (state, "undo-to-" + juce::String ((int) state));
    }
    ASSERT_TRUE (tools.press ("ctrl+z"));
    expectShows (0, "undo-past-the-oldest");
    tools.keep (layer.name, "8-stepped-back");
    for (size_t state = 1; state < states.size(); ++state)
    {
        ASSERT_TRUE (tools.press ("ctrl+shift+z"));
        expectShows (state, "redo-to-" + juce::String ((int) state));
    }
    ASSERT_TRUE (tools.press ("ctrl+shift+z"));
    expectShows (states.size() - 1, "redo-past-the-newest");
    tools.keep (layer.name, "9-stepped-forward");

    // The colour selection: a click on the dark disc with the eye dropper marks
    // the picture's colours like it in red (counted as paintedPixels counts the
    // red brush's paint) and paints nothing.
    if (layer.dropperFromRight == 0)
        return;
    ASSERT_TRUE (tools.pick (layer.dropperFromRight)) << session.failedAt (juce::String (layer.name) + "-dropper-not-picked");
    const auto beforePick = session.last;
    const auto disc = pictureArea (session.last, tools.top).getCentre() + juce::Point<int> (40, 20);
    ASSERT_TRUE (click (session.mainWindow, disc));
    tools.restPointer();
    EXPECT_TRUE (waitUntil ([&] { return paintedPixels (session.capture(), picture) > paintedPixels (beforePick, picture) + 2000; }, clickTimeoutMs))
        << paintedPixels (beforePick, picture) << " red pixels before the pick, " << paintedPixels (session.last, picture) << " after; "
        << session.failedAt (juce::String (layer.name) + "-no-colour-selection");
    tools.keep (layer.name, "10-colour-selection");

    // The "x - Remove Selection" button in the picture's top left corner takes
    // the selection away: the picture is as it was before the pick, no red left.
    // (The view starts 30 px below the main component's top; the button's
    // centre lies 21 px into the view each way.)
    constexpr int viewTopInMain = 30, removeSelectionCentre = 21;
    ASSERT_TRUE (click (session.mainWindow, { removeSelectionCentre, tools.top + viewTopInMain + removeSelectionCentre }));
    tools.restPointer();
    EXPECT_TRUE (waitUntil ([&] { return changedBlocks (beforePick, session.capture(), picture) == 0; }, clickTimeoutMs))
        << paintedPixels (beforePick, picture) << " red pixels before the pick, " << paintedPixels (session.last, picture)
        << " after the remove button; " << session.failedAt (juce::String (layer.name) + "-selection-not-removed");
    tools.keep (layer.name, "11-selection-removed");
}

// The brush rows: the paint and colourise strips hold brush, eraser, colour
// selection and reset; the auto-paint strip brush, eraser and reset.
INSTANTIATE_TEST_SUITE_P (EndToEnd, BrushLayerTools,
                          ::testing::Values (BrushLayerCase { "Paint", paintItemY, 208, 155, 101, makePhotograph },
                                            BrushLayerCase { "Colorize", colorizeItemY, 208, 155, 101, makePhotograph },
                                            BrushLayerCase { "AutoPaint", autoPaintItemY, 129, 182, 0, makeTwoTonePhotograph }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
