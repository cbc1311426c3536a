#include "BenchContent.h"
#include "AllocationCounter.h"
#include "BackgroundSlider.h"
#include "BenchPictures.h"
#include "DiagonalDrag.h"
#include "BrushStack.h"

#include "app/render/RenderController.h"
#include "app/render/RenderThread.h"
#include "core/ContentContainer.h"
#include "core/PlatformQueries.h"
#include "core/SxImageMemory.h"
#include "core/SxPixelHelpers.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxImageGeometry.h"
#include "imaging/SxRandom.h"
#include "layers/autopaint/CorvellaAutoLayer.h"
#include "layers/paint/CorvellaPaintLayer.h"
#include "layers/paint/PaintBlend.h"
#include "layers/paint/StrokeReplay.h"
#include "layers/stack/LayerManager.h"
#include "workspace/WorkspaceLayerWidgets.h"
#include "workspace/tools/SxBrushLineTool.h"
#include "workspace/view/GenericAppDocument.h"

#include <benchmark/benchmark.h>

#include <chrono>

// The brush layers as the user meets them. The stack: a photograph-like base,
// the background effect (black and white, with its overlay pass), an auto-paint
// layer holding 20 strokes and a detail ellipse, a colourise layer, a paint
// layer in Tone and a paint layer in Multiply, each paint-type layer holding 50
// strokes across the picture. The content container is the one this build
// packs, or the one in CORVELLA_CONTENT_FOLDER: without one the background
// effect has no texture and skips its overlay pass, and a brush move would
// measure well below what the application pays.
//   BM_PaintMouseMove: one mouse move of a diagonal drag on the top layer at the
//     application's image scale: the live dab, the render of the touched box
//     through the whole stack and the view's copy of it to its screen image, at
//     the working size 1350 x 900 and a 3000 x 2000 photograph, with 250- and
//     120-pixel brushes. Counters: heap allocations of every thread per move
//     (target 0), pixel blocks per move, CPU time of all threads per move.
//     Budget for 250 pixels at 1350 x 900: 1 ms on 8 cores, 2 ms on 2.
//   BM_PaintStackSliderRender: a setting of the auto-paint layer changed: the
//     whole working image renders again through the layers above it.
//   BM_BackgroundSliderThroughBrushStack: a slider of the background effect
//     (black and white, luminescent, vintage) moved at 1350 x 900: the grain
//     slider set to one value again (drag 0) or moved (drag 1), or the effect's
//     own contrast moved (drag 2). The whole travel, as the application makes
//     it at its image scale (1.32): the layer's render request, the threaded
//     render of the stack, the completion message, the message thread's render
//     with the overlay pass and the view's screen image. Budget 50 ms median on
//     8 cores, 100 ms on 2. The CPU column is the whole process's.
//   BM_ReplayStrokes24MP: 100 strokes of 200 points replayed into a 6000 x 4000
//     stroke image, as saving at full resolution does.
//   BM_BlendKernel: each blend mode over a whole 1350 x 900 picture, beside the
//     plain straight-alpha over of the same stroke image (items = pixels), on
//     one thread and on all.
// No other library offers these blend modes or a paint-layer stack, so there is
// no peer in the same run; the over-blend loop is the yardstick.
namespace
{
SxRef<SxImageRgbaBytes> makePhotograph (int width, int height)
{
    auto photo = makeSxRef<SxImageRgbaBytes> (width, height);
    benchpictures::fillPhotoLike (*photo);
    return photo;
}

/** The benchmark stack; the top layer is the Multiply paint layer. */
struct BrushStack
{
    BrushStack (int width, int height, int effectIndex = 0)
    {
        benchcontent::useBuiltContent();
        seedSharedRandom (1);
        seedThreadRandom (1);
        shell.photo = makePhotograph (width, height);
        manager.callback = &scale;
        const float scaleToWorking = (float) width / 1350.0f;
        const auto layers = brushstack::buildStack (manager, shell, { 20, 40, 60.0f * scaleToWorking, 99, 50, 60, 120.0f * scaleToWorking });
        autoPaint = layers.autoPaint;
        top = layers.top;
        effect = layers.effect;
        effect->switchEffect (effectIndex);
        manager.render (nullptr, false, false);
    }

