// The render scheduler: the regions asked for within one display frame render
// once, as their union; a stroke's picture rendered that way is byte for byte
// the stack's render from scratch; a settings change made meanwhile is kept;
// what reads the picture flushes first; a component that goes with a render
// waiting leaves nothing behind.
#include "AppTestHelpers.h"
#include "app/render/RenderController.h"
#include "app/render/RenderThread.h"
#include "core/SxPixelHelpers.h"
#include "imaging/SxRandom.h"
#include "layers/paint/CorvellaPaintLayer.h"
#include "layers/stack/Layer.h"
#include "workspace/tools/SxBrushLineTool.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>

using apptest::pumpUntil;

namespace
{
/** A layer that copies the image below and paints the box it is asked to render
    in its colour; it records the boxes and counts its renders. */
struct BoxLayer final : Layer
{
    // A fresh instance starts with the default colour and empty records; nothing is copied from
    // this one.
    std::unique_ptr<Layer> createInstance() const override { return std::make_unique<BoxLayer>(); }

    // The image is cloned from below just when there is none yet or the size changed. Otherwise it
    // is painted over in place, so a pixel outside the box keeps the colour of an earlier render.
    // The tests rely on this to tell a region render from a whole one.
    SxImageRgbaBytes* renderCached (RenderContext& context) override
    {
        needsRenderFlag = false;
        if (context.previous == nullptr)
            return nullptr;
        const auto* below = context.previous;
        if (image == nullptr || image->width != below->width || image->height != below->height)
            image = below->clone();
        auto box = context.box;
        // Box edges are inclusive, as the <= in both loops shows: the whole of a 200 x 150 image
        // is (0, 0, 199, 149). Without the clip a box reaching past the image would write outside
        // its lines.
        box.clipTo (SxRectF::wholeImage (below->width, below->height));
        for (int y = (int) box.top; y <= (int) box.bottom; ++y)
            for (int x = (int) box.left; x <= (int) box.right; ++x)
                image->getLineWords (y)[x] = colour.load();
        {
            // The render may run on the render thread while a test reads the list. The box is
            // stored as it was passed in, before clipping, so the tests compare what the scheduler
            // asked for.
            const std::lock_guard<std::mutex> guard (lock);
            boxes.push_back (context.box);
        }
        // Counted after the pixels and the box are written. A call with nothing below returns
        // earlier and is not counted.
        ++renders;
        return image.get();
    }

    // Returns a copy made under the lock, so the caller can go on using it while another render
    // adds a box. Calling back() on it needs at least one render before.
    std::vector<SxRectF> renderedBoxes()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return boxes;
    }

    // Atomic because tests set it from the message thread while a render thread may be reading it
    // for each pixel.
    std::atomic<juce::uint32> colour { makeSxColour (255, 10, 20, 30) };
    std::atomic<int> renders { 0 };
    std::mutex lock;
    std::vector<SxRectF> boxes;
};

// Gives each test a stack that has been rendered once, with no region waiting and no render
// thread, so that whatever renders afterwards comes from the test itself.
struct Scheduler : apptest::MainWindowTest<>
{
    void SetUp() override
    {
        // A fatal failure inside a called function ends that function alone; this macro ends this
        // one too, before main is used.
        ASSERT_NO_FATAL_FAILURE (MainWindowTest::SetUp());
        // The first image is the full-size one, the second the working size. The boxes and pixels
        // named in the tests are in the 200 x 150 working picture.
        main->setImages (SxRef<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (400, 300)),
                         SxRef<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (200, 150)));
        auto made = std::make_unique<BoxLayer>();
        // The raw pointer is taken before the move; the layer manager owns the layer from then on.
        layer = made.get();
        layer->layerCallback = main;
        main->getLayerManager()->addLayerOnTop (std::move (made));
        // Adding the layer may itself start a render, so it has to finish before renderAll() sets
        // the starting picture.
        ASSERT_TRUE (pumpUntil ([this] { return settled(); }));
        main->renderAll();
    }

    RenderController& controller() { return main->getRenderController(); }
    // Both halves are needed: a region can wait with no thread running, and a thread can run with
    // no region waiting.
    bool settled() { return ! controller().hasPendingRegion() && RenderThread::getCurrent() == nullptr; }

    BoxLayer* layer = nullptr;
};

