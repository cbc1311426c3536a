/*
 * Tests the integer colour models, whose functions overwrite their int arguments with the result.
 * Known colours and hue limits are checked by exact value, the HSV round trip is measured over
 * every RGB colour, and a fixed pseudo-random set is compared with OpenCV. Hue is in degrees from
 * 0 to 360; the other channels run from 0 to 255.
 */
#include "FilterTestHelpers.h"

#include "filters/colour/SxColourModels.h"
#include "imaging/SxColourSpaces.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>

using namespace filtertest;

namespace
{
// Holds RGB, HSV or HSL alike. The fields are int because a hue reaches 360 and some tests pass
// values outside a byte, such as -5.
struct Triple
{
    int a, b, c;
    bool operator== (const Triple& o) const { return a == o.a && b == o.b && c == o.c; }
};
std::ostream& operator<< (std::ostream& s, const Triple& t) { return s << "(" << t.a << ", " << t.b << ", " << t.c << ")"; }

// Takes the triple by value: f changes the copy in place, and the caller's colour stays available
// for comparison and failure messages.
template <typename Convert>
Triple convert (Triple t, Convert&& f)
{
    f (t.a, t.b, t.c);
    return t;
}
} // namespace

TEST (ColourModels, CanonicalColours)
{
    // Lightness 127.5 is stored as 128, so pure colours come back from HSL with 1 in
    // their zero channels (m1 = 128 / 127.5 - 1).
    struct Case { Triple rgb, hsv, hsl, fromHsl; };
    for (auto c : { Case { { 255, 0, 0 }, { 0, 255, 255 }, { 0, 255, 128 }, { 255, 1, 1 } },
                    Case { { 0, 0, 255 }, { 240, 255, 255 }, { 240, 255, 128 }, { 1, 1, 255 } },
                    Case { { 0, 255, 0 }, { 120, 255, 255 }, { 120, 255, 128 }, { 1, 255, 1 } },
                    Case { { 128, 128, 128 }, { 0, 0, 128 }, { 0, 0, 128 }, { 128, 128, 128 } },
                    Case { { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 } },
                    Case { { 255, 255, 255 }, { 0, 0, 255 }, { 0, 0, 255 }, { 255, 255, 255 } } })
    {
        EXPECT_EQ (convert (c.rgb, rgbToHsvInt), c.hsv) << c.rgb;
        EXPECT_EQ (convert (c.rgb, rgbToHslInt), c.hsl) << c.rgb;
        EXPECT_EQ (convert (c.hsv, hsvToRgbInt), c.rgb) << c.hsv;
        EXPECT_EQ (convert (c.hsl, hslToRgbInt), c.fromHsl) << c.hsl;
    }
    // Lightness is the mean of the largest and smallest channel: (200 + 10) / 2 = 105, and the 51
    // plays no part. The next line shows a half rounding up: (1 + 0) / 2 becomes 1.
    EXPECT_EQ (lightnessOfRgb (10, 200, 51), 105);
    EXPECT_EQ (rgbLightness (0, 0, 1), 1);
}

TEST (ColourModels, TheHueOf360)
{
    // (255, 0, 1): hue 359.76 rounds to 360 and is stored as 0 in HSV; HSL keeps 360
    // only where its hue reaches it exactly, and wraps nothing else.
    EXPECT_EQ (convert ({ 255, 0, 1 }, rgbToHsvInt).a, 0);
    EXPECT_EQ (convert ({ 255, 0, 1 }, rgbToHslInt).a, 360);
    EXPECT_EQ (convert ({ 360, 255, 255 }, hsvToRgbInt), (Triple { 255, 0, 0 }));
    // With saturation 0 the hue is ignored and the value fills all three channels. The two cases
    // after it show that a hue outside 0..360 leaves the triple untouched.
    EXPECT_EQ (convert ({ 100, 0, 77 }, hsvToRgbInt), (Triple { 77, 77, 77 }));
    EXPECT_EQ (convert ({ -5, 100, 100 }, hsvToRgbInt), (Triple { -5, 100, 100 }));
    EXPECT_EQ (convert ({ 361, 100, 100 }, hsvToRgbInt), (Triple { 361, 100, 100 }));
    EXPECT_EQ (hslHueToByte (0.0, 1.0, 360.0 + 120.0), hslHueToByte (0.0, 1.0, 120.0));
    EXPECT_EQ (hslHueToByte255 (0.2, 0.8, 255.0 + 85.0), hslHueToByte255 (0.2, 0.8, 85.0));
    // More than one circle out is not wrapped again.
    EXPECT_EQ (hslHueToByte255 (0.2, 0.8, 255.0 * 2 + 10.0), (int) (0.2f * 255.0 + 0.5));
}