    juce::ScopedJuceInitialiser_GUI gui; // the brush tools are components
    brushstack::RenderingShell shell;
    brushstack::FixedScale scale { 1.0f };
    LayerManager manager;
    CorvellaAutoLayer* autoPaint = nullptr;
    CorvellaPaintLayer* top = nullptr;
    CorvellaBaseEffect* effect = nullptr;
};
} // namespace

static void BM_PaintMouseMove (benchmark::State& state)
{
    const int width = (int) state.range (0), height = (int) state.range (1);
    BrushStack stack (width, height);
    // The application's image scale: the longer side over 1024 (1.32 at 1350 x 900).
    stack.scale.scale = (float) std::max (width, height) / 1024.0f;
    stack.manager.markAllNeedRender();
    stack.manager.render (nullptr, false, false);

    brushstack::ViewShell view; // the stack's shell from here on, in place of the one that built it
    view.manager = &stack.manager;
    stack.manager.setShell (&view);
    view.photo = stack.shell.photo.get();
    view.view.setBounds (0, 0, width, height);
    auto& addon = *stack.top->getAddon();
    addon.paintBrush().size = (float) state.range (2);
    WorkspaceLayerWidgets::install();
    addon.createTools();
    addon.paintBrush().tool = 0;

    benchdrag::DiagonalDrag drag (width, height, addon.paintBrush().size);
    const auto move = [&]
    {
        const auto p = drag.next();
        addon.brushMoved (addon.getPaintTool(), p, p, nullptr, 0);
    };
    for (int i = 0; i < 3; ++i)
        move(); // the first moves make the live images and the view's screen image

    const benchdrag::MoveCounters counters;
    for (auto _ : state)
        move();
    counters.report (state);

    addon.brushReleased (addon.getPaintTool(), {});
    addon.removeControls();
}
BENCHMARK (BM_PaintMouseMove)->Args ({ 1350, 900, 250 })->Args ({ 1350, 900, 120 })->Args ({ 3000, 2000, 250 })
    ->Args ({ 3000, 2000, 120 })->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true)
    ->UseRealTime();

static void BM_PaintStackSliderRender (benchmark::State& state)
{
    BrushStack stack (1350, 900);
    for (auto _ : state)
    {
        stack.autoPaint->settings.saturation = stack.autoPaint->settings.saturation > 0.5f ? 0.3f : 0.7f;
        stack.manager.invalidateFrom (stack.autoPaint, false);
        benchmark::DoNotOptimize (stack.manager.render (nullptr, false, false));
    }
}
BENCHMARK (BM_PaintStackSliderRender)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true)
    ->UseRealTime()->MeasureProcessCPUTime();

namespace
{
/** The main component's part in a settings change, as in the application: the
    layer's render request starts the RenderController's threaded render of the
    whole image; its completion message renders the stack on the message thread
    and hands the result to the view, which makes its screen image. */
struct SettingsChangeShell final : LayerManagerCallback, RenderController::Host
{
    explicit SettingsChangeShell (float s) : scale (s) {}

    void requestRender (bool showIndicator, const SxRectF*) override
    {
        // A settings change renders the whole image (the application clamps the box the same way).
        controller.startThreadedRender (SxRectF::wholeImage (photo->width, photo->height), showIndicator);
    }
    void requestAutoRender (bool showIndicator, const SxRectF* box) override { requestRender (showIndicator, box); }
    float getImageScale() override { return scale; }

    LayerManager* getRenderedStack() override { return manager; }
    void showWholeRender (SxRef<SxImageRgbaBytes> result) override
    {
        last = std::move (result);
        view.setImage (last.get());
    }
    void showRegionRender (SxRef<SxImageRgbaBytes>, const SxRectF*) override {}
    void beginBusy (bool) override {}
    void endBusy (bool) override {}
    void threadedRenderFinished() override { ++shown; }

    /** Delivers messages until the threaded render's result is in the view; adds
        the time until the render thread is done and the time after it. */
    void waitUntilShown (int count)
    {
        const auto start = std::chrono::steady_clock::now();
        RenderThread::waitForCurrent();
        const auto threadDone = std::chrono::steady_clock::now();
        while (shown < count)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
        threadSeconds += std::chrono::duration<double> (threadDone - start).count();
        finalSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - threadDone).count();
    }

