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
/** A painting layer as its panel lays out the brush row: the tool buttons'
    centres from the window's right edge. */
struct BrushLayerCase
{
    const char* name;
    int menuItemY;
    int brushFromRight, eraserFromRight;
};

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

    bool settle()
    {
        return session.waitUntilIdle (stepTimeoutMs) && session.waitUntilStill ({ 0, 0, 4000, 4000 }, stepTimeoutMs);
    }

    juce::Point<int> centre() const { return pictureArea (session.last, top).getCentre(); }
    juce::Point<int> inRow (int fromRight) const { return { session.last.width - fromRight, rowY }; }

    /** A level stroke across the picture's middle, offsetY below its centre;
        answers the area it covers. */
    juce::Rectangle<int> stroke (int offsetY)
    {
        const auto from = centre() + juce::Point<int> (-strokeHalfLength, offsetY);
        drag (session.mainWindow, from, from + juce::Point<int> (2 * strokeHalfLength, 0), strokeSteps);
        // The brush's outline follows the pointer over the picture: the pointer
        // rests on a bare stretch of the top bar while the picture is read.
        Xdotool::run ({ "mousemove", "--window", juce::String ((juce::int64) session.mainWindow), "200", juce::String (top + topBarHeight / 2) },
                      stepTimeoutMs);
        return strokeArea (offsetY);
    }

    juce::Rectangle<int> strokeArea (int offsetY) const
    {
        const auto c = centre();
        return { c.x - strokeHalfLength - 30, c.y + offsetY - checkedHalfHeight, 2 * strokeHalfLength + 60, 2 * checkedHalfHeight };
    }

    /** Paints a stroke and waits until it shows; answers the blocks it changed. */
    int paint (int offsetY)
    {
        settle();
        const auto before = session.last;
        const auto area = stroke (offsetY);
        waitUntil ([&] { return changedBlocks (before, session.capture(), area) >= 5; }, clickTimeoutMs);
        settle();
        return changedBlocks (before, session.last, area);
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
    ASSERT_TRUE (testsupport::writePng (makePhotograph(), input));

    Session session;
    BrushToolsSession tools (session);
    ASSERT_TRUE (tools.open (input)) << session.failedAt (juce::String (layer.name) + "-not-opened");
    // The split bar dragged down first, so the list has room for every row.
    ASSERT_TRUE (drag (session.mainWindow, { session.last.width - splitBarFromRight, tools.top + splitBarY },
                       { session.last.width - splitBarFromRight, tools.top + splitBarDraggedY }, 6));
    ASSERT_TRUE (waitForRows (session, 1)) << describeRows (session.last) << "; " << session.failedAt (juce::String (layer.name) + "-default-stack");
    ASSERT_TRUE (addLayer (session, layer.menuItemY, 2))
        << describeRows (session.last) << "; " << session.failedAt (juce::String (layer.name) + "-layer-not-listed");
    ASSERT_TRUE (tools.settle());
    tools.rowY = brushRowOf (session.last, tools.top);
    ASSERT_GE (tools.rowY, 0) << session.failedAt (juce::String (layer.name) + "-no-brush-row");
    tools.keep (layer.name, "1-added");

    // A stroke, then the eraser from the brush row over the same place: the
    // picture there is as it was before the stroke.
    const auto beforeStroke = session.last;
    const int erasedOffset = -100;
    EXPECT_GE (tools.paint (erasedOffset), 10) << session.failedAt (juce::String (layer.name) + "-stroke-not-painted");
    tools.keep (layer.name, "2-stroke");
    ASSERT_TRUE (click (session.mainWindow, tools.inRow (layer.eraserFromRight)));
    juce::Thread::sleep (500);
    for (const int pass : { 0, -8, 8 })
        tools.stroke (erasedOffset + pass);
    ASSERT_TRUE (tools.settle());
    tools.keep (layer.name, "3-erased");
    EXPECT_EQ (changedBlocks (beforeStroke, session.last, tools.strokeArea (erasedOffset)), 0)
        << session.failedAt (juce::String (layer.name) + "-stroke-not-erased");

    // The brush again; three strokes fill the five-entry history past the
    // layer's own entry. Undone six times, the brush still paints elsewhere.
    ASSERT_TRUE (click (session.mainWindow, tools.inRow (layer.brushFromRight)));
    juce::Thread::sleep (500);
    for (const int offset : { -40, 0, 40 })
        EXPECT_GE (tools.paint (offset), 10) << session.failedAt (juce::String (layer.name) + "-history-stroke-not-painted");
    ASSERT_TRUE (Xdotool::focus (session.mainWindow));
    ASSERT_TRUE (Xdotool::keys ({ "ctrl+z", "ctrl+z", "ctrl+z", "ctrl+z", "ctrl+z", "ctrl+z" }));
    ASSERT_TRUE (tools.settle());
    tools.keep (layer.name, "4-undone-past-the-start");
    // The state brought back may come with the eraser pressed in the row (the
    // tool it was left with): the brush is picked again, as a user would.
    ASSERT_TRUE (click (session.mainWindow, tools.inRow (layer.brushFromRight)));
    EXPECT_GE (tools.paint (100), 10) << session.failedAt (juce::String (layer.name) + "-no-paint-after-undo");
    tools.keep (layer.name, "5-painted-after-undo");

    // Redone more times than there is to redo: the brush still paints.
    ASSERT_TRUE (Xdotool::focus (session.mainWindow));
    ASSERT_TRUE (Xdotool::keys ({ "ctrl+shift+z", "ctrl+shift+z", "ctrl+shift+z", "ctrl+shift+z", "ctrl+shift+z", "ctrl+shift+z" }));
    ASSERT_TRUE (tools.settle());
    tools.keep (layer.name, "6-redone-past-the-end");
    EXPECT_GE (tools.paint (160), 10) << session.failedAt (juce::String (layer.name) + "-no-paint-after-redo");
    tools.keep (layer.name, "7-painted-after-redo");
}

// The brush rows: the panel's strip holds brush, eraser, colour selection and reset.
INSTANTIATE_TEST_SUITE_P (EndToEnd, BrushLayerTools,
                          ::testing::Values (BrushLayerCase { "Paint", paintItemY, 208, 155 }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
