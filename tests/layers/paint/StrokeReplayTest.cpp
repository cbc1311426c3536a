// Replaying recorded strokes into a stroke image, and the colour-selection mask.
#include "TestSupport.h"
#include "layers/paint/StrokeReplay.h"

#include "../LayerTestSupport.h"

#include "core/SxPixelHelpers.h"
#include "core/PlatformQueries.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxVectorPaths.h"

#include <limits>

#include <gtest/gtest.h>

namespace
{
// Diameters run parallel to the points: each point added to mLine gets its own entry in
// brushDiameterList, so both lists stay the same length, and both are empty when no points are
// given. Style 0 paints the colour, 1 erases and 2 stamps the photograph's pixels.
SxCorvellaStroke makeStroke (std::initializer_list<SxPoint> points, float diameter, int style,
                             juce::uint32 colour = makeSxColour (255, 200, 40, 40), float opacity = 1.0f)
{
    SxCorvellaStroke stroke;
    for (auto p : points)
    {
        stroke.mLine.add (p);
        stroke.brushDiameterList.add (diameter);
    }
    stroke.mDiameter = diameter;
    stroke.strokeStyle = style;
    stroke.mColor = colour;
    stroke.mOpacity = opacity;
    return stroke;
}

using testsupport::samePixels;
} // namespace

TEST (StrokeReplayTest, ColourStrokePaintsAroundItsPointsOnly)
{
    SxImageRgbaBytes target (120, 80);
    ColourSelectionBuilder selection;
    replayStrokes (target, { makeStroke ({ { 30, 40 }, { 40, 40 } }, 20.0f, 0) }, nullptr, selection);

    // The replay brush is soft all the way in, so even its centre is not quite opaque.
    EXPECT_GT (sxAlpha (target.getPixel (35, 40)), 128);
    // Alpha sits in the low byte, so the mask leaves the colour alone to compare, and the expected
    // value is built with alpha 0 to match.
    EXPECT_EQ (target.getPixel (35, 40) & 0xffffff00u, makeSxColour (0, 200, 40, 40));
    EXPECT_EQ (target.getPixel (100, 10), 0u);
    // The stroke's radius is 10 and this pixel lies 20 rows below its line, well clear of any soft
    // edge.
    EXPECT_EQ (target.getPixel (35, 60), 0u);
}

TEST (StrokeReplayTest, OpacityFadesAndEraseLowersAlphaWithoutTouchingColour)
{
    SxImageRgbaBytes target (100, 60);
    ColourSelectionBuilder selection;
    replayStrokes (target, { makeStroke ({ { 50, 30 } }, 40.0f, 0, makeSxColour (255, 10, 200, 30)) }, nullptr, selection);
    // The alpha of one dab at opacity 1 is the yardstick: the expected values below scale it
    // instead of relying on fixed numbers that would follow the brush's shape.
    const int full = sxAlpha (target.getPixel (50, 30));
    ASSERT_GT (full, 0);

    std::vector<SxCorvellaStroke> strokes { makeStroke ({ { 50, 30 } }, 40.0f, 0, makeSxColour (255, 10, 200, 30), 0.5f) };
    // The target still holds the full dab. The result can come down to the faded alpha only
    // because each replay starts from a cleared image and does not paint over the last one.
    replayStrokes (target, strokes, nullptr, selection);
    const auto painted = target.getPixel (50, 30);
    const int half = sxTruncateToByte ((float) full * (1.0f - (1.0f - 0.5f)));
    EXPECT_EQ (sxAlpha (painted), half);

    // The erase dab has the paint dab's shape: its faded alpha comes off, the colour stays.
    strokes.push_back (makeStroke ({ { 50, 30 } }, 40.0f, 1, 0u, 0.2f));
    replayStrokes (target, strokes, nullptr, selection);
    const auto erased = target.getPixel (50, 30);
    // The opacity goes through 1 - (1 - x) because that is not quite x in float. With a full alpha
    // of 200, 0.2f taken this way gives just under 40, where 200 * 0.2f gives 40, so the shorter
    // form could be one level off once cut to a byte.
    EXPECT_EQ (sxAlpha (erased), half - sxTruncateToByte ((float) full * (1.0f - (1.0f - 0.2f))));
    EXPECT_EQ (erased & 0xffffff00u, painted & 0xffffff00u);
}

