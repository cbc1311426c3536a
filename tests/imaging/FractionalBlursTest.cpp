/*
 * Checks blurs whose radius is not a whole number, which are built by mixing the results of whole
 * radii. Each expected image is put together by hand from plain box blurs or from the blurs at the
 * neighbouring radii, then compared byte for byte. That fixes the number of passes, the mixing
 * weight and the rounding all at once.
 */
#include "ImagingTestHelpers.h"

#include "imaging/SxFractionalBlurs.h"
#include "imaging/SxBlurs.h"
#include "imaging/SxCompositing.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace imagingtest;

namespace
{
// Returns a new image and leaves the source alone, so calls can be nested to make several passes.
SxRef<SxImageAlphaByte> boxed (const SxImageAlphaByte& source, float radius)
{
    auto out = makeSxRef<SxImageAlphaByte> (source.width, source.height);
    boxBlurAlpha (source, *out, radius);
    return out;
}
} // namespace

TEST (FractionalBlurs, BlendTowardsRoundsHalvesDown)
{
    SxImageAlphaByte a (4, 1), b (4, 1);
    const juce::uint8 own[] = { 0, 10, 255, 1 }, other[] = { 255, 11, 0, 2 };
    std::copy (own, own + 4, a.pixels);
    std::copy (other, other + 4, b.pixels);
    blendTowards (a, b, 0.5f); // d = 128: (128 v + 128 o + 127) >> 8
    // 10 and 11 give (1280 + 1408 + 127) >> 8 = 2815 >> 8 = 10, so the exact half 10.5 goes down.
    // 0 and 255 give 32767 >> 8 = 127 in either order.
    const std::vector<juce::uint8> expected { 127, 10, 127, 1 };
    EXPECT_EQ (bytesOf (a), expected);

    blendTowards (a, b, 7.0f); // kept to 1: the other image exactly
    EXPECT_EQ (bytesOf (a), bytesOf (b));
    SxImageAlphaByte otherSize (3, 3);
    blendTowards (a, otherSize, 0.5f); // another size changes nothing
    EXPECT_EQ (bytesOf (a), bytesOf (b));
}

TEST (FractionalBlurs, BlurAlphaMixesTwoBoxBlurs)
{
    auto mask = noiseMask (30, 20);
    SxImageAlphaByte out (30, 20);

    // 1.5: radius 1 moved halfway toward radius 2.
    blurAlpha (*mask, out, 1.5f);
    auto expected = boxed (*mask, 1.0f);
    blendTowards (*expected, *boxed (*mask, 2.0f), 0.5f);
    EXPECT_EQ (bytesOf (out), bytesOf (*expected));

    blurAlpha (*mask, out, 2.0f);
    EXPECT_EQ (bytesOf (out), bytesOf (*boxed (*mask, 2.0f)));

    // 4: two passes of radius 2.
    blurAlpha (*mask, out, 4.0f);
    EXPECT_EQ (bytesOf (out), bytesOf (*boxed (*boxed (*mask, 2.0f), 2.0f)));

    // 0.25: a copy moved a quarter toward radius 1.
    blurAlpha (*mask, out, 0.25f);
    SxImageAlphaByte copy (*mask);
    blendTowards (copy, *boxed (*mask, 1.0f), 0.25f);
    EXPECT_EQ (bytesOf (out), bytesOf (copy));
}

TEST (FractionalBlurs, SmoothBlursMixTheNeighbouringWholeRadii)
{
    auto mask = noiseMask (30, 20);
    SxImageAlphaByte out (30, 20), lower (30, 20), upper (30, 20);
    blurAlphaSmooth (*mask, out, 3.25f);
    blurAlpha (*mask, lower, 3.0f);
    blurAlpha (*mask, upper, 4.0f);
    // The first image is the one changed, so 0.25 is the share taken from the radius 4 blur.
    blendTowards (lower, upper, 0.25f);
    EXPECT_EQ (bytesOf (out), bytesOf (lower));

    auto image = noiseImage (25, 18);
    SxImageRgbaBytes rgbaOut (25, 18), rgbaLower (25, 18), rgbaUpper (25, 18);
    blurRgbaSmooth (*image, rgbaOut, 3.25f);
    blurRgba (*image, rgbaLower, 3.0f);
    blurRgba (*image, rgbaUpper, 4.0f);
    mixWith (rgbaLower, rgbaUpper, 0.25f);
    EXPECT_EQ (wordsOf (rgbaOut), wordsOf (rgbaLower));

    // In place equals a separate destination.
    blurRgbaSmooth (*image, *image, 3.25f);
    EXPECT_EQ (wordsOf (*image), wordsOf (rgbaOut));
}

TEST (FractionalBlurs, UnusableRadiiCopyAndHugeOnesStayBounded)
{
    auto mask = noiseMask (9, 7);
    SxImageAlphaByte out (9, 7);
    // NaN compares false with everything, so a plain test for radius <= 0 would let it through.
    for (float radius : { 0.0f, -2.0f, std::nanf ("") })
    {
        blurAlpha (*mask, out, radius);
        EXPECT_EQ (bytesOf (out), bytesOf (*mask));
        blurAlphaSmooth (*mask, out, radius);
        EXPECT_EQ (bytesOf (out), bytesOf (*mask));
    }
    // 1e30 does not fit an int, so the radius has to be limited first. On a 9 x 7 mask the result
    // then equals that of a radius of a million.
    blurAlphaSmooth (*mask, out, 1.0e30f);
    SxImageAlphaByte whole (9, 7);
    blurAlpha (*mask, whole, 1.0e6f);
    EXPECT_EQ (bytesOf (out), bytesOf (whole));
}

TEST (FractionalBlurs, AwkwardSizesAreSafe)
{
    // There are no expectations here: the calls only have to finish on empty, one-pixel and
    // single-row or single-column images, with radii up to 40 on at most 9 pixels.
    for (auto [w, h] : std::initializer_list<std::pair<int, int>> { { 0, 0 }, { 1, 1 }, { 1, 9 }, { 9, 1 }, { 2, 3 } })
    {
        auto mask = noiseMask (w, h);
        SxImageAlphaByte out (w, h);
        for (float r : { 0.5f, 1.5f, 3.7f, 40.0f })
        {
            blurAlpha (*mask, out, r);
            // Blurs in place, so each round starts from the last round's result. The mixing weight
            // below runs from 0.5 / 40 = 0.0125 up to 1.
            blurAlphaSmooth (*mask, *mask, r);
            blendTowards (out, *mask, r / 40.0f);
        }
        auto image = noiseImage (w, h);
        blurRgbaSmooth (*image, *image, 2.5f);
    }
}
