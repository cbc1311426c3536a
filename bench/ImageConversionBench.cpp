#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

// Framework hand-off at 24 MP (6000 x 4000): every opened photograph is
// converted from a juce::Image, and every display or saved image back. A plain
// memcpy of the same 96 MB in the same run is the yardstick.
namespace
{
constexpr int width = 6000, height = 4000;
constexpr juce::int64 imageBytes = (juce::int64) width * height * 4;

juce::Image makeFrameworkImage()
{
    juce::Image image (juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);
    juce::Random random (2);
    for (int y = 0; y < height; ++y)
    {
        auto* p = bitmap.getLinePointer (y);
        for (int x = 0; x < width; ++x, p += 4)
        {
            const auto a = (juce::uint8) (x % 3 == 0 ? 255 : random.nextInt (256));
            p[0] = p[1] = p[2] = (juce::uint8) (random.nextInt (256) * a / 255);
            p[3] = a;
        }
    }
    return image;
}
} // namespace

static void BM_Memcpy_24MP (benchmark::State& state)
{
    std::vector<char> from ((size_t) imageBytes, 1), to ((size_t) imageBytes);
    for (auto _ : state)
    {
        std::memcpy (to.data(), from.data(), (size_t) imageBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed (state.iterations() * imageBytes);
}
BENCHMARK (BM_Memcpy_24MP)->Unit (benchmark::kMillisecond);

// The conversions below allocate their result; on a virtual machine the first
// touch of 96 MB of fresh pages costs more than the copy, so this is the fair
// yardstick for them.
static void BM_MemcpyIntoNewBuffer_24MP (benchmark::State& state)
{
    std::vector<char> from ((size_t) imageBytes, 1);
    for (auto _ : state)
    {
        std::unique_ptr<char[]> to (new char[(size_t) imageBytes]);
        std::memcpy (to.get(), from.data(), (size_t) imageBytes);
        benchmark::DoNotOptimize (to.get());
    }
    state.SetBytesProcessed (state.iterations() * imageBytes);
}
BENCHMARK (BM_MemcpyIntoNewBuffer_24MP)->Unit (benchmark::kMillisecond);

static void BM_JuceImageToSx_24MP (benchmark::State& state)
{
    const auto framework = makeFrameworkImage();
    for (auto _ : state)
    {
        SxImageRgbaBytes image (framework);
        benchmark::DoNotOptimize (image.pixels);
    }
    state.SetBytesProcessed (state.iterations() * imageBytes);
}
BENCHMARK (BM_JuceImageToSx_24MP)->Unit (benchmark::kMillisecond);

static void BM_SxToJuceImage_24MP (benchmark::State& state)
{
    const SxImageRgbaBytes image (makeFrameworkImage());
    for (auto _ : state)
    {
        auto framework = image.toJuceImage();
        benchmark::DoNotOptimize (framework.getPixelData());
    }
    state.SetBytesProcessed (state.iterations() * imageBytes);
}
BENCHMARK (BM_SxToJuceImage_24MP)->Unit (benchmark::kMillisecond);

static void BM_DrawIntoJuceImage_24MP (benchmark::State& state)
{
    const SxImageRgbaBytes image (makeFrameworkImage());
    juce::Image target (juce::Image::ARGB, width, height, true); // pages touched before timing
    for (auto _ : state)
        image.drawIntoJuceImage (target, SxRectF(), false);
    state.SetBytesProcessed (state.iterations() * imageBytes);
}
BENCHMARK (BM_DrawIntoJuceImage_24MP)->Unit (benchmark::kMillisecond);

// Alpha-image scaling: masks and textures are resampled to the document size.
static void BM_AlphaCopyScaled_4000x3000 (benchmark::State& state)
{
    const int mode = (int) state.range (0);
    const bool enlarge = state.range (1) != 0;
    SxImageAlphaByte source (enlarge ? 2000 : 4000, enlarge ? 1500 : 3000);
    for (int i = 0; i < source.width * source.height; ++i)
        source.pixels[i] = (juce::uint8) (i * 31);
    SxImageAlphaByte target (enlarge ? 4000 : 1000, enlarge ? 3000 : 750);
    for (auto _ : state)
    {
        SxRectF q (0, 0, (float) source.width - 1, (float) source.height - 1);
        SxRectF r (0, 0, (float) target.width - 1, (float) target.height - 1);
        target.copyScaled (source, q, r, mode);
        benchmark::DoNotOptimize (target.pixels);
    }
}
BENCHMARK (BM_AlphaCopyScaled_4000x3000)->Args ({ 3, 0 })->Args ({ 1, 1 })->Args ({ 2, 1 })->Unit (benchmark::kMillisecond);
