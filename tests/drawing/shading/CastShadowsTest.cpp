#include "ReliefTestImages.h"

#include "drawing/shading/SxCastShadows.h"
#include "drawing/shading/SxShadowGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace relieftest;

namespace
{
SxImageRgbaBytes makeGround (int w, int h)
{
    SxImageRgbaBytes image (w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel (makeSxColour (255, 230, 220, 200), x, y);
    return image;
}

/** A square object in the middle of an opaque picture. */
SxImageAlphaByte makeSquareMask (int w, int h, int x0, int y0, int side)
{
    SxImageAlphaByte mask (w, h);
    for (int y = y0; y < y0 + side; ++y)
        for (int x = x0; x < x0 + side; ++x)
            mask.getLine (y)[x] = 255;
    return mask;
}

/** The mean darkness (230 - red) over a block. */
double darknessIn (const SxImageRgbaBytes& image, int x0, int y0, int x1, int y1)
{
    double sum = 0.0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            sum += 230 - sxRed (image.getPixel (x, y));
    return sum / ((x1 - x0 + 1) * (y1 - y0 + 1));
}
} // namespace

TEST (MaskShadows, AFullMaskReceivesNoShadowAndNoLightsChangeNothing)
{
    const auto picture = makePicture (40, 30);
    SxHeightMap map (40, 30);
    fillHills (map);
    SxImageAlphaByte full (40, 30);
    std::memset (full.pixels, 255, 40 * 30);
    SxShading shading;
    for (bool supersample : { false, true })
    {
        SxImageRgbaBytes image (picture);
        castMaskShadows (shading, image, &full, map, nullptr, 1.0f, 1.0f, supersample);
        EXPECT_TRUE (samePixels (image, picture));
    }
    shading.clearLights();
    SxImageRgbaBytes image (picture);
    castShadows (shading, image, map, nullptr, 1.0f, 1.0f);
    EXPECT_TRUE (samePixels (image, picture));

    SxRectF out;
    shadowBounds (shading, out, SxRectF (5.0f, 6.0f, 100.0f, 7.0f), map, 1.0f, 1.0f);
    EXPECT_EQ (out, SxRectF (5.0f, 6.0f, 39.0f, 7.0f));
}

TEST (MaskShadows, TheShadowFallsAwayFromTheLightAndTheObjectStaysOnTop)
{
    // Azimuth 0 puts the light on the right (+x): the shadow falls to the left of the object.
    struct Case { float azimuth; int dx, dy; };
    const Case cases[] = { { 0.0f, -1, 0 }, { 0.25f, 0, -1 }, { 0.5f, 1, 0 }, { 0.75f, 0, 1 } };
    for (auto& c : cases)
    {
        const int w = 120, h = 120;
        auto image = makeGround (w, h);
        const auto mask = makeSquareMask (w, h, 50, 50, 20);
        SxHeightMap map (w, h);
        SxShading shading;
        auto& light = *shading.lights[0];
        light.azimuth = c.azimuth;
        light.shadowStrength = 1.0f;
        light.shadowRadius = 0.0f;
        light.shadowHeight = 30.0f; // about 17 pixels of shadow at this elevation
        const auto before = SxImageRgbaBytes (image);
        castMaskShadows (shading, image, &mask, map, nullptr, 1.0f, 1.0f, false);

        const double towardShadow = darknessIn (image, 50 + c.dx * 24, 50 + c.dy * 24, 69 + c.dx * 24, 69 + c.dy * 24);
        const double awayFromShadow = darknessIn (image, 50 - c.dx * 24, 50 - c.dy * 24, 69 - c.dx * 24, 69 - c.dy * 24);
        EXPECT_GT (towardShadow, 10.0) << c.azimuth;
        EXPECT_LT (awayFromShadow, towardShadow / 4.0) << c.azimuth;
        // Under the object (mask 255) the picture is untouched.
        for (int y = 50; y < 70; ++y)
            for (int x = 50; x < 70; ++x)
                ASSERT_EQ (image.getPixel (x, y), before.getPixel (x, y));

        SxRectF reach;
        shadowBounds (shading, reach, SxRectF (50.0f, 50.0f, 69.0f, 69.0f), map, 1.0f, 1.0f);
        EXPECT_LE (reach.left, 50.0f + c.dx * 20.0f);
        EXPECT_GE (reach.right, 69.0f + c.dx * 20.0f);
    }
}

TEST (MaskShadows, SeveralLightsPileUpUnderTheObject)
{
    const int w = 90, h = 90;
    auto image = makeGround (w, h);
    const auto mask = makeSquareMask (w, h, 35, 35, 20);
    SxHeightMap map (w, h);
    SxShading shading;
    shading.lights[0]->azimuth = 0.0f;
    auto second = std::make_unique<SxLight>();
    second->azimuth = 0.5f;
    shading.lights.push_back (std::move (second));
    const SxImageRgbaBytes before (image);
    castMaskShadows (shading, image, &mask, map, nullptr, 1.0f, 1.0f, true);
    EXPECT_GT (darknessIn (image, 15, 40, 30, 50), 5.0);  // from the light on the right
    EXPECT_GT (darknessIn (image, 60, 40, 75, 50), 5.0);  // from the light on the left
    for (int y = 35; y < 55; ++y)
        for (int x = 35; x < 55; ++x)
            ASSERT_EQ (image.getPixel (x, y), before.getPixel (x, y));
}

TEST (SelfShadows, FlatMapsAndZeroShadowStrengthLeaveTheImage)
{
    const auto picture = makePicture (33, 21);
    SxHeightMap flat (33, 21);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 33; ++x)
            flat.getLine (y)[x] = 0.7f;
    SxHeightMap hills (33, 21);
    fillHills (hills);
    SxShading shading;