TEST (StrokeReplayTest, StrokeWithoutPointsLeavesTheTargetEmptyAndReplayIsRepeatable)
{
    SxImageRgbaBytes target (64, 64);
    fill (target, makeSxColour (255, 1, 2, 3)); // cleared by the replay
    ColourSelectionBuilder selection;
    replayStrokes (target, { makeStroke ({}, 30.0f, 0) }, nullptr, selection);
    SxImageRgbaBytes empty (64, 64);
    EXPECT_TRUE (samePixels (target, empty));

    const std::vector<SxCorvellaStroke> strokes { makeStroke ({ { 5, 5 }, { 60, 50 } }, 33.0f, 0),
                                                   makeStroke ({ { 20, 40 } }, 12.0f, 1, 0u, 0.7f) };
    SxImageRgbaBytes again (64, 64);
    replayStrokes (target, strokes, nullptr, selection);
    replayStrokes (again, strokes, nullptr, selection);
    EXPECT_TRUE (samePixels (target, again));
}

TEST (StrokeReplayTest, PhotographStrokeCarriesThePhotographsPixels)
{
    SxImageRgbaBytes photograph (50, 50), target (50, 50);
    fill (photograph, makeSxColour (255, 12, 34, 56));
    ColourSelectionBuilder selection;
    replayStrokes (target, { makeStroke ({ { 25, 25 } }, 20.0f, 2) }, &photograph, selection);
    EXPECT_GT (sxAlpha (target.getPixel (25, 25)), 128);
    EXPECT_EQ (target.getPixel (25, 25) & 0xffffff00u, makeSxColour (0, 12, 34, 56));

    // A photograph of another size cannot be sampled: nothing is stamped.
    SxImageRgbaBytes other (40, 50);
    // The target comes in with the dab of the replay above, so a zero here also shows that the
    // clear still happens when the stroke itself is skipped.
    replayStrokes (target, { makeStroke ({ { 25, 25 } }, 20.0f, 2) }, &other, selection);
    EXPECT_EQ (target.getPixel (25, 25), 0u);
}

TEST (StrokeReplayTest, ColourMaskKeepsTheStrokeToTheSelectedColour)
{
    // Left half green, right half blue; the stroke crosses both but selected green only.
    SxImageRgbaBytes photograph (200, 100), target (200, 100);
    fill (photograph, makeSxColour (255, 0, 0, 255));
    // The rectangle's edges are inclusive: 0 to 99 covers 100 columns, so blue begins at column
    // 100, in the middle of the stroke.
    fillRect (photograph, SxRectF (0, 0, 99, 99), makeSxColour (255, 0, 200, 0));
    auto stroke = makeStroke ({ { 60, 50 }, { 80, 50 }, { 100, 50 }, { 120, 50 }, { 140, 50 } }, 30.0f, 0);
    stroke.colorMaskColors.add (makeSxColour (255, 0, 200, 0));
    ColourSelectionBuilder selection;
    SxImageRgbaBytes unmasked (200, 100);
    // The same stroke without a mask is the control. It proves that the brush does reach column
    // 135, so the zero alpha in the masked image must come from the selection.
    replayStrokes (unmasked, { makeStroke ({ { 60, 50 }, { 80, 50 }, { 100, 50 }, { 120, 50 }, { 140, 50 } }, 30.0f, 0) },
                   &photograph, selection);
    replayStrokes (target, { stroke }, &photograph, selection);

    EXPECT_EQ (target.getPixel (70, 50), unmasked.getPixel (70, 50));
    EXPECT_GT (sxAlpha (unmasked.getPixel (135, 50)), 0);
    EXPECT_EQ (sxAlpha (target.getPixel (135, 50)), 0);
}

