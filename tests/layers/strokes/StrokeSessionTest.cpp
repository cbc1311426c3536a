// A brush drag as a session: the boxes its dabs touch, the one stroke it
// commits, the brush copy it keeps, and the storage it records into.
#include "layers/strokes/StrokeSession.h"

#include <gtest/gtest.h>

namespace
{
// The paint and mask halves get different opacities, and their sizes are set apart, so a test can
// tell which half a session has read.
BrushSettings brushOf (float paintSize, float maskSize)
{
    BrushSettings brush;
    brush.paint.size = paintSize;
    brush.paint.opacity = 0.4f;
    brush.paint.colourVariance = 0.25f;
    brush.mask.size = maskSize;
    brush.mask.opacity = 0.7f;
    brush.mask.strokeColour = 0x11223344u;
    return brush;
}

// The style keeps its default here; tests that check it set it on the returned value before
// building the session.
StrokeSession::Start startOf (StrokeTarget target, int width, int height)
{
    StrokeSession::Start start;
    start.target = target;
    start.colour = 0xff102030u;
    start.imageWidth = width;
    start.imageHeight = height;
    return start;
}
} // namespace

TEST (StrokeSession, EachPointAnswersTheBoxItsDabTouches)
{
    struct Case
    {
        StrokeTarget target;
        float size;
        int width, height;
        juce::Point<float> point;
        // Empty when the point is expected to give no box at all.
        std::optional<SxRectF> expected;
    };
    // Colour boxes reach whole pixels (trunc (size / 2 + 1)); the mask's keep the fraction.
    // Both are clipped to the working image; without one a mask stroke has nothing to render.
    const Case cases[] = {
        { StrokeTarget::colour, 120.0f, 400, 300, { 200, 150 }, SxRectF (139, 89, 261, 211) },
        { StrokeTarget::colour, 121.0f, 400, 300, { 200, 150 }, SxRectF (139, 89, 261, 211) },
        { StrokeTarget::colour, 120.0f, 400, 300, { 10, 5 }, SxRectF (0, 0, 71, 66) },
        { StrokeTarget::colour, 120.0f, 400, 300, { 395, 298 }, SxRectF (334, 237, 399, 299) },
        { StrokeTarget::colour, 20.0f, 0, 0, { -5, 7 }, SxRectF (-16, -4, 6, 18) },
        { StrokeTarget::mask, 121.0f, 400, 300, { 200, 150 }, SxRectF (138.5f, 88.5f, 261.5f, 211.5f) },
        { StrokeTarget::mask, 30.0f, 100, 80, { 5, 78 }, SxRectF (0, 62, 21, 79) },
        { StrokeTarget::mask, 30.0f, 0, 0, { 50, 50 }, std::nullopt },
    };
    // Size 121 gives 121 / 2 + 1 = 61.5. A colour box cuts this to 61, so 200 starts at 139, while
    // a mask box starts at 138.5. Clipping ends at the last pixel and not at the width: 395 + 61 =
    // 456 becomes 399 in a 400 wide image. With no image, a colour box is left unclipped and may
    // go negative.
    for (const auto& c : cases)
    {
        // New buffers for each case, since the last check counts exactly one recorded point.
        StrokeBuffers buffers;
        StrokeSession session (brushOf (c.size, c.size), startOf (c.target, c.width, c.height), buffers);
        const auto box = session.addPoint (c.point);
        // This has to stop the test on a mismatch, because the comparison below reads both
        // optionals once the box has a value.
        ASSERT_EQ (box.has_value(), c.expected.has_value()) << c.point.toString();
        if (box)
        {
            EXPECT_EQ (*box, *c.expected) << c.point.toString() << " size " << c.size;
        }
        EXPECT_EQ (buffers.live.mLine.size(), 1) << "the point is recorded either way";
    }
}

