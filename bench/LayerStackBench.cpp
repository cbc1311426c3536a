#include "StandInLayers.h"

#include "core/SxImageMemory.h"
#include "layers/stack/StaticImageLayer.h"

#include <benchmark/benchmark.h>

// Region render of the layer stack as one brush dab asks for it: a 256 x 256
// box (a 250-pixel brush) through the base image layer and five stand-in
// layers that, like paint layers, re-composite the box on every render. Sizes:
// the 1350 x 900 working image and a 3000 x 2000 photograph. Counters: pixel
// blocks allocated per render (target 0). No other library renders a layer
// stack, so there is no peer here; the real layer types are measured with
// their own brushes.
namespace
{
constexpr int boxSide = 256;

/** A photograph-like picture: gradients, edges and noise. */
SxRef<SxImageRgbaBytes> makePhotograph (int width, int height)
{
    auto photo = makeSxRef<SxImageRgbaBytes> (width, height);
    juce::Random random (3);

    for (int y = 0; y < height; ++y)
    {
        auto* row = photo->getLineWords (y);
        for (int x = 0; x < width; ++x)
        {
            const int edge = ((x / 97 + y / 61) & 1) * 60;
            const auto grey = (juce::uint32) juce::jlimit (0, 255, x * 120 / width + y * 60 / height + edge + random.nextInt (24));
            row[x] = 0xffu | grey << 8 | grey << 16 | grey << 24;
        }
    }

    return photo;
}

class ScaleOne final : public LayerManagerCallback
{
public:
    void requestRender (bool, const SxRectF*) override {}
    void requestAutoRender (bool, const SxRectF*) override {}
    float getImageScale() override { return 1.0f; }
};
} // namespace

static void BM_LayerStackRegionRender (benchmark::State& state)
{
    const int width = (int) state.range (0), height = (int) state.range (1);
    layertest::StandInPrototypes prototypes;
    auto photo = makePhotograph (width, height);
    ScaleOne callback;
    LayerManager manager;
    manager.callback = &callback;
    auto base = std::make_unique<StaticImageLayer>();
    base->setPhotograph (photo.get());
    manager.addLayerOnTop (std::move (base));

    for (auto* className : { "CorvellaBaseEffect", "CorvellaPaintLayer", "CorvellaColorizeLayer", "CorvellaAutoLayer", "CorvellaPaintLayer" })
        manager.addLayerOnTop (layertest::standInLayerTypes().createLayer (className));

    // The first whole render makes every layer's image, as opening a photograph does.
    manager.render (nullptr, false, false);
    float x = 0.0f;
    const float y = (float) (height / 2 - boxSide / 2);
    auto nextBox = [&]
    {
        const SxRectF box (x, y, x + boxSide - 1, y + boxSide - 1);
        x = x + 7.0f > (float) (width - boxSide) ? 0.0f : x + 7.0f;
        return box;
    };
    auto untimed = nextBox();
    manager.render (&untimed, false, false);

    const auto allocationsBefore = sximage::getPixelAllocationCount();
    for (auto _ : state)
    {
        const auto box = nextBox();
        benchmark::DoNotOptimize (manager.render (&box, false, false));
    }
    state.counters["allocationsPerRender"] = benchmark::Counter (
        (double) (sximage::getPixelAllocationCount() - allocationsBefore), benchmark::Counter::kAvgIterations);
}
BENCHMARK (BM_LayerStackRegionRender)->Args ({ 1350, 900 })->Args ({ 3000, 2000 })
    ->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly (true);
