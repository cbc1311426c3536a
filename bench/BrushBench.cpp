#include "imaging/FalloffShape.h"
#include "imaging/SxBrushStamps.h"
#include "imaging/SxGrain.h"
#include "imaging/SxStrokeRendering.h"

#include <benchmark/benchmark.h>

// Every benchmark here works on a 4000 x 3000 image, a large photograph.
namespace
{
constexpr int photoWidth = 4000, photoHeight = 3000;

juce::Array<SxStroke> makeStrokes (int count, int points, float diameter)
{
    juce::Random random (1);
    juce::Array<SxStroke> strokes;
    for (int s = 0; s < count; ++s)
    {
        SxStroke stroke;
        stroke.mDiameter = diameter;
        stroke.mOpacity = 0.8f;
        SxPoint p ((float) random.nextInt (photoWidth), (float) random.nextInt (photoHeight));
        for (int i = 0; i < points; ++i)
        {
            p += SxPoint (random.nextFloat() * 24.0f - 12.0f, random.nextFloat() * 24.0f - 12.0f);
            stroke.mLine.add (p);
        }
        strokes.add (stroke);
    }
    return strokes;
}
} // namespace

// Replay of 100 strokes of 200 points at diameter 60 into a 4000 x 3000 mask.
static void BM_ReplayStrokes (benchmark::State& state)
{
    SxImageAlphaByte mask (photoWidth, photoHeight);
    const auto strokes = makeStrokes (100, 200, 60.0f);
    for (auto _ : state)
        drawStrokes (mask, strokes);
    state.SetItemsProcessed (state.iterations() * 100 * 200);
}
BENCHMARK (BM_ReplayStrokes)->Unit (benchmark::kMillisecond);

// One dab into a 4000 x 3000 mask at diameters 25 and 250 (items = dabs).
static void BM_StampDab (benchmark::State& state)
{
    SxImageAlphaByte mask (photoWidth, photoHeight);
    SxBrush brush ((float) state.range (0), 0.5f, 1.0f);
    brush.buildDab();
    float x = 500.0f;
    for (auto _ : state)
    {
        stampBrushDab (mask, nullptr, { x, 1500.0f }, 128, brush);
        x = x > 3500.0f ? 500.0f : x + 1.0f;
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_StampDab)->Arg (25)->Arg (250);

// A 250 x 250 region stamp as on one mouse move: a colour dab of diameter 250
// with a weight mask into a 4000 x 3000 image (target well under 1 ms).
static void BM_RegionStampOneMouseMove (benchmark::State& state)
{
    SxImageRgbaBytes image (photoWidth, photoHeight);
    SxImageAlphaByte weight (photoWidth, photoHeight);
    std::fill_n (weight.pixels, (size_t) photoWidth * photoHeight, (juce::uint8) 200);
    SxBrush brush (250.0f, 0.5f, 1.0f);
    for (auto _ : state)
        stampBrushDabColour (image, &weight, { 2000.0f, 1500.0f }, 0x3060c0a0u, brush, 1.0f);
}
BENCHMARK (BM_RegionStampOneMouseMove)->Unit (benchmark::kMicrosecond);

// Grain on two threads over a 4000 x 3000 mask, at the background effect's size.
static void BM_GrainTwoThreads (benchmark::State& state)
{
    SxImageAlphaByte mask (photoWidth, photoHeight);
    for (auto _ : state)
        generateGrain (mask, 1.8f, 1.0f, 7);
}
BENCHMARK (BM_GrainTwoThreads)->Unit (benchmark::kMillisecond);

// Falloff mask of a rotated ellipse over a 4000 x 3000 mask.
static void BM_FalloffMask (benchmark::State& state)
{
    SxImageAlphaByte mask (photoWidth, photoHeight);
    FalloffShape shape;
    shape.centre = { 2000.0f, 1500.0f };
    shape.radius = { 1500.0f, 900.0f };
    shape.mOrientation = 0.4;
    for (auto _ : state)
        shape.renderMask (mask, false, false);
}
BENCHMARK (BM_FalloffMask)->Unit (benchmark::kMillisecond);
