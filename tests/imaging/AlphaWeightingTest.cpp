// Blurs and sharpens weighted by alpha: a colour beside transparent black keeps
// its colour up to the edge, and the picture's alpha comes back unchanged.
#include "ImagingTestHelpers.h"
#include "core/SxPixelHelpers.h"
#include "imaging/SxAlphaWeighting.h"
#include "imaging/SxBlurs.h"
#include "imaging/SxVectorPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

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

/** Every tier this processor has, the plain loops first. */
std::vector<SxVectorWidth> tiersHere()
{
    std::vector<SxVectorWidth> tiers;
    for (const auto tier : { SxVectorWidth::baseline, SxVectorWidth::avx2, SxVectorWidth::avx512 })
        if (tier <= sxProcessorVectorWidth())
            tiers.push_back (tier);
    return tiers;
}

// Every (first byte, colour) pair once, and a few more pixels so that a row ends
// partway through each vector step.
constexpr int everyPair = 256 * 256, rowLength = everyPair + 7;
} // namespace

TEST (AlphaWeighting, WeightingEveryAlphaAndColourFollowsTheRuleAtEveryTier)
{
    std::vector<juce::uint8> in ((size_t) rowLength * 4), expected (in.size());
    for (int i = 0; i < rowLength; ++i)
    {
        const int alpha = i % everyPair >> 8, colour = i & 255;
        const juce::uint8 pixel[4] = { (juce::uint8) alpha, (juce::uint8) colour, (juce::uint8) (255 - colour), (juce::uint8) (colour * 7 + alpha) };
        std::memcpy (&in[(size_t) i * 4], pixel, 4);
        // The weight: alpha, counted in full from 32 up, on the 0..255 scale.
        const int weight = std::min (255, alpha * 255 / 32);
        expected[(size_t) i * 4] = (juce::uint8) weight;
        for (int c = 1; c < 4; ++c)
            expected[(size_t) i * 4 + c] = (juce::uint8) ((pixel[c] * weight + 127) / 255);
    }
    for (const auto tier : tiersHere())
    {
        imagingtest::ScopedVectorWidth cap (tier);
        std::vector<juce::uint8> out (in.size());
        alphaWeightRow (out.data(), in.data(), rowLength);
        EXPECT_TRUE (out == expected) << sxVectorWidthName (tier);
        auto inPlace = in;
        alphaWeightRow (inPlace.data(), inPlace.data(), rowLength);
        EXPECT_TRUE (inPlace == expected) << sxVectorWidthName (tier) << ", in place";
    }
}

TEST (AlphaWeighting, DividingBackEveryWeightAndColourFollowsTheRuleAtEveryTier)
{
    // The result hangs on the blurred colour and weight alone, but for the picture's
    // colour where the weight is 0 and its alpha always: every (colour, weight) pair,
    // beside pictures whose bytes run through every value, 0 and 255 among them.
    std::vector<juce::uint8> weighted ((size_t) rowLength * 4), picture (weighted.size()), expected (weighted.size());
    for (int i = 0; i < rowLength; ++i)
    {
        const int weight = i % everyPair >> 8, colour = i & 255;
        const juce::uint8 blurred[4] = { (juce::uint8) weight, (juce::uint8) colour, (juce::uint8) (colour * 3 + 1), (juce::uint8) (255 - colour) };
        const juce::uint8 own[4] = { (juce::uint8) (i * 13), (juce::uint8) (i * 5 + 3), (juce::uint8) (i >> 3), (juce::uint8) (i * 29 + weight) };
        std::memcpy (&weighted[(size_t) i * 4], blurred, 4);
        std::memcpy (&picture[(size_t) i * 4], own, 4);
        expected[(size_t) i * 4] = own[0];
        for (int c = 1; c < 4; ++c)
            expected[(size_t) i * 4 + c] = weight == 0 ? own[c] : (juce::uint8) std::min (255, (blurred[c] * 255 + weight / 2) / weight);
    }
    for (const auto tier : tiersHere())
    {
        imagingtest::ScopedVectorWidth cap (tier);
        auto row = weighted;
        unweightRow (row.data(), picture.data(), rowLength);
        EXPECT_TRUE (row == expected) << sxVectorWidthName (tier);
    }
}

