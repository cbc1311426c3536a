#include "ImagingTestHelpers.h"
#include "core/PlatformQueries.h"
#include "imaging/NoiseGenerator.h"
#include "imaging/SxGrain.h"
#include "imaging/SxRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
std::vector<juce::uint8> pixelsOf (const SxImageAlphaByte& image)
{
    return { image.pixels, image.pixels + (size_t) image.width * (size_t) image.height };
}
} // namespace

// The settings the grain uses: seven octaves whose weights fall by the
// persistence and add up to one, so the noise keeps to its range.
TEST (NoiseGenerator, GrainSettingsGiveSevenOctavesWhoseWeightsFallAndSumToOne)
{
    NoiseGenerator noise (3.0f);
    noise.setLacunarity (5.0f);
    noise.setFrequency (20.0f);
    noise.setOctaves (7);
    noise.setPersistence (0.75f);

    const int periods[] = { 4, 7, 13, 25, 49, 96, 189 };
    const float frequencies[] = { 0.2f, 0.35f, 0.65f, 1.25f, 2.45f, 4.8f, 9.45f };
    const float weights[] = { 0.288512f, 0.216384f, 0.162288f, 0.121716f, 0.091287f, 0.068465f, 0.051349f };
    float sum = 0.0f;
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (noise.periods[i], periods[i]) << i;
        EXPECT_NEAR (noise.octaveFrequencies[i], frequencies[i], 1.0e-5f) << i;
        EXPECT_NEAR (noise.amplitudes[i], weights[i], 2.0e-6f) << i;
        sum += noise.amplitudes[i];
    }
    EXPECT_NEAR (sum, 1.0f, 1.0e-6f);
}

TEST (NoiseGenerator, HashIsSymmetricAndIgnoresACommonXor)
{
    for (juce::uint32 a : { 0u, 1u, 255u, 4660u, 65535u })
        for (juce::uint32 b : { 0u, 7u, 300u, 40000u })
        {
            const int h = noiseHash (a, b);
            EXPECT_GE (h, 0);
            EXPECT_LE (h, 65535);
            EXPECT_EQ (h, noiseHash (b, a));
            EXPECT_EQ (h, noiseHash (a ^ 0x5a5au, b ^ 0x5a5au));
            EXPECT_EQ (h, noiseHash (a + 0x10000u, b)) << "only the low 16 bits matter";
        }
}

TEST (Grain, TwoThreadFillEqualsOneFillAndSeedsRepeat)
{
    for (int height : { 1, 2, 37, 64 })
    {
        SxImageAlphaByte whole (53, height), split (53, height), again (53, height), other (53, height);
        fillGrain (whole, 1.8f, 1.0f, 12345, 0.0f, 0.0f);
        generateGrain (split, 1.8f, 1.0f, 12345);
        generateGrain (again, 1.8f, 1.0f, 12345);
        generateGrain (other, 1.8f, 1.0f, 777);
        EXPECT_EQ (pixelsOf (split), pixelsOf (whole)) << "height " << height;
        EXPECT_EQ (pixelsOf (again), pixelsOf (split));
        if (height > 1)
        {
            EXPECT_NE (pixelsOf (other), pixelsOf (split));
        }
    }
}

TEST (Grain, HasTextureAndABadCellSizeFillsZeros)
{
    SxImageAlphaByte mask (64, 64);
    generateGrain (mask, 1.8f, 2.0f, 5);
    int lowest = 255, highest = 0;
    for (auto v : pixelsOf (mask))
    {
        lowest = std::min (lowest, (int) v);
        highest = std::max (highest, (int) v);
    }
    EXPECT_GT (highest - lowest, 20) << "grain varies";

    for (float scale : { 0.0f, -1.0f, std::nanf ("") })
    {
        generateGrain (mask, 1.8f, scale, 5);
        for (auto v : pixelsOf (mask))
            ASSERT_EQ (v, 0);
    }
}

