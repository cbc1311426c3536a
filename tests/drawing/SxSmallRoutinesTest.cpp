/*
 * Checks a handful of independent helpers: neighbours of a packed point, the centre of a mask,
 * differences and sorting of lists, and an Adler-32 checksum. Expected values are worked out by
 * hand, except for the checksum, which is compared with zlib's.
 */
#include "drawing/util/SxSmallRoutines.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

TEST (SxSmallRoutines, NeighbourPoints)
{
    EXPECT_EQ (neighbourPoints8 (packPoint16 (0, 0), 10, 10),
               (std::vector<juce::uint32> { packPoint16 (1, 0), packPoint16 (0, 1), packPoint16 (1, 1) }));
    // The order is part of the result: right, up, left, down, then the four diagonals. Points
    // outside the image are left out, which leaves three at a corner.
    EXPECT_EQ (neighbourPoints8 (packPoint16 (5, 5), 10, 10),
               (std::vector<juce::uint32> { packPoint16 (6, 5), packPoint16 (5, 4), packPoint16 (4, 5), packPoint16 (5, 6),
                                            packPoint16 (6, 4), packPoint16 (4, 4), packPoint16 (4, 6), packPoint16 (6, 6) }));
    // Column 65535 is the last one 16 bits can hold; the three neighbours to its right drop out.
    EXPECT_EQ (neighbourPoints8 (packPoint16 (65535, 3), 65536, 10).size(), 5u);
    EXPECT_TRUE (neighbourPoints8 (packPoint16 (1, 1), 70000, 10).empty()); // cannot be packed
}

TEST (SxSmallRoutines, MaskCentre)
{
    const juce::uint8 mask[] = { 0, 0, 0, 0,
                                 0, 9, 0, 1,
                                 0, 0, 0, 3 };
    juce::uint32 x = 99, y = 99;
    // Non-zero pixels count equally whatever their value. Those at (1, 1), (3, 1) and (3, 2) give
    // x = 7 / 3 = 2; weighting by value would give 21 / 13 = 1.
    EXPECT_TRUE (maskCentre (mask, 4, 3, x, y));
    EXPECT_EQ (x, (1u + 3u + 3u) / 3u);
    EXPECT_EQ (y, (1u + 1u + 2u) / 3u);

    const juce::uint8 empty[4] = {};
    EXPECT_FALSE (maskCentre (empty, 2, 2, x, y));
    // An empty mask also resets the outputs, which still held 2 and 1.
    EXPECT_EQ (x, 0u);
    EXPECT_EQ (y, 0u);
}

TEST (SxSmallRoutines, DifferencesAndSorting)
{
    // The first value is kept as it is, so a running sum restores the input.
    EXPECT_EQ (adjacentDifferences ({ 3, 5, 4 }), (std::vector<float> { 3, 2, -1 }));
    EXPECT_TRUE (adjacentDifferences ({}).empty());

    std::vector<SxKeyedPair> pairs { { 4, 1 }, { -2, 2 }, { 9, 3 } };
    // True sorts the largest key first; the payload moves with its key.
    sortKeyedPairs (pairs, true);
    EXPECT_EQ (pairs[0].key, 9);
    EXPECT_EQ (pairs[1].key, 4);
    EXPECT_EQ (pairs[2].key, -2);
    EXPECT_EQ (pairs[2].payload, 2u);
    sortKeyedPairs (pairs, false);
    EXPECT_EQ (pairs[0].key, -2);
    EXPECT_EQ (pairs[2].key, 9);
}

TEST (SxSmallRoutines, AdlerMatchesZlib)
{
    std::mt19937 random (35);
    // 5552 is the most bytes Adler-32 can sum in 32 bits before it must reduce, so 5552 and 5553
    // lie on either side of that limit.
    for (juce::uint32 size : { 1u, 15u, 5552u, 5553u, 20000u, 100003u })
    {
        std::vector<juce::uint8> data (size);
        for (auto& b : data)
            b = (juce::uint8) random();
        // All-0xff bytes drive the sums fastest toward overflow.
        std::vector<juce::uint8> heavy (size, 0xff);
        for (const auto* buffer : { &data, &heavy })
        {
            // The inner call returns zlib's start value, 1, the same start the tested routine is
            // given.
            const auto expected = (juce::uint32) adler32 (adler32 (0, nullptr, 0), buffer->data(), size);
            EXPECT_EQ (adler32Checksum (1, buffer->data(), size, false), expected) << size;

            // Continued from an earlier checksum.
            const auto half = size / 2;
            const auto first = adler32Checksum (1, buffer->data(), half, false);
            EXPECT_EQ (adler32Checksum (first, buffer->data() + half, size - half, false), expected) << size;
        }
    }

    const juce::uint8 byte = 7;
    // Null data gives 1 whatever the start value, while zero length returns the start value. With
    // the last flag set, zero length from 0 gives its bitwise complement.
    EXPECT_EQ (adler32Checksum (12345, nullptr, 10, false), 1u);
    EXPECT_EQ (adler32Checksum (12345, &byte, 0, false), 12345u);
    EXPECT_EQ (adler32Checksum (0, &byte, 0, true), 0xffffffffu);
}
