// Replaying recorded strokes into a stroke image, and the colour-selection mask.
#include "layers/paint/StrokeReplay.h"

#include "core/SxPixelHelpers.h"
#include "imaging/SxCompositing.h"

#include <gtest/gtest.h>

namespace
{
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

bool sameBytes (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    return a.width == b.width && a.height == b.height
        && std::memcmp (a.pixels, b.pixels, (size_t) a.width * (size_t) a.height * 4) == 0;
}
} // namespace

TEST (StrokeReplayTest, ColourStrokePaintsAroundItsPointsOnly)
{
    SxImageRgbaBytes target (120, 80);
    ColourSelectionBuilder selection;
    replayStrokes (target, { makeStroke ({ { 30, 40 }, { 40, 40 } }, 20.0f, 0) }, nullptr, selection);

    // The replay brush is soft all the way in, so even its centre is not quite opaque.
    EXPECT_GT (sxAlpha (target.getPixel (35, 40)), 128);
    EXPECT_EQ (target.getPixel (35, 40) & 0xffffff00u, makeSxColour (0, 200, 40, 40));
    EXPECT_EQ (target.getPixel (100, 10), 0u);
    EXPECT_EQ (target.getPixel (35, 60), 0u);
}

TEST (StrokeReplayTest, OpacityFadesAndEraseLowersAlphaWithoutTouchingColour)
{
    SxImageRgbaBytes target (100, 60);
    ColourSelectionBuilder selection;
    replayStrokes (target, { makeStroke ({ { 50, 30 } }, 40.0f, 0, makeSxColour (255, 10, 200, 30)) }, nullptr, selection);
    const int full = sxAlpha (target.getPixel (50, 30));
    ASSERT_GT (full, 0);

    std::vector<SxCorvellaStroke> strokes { makeStroke ({ { 50, 30 } }, 40.0f, 0, makeSxColour (255, 10, 200, 30), 0.5f) };
    replayStrokes (target, strokes, nullptr, selection);
    const auto painted = target.getPixel (50, 30);
    const int half = sxTruncateToByte ((float) full * (1.0f - (1.0f - 0.5f)));
    EXPECT_EQ (sxAlpha (painted), half);

    // The erase dab has the paint dab's shape: its faded alpha comes off, the colour stays.
    strokes.push_back (makeStroke ({ { 50, 30 } }, 40.0f, 1, 0u, 0.2f));
    replayStrokes (target, strokes, nullptr, selection);
    const auto erased = target.getPixel (50, 30);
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
    EXPECT_TRUE (sameBytes (target, empty));

    const std::vector<SxCorvellaStroke> strokes { makeStroke ({ { 5, 5 }, { 60, 50 } }, 33.0f, 0),
                                                   makeStroke ({ { 20, 40 } }, 12.0f, 1, 0u, 0.7f) };
    SxImageRgbaBytes again (64, 64);
    replayStrokes (target, strokes, nullptr, selection);
    replayStrokes (again, strokes, nullptr, selection);
    EXPECT_TRUE (sameBytes (target, again));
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
    replayStrokes (target, { makeStroke ({ { 25, 25 } }, 20.0f, 2) }, &other, selection);
    EXPECT_EQ (target.getPixel (25, 25), 0u);
}

TEST (StrokeReplayTest, ColourMaskKeepsTheStrokeToTheSelectedColour)
{
    // Left half green, right half blue; the stroke crosses both but selected green only.
    SxImageRgbaBytes photograph (200, 100), target (200, 100);
    fill (photograph, makeSxColour (255, 0, 0, 255));
    fillRect (photograph, SxRectF (0, 0, 99, 99), makeSxColour (255, 0, 200, 0));
    auto stroke = makeStroke ({ { 60, 50 }, { 80, 50 }, { 100, 50 }, { 120, 50 }, { 140, 50 } }, 30.0f, 0);
    stroke.colorMaskColors.add (makeSxColour (255, 0, 200, 0));
    ColourSelectionBuilder selection;
    SxImageRgbaBytes unmasked (200, 100);
    replayStrokes (unmasked, { makeStroke ({ { 60, 50 }, { 80, 50 }, { 100, 50 }, { 120, 50 }, { 140, 50 } }, 30.0f, 0) },
                   &photograph, selection);
    replayStrokes (target, { stroke }, &photograph, selection);

    EXPECT_EQ (target.getPixel (70, 50), unmasked.getPixel (70, 50));
    EXPECT_GT (sxAlpha (unmasked.getPixel (135, 50)), 0);
    EXPECT_EQ (sxAlpha (target.getPixel (135, 50)), 0);
}

TEST (StrokeReplayTest, SelectionMaskFitsTheLongerSideInto750)
{
    EXPECT_EQ (ColourSelectionBuilder::fittedSize (1000, 800), juce::Point<int> (750, 600));
    EXPECT_EQ (ColourSelectionBuilder::fittedSize (800, 1000), juce::Point<int> (600, 750));
    EXPECT_EQ (ColourSelectionBuilder::fittedSize (1, 100000).y, 750);

    SxImageRgbaBytes photograph (1000, 800);
    fill (photograph, makeSxColour (255, 90, 90, 90));
    ColourSelectionBuilder selection;
    SxRef<SxImageAlphaByte> mask;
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
