/*
 * Checks a local histogram equalisation that compares each pixel with a box around it through a
 * truncated sine series. The path under test runs from user settings to options, then to series
 * coefficients and box sizes, then to one integer level per pixel and last to colours. Stages are
 * tested by themselves, against closed formulas or a slow direct evaluation, and together through
 * applyFourierHistogramEqualisation, which takes the destination before the source. Levels may lie
 * outside 0..255 until the colour stage clamps them.
 */
#include "FilterTestImages.h"
#include "filters/equalise/SxFourierEqualisation.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace filterstest;

namespace
{
constexpr double pi = 3.14159265358979323846;

std::vector<juce::uint8> greyPhoto (int w, int h)
{
    SxImageAlphaByte mask (w, h);
    fillPhotoLike (mask, 11);
    return std::vector<juce::uint8> (mask.pixels, mask.pixels + (size_t) w * (size_t) h);
}

// Fixes the terms setting at 3.0 and the exponent at 0. The check is EXPECT_TRUE because
// GoogleTest's ASSERT macros return without a value and so cannot stand in a function that returns
// one.
FourierEqOptions entryOptions (int w, int h, float windowSize, float strength)
{
    FourierEqOptions options;
    EXPECT_TRUE (fourierEqOptionsFor (options, w, h, windowSize, 1.0f, 3.0f, 0.0f, strength));
    return options;
}
} // namespace

TEST (FourierEqualisation, PowerLawCoefficientsMatchTheStepAndLineSeries)
{
    for (int k = 1; k <= 60; ++k)
    {
        // Term k stands for the odd harmonic 2k - 1. With exponent 0 the coefficients are those of
        // a square wave, 1.273 and 0.424 for k = 1 and 2; with exponent 1 they fall with the
        // square of the harmonic and alternate in sign, 1.621 and then -0.180.
        const double odd = 2.0 * k - 1.0;
        EXPECT_NEAR (fourierEqPowerLawCoefficient (k, 0.0), 4.0 / (pi * odd), 1e-6) << k;
        EXPECT_NEAR (fourierEqPowerLawCoefficient (k, 1.0), 16.0 / (pi * pi) * (k % 2 == 1 ? 1.0 : -1.0) / (odd * odd), 1e-6) << k;
    }
    EXPECT_EQ (fourierEqPowerLawCoefficient (-1, 0.0), -1000000.0);
}

TEST (FourierEqualisation, EntryDerivesTermsAndWindows)
{
    auto options = entryOptions (1024, 768, 0.5f, 0.45f);
    EXPECT_EQ (options.terms, 45);
    EXPECT_EQ (options.windowWidth, 60);
    EXPECT_EQ (options.windowHeight, 60);
    EXPECT_FLOAT_EQ (options.passThrough, 0.55f);
    EXPECT_EQ (options.heExponent, 0.0f);
    const auto series = fourierEqSetupSeries (options);
    // The series arrays count from 1: index 1 is the first term and 45 the last, and both have
    // half of the 60-pixel window.
    EXPECT_EQ (series.halfWidth[1], 30);
    EXPECT_EQ (series.halfHeight[45], 30);
    EXPECT_GE (series.activeTerms, 1);
    EXPECT_LE (series.activeTerms, 45);

    // Narrow images bound the width, short ones the height; terms stay within 0..200.
    EXPECT_EQ (entryOptions (20, 768, 0.5f, 0.45f).windowWidth, 19);
    auto shortImage = entryOptions (1024, 8, 0.5f, 0.45f);
    EXPECT_EQ (shortImage.windowWidth, 60);
    EXPECT_EQ (shortImage.windowHeight, 7);
    EXPECT_EQ (entryOptions (1024, 768, -3.0f, 0.45f).windowWidth, 1023);

    FourierEqOptions o;
    ASSERT_TRUE (fourierEqOptionsFor (o, 100, 100, 0.5f, 1.0f, 100.0f, 0.0f, 0.0f));
    EXPECT_EQ (o.terms, 200);
    ASSERT_TRUE (fourierEqOptionsFor (o, 100, 100, 0.5f, 1.0f, 0.05f, 0.0f, 0.0f));
    EXPECT_EQ (o.terms, 0);
    EXPECT_EQ (fourierEqSetupSeries (o).activeTerms, 0);
    ASSERT_TRUE (fourierEqOptionsFor (o, 100, 100, 0.5f, 1.0f, -4.0f, 0.0f, 0.0f));
    EXPECT_EQ (o.terms, 0);
    EXPECT_FALSE (fourierEqOptionsFor (o, 100, 100, NAN, 1.0f, 3.0f, 0.0f, 0.0f));
}

