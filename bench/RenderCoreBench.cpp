#include "BenchContent.h"
#include "BenchPictures.h"
#include "BrushStack.h"

#include "app/render/RenderHiResActivityThread.h"
#include "core/ContentContainer.h"
#include "core/SxPixelHelpers.h"
#include "imaging/SxRandom.h"
#include "layers/autopaint/BrushPointListAddonEffectUI.h"
#include "layers/autopaint/CorvellaAutoLayer.h"
#include "layers/effects/CorvellaBaseEffect.h"
#include "layers/paint/CorvellaColorizeLayer.h"
#include "layers/paint/CorvellaPaintLayer.h"
#include "layers/paint/PaintBlend.h"
#include "layers/stack/LayerCallbacks.h"
#include "layers/stack/LayerManager.h"
#include "layers/stack/LayerShell.h"
#include "layers/stack/StaticImageLayer.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <thread>

// The render core of the application shell.
//   BM_ThreadedDefaultStackRender: the threaded full render a new photograph
//     starts with: the default stack (photograph-like base and one randomised
//     background effect) at the working size 1350 x 900, rendered on a worker
//     thread as the render thread does, then the final render on the calling
//     thread that shows it (answered from the caches). Wall time.
//   BM_FullResolutionRender: "Save Image"'s render share: the six-layer brush
//     stack (base, background effect, auto-paint with 20 strokes, colourise,
//     paint in Tone and in Multiply with 50 strokes each) at working size
//     1350 x 900 over a 6000 x 4000 original; each iteration points the base at
//     the original, rescales the strokes and runs the full-resolution worker's
//     job (full render into an owned image, strokes back, working-size render
//     again). Wall time and the process's peak resident memory during the
//     iteration (counter peakMB; reset per iteration through clear_refs), with
//     the low-memory flag off (0) and on (1).
// No other library renders this layer stack, so there is no peer in the run.
// The content container is the one this build packs, or the one in
// CORVELLA_CONTENT_FOLDER.
namespace
{
constexpr int workingWidth = 1350, workingHeight = 900;
constexpr int originalWidth = 6000, originalHeight = 4000;

SxRef<SxImageRgbaBytes> photograph (int width, int height)
{
    auto photo = makeSxRef<SxImageRgbaBytes> (width, height);
    benchpictures::fillPhotoLike (*photo);
    return photo;
}

/** Wavy strokes across the picture, one band each, in colours drawn from seed. */
std::vector<SxCorvellaStroke> waveStrokes (int count, int width, int height, float diameter, int seed)
{
    constexpr int points = 60;
    juce::Random random (seed);
    std::vector<SxCorvellaStroke> strokes;
    for (int i = 0; i < count; ++i)
    {
        SxCorvellaStroke stroke;
        const float band = (float) height * ((float) i + 0.5f) / (float) count;
        for (int j = 0; j <= points; ++j)
        {
            const float x = (float) (width - 1) * (float) j / (float) points;
            const float y = juce::jlimit (0.0f, (float) height - 1.0f, band + 0.05f * (float) height * std::sin ((float) j * 0.3f + (float) i));
            stroke.mLine.add ({ x, y });
            stroke.brushDiameterList.add (diameter);
        }
        stroke.mDiameter = diameter;
        brushstack::giveRandomLook (stroke, random);
        strokes.push_back (std::move (stroke));
    }
    return strokes;
}

/** What the layers ask of the application while the stack renders. */
struct BenchShell final : brushstack::QuietShell, LayerManagerCallback
{
    void renderRegion (const SxRectF*, bool) override {}
    SxImageRgbaBytes* getWorkingImage() override { return working.get(); }
    SxImageRgbaBytes* getOriginalImage() override { return original.get(); }
    void requestRender (bool, const SxRectF*) override {}
    void requestAutoRender (bool, const SxRectF*) override {}
    float getImageScale() override
    {
        const auto* image = base != nullptr ? base->getPhotograph() : nullptr;
        return image != nullptr ? (float) juce::jmax (image->width, image->height) / 1024.0f : 1.0f;
    }