TEST (StrokeReplayTest, SelectionMaskFitsTheLongerSideInto750)
{
    // The longer side becomes 750 and the other keeps the ratio: 800 * 750 / 1000 = 600.
    EXPECT_EQ (ColourSelectionBuilder::fittedSize (1000, 800), juce::Point<int> (750, 600));
    EXPECT_EQ (ColourSelectionBuilder::fittedSize (800, 1000), juce::Point<int> (600, 750));
    // At this ratio the width would come to 0.0075, so the check is on the long side alone.
    EXPECT_EQ (ColourSelectionBuilder::fittedSize (1, 100000).y, 750);

    SxImageRgbaBytes photograph (1000, 800);
    fill (photograph, makeSxColour (255, 90, 90, 90));
    ColourSelectionBuilder selection;
    SxRef<SxImageAlphaByte> mask;
    // An empty colour list selects the whole picture, which is why the middle of the mask reads
    // 255. With red asked for below, the same grey pixel reads 0.
    selection.buildSelectionMask (mask, photograph, {}, 20.0f);
    ASSERT_NE (mask, nullptr);
    EXPECT_EQ (mask->width, 750);
    EXPECT_EQ (mask->height, 600);
    EXPECT_EQ (mask->getLine (300)[375], 255);
    EXPECT_FALSE (selection.hasLabImage()); // no colours: no Lab image needed

    selection.buildSelectionMask (mask, photograph, { makeSxColour (255, 200, 0, 0) }, 20.0f);
    EXPECT_TRUE (selection.hasLabImage());
    EXPECT_EQ (mask->getLine (300)[375], 0);
    selection.dropLabImage();
    EXPECT_FALSE (selection.hasLabImage());
}

