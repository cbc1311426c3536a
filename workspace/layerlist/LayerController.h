#pragma once

#include "kit/SxComponent.h"
#include "kit/animation/EaseComponentAnimator.h"
#include "kit/selectors/SxPopoverComboBox.h"

class Layer;
class LayerCallback;
class LayerItem;
class LayerManager;

/** What the list needs of the main component; every operation does nothing by default. */
class LayerControllerDelegate
{
public:
    virtual ~LayerControllerDelegate() = default;
    virtual void layerSelected (Layer*) {}
    virtual void fillLayerTypeMenu (SxPopoverComboBox*) {}
    virtual void addLayerOfType (SxPopoverComboBox*, int) {}
    virtual void saveSelectedLayersAsPreset() {}
};

/** The layer list: one row per layer above the photograph, top row on top.
    Owns its rows; the manager owns the layers. */
class LayerController : public SxComponent,
                        public juce::Button::Listener,
                        public SxControlChangedCallback,
                        public juce::MultiTimer,
                        public SxPopoverComboBoxCallback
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

    /** The title-bar commands; ignored while the main component has no working image. */
    void controlChanged (juce::Component* control) override;
    void buttonClicked (juce::Button* button) override { controlChanged (button); }

    /** Duplicates the selected layers: one directly above its source, several on
        top; the layer limit is never passed. */
    void duplicateSelectedLayers();

    void popoverItemChosen (SxPopoverComboBox* box, int index) override;
    void update() override;
    void timerCallback (int timerId) override;

    /** The row index whose slot centre lies nearest the row's centre; its own index by default. */
    int getDropIndex (LayerItem* item) const;

    /** Moves one row to index in the list and its layer to the matching stack position. */
    void moveItems (int index, LayerItem* dragged);

    /** Gathers the selected rows into one block at the dragged row's place, keeping
        their order, rebuilds the stack from the rows and lays the block out around dragged. */
    void reorderSelectedBlock (LayerItem* dragged);

    /** A press held still for 400 ms arms a drag; moving before that leaves the rows alone. */
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    LayerManager* manager;
    LayerControllerDelegate* delegate = nullptr;
    /** Working image and undo points of the main component; not owned. */
    LayerCallback* layerCallback = nullptr;
    /** The most rows the add and duplicate commands make; negative: no limit. */
    int maxLayerCount;
    juce::ImageButton* addLayerButton = nullptr;
    juce::ImageButton* removeLayerButton = nullptr;
    juce::ImageButton* duplicateLayerButton = nullptr;

    bool dragInProgress = false;
    bool dragArmed = false;
    int pressY = 0;
    /** The pressed row; a weak pointer, since a command may delete it mid-gesture. */
    juce::Component::SafePointer<LayerItem> draggedItem;
    int lowestChangedRow = -1;
    /** The rows, bottom first; children of this component, which deletes them. */
    juce::Array<LayerItem*> items;
    EaseComponentAnimator animator;

private:
    /** The open menu of the add or duplicate button; the box ends its call-out before it reports. */
    std::unique_ptr<SxPopoverComboBox> menu;

    bool belowLimit() const { return maxLayerCount < 0 || items.size() < maxLayerCount; }
    bool hasWorkingImage() const;
    void enableAddButton();
    std::unique_ptr<Layer> makeCopy (Layer& source) const;
    void placeNewRow (LayerItem* item);
    void rebuildStackFromRows();
    LayerItem* rowOf (juce::Component* component) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerController)
};
