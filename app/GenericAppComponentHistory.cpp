// The main component's undo, and the styles it applies through its deferred work.
#include "app/GenericAppComponent.h"
#include "app/render/RenderThread.h"
#include "layers/stack/Layer.h"

void GenericAppComponent::addUndoPoint (int, int)
{
    if (workingImage == nullptr || effectHistory == nullptr)
        return;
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
    setActiveTool (nullptr, false);
    if (forward ? effectHistory->redoEffect (*layerManager, this) : effectHistory->undoEffect (*layerManager, this))
        stackChanged();
}

bool GenericAppComponent::isRenderBusy()
{
    return busyRendering || RenderThread::getCurrent() != nullptr;
}

void GenericAppComponent::stackChanged()
{
    if (layerController != nullptr)
        layerController->update();

    auto* selected = layerManager->getSelectedLayer();
    if (selected != nullptr && selected != layerManager->getLayer (0))
        layersChanged (selected);
}

void GenericAppComponent::updateAddLayerButton()
{
    if (layerController != nullptr)
        layerController->updateAddButton();
}
