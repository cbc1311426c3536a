/*
 * Checks a recursive line blur and the sketch effect that goes with it, from the coefficients up
 * to whole images. A line is run once forwards and once backwards with one coefficient set, and
 * the two results are added; the tests look at the coefficients, the unclamped sum and the step
 * that stores it as bytes. The image tests then compare alpha, colour and in-place variants, and
 * one vector width with another. Helpers come from two namespaces that differ by one letter,
 * filtertest and filterstest.
 */
#include "FilterTestHelpers.h"
#include "FilterTestImages.h"

#include "filters/colour/SxDeriche.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace filtertest;

namespace
{
// A recursive filter answers a constant input with the sum of its input taps over the sum of its
// feedback taps, so the two passes give n / d and m / d. d starts at 1 for the current output's
// own weight, which the array leaves out: c.d[0] is 0. A result of 1 means that flat areas keep
// their level.
double zeroFrequencyGain (double sigma)
{
    const auto c = dericheCoefficients (sigma);
    double n = 0, m = 0, d = 1;
    for (int i = 0; i < 5; ++i)
    {
        n += c.n[i];
        m += c.m[i];
        d += c.d[i];
    }
    return n / d + m / d;
}

// Adds the two passes as doubles, with no clamping or rounding, so callers see the filter's own
// error. The passes need separate buffers because each feeds on its own earlier output.
std::vector<double> filtered (const std::vector<double>& x, double sigma)
{
    const auto c = dericheCoefficients (sigma);
    std::vector<double> causal (x.size()), anticausal (x.size()), sum (x.size());
    dericheFilterLine (c, x.data(), causal.data(), anticausal.data(), (int) x.size());
    for (size_t i = 0; i < x.size(); ++i)
        sum[i] = causal[i] + anticausal[i];
    return sum;
}
} // namespace

TEST (Deriche, GainAtZeroFrequency)
{
    for (double sigma = 1.0; sigma <= 30.0; sigma += 0.5)
        EXPECT_LE (std::abs (zeroFrequencyGain (sigma) - 1.0), 3.0e-4) << sigma;
    EXPECT_NEAR (zeroFrequencyGain (0.5), 1.0147, 1.0e-4);
}

TEST (Deriche, CoefficientLayout)
{
    const auto c = dericheCoefficients (3.0);
    EXPECT_EQ (c.n[4], 0.0);
    EXPECT_EQ (c.m[0], 0.0);
    EXPECT_EQ (c.d[0], 0.0);
    EXPECT_EQ (c.borderCausal[0], 0.0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (c.d[i], c.dCopy[i]);
    for (double sigma : { 0.0, -1.0, std::nan ("") }) // kept to a usable width
        EXPECT_TRUE (std::isfinite (zeroFrequencyGain (sigma)));
}

TEST (Deriche, StoreSumClampsThenTruncates)
{
    struct Case { double causal, anticausal; int stored; };
    // Sums are cut to 0..255 and truncated: 200 + 55.9 = 255.9 stores 255, and 0.5 + 0.49 = 0.99
    // stores 0, where rounding would store 1.
    const Case cases[] = { { 255.0, 0.0, 255 }, { 200.0, 55.9, 255 }, { 1000.0, 1.0, 255 }, { -0.25, -0.25, 0 },
                           { 0.5, 0.49, 0 }, { 100.0, 27.99, 127 }, { -1e9, 0.0, 0 } };
    double causal[7], anticausal[7];
    for (int i = 0; i < 7; ++i)
    {
        causal[i] = cases[i].causal;
        anticausal[i] = cases[i].anticausal;
    }
    juce::uint8 out[14] = {};
    dericheStoreSum (causal, anticausal, out, 2, 7);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (out[2 * i], cases[i].stored) << i;
        EXPECT_EQ (out[2 * i + 1], 0); // the stride skips these
    }
    dericheStoreSum (causal, anticausal, out, 1, 0);
}

TEST (Deriche, ImpulseAndStepFollowASampledGaussian)
{
    constexpr double pi = 3.14159265358979;
    for (double sigma : { 2.0, 5.0, 12.0 })
    {
        const int n = 301, centre = 150;
        std::vector<double> impulse ((size_t) n, 0.0), step ((size_t) n, 0.0);
        // The centre weight of a sampled Gaussian is about 1 / (sigma * sqrt (2 * pi)), so the
        // impulse is scaled by the inverse. For sigma 2 it is about 1278, which the double buffers
        // hold without clamping.
        impulse[(size_t) centre] = 255.0 * sigma * std::sqrt (2.0 * pi); // a peak of 255 after blurring
        for (int i = centre; i < n; ++i)
            step[(size_t) i] = 255.0;
        const auto blurredImpulse = filtered (impulse, sigma);
        const auto blurredStep = filtered (step, sigma);
        for (int i = 0; i < n; ++i)
        {
            const double d = i - centre;
            EXPECT_NEAR (blurredImpulse[(size_t) i], 255.0 * std::exp (-d * d / (2.0 * sigma * sigma)), 1.0) << sigma << " " << i;
            // The blurred step at i adds the weights of all offsets up to d, and the half sample
            // makes the integral stand for that sum. At d = 0 with sigma 5 this gives about 137.7,
            // slightly over half, since the first bright sample is itself at the centre.
            const double gaussianStep = 255.0 * 0.5 * std::erfc (-(d + 0.5) / (sigma * std::sqrt (2.0)));
            EXPECT_NEAR (blurredStep[(size_t) i], gaussianStep, 1.0) << sigma << " " << i;
        }
    }
}