TEST (RandomHelpers, SeededSharedGeneratorRepeatsAndCoordinatesArePure)
{
    seedSharedRandom (42);
    const float a = sharedRandomFloat(), b = sharedRandomFloat();
    seedSharedRandom (42);
    EXPECT_EQ (sharedRandomFloat(), a);

    const float fixed = randomForCoordinate (3, 7);
    EXPECT_EQ (randomForCoordinate (3, 7), fixed);
    EXPECT_NE (randomForCoordinate (7, 3), randomForCoordinate (3, 8));
    EXPECT_EQ (sharedRandomFloat(), b) << "a coordinate value leaves the shared sequence alone";

    for (int i = 0; i < 100; ++i)
    {
        const float r = threadRandomFloat();
        ASSERT_GE (r, 0.0f);
        ASSERT_LT (r, 1.0f);
    }
}

TEST (RandomHelpers, ARunReadInPiecesGivesTheThreadsOwnDrawsInOrder)
{
    // A negative seed sets the bits above the generator's 48, as a random seeding may.
    for (int seed : { 5, -123456789 })
    {
        seedThreadRandom (seed);
        std::vector<float> expected (1001);
        for (auto& v : expected)
            v = threadRandomFloat();

        seedThreadRandom (seed);
        const auto run = takeThreadRandomRun (1000);
        EXPECT_EQ (threadRandomFloat(), expected[1000]) << "the generator moves past the whole run";

        std::vector<float> read (1000);
        run.read (700, read.data() + 700, 300);
        run.read (0, read.data(), 1);
        run.read (1, read.data() + 1, 699);
        expected.pop_back();
        EXPECT_EQ (read, expected) << seed;
    }
}

// Checksums of grain made before the fill was spread over all processors and
// its inner loop tightened: the same seed must keep giving the same bytes,
// whatever the processor count.
TEST (Grain, BytesStayThoseOfTheTwoThreadFillOnAnyProcessorCount)
{
    struct Case { int width, height; float scale; int seed; juce::uint64 expected; };
    const Case cases[] = {
        { 1350, 900, 1350.0f / 1024.0f, 1, 6435487621666079401ull },
        { 301, 203, 0.3f, 999, 18237337170909532399ull },
        { 64, 48, 4.0f, 0, 13720311218781748111ull },
    };

    for (int cpus : { 1, 2, 3, 8 })
    {
        setCpuCountSourceForTesting ([cpus] { return cpus; });
        for (auto& c : cases)
        {
            SxImageAlphaByte mask (c.width, c.height);
            generateGrain (mask, 1.8f, c.scale, c.seed);
            EXPECT_EQ (imagingtest::checksumOf (mask), c.expected) << c.width << " x " << c.height << " on " << cpus;
        }
    }
    setCpuCountSourceForTesting (nullptr);
}

namespace
{
/** One checksum over the grain of every seed and scale at one size, as the
    fill gives it at the current vector width and processor count. */
juce::uint64 grainChecksumAt (int width, int height)
{
    juce::uint64 h = 1469598103934665603ull;
    for (float scale : { 0.3f, 1.0f, 1350.0f / 1024.0f, 4.0f, 1.0e-30f, 3.0e-6f })
        for (int seed : { 0, 1, 999, -5, 123456 })
        {
            SxImageAlphaByte mask (width, height);
            generateGrain (mask, 1.8f, scale, seed);
            h = (h ^ imagingtest::checksumOf (mask)) * 1099511628211ull;
        }

    // A piece of a larger field, shifted in both directions.
    SxImageAlphaByte piece (width, height + 3);
    fillGrain (piece, 1.8f, 0.7f, 42, 3.5f, 7.25f, 2, height);
    h = (h ^ imagingtest::checksumOf (piece)) * 1099511628211ull;
    fillGrain (piece, 1.8f, 0.7f, 42, 2.5e9f, -11.0f);
    return (h ^ imagingtest::checksumOf (piece)) * 1099511628211ull;
}
} // namespace

