// The main component's render requests, synchronous renders, the busy panel's
// use and the full-resolution render (declared in GenericAppComponent.h); the
// RenderController schedules them and sees this component through RenderSide.
#include "app/GenericAppComponent.h"

#include "app/render/RenderController.h"
#include "app/render/RenderHiResActivityThread.h"
#include "app/render/RenderThread.h"
#include "app/render/ThreadedActivityWindow.h"
#include "app/styles/MainComponentStyles.h"
#include "core/SxImageMemory.h"
#include "imaging/SxCompositing.h"
#include "layers/stack/StaticImageLayer.h"

namespace
{
constexpr float scaleUnit = 1024.0f; // the image size the layers' pixel settings refer to

StaticImageLayer* baseLayerOf (LayerManager* manager)
{
    return manager != nullptr ? dynamic_cast<StaticImageLayer*> (manager->getLayer (0)) : nullptr;
}

void waitUnlessSelf (juce::Thread* thread)
{
    if (thread != nullptr && juce::Thread::getCurrentThread() != thread)
        thread->waitForThreadToExit (-1);
}
} // namespace

SxRectF GenericAppComponent::clampRenderRegion (const SxRectF* region, int width, int height)
{
    auto r = region != nullptr ? *region : SxRectF();
    r.clipTo (SxRectF::wholeImage (width, height));
    return r;
}

void GenericAppComponent::waitForStackRenders()
{
    if (auto* current = RenderThread::getCurrent())
        waitUnlessSelf (current);
    if (auto* hiRes = RenderHiResActivityThread::getRunning())
        waitUnlessSelf (hiRes);
}

void GenericAppComponent::stopRenderThread()
{
    renderController.stopThreadedRender();
    // What comes next (a save, a hand-over, a new picture) starts from the picture as shown.
    renderController.renderPendingNow();
}

void GenericAppComponent::prepareShutdown()
{
    // The stack must outlive every thread that renders it.
    renderController.discardPending();
    waitForStackRenders();
    renderController.stopThreadedRender();
}

void GenericAppComponent::renderPendingNow()
{
    renderController.renderPendingNow();
}

//==============================================================================
LayerManager* GenericAppComponent::RenderSide::getRenderedStack()
{
    return component.layerManager.get();
}

void GenericAppComponent::RenderSide::showWholeRender (SxRef<SxImageRgbaBytes> result)
{
    auto& c = component;
    c.renderResult = std::move (result);
    if (c.renderResult != nullptr && c.reappliesHostSelection())
        restoreSourceThroughMask (*c.renderResult, *c.workingImage, *c.workingMask);
    c.setDocumentImage (c.renderResult.get());
}

void GenericAppComponent::RenderSide::showRegionRender (SxRef<SxImageRgbaBytes> result, const SxRectF* region)
{
    auto& c = component;
    c.renderResult = std::move (result);
    if (c.renderResult == nullptr)
        return;
    const auto box = clampRenderRegion (region, c.renderResult->width, c.renderResult->height);
    if (c.reappliesHostSelection())
        restoreSourceThroughMask (*c.renderResult, *c.workingImage, *c.workingMask, &box);
    if (c.document != nullptr)
        c.document->repaintImageRegion (box);
}

void GenericAppComponent::RenderSide::beginBusy (bool showIndicator)
{
    auto& c = component;
    c.busyRendering = true;
    c.repaintDocument();

    const bool showIt = c.shouldShowRenderIndicator();
    c.showActivityIndicator ("Rendering...", true, showIt && showIndicator);
    if (c.activityIndicator != nullptr && ! c.activityIndicator->isCurrentlyModal (false))
    {
        if (showIt)
            c.showOverlay (c.activityIndicator.get(), true);
        else
            c.activityIndicator->enterModalState (false, nullptr, false);
    }
}

void GenericAppComponent::RenderSide::endBusy (bool renderCompleted)
{
    auto& c = component;
    if (renderCompleted || c.activityIndicator != nullptr)
    {
        c.hideOverlay (c.activityIndicator.get());
        c.hideActivityIndicator();
    }
    c.busyRendering = false;
}

void GenericAppComponent::RenderSide::threadedRenderFinished()
{
    component.onRenderFinished();
}

//==============================================================================
float GenericAppComponent::getImageScale()
{
    if (originalImage == nullptr)
        return 1.0f;
    if (auto* base = baseLayerOf (layerManager.get()))
        if (const auto* image = base->getPhotograph())
            return (float) juce::jmax (image->width, image->height) / scaleUnit;
    return 1.0f;
}