// Reads the document's image, the one on show, and not the layer's own, so a render that was made
// but not shown fails the test.
juce::uint32 pixelShown (GenericAppComponent& main, int x, int y)
{
    return main.getDocument()->getImage()->getLineWords (y)[x];
}
} // namespace

TEST_F (Scheduler, RegionsAskedForWithinOneFrameRenderOnceAsTheirUnionOnTheNextFrame)
{
    // The setup has rendered already, so the tests compare differences and not totals.
    const int before = layer->renders;
    const int regionRendersBefore = controller().getRegionRenderCount();
    // The union takes the smallest left and top and the largest right and bottom: left 5 from the
    // third dab, top 10 from the first, right 50 from the second, bottom 60 from the third.
    const SxRectF dabs[] = { { 10, 10, 30, 30 }, { 25, 20, 50, 40 }, { 5, 35, 12, 60 } };
    for (const auto& dab : dabs)
        main->renderRegion (&dab, false);

    EXPECT_EQ (layer->renders.load(), before) << "nothing renders before the frame";
    ASSERT_TRUE (controller().hasPendingRegion());
    // A null pending region while hasPendingRegion() is true means the whole image, so this check
    // also guards the dereference below.
    ASSERT_NE (controller().getPendingRegion(), nullptr);
    EXPECT_EQ (*controller().getPendingRegion(), SxRectF (5, 10, 50, 60));

    ASSERT_TRUE (pumpUntil ([this] { return ! controller().hasPendingRegion(); }));
    EXPECT_EQ (layer->renders.load(), before + 1);
    EXPECT_EQ (controller().getRegionRenderCount(), regionRendersBefore + 1);
    // The layer must get the union itself, not one of the dabs or the whole image.
    EXPECT_EQ (layer->renderedBoxes().back(), SxRectF (5, 10, 50, 60));
    EXPECT_EQ (main->getDocument()->getImage(), main->getRenderResult());

    // Nothing more renders on later frames.
    apptest::pumpUntil ([] { return false; }, 100);
    EXPECT_EQ (layer->renders.load(), before + 1);
}

TEST_F (Scheduler, ARegionForTheWholeImageMakesTheWholeImagePending)
{
    // An empty optional is passed on as a null pointer; the other two cases are real boxes that
    // must be taken to mean the whole image as well.
    struct Case { const char* what; std::optional<SxRectF> second; };
    const Case cases[] = { { "null", std::nullopt }, { "the empty box", SxRectF::emptyBox() }, { "all zeros", SxRectF (0, 0, 0, 0) } };
    for (const auto& c : cases)
    {
        // A small box is already waiting when the whole image is asked for, so the case also shows
        // that the larger request replaces it.
        const SxRectF dab (10, 10, 20, 20);
        main->renderRegion (&dab, false);
        main->renderRegion (c.second ? &*c.second : nullptr, true);
        ASSERT_TRUE (controller().hasPendingRegion()) << c.what;
        EXPECT_EQ (controller().getPendingRegion(), nullptr) << c.what;
        // A small box joined to the whole image must not shrink it back to that box.
        main->renderRegion (&dab, false);
        EXPECT_EQ (controller().getPendingRegion(), nullptr) << c.what << ": stays whole";
        // Renders at once on this thread, with no message loop, which leaves nothing waiting for
        // the next pass of the loop.
        main->renderPendingNow();
        EXPECT_FALSE (controller().hasPendingRegion()) << c.what;
        EXPECT_EQ (layer->renderedBoxes().back(), SxRectF::wholeImage (200, 150)) << c.what;
    }
}

