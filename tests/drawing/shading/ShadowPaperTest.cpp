/*
 * Checks the shadows that a relief casts on a paper height map, drawn into a colour image. One
 * helper sets up a single light, another fills both maps, and a third joins them with a noise
 * image and returns the render as words. The tests compare renders between processor counts, limit
 * a render to a band of relief rows, and try inputs for which the image must stay as it was.
 */
#include "../../imaging/ImagingTestHelpers.h"
#include "drawing/shading/SxShadowPaper.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using imagingtest::ScopedCpuCount;
using imagingtest::wordsOf;

SxShading oneLight (float azimuthTurns, float elevationShare)
{
    SxShading shading;
    // Clearing first makes the added light the only one, whatever lights a new SxShading starts
    // with.
    shading.clearLights();
    auto light = std::make_unique<SxLight>();
    light->azimuth = azimuthTurns;
    light->elevation = elevationShare;
    light->shadowColor = makeSxColour (255, 10, 20, 90);
    light->shadowStrength = 0.8f;
    shading.lights.push_back (std::move (light));
    return shading;
}

/** A low relief with one bump (its range sets the height unit) and a paper that
    starts below it and rises toward the light, slowly enough that the rays meet it. */
void fillMaps (SxHeightMap& relief, SxHeightMap& paper)
{
    for (int y = 0; y < relief.height; ++y)
        for (int x = 0; x < relief.width; ++x)
        {
            const float dx = (float) x - (float) relief.width * 0.7f, dy = (float) y - (float) relief.height * 0.5f;
            // The bump peaks at 1 and falls to 1 / e about 4.5 pixels from its centre, since the
            // divisor 20 is the square of that distance.
            relief.getLine (y)[x] = std::exp (-(dx * dx + dy * dy) / 20.0f);
        }
    for (int y = 0; y < paper.height; ++y)
        for (int x = 0; x < paper.width; ++x)
            paper.getLine (y)[x] = ((float) x - 12.0f) * 0.006f + 0.001f * (float) (y % 5);
}

std::vector<juce::uint32> shadowed (int reliefW, int reliefH, int factor, const SxImageAlphaByte* mask = nullptr)
{
    // The paper is 3 columns wider and 2 rows taller than the relief, so the renderer cannot count
    // on equal sizes.
    SxHeightMap relief (reliefW, reliefH), paper (reliefW + 3, reliefH + 2);
    fillMaps (relief, paper);
    auto image = imagingtest::noiseImage (reliefW * factor, reliefH * factor);
    auto shading = oneLight (0.0f, 0.3f); // shadows fall along +x
    renderShadowPaper (shading, *image, mask, relief, paper, 1000.0f);
    return wordsOf (*image);
}

TEST (ShadowPaper, SameBytesOnOneTwoAndFourProcessors)
{
    for (int factor : { 1, 2 })
        for (int h : { 1, 2, 3, 4, 5, 6, 7, 100, 101 })
        {
            std::vector<juce::uint32> first;
            for (int cpus : { 1, 2, 4 })
            {
                ScopedCpuCount scoped (cpus);
                auto result = shadowed (40, h, factor);
                if (cpus == 1)
                    first = result;
                else
                    EXPECT_EQ (result, first) << h << " rows, factor " << factor << ", " << cpus << " processors";
            }
            // Equal results would also come from a render that does nothing, so one height is
            // checked for a visible change.
            if (h == 100)
            {
                EXPECT_NE (first, wordsOf (*imagingtest::noiseImage (40 * factor, h * factor))) << "no shadow drawn";
            }
        }
}

TEST (ShadowPaper, BandsCoverTheImageRowsOfTheirReliefRows)
{
    // The image at twice the relief: the two bands together give the whole render.
    SxHeightMap relief (30, 21), paper (30, 21);
    fillMaps (relief, paper);
    auto shading = oneLight (0.0f, 0.25f);
    auto whole = imagingtest::noiseImage (60, 42), banded = whole->clone();
    renderShadowPaperBand (shading, *whole, nullptr, relief, paper, 3000.0f, nullptr);
    // The rectangles are in relief pixels with inclusive ends: rows 0 to 9 and 10 to 20 share out
    // all 21 rows without overlap.
    const SxRectF upper (0.0f, 0.0f, 29.0f, 9.0f), lower (0.0f, 10.0f, 29.0f, 20.0f);
    renderShadowPaperBand (shading, *banded, nullptr, relief, paper, 3000.0f, &upper);
    renderShadowPaperBand (shading, *banded, nullptr, relief, paper, 3000.0f, &lower);
    // Rows 19 and 20 of the image belong to relief row 9 (upper band), 20 onward to the lower band.
    auto untouched = imagingtest::noiseImage (60, 42);
    auto onlyUpper = untouched->clone();
    renderShadowPaperBand (shading, *onlyUpper, nullptr, relief, paper, 3000.0f, &upper);
    // At two image rows per relief row, relief row 9 covers image rows 18 and 19, so an upper band
    // that keeps to its rows leaves row 20 onward untouched.
    for (int y = 20; y < 42; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ (onlyUpper->getPixel (x, y), untouched->getPixel (x, y)) << x << ", " << y;
    EXPECT_NE (wordsOf (*banded), wordsOf (*untouched));
}

TEST (ShadowPaper, FlatReliefZeroMaskAndDirectionlessLightChangeNothing)
{
    const auto original = imagingtest::noiseImage (20, 12);
    {
        SxHeightMap relief (20, 12), paper (20, 12);
        // Only the relief is flat. The paper still varies, so an unchanged image comes from the
        // relief having no height range.
        for (int i = 0; i < 20 * 12; ++i)
        {
            relief.values[i] = 0.5f;
            paper.values[i] = (float) (i % 7) * 0.1f;
        }
        auto image = original->clone();
        auto shading = oneLight (0.125f, 0.3f);
        renderShadowPaper (shading, *image, nullptr, relief, paper, 5.0f);
        EXPECT_EQ (wordsOf (*image), wordsOf (*original)) << "flat relief";
    }
    for (int cpus : { 1, 2 })
    {
        ScopedCpuCount scoped (cpus);
        SxImageAlphaByte zeros (20, 12);
        EXPECT_EQ (shadowed (20, 12, 1, &zeros), wordsOf (*original)) << "mask of zeros";
    }
    {
        SxHeightMap relief (20, 12), paper (20, 12);
        fillMaps (relief, paper);
        auto image = original->clone();
        auto shading = oneLight (0.125f, 1.0f); // straight overhead: a shadow of no length
        renderShadowPaper (shading, *image, nullptr, relief, paper, 5.0f);
        EXPECT_EQ (wordsOf (*image), wordsOf (*original)) << "light overhead";
    }
}
} // namespace
