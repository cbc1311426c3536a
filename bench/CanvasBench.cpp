#include "core/SxPixelHelpers.h"
#include "workspace/tools/SxBrushLineTool.h"
#include "layers/stack/LayerShell.h"
#include "workspace/view/GenericAppDocument.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

// The document view's share of one drag event of the line brush: the stepping,
// the step reports, and the copy of a 256 x 256 box of the shown image into the
// display image (the view is not on screen, so the flush to the window is not
// timed). Views of 1350 x 900 and 3000 x 2000 image pixels. The "allocs/event"
// counter must read 0 once sizes are stable.

namespace
{
std::atomic<bool> countingAllocations { false };
std::atomic<long> allocations { 0 };
} // namespace

void* operator new (std::size_t size)
{
    if (countingAllocations.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }

namespace
{
constexpr float boxSide = 256.0f;

struct BenchHost final : LayerShell, SxBrushLineToolCallback
{
    int getMaxLayerCount() const override { return -1; }
    bool showsRenderIndicator() const override { return false; }
    juce::Component* getControlContainer() override { return nullptr; }
    void forgetTool (SxTool*) override {}
    bool isHostMode (int) const override { return false; }
    void renderRegion (const SxRectF*, bool) override
    {
        // The region render itself belongs to the layers; the view's part is the copy.
        view->repaintImageRegion (box);
    }
    void setActiveTool (SxTool*, bool) override {}
    void brushMoved (SxTool*, juce::Point<float>, juce::Point<float>, SxBrush*, int) override { ++steps; }

    GenericAppDocument* view = nullptr;
    SxRectF box;
    long steps = 0;
};

void dragEvents (benchmark::State& state, int width, int height)
{
    juce::ScopedJuceInitialiser_GUI gui;
    BenchHost host;

    {
        GenericAppDocument view (&host);
        view.setSize (1200, 800);
        auto image = makeSxRef<SxImageRgbaBytes> (width, height);
        juce::Random random (7);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image->setPixel ((juce::uint32) random.nextInt() | 0xffu, x, y);
        view.setImage (image.get());
        view.fitInWindow (false);

        host.view = &view;
        SxBrushLineTool tool ("brushOnTool", {}, {}, {}, 0);
        tool.lineCallback = &host;
        tool.setBrushSize (60.0f);
        tool.document = &view;
        view.currentTool = &tool;
        tool.setActive (true);

        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto at = [&] (float x, float y)
        {
            const auto now = juce::Time::getCurrentTime();
            return juce::MouseEvent (source, { x, y }, juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0, 0, &view,
                                     &view, now, { 100.0f, 100.0f }, now, 1, true);
        };
        // Events are made up front: a real event arrives ready-made.
        std::vector<juce::MouseEvent> events;
        for (int i = 0; i < 64; ++i)
            events.push_back (at (100.0f + (float) (i % 2) * 100.0f + (float) i, 100.0f + (float) (i % 8) * 12.0f));

        view.mouseDown (at (100.0f, 100.0f));
        const float cx = (float) width * 0.5f, cy = (float) height * 0.5f;
        host.box = { cx - boxSide * 0.5f, cy - boxSide * 0.5f, cx + boxSide * 0.5f - 1.0f, cy + boxSide * 0.5f - 1.0f };
        view.mouseDrag (events[1]); // untimed first call: first touch of the display pages

        size_t next = 0;
        long events_ = 0;
        allocations = 0;
        countingAllocations = true;
        for (auto _ : state)
        {
            view.mouseDrag (events[next]);
            next = (next + 1) % events.size();
            ++events_;
        }
        countingAllocations = false;

        state.counters["allocs/event"] = events_ > 0 ? (double) allocations.load() / (double) events_ : 0.0;
        state.counters["steps/event"] = events_ > 0 ? (double) host.steps / (double) events_ : 0.0;
        view.mouseUp (at (100.0f, 100.0f));
        tool.setActive (false);
    }

}
} // namespace

static void BM_DragEvent_1350x900 (benchmark::State& state) { dragEvents (state, 1350, 900); }
static void BM_DragEvent_3000x2000 (benchmark::State& state) { dragEvents (state, 3000, 2000); }

BENCHMARK (BM_DragEvent_1350x900)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (BM_DragEvent_3000x2000)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);
