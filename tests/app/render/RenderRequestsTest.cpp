/*
 * Drives the main component's render requests from the message thread and checks when a render
 * starts, is dropped, is shown or has to wait. A request starts a single render thread and turns
 * on a busy guard; both stay until the completion message is handled on the message loop or the
 * render is stopped. Many tests therefore first let the worker finish without running the loop,
 * then act in the gap before the completion arrives. The stroke layer supplies the evidence: the
 * width of its last render, how many renders it made and how many overlapped, with failures and
 * delays switched on by image width. Full-resolution renders must also bring the stack back to
 * working size afterwards, even when they fail.
 */
#include "AppTestHelpers.h"
#include "app/document/JobActivityWindow.h"
#include "app/render/RenderThread.h"
#include "app/render/ThreadedActivityWindow.h"
#include "layers/stack/Layer.h"
#include "layers/stack/StaticImageLayer.h"

#include <atomic>

using apptest::FreshHome;
using apptest::pumpUntil;
using apptest::startedComponent;

namespace
{
/** A layer that copies the image below, records the widths it rendered at and
    keeps one stroke point that follows the document's size like a brush stroke. */
struct StrokeLayer final : Layer
{
    std::unique_ptr<Layer> createInstance() const override { return std::make_unique<StrokeLayer>(); }

    // Scales by the widths alone: going from 200 to 400 turns (10, 20) into (20, 40). The old
    // point is kept so that the way back restores it exactly instead of dividing. There is room
    // for one saved point, so a second resize before the revert would overwrite it.
    void documentResized (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage) override
    {
        saved = point;
        point *= (float) newImage->width / (float) oldImage->width;
    }
    void revertDocumentResize (SxImageRgbaBytes*, SxImageRgbaBytes*) override { point = saved; }

    SxImageRgbaBytes* renderCached (RenderContext& context) override
    {
        needsRenderFlag = false;
        if (context.previous == nullptr)
            return nullptr;
        // An allocation the system refused leaves an image without pixels.
        image = context.previous->width > failAboveWidth ? SxRef<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (0, 0))
                                                         : context.previous->clone();
        // Recorded for a failed image too, so it tells which size the stack was rendered at last,
        // whatever came of it.
        lastWidth = context.previous->width;
        ++renders;
        // Counts the calls running at this moment. The loop below raises the recorded maximum
        // without a lock: if another thread changed it first, the exchange fails, loads the newer
        // value into most and compares again.
        const int now = ++inside;
        for (int most = mostAtOnce.load(); now > most && ! mostAtOnce.compare_exchange_weak (most, now);)
        {
        }
        // Sleeps while this call is still counted in inside, so that a second render started
        // meanwhile raises the maximum to 2.
        if (context.previous->width > slowAboveWidth)
            juce::Thread::sleep (300);
        --inside;
        return image.get();
    }

    juce::Point<float> point { 10.0f, 20.0f }, saved;
    std::atomic<int> renders { 0 }, lastWidth { 0 }, inside { 0 }, mostAtOnce { 0 };
    // Both limits start at 1048576, wider than the images here, so nothing fails or sleeps until a
    // test lowers one.
    int failAboveWidth = 1 << 20, slowAboveWidth = 1 << 20;
};

// Leaves the stack as it is after adding the layer, without rendering it; tests that need a
// picture first call renderAll() themselves.
struct RenderFixture : apptest::MainWindowTest<>
{
    void SetUp() override
    {
        MainWindowTest::SetUp();
        main->setImages (SxRef<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (400, 300)),
                         SxRef<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (200, 150)));
        auto owned = std::make_unique<StrokeLayer>();
        layer = owned.get();
        layer->layerCallback = main;
        main->getLayerManager()->addLayerOnTop (std::move (owned));
    }

    // Runs the message loop for a given time instead of until a condition holds, for a test that
    // has to show that nothing happens.
    static void pumpFor (int ms)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
        while (juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    StrokeLayer* layer = nullptr;
};

struct Job final : ThreadedActivityWindow
{
    explicit Job (int ms) : ThreadedActivityWindow ("Working", 10000), sleepMs (ms) {}
    // The worker's run() belongs to this class and reads sleepMs, so it must have ended before
    // this part of the object is destroyed.
    ~Job() override { waitForWorker(); }
    void run() override { juce::Thread::sleep (sleepMs); }
    int sleepMs;
};