TEST (StrokeSession, ColourCommitGivesOneStrokeWithEveryPointAndItsDiameter)
{
    StrokeBuffers buffers;
    auto start = startOf (StrokeTarget::colour, 400, 300);
    start.style = 2;
    StrokeSession session (brushOf (40.0f, 90.0f), start, buffers);
    for (auto p : { juce::Point<float> (10, 10), { 20, 12 }, { 30, 14 } })
        session.addPoint (p);
    // The points gather in newPoints as well as in the live line, and the commit must empty both.
    EXPECT_EQ (buffers.newPoints.size(), 3);

    // A colour commit takes its points from the buffers. This one-point list would show up as a
    // stroke of length 1 instead of 3.
    const std::vector<juce::Point<float>> ignored { { 1, 1 } };
    const auto stroke = session.commit (ignored, 400, 300);
    ASSERT_EQ (stroke.mLine.size(), 3);
    EXPECT_EQ (stroke.mLine.points[2], juce::Point<float> (30, 14));
    EXPECT_EQ (stroke.mLine.documentWidth, 0.0f) << "colour strokes have never stored a document size";
    ASSERT_EQ (stroke.brushDiameterList.size(), 3);
    EXPECT_EQ (stroke.brushDiameterList[0], 40.0f);
    EXPECT_EQ (stroke.mDiameter, 40.0f);
    EXPECT_EQ (stroke.mColor, 0xff102030u);
    EXPECT_FLOAT_EQ (stroke.mOpacity, 0.4f);
    EXPECT_FLOAT_EQ (stroke.hueVariance, 0.25f);
    EXPECT_EQ (stroke.mSoftness, 1.0f);
    EXPECT_EQ (stroke.strokeStyle, 2);
    EXPECT_TRUE (stroke.colorMaskColors.isEmpty());

    EXPECT_TRUE (buffers.live.mLine.isEmpty()) << "the buffers are emptied for the next drag";
    EXPECT_TRUE (buffers.live.brushDiameterList.isEmpty());
    EXPECT_TRUE (buffers.newPoints.isEmpty());
}

// The opposite of the colour case: one point goes through addPoint but two are handed to commit,
// and the stroke must have the two. Colour, opacity and diameter come from the mask half of the
// brush.
TEST (StrokeSession, MaskCommitKeepsTheToolsRecordWithTheDocumentSize)
{
    StrokeBuffers buffers;
    auto start = startOf (StrokeTarget::mask, 100, 80);
    start.style = 1;
    StrokeSession session (brushOf (40.0f, 30.0f), start, buffers);
    session.addPoint ({ 10, 10 });
    EXPECT_TRUE (buffers.live.brushDiameterList.isEmpty()) << "a mask stroke has one diameter";
    EXPECT_EQ (buffers.live.mDiameter, 30.0f);

    const std::vector<juce::Point<float>> toolPoints { { 10, 10 }, { 14, 10 } };
    const auto stroke = session.commit (toolPoints, 100, 80);
    ASSERT_EQ (stroke.mLine.size(), 2);
    EXPECT_EQ (stroke.mLine.points[1], juce::Point<float> (14, 10));
    // The size given to commit is stored with the line, which a colour stroke leaves at zero.
    EXPECT_EQ (stroke.mLine.documentWidth, 100.0f);
    EXPECT_EQ (stroke.mLine.documentHeight, 80.0f);
    EXPECT_EQ (stroke.mColor, 0x11223344u);
    EXPECT_FLOAT_EQ (stroke.mOpacity, 0.7f);
    EXPECT_EQ (stroke.mDiameter, 30.0f);
    EXPECT_EQ (stroke.mSoftness, 1.0f);
    EXPECT_EQ (stroke.strokeStyle, 1);
}