TEST (FourierEqualisation, ToleranceDropsNegligibleTopTerms)
{
    FourierEqOptions options;
    options.terms = 200;
    options.heExponent = 1.0f; // line series minus the pass-through line: almost all zero
    options.passThrough = 1.0f;
    EXPECT_EQ (fourierEqSetupSeries (options).activeTerms, 1);
    options.heExponent = 0.0f;
    options.passThrough = 0.0f;
    // For a plain step the coefficients fall only as 1 / (2k - 1), so more than one term outlasts
    // the tolerance.
    const int active = fourierEqSetupSeries (options).activeTerms;
    EXPECT_GT (active, 1);
    EXPECT_LE (active, 200);
}

TEST (FourierEqualisation, PassThroughAloneReturnsTheLuminance)
{
    const auto lum = greyPhoto (37, 23);
    FourierEqOptions options;
    options.terms = 0;
    options.passThrough = 1.0f;
    std::vector<int> levels;
    ASSERT_TRUE (fourierEqLuminanceLevels (lum.data(), 37, 23, options, levels));
    for (size_t i = 0; i < lum.size(); ++i)
        ASSERT_EQ (levels[i], lum[i]) << i;

    // A strong pass-through (strength -2) leaves the 16-bit range: white must stay white.
    auto white = imagingtest::uniformImage (8, 6, 0xFFFFFF80u);
    // Strength -2 gives a pass-through of 3, so white reaches 3 * 255 + 127.5 * (1 - 3) = 510
    // before the clamp. The low byte of the word is alpha, 0x80, which must come through
    // unchanged.
    ASSERT_TRUE (applyFourierHistogramEqualisation (*white, *white, 0.5f, 1.0f, 0.0f, 0.0f, -2.0f));
    for (auto word : wordsOf (*white))
        ASSERT_EQ (word, 0xFFFFFF80u);
}

TEST (FourierEqualisation, UniformImageWithoutPassThroughGoesToMidGrey)
{
    for (int value : { 0, 60, 200, 255 })
    {
        std::vector<juce::uint8> lum (50 * 40, (juce::uint8) value);
        // In a flat image every difference is 0, hence every sine too, and strength 1 leaves no
        // pass-through. What remains is the middle, 127.5, which as an integer may be 127 or 128.
        auto options = entryOptions (50, 40, 0.5f, 1.0f);
        ASSERT_EQ (options.passThrough, 0.0f);
        std::vector<int> levels;
        ASSERT_TRUE (fourierEqLuminanceLevels (lum.data(), 50, 40, options, levels));
        for (int e : levels)
            ASSERT_NEAR (e, 127, 1) << value;
    }
}

// Reference: the same truncated series (active terms, Hamming-windowed coefficients)
// evaluated in double precision over the same clamped-centre boxes.
TEST (FourierEqualisation, MatchesADirectEvaluationOfTheSeries)
{
    const int w = 64, h = 48;
    const auto lum = greyPhoto (w, h);
    for (float windowSize : { 0.5f, 1.5f })
        for (float strength : { 0.0f, 0.45f, 1.0f })
        {
            const auto options = entryOptions (w, h, windowSize, strength);
            const auto series = fourierEqSetupSeries (options);
            std::vector<int> levels;
            ASSERT_TRUE (fourierEqLuminanceLevels (lum.data(), w, h, options, levels));
            // The half sizes of term 1 serve for all terms here. Limiting them to half the image
            // also keeps the bounds of the clamps below in order.
            const int hw = std::min (series.halfWidth[1], (w - 1) / 2), hh = std::min (series.halfHeight[1], (h - 1) / 2);
            int worst = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    // Near an edge the box is moved inwards, not cut, so its area is the same
                    // everywhere: with hw = 10, a pixel at x = 3 is compared with columns 0 to 20.
                    // The pixel's own value v is still taken at x, not at the box's centre.
                    const int cx = std::clamp (x, hw, w - 1 - hw), cy = std::clamp (y, hh, h - 1 - hh);
                    const double v = lum[(size_t) (x + y * w)];
                    double sum = 0.0;
                    for (int k = 1; k <= series.activeTerms; ++k)
                    {
                        const double omega = (2.0 * k - 1.0) * pi / 255.0 * 0.5;
                        double mean = 0.0;
                        for (int by = cy - hh; by <= cy + hh; ++by)
                            for (int bx = cx - hw; bx <= cx + hw; ++bx)
                                mean += std::sin (omega * (v - lum[(size_t) (bx + by * w)]));
                        sum += series.c[(size_t) k] * mean / ((2 * hw + 1) * (2 * hh + 1));
                    }
                    const double p = options.passThrough;
                    // For p = 0.55, v = 200 and a sum of 0 this is 110 + 57.375 = 167.375. The
                    // ceil below counts part of a level as a whole one, so the limit of 2 is
                    // strict.
                    const double expected = p * v + 127.5 * (1.0 - p) + 127.5 * sum;
                    worst = std::max (worst, (int) std::ceil (std::abs (levels[(size_t) (x + y * w)] - expected)));
                }
            EXPECT_LE (worst, 2) << windowSize << " " << strength;
        }
}