// Calls a function about every 5 ms on the message thread, which needs a running message loop; the
// modal loop of an activity window provides one.
struct Sampler final : juce::Timer
{
    explicit Sampler (std::function<void()> f) : sample (std::move (f)) { startTimer (5); }
    void timerCallback() override { sample(); }
    std::function<void()> sample;
};
} // namespace

// Edges are inclusive, so the whole of 1000 x 600 is (0, 0, 999, 599). The last case marks the
// border: (0, 0, 1, 0) stays as it is, while four zeros mean the whole image.
TEST (RenderRegion, IsTheRequestClampedIntoTheImageWithTheWholeImageForNothingZerosOrTheEmptyBox)
{
    struct Case { const char* what; std::optional<SxRectF> region; SxRectF expected; };
    const Case cases[] = {
        { "no region", std::nullopt, { 0, 0, 999, 599 } },
        { "all zeros", SxRectF (0, 0, 0, 0), { 0, 0, 999, 599 } },
        { "the empty box", SxRectF::emptyBox(), { 0, 0, 999, 599 } },
        { "past both edges", SxRectF (-10, -10, 5000, 5000), { 0, 0, 999, 599 } },
        { "inside", SxRectF (10, 20, 30, 40), { 10, 20, 30, 40 } },
        { "one pixel at the origin", SxRectF (0, 0, 1, 0), { 0, 0, 1, 0 } },
    };
    for (const auto& c : cases)
    {
        const auto r = GenericAppComponent::clampRenderRegion (c.region ? &*c.region : nullptr, 1000, 600);
        EXPECT_EQ (r, c.expected) << c.what;
    }
}

TEST_F (RenderFixture, ARequestRendersOnOneThreadAndItsCompletionShowsTheResultAndClearsTheGuard)
{
    main->requestFullRender();
    auto* thread = RenderThread::getCurrent();
    ASSERT_NE (thread, nullptr);
    EXPECT_TRUE (main->isBusyRendering());
    ASSERT_NE (main->getActivityIndicator(), nullptr);
    EXPECT_TRUE (main->getActivityIndicator()->isCurrentlyModal (false));
    EXPECT_EQ (main->getActivityIndicator()->titleLabel->getText(), "Rendering...");

    // A second request while the first runs is dropped, not queued.
    const auto serial = thread->getSerial();
    const SxRectF box (-10, -10, 5000, 5000);
    // This box would be clamped to the same whole image, so the region cannot tell the two
    // requests apart; the unchanged serial shows that the first thread is still the current one.
    main->requestRender (true, &box);
    EXPECT_EQ (RenderThread::getCurrent()->getSerial(), serial);
    EXPECT_EQ (RenderThread::getCurrent()->getRegion(), SxRectF (0, 0, 199, 149));

    ASSERT_TRUE (pumpUntil ([] { return RenderThread::getCurrent() == nullptr; }));
    EXPECT_FALSE (main->isBusyRendering());
    EXPECT_EQ (main->getActivityIndicator(), nullptr);
    ASSERT_NE (main->getRenderResult(), nullptr);
    // The document shows the result object itself, not a copy of it.
    EXPECT_EQ (main->getDocument()->getImage(), main->getRenderResult());
    // The preview renders the 200 pixel working image, not the 400 pixel one.
    EXPECT_EQ (layer->lastWidth.load(), 200);

    // The guard is clear: the next request starts a new render.
    main->requestFullRender();
    ASSERT_NE (RenderThread::getCurrent(), nullptr);
    EXPECT_NE (RenderThread::getCurrent()->getSerial(), serial);
    ASSERT_TRUE (pumpUntil ([] { return RenderThread::getCurrent() == nullptr; }));
}

