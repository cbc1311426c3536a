// Paper creases on a 3000 x 2000 height map and scattered strokes in a 2000 x
// 1500 mask, on 1 and 4 processors where the work is banded. No peer library
// renders these reliefs, so our side runs alone. Each benchmark makes one
// untimed call first, so first-touch page costs do not fall on the timing.
#include "BenchPictures.h"

#include "core/PlatformQueries.h"
#include "core/SxPixelHelpers.h"
#include "drawing/paper/SxPaperCreases.h"
#include "drawing/shading/SxScatterStrokes.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr int creaseWidth = 3000, creaseHeight = 2000;
constexpr int scatterWidth = 2000, scatterHeight = 1500;

/** Six creases of every rendered kind across the map. */
void creaseLists (std::vector<SxSegment>& segments, std::vector<SxCreaseData>& creases)
{
    const float w = (float) creaseWidth, h = (float) creaseHeight;
    segments = { { { 0.0f, h * 0.2f }, { w, h * 0.35f } }, { { w * 0.1f, 0.0f }, { w * 0.3f, h } },
                 { { w * 0.5f, h * 0.1f }, { w * 0.9f, h * 0.9f } }, { { 0.0f, h * 0.8f }, { w, h * 0.6f } },
                 { { w * 0.7f, 0.0f }, { w * 0.6f, h } }, { { w * 0.2f, h * 0.5f }, { w * 0.8f, h * 0.45f } } };
    creases.assign (6, SxCreaseData());
    const int types[] = { 0, 1, 2, 9, 1, 0 };
    for (size_t i = 0; i < creases.size(); ++i)
    {
        creases[i].mCreaseType = types[i];
        creases[i].mWidth = types[i] >= 2 ? 40.0f : 0.2f;
    }
}

void BM_PaperCreases (benchmark::State& state)
{
    setCpuCountSourceForTesting ([cpus = (int) state.range (0)] { return cpus; });
    SxHeightMap map (creaseWidth, creaseHeight);
    std::vector<SxSegment> segments;
    std::vector<SxCreaseData> creases;
    creaseLists (segments, creases);
    renderPaperCreases (map, nullptr, segments, creases, nullptr);
    for (auto _ : state)
    {
        creaseLists (segments, creases);
        renderPaperCreases (map, nullptr, segments, creases, nullptr);
        benchmark::DoNotOptimize (map.values);
    }
    setCpuCountSourceForTesting (nullptr);
}
BENCHMARK (BM_PaperCreases)->Arg (1)->Arg (4)->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (5)->ReportAggregatesOnly (true);

void BM_ScatterStrokes (benchmark::State& state)
{
    SxImageRgbaBytes image (scatterWidth, scatterHeight), base (scatterWidth, scatterHeight);
    SxImageAlphaByte mask (scatterWidth, scatterHeight);
    for (int y = 0; y < scatterHeight; ++y)
        for (int x = 0; x < scatterWidth; ++x)
        {
            const auto c = benchpictures::photoLikePixel (x, y, scatterWidth, scatterHeight);
            base.setPixel (makeSxColour (255, c[0], c[1], c[2]), x, y);
            mask.getLine (y)[x] = c[1];
        }
    auto run = [&]
    {
        std::memcpy (image.getLine (0), base.getLine (0), (size_t) scatterWidth * scatterHeight * 4);
        scatterStrokesInMask (image, &base, mask, 4.0f, 10.0f, true, 0xff000000u, 1.5f, 2.0f);
    };
    run();
    for (auto _ : state)
    {
        run();
        benchmark::DoNotOptimize (image.pixels);
    }
}
BENCHMARK (BM_ScatterStrokes)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);
} // namespace
