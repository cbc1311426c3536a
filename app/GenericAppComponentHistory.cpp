// The main component's undo, and the styles it applies through its deferred work.
#include "app/GenericAppComponent.h"
#include "app/render/RenderThread.h"
#include "layers/stack/Layer.h"

void GenericAppComponent::addUndoPoint (int, int)
{
    if (workingImage == nullptr || effectHistory == nullptr)
        return;
    // The snapshot reads every layer's settings, which a running render may still be
    // settling (the background effect falls back to its default texture name there).
    RenderThread::waitForCurrent();
    effectHistory->addUndoPoint (*layerManager);
}

void GenericAppComponent::restartEffectHistory()
{
    if (effectHistory != nullptr)
        effectHistory->reset();
    addUndoPoint (0, 0);
}

void GenericAppComponent::undoEffect() { stepEffectHistory (false); }
void GenericAppComponent::redoEffect() { stepEffectHistory (true); }

void GenericAppComponent::stepEffectHistory (bool forward)
{
    if (workingImage == nullptr || effectHistory == nullptr)
        return;
    // The tool goes only when a snapshot replaces the stack: at either end of the
    // history nothing changes, and the selected layer's tool must keep painting.
    const auto dropTool = [this] { setActiveTool (nullptr, false); };
    if (forward ? effectHistory->redoEffect (*layerManager, this, dropTool)
                : effectHistory->undoEffect (*layerManager, this, dropTool))
        stackChanged();
}

bool GenericAppComponent::isRenderBusy()
{
    return busyRendering || RenderThread::getCurrent() != nullptr;
}

void GenericAppComponent::stackChanged() { syncPanelsWithStack(); }

bool GenericAppComponent::StyleSide::isRenderBusy() { return component.isRenderBusy(); }
void GenericAppComponent::StyleSide::dropActiveTool() { component.setActiveTool (nullptr, false); }
void GenericAppComponent::StyleSide::stackChanged() { component.stackChanged(); }
void GenericAppComponent::StyleSide::addUndoPoint() { component.addUndoPoint (0, 0); }
void GenericAppComponent::StyleSide::requestFullRender() { component.requestFullRender(); }
void GenericAppComponent::StyleSide::removeBusyIndicator() { component.hideActivityIndicator(); }
SxControlChangedCallback* GenericAppComponent::StyleSide::getAlertCallback() { return &component; }
bool GenericAppComponent::StyleSide::usesLayerSelection() const { return component.usesLayerSelection(); }

void GenericAppComponent::releasePanelsFromStack()
{
    if (layerManager != nullptr)
        adjustPanel.clearLayerControls (*layerManager);
}

void GenericAppComponent::syncPanelsWithStack()
{
    if (layerManager == nullptr)
        return;

    // The rows are made anew from the stack: rows of layers that are gone
    // would otherwise stay listed, selected and deaf to clicks.
    if (layerController != nullptr)
    {
        layerController->update();
        layerController->layoutItems();
    }

    // A host replaying recorded settings shows no panel.
    if (handOverActionDataLength != 0)
        return;

    auto* selected = layerManager->getSelectedLayer();
    if (selected == layerManager->getLayer (0))
        selected = nullptr;
    layersChanged (selected);
    if (selected == nullptr)
        if (auto* caption = getAdjustPanelParts().caption)
            caption->setText ("ADJUST", juce::dontSendNotification);
    if (selected != nullptr && presetManager != nullptr && ! usesLayerSelection())
        presetManager->selectLayerTypeByName (selected->getTypeName());
}