TEST_F (Scheduler, ASettingsChangeWhileARegionWaitsIsShownWhenTheRendersSettle)
{
    const SxRectF dab (10, 10, 20, 20);
    main->renderRegion (&dab, false);
    ASSERT_TRUE (controller().hasPendingRegion());

    // The layer's setting changes and it asks for a render, as a slider does.
    const auto changed = makeSxColour (255, 200, 100, 50);
    layer->colour = changed;
    main->getLayerManager()->invalidateFrom (layer, false);
    main->requestRender (true, nullptr);
    // The thread exists as soon as requestRender() returns. No messages have been delivered since,
    // so the busy state still holds here however fast the worker is.
    ASSERT_NE (RenderThread::getCurrent(), nullptr);
    EXPECT_TRUE (main->isBusyRendering());

    ASSERT_TRUE (pumpUntil ([this] { return settled(); }));
    EXPECT_FALSE (main->isBusyRendering());
    EXPECT_EQ (main->getDocument()->getImage(), main->getRenderResult());
    // The first point lies inside the waiting dab, the other two outside it. Had the dab alone
    // been rendered, those two would still show the old colour.
    for (const auto& at : { juce::Point<int> (15, 15), juce::Point<int> (150, 100), juce::Point<int> (0, 149) })
        EXPECT_EQ (pixelShown (*main, at.x, at.y), changed) << at.toString();

    // The other order: a region asked for while the threaded render runs waits for nothing
    // and the render's completion shows it.
    layer->colour = makeSxColour (255, 1, 2, 3);
    main->getLayerManager()->invalidateFrom (layer, false);
    main->requestRender (true, nullptr);
    main->renderRegion (&dab, false);
    ASSERT_TRUE (pumpUntil ([this] { return settled(); }));
    EXPECT_EQ (pixelShown (*main, 15, 15), makeSxColour (255, 1, 2, 3));
    // This point is outside the dab, so the threaded render's whole picture has to be on show and
    // not just the region asked for later.
    EXPECT_EQ (pixelShown (*main, 150, 100), makeSxColour (255, 1, 2, 3));
}

TEST_F (Scheduler, ASettingsChangeRendersTheStackOnceAndShowsTheThreadsOwnRender)
{
    // Nothing asked for another render while the thread ran: its result is shown
    // as it is, without rendering the stack again on the message thread.
    for (const auto colour : { makeSxColour (255, 40, 50, 60), makeSxColour (255, 70, 80, 90) })
    {
        // Read anew on each pass, so the comparison render at the end of the previous pass does
        // not count.
        const int before = layer->renders;
        layer->colour = colour;
        main->getLayerManager()->invalidateFrom (layer, false);
        main->requestRender (true, nullptr);
        ASSERT_TRUE (pumpUntil ([this] { return settled(); }));
        // One render is the thread's own. A completion that rendered the stack again would make it
        // two.
        EXPECT_EQ (layer->renders.load(), before + 1);
        EXPECT_FALSE (main->isBusyRendering());
        EXPECT_EQ (main->getDocument()->getImage(), main->getRenderResult());
        EXPECT_EQ (pixelShown (*main, 150, 100), colour);

        // The shown picture is the one the stack renders now.
        const auto again = main->getLayerManager()->render (nullptr, false, true);
        ASSERT_NE (again, nullptr);
        // Compared line by line, four bytes to a pixel, so alpha counts too and nothing is assumed
        // about how one line follows another in memory.
        for (int y = 0; y < again->height; ++y)
            ASSERT_EQ (std::memcmp (again->getLine (y), main->getDocument()->getImage()->getLine (y), (size_t) again->width * 4), 0) << y;
    }
}

