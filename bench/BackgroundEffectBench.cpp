#include "BenchContent.h"
#include "BackgroundSlider.h"
#include "BenchPictures.h"
#include "BrushStack.h"
#include "StandInLayers.h"

#include "core/ContentContainer.h"
#include "core/PlatformQueries.h"
#include "imaging/SxBlurs.h"
#include "imaging/SxImageGeometry.h"
#include "imaging/SxRandom.h"
#include "imaging/SxVectorPaths.h"
#include "layers/effects/BackgroundOverlay.h"
#include "layers/effects/CorvellaBaseEffect.h"
#include "layers/effects/MonochromeEffect.h"
#include "layers/effects/Vintage.h"
#include "layers/stack/StaticImageLayer.h"

#include <benchmark/benchmark.h>

// The background effect's settings change: a slider move re-renders the whole
// working image through a six-layer stack (the photograph, the background
// effect, four layers above it standing in for paint and colourise layers),
// with the overlay pass on top. Budget: 50 ms median at 1350 x 900. Each stage
// is measured on its own at the same size (texture resample, vignette, grain,
// paper relief, each effect, the layers above, the overlay composite), and the
// whole render also at 3000 x 2000 and 6000 x 4000 (24 MP). The per-move figure
// is a 256 x 256 region render through the same stack (budget 1 ms at
// 1350 x 900, 4 ms at 3000 x 2000). These operations have no counterpart in
// OpenCV or libvips (value-noise grain, the effect's own falloff and shading),
// so there is no peer in this file. BM_BackgroundSliderThroughBrushStack
// (BrushLayersBench.cpp) moves the same sliders over the real brush layers.
// Pictures: photograph-like gradients with edges and noise. The content
// container is the one this build packs, or the one in CORVELLA_CONTENT_FOLDER.
namespace
{
SxRef<SxImageRgbaBytes> makePhotograph (int width, int height)
{
    auto photo = makeSxRef<SxImageRgbaBytes> (width, height);
    benchpictures::fillPhotoLike (*photo);
    return photo;
}

/** The photograph, the real background effect and four stand-in layers above. */
struct EffectStack
{
    EffectStack (int width, int height, int effectIndex)
        : photo (makePhotograph (width, height)), callback ((float) std::max (width, height) / 1024.0f)
    {
        benchcontent::useBuiltContent();
        seedSharedRandom (1);
        seedThreadRandom (1);
        manager.callback = &callback;
        auto base = std::make_unique<StaticImageLayer>();
        base->setPhotograph (photo.get());
        manager.addLayerOnTop (std::move (base));

        auto layer = std::make_unique<CorvellaBaseEffect>();
        effect = layer.get();
        effect->switchEffect (effectIndex);
        manager.addLayerOnTop (std::move (layer));

        for (auto* className : { "CorvellaPaintLayer", "CorvellaColorizeLayer", "CorvellaAutoLayer", "CorvellaPaintLayer" })
            manager.addLayerOnTop (layertest::standInLayerTypes().createLayer (className));

        manager.render (nullptr, false, false);
    }

    layertest::StandInPrototypes prototypes;
    SxRef<SxImageRgbaBytes> photo;
    brushstack::FixedScale callback;
    LayerManager manager;
    CorvellaBaseEffect* effect = nullptr;
};

constexpr int boxSide = 256;

void pictureSizes (benchmark::internal::Benchmark* b)
{
    b->Args ({ 1350, 900 })->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true)->UseRealTime()
        ->MeasureProcessCPUTime();
}
} // namespace

/** A slider change of the background effect (see benchslider::moveSlider for the
    three drag kinds): the whole stack re-renders with the overlay pass. The CPU
    column is the whole process's, all threads. */
