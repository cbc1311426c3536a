#include "app/undo/EffectHistory.h"

#include "core/SxPropertyValues.h"
#include "layers/stack/Layer.h"
#include "layers/stack/LayerSaveOptions.h"

namespace
{
// Snapshots keep each layer's settings as a nested set: no XML text to build
// and parse on every change.
const LayerSaveOptions snapshotOptions { true, false, false };
} // namespace

EffectHistory::EffectHistory (SxPropertyValues& settingsToUse) : settings (settingsToUse)
{
}

SxPropertySet EffectHistory::takeSnapshot (LayerManager& manager)
{
    SxPropertySet snapshot;
    manager.saveDocument (snapshot, &snapshotOptions);

    const auto selected = manager.getSelectedLayers();
    if (selected.size() == 1)
        setIntProperty (snapshot, activeLayerKey, manager.findLayer (selected.getFirst()));

    return snapshot;
}

void EffectHistory::addUndoPoint (LayerManager& manager)
{
    undo.push (takeSnapshot (manager));

    const int count = settings.getIntValue (undoCountKey, 0);
    setIntProperty (settings, undoCountKey, count + 1);

    // Stored as false rather than removed: a missing key reads as "fresh", and
    // the next open would then replace the edited document without asking.
    if (count >= 1)
        setBoolProperty (settings, freshProjectKey, false);
}

bool EffectHistory::undoEffect (LayerManager& manager, LayerCallback* layerCallback, const std::function<void()>& beforeRestore)
{
    return restore (undo.undo(), manager, layerCallback, beforeRestore);
}

bool EffectHistory::redoEffect (LayerManager& manager, LayerCallback* layerCallback, const std::function<void()>& beforeRestore)
{
    return restore (undo.redo(), manager, layerCallback, beforeRestore);
}

bool EffectHistory::restore (SxPropertySet&& snapshot, LayerManager& manager, LayerCallback* layerCallback,
                             const std::function<void()>& beforeRestore)
{
    if (snapshot.size() == 0)
        return false;

    if (beforeRestore)
        beforeRestore();

    for (int i = 1; i < manager.getNumLayers(); ++i)
        manager.getLayer (i)->removeControls();

    manager.restoreDocument (snapshot, layerCallback, &snapshotOptions);
    return true;
}