TEST (ColourModels, Cmyk)
{
    int r = 10, g = 100, b = 200, k = 0;
    rgbToCmykInt (r, g, b, k);
    EXPECT_EQ ((Triple { r, g, b }), (Triple { 245, 155, 55 }));
    EXPECT_EQ (k, 0);

    r = g = b = 100;
    k = 100;
    // This grey ends up wholly in black: 255 - 100 = 155, with 0 left in the other inks. The
    // coloured case above keeps its complements and has k at 0.
    rgbToCmykInt (r, g, b, k);
    EXPECT_EQ ((Triple { r, g, b }), (Triple { 0, 0, 0 }));
    EXPECT_EQ (k, 155);

    int c = 12, m = 200, y = 90, black = 255;
    cmykToRgbInt (c, m, y, black);
    EXPECT_EQ ((Triple { c, m, y }), (Triple { 0, 0, 0 }));
    EXPECT_EQ (black, 255);
}

TEST (ColourModels, HsvRoundTripOverEveryColour)
{
    int worst = 0;
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b)
            {
                int h = r, s = g, v = b;
                rgbToHsvInt (h, s, v);
                hsvToRgbInt (h, s, v);
                // After the round trip h, s and v hold red, green and blue again, so they are
                // compared with the loop variables.
                worst = std::max ({ worst, std::abs (h - r), std::abs (s - g), std::abs (v - b) });
            }
    EXPECT_LE (worst, 2);
}

TEST (ColourModels, HsvMatchesOpenCvWithinOne)
{
    cv::Mat rgb (1, 256 * 64, CV_32FC3);
    std::vector<Triple> colours;
    juce::uint32 state = 5;
    for (int i = 0; i < rgb.cols; ++i)
    {
        // Unsigned overflow wraps by definition, so the sequence is the same everywhere. The
        // lowest byte is not used, since the low bits of such a generator repeat quickly.
        state = state * 1664525u + 1013904223u;
        Triple t { (int) (state >> 24), (int) ((state >> 16) & 255), (int) ((state >> 8) & 255) };
        colours.push_back (t);
        rgb.at<cv::Vec3f> (0, i) = cv::Vec3f ((float) t.a / 255.0f, (float) t.b / 255.0f, (float) t.c / 255.0f);
    }
    cv::Mat hsv;
    cv::cvtColor (rgb, hsv, cv::COLOR_RGB2HSV);
    for (int i = 0; i < rgb.cols; ++i)
    {
        const auto expected = hsv.at<cv::Vec3f> (0, i);
        const auto ours = convert (colours[(size_t) i], rgbToHsvInt);
        // The remainder folds the gap into -180..180: a stored hue of 0 against 359.6 counts as
        // 0.4.
        const double hueGap = std::abs (std::remainder ((double) ours.a - expected[0], 360.0));
        // A grey has no hue, so there is nothing to compare.
        if (ours.b != 0)
        {
            ASSERT_LE (hueGap, 1.0) << colours[(size_t) i];
        }
        ASSERT_LE (std::abs (ours.b - expected[1] * 255.0), 1.0) << colours[(size_t) i];
        ASSERT_LE (std::abs (ours.c - expected[2] * 255.0), 1.0) << colours[(size_t) i];
    }
}
