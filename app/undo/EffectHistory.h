#pragma once

#include "app/undo/SxUndo.h"
#include "core/SxPropertyValues.h"
#include "layers/stack/LayerCallbacks.h"
#include "layers/stack/LayerManager.h"

#include <functional>

/** The main component's undo: snapshots of the layer stack's settings in an
    SxUndo, and the settings counters that tell whether the document has
    unsaved changes. The main component drops the tool, rebuilds the layer
    list and the adjust panel around a restore; this class only touches the
    stack and the settings. Message thread only. */
class EffectHistory
{
public:
    /** settings: the user settings holding "freshProject" and "freshProjectUndoCount". */
    explicit EffectHistory (SxPropertyValues& settings);

    /** The stack document with every layer's settings as a nested set, plus
        "ActiveUndoLayer" when exactly one top-level layer is selected, so the
        restore can reload that layer alone and reselect it. */
    static SxPropertySet takeSnapshot (LayerManager& manager);

    /** Stores a snapshot of the stack. From the second point of a document on
        the document counts as changed: "freshProject" becomes false. */
    void addUndoPoint (LayerManager& manager);

    /** Restores the previous (undo) or next (redo) snapshot; false, with the
        stack untouched, when there is none. Only when there is one does
        beforeRestore run (the caller drops its canvas tool there), then the
        layers above the photograph lose their controls: at either end of the
        history the stack, its controls and the active tool stay as they are. */
    bool undoEffect (LayerManager& manager, LayerCallback* layerCallback, const std::function<void()>& beforeRestore = {});
    bool redoEffect (LayerManager& manager, LayerCallback* layerCallback, const std::function<void()>& beforeRestore = {});

    /** A new document starts with an empty history. */
    void reset() { undo.reset(); }

    SxUndo& getUndo() noexcept { return undo; }

    static constexpr const char* freshProjectKey = "freshProject";
    static constexpr const char* undoCountKey = "freshProjectUndoCount";
    static constexpr const char* activeLayerKey = "ActiveUndoLayer";

private:
    bool restore (SxPropertySet&& snapshot, LayerManager& manager, LayerCallback* layerCallback,
                  const std::function<void()>& beforeRestore);

    SxPropertyValues& settings;
    SxUndo undo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectHistory)
};
