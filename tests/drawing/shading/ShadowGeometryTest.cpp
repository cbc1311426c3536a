/*
 * Checks the arithmetic behind light shadows and the split of image rows into bands. The shadow
 * tests go from an elevation to a length, then use that length with the azimuth to predict how far
 * a point moves. The band test walks the bands in order and treats both top and bottom as rows
 * that belong to the band.
 */
#include "core/SxPixelHelpers.h"
#include "drawing/shading/SxRowBands.h"
#include "drawing/shading/SxShadowGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (ShadowGeometry, LengthCountsTheLowerModifierAsAtLeastAThirdAndIsCappedAtTen)
{
    SxLight light;
    light.elevation = 0.0f; // e = 0.35
    // The length is the tangent of the angle left between e and overhead: (1 - 0.35) * pi / 2 is
    // 58.5 degrees, which gives about 1.63.
    EXPECT_NEAR (lightShadowLength (light), std::tan (0.65 * 1.5707963267948966), 1.0e-5);
    light.elevation = 1.0f; // straight overhead: no shadow
    EXPECT_NEAR (lightShadowLength (light), 0.0f, 1.0e-6);
    light.lightElevationLowerModifier = 0.5f;
    light.elevation = 0.5f; // e = 0.75
    EXPECT_NEAR (lightShadowLength (light), std::tan (0.25 * 1.5707963267948966), 1.0e-5);
    light.lightElevationLowerModifier = 0.0f;
    light.lightElevationUpperModifier = 0.36f;
    light.elevation = 0.0f; // e = 0.35 still: tan (0.65 pi / 2) is below 10
    EXPECT_LT (lightShadowLength (light), 10.0f);
    light.lightElevationLowerModifier = 0.99f;
    light.lightElevationUpperModifier = -5.0f;
    light.elevation = 1.0f; // e far below 0: the tangent is capped
    EXPECT_LE (lightShadowLength (light), 10.0f);
}

TEST (ShadowGeometry, OffsetFollowsTheAzimuthAndColourTakesTheShadowStrength)
{
    SxShading shading;
    auto& light = *shading.lights[0];
    light.elevation = 0.5f;
    const float len = lightShadowLength (light);
    struct Case { float azimuth; float dx, dy; };
    // Azimuth counts whole turns: 0.25 is a quarter turn and points along +y, -0.25 along -y.
    const Case cases[] = { { 0.0f, 1.0f, 0.0f }, { 0.25f, 0.0f, 1.0f }, { 0.5f, -1.0f, 0.0f }, { -0.25f, 0.0f, -1.0f } };
    for (auto& c : cases)
    {
        light.azimuth = c.azimuth;
        SxPoint p { 0.0f, 0.0f };
        offsetByLightShadow (shading, p, 2.0f, 0);
        EXPECT_NEAR (p.x, c.dx * len * 2.0f, 1.0e-5) << c.azimuth;
        EXPECT_NEAR (p.y, c.dy * len * 2.0f, 1.0e-5) << c.azimuth;

        SxPoint q { 3.0f, 4.0f };
        moveAgainstLightShadow (shading, q, 2.0f, 0);
        EXPECT_NEAR (q.x, 3.0f - c.dx * len * 2.0f, 1.0e-5);
        EXPECT_NEAR (q.y, 4.0f - c.dy * len * 2.0f, 1.0e-5);
    }
    SxPoint p { 1.0f, 1.0f };
    offsetByLightShadow (shading, p, 1.0f, 5); // no such light
    EXPECT_EQ (p, SxPoint (1.0f, 1.0f));

    light.shadowColor = 0x11223344u;
    light.shadowStrength = 0.5f;
    // Strength 0.5 gives 0.5 * 255 = 127.5, cut to 0x7f in the low byte; it replaces the colour's
    // own alpha 0x44 instead of scaling it. Strengths outside 0 to 1 end at alpha 0 or 255.
    EXPECT_EQ (lightShadowColour (light), 0x1122337fu);
    light.shadowStrength = 3.0f;
    EXPECT_EQ (sxAlpha (lightShadowColour (light)), 255);
    light.shadowStrength = -1.0f;
    EXPECT_EQ (sxAlpha (lightShadowColour (light)), 0);
}

TEST (RowBands, FourBandsCoverEveryRowOnceAndTinyImagesStayOnTheCallingThread)
{
    for (int processors : { 1, 2, 3, 4, 8 })
        for (int h : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 100, 101 })
        {
            const auto bands = splitRowsForProcessors (h, processors);
            const size_t expected = processors <= 1 ? 1u : processors == 2 ? 2u : 4u;
            ASSERT_EQ (bands.size(), expected);
            int next = 0;
            for (auto& band : bands)
            {
                // Empty bands are passed over, so next stays the first row not yet covered; a gap
                // or an overlap then shows as a wrong top.
                if (band.isEmpty())
                    continue;
                EXPECT_EQ (band.top, next) << h << " rows, " << processors;
                EXPECT_LT (band.bottom, h);
                next = band.bottom + 1;
            }
            EXPECT_EQ (next, h) << h << " rows, " << processors;
            // With fewer rows than bands, all the rows go to the last band.
            if (h < 4 && processors >= 3)
            {
                for (size_t i = 0; i + 1 < bands.size(); ++i)
                    EXPECT_TRUE (bands[i].isEmpty()) << h;
            }
        }
    // The bands hold 25, 24, 24 and 27 rows: the last one takes what the division leaves.
    const auto hundred = splitRowsForProcessors (100, 4); // q = 25
    EXPECT_EQ (hundred[1].top, 25);
    EXPECT_EQ (hundred[1].bottom, 48);
    EXPECT_EQ (hundred[2].top, 49);
    EXPECT_EQ (hundred[2].bottom, 72);
    EXPECT_EQ (hundred[3].top, 73);

    const auto one = splitRowsInTwo (1, 2);
    ASSERT_EQ (one.size(), 2u);
    EXPECT_TRUE (one[0].isEmpty());
    EXPECT_EQ (one[1].top, 0);
    EXPECT_EQ (one[1].bottom, 0);
}