TEST_F (Scheduler, ARenderAskedForWhileTheThreadRunsIsRenderedAgainOnCompletion)
{
    // The same late change is announced in two ways, by a full request and by a region; both must
    // end in a new render of the whole picture.
    struct Case { const char* what; bool region; };
    for (const auto& c : { Case { "a settings change", false }, Case { "a painted region", true } })
    {
        // The layer changes after the worker has rendered, as a slider moved meanwhile would.
        layer->colour = makeSxColour (255, 1, 1, 1);
        main->getLayerManager()->invalidateFrom (layer, false);
        main->requestRender (true, nullptr);
        ASSERT_NE (RenderThread::getCurrent(), nullptr) << c.what;
        // Waits for the worker without running the message loop. Its picture in the old colour is
        // finished, but the completion has not been handled, so the next change falls between the
        // two.
        RenderThread::waitForCurrent();
        // The green value differs between the passes, 7 and then 8, so the second cannot succeed
        // on the picture left by the first.
        const auto later = makeSxColour (255, 9, c.region ? 8 : 7, 6);
        layer->colour = later;
        main->getLayerManager()->invalidateFrom (layer, false);
        // Covers (150, 100) but not (5, 5). In the region case the second point shows whether more
        // than the dab was rendered again.
        const SxRectF dab (140, 90, 160, 110);
        if (c.region)
            main->renderRegion (&dab, false);
        else
            main->requestRender (true, nullptr);

        ASSERT_TRUE (pumpUntil ([this] { return settled(); })) << c.what;
        EXPECT_EQ (pixelShown (*main, 150, 100), later) << c.what;
        EXPECT_EQ (pixelShown (*main, 5, 5), later) << c.what << ": the whole picture";
    }
}

TEST_F (Scheduler, WhatReadsThePictureRendersTheWaitingRegionFirst)
{
    const SxRectF dab (40, 40, 60, 60);
    const auto next = makeSxColour (255, 90, 80, 70);

    // Stopping renders (before a save, a hand-over or a new picture).
    layer->colour = next;
    main->renderRegion (&dab, false);
    // No message loop runs between the request and the checks, so the region can only have been
    // rendered by this call.
    main->stopRenderThread();
    EXPECT_FALSE (controller().hasPendingRegion());
    EXPECT_EQ (pixelShown (*main, 50, 50), next);

    // The full-resolution render (saving, batch runs, the hand-over back).
    const auto last = makeSxColour (255, 7, 8, 9);
    layer->colour = last;
    main->renderRegion (&dab, false);
    // Read after the region was asked for, so the count covers whatever renderHiRes() renders, at
    // either size.
    const int before = layer->renders;
    auto full = main->renderHiRes (true);
    ASSERT_NE (full, nullptr);
    EXPECT_FALSE (controller().hasPendingRegion());
    EXPECT_GT (layer->renders.load(), before);
    // The full picture is twice the working size, so (100, 100) here is (50, 50) there, the middle
    // of the dab. The next check reads that point in the working picture.
    EXPECT_EQ (full->getLineWords (100)[100], last);
    EXPECT_EQ (pixelShown (*main, 50, 50), last);
}

// Uses no fixture because the window has to be destroyed in the middle of the test, and it must
// start anew for each case.
TEST (RenderSchedulerLifetime, AComponentThatGoesWithARenderWaitingLeavesNothingBehind)
{
    // Declared before the windows, so it is destroyed after them.
    apptest::FreshHome home;
    for (const bool threaded : { false, true })
    {
        auto window = std::make_unique<QeltMainWindow> (apptest::startedComponent());
        auto* main = dynamic_cast<GenericAppComponent*> (window->getMainComponent());
        ASSERT_NE (main, nullptr);
        main->setImages (SxRef<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (400, 300)),
                         SxRef<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (200, 150)));
        main->renderAll();
        const SxRectF dab (1, 1, 30, 30);
        main->renderRegion (&dab, false);
        if (threaded)
            main->requestFullRender();
        // A full request may take over the waiting region, so a pending region is required just in
        // the case without a thread.
        ASSERT_TRUE (main->getRenderController().hasPendingRegion() || threaded);
        // Destroys the component with the window, which leaves main dangling; the lines after this
        // use static functions alone.
        window.reset();
        // Checked before any message is delivered, so the destruction itself must have ended the
        // thread.
        EXPECT_EQ (RenderThread::getCurrent(), nullptr) << threaded;
        // The frame timer and any completion message find nothing to do.
        apptest::pumpUntil ([] { return false; }, 80);
    }
}

