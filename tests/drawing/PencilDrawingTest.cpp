/*
 * Checks the pencil effects that work on a whole picture: drawing onto the source itself, finding
 * sketch strokes at a working size and mapping them back, and very small pictures. Comparisons are
 * byte for byte, so runs that must match get generators with equal seeds. The sketch's working
 * side is passed in where possible to keep the tests quick.
 */
#include "TestSupport.h"
#include "drawing/pencil/SxPencilDrawing.h"

#include "imaging/SxCompositing.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Dark shapes on a light ground give the effects edges to follow. At 90 x 60 they are a disc of
// radius 20 in the middle and a bar over columns 12 to 21.
SxImageRgbaBytes shapesPicture (int w, int h)
{
    SxImageRgbaBytes picture (w, h);
    fill (picture, 0xe0e0e0ffu);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) < (h / 3) * (h / 3) || (x > w / 8 && x < w / 4))
                picture.getLineWords (y)[x] = 0x203040ffu;
    return picture;
}

using testsupport::samePixels;
} // namespace

TEST (PencilDrawing, DrawingOntoThePictureEqualsDrawingIntoACopy)
{
    const auto picture = shapesPicture (90, 60);
    // The sketch entry reads the picture only while it builds its strokes, at
    // 1500 pixels (too slow for this suite); the other two are checked here.
    for (int entry = 0; entry < 2; ++entry)
    {
        SxImageRgbaBytes intoCopy (picture), ontoItself (picture);
        // Two generators with one seed are needed: a shared one would have moved on by the second
        // call.
        juce::Random first (4), second (4);
        const PencilPaper paper;
        if (entry == 0)
        {
            pencilDrawing (picture, intoCopy, 60, 2, 12.0f, 0.5f, 3.0f, 10.0f, paper, &first);
            // Source and target are the same object, so the effect must finish reading the source,
            // or keep a copy, before its strokes overwrite it.
            pencilDrawing (ontoItself, ontoItself, 60, 2, 12.0f, 0.5f, 3.0f, 10.0f, paper, &second);
        }
        else
        {
            pencilOutlineDrawing (picture, intoCopy, 100, 2, 3.0f, paper, &first);
            pencilOutlineDrawing (ontoItself, ontoItself, 100, 2, 3.0f, paper, &second);
        }
        EXPECT_TRUE (samePixels (intoCopy, ontoItself)) << entry;
        if (entry == 0)
        {
            // Two runs that drew nothing would match as well, so the first entry must also have
            // changed the picture.
            EXPECT_FALSE (samePixels (intoCopy, picture));
        }
    }
}

TEST (PencilDrawing, SketchStrokesAreFoundAtAtMost1500PixelsAndMappedBack)
{
    struct Case { int w, h, workW, workH; };
    // The longer side is scaled to 1500, up as well as down, and each side then gets one more
    // pixel: 500 x 300 becomes 1500 x 900, then 1501 x 901. An empty picture stays empty.
    const Case cases[] = { { 3000, 2000, 1501, 1001 }, { 500, 300, 1501, 901 }, { 300, 600, 751, 1501 }, { 0, 0, 0, 0 } };
    for (auto& k : cases)
        EXPECT_EQ (sketchWorkingSize (k.w, k.h), juce::Point<int> (k.workW, k.workH)) << k.w << "x" << k.h;

    // Found at a 300-pixel working side here (1500 is too slow for this suite),
    // so 150 x 100 is worked at 301 x 201.
    const auto picture = shapesPicture (150, 100);
    juce::Array<SxStroke> strokes;
    SxPointList earlier;
    // This is the far corner of the working size, so mapping by 150 / 301 and 100 / 201 must land
    // on (150, 100).
    earlier.add ({ 301, 201 });
    earlier.documentWidth = 301;
    earlier.documentHeight = 201;
    strokes.add (SxStroke (std::move (earlier), 0xffffffffu, 1.0f));
    buildScaledSketchStrokes (picture, strokes, 100, 1, 3.0f, 0x102030ffu, 0.5f, 300);
    ASSERT_GT (strokes.size(), 1);
    EXPECT_NEAR (strokes[0].mLine.points[0].x, 150.0f, 1e-3f); // the stroke already there is mapped too
    EXPECT_NEAR (strokes[0].mLine.points[0].y, 100.0f, 1e-3f);
    for (auto& s : strokes)
    {
        // The earlier stroke was added in white, so this also shows that the given colour is set
        // on every stroke in the array.
        EXPECT_EQ (s.mColor, 0x102030ffu);
        for (auto p : s.mLine.points)
        {
            EXPECT_LE (p.x, 152.0f);
            EXPECT_LE (p.y, 102.0f);
        }
    }
}

TEST (PencilDrawing, TinyAndOneColourPicturesAreSafe)
{
    for (auto size : { juce::Point<int> (0, 0), { 1, 1 }, { 1, 20 }, { 20, 1 }, { 30, 30 } })
    {
        SxImageRgbaBytes picture (size.x, size.y);
        if (picture.hasPixels())
            fill (picture, 0x777777ffu);
        SxImageRgbaBytes target (picture);
        const PencilPaper paper;
        pencilDrawing (picture, target, 50, 1, 10.0f, 0.5f, 3.0f, 0.0f, paper);
        pencilOutlineDrawing (picture, target, 50, 1, 3.0f, paper);
        juce::Array<SxStroke> sketched;
        buildScaledSketchStrokes (picture, sketched, 50, 1, 3.0f, 0x000000ffu, 0.5f, 60);
        // This entry has no working side to pass, so only the empty picture is quick enough for
        // it.
        if (size.x == 0)
            pencilSketchDrawing (picture, target, 50, 1, 3.0f, paper, 0x000000ffu, 0.5f);
        if (size.x == 0)
        {
            EXPECT_TRUE (samePixels (picture, target));
        }
    }
}