    // However high or low the flat ground lies: it has no higher ground to
    // cast a shadow.
    SxImageRgbaBytes image (picture);
    for (const float height : { 0.7f, 20000.0f, -30000.0f })
    {
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 33; ++x)
                flat.getLine (y)[x] = height;
        castHeightShadows (shading, image, nullptr, flat, 1.0f);
        castHeightShadowEdges (shading, image, nullptr, flat, 1.0f);
        EXPECT_TRUE (samePixels (image, picture)) << height;
    }

    shading.lights[0]->shadowStrength = 0.0f;
    castHeightShadows (shading, image, nullptr, hills, 1.0f);
    castHeightShadowEdges (shading, image, nullptr, hills, 1.0f);
    EXPECT_TRUE (samePixels (image, picture));

    // Overhead light: the shadow has no direction and is skipped.
    shading.lights[0]->shadowStrength = 1.0f;
    shading.lights[0]->elevation = 1.0f;
    castHeightShadowEdges (shading, image, nullptr, hills, 1.0f);
    EXPECT_TRUE (samePixels (image, picture));
}

namespace
{
/** A 1024-wide relief (image scale 1), the light on the right (azimuth 0) and low. */
SxShading lowLightFromTheRight()
{
    SxShading shading;
    shading.lights[0]->azimuth = 0.0f;
    shading.lights[0]->elevation = 0.0f;
    shading.lights[0]->shadowStrength = 1.0f;
    shading.lights[0]->shadowRadius = 0.0f;
    return shading;
}

/** A plain at 0 with a wall of height 1 at x = 30..33. */
void fillWall (SxHeightMap& map)
{
    for (int y = 0; y < map.height; ++y)
        for (int x = 30; x < 34; ++x)
            map.getLine (y)[x] = 1.0f;
}

/** A plain at 0, a ramp from x = 30 to 50 and a plateau at 1 beyond. */
void fillRamp (SxHeightMap& map)
{
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x)
            map.getLine (y)[x] = std::clamp ((float) (x - 30) / 20.0f, 0.0f, 1.0f);
}
} // namespace

TEST (SelfShadows, AWallShadowsTheGroundOnItsFarSideOnlyAndTheMaskScalesIt)
{
    const int w = 1024, h = 8;
    const auto shading = lowLightFromTheRight();
    for (bool edges : { false, true })
    {
        SxHeightMap map (w, h);
        if (edges)
            fillRamp (map); // the half-pixel march finds where the ray grazes a slope
        else
            fillWall (map);
        auto image = makeGround (w, h);
        if (edges)
            castHeightShadowEdges (shading, image, nullptr, map, 4.0f);
        else
            castHeightShadows (shading, image, nullptr, map, 1.0f);
        EXPECT_GT (darknessIn (image, 22, 1, 29, 6), 50.0) << edges;
        EXPECT_EQ (darknessIn (image, 55, 1, 200, 6), 0.0) << edges;

        SxImageAlphaByte none (w, h);
        auto masked = makeGround (w, h);
        if (edges)
            castHeightShadowEdges (shading, masked, &none, map, 4.0f);
        else
            castHeightShadows (shading, masked, &none, map, 1.0f);
        EXPECT_TRUE (samePixels (masked, makeGround (w, h))) << edges;
    }
}

TEST (SelfShadows, AMapOfAnotherSizeIsResampledToTheImage)
{
    SxHeightMap map (1024, 4);
    fillWall (map);
    const auto shading = lowLightFromTheRight();
    auto image = makeGround (2048, 8);
    castHeightShadows (shading, image, nullptr, map, 1.0f);
    EXPECT_GT (darknessIn (image, 46, 1, 58, 6), 50.0);
    EXPECT_EQ (darknessIn (image, 80, 1, 300, 6), 0.0);
}

TEST (SelfShadows, RaisedOrLoweredHillsShadeAsTheHillsAtZero)
{
    // Hills in steps of 1/64 with a range of 50/64: every height, each step up
    // of a ray (a fiftieth of the range) and every sum of them is exact in a
    // float at 0 and at +-30000 alike, so the same relief must cast the very
    // same shadows wherever it lies, beyond +-16384 included.
    const int w = 1024, h = 8;
    constexpr float step = 1.0f / 64.0f;
    const auto fillSteppedHills = [&] (SxHeightMap& map, float base)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                map.getLine (y)[x] = base + step * std::round (25.0f + 25.0f * std::sin ((float) (x + 7 * y) * 0.25f));
        map.getLine (0)[0] = base;
        map.getLine (0)[1] = base + 50.0f * step;
    };
    const auto shading = lowLightFromTheRight();
    const auto shaded = [&] (float base)
    {
        SxHeightMap map (w, h);
        fillSteppedHills (map, base);
        auto image = makeGround (w, h);
        castHeightShadows (shading, image, nullptr, map, 1.0f);
        return image;
    };

    const auto atZero = shaded (0.0f);
    ASSERT_GT (darknessIn (atZero, 0, 0, w - 1, h - 1), 1.0) << "the hills at 0 cast shadows";
    for (const float base : { 30000.0f, -30000.0f })
        EXPECT_TRUE (samePixels (shaded (base), atZero)) << base;
}
