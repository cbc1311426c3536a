#pragma once

#include "kit/KitClock.h"
#include "kit/SxComponent.h"
#include "kit/animation/EaseComponentAnimator.h"
#include "kit/looks/SxColorComponent.h"
#include "kit/selectors/SxPopoverComboBox.h"

#include <memory>
#include <vector>

class Layer;
class LayerCallback;
class LayerItem;
class LayerManager;
class SxCallOutBox;
class SxNamingDialog;
class SxScroller;

/** What the list needs of the main component; every operation does nothing by default. */
class LayerControllerDelegate
{
public:
    virtual ~LayerControllerDelegate() = default;
    virtual int reservedQuery() { return 0; }
    /** A new layer of the prototype's class, ready for the stack; null when none is made. */
    virtual std::unique_ptr<Layer> createLayer (Layer* prototype);
    /** The chosen layer changed; null: none, or several. */
    virtual void layerSelected (Layer*) {}
    virtual void fillLayerTypeMenu (SxPopoverComboBox*) {}
    virtual void addLayerOfType (SxPopoverComboBox*, int) {}
    virtual SxNamingDialog* saveSelectedLayersAsPreset() { return nullptr; }
};

/** Told about the layer chosen in the list (null: none). */
class LayerControllerObserver
{
public:
    virtual ~LayerControllerObserver() = default;
    virtual void layerChosen (Layer* layer) = 0;
};

/** The "LAYERS" panel: a title bar with the add, delete and duplicate buttons
    over a scrolling list with one row per layer above the photograph, top row
    on top. Rows are children of the scrolled container, which deletes them;
    the manager owns the layers. The first update() builds the panel. */
