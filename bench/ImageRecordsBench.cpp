/*
 * Times saving a 4000 x 3000 image into a property set and loading it back. Both benchmarks build
 * the same picture before their timed loop, so they handle identical pixels. Throughput counts raw
 * pixel bytes, 48,000,000 per iteration, not the stored text.
 */
#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"

#include <benchmark/benchmark.h>

// Compressed images in property sets: every project save and load, and every
// layer that keeps an image, goes through this record (zlib level 9).
namespace
{
constexpr int photoWidth = 4000, photoHeight = 3000; // a 12 MP photograph

// A smooth picture with grain, compressing roughly as a photograph does.
SxRef<SxImageRgbaBytes> makePhoto (int width, int height)
{
    auto image = makeSxRef<SxImageRgbaBytes> (width, height);
    // The fixed seed repeats the same grain, keeping the compression work comparable between runs.
    juce::Random random (1);
    for (int y = 0; y < height; ++y)
    {
        auto* row = image->getLine (y);
        for (int x = 0; x < width; ++x, row += 4)
        {
            const int grain = random.nextInt (8);
            row[0] = 255;
            // The mask wraps rather than clamps: at x = 3999 the ramp gives 254, and grain 7 makes
            // 261, stored as 5.
            row[1] = (juce::uint8) ((x * 255 / width + grain) & 0xff);
            row[2] = (juce::uint8) ((y * 255 / height + grain) & 0xff);
            row[3] = (juce::uint8) (((x + y) / 32 + grain) & 0xff);
        }
    }
    return image;
}
} // namespace

static void BM_CompressedSave_4000x3000 (benchmark::State& state)
{
    const auto photo = makePhoto (photoWidth, photoHeight);
    for (auto _ : state)
    {
        // A new set each time keeps an earlier record out of the save; creating and destroying it
        // is timed too.
        SxPropertySet set;
        photo->saveToPropertySet (set, "photo", false);
        benchmark::DoNotOptimize (set.getValue ("photo_data").length());
    }
    state.SetBytesProcessed (state.iterations() * (juce::int64) photoWidth * photoHeight * 4);
}
BENCHMARK (BM_CompressedSave_4000x3000)->Unit (benchmark::kMillisecond)->Iterations (3);

static void BM_CompressedLoad_4000x3000 (benchmark::State& state)
{
    SxPropertySet set;
    makePhoto (photoWidth, photoHeight)->saveToPropertySet (set, "photo", false);
    // Characters of stored text in millions, to compare with 48 MB of pixels.
    state.counters["textMB"] = (double) set.getValue ("photo_data").length() / 1.0e6;
    for (auto _ : state)
    {
        auto image = SxImageRgbaBytes::loadFromPropertySet (set, "photo", false);
        benchmark::DoNotOptimize (image.get());
    }
    state.SetBytesProcessed (state.iterations() * (juce::int64) photoWidth * photoHeight * 4);
}
BENCHMARK (BM_CompressedLoad_4000x3000)->Unit (benchmark::kMillisecond)->Iterations (5);
