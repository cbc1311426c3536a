// Exact outputs of the smoothing, graph segmentation and SEEDS on a photo-like
// picture, recorded from the plain implementations: any faster path must give the
// same bits.
#include "SegmentTestImages.h"
#include "drawing/segment/DisjointSetForest.h"
#include "drawing/segment/FloatPlane.h"
#include "drawing/segment/GraphSegmentation.h"
#include "drawing/segment/SEEDSRevisedMeanPixels.h"
#include "drawing/segment/SuperpixelLabels.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace segmenttest;

namespace
{
// The 64-bit FNV-1a hash: xor in a byte, then multiply, modulo 2^64. The order of the bytes
// counts, so the helpers below must keep their order of add calls or the recorded numbers no
// longer apply.
struct Fnv
{
    juce::uint64 value = 0xcbf29ce484222325ull;
    void add (const void* data, size_t bytes)
    {
        const auto* p = static_cast<const juce::uint8*> (data);
        for (size_t i = 0; i < bytes; ++i)
            value = (value ^ p[i]) * 0x100000001b3ull;
    }
    // Hashes the bytes of the value as they lie in memory, so it suits plain numbers without
    // padding.
    template <class T>
    void add (T v) { add (&v, sizeof v); }
};

// Only the width floats of each row go in, bit for bit. A result that differs in the last bit of
// one pixel therefore changes the hash.
juce::uint64 planeHash (const FloatPlane& plane)
{
    Fnv h;
    for (int y = 0; y < plane.height; ++y)
        h.add (plane.row (y), sizeof (float) * (size_t) plane.width);
    return h.value;
}

// Takes in the root's index and colour for each element, so it fixes which element represents a
// region as well as how the elements are grouped.
juce::uint64 forestHash (DisjointSetForest& forest)
{
    Fnv h;
    for (int v = 0; v < forest.elementCount; ++v)
    {
        const int root = forest.find (v);
        h.add (root);
        h.add (forest.color (root));
    }
    return h.value;
}

// Labels first, then each superpixel's count and histogram, so bookkeeping that drifts from the
// labels shows up even when the labels agree.
juce::uint64 seedsHash (const SEEDSRevised& seeds)
{
    Fnv h;
    h.add (seeds.getLabels(), sizeof (int) * (size_t) seeds.getWidth() * (size_t) seeds.getHeight());
    for (int s = 0; s < seeds.getNumberOfSuperpixels(); ++s)
    {
        h.add (seeds.topCount (s));
        h.add (seeds.topHistogram (s), sizeof (std::int32_t) * (size_t) seeds.getHistogramSize());
    }
    return h.value;
}

// Four bytes per pixel, alpha included.
juce::uint64 imageHash (const SxImageRgbaBytes& image)
{
    Fnv h;
    for (int y = 0; y < image.height; ++y)
        h.add (image.getLine (y), 4 * (size_t) image.width);
    return h.value;
}

std::unique_ptr<FloatPlane> greenPlane (const SxImageRgbaBytes& image)
{
    auto plane = std::make_unique<FloatPlane> (image.width, image.height, false);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            plane->row (y)[x] = (float) sxGreen (image.getPixel (x, y));
    return plane;
}
} // namespace

TEST (SegmentationRepeats, SmoothingGivesTheRecordedBits)
{
    const auto picture = photo (203, 157, 11);
    const auto plane = greenPlane (*picture);
    // The hashes hold for exact float bits: even adding the taps in another order can round
    // differently and break them. They need recording again only when the output is meant to
    // change.
    const struct { float sigma; juce::uint64 hash; } cases[] = {
        { 0.5f, 1845553683805418361ull }, { 0.8f, 6651327101847297774ull },
        { 2.0f, 16883458786983968911ull }, { 7.5f, 18013167814957408055ull },
    };
    for (const auto& c : cases)
    {
        const auto smoothed = plane->smooth (c.sigma);
        ASSERT_NE (smoothed, nullptr);
        EXPECT_EQ (planeHash (*smoothed), c.hash) << "sigma " << c.sigma;
    }
}

TEST (SegmentationRepeats, GraphSegmentationGivesTheRecordedForest)
{
    const auto picture = photo (241, 179, 3);
    // k and the minimum size vary along with sigma, down to k = 0 with a minimum size of 1.
    const struct { float sigma, k, minSize; juce::uint64 hash; } cases[] = {
        { 0.8f, 300.0f, 50.0f, 15704058074470382188ull },
        { 0.5f, 100.0f, 5.0f, 17243323371060252499ull },
        { 0.01f, 0.0f, 1.0f, 14041266004244948417ull },
    };
    for (const auto& c : cases)
    {
        auto forest = segmentGraph (*picture, c.sigma, c.k, c.minSize);
        ASSERT_NE (forest, nullptr);
        EXPECT_EQ (forestHash (*forest), c.hash) << "sigma " << c.sigma << " k " << c.k;
    }
}