TEST (StrokeSession, ASettingsChangeMidStrokeLeavesTheSessionsCopyAlone)
{
    for (auto target : { StrokeTarget::colour, StrokeTarget::mask })
    {
        // The session gets this object and must copy what it needs, since the test changes the
        // original while the session is running.
        BrushSettings shared = brushOf (50.0f, 50.0f);
        StrokeBuffers buffers;
        StrokeSession session (shared, startOf (target, 400, 300), buffers);
        session.addPoint ({ 100, 100 });

        // Another panel writes the document's brush while the drag runs.
        shared.paint = { 200.0f, 0.1f, 0.5f, 0.9f, 1 };
        shared.mask.size = 200.0f;
        shared.mask.opacity = 0.1f;
        shared.mask.strokeColour = 0xffffffffu;

        const auto box = session.addPoint ({ 200, 150 });
        ASSERT_TRUE (box.has_value());
        // Size 50 reaches 50 / 2 + 1 = 26 to either side, 52 in all, for both targets. The point
        // lies far enough inside 400 x 300 that clipping cannot shorten the box; size 200 would
        // have given 202.
        EXPECT_EQ (box->right - box->left, 52.0f) << "the dab keeps the size of the press";
        EXPECT_EQ (session.brush().paint.size, 50.0f);
        const auto stroke = session.commit ({ { 100, 100 }, { 200, 150 } }, 400, 300);
        EXPECT_EQ (stroke.mDiameter, 50.0f);
        if (target == StrokeTarget::colour)
        {
            EXPECT_FLOAT_EQ (stroke.mOpacity, 0.4f);
            EXPECT_FLOAT_EQ (stroke.hueVariance, 0.25f);
            // Index 1 is the dab made after the change, so it is the one that would show a leaked
            // size.
            EXPECT_EQ (stroke.brushDiameterList[1], 50.0f);
        }
        else
        {
            EXPECT_FLOAT_EQ (stroke.mOpacity, 0.7f);
            EXPECT_EQ (stroke.mColor, 0x11223344u);
        }
    }
}

// resizeBrush is the one way shown here to alter a running session's brush. Diameters already
// recorded stay, later points take the new size, and the stroke's single diameter ends as the
// latest.
TEST (StrokeSession, TheUsersOwnResizeReachesTheLaterDabsOnly)
{
    StrokeBuffers buffers;
    StrokeSession session (brushOf (50.0f, 50.0f), startOf (StrokeTarget::colour, 400, 300), buffers);
    session.addPoint ({ 100, 100 });
    session.resizeBrush (62.0f);
    session.addPoint ({ 110, 100 });
    const auto stroke = session.commit ({}, 400, 300);
    ASSERT_EQ (stroke.brushDiameterList.size(), 2);
    EXPECT_EQ (stroke.brushDiameterList[0], 50.0f);
    EXPECT_EQ (stroke.brushDiameterList[1], 62.0f);
    EXPECT_EQ (stroke.mDiameter, 62.0f);
}

TEST (StrokeSession, PointsUpToTheReservedRoomNeverMoveTheStorage)
{
    StrokeBuffers buffers;
    const auto brush = brushOf (5.0f, 5.0f);
    const auto start = startOf (StrokeTarget::colour, 3000, 2000);
    const SxPoint* line = nullptr;
    const float* diameters = nullptr;
    for (int drag = 0; drag < 2; ++drag)
    {
        StrokeSession session (brush, start, buffers);
        if (drag == 0)
        {
            // The addresses are read after the session is built, because its constructor reserves
            // the room. They are kept for the second drag, which must find the same arrays after a
            // commit has emptied them.
            line = buffers.live.mLine.points.begin();
            diameters = buffers.live.brushDiameterList.begin();
        }
        for (int i = 0; i < StrokeSession::reservedPoints; ++i)
            session.addPoint ({ (float) (i % 3000), (float) (i / 3000) });
        // Growing would move the arrays: every point went into the room the press reserved,
        // and the second drag reuses the first one's room.
        EXPECT_EQ (buffers.live.mLine.points.begin(), line) << "drag " << drag;
        EXPECT_EQ (buffers.live.brushDiameterList.begin(), diameters) << "drag " << drag;
        EXPECT_EQ (buffers.newPoints.size(), StrokeSession::reservedPoints);
        // The commit ends the drag and empties the buffers for the next turn, and its result shows
        // that no point was dropped at the limit.
        EXPECT_EQ (session.commit ({}, 0, 0).mLine.size(), StrokeSession::reservedPoints);
    }
}
