#include "app/render/RenderController.h"

#include "app/render/RenderThread.h"
#include "app/render/ThreadedActivityWindow.h"
#include "layers/stack/LayerManager.h"

RenderController::RenderController (Host& h) : host (h) {}

RenderController::~RenderController()
{
    stopTimer();
    pending.reset();
    if (auto* current = RenderThread::getCurrent(); current != nullptr && &current->getOwner() == this)
        RenderThread::finishCurrent();
}

bool RenderController::stackInUseElsewhere()
{
    // A threaded render's completion shows the whole stack anyway; an activity
    // window's worker (a save, a full-size render) may be reading or rendering it.
    return RenderThread::getCurrent() != nullptr || ThreadedActivityWindow::isAnyWorkerRunning();
}

//==============================================================================
bool RenderController::startThreadedRender (const SxRectF& box, bool showIndicator)
{
    // Timers keep firing inside an activity window's modal loop; a render there
    // would run beside the worker that renders or saves the stack.
    if (stackInUseElsewhere())
    {
        noteAskedForWhileThreadRuns();
        return false;
    }

    host.beginBusy (showIndicator);
    if (auto* stack = host.getRenderedStack())
    {
        stack->freeIntermediateImages = false;
        // The worker reads these copies: the panel's widgets go on writing the
        // settings while it runs, and a change then renders again at completion.
        stack->takeRenderSettings();
    }
    askedAgainDuringThreadedRender = false;
    RenderThread::start (*this, box);
    return true;
}

void RenderController::noteAskedForWhileThreadRuns() noexcept
{
    if (RenderThread::getCurrent() != nullptr)
        askedAgainDuringThreadedRender = true;
}

void RenderController::stopThreadedRender()
{
    if (RenderThread::getCurrent() == nullptr)
        return;
    RenderThread::finishCurrent();
    if (auto* stack = host.getRenderedStack())
        stack->settleRenderSettings();
    // Its completion message will change nothing, so the busy state ends here.
    host.endBusy (false);
}

void RenderController::threadedRenderCompleted()
{
    if (auto* stack = host.getRenderedStack())
        stack->settleRenderSettings();
    if (! showThreadedResult())
        renderAllNow();
    host.endBusy (true);
    RenderThread::finishCurrent();
    host.threadedRenderFinished();
}

//==============================================================================
bool RenderController::showThreadedResult()
{
    // The worker's render is the picture a render now would give, unless the
    // stack was asked to render again (a setting moved, a region painted) while
    // it ran, a worker of an activity window had the stack meanwhile, or it
    // rendered only part of the picture. Rendering it again on this thread
    // would repeat the whole stack for the same bytes.
    auto* current = RenderThread::getCurrent();
    auto* stack = host.getRenderedStack();
    if (current == nullptr || stack == nullptr || askedAgainDuringThreadedRender || current->wasDeliveredLate()
        || current->getRenderedStack() != stack)
        return false;

    auto result = current->takeResult();
    const auto& region = current->getRegion();
    if (result == nullptr || region.left > 0.0f || region.top > 0.0f || region.right < (float) (result->width - 1)
        || region.bottom < (float) (result->height - 1))
        return false;

    discardPending();
    host.showWholeRender (std::move (result));
    return true;
}

void RenderController::scheduleRegion (const SxRectF* box, bool flag)
{
    if (host.getRenderedStack() == nullptr || stackInUseElsewhere())
    {
        noteAskedForWhileThreadRuns();
        return;
    }

    const bool whole = box == nullptr || box->isEmpty();
    if (! pending.has_value())
    {
        pending = Pending { whole ? std::nullopt : std::optional<SxRectF> (*box), flag };
        startTimer (frameIntervalMs);
        return;
    }

    pending->flag = pending->flag || flag;
    if (whole)
        pending->box.reset();
    else if (pending->box.has_value())
        pending->box->unionWith (*box);
}

const SxRectF* RenderController::getPendingRegion() const noexcept
{
    return pending.has_value() && pending->box.has_value() ? &*pending->box : nullptr;
}

void RenderController::timerCallback()
{
    renderPendingNow();
}

void RenderController::renderPendingNow()
{
    if (! pending.has_value())
    {
        stopTimer();
        return;
    }
    auto* stack = host.getRenderedStack();
    if (stack == nullptr)
    {
        discardPending();
        return;
    }
    // A threaded render shows the whole stack when it completes, which covers the
    // region; a worker's stack is left alone until it is done (the timer retries).
    if (RenderThread::getCurrent() != nullptr)
    {
        discardPending();
        return;
    }
    if (ThreadedActivityWindow::isAnyWorkerRunning())
        return;

    const auto region = *pending;
    discardPending();
    stack->freeIntermediateImages = false;
    const SxRectF* box = region.box.has_value() ? &*region.box : nullptr;
    ++regionRenders;
    host.showRegionRender (stack->render (box, region.flag, false), box);
}

void RenderController::renderAllNow()
{
    auto* stack = host.getRenderedStack();
    if (stack == nullptr)
        return;
    noteAskedForWhileThreadRuns();
    // The whole picture covers any region still waiting.
    discardPending();
    stack->freeIntermediateImages = false;
    host.showWholeRender (stack->render (nullptr, false, false));
}

void RenderController::discardPending() noexcept
{
    pending.reset();
    stopTimer();
}