class LayerController : public SxColorComponent,
                        public juce::Button::Listener,
                        public SxControlChangedCallback,
                        public KitMultiTimer,
                        public SxPopoverComboBoxCallback
{
public:
    explicit LayerController (LayerManager* manager = nullptr);
    ~LayerController() override;

    /** The first selected sub-layer row or row, from the bottom; null when none. */
    virtual LayerItem* getSelectedItem() const;

    /** Adds the layer's row and the layer: where -1 puts both directly above the
        selected layer (on top without one), anything else on top. Without a
        manager no row is made and the layer is deleted (null). */
    virtual LayerItem* addLayerItem (std::unique_ptr<Layer> layer, int where);

    /** Adds every row's layer to the selection (Select All). */
    virtual void selectAllItems();

    /** Selects the layer's row (null: nothing selected). */
    virtual void selectLayer (Layer* layer, bool addToSelection);

    virtual void setSelection (LayerItem* item, bool addToSelection, bool keepScrollPosition);

    /** Deletes a sub-layer row with its sub-layer, or a row with its layer, selects
        the neighbour and rebuilds the rows. */
    virtual void removeItem (LayerItem* item);
    virtual void removeItemAt (int index);
    virtual void removeLayerItem (Layer* layer);

    virtual void layoutItems();
    virtual LayerItem* findItemForLayer (Layer* layer) const;

    /** With a limit, the add button is enabled exactly while there is room for another row. */
    virtual void updateAddButton();

    /** The row index whose slot centre lies nearest the row's centre; its own index by default. */
    virtual int getDropIndex (LayerItem* item) const;

    virtual void addObserver (LayerControllerObserver* observer);
    virtual void removeObserver (LayerControllerObserver* observer);

    /** Scrolls the lowest selected row into view when it lies outside. */
    virtual void scrollToSelectedItem();

    /** Throws the rows away and makes new ones from the stack. */
    virtual void rebuildItems();

    /** The title bar, its buttons and the scroller; done once, by the first update(). */
    virtual void buildPanel();

    /** Builds the panel when it is not yet built, then rebuilds the rows. */
    void update() override;
    void resized() override;

    /** The title-bar commands; ignored while the main component has no working image. */
    void controlChanged (juce::Component* control) override;
    void buttonClicked (juce::Button* button) override { controlChanged (button); }

    /** Duplicates the selected layers: one directly above its source, several on
        top; the layer limit is never passed. */
    void duplicateSelectedLayers();

    void popoverItemChosen (SxPopoverComboBox* box, int index) override;
    void timerCallback (int timerId) override;
    /** The add or duplicate button's menu while it is open (or until the next one opens). */
    SxPopoverComboBox* getOpenMenu() const noexcept { return menu.get(); }

    /** Moves one row to index in the list and its layer to the matching stack position. */
    void moveItems (int index, LayerItem* dragged);

    /** Gathers the selected rows into one block at the dragged row's place, keeping
        their order, rebuilds the stack from the rows and lays the block out around dragged. */
    void reorderSelectedBlock (LayerItem* dragged);

    /** A press held still for 400 ms arms a drag; moving before that scrolls. */
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** The sub-layer types offered by the (hidden) sub-layer button; prototypes
        are not owned. Nothing in the application fills it. */
    static std::vector<Layer*>& subLayerEffectRegistry();

    static constexpr int titleBarHeight = 30;
    static constexpr int armTimer = 100, fadeInTimer = 150, rerenderTimer = 1000;

    EaseComponentAnimator animator;
    /** Follows the dragged row; a child of rowsContainer that exists only during a drag. */
    juce::Component::SafePointer<SxComponent> dragShadow;
    LayerControllerDelegate* delegate = nullptr;
    /** The most rows the add and duplicate commands make; negative: no limit. */
    int maxLayerCount;
    LayerManager* manager;
    /** Working image and undo points of the main component; not owned. */
    LayerCallback* layerCallback = nullptr;
    /** The rows, bottom first (items[i] shows the stack's layer i + 1). */
    juce::Array<LayerItem*> items;
    juce::Array<LayerControllerObserver*> observers;
    /** The open sub-layer effects list, and the list it shows (a call-out never owns its content). */
    std::unique_ptr<SxCallOutBox> subLayerCallout;
    std::unique_ptr<SxComponent> subLayerList;
    /** Made but never shown. */
    std::unique_ptr<juce::ImageButton> addSubLayerButton;
    juce::ImageButton* addLayerButton = nullptr;
    bool dragInProgress = false;
    bool dragArmed = false;
    /** The press point in rowsContainer coordinates; y then tracks the mouse during a drag. */
    juce::Point<int> pressPosition;
    /** The pressed row; a weak pointer, since a command may delete it mid-gesture. */
    juce::Component::SafePointer<LayerItem> draggedItem;
    int lowestChangedRow = -1;
    juce::ImageButton* duplicateLayerButton = nullptr;
    juce::ImageButton* removeLayerButton = nullptr;
    SxScroller* scroller = nullptr;
    SxComponent* rowsContainer = nullptr;

private:
    /** The open menu of the add or duplicate button; the box ends its call-out before it reports. */
    std::unique_ptr<SxPopoverComboBox> menu;
    /** Whether menu is the add button's (layer types) rather than the duplicate button's. */
    bool menuAddsLayers = false;

    bool belowLimit() const { return maxLayerCount < 0 || items.size() < maxLayerCount; }
    bool hasWorkingImage() const;
    void addUndoPoint();
    void updateRows();
    /** Rows span the scrolled container; a row made before the panel had its size catches up here. */
    int rowWidth() const { return rowsContainer != nullptr ? rowsContainer->getWidth() : getWidth(); }
    void tellObservers (Layer* layer);
    void fitRowsContainer (int rowsHeight, int width);
    juce::ImageButton* makeTitleButton (const juce::String& name, const juce::String& image, bool keepProportions,
                                        const juce::String& bounds, const juce::String& tooltip);
    std::unique_ptr<Layer> makeCopy (Layer& source) const;
    void placeNewRow (LayerItem* item);
    void rebuildStackFromRows();
    LayerItem* rowOf (juce::Component* component) const;
    void showDragShadow (LayerItem& dragged);
    void deleteDragShadow();
    void showSubLayerEffects();
    void closeSubLayerEffects();
    void addSubLayerEffect (int entry);
    void removeSelectedLayers();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerController)
};
