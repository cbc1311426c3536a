/*
 * Renders the stack at full size on a worker thread, then returns it to working size. The
 * constructor copies the brush and render settings on the message thread, run() works from those
 * copies, and the destructor settles the settings once the worker has ended.
 */
#include "app/render/RenderHiResActivityThread.h"

#include "layers/stack/LayerManager.h"
#include "layers/stack/StaticImageLayer.h"
#include "platform/CrashHandler.h"

namespace
{
RenderHiResActivityThread* runningHiRes = nullptr;
} // namespace

RenderHiResActivityThread::RenderHiResActivityThread (LayerManager& m, StaticImageLayer& b, SxImageRgbaBytes& w,
                                                      bool again)
    : ThreadedActivityWindow ("Rendering...", stopTimeout),
      manager (m), base (b), working (SxRef<SxImageRgbaBytes>::share (&w)), rerenderAfter (again),
      brush (m.getBrushSettings())
{
    runningHiRes = this;
    // Both renders of the worker read these copies, never the settings the
    // message thread owns.
    manager.takeRenderSettings();
}

RenderHiResActivityThread::~RenderHiResActivityThread()
{
    // The base destructor waits too, but only after this class's members are gone, and run() may
    // still be using them.
    waitForWorker();
    manager.settleRenderSettings();
    if (runningHiRes == this)
        runningHiRes = nullptr;
}

RenderHiResActivityThread* RenderHiResActivityThread::getRunning() noexcept { return runningHiRes; }

void RenderHiResActivityThread::run()
{
    const platform::CrashHandler::ThreadStack crashStack;
    manager.setRenderBrush (brush);
    auto full = manager.render (nullptr, false, true);
    // An image without pixels is dropped, so takeResult() gives null for it just as for a failed
    // render.
    if (full != nullptr && full->hasPixels())
        result = std::move (full);

    // Back to working size whether or not the full render succeeded.
    manager.revertDocumentResize (working.get(), base.getPhotograph());
    if (rerenderAfter)
    {
        manager.freeIntermediateImages = false;
        base.setPhotograph (working.get());
        manager.setRenderBrush (brush);
        manager.reuseRenderSettings();
        workingRender = manager.render (nullptr, false, false);
    }
}