bool GenericAppComponent::shouldShowRenderIndicator()
{
    if (! indicatorSuppressedOnce)
        return true;
    indicatorSuppressedOnce = false;
    return false;
}

void GenericAppComponent::requestAutoRender (bool showIndicator, const SxRectF* region)
{
    const bool manual = settings != nullptr && settings->getUserSettings().getBoolValue ("manualRedraw", false);
    if (manual && offersManualRedraw() && isTouchInterface())
        return;
    requestRender (showIndicator, region);
}

void GenericAppComponent::requestFullRender()
{
    requestRender (true, nullptr);
}

void GenericAppComponent::requestRender (bool showIndicator, const SxRectF* region)
{
    // A style application still waiting is cancelled: this render supersedes it.
    stopTimer (styleRetryTimer);
    stopTimer (styleTimer);

    if (workingImage == nullptr || layerManager == nullptr)
        return;
    const auto box = clampRenderRegion (region, workingImage->width, workingImage->height);

    if (threadedRenderSuppressed)
        return;
    renderController.startThreadedRender (box, showIndicator);
}

void GenericAppComponent::renderAll()
{
    renderController.renderAllNow();
}

void GenericAppComponent::renderRegion (const SxRectF* region, bool flag)
{
    renderController.scheduleRegion (region, flag);
}

bool GenericAppComponent::reappliesHostSelection() const
{
    // Hosts that hand over a selection; a missing mask means there was none.
    const bool selectionHost = hostKind == 2 || hostKind == 9 || hostKind == 10;
    return selectionHost && workingMask != nullptr && workingImage != nullptr
           && workingMask->width == workingImage->width && workingMask->height == workingImage->height;
}

void GenericAppComponent::setDocumentImage (SxImageRgbaBytes* image)
{
    if (document != nullptr)
        document->setImage (image);
}

void GenericAppComponent::onRenderFinished()
{
    if (styles != nullptr)
        styles->getCallbacks().hideLoadingPanel();
    // Only a host that hands over a style file once asks for more (never detected here).
    if (hostKind == 8 && ! hostStyleApplied)
    {
        hostStyleApplied = true;
        startTimer (hostStyleTimer, 100);
    }
}

bool GenericAppComponent::applyHostSelection (SxImageRgbaBytes& result, const SxImageRgbaBytes& source,
                                              const SxImageAlphaByte* mask)
{
    if (! isHostMode (1))
        return false;
    // A missing mask means the host handed over no selection: only its coverage stays.
    if (mask != nullptr)
        restoreSourceThroughMask (result, source, *mask);
    else
        limitAlphaTo (result, source);
    return true;
}

//==============================================================================
SxRef<SxImageRgbaBytes> GenericAppComponent::renderHiRes (bool)
{
    auto* base = baseLayerOf (layerManager.get());
    if (base == nullptr || originalImage == nullptr || workingImage == nullptr)
        return {};
    // The full-resolution worker and a threaded render must never share the stack.
    // A preview that has finished but whose completion has not arrived yet is
    // collected now, so that nothing renders it beside the worker below.
    if (RenderThread::getCurrent() != nullptr)
    {
        renderController.stopThreadedRender();
        renderAll();
    }
    // Regions still waiting for their frame are in the picture the view keeps below.
    renderController.renderPendingNow();

    busyRendering = true;
    repaintDocument();

    // The view keeps a copy while the layers' own images are rendered again.
    if (document != nullptr && document->getImage() != nullptr)
    {
        document->setImage (document->getImage()->clone().get());
    }

    layerManager->freeIntermediateImages = true;
    base->setPhotograph (originalImage.get());
    layerManager->documentResized (workingImage.get(), originalImage.get());

    SxRef<SxImageRgbaBytes> result;
    {
        // The stages of the full-size render hand their photograph-sized images
        // on to each other instead of asking the system for fresh pages each time.
        const sximage::PixelBlockReuse reuseFullSizeBlocks;
        const bool again = rerendersAfterHiRes() || usesLayerSelection();
        RenderHiResActivityThread worker (*layerManager, *base, *workingImage, again);
        worker.setMessage ("Saving...");
        worker.runThread (juce::Thread::Priority::normal);
        result = worker.takeResult();
        if (auto working = worker.takeWorkingRender())
            renderResult = std::move (working);
    }

    // Without the render after, the base layer still holds the full-size photograph.
    layerManager->freeIntermediateImages = false;
    if (base->getPhotograph() != workingImage.get())
    {
        base->setPhotograph (workingImage.get());
        layerManager->markAllNeedRender();
    }
    setDocumentImage (renderResult.get());

    busyRendering = false;
    onRenderFinished();
    return result;
}