TEST (FourierEqualisation, BoxesAsLargeAsTheImageStayInside)
{
    for (auto [w, h] : std::vector<std::pair<int, int>> { { 200, 5 }, { 5, 200 }, { 61, 61 }, { 2, 2 } })
    {
        auto image = makeSxRef<SxImageRgbaBytes> (w, h);
        fillPhotoLike (*image, 4);
        EXPECT_TRUE (applyFourierHistogramEqualisation (*image, *image, 5.0f, 1.0f, 3.0f, 0.0f, 0.45f));
    }
}

TEST (FourierEqualisation, ColourOutputFollowsTheGamutFit)
{
    struct Case { int e; int r, g, b; };
    // Once red is near its top, a higher level is met by raising green and blue: 58 gives (253, 6,
    // 0) and 200 gives (253, 186, 183). Level 400 gives the same pixel as 255.
    for (auto c : { Case { 57, 252, 5, 0 }, Case { 58, 253, 6, 0 }, Case { 200, 253, 186, 183 }, Case { 255, 254, 255, 254 },
                    Case { 400, 254, 255, 254 } })
    {
        juce::uint8 out[3];
        fourierEqColourPixel (255, 0, 0, c.e, 1, out);
        EXPECT_EQ (out[0], c.r) << c.e;
        EXPECT_EQ (out[1], c.g) << c.e;
        EXPECT_EQ (out[2], c.b) << c.e;
    }

    // Grey and near-black sources take the clamped level; (6, 0, 0) is a colour.
    juce::uint8 out[3];
    fourierEqColourPixel (5, 1, 14, 300, 1, out);
    EXPECT_EQ (out[0], 255);
    EXPECT_EQ (out[2], 255);
    fourierEqColourPixel (40, 40, 40, -20, 1, out);
    EXPECT_EQ (out[1], 0);
    fourierEqColourPixel (6, 0, 0, 100, 0, out);
    EXPECT_NE (out[0], out[1]);
}

TEST (FourierEqualisation, DarkBlendStartsBelow127)
{
    juce::uint8 plain[3], blended[3];
    // Mode 0 is mode 1 without the blend.
    fourierEqColourPixel (126, 20, 20, 60, 0, plain);
    fourierEqColourPixel (126, 20, 20, 60, 1, blended);
    // 129 is 255 - 126, so u is about 0.13, and each channel moves by that share from its plain
    // value towards the level of 60. The mix of float and double belongs to the expected value:
    // the cast truncates, so a last-bit difference could change a byte.
    const float u = (float) std::pow (129.0 / 255.0, 3.0);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ (blended[c], (int) (plain[c] * (1.0 - u) + (double) (60.0f * u))) << c;
    EXPECT_NE (plain[0], blended[0]);

    // At 127 the same formula would still give about 0.126, so the blend stops abruptly here and
    // does not fade out.
    fourierEqColourPixel (127, 20, 20, 60, 0, plain);
    fourierEqColourPixel (127, 20, 20, 60, 1, blended);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ (blended[c], plain[c]) << c;
}

