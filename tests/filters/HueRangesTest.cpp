#include "FilterTestHelpers.h"

#include "filters/colour/SxColourModels.h"
#include "filters/tone/SxHueRanges.h"

#include <gtest/gtest.h>

#include <thread>

using namespace filtertest;

namespace
{
/** A pixel whose rgbToHsl255 hue is h (fully saturated, mid lightness). */
juce::uint8 hueOf (const juce::uint8* p)
{
    int h = p[1], s = p[2], l = p[3];
    rgbToHsl255 (h, s, l);
    return (juce::uint8) h;
}
} // namespace

TEST (HueRanges, NeutralSettingsKeepEveryPixelClose)
{
    HueRangeAdjust adjust;
    adjust.clearSettings();
    adjust.buildTables();
    auto image = noiseImage (64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            juce::uint8 p[4];
            std::copy (image->getLine (y) + 4 * x, image->getLine (y) + 4 * x + 4, p);
            adjust.adjustPixel (p);
            const auto* q = image->getLine (y) + 4 * x;
            ASSERT_EQ (p[0], q[0]);
            for (int c = 1; c < 4; ++c)
                ASSERT_NEAR (p[c], q[c], 4) << x << "," << y; // only the rounding of the HSL bytes
        }
}

TEST (HueRanges, SectorsAndTheSingleWrap)
{
    // Overlap 0: no blending; hue 255 falls through every bound to sector (255 + 21) / 6 = 46, i.e. 0.
    HueRangeAdjust adjust;
    adjust.clearSettings();
    adjust.sectorLightnessAmount[0] = -201.0; // a = -255: sector 0 turns black
    adjust.buildTables();
    juce::uint8 magenta[4] = { 200, 255, 0, 1 }; // hue 255 on the byte circle
    ASSERT_EQ (hueOf (magenta), 255);
    adjust.adjustPixel (magenta);
    EXPECT_EQ (magenta[0], 200);
    EXPECT_EQ (magenta[1] + magenta[2] + magenta[3], 0);

    juce::uint8 red[4] = { 9, 255, 0, 0 }; // hue 0: sector 0
    adjust.adjustPixel (red);
    EXPECT_EQ (red[1], 0);
    juce::uint8 green[4] = { 9, 0, 255, 0 }; // hue 85: sector 2, untouched
    adjust.adjustPixel (green);
    EXPECT_EQ (green[2], 255);

    // An overlap of at most 100 / 21 percent never blends.
    adjust.blendWidth = 100.0 / 21.0;
    juce::uint8 nearBound[4] = { 9, 255, 90, 0 }; // hue just below 21
    juce::uint8 sameWithoutOverlap[4] = { 9, 255, 90, 0 };
    adjust.adjustPixel (nearBound);
    adjust.blendWidth = 0.0;
    adjust.adjustPixel (sameWithoutOverlap);
    EXPECT_EQ (std::vector<int> (nearBound, nearBound + 4), std::vector<int> (sameWithoutOverlap, sameWithoutOverlap + 4));

    // hslHueToByte255 wraps once: h = 255 + 85 is 85.
    EXPECT_EQ (hslHueToByte255 (0.1, 0.9, 340.0), hslHueToByte255 (0.1, 0.9, 85.0));
}

TEST (HueRanges, BlendZonesMixNeighbouringSectors)
{
    HueRangeAdjust adjust;
    adjust.clearSettings();
    adjust.sectorLightnessAmount[1] = 100.0; // sector 1 white
    adjust.blendWidth = 100.0;               // 21 units each way
    adjust.buildTables();
    juce::uint8 atBound[4] = { 255, 255, 127, 0 }; // hue about 21: halfway between sectors 0 and 1
    const int h = hueOf (atBound);
    adjust.adjustPixel (atBound);
    EXPECT_GT (atBound[3], 0);   // lifted toward white by the blend
    EXPECT_LT (atBound[3], 255); // but not all the way
    EXPECT_NEAR (h, 21, 2);
}

TEST (HueRanges, StrengthCacheIsPerThreadAndRebuiltOnChange)
{
    auto check = [] (float strength)
    {
        HueRangeAdjust adjust;
        adjust.clearSettings();
        adjust.saturationAmount = strength * 100.0;
        adjust.buildTables();
        for (int i = 0; i < 200; ++i)
        {
            juce::uint8 a[4] = { 255, (juce::uint8) (i * 7), (juce::uint8) (i * 13), (juce::uint8) (i * 29) };
            juce::uint8 b[4] = { a[0], a[1], a[2], a[3] };
            adjust.adjustPixel (a);
            adjustPixelHueRanges (b, strength);
            if (! std::equal (a, a + 4, b))
                return false;
        }
        return true;
    };
    bool first = false, second = false;
    std::thread one ([&] { first = check (0.5f) && check (-0.3f); });
    std::thread two ([&] { second = check (-0.9f) && check (0.5f); });
    one.join();
    two.join();
    EXPECT_TRUE (first);
    EXPECT_TRUE (second);
    juce::uint8 p[4] = { 1, 2, 3, 4 };
    adjustPixelHueRanges (p, std::nanf (""));
}