TEST (SegmentationRepeats, PackedEdgesGiveThePlainForest)
{
    // Packed edge words and plain edge records must merge in one order, ties included
    // (the patchwork without smoothing is mostly equal weights).
    const struct { SxRef<SxImageRgbaBytes> picture; float sigma, k, minSize; } cases[] = {
        { photo (241, 179, 3), 0.8f, 300.0f, 50.0f },
        { photo (64, 200, 7), 2.0f, 50.0f, 3.0f },
        { patchwork (97, 61, 4, 5), 0.01f, 0.0f, 1.0f },
        { patchwork (97, 61, 3, 8), 0.01f, 500.0f, 20.0f },
        { photo (1, 57, 2), 0.8f, 300.0f, 5.0f },
        { photo (57, 1, 2), 0.8f, 300.0f, 5.0f },
        { photo (1, 1, 2), 0.8f, 300.0f, 5.0f },
    };
    for (const auto& c : cases)
    {
        juce::uint64 hashes[2] {};
        int regions[2] {};
        for (const bool packed : { false, true })
        {
            // The switch outlives the call, so its former value is kept and put back after both
            // segmentations. That happens before the ASSERT, which would otherwise leave the test
            // with the switch still changed.
            const bool previous = setPackedSegmentEdges (packed);
            auto forest = segmentGraph (*c.picture, c.sigma, c.k, c.minSize);
            auto coloured = c.picture->clone();
            // A new generator with the same seed in each pass; one shared by both would give the
            // second pass other colours and a false mismatch.
            SegmentRandom random (11);
            regions[packed] = segmentGraphRandomColors (*coloured, c.sigma, c.k, c.minSize, random);
            setPackedSegmentEdges (previous);
            ASSERT_NE (forest, nullptr);
            // One number for both outputs: the forest itself and the picture painted from a second
            // segmentation. packed serves as the index, 0 for plain and 1 for packed.
            hashes[packed] = forestHash (*forest) ^ imageHash (*coloured);
        }
        EXPECT_EQ (hashes[1], hashes[0]) << c.picture->width << " x " << c.picture->height << " k " << c.k;
        EXPECT_EQ (regions[1], regions[0]);
    }
}

TEST (SegmentationRepeats, SeedsGiveTheRecordedLabelsAndHistograms)
{
    const auto picture = photo (233, 171, 7);
    // Each row holds three hashes: the plain variant's state, the mean variant's state, and the
    // picture painted by the image entry.
    const struct { int superpixels, bins, neighbourhood, iterations; juce::uint64 plain, mean, painted; } cases[] = {
        { 400, 5, 2, 4, 18411430581518268170ull, 13847777046367356697ull, 4744087944427604483ull },
        { 60, 3, 0, 2, 1153108817847393978ull, 2364573774627564136ull, 16301148858607411100ull },
        { 1500, 4, 1, 3, 13746172760818801728ull, 168549844550608667ull, 10153603595481619702ull },
    };
    for (const auto& c : cases)
    {
        SEEDSRevised plain (*picture, c.superpixels, c.bins, c.neighbourhood, 0.1f);
        plain.initialize();
        plain.iterate (c.iterations);
        EXPECT_EQ (seedsHash (plain), c.plain) << c.superpixels;

        // The mean variant takes one more weight, 0.25, and reaches other labels than the plain
        // one, so it has its own hash.
        SEEDSRevisedMeanPixels mean (*picture, c.superpixels, c.bins, c.neighbourhood, 0.1f, 0.25f);
        mean.initialize();
        mean.iterate (c.iterations);
        EXPECT_EQ (seedsHash (mean), c.mean) << c.superpixels;

        // Painting works in place, and the next case needs the picture untouched.
        auto painted = picture->clone();
        SegmentRandom random (5);
        // Here the iterations come before the bins, unlike in the constructors. All are ints, so
        // the compiler would accept a swapped order.
        seedsSuperpixelImage (*painted, c.superpixels, c.iterations, c.bins, c.neighbourhood, 0.1f, 0.25f, random);
        EXPECT_EQ (imageHash (*painted), c.painted) << c.superpixels;
    }
}
