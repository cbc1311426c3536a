/*
 * Checks that strokes scattered through a mask depend on the inputs alone. The tests draw into a
 * small image and compare the result with untouched pixels or with a stroke drawn by hand through
 * drawTaperedSegment. The last test pins down that segment routine by itself, because the
 * hand-drawn expectation rests on it.
 */
#include "../../imaging/ImagingTestHelpers.h"
#include "drawing/shading/SxScatterStrokes.h"
#include "imaging/SxRandom.h"

#include <gtest/gtest.h>

namespace
{
using imagingtest::wordsOf;

constexpr juce::uint32 ink = makeSxColour (255, 20, 40, 200);

TEST (ScatterStrokes, EmptyMaskDrawsNothing)
{
    auto image = imagingtest::noiseImage (30, 20);
    const auto before = wordsOf (*image);
    // The mask stays as constructed, so the test relies on a new mask holding only zeros.
    SxImageAlphaByte mask (30, 20);
    scatterStrokesInMask (*image, nullptr, mask, 0.5f, 6.0f, false, ink, 2.0f, 1.0f);
    EXPECT_EQ (wordsOf (*image), before);
}

TEST (ScatterStrokes, SameInputsGiveTheSameStrokesWhateverRanBefore)
{
    // The images are built afresh inside the lambda, so only state kept between calls could make
    // two runs differ.
    auto run = []
    {
        auto image = imagingtest::uniformImage (64, 24, 0xffffffffu);
        auto mask = imagingtest::noiseMask (64, 24);
        auto colours = imagingtest::noiseImage (32, 12);
        scatterStrokesInMask (*image, colours.get(), *mask, 3.0f, 8.0f, true, ink, 1.5f, 1.0f);
        return wordsOf (*image);
    };
    const auto first = run();
    // Reseeding and drawing from the shared generator moves its state; strokes that took their
    // numbers from it would now come out different.
    seedSharedRandom (99);
    sharedRandomFloat();
    EXPECT_EQ (run(), first);
    EXPECT_NE (first, wordsOf (*imagingtest::uniformImage (64, 24, 0xffffffffu)));
}

TEST (ScatterStrokes, StrokeOfAPixelUsesItsRowTimesTheWidth)
{
    // A wide image, one marked pixel, spacing small enough that it always places a stroke.
    const int w = 40, h = 10, x0 = 7, y0 = 3;
    const float spread = 12.0f, width = 1.5f, scale = 1.0f;
    auto image = imagingtest::uniformImage (w, h, 0xffffffffu);
    SxImageAlphaByte mask (w, h);
    mask.getLine (y0)[x0] = 255;
    scatterStrokesInMask (*image, nullptr, mask, 0.1f, spread, false, ink, width, scale);

    auto expected = imagingtest::uniformImage (w, h, 0xffffffffu);
    // k is 3 * 40 + 7 = 127, so the four numbers come from 128 to 131: the first two give the x of
    // each end, the last two the y. Using the height as the stride would give 37 and another
    // stroke.
    const juce::uint32 k = (juce::uint32) (y0 * w + x0);
    auto r = [] (juce::uint32 n) { return randomForCoordinate (n, 0); };
    drawTaperedSegment (*expected, ink, (float) x0 + (r (k + 1) - 0.5f) * spread, (float) y0 + (r (k + 3) - 0.5f) * spread, width, 1.0f,
                        (float) x0 + (r (k + 2) - 0.5f) * spread, (float) y0 + (r (k + 4) - 0.5f) * spread, width, 1.0f, scale);
    EXPECT_EQ (wordsOf (*image), wordsOf (*expected));
    EXPECT_NE (wordsOf (*image), wordsOf (*imagingtest::uniformImage (w, h, 0xffffffffu)));
}

TEST (ScatterStrokes, StrokesAtTheBorderAreClippedNotWrapped)
{
    const int w = 24, h = 16;
    auto image = imagingtest::uniformImage (w, h, 0xffffffffu);
    SxImageAlphaByte mask (w, h);
    for (int y = 0; y < h; ++y)
        mask.getLine (y)[0] = 255; // the left column only
    scatterStrokesInMask (*image, nullptr, mask, 0.1f, 6.0f, false, ink, 2.0f, 1.0f);
    bool leftTouched = false;
    for (int y = 0; y < h; ++y)
    {
        leftTouched = leftTouched || image->getPixel (0, y) != 0xffffffffu;
        // With random values from 0 to 1, an end lies at most 0.5 * 6 = 3 columns from the marked
        // one and the width adds 2, so column 8 onward stays clear unless a stroke wraps round.
        for (int x = 8; x < w; ++x)
            EXPECT_EQ (image->getPixel (x, y), 0xffffffffu) << x << ", " << y;
    }
    EXPECT_TRUE (leftTouched);
}

TEST (ScatterStrokes, TaperedSegmentShapes)
{
    // A capsule of radius 3: full at its axis, nothing beyond its radius.
    auto image = imagingtest::uniformImage (30, 20, 0xffffffffu);
    drawTaperedSegment (*image, makeSxColour (255, 0, 0, 0), 5.0f, 10.0f, 3.0f, 1.0f, 25.0f, 10.0f, 3.0f, 1.0f, 1.0f);
    EXPECT_EQ (image->getPixel (15, 10), makeSxColour (255, 0, 0, 0));
    // Row 13 is exactly 3 from the axis and already clear, while row 12, at distance 2, is still
    // touched. Column 1 lies 4 before the start at 5, past the rounded end.
    EXPECT_EQ (image->getPixel (15, 13), 0xffffffffu);
    EXPECT_EQ (image->getPixel (15, 6), 0xffffffffu);
    EXPECT_NE (image->getPixel (15, 12), 0xffffffffu);
    EXPECT_EQ (image->getPixel (1, 10), 0xffffffffu);

    // A segment of no length has no direction and draws nothing, however wide its ends.
    auto dot = imagingtest::uniformImage (20, 20, 0xffffffffu);
    drawTaperedSegment (*dot, makeSxColour (255, 0, 0, 0), 10.0f, 10.0f, 3.0f, 1.0f, 10.0f, 10.0f, 3.0f, 1.0f, 1.0f);
    EXPECT_EQ (wordsOf (*dot), wordsOf (*imagingtest::uniformImage (20, 20, 0xffffffffu)));

    // Zero opacity draws nothing.
    auto none = imagingtest::uniformImage (20, 20, 0xffffffffu);
    drawTaperedSegment (*none, makeSxColour (255, 0, 0, 0), 2.0f, 2.0f, 3.0f, 0.0f, 18.0f, 18.0f, 3.0f, 0.0f, 1.0f);
    EXPECT_EQ (wordsOf (*none), wordsOf (*imagingtest::uniformImage (20, 20, 0xffffffffu)));
}
} // namespace
