// Blurs and sharpens weighted by alpha: a colour beside transparent black keeps
// its colour up to the edge, and the picture's alpha comes back unchanged.
#include "core/SxPixelHelpers.h"
#include "imaging/SxAlphaWeighting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace
{
/** Orange at alpha falling from 255 to 32 over the left half, transparent black on the right. */
SxImageRgbaBytes orangeBesideTransparentBlack()
{
    SxImageRgbaBytes picture (64, 16);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.getLineWords (y)[x] = x < 32 ? makeSxColour ((juce::uint8) (255 - x * 7), 200, 120, 40) : makeSxColour (0, 0, 0, 0);
    return picture;
}
} // namespace

TEST (AlphaWeighting, SpatialWorkKeepsTheColourOfEveryShownPixelAndThePicturesAlpha)
{
    const auto picture = orangeBesideTransparentBlack();
    EXPECT_FALSE (isOpaque (picture));

    const std::pair<const char*, std::function<void (SxImageRgbaBytes&)>> cases[] = {
        { "blur", [&] (SxImageRgbaBytes& out) { SxImageRgbaBytes scratch (64, 16); blurRgbaWeighted (picture, out, 6.0f, scratch); } },
        { "blur in place", [&] (SxImageRgbaBytes& out) { SxImageRgbaBytes scratch (64, 16); std::memcpy (out.pixels, picture.pixels, (size_t) 64 * 16 * 4); blurRgbaWeighted (out, out, 6.0f, scratch); } },
        { "sharpen", [&] (SxImageRgbaBytes& out) { sharpenImageWeighted (out, picture, 4.0, 0.8); } },
    };
    for (const auto& [name, run] : cases)
    {
        SxImageRgbaBytes out (64, 16);
        run (out);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 64; ++x)
            {
                const auto* p = out.getLine (y) + 4 * x;
                const auto* s = picture.getLine (y) + 4 * x;
                ASSERT_EQ (p[0], s[0]) << name << " alpha at " << x;
                if (s[0] > 0) // no black bled in from the transparent side
                {
                    EXPECT_NEAR (p[1], 200, 2) << name << " at " << x;
                    EXPECT_NEAR (p[2], 120, 2) << name << " at " << x;
                    EXPECT_NEAR (p[3], 40, 2) << name << " at " << x;
                }
            }
    }

    SxImageRgbaBytes opaque (picture);
    makeOpaque (opaque);
    EXPECT_TRUE (isOpaque (opaque));
    takeAlphaFrom (opaque, picture);
    EXPECT_EQ (std::memcmp (opaque.pixels, picture.pixels, (size_t) 64 * 16 * 4), 0);
}
