/*
 * Turns the style browser's events into requests to the host, and owns the loading panel and the
 * preview renderer. Choosing a style only records the file and starts a timer; applying it happens
 * when that timer fires. Events that change the styles or the chosen layer type stop the preview
 * renderer first and start the shared preview timer, so that previews begin again after a pause.
 */
#include "app/styles/StyleBrowserCallbacks.h"

#include "app/styles/RenderPresetImagePreviewsThread.h"
#include "kit/KitClock.h"
#include "kit/KitShell.h"
#include "layers/stack/Layer.h"
#include "layers/stack/LayerManager.h"

StyleBrowserCallbacks::StyleBrowserCallbacks (StyleBrowserHost& hostToUse) : host (hostToUse) {}

StyleBrowserCallbacks::~StyleBrowserCallbacks()
{
    stopPreviewRenderer();
}

bool StyleBrowserCallbacks::isRenderPending()
{
    return host.isBusyRendering();
}

void StyleBrowserCallbacks::presetChosen (const juce::String& presetPath)
{
    auto& timers = host.getDeferredWork();
    // Both timers are cancelled before the checks below, so a click that is then dropped still
    // cancels a style waiting to be applied. A second click within the 100 ms delay replaces the
    // first.
    timers.stopTimer (autoRenderTimer);
    timers.stopTimer (applyStyleTimer);

    // A click while a render runs or is about to start is dropped.
    if (host.hasRenderThread() || host.isBusyRendering())
        return;

    // Recorded before the picture is checked: without a working image the choice is still
    // remembered, but no timer applies it.
    pendingStyle = juce::File (presetPath);
    const auto size = pendingStyle.getSize();

    if (! host.hasWorkingImage())
        return;

    constexpr juce::int64 largeStyleKiB = 5000;
    // The division drops the remainder, so the panel appears from 5000 * 1024 = 5,120,000 bytes;
    // one byte less gives 4999 and no panel. With layer selection it appears for a style of any
    // size.
    if (host.usesLayerSelection() || size / 1024 >= largeStyleKiB)
        showLoadingPanel();
    timers.startTimer (applyStyleTimer, applyDelayMs);
}

void StyleBrowserCallbacks::showLoadingPanel()
{
    auto* parent = host.getPanelParent();
    if (loadingPanel == nullptr)
        loadingPanel = std::make_unique<SxActivityContainer>();
    // The panel is created once and reused, so it is added again only if it has been removed or
    // the parent has changed.
    if (parent != nullptr && loadingPanel->getParentComponent() != parent)
        parent->addAndMakeVisible (loadingPanel.get());
    if (parent != nullptr)
        loadingPanel->setCentrePosition (parent->getLocalBounds().getCentre());
    loadingPanel->setTitle ("Loading Preset");
    loadingPanel->setVisible (true);
    loadingPanel->startSpinner();
}

void StyleBrowserCallbacks::hideLoadingPanel()
{
    if (loadingPanel == nullptr)
        return;
    loadingPanel->stopSpinner();
    // Taken out of its parent but not deleted; the next showLoadingPanel adds it back.
    if (auto* parent = loadingPanel->getParentComponent())
        parent->removeChildComponent (loadingPanel.get());
}

void StyleBrowserCallbacks::presetsChanged()
{
    stopPreviewRenderer();
    host.getDeferredWork().startTimer (previewTimer, presetsChangedPreviewMs);
}

void StyleBrowserCallbacks::refreshPreviews()
{
    stopPreviewRenderer();
    host.getDeferredWork().startTimer (previewTimer, refreshPreviewMs);
}

void StyleBrowserCallbacks::randomizeSettings()
{
    if (auto* manager = host.getStyleLayerManager())
    {
        Layer* layer = nullptr;
        if (host.usesLayerSelection())
        {
            // With layer selection on, exactly one layer must be selected; with none or several
            // nothing is randomised. With it off, the first user layer is used.
            if (manager->getSelectedLayers().size() == 1)
                layer = manager->getSelectedLayer();
        }
        else
            layer = manager->getFirstUserLayer();

        if (layer != nullptr)
        {
            layer->randomize();
            manager->invalidateFrom (layer, true);
        }
    }
    // Added even when no layer was changed.
    host.addStyleUndoPoint();
}

void StyleBrowserCallbacks::layerTypeChosen (int index)
{
    stopPreviewRenderer();
    host.selectLayerType (index, true);
    host.addStyleUndoPoint();
    host.getDeferredWork().startTimer (previewTimer, categoryPreviewMs);
}

juce::Array<juce::Image> StyleBrowserCallbacks::getCategoryIcons()
{
    return host.getLayerGroupIcons();
}

juce::StringArray StyleBrowserCallbacks::getCategoryNames()
{
    return host.getLayerGroupNames();
}

void StyleBrowserCallbacks::setCurrentCategory (int index, int argument, bool flag)
{
    if (index == currentCategory)
        return;

    // Keeps the index within the groups: with four of them, 9 becomes 3 and -1 becomes 0. Without
    // groups the last index is 0, and the title lookup below gives an empty string.
    const int last = juce::jmax (0, host.getLayerGroupNames().size() - 1);
    currentCategory = index < 0 ? 0 : juce::jmin (index, last);

    if (auto* shell = KitShell::get())
        shell->getUserSettings().setValue (lastCategoryKey, currentCategory);

    if (auto* browser = host.getStylePresetManager())
    {
        browser->setPanelTitle (host.getLayerGroupNames()[currentCategory]);
        browser->rebuildLayerTypeBar();
    }
    // Comes last because the argument is a layer type's index within the group that has just
    // become current.
    host.selectLayerType (argument, flag);
}

void StyleBrowserCallbacks::selectCategoryByName (const juce::String& name, int argument, bool flag)
{
    const auto names = host.getLayerGroupNames();
    // Upper and lower case are treated alike. An unknown name gives -1, which is raised to 0, so
    // the first group is chosen.
    const int index = juce::jmax (0, names.indexOf (name, true));
    if (index != currentCategory)
        setCurrentCategory (index, argument, flag);
}

void StyleBrowserCallbacks::stopPreviewRenderer()
{
    if (previewRenderer == nullptr)
        return;
    // The thread has ended before the object is deleted. Deleting it also drops its shared list,
    // so messages still queued deliver nothing.
    previewRenderer->stopThread (-1);
    previewRenderer.reset();
}

void StyleBrowserCallbacks::setPreviewRenderer (std::unique_ptr<RenderPresetImagePreviewsThread> renderer)
{
    stopPreviewRenderer();
    previewRenderer = std::move (renderer);
}