namespace
{
// The fixed seed gives the same pixels for the same size on every call. The stroke test depends on
// it when it compares a painted picture with a photograph made separately.
SxRef<SxImageRgbaBytes> makePhotograph (int width, int height)
{
    auto photo = makeSxRef<SxImageRgbaBytes> (width, height);
    juce::Random noise (5);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // At 240 x 160 the top left pixel is 30 plus noise of 0 to 24, so 30 to 54; the bottom
            // right one is 30 + 398 * 160 / 400 = 189 plus noise, so at most 213. The limits do
            // not cut anything at this size.
            const auto grey = (juce::uint8) juce::jlimit (0, 255, 30 + (x + y) * 160 / (width + height) + noise.nextInt (25));
            photo->getLineWords (y)[x] = makeSxColour (255, grey, grey, grey);
        }
    return photo;
}

// Chooses when waiting regions are rendered: after each dab, whenever the message loop runs
// between groups of dabs, or once when both drags are over.
enum class Flush { everyDab, betweenMouseEvents, atTheEnd };

// Both pictures are null when the window or its layers could not be set up, so callers check them
// before use.
struct Painted
{
    SxRef<SxImageRgbaBytes> shown, rendersAgain;
    int dabs = 0, regionRenders = 0;
};

/** Paints two drags on a paint layer (under a layer of another type when above
    names its prototype) in a fresh window, flushing the scheduler as asked;
    gives the picture shown, and the stack's render of it from scratch. */
Painted paintedPicture (Flush flush, int above)
{
    apptest::FreshHome home;
    auto window = std::make_unique<QeltMainWindow> (apptest::startedComponent());
    auto* main = dynamic_cast<GenericAppComponent*> (window->getMainComponent());
    if (main == nullptr)
        return {};
    // Both generators are seeded before anything is painted, so that two calls with different
    // flushing can be compared pixel by pixel.
    seedSharedRandom (17);
    seedThreadRandom (17);
    auto photo = makePhotograph (240, 160);
    // The full and working images have the same size here but separate pixels.
    main->setImages (photo, photo->clone());
    const auto& prototypes = main->getLayerGroups()[0].prototypes;
    auto* paint = dynamic_cast<CorvellaPaintLayer*> (main->addLayerFromPrototype (prototypes[0], false));
    if (paint == nullptr || (above >= 0 && main->addLayerFromPrototype (prototypes[(size_t) above], false) == nullptr))
        return {};
    // The layer above was added last, so the paint layer is selected explicitly before its tools
    // are made.
    main->getLayerManager()->selectLayer (paint, true);
    paint->getAddon()->createTools();
    main->renderAll();
    const auto settled = [main] { return RenderThread::getCurrent() == nullptr && ! main->getRenderController().hasPendingRegion(); };
    pumpUntil (settled);

    auto& brush = main->getLayerManager()->getBrushSettings();
    brush.paint.size = 23.0f;
    brush.paint.opacity = 0.8f;
    brush.paint.tool = 0;
    auto& addon = *paint->getAddon();
    // A cast to a reference throws if the tool chosen above is of another type, instead of going
    // on with a null pointer.
    auto& tool = dynamic_cast<SxBrushLineTool&> (*addon.getPaintTool());
    addon.brushColour = makeSxColour (255, 210, 70, 40);

    Painted painted;
    // Read once everything has settled, so it leaves out the renders made while setting up.
    const int rendersBefore = main->getRenderController().getRegionRenderCount();
    // Calls the tool's callback directly with 30 points, the first with itself as the previous
    // point. The first drag runs from (20, 20) to (194, 121.5), the second from (200, 30) to (55,
    // 146), both inside the 240 x 160 picture.
    const auto drag = [&] (juce::Point<float> from, juce::Point<float> step)
    {
        auto previous = from;
        for (int i = 0; i < 30; ++i)
        {
            const auto point = from + step * (float) i;
            tool.lineCallback->brushMoved (&tool, point, previous, nullptr, 0);
            ++painted.dabs;
            previous = point;
            if (flush == Flush::everyDab)
                main->renderPendingNow();
            else if (flush == Flush::betweenMouseEvents && i % 3 == 2)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }
        tool.lineCallback->brushReleased (&tool, {});
        // Renders whatever the release left waiting. The expected count of one render per dab
        // holds only if the release adds no region render of its own.
        if (flush == Flush::everyDab)
            main->renderPendingNow();
    };
    drag ({ 20.0f, 20.0f }, { 6.0f, 3.5f });
    drag ({ 200.0f, 30.0f }, { -5.0f, 4.0f });
    if (flush == Flush::atTheEnd)
        main->renderPendingNow();
    pumpUntil (settled);
    painted.regionRenders = main->getRenderController().getRegionRenderCount() - rendersBefore;

    // Copied before the stack renders again, so that render cannot change the picture it is
    // compared with.
    if (auto* image = main->getDocument()->getImage())
        painted.shown = image->clone();
    // Marks every layer, so the comparison picture does not reuse an image cached during the
    // drags.
    main->getLayerManager()->markAllNeedRender();
    painted.rendersAgain = main->getLayerManager()->render (nullptr, false, true);
    for (auto* layer : main->getLayerManager()->getLayers())
        layer->removeControls();
    return painted;
}