TEST (FourierEqualisation, WritesOnlyColourAndKeepsAlpha)
{
    auto source = makeSxRef<SxImageRgbaBytes> (90, 70);
    fillPhotoLike (*source, 2);
    auto destination = makeSxRef<SxImageRgbaBytes> (*source);
    // Byte 0 of a pixel is alpha. Setting it to 77 shows that the destination keeps its own alpha
    // and does not take the source's random one.
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 90; ++x)
            destination->getLine (y)[x * 4] = 77;
    ASSERT_TRUE (applyFourierHistogramEqualisation (*destination, *source, 0.5f, 1.0f, 3.0f, 0.0f, 0.45f));
    bool changed = false;
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 90; ++x)
        {
            ASSERT_EQ (destination->getLine (y)[x * 4], 77);
            changed = changed || destination->getLine (y)[x * 4 + 1] != source->getLine (y)[x * 4 + 1];
        }
    EXPECT_TRUE (changed);

    // In place equals separate source and destination.
    auto inPlace = makeSxRef<SxImageRgbaBytes> (*source);
    ASSERT_TRUE (applyFourierHistogramEqualisation (*inPlace, *inPlace, 0.5f, 1.0f, 3.0f, 0.0f, 0.45f));
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 90; ++x)
            for (int c = 1; c < 4; ++c)
                ASSERT_EQ (inPlace->getLine (y)[x * 4 + c], destination->getLine (y)[x * 4 + c]);

    SxImageRgbaBytes other (10, 10);
    EXPECT_FALSE (applyFourierHistogramEqualisation (other, *source, 0.5f, 1.0f, 3.0f, 0.0f, 0.45f));
}

TEST (FourierEqualisation, SameBytesOnAnyProcessorCountAndCleanOnTinyImages)
{
    auto source = makeSxRef<SxImageRgbaBytes> (2048, 260); // large enough for two bands
    fillPhotoLike (*source, 9);
    EXPECT_TRUE (sameOnAnyCpuCount ([&] {
        // Each run needs a fresh copy, as filtering in place would otherwise feed one run's result
        // to the next.
        auto image = makeSxRef<SxImageRgbaBytes> (*source);
        EXPECT_TRUE (applyFourierHistogramEqualisation (*image, *image, 0.5f, 1.0f, 0.5f, 0.0f, 0.45f));
        return wordsOf (*image);
    }));

    for (auto [w, h] : tinySizes())
    {
        auto image = makeSxRef<SxImageRgbaBytes> (w, h);
        fillPhotoLike (*image, 1);
        EXPECT_TRUE (applyFourierHistogramEqualisation (*image, *image, 0.5f, 1.0f, 3.0f, 0.0f, 0.45f)) << w << "x" << h;
    }
}

TEST (FourierEqualisation, LevelsKeepTheirPinnedBytesAtEveryWidthAndCpuCount)
{
    // Odd widths, single rows and columns, boxes from narrow to the whole image, and
    // strong pass-through; every vector width and CPU count gives the pinned levels.
    struct Case
    {
        int width, height;
        float windowSize, terms, strength;
    };
    // One hash runs through all cases, so adding, dropping or reordering a case changes the pinned
    // value. A negative level is hashed as its 32-bit unsigned pattern, -1 as 4294967295.
    juce::uint64 pin = 1469598103934665603ull;
    for (const auto& c : { Case { 203, 77, 0.05f, 3.0f, 0.45f }, Case { 203, 77, 0.6f, 3.0f, 0.0f }, Case { 64, 48, 1.5f, 2.0f, 1.0f },
                           Case { 37, 90, 0.3f, 3.0f, 0.55f }, Case { 9, 13, 0.2f, 3.0f, 0.45f }, Case { 1, 1, 0.5f, 3.0f, 0.45f },
                           Case { 1, 31, 0.5f, 3.0f, 0.45f }, Case { 31, 1, 0.5f, 3.0f, 0.45f }, Case { 17, 2, 5.0f, 3.0f, 0.2f },
                           Case { 600, 40, 0.02f, 6.0f, 0.45f } })
    {
        const auto lum = greyPhoto (c.width, c.height);
        FourierEqOptions options;
        ASSERT_TRUE (fourierEqOptionsFor (options, c.width, c.height, c.windowSize, 1.0f, c.terms, 0.0f, c.strength));
        const auto run = [&]
        {
            std::vector<int> levels;
            EXPECT_TRUE (fourierEqLuminanceLevels (lum.data(), c.width, c.height, options, levels));
            return levels;
        };
        const auto plain = sameAtEveryWidthAndCpuCount (run, std::to_string (c.width) + "x" + std::to_string (c.height));
        for (auto v : plain)
            pin = (pin ^ (juce::uint32) v) * 1099511628211ull;
    }
    EXPECT_EQ (pin, 14156097572048292122ull);
}
