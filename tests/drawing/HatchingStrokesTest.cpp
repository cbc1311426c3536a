/*
 * Checks buildHatchingStrokes on flat one-colour pictures, where the counts, positions and angles
 * can be worked out by hand. Each test sets up a picture, a HatchingSettings and a brush, lets the
 * call fill a stroke array, and reads the strokes and the brush afterwards; nothing is rendered.
 * The call replaces what the array held and may also change the brush, so both count as outputs.
 */
#include "drawing/strokes/SxHatchingStrokes.h"

#include "imaging/SxCompositing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// The colour word holds its alpha in the low byte, so 0x808080ff is an opaque grey. The fill is
// skipped for a picture without pixels, which the 0 x 0 case below asks for.
SxImageRgbaBytes flatPicture (int w, int h, juce::uint32 colour)
{
    SxImageRgbaBytes picture (w, h);
    if (picture.hasPixels())
        fill (picture, colour);
    return picture;
}

HatchingSettings fixedColourSettings (int kind)
{
    HatchingSettings s;
    s.kind = kind;
    s.length = 0.0f; // the grid then starts at the origin, every cell inside
    s.usePictureColour = false;
    s.fixedColour = 0xffffffffu;
    return s;
}
} // namespace

TEST (HatchingStrokes, GridCellsFollowTheAspectRatio)
{
    struct Case { int kind, w, h, strokes; };
    // The 200 x 100 picture has cells 10 px wide and 20 px high, 20 columns by 5 rows, so the
    // count stays at 100. Kind 5 is none of the known kinds and must give no strokes.
    const Case cases[] = { { hatchingGrid, 100, 100, 100 }, { hatchingGrid, 200, 100, 100 }, { hatchingMotifA, 100, 100, 100 },
                           { hatchingMotifB, 200, 100, 100 }, { 5, 100, 100, 0 } };
    for (auto& k : cases)
    {
        SxPencilBrush brush (3.0f);
        juce::Array<SxStroke> strokes;
        // A stroke already in the array shows that the call empties it first: were it kept, the
        // counts would be 101 and 1 instead of 100 and 0.
        strokes.add (SxStroke());
        buildHatchingStrokes (flatPicture (k.w, k.h, 0x808080ffu), nullptr, fixedColourSettings (k.kind), brush, strokes);
        EXPECT_EQ (strokes.size(), k.strokes) << k.kind << " " << k.w;
    }

    // 20 columns of 5: the second stroke of a column sits one cell (20 px) lower.
    SxPencilBrush brush (3.0f);
    juce::Array<SxStroke> strokes;
    auto s = fixedColourSettings (hatchingGrid);
    s.variation = -2.0f / 7.0f; // spread 0: no jitter
    buildHatchingStrokes (flatPicture (200, 100, 0x808080ffu), nullptr, s, brush, strokes);
    ASSERT_EQ (strokes.size(), 100);
    EXPECT_EQ (strokes[1].mLine.points[0], SxPoint (0, 20));
    // The strokes run down one column before the next begins, so index 5 is the top of the second
    // column, 200 / 20 = 10 px to the right.
    EXPECT_EQ (strokes[5].mLine.points[0], SxPoint (10, 0));
}

TEST (HatchingStrokes, LightnessTurnsTheLines)
{
    struct Case { juce::uint32 colour; float angle; };
    // The angle grows linearly from 0 at black to half a turn at white. Grey 128 gives 128 / 255 x
    // pi, about 1.577, just past a right angle.
    const Case cases[] = { { 0x000000ffu, 0.0f }, { 0xffffffffu, juce::MathConstants<float>::pi },
                           { 0x808080ffu, 128.0f / 255.0f * juce::MathConstants<float>::pi } };
    for (auto& k : cases)
    {
        SxPencilBrush brush (3.0f);
        juce::Array<SxStroke> strokes;
        HatchingSettings s;
        s.count = 4;
        s.length = 10.0f;
        s.variation = -2.0f / 7.0f; // every line exactly L long
        s.usePictureColour = false;
        buildHatchingStrokes (flatPicture (50, 50, k.colour), nullptr, s, brush, strokes);
        ASSERT_FALSE (strokes.isEmpty());
        // The last line starts inside; the first starts half a length outside, on "black".
        const auto d = strokes.getLast().mLine.points[1] - strokes.getLast().mLine.points[0];
        // For white, atan2 gives pi only while d.y is zero or positive; a y difference a hair
        // below zero would read as -pi.
        EXPECT_NEAR (std::atan2 (d.y, d.x), k.angle, 1e-3f) << std::hex << k.colour;
        EXPECT_NEAR (std::hypot (d.x, d.y), 10.0f, 1e-3f);
    }
}