TEST (Deriche, ConstantLinesStayConstantUpToTheEnds)
{
    // Near the ends part of the blur's reach lies outside the 50 samples, so the level holds only
    // if the border terms stand in for a line that goes on at its end value.
    const std::vector<double> flat (50, 100.0);
    for (double v : filtered (flat, 4.0))
        EXPECT_NEAR (v, 100.0, 0.05);
}

TEST (Photocopy, UniformImagesTurnWhiteAndDarkOnesBlack)
{
    // Ratios of 1 all lighten; with light fraction 1 the ramp is 0 and all is white.
    auto grey = uniformImage (20, 12, makeSxColour (77, 120, 120, 120));
    SxImageRgbaBytes out (20, 12);
    photocopyRgba (*grey, out, 4.0f, 0.5f, 1.0f);
    EXPECT_EQ (wordsOf (out), wordsOf (*uniformImage (20, 12, makeSxColour (77, 255, 255, 255))));

    // Coarse values of 2 or less give black.
    auto dark = uniformImage (20, 12, makeSxColour (255, 2, 2, 2));
    SxImageAlphaByte mask (20, 12);
    photocopyRgbaToAlpha (*dark, mask, 4.0f, 0.5f, 1.0f);
    EXPECT_EQ (bytesOf (mask), std::vector<juce::uint8> (240, 0));
}

