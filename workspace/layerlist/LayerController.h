#pragma once

#include "kit/SxComponent.h"
#include "kit/animation/EaseComponentAnimator.h"

class Layer;
class LayerItem;
class LayerManager;

/** The layer list: one row per layer above the photograph, top row on top.
    Owns its rows; the manager owns the layers. */
class LayerController : public SxComponent,
                        public juce::MultiTimer
{
public:
    explicit LayerController (LayerManager* manager);
    ~LayerController() override;

    /** Adds the layer's row (its own, or the default row) at index (-1: on top), built and placed. */
    LayerItem* addLayerItem (Layer* layer, int index);

    /** The first selected sub-layer row or row, from the bottom; null when none. */
    LayerItem* getSelectedItem() const;

    void setSelection (LayerItem* item, bool addToSelection, bool keepScrollPosition);

    /** Deletes a sub-layer row with its sub-layer, or a row with its layer, and selects the neighbour. */
    void removeItem (LayerItem* item);

    void layoutItems();
    void update() override;
    void timerCallback (int timerId) override;

    LayerManager* manager;
    /** The rows, bottom first; children of this component, which deletes them. */
    juce::Array<LayerItem*> items;
    EaseComponentAnimator animator;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerController)
};