// Gives -1 for different sizes, which fails both a check for zero and a check for more than some
// number.
int differingPixels (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    if (a.width != b.width || a.height != b.height)
        return -1;
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            n += a.getLineWords (y)[x] != b.getLineWords (y)[x] ? 1 : 0;
    return n;
}
} // namespace

TEST (RenderSchedulerStrokes, TheStrokesRenderedOnceAfterTheDragsAreByteForByteTheStacksRenderFromScratch)
{
    const auto photo = makePhotograph (240, 160);
    struct Case { const char* what; int above; };
    for (const auto& c : { Case { "the paint layer alone", -1 }, Case { "under another layer", 2 } })
    {
        const auto painted = paintedPicture (Flush::atTheEnd, c.above);
        ASSERT_NE (painted.shown, nullptr) << c.what;
        ASSERT_NE (painted.rendersAgain, nullptr) << c.what;
        // Guards against an empty success: if the drags painted nothing, the two renders would
        // agree as well.
        EXPECT_GT (differingPixels (*painted.shown, *photo), 500) << c.what << ": the drags painted";
        EXPECT_EQ (differingPixels (*painted.shown, *painted.rendersAgain), 0) << c.what;
        EXPECT_EQ (painted.regionRenders, 1) << c.what << ": 60 dabs, one render";
    }
}

TEST (RenderSchedulerStrokes, ADragWithTheMessageLoopRunningRendersFewerTimesThanItHasDabs)
{
    const auto paced = paintedPicture (Flush::betweenMouseEvents, 2);
    const auto everyDab = paintedPicture (Flush::everyDab, 2);
    ASSERT_NE (paced.shown, nullptr);
    ASSERT_NE (everyDab.shown, nullptr);
    EXPECT_EQ (everyDab.regionRenders, everyDab.dabs) << "each dab on its own";
    EXPECT_GT (paced.regionRenders, 0);
    // The loop runs after every third dab, 20 times for 60 dabs; with two to spare the limit is
    // 22.
    EXPECT_LE (paced.regionRenders, paced.dabs / 3 + 2);
    // Both show the strokes; the saved picture, rendered from scratch, is the same either way.
    EXPECT_EQ (differingPixels (*paced.rendersAgain, *everyDab.rendersAgain), 0);
}