TEST_F (RenderFixture, RequestsAreDroppedWhileSuppressedAndWhileAnActivityWorkerRuns)
{
    main->threadedRenderSuppressed = true;
    main->requestFullRender();
    EXPECT_EQ (RenderThread::getCurrent(), nullptr);
    EXPECT_FALSE (main->isBusyRendering());
    main->threadedRenderSuppressed = false;

    // Both flags are only ever raised, so one tick that starts a render or renders a region is
    // enough to fail the test.
    bool started = false, regionRendered = false;
    {
        // Works for 200 ms, time for many 5 ms ticks of the sampler.
        Job job (200);
        Sampler sampler ([&]
        {
            // A timer firing inside the modal loop, as the deferred work does.
            main->requestFullRender();
            started = started || RenderThread::getCurrent() != nullptr;
            // Read on each tick, just before the region is asked for, so only a render made within
            // that call counts.
            const int before = layer->renders;
            const SxRectF box (0, 0, 10, 10);
            main->renderRegion (&box, false);
            regionRendered = regionRendered || layer->renders != before;
        });
        EXPECT_TRUE (job.runThread());
    }
    EXPECT_FALSE (started);
    EXPECT_FALSE (regionRendered);
    EXPECT_FALSE (main->isBusyRendering());
}

TEST_F (RenderFixture, AStaleCompletionMessageChangesNothing)
{
    main->requestFullRender();
    auto* thread = RenderThread::getCurrent();
    ASSERT_NE (thread, nullptr);
    // Ends the worker without delivering messages, so its thread is still the current one when the
    // stale message arrives.
    RenderThread::waitForCurrent();

    // A message from an earlier render, delivered late.
    RenderPreviewCompleteMessage stale (thread->getSerial() - 1);
    stale.messageCallback();
    EXPECT_EQ (RenderThread::getCurrent(), thread);
    EXPECT_TRUE (main->isBusyRendering());
    EXPECT_NE (main->getActivityIndicator(), nullptr);

    // Opening an image stops the render after it posted: its message is stale too.
    main->stopRenderThread();
    EXPECT_EQ (RenderThread::getCurrent(), nullptr);
    EXPECT_FALSE (main->isBusyRendering());
    // A 3 x 3 picture that no render here would produce. If the stopped render's message still had
    // an effect during the pumping, the document would show something else.
    auto marker = SxRef<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (3, 3));
    main->setDocumentImage (marker.get());
    pumpFor (100);
    EXPECT_EQ (main->getDocument()->getImage(), marker.get());
}

TEST_F (RenderFixture, TheScaleFollowsTheBaseLayersImageAndIsOneBeforeAPhotograph)
{
    auto fresh = startedComponent();
    EXPECT_FLOAT_EQ (fresh->getImageScale(), 1.0f);
    fresh->setImages (SxRef<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (4096, 2730)),
                      SxRef<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (2048, 1365)));
    // The scale is the working image's width over 1024, so 2048 / 1024 = 2. The full width of 4096
    // would give 4.
    EXPECT_FLOAT_EQ (fresh->getImageScale(), 2.0f);
    EXPECT_FLOAT_EQ (main->getImageScale(), 200.0f / 1024.0f);
}

TEST_F (RenderFixture, AFullResolutionRenderReturnsTheFullSizeAndLeavesStrokesAndViewAtWorkingSize)
{
    main->renderAll();
    auto* shownBefore = main->getDocument()->getImage();
    ASSERT_NE (shownBefore, nullptr);

    auto result = main->renderHiRes (true);
    ASSERT_NE (result, nullptr);
    EXPECT_EQ (result->width, 400);
    EXPECT_EQ (result->height, 300);
    // A count of one means that neither the document nor the component still holds the full-size
    // picture.
    EXPECT_EQ (result->getReferenceCount(), 1) << "the caller owns the result";

    // Exact equality holds because the stroke goes back to its saved point: at double size it was
    // (20, 40).
    EXPECT_EQ (layer->point, juce::Point<float> (10.0f, 20.0f));
    EXPECT_EQ (layer->lastWidth.load(), 200) << "the stack rendered again at working size";
    auto* base = dynamic_cast<StaticImageLayer*> (main->getLayerManager()->getLayer (0));
    ASSERT_NE (base, nullptr);
    // The base layer must hold the working image again, or later previews would render from the
    // full-size one.
    EXPECT_EQ (base->getPhotograph(), main->getWorkingImage());
    EXPECT_EQ (main->getDocument()->getImage(), main->getRenderResult());
    EXPECT_EQ (main->getDocument()->getImage()->width, 200);
    EXPECT_FALSE (main->isBusyRendering());
    EXPECT_FALSE (main->getLayerManager()->freeIntermediateImages);
    EXPECT_FLOAT_EQ (main->getImageScale(), 200.0f / 1024.0f);
}

