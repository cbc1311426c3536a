/*
 * Checks the moving of picture points toward or away from a centre in proportion to the height
 * beneath them. One test works on single points with known results; the others compare whole
 * images, either with the original or between the two image-level calls. Each material is given
 * its displacement first and is then prepared with the map before it is used.
 */
#include "ReliefTestImages.h"

#include "drawing/shading/SxHeightDisplacement.h"

#include <gtest/gtest.h>

using namespace relieftest;

TEST (HeightDisplacement, ZeroHeightsOrZeroStrengthLeaveTheImage)
{
    const auto picture = makePicture (29, 19);
    // The zeros map is never filled: the test relies on a new height map starting at 0.
    SxHeightMap zeros (29, 19), hills (29, 19);
    fillHills (hills);
    SxMaterial material;
    material.displacement = 0.7f;
    material.prepare (&zeros, 0);

    SxImageRgbaBytes a (picture), b (picture);
    displaceByHeight (a, zeros, material);
    renderPerspective (b, zeros, material, { 3.0f, 4.0f });
    EXPECT_TRUE (samePixels (a, picture));
    EXPECT_TRUE (samePixels (b, picture));

    // Now the other factor is zero: real hills, but no strength. The material is prepared again
    // for the new map.
    material.displacement = 0.0f;
    material.prepare (&hills, 0);
    displaceByHeight (a, hills, material);
    renderPerspective (b, hills, material, { 3.0f, 4.0f });
    EXPECT_TRUE (samePixels (a, picture));
    EXPECT_TRUE (samePixels (b, picture));
}

TEST (HeightDisplacement, PointsMoveTowardTheCentreByTheirHeightAndStayInside)
{
    SxHeightMap map (100, 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            map.getLine (y)[x] = 1.0f;
    float x = 75.0f, y = 10.0f;
    displacePointAboutCentre (x, y, { 50.0f, 25.0f }, map, 0.1f);
    // The offset from the centre is taken as a share of half the map: 25 / 50 = 0.5, so x moves
    // left by 0.5 x 2.75 x 0.1 = 0.1375. In y the share is -15 / 25 = -0.6, so y grows by 0.165.
    EXPECT_FLOAT_EQ (x, 75.0f - 25.0f / 50.0f * 2.75f * 0.1f);
    EXPECT_FLOAT_EQ (y, 10.0f + 15.0f / 25.0f * 2.75f * 0.1f);

    float cx = 20.0f, cy = 30.0f; // the centre never moves
    displacePointAboutCentre (cx, cy, { 20.0f, 30.0f }, map, 5.0f);
    EXPECT_EQ (cx, 20.0f);
    EXPECT_EQ (cy, 30.0f);

    float far = 99.0f, low = 49.0f; // pulled past the centre and out: clamped to the map
    displacePointAboutCentre (far, low, { 0.0f, 0.0f }, map, 100.0f);
    EXPECT_EQ (far, 0.0f);
    EXPECT_EQ (low, 0.0f);
    // A negative strength pushes outward; the point is held at the last column, 99, and the last
    // row, 49.
    float out = 99.0f, down = 49.0f;
    displacePointAboutCentre (out, down, { 0.0f, 0.0f }, map, -100.0f);
    EXPECT_EQ (out, 99.0f);
    EXPECT_EQ (down, 49.0f);
}

TEST (HeightDisplacement, PerspectiveAboutTheMapCentreMatchesTheDisplacementAtScaleOne)
{
    // At 1024 pixels wide the image scale is 1, so both forms use one strength.
    const auto picture = makePicture (1024, 6);
    SxHeightMap map (1024, 6);
    fillHills (map);
    SxMaterial material;
    material.displacement = 2.0f;
    material.prepare (&map, 0);
    SxImageRgbaBytes a (picture), b (picture);
    displaceByHeight (a, map, material);
    renderPerspective (b, map, material, { 512.0f, 3.0f });
    EXPECT_TRUE (samePixels (a, b));
    // Rules out that the two agree merely because neither moved anything.
    EXPECT_FALSE (samePixels (a, picture));
}

TEST (HeightDisplacement, PerspectiveGivesTheSameBytesForOneTwoAndFourProcessors)
{
    for (int h : bandHeights)
    {
        const auto picture = makePicture (41, h, (juce::uint32) h + 7);
        SxHeightMap map (41, h);
        fillHills (map);
        SxMaterial material;
        material.displacement = 3.0f;
        material.prepare (&map, 0);
        // The centre is off the middle in both directions, so the points above and below it move
        // by different amounts.
        EXPECT_TRUE (sameForProcessorCounts (picture, [&] (SxImageRgbaBytes& image)
                                             { renderPerspective (image, map, material, { 10.0f, (float) h * 0.3f }); }))
            << h << " rows";
    }
}
