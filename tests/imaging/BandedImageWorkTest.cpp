// Whole-image work split into bands of rows against the one-thread code it
// replaced, byte for byte, on 1, 2 and 4 processors: the banded clear and copy,
// and the bilinear stretch of a mask (a background texture stretched to the
// photograph's size).
#include "ImagingTestHelpers.h"

#include "imaging/SxBandedCopies.h"
#include "imaging/SxImageGeometry.h"

#include <gtest/gtest.h>

using namespace imagingtest;

TEST (BandedImageWork, ClearAndCopyGiveTheOneThreadBytes)
{
    const juce::Point<int> sizes[] = { { 1, 1 }, { 3, 700 }, { 513, 129 }, { 640, 480 } };
    for (int cpus : { 1, 2, 4 })
    {
        ScopedCpuCount scope (cpus);
        for (auto size : sizes)
        {
            const auto source = noiseImage (size.x, size.y, 3);

            auto copied = noiseImage (size.x, size.y, 9);
            copyInBands (*copied, *source);
            EXPECT_EQ (wordsOf (*copied), wordsOf (*source)) << size.x << "x" << size.y << ", " << cpus << " CPUs";

            clearInBands (*copied);
            EXPECT_EQ (wordsOf (*copied), wordsOf (*uniformImage (size.x, size.y, 0))) << size.x << "x" << size.y;

            // Different sizes copy the overlap, as copyFrom does.
            auto smaller = noiseImage (size.x / 2 + 1, size.y + 3, 5);
            auto expected = smaller->clone();
            copyFrom (*expected, *source);
            copyInBands (*smaller, *source);
            EXPECT_EQ (wordsOf (*smaller), wordsOf (*expected)) << size.x << "x" << size.y;
        }
    }
}

TEST (BandedImageWork, BilinearStretchGivesTheOneThreadBytes)
{
    struct Case
    {
        int fromW, fromH, toW, toH;
    };
    // Up and down, one side only, a single row or column, and the background's 1350 x 900 texture to a photograph.
    const Case cases[] = { { 64, 48, 333, 251 }, { 300, 200, 97, 61 }, { 40, 40, 40, 173 }, { 1, 9, 77, 5 },
                           { 120, 1, 7, 130 }, { 1350, 900, 1501, 1001 } };
    for (int cpus : { 1, 2, 4 })
    {
        ScopedCpuCount scope (cpus);
        for (const auto& c : cases)
        {
            const auto source = noiseMask (c.fromW, c.fromH, 11);
            SxImageAlphaByte expected (c.toW, c.toH);
            SxRectF from (0.0f, 0.0f, (float) c.fromW, (float) c.fromH);
            SxRectF to (0.0f, 0.0f, (float) c.toW, (float) c.toH);
            expected.copyScaled (*source, from, to, 1);

            auto stretched = makeSxRef<SxImageAlphaByte> (*source);
            resize (*stretched, c.toW, c.toH, 1);
            ASSERT_EQ (stretched->width, c.toW);
            ASSERT_EQ (stretched->height, c.toH);
            EXPECT_EQ (bytesOf (*stretched), bytesOf (expected))
                << c.fromW << "x" << c.fromH << " to " << c.toW << "x" << c.toH << ", " << cpus << " CPUs";
        }
    }
}
