/*
 * Checks the callbacks that reshape a bevel value, first by themselves and then passed to
 * roundBevelAlpha on a disc mask. The rips are compared with a noise generator seeded like theirs,
 * because that noise is the threshold at which they switch between 0 and 1. The whole bevel is
 * checked by pixels at known distances from the outline and by equal bytes for several processor
 * counts.
 */
#include "../imaging/ImagingTestHelpers.h"
#include "filters/alpha/SxBevelCallback.h"
#include "filters/alpha/SxRoundBevel.h"

#include <gtest/gtest.h>

namespace
{
using imagingtest::bytesOf;

/** A filled disc of the radius around the image's centre. */
SxImageAlphaByte discMask (int side, float radius)
{
    SxImageAlphaByte mask (side, side);
    // For side 41 the centre is 20, exactly on a pixel; an even side puts it between two pixels.
    const float c = (float) (side - 1) * 0.5f;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            mask.getLine (y)[x] = ((float) x - c) * ((float) x - c) + ((float) y - c) * ((float) y - c) <= radius * radius ? 255 : 0;
    return mask;
}

TEST (BevelCallbacks, BaseKeepsTheValueAndStraightMakesItHard)
{
    SxBevelCallback base;
    SxBevelStraight straight;
    struct Case { float value, straight; };
    // Straight turns anything above 0 into 1, even 0.001, while 0 and negative values become 0.
    for (auto c : { Case { 0.0f, 0.0f }, Case { 0.001f, 1.0f }, Case { 0.5f, 1.0f }, Case { 1.0f, 1.0f }, Case { -0.25f, 0.0f } })
    {
        EXPECT_EQ (base.map (c.value, 3.0f, 4.0f, 1.0f), c.value);
        EXPECT_EQ (straight.map (c.value, 3.0f, 4.0f, 1.0f), c.straight) << c.value;
    }
}

TEST (BevelCallbacks, RipsCompareWithTheNoiseAndDifferOnlyWhereTheyMeet)
{
    SxBevelRipOutside outside (7, 2.0f);
    SxBevelRipInside inside (7, 2.0f);
    NoiseGenerator noise (200.0f);
    NoiseGenerator::setSeedFloat (noise.seed, 7);
    for (auto [x, y] : { std::pair { 0.0f, 0.0f }, { 13.0f, 5.0f }, { 250.0f, 90.0f } })
    {
        const float n = noise.getValue (x / 1.0f / 24.0f + 100.0f, y / 1.0f / 24.0f + 100.0f);
        // The strict bounds matter: they keep the neighbouring floats within 0 to 1 and put 0 and
        // 1 on different sides of the threshold.
        ASSERT_GT (n, 0.0f);
        ASSERT_LT (n, 1.0f);
        // At the threshold itself the outside rip counts the value as reached and the inside rip
        // does not; one float step to either side they agree.
        EXPECT_EQ (outside.map (n, x, y, 1.0f), 1.0f);
        EXPECT_EQ (inside.map (n, x, y, 1.0f), 0.0f);
        for (auto* rip : { (SxBevelCallback*) &outside, (SxBevelCallback*) &inside })
        {
            EXPECT_EQ (rip->map (std::nextafter (n, 1.0f), x, y, 1.0f), 1.0f);
            EXPECT_EQ (rip->map (std::nextafter (n, 0.0f), x, y, 1.0f), 0.0f);
            EXPECT_EQ (rip->map (1.0f, x, y, 1.0f), 1.0f);
            EXPECT_EQ (rip->map (0.0f, x, y, 1.0f), 0.0f);
            EXPECT_EQ (rip->map (-3.0f, x, y, 1.0f), 0.0f);
        }
    }
}

TEST (BevelCallbacks, StraightInwardBevelShrinksTheShapeAndRipsTearIt)
{
    const auto disc = discMask (41, 15.0f);
    SxImageAlphaByte shrunk (41, 41);
    SxBevelStraight straight;
    roundBevelAlpha (disc, shrunk, 5, false, &straight);
    EXPECT_EQ (shrunk.getLine (20)[20], 255);
    // Pixel 20 + 8 is 7 inside the outline at radius 15 and survives a bevel of 5; 20 + 12 is only
    // 3 inside and goes.
    EXPECT_EQ (shrunk.getLine (20)[20 + 8], 255);
    EXPECT_EQ (shrunk.getLine (20)[20 + 12], 0);  // inside the disc, within 5 of its outline
    EXPECT_EQ (shrunk.getLine (20)[20 + 17], 0);  // outside
    for (int i = 0; i < 41 * 41; ++i)
        EXPECT_LE (shrunk.pixels[i], disc.pixels[i]);

    // The torn forms run on several threads: the same bytes whatever the count.
    std::vector<juce::uint8> first;
    for (int cpus : { 1, 2, 4 })
    {
        imagingtest::ScopedCpuCount scoped (cpus);
        SxImageAlphaByte torn (41, 41);
        SxBevelRipOutside rip (3, 0.5f);
        roundBevelAlpha (disc, torn, 6, false, &rip);
        if (cpus == 1)
            first = bytesOf (torn);
        else
            EXPECT_EQ (bytesOf (torn), first) << cpus;
    }
    EXPECT_NE (first, bytesOf (shrunk));
}
} // namespace