// Checksums of grain made by the one-value-at-a-time loops: every vector width
// and processor count must keep them, over sizes on either side of the vector
// steps, scales whose lattice positions leave an int's range, and seeds.
TEST (Grain, EveryVectorWidthAndProcessorCountKeepsTheBytes)
{
    struct Case { int width, height; juce::uint64 expected; };
    const Case cases[] = {
        { 1, 1, 17649090326946241794ull },
        { 7, 3, 14826749960168998658ull },
        { 63, 17, 16954586633772229435ull },
        { 64, 20, 11686326477343298750ull },
        { 65, 33, 879594228385511974ull },
        { 130, 41, 1136209665667609354ull },
        { 301, 203, 692227648475484797ull },
    };

    for (const auto limit : { SxVectorWidth::avx512, SxVectorWidth::avx2, SxVectorWidth::baseline })
        for (int cpus : { 1, 2, 4 })
        {
            imagingtest::ScopedVectorWidth width (limit);
            imagingtest::ScopedCpuCount count (cpus);
            for (auto& c : cases)
                EXPECT_EQ (grainChecksumAt (c.width, c.height), c.expected)
                    << c.width << " x " << c.height << " at width " << (int) limit << " on " << cpus;
        }
}

// A run read at any vector width gives the thread's own draws, in pieces of
// every length around the vector step and from any draw on.
TEST (RandomHelpers, ARunReadsTheThreadsDrawsAtEveryVectorWidth)
{
    for (int seed : { 5, -123456789, 77 })
    {
        seedThreadRandom (seed);
        std::vector<float> expected (2600);
        for (auto& v : expected)
            v = threadRandomFloat();

        seedThreadRandom (seed);
        const auto run = takeThreadRandomRun ((juce::int64) expected.size());

        for (const auto limit : { SxVectorWidth::avx512, SxVectorWidth::avx2, SxVectorWidth::baseline })
        {
            imagingtest::ScopedVectorWidth width (limit);
            for (int first : { 0, 1, 7, 13, 500 })
                for (int count : { 0, 1, 7, 8, 9, 15, 16, 17, 23, 64, 100, 2000 })
                {
                    std::vector<float> read ((size_t) count + 1, -1.0f);
                    run.read (first, read.data(), count);
                    EXPECT_EQ (read.back(), -1.0f) << "nothing past the piece";
                    read.pop_back();
                    const std::vector<float> wanted (expected.begin() + first, expected.begin() + first + count);
                    EXPECT_EQ (read, wanted) << seed << ", draws " << first << " + " << count << " at width " << (int) limit;
                }
        }
    }
}

// Draw 11165889 after seed 3 is the first whose float rounds up to 1: every
// width gives 1 - epsilon for it, as the generator's own float does.
TEST (RandomHelpers, ARunsDrawThatRoundsToOneIsJustBelowOneAtEveryVectorWidth)
{
    constexpr int index = 11165889;
    seedThreadRandom (3);
    const auto run = takeThreadRandomRun (index + 64);
    std::vector<float> plain (40);
    {
        imagingtest::ScopedVectorWidth width (SxVectorWidth::baseline);
        run.read (index - 20, plain.data(), 40);
    }
    EXPECT_EQ (plain[20], 1.0f - std::numeric_limits<float>::epsilon());

    for (const auto limit : { SxVectorWidth::avx512, SxVectorWidth::avx2 })
        for (int start : { index - 20, index - 13, index - 8 })
        {
            imagingtest::ScopedVectorWidth width (limit);
            std::vector<float> read (40);
            run.read (start, read.data(), 40 - (start - (index - 20)));
            read.resize ((size_t) (40 - (start - (index - 20))));
            const std::vector<float> wanted (plain.begin() + (start - (index - 20)), plain.end());
            EXPECT_EQ (read, wanted) << "from draw " << start << " at width " << (int) limit;
        }
}