    SxRef<SxImageRgbaBytes> working, original;
    StaticImageLayer* base = nullptr;
};

struct Stack
{
    explicit Stack (bool brushLayers)
    {
        benchcontent::useBuiltContent();
        seedSharedRandom (1);
        shell.working = photograph (workingWidth, workingHeight);
        manager.callback = &shell;
        shell.base = new StaticImageLayer();
        shell.base->setPhotograph (shell.working.get());
        manager.addLayerOnTop (std::unique_ptr<Layer> (shell.base));
        add (new CorvellaBaseEffect());
        if (! brushLayers)
            return;

        auto* autoPaint = new CorvellaAutoLayer();
        add (autoPaint);
        for (auto& w : waveStrokes (20, workingWidth, workingHeight, 60.0f, 99))
        {
            SxStroke s (SxPointList (w.mLine), w.mColor, 1.0f);
            s.mDiameter = w.mDiameter;
            autoPaint->getBrushAddon().strokes.add (s);
        }
        int seed = 1;
        for (auto mode : { PaintBlendMode::tint, PaintBlendMode::tone, PaintBlendMode::multiply })
        {
            auto* layer = mode == PaintBlendMode::tint ? new CorvellaColorizeLayer() : new CorvellaPaintLayer();
            layer->settings.brushStyle = (int) mode;
            layer->getAddon()->strokes = waveStrokes (50, workingWidth, workingHeight, 120.0f, seed++);
            layer->strokesDirty = true;
            add (layer);
        }
    }

    void add (Layer* layer)
    {
        layer->layerCallback = &shell;
        layer->randomize();
        manager.addLayerOnTop (std::unique_ptr<Layer> (layer));
    }

    juce::ScopedJuceInitialiser_GUI gui; // panels and brush tools are components
    BenchShell shell;
    LayerManager manager { &shell };
};

/** Resets the kernel's peak resident size of this process (Linux 4.0 and later). */
void resetPeakMemory()
{
    std::ofstream ("/proc/self/clear_refs") << "5";
}

double peakMemoryMB()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmHWM:", 0) == 0)
            return std::stod (line.substr (6)) / 1024.0; // the line is in kB
    return 0.0;
}
} // namespace

static void BM_ThreadedDefaultStackRender (benchmark::State& state)
{
    Stack stack (false);
    stack.manager.render (nullptr, false, false); // untimed: first touch of the pages
    for (auto _ : state)
    {
        stack.manager.markAllNeedRender();
        std::thread worker ([&] { stack.manager.render (nullptr, false, false); });
        worker.join(); // the completion waits for the worker, as the render thread's owner does
        benchmark::DoNotOptimize (stack.manager.render (nullptr, false, false));
    }
    state.counters["pixels"] = (double) workingWidth * workingHeight;
}
BENCHMARK (BM_ThreadedDefaultStackRender)->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (5)
    ->ReportAggregatesOnly (true);

static void BM_FullResolutionRender (benchmark::State& state)
{
    const bool lowMemory = state.range (0) != 0;
    Stack stack (true);
    stack.shell.original = photograph (originalWidth, originalHeight);
    auto& manager = stack.manager;
    auto& base = *stack.shell.base;
    manager.render (nullptr, false, false);

    double peak = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        resetPeakMemory();
        state.ResumeTiming();

        manager.freeIntermediateImages = lowMemory;
        base.setPhotograph (stack.shell.original.get());
        manager.documentResized (stack.shell.working.get(), stack.shell.original.get());
        RenderHiResActivityThread job (manager, base, *stack.shell.working, true);
        job.run(); // the worker's job, on this thread: the modal panel costs nothing here
        auto result = job.takeResult();
        if (result == nullptr)
            state.SkipWithError ("the full-resolution render failed");
        benchmark::DoNotOptimize (result);
        result = {};

        state.PauseTiming();
        peak = juce::jmax (peak, peakMemoryMB());
        state.ResumeTiming();
    }
    state.counters["peakMB"] = peak;
    state.counters["originalMP"] = (double) originalWidth * originalHeight / 1.0e6;
}
BENCHMARK (BM_FullResolutionRender)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1)
    ->Repetitions (5)->ReportAggregatesOnly (true);
