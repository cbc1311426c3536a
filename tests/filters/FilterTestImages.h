#pragma once

#include "../imaging/ImagingTestHelpers.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace filterstest
{
using imagingtest::bytesOf;
using imagingtest::ScopedCpuCount;
using imagingtest::wordsOf;

/** A photograph-like mask: a gradient, a few hard shapes and noise. */
inline void fillPhotoLike (SxImageAlphaByte& image, int seed)
{
    juce::Random random (seed);
    for (int y = 0; y < image.height; ++y)
    {
        auto* row = image.getLine (y);
        for (int x = 0; x < image.width; ++x)
        {
            int v = (x * 180) / std::max (1, image.width) + (y * 60) / std::max (1, image.height);
            if ((x / 7 + y / 5) % 4 == 0)
                v = 230;
            if ((x - image.width / 2) * (x - image.width / 2) + (y - image.height / 3) * (y - image.height / 3) < image.width * image.height / 12)
                v /= 3;
            v += random.nextInt (25) - 12;
            row[x] = (juce::uint8) juce::jlimit (0, 255, v);
        }
    }
}

/** The same for a colour image: three differently shaped channels and random alpha. */
inline void fillPhotoLike (SxImageRgbaBytes& image, int seed)
{
    SxImageAlphaByte r (image.width, image.height), g (image.width, image.height), b (image.width, image.height);
    fillPhotoLike (r, seed);
    fillPhotoLike (g, seed + 1);
    fillPhotoLike (b, seed + 2);
    juce::Random random (seed + 3);
    for (int y = 0; y < image.height; ++y)
    {
        auto* p = image.getLine (y);
        for (int x = 0; x < image.width; ++x, p += 4)
        {
            p[0] = (juce::uint8) random.nextInt (256);
            p[1] = r.getLine (y)[(size_t) (image.width - 1 - x)];
            p[2] = g.getLine (image.height - 1 - y)[x];
            p[3] = b.getLine (y)[x];
        }
    }
}

/** The sizes every operation must survive: empty, one pixel, one row and one column. */
inline std::vector<std::pair<int, int>> tinySizes()
{
    return { { 0, 0 }, { 1, 1 }, { 1, 7 }, { 7, 1 }, { 2, 2 }, { 4, 9 } };
}

/** True when run() (which builds, filters and returns the result's bytes) gives the
    same bytes on 1, 2 and 4 processors. */
template <typename Run>
bool sameOnAnyCpuCount (Run&& run)
{
    decltype (run()) first;
    for (int cpus : { 1, 2, 4 })
    {
        ScopedCpuCount scoped (cpus);
        auto result = run();
        if (cpus == 1)
            first = result;
        else if (result != first)
            return false;
    }
    return true;
}
/** run()'s result at the plain (baseline) vector width, after checking that every
    wider width and 1, 2 and 4 processors give the same; what names the case. */
template <typename Run>
auto sameAtEveryWidthAndCpuCount (Run&& run, const std::string& what)
{
    decltype (run()) plain;
    {
        imagingtest::ScopedVectorWidth width (SxVectorWidth::baseline);
        plain = run();
    }
    for (const auto limit : { SxVectorWidth::avx512, SxVectorWidth::avx2, SxVectorWidth::baseline })
    {
        imagingtest::ScopedVectorWidth width (limit);
        EXPECT_TRUE (sameOnAnyCpuCount ([&] {
            auto result = run();
            EXPECT_EQ (result, plain) << what << " at width " << (int) limit;
            return result;
        }));
    }
    return plain;
}
} // namespace filterstest