TEST (HatchingStrokes, AcceptanceOpacityAndBrushSetUp)
{
    const auto picture = flatPicture (60, 60, 0x808080ffu);
    SxImageAlphaByte mask (60, 60);
    std::memset (mask.pixels, 128, 3600);

    SxPencilBrush brush (3.0f);
    juce::Array<SxStroke> strokes;
    auto s = fixedColourSettings (hatchingGrid);
    s.diameter = 9.0f;
    s.opacityFromMask = true;
    buildHatchingStrokes (picture, &mask, s, brush, strokes);
    ASSERT_FALSE (strokes.isEmpty());
    EXPECT_NEAR (strokes[0].mOpacity, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ (brush.getDiameter(), 9.0f);
    EXPECT_NEAR (brush.getStrength(), 128.0f / 255.0f, 1e-6f);

    // A mask value of 10 out of 255 is low enough for every stroke to be refused. The array still
    // holds the strokes of the call before, so its being empty also shows that it was cleared.
    std::memset (mask.pixels, 10, 3600);
    buildHatchingStrokes (picture, &mask, s, brush, strokes);
    EXPECT_TRUE (strokes.isEmpty());

    SxPencilBrush faint (3.0f);
    s.fixedColour = 0xffffff0au; // alpha 10
    buildHatchingStrokes (picture, nullptr, s, faint, strokes);
    EXPECT_TRUE (strokes.isEmpty());
    EXPECT_EQ (faint.getDiameter(), 9.0f); // set up all the same

    SxPencilBrush untouched (3.0f);
    auto none = fixedColourSettings (hatchingRandom);
    // With a count of 0 the call leaves before it touches the brush, so the diameter stays 3 and
    // does not become 20. This differs from the faint case above, where strokes are tried and
    // refused after the set-up.
    none.count = 0;
    none.diameter = 20.0f;
    buildHatchingStrokes (picture, nullptr, none, untouched, strokes);
    EXPECT_TRUE (strokes.isEmpty());
    EXPECT_EQ (untouched.getDiameter(), 3.0f);
}

TEST (HatchingStrokes, RepeatableAndSafeOnOddInput)
{
    const auto picture = flatPicture (40, 30, 0x406080ffu);
    for (int kind : { hatchingGrid, hatchingRandom, hatchingMotifA, hatchingMotifB })
    {
        HatchingSettings s;
        s.kind = kind;
        s.seed = 7;
        SxPencilBrush brush (3.0f);
        juce::Array<SxStroke> a, b;
        buildHatchingStrokes (picture, nullptr, s, brush, a);
        // The second run uses the brush as the first one left it, so the strokes must depend on
        // the settings and the seed alone and not on the brush's earlier state.
        buildHatchingStrokes (picture, nullptr, s, brush, b);
        ASSERT_EQ (a.size(), b.size());
        for (int i = 0; i < a.size(); ++i)
            EXPECT_EQ (a[i].mLine.points, b[i].mLine.points);
    }

    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (auto size : { juce::Point<int> (0, 0), { 1, 1 }, { 1, 40 }, { 40, 1 } })
        for (int kind : { hatchingGrid, hatchingRandom, hatchingMotifA, hatchingMotifB })
        {
            HatchingSettings s;
            s.kind = kind;
            // The builder has to limit the count itself: 2147483647 strokes taken literally would
            // exhaust memory.
            s.count = std::numeric_limits<int>::max();
            s.length = nan;
            s.diameter = nan;
            s.variation = 1.0e30f;
            SxPencilBrush brush (3.0f);
            juce::Array<SxStroke> strokes;
            buildHatchingStrokes (flatPicture (size.x, size.y, 0xffffffffu), nullptr, s, brush, strokes);
            // Only the empty picture has a fixed answer. For the thin ones the check is that the
            // call returns at all.
            if (size.x == 0)
            {
                EXPECT_TRUE (strokes.isEmpty());
            }
        }
}
