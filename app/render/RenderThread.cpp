#include "app/render/RenderThread.h"

#include "app/render/RenderController.h"
#include "app/render/ThreadedActivityWindow.h"
#include "layers/stack/LayerManager.h"
#include "platform/CrashHandler.h"

namespace
{
// A completion that arrives while an activity window's worker still uses the
// stack looks again about a frame later.
constexpr int completionRetryMs = 20;

// Message thread only.
std::unique_ptr<RenderThread> currentRender;
juce::uint64 lastSerial = 0;
} // namespace

RenderThread::RenderThread (RenderController& o, const SxRectF& r, juce::uint64 s)
    : juce::Thread (threadName), owner (o), region (r), serial (s)
{
    if (auto* manager = owner.getStack())
        brush = manager->getBrushSettings();
}

RenderThread::~RenderThread()
{
    // Never killed: the layers it renders stay consistent only if it finishes.
    waitForThreadToExit (-1);
}

RenderThread* RenderThread::start (RenderController& owner, const SxRectF& region)
{
    jassert (currentRender == nullptr);
    currentRender.reset (new RenderThread (owner, region, ++lastSerial));
    currentRender->startThread();
    return currentRender.get();
}

RenderThread* RenderThread::getCurrent() noexcept { return currentRender.get(); }

void RenderThread::waitForCurrent()
{
    if (currentRender != nullptr)
        currentRender->waitForThreadToExit (-1);
}

void RenderThread::finishCurrent()
{
    waitForCurrent();
    currentRender.reset();
}

void RenderThread::run()
{
    const platform::CrashHandler::ThreadStack crashStack;
    // The layers' caches now hold the new state; the result is kept for the
    // completion, which shows it when nothing asked for another render meanwhile.
    if (auto* manager = owner.getStack())
    {
        manager->setRenderBrush (brush);
        result = manager->render (&region, false, false);
        renderedStack = manager;
    }
    (new RenderPreviewCompleteMessage (serial))->post();
}

void RenderPreviewCompleteMessage::messageCallback()
{
    if (currentRender == nullptr || currentRender->getSerial() != serial)
        return;
    // An activity window's worker (a save, a full-size render) may be reading or
    // rendering the stack while its modal loop delivers this: the stack is
    // rendered here only once that worker is done.
    if (ThreadedActivityWindow::isAnyWorkerRunning())
    {
        currentRender->deliveredLate = true;
        juce::Timer::callAfterDelay (completionRetryMs, [s = serial] { (new RenderPreviewCompleteMessage (s))->post(); });
        return;
    }
    currentRender->getOwner().threadedRenderCompleted();
}
