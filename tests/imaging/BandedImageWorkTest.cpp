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
    const juce::Point<int> sizes[] = { { 1, 1 }, { 3, 700 }, { 513, 129 }, { 640, 480 }, { 1100, 1000 } };
    for (int cpus : { 1, 2, 4 })
    {
        ScopedCpuCount scope (cpus);
        for (auto size : sizes)
        {
            const auto source = noiseImage (size.x, size.y, 3);

            auto copied = noiseImage (size.x, size.y, 9);
            copyFrom (*copied, *source);
            EXPECT_EQ (wordsOf (*copied), wordsOf (*source)) << size.x << "x" << size.y << ", " << cpus << " CPUs";

            clearInBands (*copied);
            EXPECT_EQ (wordsOf (*copied), wordsOf (*uniformImage (size.x, size.y, 0))) << size.x << "x" << size.y;

            // Different sizes copy the overlap, as copyFrom does.
            auto smaller = noiseImage (size.x / 2 + 1, size.y + 3, 5);
            auto expected = smaller->clone();
            copyFrom (*expected, *source);
            copyFrom (*smaller, *source);
            EXPECT_EQ (wordsOf (*smaller), wordsOf (*expected)) << size.x << "x" << size.y;
        }
    }
}

TEST (BandedImageWork, LargeRegionCopiesGiveTheRowByRowBytes)
{
    // Over a megapixel, between two images and within one (up, down and sideways).
    const auto source = noiseImage (1300, 900, 4);
    struct Case
    {
        SxRectF region;
        juce::Point<float> to;
    };
    const Case cases[] = { { { 0, 0, 1299, 899 }, { 0, 0 } }, { { 10, 5, 1250, 880 }, { 40, 17 } },
                           { { 0, 30, 1299, 899 }, { 0, 0 } }, { { 0, 0, 1299, 860 }, { 3, 39 } } };
    for (int cpus : { 1, 2, 4 })
    {
        ScopedCpuCount scope (cpus);
        for (const auto& c : cases)
        {
            for (bool sameImage : { false, true })
            {
                auto target = noiseImage (1300, 900, 8);
                if (sameImage)
                    copyFrom (*target, *source);
                auto expected = target->clone();
                const auto from = expected->clone(); // the rows as they were before any was overwritten
                const auto& read = sameImage ? *from : *source;
                const int dx = (int) c.to.x - (int) c.region.left, dy = (int) c.to.y - (int) c.region.top;
                for (int y = (int) c.region.top; y <= (int) c.region.bottom; ++y)
                    for (int x = (int) c.region.left; x <= (int) c.region.right; ++x)
                        if (x + dx < 1300 && y + dy < 900)
                            expected->getLineWords (y + dy)[x + dx] = read.getLineWords (y)[x];

                copyRect (*target, sameImage ? *target : *source, c.region, c.to);
                EXPECT_EQ (wordsOf (*target), wordsOf (*expected))
                    << "to " << c.to.x << "," << c.to.y << (sameImage ? " within one image, " : ", ") << cpus << " CPUs";
            }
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