    float scale;
    LayerManager* manager = nullptr;
    const SxImageRgbaBytes* photo = nullptr;
    SxRef<SxImageRgbaBytes> last;
    GenericAppDocument view;
    int shown = 0;
    double threadSeconds = 0.0, finalSeconds = 0.0;
    RenderController controller { *this };
};
} // namespace

static void BM_BackgroundSliderThroughBrushStack (benchmark::State& state)
{
    BrushStack stack (1350, 900, (int) state.range (0));
    // The application's image scale at the working size: the longer side over 1024.
    SettingsChangeShell shell (1350.0f / 1024.0f);
    shell.manager = &stack.manager;
    shell.photo = stack.shell.photo.get();
    shell.view.setBounds (0, 0, 1350, 900);
    stack.manager.callback = &shell;
    stack.manager.markAllNeedRender();
    int step = 0;
    benchslider::moveSlider (*stack.effect, (int) state.range (1), step); // untimed: the view's first screen image
    shell.waitUntilShown (1);
    shell.threadSeconds = shell.finalSeconds = 0.0;
    for (auto _ : state)
    {
        benchslider::moveSlider (*stack.effect, (int) state.range (1), step);
        shell.waitUntilShown (shell.shown + 1);
    }
    benchmark::DoNotOptimize (shell.last);
    // Milliseconds per change: the render thread's part, then the completion's (the
    // message thread's render and the view's screen image).
    state.counters["threadMs"] = benchmark::Counter (1000.0 * shell.threadSeconds, benchmark::Counter::kAvgIterations);
    state.counters["finalMs"] = benchmark::Counter (1000.0 * shell.finalSeconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK (BM_BackgroundSliderThroughBrushStack)->ArgNames ({ "effect", "drag" })
    ->ArgsProduct ({ { 0, 1, 2 }, { 0, 1, 2 } })
    ->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true)->UseRealTime()->MeasureProcessCPUTime();

static void BM_ReplayStrokes24MP (benchmark::State& state)
{
    constexpr int width = 6000, height = 4000;
    // A 120-pixel brush at the working size is 533 pixels at full resolution.
    const auto strokes = brushstack::wanderingStrokes (100, 200, width, height, 120.0f * width / 1350.0f, 7);
    SxImageRgbaBytes target (width, height);
    ColourSelectionBuilder selection;
    replayStrokes (target, strokes, nullptr, selection); // untimed: first touch of the pages
    for (auto _ : state)
        replayStrokes (target, strokes, nullptr, selection);
}
BENCHMARK (BM_ReplayStrokes24MP)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (3)->ReportAggregatesOnly (true);

static void BM_BlendKernel (benchmark::State& state)
{
    constexpr int width = 1350, height = 900;
    const int mode = (int) state.range (0);
    // Second argument 1: one thread, the cost per pixel; 0: as many threads as processors.
    if (state.range (1) == 1)
        setCpuCountSourceForTesting ([] { return 1; });
    const auto photo = makePhotograph (width, height);
    // The stroke image of 60 strokes: soft edges, random colours, much of it empty.
    SxImageRgbaBytes strokes (width, height);
    ColourSelectionBuilder selection;
    replayStrokes (strokes, brushstack::wanderingStrokes (60, 60, width, height, 120.0f, 11), nullptr, selection);
    SxImageRgbaBytes target (width, height);

    for (auto _ : state)
    {
        state.PauseTiming();
        copyFrom (target, *photo);
        state.ResumeTiming();
        if (mode < 0)
            compositeOver (target, strokes); // the plain over-blend loop
        else
            blendStrokes (target, strokes, mode, 0.8f);
    }
    setCpuCountSourceForTesting (nullptr);
    state.SetItemsProcessed ((int64_t) state.iterations() * width * height);
    state.SetLabel (mode < 0 ? "over" : juce::StringArray ({ "Color", "Tint", "Tone", "Soft Paint", "Paint", "Multiply" })[mode].toStdString());
}
BENCHMARK (BM_BlendKernel)->ArgsProduct ({ { -1, 0, 1, 2, 3, 4, 5 }, { 1, 0 } })->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (5)->ReportAggregatesOnly (true);