TEST (AlphaWeighting, SpatialWorkKeepsTheColourOfEveryShownPixelAndThePicturesAlpha)
{
    const auto picture = orangeBesideTransparentBlack();
    EXPECT_FALSE (isOpaque (picture));

    const std::pair<const char*, std::function<void (SxImageRgbaBytes&)>> cases[] = {
        { "blur", [&] (SxImageRgbaBytes& out) { SxImageRgbaBytes scratch (64, 16); blurRgbaWeighted (picture, out, 6.0f, scratch); } },
        { "blur in place", [&] (SxImageRgbaBytes& out) { SxImageRgbaBytes scratch (64, 16); std::memcpy (out.pixels, picture.pixels, (size_t) 64 * 16 * 4); blurRgbaWeighted (out, out, 6.0f, scratch); } },
        { "sharpen", [&] (SxImageRgbaBytes& out) { sharpenImageWeighted (out, picture, 4.0, 0.8); } },
        { "blur, choosing for itself", [&] (SxImageRgbaBytes& out) { SxImageRgbaBytes scratch (64, 16); blurRgbaKeepingColour (picture, out, 6.0f, scratch); } },
        { "sharpen, choosing for itself", [&] (SxImageRgbaBytes& out) { sharpenImageKeepingColour (out, picture, 4.0, 0.8); } },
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

TEST (AlphaWeighting, TheFormsThatChooseWeightAnyPictureWithOneClearPixelAndKeepThePlainKernelForAnOpaqueOne)
{
    // Orange, opaque but for one transparent black pixel, the last one read: a
    // choice that looks at less than every alpha takes the plain kernel here.
    auto opaque = orangeBesideTransparentBlack();
    makeOpaque (opaque);
    SxImageRgbaBytes almost (64, 16);
    for (int y = 0; y < almost.height; ++y)
        for (int x = 0; x < almost.width; ++x)
            almost.getLineWords (y)[x] = makeSxColour (255, 200, 120, 40);
    almost.getLineWords (almost.height - 1)[almost.width - 1] = makeSxColour (0, 0, 0, 0);
    const auto same = [] (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
    {
        return std::memcmp (a.pixels, b.pixels, (size_t) a.width * (size_t) a.height * 4) == 0;
    };

    SxImageRgbaBytes chosen (64, 16), expected (64, 16), plain (64, 16), scratch (64, 16);
    sharpenImageKeepingColour (chosen, almost, 4.0, 0.8);
    sharpenImageWeighted (expected, almost, 4.0, 0.8);
    sharpenImage (plain, almost, 4.0, 0.8);
    EXPECT_TRUE (same (chosen, expected)) << "sharpen";
    EXPECT_FALSE (same (chosen, plain)) << "sharpen: the clear pixel's black would bleed in unweighted";
    blurRgbaKeepingColour (almost, chosen, 6.0f, scratch);
    blurRgbaWeighted (almost, expected, 6.0f, scratch);
    blurRgba (almost, plain, 6.0f, scratch);
    EXPECT_TRUE (same (chosen, expected)) << "blur";
    EXPECT_FALSE (same (chosen, plain)) << "blur: the clear pixel's black would bleed in unweighted";

    sharpenImageKeepingColour (chosen, opaque, 4.0, 0.8);
    sharpenImage (expected, opaque, 4.0, 0.8);
    EXPECT_TRUE (same (chosen, expected)) << "sharpen of an opaque picture";
    blurRgbaKeepingColour (opaque, chosen, 6.0f, scratch);
    blurRgba (opaque, expected, 6.0f, scratch);
    EXPECT_TRUE (same (chosen, expected)) << "blur of an opaque picture";
}
