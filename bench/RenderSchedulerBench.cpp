#include "BenchContent.h"
#include "AllocationCounter.h"
#include "BenchPictures.h"
#include "DiagonalDrag.h"
#include "BrushStack.h"

#include "app/render/RenderController.h"
#include "core/ContentContainer.h"
#include "core/PlatformQueries.h"
#include "core/SxImageMemory.h"
#include "core/SxPixelHelpers.h"
#include "imaging/SxRandom.h"
#include "layers/paint/CorvellaPaintLayer.h"
#include "layers/stack/LayerManager.h"
#include "workspace/WorkspaceLayerWidgets.h"
#include "workspace/view/GenericAppDocument.h"

#include <benchmark/benchmark.h>

// A brush drag through the application's render scheduler: each mouse move
// stamps its dab and adds the dab's box to the pending region; once per display
// frame the RenderController renders the union through the whole stack (the
// brush stack of BrushLayersBench: base, background effect with its overlay
// pass, auto-paint, colourise, Tone and Multiply paint layers with strokes) and
// the view copies it to its screen image.
//   BM_PaintMouseMoveScheduled: w x h picture at the application's image scale,
//     brush size in pixels, mouse moves per display frame (1: every move renders
//     on its own frame, as a slow drag; 2 and 4: faster drags whose dabs merge).
//     Time and counters are per mouse move: heap allocations of every thread,
//     pixel blocks, CPU time of all threads. Budget for 250 pixels at
//     1350 x 900: 1 ms on 8 cores, 2 ms on 2.
// No other library offers a layer stack with this scheduler: there is no peer.
namespace
{
SxRef<SxImageRgbaBytes> makePhotograph (int width, int height)
{
    auto photo = makeSxRef<SxImageRgbaBytes> (width, height);
    benchpictures::fillPhotoLike (*photo);
    return photo;
}

/** The main component's part: the layers' region requests go to the scheduler,
    which renders into the view. */
struct ScheduledShell final : brushstack::QuietShell, RenderController::Host
{
    void renderRegion (const SxRectF* box, bool flag) override { controller.scheduleRegion (box, flag); }
    SxImageRgbaBytes* getWorkingImage() override { return photo; }
    SxImageRgbaBytes* getOriginalImage() override { return photo; }

    LayerManager* getRenderedStack() override { return manager; }
    void showWholeRender (SxRef<SxImageRgbaBytes> result) override
    {
        last = std::move (result);
        view.setImage (last.get());
    }
    void showRegionRender (SxRef<SxImageRgbaBytes> result, const SxRectF* box) override
    {
        last = std::move (result);
        if (last == nullptr || box == nullptr)
            return;
        if (view.getImage() != last.get())
            view.setImage (last.get());
        view.repaintImageRegion (*box);
    }
    void beginBusy (bool) override {}
    void endBusy (bool) override {}
    void threadedRenderFinished() override {}

    LayerManager* manager = nullptr;
    SxImageRgbaBytes* photo = nullptr;
    SxRef<SxImageRgbaBytes> last;
    GenericAppDocument view;
    RenderController controller { *this };
};
} // namespace

static void BM_PaintMouseMoveScheduled (benchmark::State& state)
{
    const int width = (int) state.range (0), height = (int) state.range (1), movesPerFrame = (int) state.range (3);
    const juce::ScopedJuceInitialiser_GUI gui;
    benchcontent::useBuiltContent();
    seedSharedRandom (1);
    seedThreadRandom (1);

    brushstack::RenderingShell stackShell;
    stackShell.photo = makePhotograph (width, height);
    // The application's image scale: the longer side over 1024 (1.32 at 1350 x 900).
    brushstack::FixedScale scale ((float) std::max (width, height) / 1024.0f);
    LayerManager manager;
    manager.callback = &scale;
    const float scaleToWorking = (float) width / 1350.0f;
    const auto layers = brushstack::buildStack (manager, stackShell, { 20, 40, 60.0f * scaleToWorking, 99, 50, 60, 120.0f * scaleToWorking });
    layers.effect->switchEffect (0);
    manager.render (nullptr, false, false);

    ScheduledShell shell; // the stack's shell from here on, in place of the one that built it
    shell.manager = &manager;
    manager.setShell (&shell);
    shell.photo = stackShell.photo.get();
    shell.view.setBounds (0, 0, width, height);
    auto& addon = *layers.top->getAddon();
    addon.paintBrush().size = (float) state.range (2);
    WorkspaceLayerWidgets::install();
    addon.createTools();
    addon.paintBrush().tool = 0;

    benchdrag::DiagonalDrag drag (width, height, addon.paintBrush().size);
    int moves = 0;
    const auto move = [&]
    {
        const auto p = drag.next();
        addon.brushMoved (addon.getPaintTool(), p, p, nullptr, 0);
        // The display frame comes after this many moves.
        if (++moves % movesPerFrame == 0)
            shell.controller.renderPendingNow();
    };
    for (int i = 0; i < 3 * movesPerFrame; ++i)
        move(); // the first moves make the live images and the view's screen image

    const int rendersBefore = shell.controller.getRegionRenderCount();
    const benchdrag::MoveCounters counters;
    for (auto _ : state)
        move();
    counters.report (state);
    state.counters["rendersPerMove"] = benchmark::Counter (
        (double) (shell.controller.getRegionRenderCount() - rendersBefore), benchmark::Counter::kAvgIterations);

    shell.controller.discardPending();
    addon.brushReleased (addon.getPaintTool(), {});
    addon.removeControls();
}
BENCHMARK (BM_PaintMouseMoveScheduled)->ArgNames ({ "w", "h", "brush", "movesPerFrame" })
    ->Args ({ 1350, 900, 250, 1 })->Args ({ 1350, 900, 250, 2 })->Args ({ 1350, 900, 250, 4 })
    ->Args ({ 3000, 2000, 250, 1 })->Args ({ 3000, 2000, 250, 4 })
    ->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true)->UseRealTime();
