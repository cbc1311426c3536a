/*
 * Checks the conversion of pictures and masks into strokes, using a small synthetic picture with
 * dark shapes and box masks of a single value. The builders append to the array they are given,
 * and the tests rely on it: strokes already there must keep their place, and an array still empty
 * after several calls shows that none of them added any. Exact stroke positions are not fixed;
 * counts, colours and repeatability are.
 */
#include "drawing/strokes/SxTracedStrokes.h"

#include "imaging/SxCompositing.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
SxImageRgbaBytes shapesPicture (int w, int h)
{
    SxImageRgbaBytes picture (w, h);
    fill (picture, 0xf0f0f0ffu);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // For 80 x 60 the disc is centred on (26, 30) with radius 15, and the bar fills x 54
            // to 60 and y 11 to 49.
            const bool disc = (x - w / 3) * (x - w / 3) + (y - h / 2) * (y - h / 2) < (h / 4) * (h / 4);
            const bool bar = x > 2 * w / 3 && x < 2 * w / 3 + w / 10 && y > h / 6 && y < 5 * h / 6;
            if (disc || bar)
                picture.getLineWords (y)[x] = 0x302010ffu;
        }
    return picture;
}

SxImageAlphaByte boxMask (int w, int h, int x0, int y0, int x1, int y1, juce::uint8 value)
{
    SxImageAlphaByte mask (w, h);
    // Clearing in one go relies on the rows lying next to each other without padding. The box
    // filled afterwards excludes x1 and y1.
    std::memset (mask.pixels, 0, (size_t) w * (size_t) h);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            mask.getLine (y)[x] = value;
    return mask;
}

bool sameStrokes (const SxStroke& a, const SxStroke& b)
{
    return a.mColor == b.mColor && a.mLine.points == b.mLine.points;
}
} // namespace

TEST (TracedStrokes, MaskStrokesFollowTheOutlineInPiecesColouredFromThePicture)
{
    const auto picture = shapesPicture (80, 60);
    const auto mask = boxMask (80, 60, 10, 10, 50, 40, 200);
    juce::Array<SxStroke> strokes;
    strokes.add (SxStroke());
    buildMaskTracedStrokes (picture, mask, strokes, 1.0f, 0.5f, 10.0f);
    ASSERT_GT (strokes.size(), 4); // a 140-pixel outline in pieces of just over 20
    EXPECT_EQ (strokes[0].mLine.size(), 0); // what was there stays in front
    for (int i = 1; i < strokes.size(); ++i)
    {
        const auto& s = strokes.getReference (i);
        EXPECT_EQ (s.mOpacity, 1.0f);
        // The stroke's colour must be the picture's at its middle point, with the coordinates
        // truncated to a pixel.
        const auto p = s.mLine.points[s.mLine.size() / 2];
        EXPECT_EQ (s.mColor, picture.getPixel ((int) p.x, (int) p.y));
    }

    juce::Array<SxStroke> band;
    buildMaskBandStrokes (picture, mask, 150, 255, band);
    EXPECT_GT (band.size(), 4);
}

TEST (TracedStrokes, FaintMasksShortOutlinesAndLongMinimumsGiveNothing)
{
    const auto picture = shapesPicture (80, 60);
    juce::Array<SxStroke> strokes;
    buildMaskTracedStrokes (picture, boxMask (80, 60, 10, 10, 50, 40, 75), strokes, 0, 0, 0);
    EXPECT_TRUE (strokes.isEmpty());
    buildMaskBandStrokes (picture, boxMask (80, 60, 10, 10, 50, 40, 75), 200, 255, strokes);
    EXPECT_TRUE (strokes.isEmpty());
    // A 4 x 4 square's outline is shorter than one piece.
    buildMaskTracedStrokes (picture, boxMask (80, 60, 10, 10, 14, 14, 255), strokes, 0, 0, 0);
    EXPECT_TRUE (strokes.isEmpty());
    // A minimum of 1000 is longer than the whole 140-pixel outline.
    buildMaskTracedStrokes (picture, boxMask (80, 60, 10, 10, 50, 40, 255), strokes, 0, 0, 1000.0f);
    EXPECT_TRUE (strokes.isEmpty());
}

TEST (TracedStrokes, SketchStrokesAreRepeatableAndAppended)
{
    const auto picture = shapesPicture (160, 120);
    juce::Array<SxStroke> strokes;
    buildTracedStrokes (picture, strokes, 2.0f, 0.3f, 5.0f);
    const int first = strokes.size();
    // At least two strokes are needed for the pairwise comparison below to say anything.
    ASSERT_GT (first, 1);
    buildTracedStrokes (picture, strokes, 2.0f, 0.3f, 5.0f);
    ASSERT_EQ (strokes.size(), 2 * first);
    // Stroke i of the second run sits "first" places later. Equal pairs mean that nothing, such as
    // a running random sequence, carries over between calls.
    for (int i = 0; i < first; ++i)
        EXPECT_TRUE (sameStrokes (strokes.getReference (i), strokes.getReference (first + i))) << i;

    juce::Array<SxStroke> doubled;
    buildDoubleTracedStrokes (picture, doubled, 6.0f, 0, 0, 0);
    EXPECT_GT (doubled.size(), 0);
}

TEST (TracedStrokes, TinyAndEmptyPicturesGiveNoStrokes)
{
    for (auto size : { juce::Point<int> (0, 0), { 1, 1 }, { 1, 20 }, { 20, 1 } })
    {
        SxImageRgbaBytes picture (size.x, size.y);
        // The 0 x 0 picture has no pixels to write to.
        if (picture.hasPixels())
            fill (picture, 0x808080ffu);
        SxImageAlphaByte mask (size.x, size.y);
        for (int value : { 0, 255 })
        {
            if (mask.hasPixels())
                std::memset (mask.pixels, value, (size_t) (size.x * size.y));
            juce::Array<SxStroke> sketched, masked;
            buildTracedStrokes (picture, sketched, 1, 1, 1);
            buildDoubleTracedStrokes (picture, sketched, 3, 1, 1, 1);
            // Only the 0 x 0 picture has to give no sketch strokes; for the one-pixel sizes it is
            // enough that the calls return.
            if (size.x == 0)
            {
                EXPECT_TRUE (sketched.isEmpty());
            }
            buildMaskTracedStrokes (picture, mask, masked, 1, 1, 1);
            buildMaskBandStrokes (picture, mask, 10, 255, masked);
            if (value == 0) // a full strip has an outline; an empty mask has none
            {
                EXPECT_TRUE (masked.isEmpty());
            }
        }
    }
}