namespace
{
using layertest::hashOf;

/** A photograph-like picture with colour areas a selection can pick. */
SxImageRgbaBytes makeReplayPhotograph (int width, int height)
{
    // Red climbs with x and blue with y, while green flips between 200 and 40 on a grid of 40 by
    // 30 cells: (40, 0) gives 1 and so 200, (40, 30) gives 2 and so 40. The pinned hashes depend
    // on these pixels.
    SxImageRgbaBytes photo (width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            photo.getLineWords (y)[x] = makeSxColour (255, (juce::uint8) (x * 255 / width), (juce::uint8) ((x / 40 + y / 30) % 2 ? 200 : 40),
                                                      (juce::uint8) (y * 255 / height));
    return photo;
}

/** The replay cases: wandering strokes of every style, per-point diameters from tiny to
    larger than the picture, points outside it, selections of many colours, and a stroke
    wholly outside the picture. */
std::vector<SxCorvellaStroke> replayCase (int which, int width, int height)
{
    // A fixed seed per case gives the same strokes on every call. The draws come from one
    // sequence, so adding, dropping or reordering one changes the strokes that follow and with
    // them the pinned hashes.
    juce::Random random (which + 40);
    std::vector<SxCorvellaStroke> strokes;
    const int count = which == 2 ? 24 : 14;
    for (int i = 0; i < count; ++i)
    {
        SxCorvellaStroke stroke;
        // Starting points range a tenth of the picture beyond each edge: for a width of 331, from
        // about -33 to 364.
        float x = random.nextFloat() * (float) width * 1.2f - 0.1f * (float) width;
        float y = random.nextFloat() * (float) height * 1.2f - 0.1f * (float) height;
        // In case 1 strokes 4 and 9 are one and a half picture widths across. They skip the random
        // draw, so the condition also decides where the sequence stands afterwards.
        const float diameter = which == 1 && i % 5 == 4 ? (float) width * 1.5f : 4.0f + random.nextFloat() * 70.0f;
        for (int j = 0; j < 12; ++j)
        {
            x += (random.nextFloat() - 0.5f) * 40.0f;
            y += (random.nextFloat() - 0.5f) * 40.0f;
            stroke.mLine.add ({ x, y });
            stroke.brushDiameterList.add (which == 0 && j % 3 == 1 ? diameter * 0.4f : diameter);
        }
        stroke.mDiameter = diameter;
        stroke.mColor = makeSxColour ((juce::uint8) (128 + random.nextInt (128)), (juce::uint8) random.nextInt (256),
                                      (juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256));
        stroke.mOpacity = 0.3f + 0.7f * random.nextFloat();
        // Erasing is tested first and wins: in case 1 stroke 3 is divisible by three but erases,
        // while 0, 6, 9 and 12 stamp the photograph.
        stroke.strokeStyle = i % 4 == 3 ? 1 : (which == 1 && i % 3 == 0 ? 2 : 0);
        // Strokes 5, 11, 17 and 23 stay unmasked, which mixes both kinds in one list. The red
        // value peaks at 22 / 2 * 23 = 253 and so still fits a byte.
        if (which == 2 && i % 6 != 5)
        {
            // A new selection every second stroke: more masks than one banded pass holds.
            stroke.colorMaskColors.add (makeSxColour (255, (juce::uint8) (i / 2 * 23), 200, 90));
            if (i % 4 == 0)
                stroke.colorMaskColors.add (makeSxColour (255, 250, 40, 10));
            stroke.hueVariance = (float) (i / 2 % 3) * 0.4f;
        }
        strokes.push_back (std::move (stroke));
    }
    // A stroke beside the picture: its box is empty, which the box passes take as the whole picture.
    auto outside = strokes.front();
    // Ten widths to the right is far more than the twelve steps of at most 20 pixels and the brush
    // radius could bring back.
    for (auto& p : outside.mLine.points)
        p.x += (float) width * 10.0f;
    // Placed among the others, so strokes after it must still come out right. Later strokes move
    // up by one index.
    strokes.insert (strokes.begin() + 3, outside);
    return strokes;
}

// Fixes the processor count for a scope. The destructor sets a null source and not the previous
// one, so these must not be nested: the end of an inner scope would drop the outer count too.
struct ScopedCpus
{
    explicit ScopedCpus (int cpus) { setCpuCountSourceForTesting ([cpus] { return cpus; }); }
    ~ScopedCpus() { setCpuCountSourceForTesting (nullptr); }
};
} // namespace

TEST (StrokeReplayTest, ReplayGivesThePinnedBytesOnAnyProcessorCountAndVectorWidth)
{
    // The bytes of the one-stroke-at-a-time replay before it was split into bands.
    const juce::uint64 pinned[] = { 0x9a02ea8e0fdfffb1ull, 0x3d3cc55dde5fdf65ull, 0xe26f1a64e1d299d9ull };
    // The size feeds both the photograph and the strokes, so changing it invalidates the pinned
    // hashes.
    constexpr int width = 331, height = 217;
    const auto photograph = makeReplayPhotograph (width, height);
    for (int which = 0; which < 3; ++which)
    {
        const auto strokes = replayCase (which, width, height);
        for (auto vectors : { SxVectorWidth::baseline, SxVectorWidth::avx512 })
            for (int cpus : { 1, 2, 4 })
            {
                ScopedCpus scoped (cpus);
                setVectorWidthLimitForTesting (vectors);
                SxImageRgbaBytes target (width, height);
                // A fresh builder for each run keeps a Lab image from one combination out of the
                // next.
                ColourSelectionBuilder selection;
                replayStrokes (target, strokes, &photograph, selection);
                // The limit outlives this scope, unlike the processor count, so it is reset by
                // hand before the check and nothing in between may leave early.
                resetVectorWidthLimitForTesting();
                EXPECT_EQ (hashOf (target), pinned[which]) << "case " << which << ", " << cpus << " cpus, vectors " << (int) vectors;
            }
    }
}

TEST (StrokeReplayTest, BandedReplayEqualsTheOneAtATimeReplay)
{
    // The banded replay against the plain one on the same cases, on a picture tall enough
    // for many bands, and with a point that is not a number (the plain replay's list).
    constexpr int width = 290, height = 400;
    const auto photograph = makeReplayPhotograph (width, height);
    for (int which = 0; which < 4; ++which)
    {
        auto strokes = replayCase (which % 3, width, height);
        // Case 3 is case 0 again with one bad point. Index 5 is the stroke generated as number 4,
        // because the one beside the picture was inserted at 3.
        if (which == 3)
            strokes[5].mLine.points.getReference (4).x = std::numeric_limits<float>::quiet_NaN();
        SxImageRgbaBytes plain (width, height);
        ColourSelectionBuilder plainSelection;
        setVectorWidthLimitForTesting (SxVectorWidth::baseline);
        {
            // The scope closes before the loop below sets its own counts, since the two must not
            // overlap.
            ScopedCpus one (1);
            replayStrokesOneAtATime (plain, strokes, &photograph, plainSelection);
        }
        resetVectorWidthLimitForTesting();
        for (int cpus : { 1, 2, 4 })
        {
            ScopedCpus scoped (cpus);
            SxImageRgbaBytes banded (width, height);
            ColourSelectionBuilder selection;
            replayStrokes (banded, strokes, &photograph, selection);
            // Compared with a picture made in the same run, not a stored hash, so this check still
            // holds when the replay cases are changed on purpose.
            EXPECT_TRUE (samePixels (banded, plain)) << "case " << which << ", " << cpus << " cpus";
        }
    }
}
