/*
 * Loads a chosen style file into the layer stack once a short timer has run out. presetChosen only
 * stores the file and restarts the timer; applyPendingStyle reads it and picks one of three
 * routes: load into the first user layer, replace the document, or add layers. Each successful
 * route ends with an undo point and a full render.
 */
#include "app/timers/StyleApplication.h"

#include "kit/alerts/SxAlertComponent.h"
#include "layers/stack/Layer.h"
#include "workspace/browser/StyleFiles.h"

StyleApplication::StyleApplication (DeferredWork& work, LayerManager& managerToUse, LayerCallback* callbackToUse,
                                    StyleApplicationHost& hostToUse)
    : deferredWork (work), manager (managerToUse), layerCallback (callbackToUse), host (hostToUse)
{
    deferredWork.setWork (DeferredWork::applyStyle, [this] { applyPendingStyle(); });
}

StyleApplication::~StyleApplication()
{
    // The registered work captures this object, so the timer is stopped and the work removed
    // before the object goes.
    deferredWork.stop (DeferredWork::applyStyle);
    deferredWork.setWork (DeferredWork::applyStyle, nullptr);
}

void StyleApplication::presetChosen (const juce::File& file)
{
    pending = file;
    deferredWork.start (DeferredWork::applyStyle, DeferredWork::applyStyleDelayMs);
}

void StyleApplication::removeUserLayerControls()
{
    // Starts at 1, so the layer at index 0 keeps its controls.
    for (int i = 1; i < manager.getNumLayers(); ++i)
        manager.getLayer (i)->removeControls();
}

void StyleApplication::applyPendingStyle()
{
    // apply() gets here without the timer, so a pending one is stopped or the style would be
    // applied twice.
    deferredWork.stop (DeferredWork::applyStyle);
    deferredWork.stop (DeferredWork::applyStyleSecond);

    if (host.isRenderBusy())
        return; // the choice is dropped; the user chooses again

    // Read first: a file that is not a style leaves the tool and the panels as they are.
    auto style = stylefiles::readStyleFile (pending);
    if (! style.ok)
        return;

    if (! host.usesLayerSelection())
    {
        applyToFirstUserLayer (style.set);
        return;
    }

    if (style.kind == stylefiles::StyleKind::effect)
    {
        // The tool and the layer controls go first, while the layers they belong to still exist.
        host.dropActiveTool();
        removeUserLayerControls();
        manager.restoreDocument (style.set, layerCallback, nullptr);
        host.stackChanged();
        host.addUndoPoint();
        host.requestFullRender();
    }
    else
    {
        removeUserLayerControls();
        const bool added = manager.restoreFromPreset (style.set, layerCallback);
        // Called even when no layer was added, because the layers' controls have already been
        // removed above.
        host.stackChanged();

        if (added)
        {
            host.addUndoPoint();
            host.requestFullRender();
        }
        else
        {
            host.removeBusyIndicator();
            // The alert adds itself to the main component and deletes itself once answered.
            new SxAlertComponent (exceededAlertName, "Too Many Layers",
                                  "Cannot add this as it will exceed the maximum number of layers.",
                                  host.getAlertCallback());
        }
    }
}

void StyleApplication::applyToFirstUserLayer (SxPropertySet& set)
{
    auto* layer = manager.getFirstUserLayer();
    if (layer == nullptr)
        return;

    layer->loadFromPropertySet (set, nullptr);
    layer->markNeedsRender();
    host.addUndoPoint();
    host.requestFullRender();
}