static void BM_BackgroundEffectSettingsChange (benchmark::State& state)
{
    EffectStack stack ((int) state.range (0), (int) state.range (1), (int) state.range (2));
    int step = 0;

    for (auto _ : state)
    {
        benchslider::moveSlider (*stack.effect, (int) state.range (3), step);
        benchmark::DoNotOptimize (stack.manager.render (nullptr, false, false));
    }
}
BENCHMARK (BM_BackgroundEffectSettingsChange)
    ->ArgNames ({ "w", "h", "effect", "drag" })
    ->Args ({ 1350, 900, 0, 0 })->Args ({ 1350, 900, 1, 0 })->Args ({ 1350, 900, 2, 0 })
    ->Args ({ 1350, 900, 0, 1 })->Args ({ 1350, 900, 1, 1 })->Args ({ 1350, 900, 2, 1 })
    ->Args ({ 1350, 900, 0, 2 })->Args ({ 1350, 900, 1, 2 })->Args ({ 1350, 900, 2, 2 })
    ->Args ({ 3000, 2000, 0, 0 })->Args ({ 6000, 4000, 0, 0 })
    ->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true)->UseRealTime()->MeasureProcessCPUTime();

/** A brush move over the stack with the real effect in it. */
static void BM_BackgroundEffectStackRegionRender (benchmark::State& state)
{
    const int width = (int) state.range (0), height = (int) state.range (1);
    EffectStack stack (width, height, 0);
    float x = 0.0f;
    const float y = (float) (height / 2 - boxSide / 2);
    auto nextBox = [&]
    {
        const SxRectF box (x, y, x + boxSide - 1, y + boxSide - 1);
        x = x + 7.0f > (float) (width - boxSide) ? 0.0f : x + 7.0f;
        return box;
    };
    auto untimed = nextBox();
    stack.manager.render (&untimed, false, false);

    for (auto _ : state)
    {
        const auto box = nextBox();
        benchmark::DoNotOptimize (stack.manager.render (&box, false, false));
    }
}
BENCHMARK (BM_BackgroundEffectStackRegionRender)->Args ({ 1350, 900 })->Args ({ 3000, 2000 })
    ->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly (true)->UseRealTime();

//==============================================================================
// The stages of a full render, one at a time.

static void BM_BackgroundStageTextureResample (benchmark::State& state)
{
    benchcontent::useBuiltContent();
    const int w = (int) state.range (0), h = (int) state.range (1);
    benchmark::DoNotOptimize (backgroundoverlay::loadTexture ("grunge-02", w, h));
    for (auto _ : state)
        benchmark::DoNotOptimize (backgroundoverlay::loadTexture ("grunge-02", w, h));
}
BENCHMARK (BM_BackgroundStageTextureResample)->Apply (pictureSizes);

static void BM_BackgroundStageVignette (benchmark::State& state)
{
    const int w = (int) state.range (0), h = (int) state.range (1);
    benchmark::DoNotOptimize (backgroundoverlay::makeVignette (w, h, 0.6f, false));
    for (auto _ : state)
        benchmark::DoNotOptimize (backgroundoverlay::makeVignette (w, h, 0.6f, false));
}
BENCHMARK (BM_BackgroundStageVignette)->Apply (pictureSizes)->Args ({ 4000, 3000 });

static void BM_BackgroundStageGrain (benchmark::State& state)
{
    const int w = (int) state.range (0), h = (int) state.range (1);
    const float scale = (float) std::max (w, h) / 1024.0f;
    int seed = 1;
    benchmark::DoNotOptimize (backgroundoverlay::makeGrain (w, h, scale, seed));
    for (auto _ : state)
        benchmark::DoNotOptimize (backgroundoverlay::makeGrain (w, h, scale, ++seed % 1000));
}
BENCHMARK (BM_BackgroundStageGrain)->Apply (pictureSizes)->Args ({ 4000, 3000 });

static void BM_BackgroundStagePaperRelief (benchmark::State& state)
{
    benchcontent::useBuiltContent();
    const int w = (int) state.range (0), h = (int) state.range (1);
    benchmark::DoNotOptimize (backgroundoverlay::makePaperRelief (w, h, 0, 0.4f, 0.3f, false));
    for (auto _ : state)
        benchmark::DoNotOptimize (backgroundoverlay::makePaperRelief (w, h, 0, 0.4f, 0.3f, false));
}
BENCHMARK (BM_BackgroundStagePaperRelief)->Apply (pictureSizes);

