/*
 * Stamps each dab twice on clones of one random image, once through the whole-dab functions and
 * once through their livedab counterparts, and requires both results to match byte for byte. The
 * processor count is replaced by a test source that stays in force for the whole process until it
 * is cleared. A last stamp is compared with the untouched image, since two functions that both did
 * nothing would also agree.
 */
#include "layers/paint/LiveDab.h"

#include "TestSupport.h"

#include "core/PlatformQueries.h"
#include "imaging/SxBrushStamps.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace
{
// The generator is taken by reference, so a second call carries on its sequence and gives a
// different image.
void fillRandom (SxImageRgbaBytes& image, std::mt19937& random)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < 4 * image.width; ++x)
            image.getLine (y)[x] = (juce::uint8) random();
}

} // namespace

using testsupport::samePixels;

TEST (LiveDab, BandedStampsWriteTheBytesOfTheWholeStampAtEveryProcessorCount)
{
    // Dabs tall enough for several bands, through the middle, across every edge, off
    // the image and at points that are not numbers; without a weight, with one of the
    // image's size and with a smaller one (sampled); colour and photograph stamps.
    std::mt19937 random (41);
    constexpr int w = 230, h = 190;
    SxImageRgbaBytes below (w, h), photograph (w, h);
    fillRandom (below, random);
    fillRandom (photograph, random);
    SxImageAlphaByte sameSizeWeight (w, h), smallWeight (57, 41);
    for (auto* weight : { &sameSizeWeight, &smallWeight })
        for (int y = 0; y < weight->height; ++y)
            for (int x = 0; x < weight->width; ++x)
                weight->getLine (y)[x] = (juce::uint8) random();

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const juce::Point<float> points[] = { { 115.3f, 95.7f }, { 3.5f, 2.2f }, { 228.9f, 188.1f }, { -40.0f, 95.0f },
                                          { 115.0f, -60.5f }, { 900.0f, 95.0f }, { nan, 40.0f } };

    for (int cpus : { 1, 3, 8 })
    {
        // The source outlives this iteration and must be cleared at the end of the test. The loop
        // checks with EXPECT, which carries on after a mismatch; an ASSERT would return early and
        // leave the false count to later tests.
        setCpuCountSourceForTesting ([cpus] { return cpus; });
        for (const SxImageAlphaByte* weight : std::initializer_list<const SxImageAlphaByte*> { nullptr, &sameSizeWeight, &smallWeight })
            for (const float scale : { 0.9f, 0.37f })
                for (const auto point : points)
                    for (const bool fromImage : { false, true })
                    {
                        // Both sides get a new brush in each of the 252 cases (3 counts, 3
                        // weights, 2 scales, 7 points, 2 sources), so nothing a stamp leaves in
                        // its brush can reach another.
                        SxBrush wholeBrush (250.0f, 0.7f, 1.0f), bandedBrush (250.0f, 0.7f, 1.0f);
                        auto whole = below.clone(), banded = below.clone();
                        if (fromImage)
                        {
                            stampBrushDabFromImage (*whole, photograph, weight, point, wholeBrush, nullptr, scale);
                            livedab::stampFromImage (*banded, photograph, weight, point, bandedBrush, scale);
                        }
                        else
                        {
                            stampBrushDabColour (*whole, weight, point, 0x9933cc66u, wholeBrush, scale);
                            livedab::stampColour (*banded, weight, point, 0x9933cc66u, bandedBrush, scale);
                        }
                        EXPECT_TRUE (samePixels (*banded, *whole))
                            << cpus << " CPUs, point " << point.x << "," << point.y << ", scale " << scale
                            << (weight == nullptr ? "" : weight == &sameSizeWeight ? ", weight" : ", small weight")
                            << (fromImage ? ", from the photograph" : "");
                    }
    }
    setCpuCountSourceForTesting (nullptr);

    // The first case changes pixels at all: the comparison is not between two untouched images.
    SxBrush brush (250.0f, 0.7f, 1.0f);
    auto stamped = below.clone();
    livedab::stampColour (*stamped, nullptr, points[0], 0xff3366ccu, brush, 0.9f);
    EXPECT_FALSE (samePixels (*stamped, below));
}