TEST (Photocopy, VariantsAgreeAndWorkInPlace)
{
    auto mask = photoMask (40, 30);
    auto image = makeSxRef<SxImageRgbaBytes> (40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
        {
            const auto v = mask->getLine (y)[x];
            image->setPixel (makeSxColour (200, v, v, v), x, y);
        }
    SxImageAlphaByte fromAlpha (40, 30), fromRgba (40, 30);
    dericheBlurAlpha (*mask, fromAlpha, 6.0f, 0.3f, 0.4f);
    dericheBlurRgbaMasked (*image, fromRgba, 6.0f, 0.3f, 0.4f);
    EXPECT_EQ (bytesOf (fromAlpha), bytesOf (fromRgba));
    EXPECT_NE (bytesOf (fromAlpha), std::vector<juce::uint8> (1200, 255));

    // The in-place runs come last since they overwrite their input; fromAlpha, made before them,
    // is what both are held against.
    dericheBlurRgba (*image, *image, 6.0f, 0.3f, 0.4f);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ (image->getPixel (x, y), makeSxColour (200, fromAlpha.getLine (y)[x], fromAlpha.getLine (y)[x], fromAlpha.getLine (y)[x]));

    dericheBlurAlpha (*mask, *mask, 6.0f, 0.3f, 0.4f);
    EXPECT_EQ (bytesOf (*mask), bytesOf (fromAlpha));
}

TEST (Photocopy, AwkwardSizesAndParametersAreSafe)
{
    for (auto [w, h] : awkwardSizes())
    {
        auto image = noiseImage (w, h);
        auto mask = noiseMask (w, h);
        SxImageAlphaByte maskOut (w, h);
        SxImageRgbaBytes out (w, h);
        // No result is compared: empty and tiny images with huge or NaN parameters only have to
        // get through. The last call works in place, so each later radius starts from a mask
        // already filtered.
        for (float radius : { 0.0f, 3.0f, 1e30f, std::nanf ("") })
        {
            dericheBlurRgba (*image, out, radius, std::nanf (""), 7.0f);
            dericheBlurAlpha (*mask, maskOut, radius, 0.5f, 0.3f);
            dericheBlurRgbaMasked (*image, maskOut, radius, 0.5f, 0.3f);
            photocopyRgba (*image, out, radius, 0.5f, 0.2f);
            photocopyRgbaToAlpha (*image, maskOut, radius, std::nanf (""), 0.2f);
            photocopyAlpha (*mask, *mask, radius, 0.5f, 0.2f);
        }
    }
}

TEST (Deriche, LineEqualsTheTextbookRecursionBitForBit)
{
    // The passes written out plainly: border terms from the line's first and last values.
    juce::Random random (41);
    for (int round = 0; round < 20; ++round)
    {
        // The first six rounds use lengths 0 to 5, so the empty line and lines shorter than the
        // four feedback taps are covered whatever the random draws give.
        const int count = round < 6 ? round : 1 + random.nextInt (300);
        const auto c = dericheCoefficients (0.5 + 20.0 * random.nextDouble());
        std::vector<double> x ((size_t) count), causal (x.size()), anticausal (x.size()), plainCausal (x.size()), plainAnticausal (x.size());
        for (auto& v : x)
            v = (double) random.nextInt (256);
        dericheFilterLine (c, x.data(), causal.data(), anticausal.data(), count);
        for (int k = 0; k < count; ++k)
        {
            // Taps that reach before the start see a constant history of x[0]: n[j] * x[0] for the
            // input, and borderCausal[j] * x[0] in place of d[j] times the missing output. At k =
            // 1, taps 0 and 1 use real samples and taps 2 to 4 use border terms. The results are
            // compared exactly, so the order and grouping of these sums matter.
            double y = 0.0;
            for (int i = 0; i <= std::min (k, 4); ++i)
                y += c.n[i] * x[(size_t) (k - i)] - (i == 0 ? 0.0 : c.d[i] * plainCausal[(size_t) (k - i)]);
            for (int j = std::min (k, 4) + 1; j < 5; ++j)
                y += (c.n[j] - c.borderCausal[j]) * x[0];
            plainCausal[(size_t) k] = y;
        }
        // Runs from the end because each output feeds on those to its right. Tap 0 is left out, as
        // the forward pass has already counted the current sample; at the last sample all four
        // taps are border terms.
        for (int k = count - 1; k >= 0; --k)
        {
            double y = 0.0;
            for (int i = 1; i <= std::min (count - 1 - k, 4); ++i)
                y += c.m[i] * x[(size_t) (k + i)] - c.dCopy[i] * plainAnticausal[(size_t) (k + i)];
            for (int j = std::min (count - 1 - k, 4) + 1; j < 5; ++j)
                y += (c.m[j] - c.borderAnticausal[j]) * x[(size_t) count - 1];
            plainAnticausal[(size_t) k] = y;
        }
        EXPECT_EQ (causal, plainCausal) << count;
        EXPECT_EQ (anticausal, plainAnticausal) << count;
    }
}

TEST (Photocopy, ColumnsInGroupsKeepTheOneColumnAtATimeBytes)
{
    // Hashes of the sketch as made when each column ran through the blur on its own.
    // Every vector width must give them too.
    const juce::uint64 expected[] = { 0xe463aab1ece1f1fdull, 0x890c5d28efa79b32ull, 0x684d43256f14109full, 0x7b00852c10f82892ull };
    for (const auto width : { SxVectorWidth::baseline, SxVectorWidth::avx2, SxVectorWidth::avx512 })
    {
    imagingtest::ScopedVectorWidth limit (width);
    // Seeded again for each width, so that every width gets the same four images and can share one
    // list of hashes.
    juce::Random random (29);
    for (const auto hashOfOneColumnAtATime : expected)
    {
        const int w = 1 + random.nextInt (90), h = 1 + random.nextInt (70);
        SxImageAlphaByte source (w, h), out (w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                source.getLine (y)[x] = (juce::uint8) ((x * 5 + y * 3) % 200 + random.nextInt (56));
        photocopyAlpha (source, out, 1.0f + 9.0f * random.nextFloat(), random.nextFloat(), random.nextFloat());
        juce::uint64 hash = 14695981039346656037ull;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                hash = (hash ^ out.getLine (y)[x]) * 1099511628211ull;
        EXPECT_EQ (hash, hashOfOneColumnAtATime) << w << " x " << h << ", width " << (int) width;
    }
    }
}

TEST (Photocopy, WideLoopsEqualThePlainOnesAtEverySize)
{
    // Lines shorter than the recursion's four taps, single rows and columns, and lengths
    // that leave a part-filled vector at the end.
    const std::pair<int, int> sizes[] = { { 1, 1 }, { 1, 9 }, { 9, 1 }, { 2, 3 }, { 4, 4 }, { 5, 2 }, { 17, 13 }, { 33, 7 }, { 8, 31 } };
    juce::Random random (31);
    for (auto [w, h] : sizes)
    {
        SxImageAlphaByte source (w, h);
        filterstest::fillPhotoLike (source, w * h);
        const float radius = 1.0f + 9.0f * random.nextFloat(), detail = random.nextFloat(), light = random.nextFloat();
        std::vector<juce::uint8> plain;
        // The baseline must stay first: it fills plain, which the wider runs are compared with.
        for (const auto width : { SxVectorWidth::baseline, SxVectorWidth::avx2, SxVectorWidth::avx512 })
        {
            imagingtest::ScopedVectorWidth limit (width);
            SxImageAlphaByte out (w, h);
            photocopyAlpha (source, out, radius, detail, light);
            if (width == SxVectorWidth::baseline)
                plain = filterstest::bytesOf (out);
            else
                EXPECT_EQ (filterstest::bytesOf (out), plain) << w << " x " << h << ", width " << (int) width;
        }
    }
}