static void BM_BackgroundStageEffect (benchmark::State& state)
{
    const int w = (int) state.range (0), h = (int) state.range (1);
    seedSharedRandom (1);
    std::unique_ptr<Layer> effect;
    switch (state.range (2))
    {
        case 0: effect = std::make_unique<BlackWhite>(); break;
        case 1: effect = std::make_unique<Luminescent>(); break;
        default: effect = std::make_unique<Vintage>(); break;
    }
    auto photo = makePhotograph (w, h);
    RenderContext context;
    context.previous = context.base = photo.get();
    context.scale = (float) std::max (w, h) / 1024.0f;
    context.box = SxRectF::wholeImage (w, h);
    effect->render (context);

    for (auto _ : state)
        effect->render (context);
}
BENCHMARK (BM_BackgroundStageEffect)->ArgNames ({ "w", "h", "effect" })
    ->Args ({ 1350, 900, 0 })->Args ({ 1350, 900, 1 })->Args ({ 1350, 900, 2 })
    ->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true)->UseRealTime()->MeasureProcessCPUTime();

static void BM_BackgroundStageLayersAbove (benchmark::State& state)
{
    EffectStack stack ((int) state.range (0), (int) state.range (1), 0);
    auto* above = stack.manager.getLayers()[2];

    for (auto _ : state)
    {
        stack.manager.invalidateFrom (above, false);
        benchmark::DoNotOptimize (stack.manager.render (nullptr, false, false));
    }
}
BENCHMARK (BM_BackgroundStageLayersAbove)->Apply (pictureSizes);

static void BM_BackgroundStageOverlayPass (benchmark::State& state)
{
    EffectStack stack ((int) state.range (0), (int) state.range (1), 0);
    auto* photo = stack.photo.get();
    RenderContext context;
    context.previous = context.base = photo;
    context.box = SxRectF::wholeImage (photo->width, photo->height);
    stack.effect->renderOverlay (context);

    for (auto _ : state)
        benchmark::DoNotOptimize (stack.effect->renderOverlay (context));
}
BENCHMARK (BM_BackgroundStageOverlayPass)->Apply (pictureSizes);

/** The overlay composite alone over a 1350 x 900 picture: within the box a 250-pixel
    brush touches at the application's image scale (332 x 332), or the whole picture,
    with the widest vector loop the tier cap allows (vector 1) or the plain one
    (vector 0), on one thread or on all (items = pixels). The masks are drawn by the module's own makers; the
    texture is a grain mask of another seed, so few pixels have texture 0, as with
    the packed overlays. */
static void BM_BackgroundOverlayComposite (benchmark::State& state)
{
    constexpr int width = 1350, height = 900;
    const int side = (int) state.range (0);
    if (state.range (1) == 0)
        setVectorWidthLimitForTesting (SxVectorWidth::baseline);
    state.SetLabel (std::string ("[") + sxVectorWidthName (sxVectorWidth()) + "]"); // the tier this run held
    if (state.range (2) == 1)
        setCpuCountSourceForTesting ([] { return 1; });

    benchcontent::useBuiltContent();
    seedThreadRandom (1);
    const auto photo = makePhotograph (width, height);
    const auto texture = backgroundoverlay::makeGrain (width, height, 1.0f, 5);
    const auto vignette = backgroundoverlay::makeVignette (width, height, backgroundoverlay::textureVignetteFactor (0.6f), false);
    const auto grain = backgroundoverlay::makeGrain (width, height, 1.32f, 7);
    const auto relief = backgroundoverlay::makePaperRelief (width, height, 0, 0.5f, 0.3f, false);
    SxImageRgbaBytes target (width, height);
    copyFrom (target, *photo);
    const SxRectF box = side == 0 ? SxRectF::wholeImage (width, height)
                                  : SxRectF (500.0f, 300.0f, 500.0f + (float) side - 1.0f, 300.0f + (float) side - 1.0f);

    for (auto _ : state)
        backgroundoverlay::composite (target, box, *texture, *vignette, *grain, *relief, { 0.8f, 0.4f, 0.5f });

    setCpuCountSourceForTesting (nullptr);
    resetVectorWidthLimitForTesting();
    const auto pixels = side == 0 ? (int64_t) width * height : (int64_t) side * side;
    state.SetItemsProcessed ((int64_t) state.iterations() * pixels);
}
BENCHMARK (BM_BackgroundOverlayComposite)->ArgNames ({ "box", "vector", "oneThread" })
    ->ArgsProduct ({ { 332, 0 }, { 1, 0 }, { 1, 0 } })
    ->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly (true)->UseRealTime();