TEST_F (RenderFixture, APreviewThatFinishedJustBeforeAFullResolutionRenderNeverRendersBesideIt)
{
    main->requestFullRender();
    auto* thread = RenderThread::getCurrent();
    ASSERT_NE (thread, nullptr);
    // Finished, with its completion message posted but not yet delivered.
    thread->waitForThreadToExit (-1);

    // The full-size render is slow enough for the message loop to deliver it meanwhile.
    layer->slowAboveWidth = 300;
    auto result = main->renderHiRes (true);
    ASSERT_NE (result, nullptr);
    EXPECT_EQ (result->width, 400);
    // One is the least possible once anything has rendered, so this says that no two calls
    // overlapped at any moment.
    EXPECT_EQ (layer->mostAtOnce.load(), 1) << "two renders of one stack at once";
    EXPECT_EQ (RenderThread::getCurrent(), nullptr);
    EXPECT_FALSE (main->isBusyRendering());
    EXPECT_EQ (main->getActivityIndicator(), nullptr);
    EXPECT_EQ (main->getDocument()->getImage(), main->getRenderResult());
    EXPECT_EQ (main->getDocument()->getImage()->width, 200);
}

TEST_F (RenderFixture, ACompletionDeliveredWhileAnActivityWorkerRunsWaitsUntilTheWorkerIsDone)
{
    main->requestFullRender();
    auto* thread = RenderThread::getCurrent();
    ASSERT_NE (thread, nullptr);
    thread->waitForThreadToExit (-1);
    const int rendersBefore = layer->renders.load();

    // A save's worker reads the stack while its modal loop delivers messages.
    int rendersWhileWorking = -1;
    {
        // The function runs on the worker while runThread() keeps delivering messages on this
        // thread. It reads the count after 300 ms, which gives the completion time to arrive while
        // the worker is busy.
        JobActivityWindow job ("Saving...", [&]
        {
            juce::Thread::sleep (300);
            rendersWhileWorking = layer->renders.load() - rendersBefore;
        });
        job.runThread();
    }
    EXPECT_EQ (rendersWhileWorking, 0);
    ASSERT_TRUE (pumpUntil ([] { return RenderThread::getCurrent() == nullptr; }));
    EXPECT_EQ (layer->renders.load() - rendersBefore, 1) << "the result is collected once the worker is done";
    EXPECT_FALSE (main->isBusyRendering());
    EXPECT_EQ (main->getDocument()->getImage(), main->getRenderResult());
}

TEST_F (RenderFixture, AFailedFullResolutionRenderGivesNothingAndStillReturnsToWorkingSize)
{
    main->renderAll();
    // Lies between the two widths: the render at 400 gives an image without pixels, the one at 200
    // still works, so the return to working size can be checked.
    layer->failAboveWidth = 300;
    EXPECT_EQ (main->renderHiRes (true), nullptr);
    EXPECT_EQ (layer->point, juce::Point<float> (10.0f, 20.0f));
    auto* base = dynamic_cast<StaticImageLayer*> (main->getLayerManager()->getLayer (0));
    EXPECT_EQ (base->getPhotograph(), main->getWorkingImage());
    // The last render was at 200, so the stack was rendered again after the failure and not left
    // with its full-size state.
    EXPECT_EQ (layer->lastWidth.load(), 200);
    EXPECT_FALSE (main->isBusyRendering());
}

TEST_F (RenderFixture, StructuralEditsAndShutdownWaitForTheRenderThread)
{
    layer->failAboveWidth = 1 << 20;
    main->requestFullRender();
    ASSERT_NE (RenderThread::getCurrent(), nullptr);
    // Deleting a layer passes the gate, which waits for the worker to finish.
    main->getLayerManager()->deleteLayer (layer);
    // The layer has been deleted from the stack, so the fixture must not keep a pointer to it.
    layer = nullptr;
    // The thread has stopped but is still the current one, because no message loop has run to
    // handle its completion.
    EXPECT_FALSE (RenderThread::getCurrent()->isThreadRunning());
    main->requestFullRender();
    main->prepareShutdown();
    // No messages are delivered after prepareShutdown(), so that call itself has to clear the
    // current thread.
    EXPECT_EQ (RenderThread::getCurrent(), nullptr);
}
