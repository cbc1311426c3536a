// The paper shading of a 1350 x 900 mask (the working size) under the default
// light, as the background effect's paper relief shades it: a tiled 512 x 512
// paper texture lowering a flat height field, the relief's own material. Each
// benchmark runs the bytes looked up by the cosine (shadeAlpha) beside the same
// bytes worked out with std::pow per pixel (shadeAlphaPlain), on one thread
// (argument 1) and on every processor (argument 0). No other library shades this
// relief, so the plain loop is the yardstick. One untimed call first.
#include "core/PlatformQueries.h"
#include "imaging/SxShading.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int shadeWidth = 1350, shadeHeight = 900;

struct ShadeScene
{
    ShadeScene()
    {
        for (int y = 0; y < paper.height; ++y)
            for (int x = 0; x < paper.width; ++x)
                paper.getLine (y)[x] = (juce::uint8) ((x * 37 + y * 91 + (x * y) % 13 * 17) & 0xff);
        material.texture = &paper;
        material.tile = true;
        material.textureScale = 0.5f;
        material.strength = 0.4f * 0.35f * 0.6f + 0.3f * 0.1f;
        material.highlight = 0.4f * 0.05f + 0.1f;
        material.prepare (&field, 0);
        shading.prepare (shadeWidth, shadeHeight, true);
    }

    SxImageAlphaByte paper { 512, 512 };
    SxFloatGrid field { shadeWidth, shadeHeight };
    SxMaterial material;
    SxShading shading;
    SxImageAlphaByte mask { shadeWidth, shadeHeight };
};

template <bool plain>
void shadeBench (benchmark::State& state)
{
    if (state.range (0) == 1)
        setCpuCountSourceForTesting ([] { return 1; });
    ShadeScene scene;
    auto run = [&]
    {
        if constexpr (plain)
            scene.shading.shadeAlphaPlain (scene.mask, &scene.field, scene.material, nullptr);
        else
            scene.shading.shadeAlpha (scene.mask, &scene.field, scene.material, nullptr);
    };
    run();
    for (auto _ : state)
    {
        run();
        benchmark::DoNotOptimize (scene.mask.getLine (0));
    }
    state.SetItemsProcessed (state.iterations() * shadeWidth * shadeHeight);
    setCpuCountSourceForTesting (nullptr);
}

void BM_ShadeAlphaLookedUp (benchmark::State& state) { shadeBench<false> (state); }
void BM_ShadeAlphaPlainPower (benchmark::State& state) { shadeBench<true> (state); }
} // namespace

BENCHMARK (BM_ShadeAlphaLookedUp)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (BM_ShadeAlphaPlainPower)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (5)->ReportAggregatesOnly (true);
