/*
 * Keeps a list of rows in step with the layer stack and turns clicks, drags and menu choices into
 * changes of that stack. items runs from the bottom layer to the top one, while the screen shows
 * the top one first, so loops that lay out rows count down. Larger changes end in update, which
 * deletes and remakes the rows, so a row pointer must not be used after it. A drag goes from
 * mouseDown through mouseDrag, which reorders rows and stack as it moves, to mouseUp, which
 * settles both and leaves rendering and the undo point to a timer.
 */
#include "workspace/layerlist/LayerController.h"

#include "kit/KitShell.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/dialogs/SxCallOutBox.h"
#include "kit/layout/SxBounds.h"
#include "kit/layout/SxScroller.h"
#include "kit/looks/KitImages.h"
#include "kit/looks/SxLabel.h"
#include "layers/stack/Layer.h"
#include "layers/stack/LayerCallbacks.h"
#include "layers/stack/LayerManager.h"
#include "layers/stack/LayerShell.h"
#include "layers/stack/SubLayer.h"
#include "platform/MessageBox.h"
#include "workspace/layerlist/LayerItem.h"

namespace
{
// Stands for "no row has changed" in lowestChangedRow. It must lie above any real row index, since
// mouseDrag takes the minimum and mouseUp tests for a smaller value.
constexpr int noChangedRow = 1000;
// A press held 400 ms arms a drag (moving sooner scrolls); a new row fades in
// once the rows' 150 ms move has finished; a reorder renders just after the
// rows have moved, not while they move.
constexpr int armDelayMs = 400, fadeInDelayMs = 175, rerenderDelayMs = 160;
// In pixels from the press; smaller movements still count as a click.
constexpr int dragThreshold = 8;
constexpr int shadowHeight = 15;
constexpr int autoScrollBorder = 15, autoScrollStep = 30, dragRepeatMs = 50;
const juce::String registryPrefix ("gSubLayerEffectRegistry");

/** Which registry entry a button of the open sub-layer effects list stands for: the
    list holds one button per entry, in the registry's order; -1 for any other control. */
int subLayerEffectEntry (const juce::Component* list, const juce::Component& control)
{
    if (list == nullptr || control.getParentComponent() != list)
        return -1;

    int entry = 0;
    for (auto* child : list->getChildren())
    {
        // Each entry adds a button, a caption and a line, so children that are not buttons are
        // skipped: the second button is the fourth child, yet it stands for entry 1.
        if (dynamic_cast<const juce::Button*> (child) == nullptr)
            continue;
        if (child == &control)
            return entry;
        ++entry;
    }
    return -1;
}

/** A press held here arms the drag at once, without the 400 ms hold. */
bool insideQuickArmArea (juce::Point<int> p)
{
    // The point is in the coordinates of the rows container, edges included, so the area scrolls
    // with the list.
    return p.x >= 88 && p.x <= 163 && p.y >= 2 && p.y <= 10;
}

void setButtonImages (SxKitImageButton& button, bool keepProportions, const juce::String& image)
{
    // The pressed picture is looked up under the same name with "_down" added, so both must exist
    // in the kit.
    const auto normal = kitimages::get (image);
    setPlainImages (button, keepProportions, normal, normal, kitimages::get (image + "_down"));
}
} // namespace

std::vector<Layer*>& LayerController::subLayerEffectRegistry()
{
    // One list shared by all panels. It holds plain pointers and deletes nothing, so a registered
    // layer must live as long as the list can be opened. The position of an entry is its number in
    // the sub-layer effects list.
    static std::vector<Layer*> registry;
    return registry;
}

std::unique_ptr<Layer> LayerControllerDelegate::createLayer (Layer*)
{
    // A delegate that does not override this offers no layer; addLayerItem takes null as nothing
    // to add.
    return nullptr;
}

LayerController::LayerController (LayerManager* managerToUse)
    : maxLayerCount (managerToUse != nullptr && managerToUse->getShell() != nullptr
                         ? managerToUse->getShell()->getMaxLayerCount() : -1),
      manager (managerToUse)
{
    setComponentID ("layerContainer");
    setColour (packedColour (65, 65, 65));
    setOpaque (true);
    setWantsKeyboardFocus (true);
}

LayerController::~LayerController()
{
    // The timers stop first, so none of them can call into a panel that is being destroyed. The
    // callout is then taken off the shell before it is freed, and the false leaves moving rows
    // where they are instead of jumping them to their targets.
    stopTimer (fadeInTimer);
    stopTimer (armTimer);
    stopTimer (rerenderTimer);
    closeSubLayerEffects();
    animator.cancelAllAnimations (false);
}

//==============================================================================
void LayerController::buildPanel()
{
    // The scroller is made last and so marks a finished panel. Callers may ask again, and a second
    // pass would add every control twice.
    if (scroller != nullptr)
        return;

    auto* titleBar = new SxColorComponent();
    // The bounds expressions further down refer to this id, as in titleBar.bottom.
    titleBar->setComponentID ("titleBar");
    titleBar->setColour (packedColour (65, 65, 65));
    addAndMakeVisible (titleBar);
    SxBounds::set (*titleBar, "0,0,parent.width," + juce::String (titleBarHeight));

    auto* caption = new SxLabel ({}, "LAYERS");
    caption->setFont (juce::Font (15.0f));
    caption->setJustificationType (juce::Justification::centredLeft);
    caption->setColour (juce::Label::textColourId, juce::Colour (255, 255, 255));
    addAndMakeVisible (caption);
    SxBounds::set (*caption, "4, 1, 95, top + 30");

    // Made for the sub-layer effects, which no layer type of the application offers: never shown.
    auto subButton = std::make_unique<SxKitImageButton> ("addSubLayerButton");
    setButtonImages (*subButton, true, "tool_M_layer_fx");
    subButton->setBounds (getWidth() - 150, -6, 35, 44);
    subButton->addListener (this);
    addSubLayerButton = std::move (subButton);

    addLayerButton = makeTitleButton ("addLayerButton", "tool_M_add", false, "parent.width - 115, -6, left + 35, top + 44",
                                      "Add a layer using one of the included layer styles");
    removeLayerButton = makeTitleButton ("removeLayerButton", "tool_M_delete", true, "parent.width - 80, -6, left + 35, top + 44",
                                         "Delete the selected layer");
    duplicateLayerButton = makeTitleButton ("duplicateLayerButton", "tool_M_layer_duplicate", true,
                                            "parent.width - 45, -6, left + 35, top + 44",
                                            "Duplicate the chosen layer or reset layers to default");

    auto* listBackground = new SxColorComponent();
    listBackground->setName ("layerColorComponent");
    listBackground->setColour (packedColour (77, 77, 77));
    addAndMakeVisible (listBackground);
    SxBounds::set (*listBackground, "1, titleBar.bottom, parent.width-1, parent.height-1");

    rowsContainer = new SxComponent ("layerContainer");
    rowsContainer->setComponentID ("layerContainer");
    // The height is a placeholder until fitRowsContainer has rows to measure.
    rowsContainer->setSize (getWidth(), 1000);

    scroller = new SxScroller ("ImageListScroller");
    scroller->setHorizontal (false);
    // With nested children included, presses on the rows and on anything inside them reach the
    // panel's mouse methods; eventComponent then tells which part was hit.
    scroller->addMouseListener (this, true);
    scroller->setComponentID ("scrollerComponent");
    scroller->setInterceptsMouseClicks (true, true);
    addAndMakeVisible (scroller);
    SxBounds::set (*scroller, "1, titleBar.bottom, parent.width-1, parent.height-1");
    scroller->setScrollBarsShown (true, false);
    scroller->setScrollBarThickness (10);
    scroller->setViewedComponent (rowsContainer, true);
}

juce::ImageButton* LayerController::makeTitleButton (const juce::String& name, const juce::String& image, bool keepProportions,
                                                     const juce::String& bounds, const juce::String& tooltip)
{
    // controlChanged recognises a button by its pointer, so the caller has to keep the result in
    // the matching member.
    auto* button = new SxKitImageButton (name);
    setButtonImages (*button, keepProportions, image);
    addAndMakeVisible (button);
    SxBounds::set (*button, bounds);
    button->setTooltip (tooltip);
    button->addListener (this);
    return button;
}

void LayerController::update()
{
    if (scroller == nullptr)
        buildPanel();

    rebuildItems();
}

void LayerController::rebuildItems()
{
    if (rowsContainer == nullptr)
        return;

    // The animator works on the rows that are about to be deleted, so it is stopped first. The
    // array holds plain pointers to the same rows and is emptied afterwards without deleting them
    // again.
    animator.cancelAllAnimations (false);
    rowsContainer->deleteAllChildren();
    items.clearQuick();

    if (manager == nullptr)
        return;

    int y = 0;

    // Layer 0 gets no row. With four layers the loop visits 3, 2 and 1, gives layer 3 the top
    // place, and inserts each row at the front, so items ends as layers 1, 2, 3. Row i therefore
    // stands for layer i + 1.
    for (int index = manager->getNumLayers(); --index >= 1;)
    {
        auto* layer = manager->getLayer (index);
        auto* row = layer->createLayerItem();

        // A layer type may have a row class of its own; null asks for the plain row.
        if (row == nullptr)
            row = new LayerItem (layer);

        const int height = row->getItemHeight();
        row->controller = this;
        row->setName (juce::String::formatted ("Layer%d", index - 1));
        rowsContainer->addAndMakeVisible (row);
        SxBounds::set (*row, "0, " + juce::String (y) + ", left + parent.width, top + " + juce::String (height));
        row->buildItem();
        row->update();
        // One pixel stays free between rows. The other layout loops add the same one, and they
        // must agree or rows would shift between a rebuild and an animation.
        y += height + 1;
        items.insert (0, row);
    }

    fitRowsContainer (y, scroller->getMaximumVisibleWidth());

    // onlyEffectSelected starts as true and proves nothing without a selected row, so both are
    // needed below. Remove is disabled when the selection consists of background effect rows
    // alone, and stays enabled when nothing is selected.
    bool anySelected = false, onlyEffectSelected = true;

    for (auto* row : items)
        if (auto* layer = row->getLayer(); layer != nullptr && layer->isSelected())
        {
            anySelected = true;
            onlyEffectSelected = onlyEffectSelected && row->backgroundEffectRow;
        }

    if (removeLayerButton != nullptr)
        removeLayerButton->setEnabled (! (anySelected && onlyEffectSelected));

    // Every change of the stack made behind the list (a new photo, a project, a
    // style, undo, redo, a reset) ends here, so the limit is checked here once.
    updateAddButton();

    if (manager->getNumLayers() > 1)
        scrollToSelectedItem();
    else
        scroller->setViewPosition (0, 0);
}

void LayerController::fitRowsContainer (int rowsHeight, int width)
{
    if (rowsContainer == nullptr || scroller == nullptr)
        return;

    // Few rows: the container fills the scroller and follows its size. Otherwise it gets the
    // height of the rows, and its positioner has to go first, or the expression would set the size
    // again.
    if (rowsHeight < scroller->getHeight())
    {
        SxBounds::set (*rowsContainer, "0, 0, left + parent.width, top + parent.height");
    }
    else
    {
        SxBounds::dropPositioner (*rowsContainer);
        rowsContainer->setSize (width, rowsHeight);
    }
}

void LayerController::resized()
{
    if (scroller == nullptr)
        return;

    // The scroller follows its expression only after this call, so take its coming size from ours.
    scroller->setBounds (1, titleBarHeight, juce::jmax (0, getWidth() - 2), juce::jmax (0, getHeight() - 1 - titleBarHeight));

    int rowsHeight = 0;
    for (auto* row : items)
        rowsHeight += row->getItemHeight() + 1;

    fitRowsContainer (rowsHeight, scroller->getMaximumVisibleWidth());
}

//==============================================================================
LayerItem* LayerController::addLayerItem (std::unique_ptr<Layer> owned, int where)
{
    // Without a stack nothing would own the layer: no row, and the layer goes.
    if (owned == nullptr || manager == nullptr)
        return nullptr;

    // The stack takes over ownership further down, so the plain pointer is kept for the observers.
    auto* layer = owned.get();

    if (scroller == nullptr)
        buildPanel();

    LayerItem* item = layer->createLayerItem();

    if (item == nullptr)
        item = new LayerItem (layer);

    // The row is prepared before it joins items, so the search for a selected row below cannot
    // find the new one.
    placeNewRow (item);

    // The end of items is the top of the list, and the row goes there unless a selected row is
    // found.
    int rowIndex = items.size();

    // For -1 the row is placed directly above the first selected row, counted from the bottom: if
    // that is row 1, the new row becomes row 2. Its starting height on the screen is taken from
    // that row, so it moves out from there. Any other value puts the layer on top.
    if (manager != nullptr && where == -1)
    {
        manager->addLayer (std::move (owned));

        for (int i = 0; i < items.size(); ++i)
            if (auto* rowLayer = items[i]->getLayer(); rowLayer != nullptr && rowLayer->isSelected())
            {
                rowIndex = i + 1;
                SxBounds::replaceTerm (*item, 1, juce::String (items[i]->getY()));
                break;
            }
    }
    else if (manager != nullptr)
    {
        manager->addLayerOnTop (std::move (owned));
    }

    items.insert (rowIndex, item);

    // Counting down brings the bottom row to the front last, so a lower row lies over the one
    // above it while they move.
    for (int i = items.size(); --i >= 0;)
        items[i]->toFront (false);

    layoutItems();
    setSelection (item, false, false);
    resized();
    // setSelection returns early if the layer is already the sole selection, and then tells
    // nobody, so the observers are told here as well.
    tellObservers (layer);
    updateAddButton();
    addUndoPoint();
    return item;
}

void LayerController::placeNewRow (LayerItem* item)
{
    // The controller is set before buildItem, so the row has it while it builds its contents.
    item->controller = this;
    item->setName (juce::String::formatted ("Layer%d", items.size() - 1));
    rowsContainer->addAndMakeVisible (item);
    SxBounds::set (*item, "0, 1, left + parent.width, top + " + juce::String (item->getRowHeight()));
    item->buildItem();
    // The row stays invisible until the timer started by layoutItems fades it in. A caller that
    // leaves out layoutItems would leave the row unseen.
    item->setAlpha (0.0f);
}

LayerItem* LayerController::getSelectedItem() const
{
    for (auto* item : items)
    {
        // Sub-layer rows are asked before the row that holds them, so a selected sub-layer wins
        // over its selected parent. Among several selected rows the lowest one is returned.
        for (auto* sub : item->subItems)
            if (auto* subLayer = sub->getLayer(); subLayer != nullptr && subLayer->isSelected())
                return sub;

        if (auto* layer = item->getLayer(); layer != nullptr && layer->isSelected())
            return item;
    }

    return nullptr;
}

LayerItem* LayerController::findItemForLayer (Layer* layer) const
{
    if (layer == nullptr)
        return nullptr;

    // Searches the main rows and not their sub-rows, so a sub-layer gives null.
    for (auto* item : items)
        if (item->getLayer() == layer)
            return item;

    return nullptr;
}

void LayerController::updateRows()
{
    for (auto* item : items)
        item->update();
}

void LayerController::tellObservers (Layer* layer)
{
    // An observer may take itself out while it is told.
    for (auto* observer : juce::Array<LayerControllerObserver*> (observers))
        if (observers.contains (observer))
            observer->layerChosen (layer);
}

void LayerController::addObserver (LayerControllerObserver* observer)
{
    // Removing first means that adding an observer twice does not make it hear everything twice;
    // it just moves to the end.
    observers.removeFirstMatchingValue (observer);
    observers.add (observer);
}

void LayerController::removeObserver (LayerControllerObserver* observer)
{
    observers.removeFirstMatchingValue (observer);
}

void LayerController::selectAllItems()
{
    if (manager == nullptr)
        return;

    for (auto* item : items)
    {
        // The false adds the layer to the selection instead of replacing it.
        if (auto* layer = item->getLayer())
            manager->selectLayer (layer, false);

        // Null hides the adjustment panel, which has no single layer to show here.
        if (delegate != nullptr)
            delegate->layerSelected (nullptr);

        item->update();
    }

    tellObservers (items.isEmpty() ? nullptr : items.getFirst()->getLayer());
}

void LayerController::selectLayer (Layer* layer, bool addToSelection)
{
    // Null clears the selection, and the search below then finds no row. A layer without a row
    // leaves the selection as it was.
    if (layer == nullptr)
        setSelection (nullptr, addToSelection, false);

    if (auto* item = findItemForLayer (layer))
        setSelection (item, addToSelection, false);
}

void LayerController::setSelection (LayerItem* item, bool addToSelection, bool keepScrollPosition)
{
    if (manager == nullptr)
        return;

    // Clearing ends here: the observers are not told and the list does not scroll.
    if (item == nullptr)
    {
        manager->selectLayer (nullptr, true);

        if (delegate != nullptr)
            delegate->layerSelected (nullptr);

        updateRows();
        return;
    }

    auto* layer = item->getLayer();

    // A row whose layer the shell has replaced selects nothing.
    if (layer == nullptr)
        return;

    if (addToSelection)
    {
        // Adding works as a switch: a layer that is already selected is taken out of the
        // selection.
        if (layer->isSelected())
            manager->setLayerSelected (layer, false);
        else
            manager->selectLayer (layer, false);

        // The adjustment panel shows one layer only; with several chosen it hides.
        const auto selected = manager->getSelectedLayers();

        if (delegate != nullptr)
            delegate->layerSelected (selected.size() == 1 ? selected.getFirst() : nullptr);

        updateRows();
    }
    else
    {
        const auto selected = manager->getSelectedLayers();

        // Choosing the sole selected layer again changes nothing, so the delegate and the
        // observers are spared and the list stays where it is.
        if (selected.size() == 1 && selected.getFirst() == layer)
            return;

        manager->selectLayer (layer, true);

        if (delegate != nullptr)
            delegate->layerSelected (layer);

        updateRows();

        if (removeLayerButton != nullptr)
            removeLayerButton->setEnabled (! item->backgroundEffectRow);
    }

    // When a layer was switched off by adding, it is still the one reported here, so an observer
    // must ask the layer whether it is selected.
    tellObservers (layer);

    if (! keepScrollPosition)
        scrollToSelectedItem();
}

void LayerController::scrollToSelectedItem()
{
    if (scroller == nullptr)
        return;

    int height = 0, centre = 0;

    // With several selected rows the lowest one decides.
    for (auto* item : items)
        if (auto* layer = item->getLayer(); layer != nullptr && layer->isSelected())
        {
            height = item->getHeight();
            centre = item->getY() + height / 2;
            break;
        }

    const auto visible = scroller->getViewArea();

    // The list stays put as long as the centre of the row is in view. Otherwise the bottom of the
    // row goes to half the panel's height: a row at 800 with height 40 in a panel 400 high gives
    // 820 + 20 - 200 = 640.
    if (centre < visible.getY() || centre > visible.getBottom())
        scroller->setViewPosition (0, centre + height / 2 - getHeight() / 2);
}

void LayerController::updateAddButton()
{
    // A negative limit means that there is none, so the button is left as it is.
    if (maxLayerCount >= 0 && addLayerButton != nullptr && removeLayerButton != nullptr && duplicateLayerButton != nullptr)
        addLayerButton->setEnabled (belowLimit());
}

//==============================================================================
void LayerController::removeItem (LayerItem* item)
{
    if (item == nullptr || manager == nullptr)
        return;

    if (auto* sub = dynamic_cast<SubLayerItem*> (item); sub != nullptr && sub->parentItem != nullptr)
    {
        auto* parentRow = sub->parentItem;
        // The position is noted before the row leaves its parent, because it decides which row is
        // chosen next.
        const int index = parentRow->subItems.indexOf (sub);
        parentRow->subItems.removeFirstMatchingValue (sub);
        auto* parentLayer = parentRow->getLayer();

        // The row that moved into the gap is selected, or the last one if there is none: taking
        // out row 2 of 0 to 2 selects row 1. With no sub-row left the parent is selected.
        if (parentRow->subItems.isEmpty())
            setSelection (parentRow, false, false);
        else
            setSelection (parentRow->subItems[juce::jlimit (0, parentRow->subItems.size() - 1, index)], false, false);

        // The parent layer owns its sub-layers; the one taken out is deleted here, once.
        if (parentLayer != nullptr && sub->getLayer() != nullptr)
            parentLayer->removeSubLayer (sub->getLayer()).reset();

        delete sub;

        // The parent was rendered with the sub-layer, so it has to be rendered again together with
        // the layers above it.
        if (parentLayer != nullptr)
            manager->invalidateFrom (parentLayer, true);
    }
    else
    {
        const int k = items.indexOf (item);

        // A row that is not in the list is neither removed nor deleted.
        if (k < 0)
            return;

        if (auto* layer = item->getLayer())
        {
            // The controls go while the layer still exists, since deleteLayer ends its life.
            layer->removeControls();
            manager->deleteLayer (layer);
        }

        // The row leaves items before it is deleted, because setSelection goes through the list
        // and updates every row in it.
        items.remove (k);
        delete item;

        // The row below the removed one is selected. Removing row 2 selects row 1, and removing
        // row 0 selects the new row 0.
        setSelection (items.isEmpty() ? nullptr : items[juce::jlimit (0, items.size() - 1, k - 1)], false, false);
        manager->requestRender (nullptr);
    }

    // All rows are remade here, so callers must not use a row they held before. The observers are
    // told null even though a neighbour is now selected.
    update();
    tellObservers (nullptr);
}

void LayerController::removeItemAt (int index)
{
    if (juce::isPositiveAndBelow (index, items.size()))
        removeItem (items[index]);
}

void LayerController::removeLayerItem (Layer* layer)
{
    // A layer without a row gives null, which removeItem ignores.
    removeItem (findItemForLayer (layer));
}

void LayerController::layoutItems()
{
    int y = 0;

    for (int i = items.size(); --i >= 0;)
    {
        auto* item = items[i];
        // Sub-rows are laid out first, so that the height read below fits them.
        item->layoutSubItems();
        // The animation sets plain bounds, and a positioner left in place could put the row back
        // to its old expression.
        SxBounds::dropPositioner (*item);
        // The current alpha is passed as the target, so a new row stays invisible while it moves
        // and the others keep their look.
        animator.animateComponent (item, { 0, y, rowWidth(), item->getItemHeight() },
                                   item->getAlpha(), 150, false, 0.5, 0.5, 0);
        y += item->getItemHeight() + 1;
    }

    // Starting the timer again pushes the fade back, so several layouts in a row lead to one fade
    // after the last.
    startTimer (fadeInTimer, fadeInDelayMs);
}

void LayerController::timerCallback (int timerId)
{
    // Stopping first makes each timer fire once per start.
    stopTimer (timerId);

    if (timerId == fadeInTimer)
        for (auto* item : items)
            animator.fadeIn (item, 150);

    if (timerId == armTimer)
        dragArmed = true;

    if (timerId == rerenderTimer && manager != nullptr)
    {
        // Row 0 is the lowest one, so a change there affects every layer. A change at row 2
        // renders that layer and those above it, and an index beyond the list renders nothing.
        if (lowestChangedRow <= 0)
        {
            manager->markAllNeedRender();
            manager->requestRender (nullptr);
        }
        else if (lowestChangedRow < items.size())
        {
            if (auto* layer = items[lowestChangedRow]->getLayer())
                manager->invalidateFrom (layer, true);
        }

        // The whole drag becomes one undo point, however many times the rows changed places on the
        // way.
        addUndoPoint();
    }
}

//==============================================================================
int LayerController::getDropIndex (LayerItem* item) const
{
    int result = items.indexOf (item);
    // The dragged row keeps its index if no slot is nearer than this start value.
    int best = 10000, above = 0;
    const int centre = item->getY() + item->getHeight() / 2;

    for (int i = items.size(); --i >= 0;)
    {
        // Slots are measured from the heights and not from the rows' positions, which may be in
        // the middle of an animation. Three rows of 40 have their centres at 21, 62 and 103, so a
        // dragged centre of 70 chooses the middle slot. On a tie the upper slot stays, since it is
        // looked at first.
        const int slotCentre = items[i]->getItemHeight() / 2 + above + 1;
        const int distance = std::abs (slotCentre - centre);

        if (distance < best)
        {
            best = distance;
            result = i;
        }

        above += items[i]->getItemHeight() + 1;
    }

    return result;
}

void LayerController::moveItems (int index, LayerItem* dragged)
{
    const int current = items.indexOf (dragged);
    auto* layer = dragged->getLayer();

    // This runs for every movement of the mouse, and most of the work is skipped while the row
    // stays in its slot.
    if (current < 0 || current == index || layer == nullptr || manager == nullptr)
        return;

    // From here the layer belongs to this method, so each path below has to hand it back to the
    // stack.
    auto detached = manager->detachLayer (layer);
    items.move (current, index);

    // items is already in its new order, so the row at index + 1 is the one now above. Moving A to
    // 1 in A, B, C gives B, A, C, and A's layer goes in below C's.
    if (index < items.size() - 1)
    {
        if (auto* above = items[index + 1]->getLayer())
            detached = manager->insertLayerBelow (std::move (detached), above);

        // A row above without a layer leaves nothing to insert below: keep the layer on top.
        if (detached != nullptr)
            manager->addLayerOnTop (std::move (detached));
    }
    else
    {
        manager->addLayerOnTop (std::move (detached));
    }

    int y = 0;

    for (int i = items.size(); --i >= 0;)
    {
        auto* item = items[i];

        // The dragged row follows the mouse, so the others move around it while its own place is
        // merely counted in y.
        if (item != dragged)
        {
            SxBounds::dropPositioner (*item);
            animator.animateComponent (item, { 0, y, rowWidth(), item->getItemHeight() },
                                       item->getAlpha(), 150, false, 0.5, 0.5, 0);
        }

        y += item->getItemHeight() + 1;
    }
}

LayerItem* LayerController::rowOf (juce::Component* component) const
{
    // Climbs from the pressed component, perhaps a label deep inside a row, to the row itself, and
    // gives null for anything outside the rows.
    for (auto* c = component; c != nullptr && c != this; c = c->getParentComponent())
    {
        // Sub-layer rows are not dragged by the panel.
        if (dynamic_cast<SubLayerItem*> (c) != nullptr)
            return nullptr;

        if (auto* row = dynamic_cast<LayerItem*> (c); row != nullptr && items.contains (row))
            return row;
    }

    return nullptr;
}

void LayerController::showDragShadow (LayerItem& dragged)
{
    deleteDragShadow();

    auto* shadow = new SxComponent();
    // The component is 15 pixels taller than the row, which leaves the strip at its lower edge
    // directly below the row.
    shadow->setSize (dragged.getWidth(), dragged.getHeight() + shadowHeight);
    shadow->setInterceptsMouseClicks (false, false);
    rowsContainer->addAndMakeVisible (shadow);

    auto* image = new SxImageComponent ({});
    image->setComponentID ("topBarShadow");
    image->setImage (kitimages::get ("bar_top-shadow"), juce::RectanglePlacement::stretchToFit);
    image->setInterceptsMouseClicks (false, false);
    shadow->addAndMakeVisible (image);
    SxBounds::set (*image, "0, parent.height - 15, left + parent.width, top + 15");

    dragShadow = shadow;
}

void LayerController::deleteDragShadow()
{
    // A rebuild of the rows also deletes the shadow, and the pointer is then null, which delete
    // accepts.
    delete dragShadow.getComponent();
    dragShadow = nullptr;
}

void LayerController::mouseDown (const juce::MouseEvent& e)
{
    // Clears what an earlier drag may have left behind if its release never arrived.
    deleteDragShadow();
    draggedItem = nullptr;

    if (! hasWorkingImage() || scroller == nullptr)
        return;

    lowestChangedRow = noChangedRow;

    // A press that starts a slider drag belongs to the slider.
    if (SxPressConsumed::isConsumed (e))
        return;

    auto* row = rowOf (e.eventComponent);

    // Background effect rows cannot be dragged, and a row whose layer has gone has nothing to
    // move.
    if (row == nullptr || row->getLayer() == nullptr || row->backgroundEffectRow)
        return;

    draggedItem = row;
    row->dragging = false;
    dragInProgress = dragArmed = false;
    // Kept in the coordinates of the rows container, so that scrolling during the drag counts as
    // movement of the row.
    pressPosition = e.getEventRelativeTo (rowsContainer).getPosition();
    startTimer (armTimer, armDelayMs);
    // The scroller gets the press as well, since it is not yet known whether this becomes a scroll
    // or a drag.
    scroller->mouseDown (e);
}

void LayerController::mouseDrag (const juce::MouseEvent& e)
{
    auto* dragged = draggedItem.getComponent();

    // The row, or its layer, may have gone since the press (a command, undo, a new style).
    if (! hasWorkingImage() || dragged == nullptr || dragged->getLayer() == nullptr)
        return;

    const auto inRows = e.getEventRelativeTo (rowsContainer).getPosition();
    bool justArmed = false;

    // justArmed lets this first event past the distance test below, so a drag from this area
    // starts without the 8 pixels.
    if (! dragInProgress && ! dragArmed && insideQuickArmArea (inRows))
        dragArmed = justArmed = true;

    if (e.getEventRelativeTo (this).getDistanceFromDragStart() <= dragThreshold && ! dragInProgress && ! justArmed)
        return;

    // Each movement restarts the 400 ms, so a scroll turns into a drag once the mouse has rested
    // that long.
    startTimer (armTimer, armDelayMs);
    // Set for scrolling too, so that the release does not select the row.
    dragged->dragging = true;

    if (! dragArmed)
    {
        scroller->mouseDrag (e);
        return;
    }

    if (! dragInProgress)
        showDragShadow (*dragged);

    dragInProgress = true;

    auto* draggedLayer = dragged->getLayer();
    juce::Array<LayerItem*> moving;

    // Dragging a selected row takes all selected rows along, and dragging any other row moves that
    // one alone. moving is filled from the top down, so its last entry is the lowest row.
    if (draggedLayer->isSelected())
    {
        for (int i = items.size(); --i >= 0;)
            if (auto* layer = items[i]->getLayer(); layer != nullptr && layer->isSelected())
            {
                items[i]->dragging = true;
                items[i]->toFront (false);
                moving.add (items[i]);
            }
    }
    else
    {
        moving.add (dragged);
    }

    // Both the positioner and a running animation would pull the row away from the mouse.
    SxBounds::dropPositioner (*dragged);
    animator.cancelAnimation (dragged, false);
    // The row moves up and down by the distance since the last event: from 100 to 112 adds 12. Its
    // x stays the same.
    dragged->setTopLeftPosition (dragged->getX(), dragged->getY() + inRows.y - pressPosition.y);
    dragged->toFront (false);

    if (auto* shadow = dragShadow.getComponent())
    {
        shadow->toFront (false);
        shadow->setTopLeftPosition (dragged->getPosition());
    }

    auto* lowest = moving.getLast();
    const int current = items.indexOf (lowest);
    const int drop = getDropIndex (lowest);

    // Keeps the lowest row touched during the whole drag, because every layer from there up may
    // look different. Moving from 4 to 2 and back to 3 leaves 2.
    if (drop != current)
        lowestChangedRow = juce::jmin (lowestChangedRow, current, drop);

    pressPosition.y = inRows.y;

    if (moving.size() == 1)
        moveItems (drop, dragged);
    else
        reorderSelectedBlock (dragged);

    // Near the scroller's edge the list scrolls, and the drag repeats while it does.
    const auto inScroller = e.getEventRelativeTo (scroller).getPosition();

    if (scroller->autoScroll (inScroller.x, inScroller.y, autoScrollBorder, autoScrollStep))
        juce::Desktop::getInstance().beginDragAutoRepeat (dragRepeatMs);
}

void LayerController::reorderSelectedBlock (LayerItem* dragged)
{
    auto isChosen = [] (LayerItem* item)
    {
        auto* layer = item->getLayer();
        return layer != nullptr && layer->isSelected();
    };

    // The screen order makes the counting below simpler; it is turned round again before it is
    // compared with items.
    juce::Array<LayerItem*> topDown;
    for (int i = items.size(); --i >= 0;)
        topDown.add (items[i]);

    const int draggedAt = topDown.indexOf (dragged);
    int selectedAbove = 0;
    LayerItem* uppermost = nullptr;

    for (int i = 0; i < draggedAt; ++i)
        if (isChosen (topDown[i]))
        {
            ++selectedAbove;
            uppermost = uppermost == nullptr ? topDown[i] : uppermost;
        }

    // The height of the selected rows above the dragged one, figured as if all were as tall as the
    // uppermost, gives the top t of the whole block.
    const int a = uppermost != nullptr ? selectedAbove * uppermost->getItemHeight() : 0;
    const int t = dragged->getY() - a;
    const int h = juce::jmax (1, dragged->getItemHeight());
    // The number of unselected rows that stay above the block, rounded to the nearest row. With
    // the dragged row at 130, heights of 40 and one selected row above it, t is 90 and n is (20 +
    // 90) / 40 = 2.
    const int n = juce::jmax (0, (h / 2 + t) / h);

    juce::Array<LayerItem*> order, chosen, rest;
    for (auto* item : topDown)
        (isChosen (item) ? chosen : rest).add (item);

    // The unselected rows keep their order and the selected ones are closed up into one block
    // between them. The jmin covers a drag past the end of the list.
    for (int i = 0; i < juce::jmin (n, rest.size()); ++i)
        order.add (rest[i]);
    order.addArray (chosen);
    for (int i = juce::jmin (n, rest.size()); i < rest.size(); ++i)
        order.add (rest[i]);

    juce::Array<LayerItem*> bottomUp;
    for (int i = order.size(); --i >= 0;)
        bottomUp.add (order[i]);

    // The stack is taken apart just when the order has really changed, and not for each movement.
    if (bottomUp != items)
    {
        items = bottomUp;
        rebuildStackFromRows();
    }

    // The block follows the dragged row; the others settle into their slots.
    int y = 0, blockOffset = 0;
    const int draggedInBlock = chosen.indexOf (dragged);

    // Starts above the dragged row: with one selected row of 40 over it the offset is -41, and it
    // reaches 0 at the dragged row itself.
    for (int i = 0; i < draggedInBlock; ++i)
        blockOffset -= chosen[i]->getItemHeight() + 1;

    for (auto* item : order)
    {
        if (item != dragged)
        {
            juce::Rectangle<int> slot { 0, y, rowWidth(), item->getItemHeight() };

            if (isChosen (item))
                slot.setY (dragged->getY() + blockOffset);

            SxBounds::dropPositioner (*item);
            animator.animateComponent (item, slot, item->getAlpha(), 150, false, 0.5, 0.5, 0);
        }

        if (isChosen (item))
            blockOffset += item->getItemHeight() + 1;

        y += item->getItemHeight() + 1;
    }
}

void LayerController::rebuildStackFromRows()
{
    // All layers belong to this method for a moment and are put back from the bottom up in the
    // order of the rows. A layer that was moved leaves null in its place, which is how the second
    // loop tells the ones that are left.
    auto detached = manager->removeAllLayers (false, false);

    for (auto* item : items)
        for (auto& owned : detached)
            if (owned.get() == item->getLayer())
                manager->addLayerOnTop (std::move (owned));

    // Layers without a row stay in the stack rather than being lost.
    for (auto& owned : detached)
        if (owned != nullptr)
            manager->addLayerOnTop (std::move (owned));
}

void LayerController::mouseUp (const juce::MouseEvent& e)
{
    deleteDragShadow();
    stopTimer (armTimer);

    if (scroller == nullptr || ! hasWorkingImage() || manager == nullptr)
        return;

    // After this a release no longer counts as the end of a drag for any row.
    for (auto* item : items)
        item->dragging = false;

    scroller->mouseUp (e);

    // Held in a local and cleared in the member, so a late drag event finds no row to move.
    auto* dragged = draggedItem.getComponent();
    draggedItem = nullptr;
    auto* released = e.eventComponent;

    auto* subRow = [released]() -> SubLayerItem*
    {
        // Climbs from the released component to the sub-layer row that contains it, if there is
        // one.
        for (auto* c = released; c != nullptr; c = c->getParentComponent())
            if (auto* sub = dynamic_cast<SubLayerItem*> (c))
                return sub;
        return nullptr;
    }();

    if (dragInProgress && dragged != nullptr)
    {
        dragInProgress = false;
        // The rows decide the final order, and the stack is brought in line with them once more.
        rebuildStackFromRows();

        // The background effect has to stay the first user layer. If a row was dropped below it,
        // stack and rows are both corrected here, and both must be, or row i would no longer match
        // its layer.
        if (auto* effect = manager->getBackgroundEffect(); effect != nullptr && effect != manager->getFirstUserLayer())
        {
            manager->keepBackgroundEffectFirst();

            for (int i = 0; i < items.size(); ++i)
                if (items[i]->getLayer() == effect)
                    items.move (i, 0);

            // With the effect back at row 0, rendering starts at the row above it.
            lowestChangedRow = 1;
        }

        // A drag that changed no order starts no rendering and leaves no undo point.
        if (lowestChangedRow < noChangedRow)
            startTimer (rerenderTimer, rerenderDelayMs);

        if (subRow != nullptr && subRow->parentItem != nullptr)
            subRow->parentItem->layoutSubItems();
        else
            layoutItems();
    }

    dragInProgress = false;

    // A sub-layer row's background takes the clicks itself, so its release is passed on here.
    if (subRow != nullptr && dynamic_cast<juce::ImageComponent*> (released) != nullptr
        && released->getParentComponent() == subRow)
        subRow->mouseUp (e);
}

//==============================================================================
bool LayerController::hasWorkingImage() const
{
    // Without a photograph the panel ignores drags, its title buttons and duplication.
    return layerCallback != nullptr && layerCallback->getWorkingImage() != nullptr;
}

void LayerController::addUndoPoint()
{
    if (layerCallback != nullptr)
        layerCallback->addUndoPoint (0, 0);
}

void LayerController::controlChanged (juce::Component* control)
{
    if (control == nullptr)
        return;

    // This comes before the test for a photograph, so an open callout can still be closed when
    // there is none.
    if (subLayerCallout != nullptr && control == subLayerCallout.get())
    {
        closeSubLayerEffects();
        return;
    }

    if (manager == nullptr || ! hasWorkingImage())
        return;

    if (control == addLayerButton || control == duplicateLayerButton)
    {
        const bool adding = control == addLayerButton;
        // Each press makes a new menu and frees the one before, so a late answer from an older
        // menu can be told by its pointer.
        menu = std::make_unique<SxPopoverComboBox> (adding ? "addLayerButtonComboBox" : "duplicateLayerPopoverBox",
                                                    adding ? 125 : 150, adding ? 500 : 150, adding);
        menu->callback = this;
        menuAddsLayers = adding;

        if (adding)
        {
            if (delegate != nullptr)
                delegate->fillLayerTypeMenu (menu.get());
        }
        else
        {
            bool userLayerSelected = false;
            for (auto* layer : manager->getSelectedLayers())
                userLayerSelected = userLayerSelected || ! layer->isBackgroundEffect();

            // popoverItemChosen goes by the position of these entries: 0 duplicates, 1 resets and
            // 2 saves. A change of order has to be made in both places.
            for (auto* item : { "Duplicate Layer", "Reset Layers", "Save Layer Preset" })
                menu->addItem (item);

            // Duplicating needs a selected layer other than the background effect and room under
            // the limit; saving a preset needs the layer but no room.
            menu->setItemEnabled ("Duplicate Layer", userLayerSelected && belowLimit());
            menu->setItemEnabled ("Save Layer Preset", userLayerSelected);
        }

        menu->showPopover (control);
    }
    else if (control == removeLayerButton)
    {
        removeSelectedLayers();
    }
    else if (const int entry = subLayerEffectEntry (subLayerList.get(), *control); entry >= 0)
    {
        addSubLayerEffect (entry);
    }
    else if (control == addSubLayerButton.get())
    {
        showSubLayerEffects();
    }
}

void LayerController::removeSelectedLayers()
{
    // A selected sub-layer goes first and alone. The return has to follow at once, because
    // removeItem remakes the rows these loops are going through.
    for (auto* item : items)
        for (auto* sub : item->subItems)
            if (auto* subLayer = sub->getLayer(); subLayer != nullptr && subLayer->isSelected())
            {
                removeItem (sub);
                return;
            }

    // The rows are gathered before the first one is deleted, since the deletion changes items.
    juce::Array<LayerItem*> chosen;

    for (auto* item : items)
        if (auto* layer = item->getLayer(); layer != nullptr && layer->isSelected())
            chosen.add (item);

    if (chosen.size() >= 2)
    {
        // Several rows are taken out without choosing a new selection after each, and the rows are
        // remade once at the end.
        for (auto* item : chosen)
        {
            if (auto* layer = item->getLayer())
            {
                layer->removeControls();
                manager->deleteLayer (layer);
            }

            items.removeFirstMatchingValue (item);
            delete item;
        }

        // The top row that is left becomes the selection.
        setSelection (items.isEmpty() ? nullptr : items.getLast(), false, false);
        manager->requestRender (nullptr);
        update();
        tellObservers (nullptr);
    }
    else if (chosen.size() == 1)
    {
        removeItem (chosen.getFirst());
    }

    resized();
    updateAddButton();
    addUndoPoint();
}

void LayerController::popoverItemChosen (SxPopoverComboBox* box, int index)
{
    if (box == nullptr || box != menu.get())
        return;

    if (menuAddsLayers)
    {
        // What an index means here is up to the delegate, which filled the menu.
        if (delegate != nullptr)
            delegate->addLayerOfType (box, index);
        return;
    }

    if (index == 0)
        duplicateSelectedLayers();
    else if (index == 1)
    {
        if (platform::MessageBox::get().askOkCancel (platform::MessageBox::Icon::warning, "Reset Layers?",
                                                     "This will clear your layers and set them to the defaults"))
            if (auto* shell = manager != nullptr ? manager->getShell() : nullptr)
                shell->resetProjectForNewImage (true);
    }
    else if (index == 2 && delegate != nullptr)
        delegate->saveSelectedLayersAsPreset();
}

std::unique_ptr<Layer> LayerController::makeCopy (Layer& source) const
{
    // The copy is a new layer of the same type that belongs to the caller until the stack takes
    // it. "Sky" becomes "Sky copy".
    auto copy = source.createInstance();
    copy->copySettingsFrom (&source);
    copy->name = source.getName() + " copy";
    return copy;
}

void LayerController::duplicateSelectedLayers()
{
    if (manager == nullptr || ! hasWorkingImage())
        return;

    // One selected layer is copied to the place directly above it; several go through addLayerItem
    // instead.
    if (manager->getSelectedLayers().size() < 2)
    {
        auto* chosen = getSelectedItem();

        if (chosen == nullptr || chosen->backgroundEffectRow || ! belowLimit())
            return;

        // getSelectedItem may have returned a sub-layer row. The copy needs a main row whose own
        // layer is selected, and without one nothing is done.
        LayerItem* sourceRow = nullptr;

        for (auto* item : items)
            if (auto* layer = item->getLayer(); layer != nullptr && layer->isSelected())
            {
                sourceRow = item;
                break;
            }

        if (sourceRow == nullptr)
            return;

        const int k = items.indexOf (sourceRow);
        auto copy = makeCopy (*sourceRow->getLayer());
        // The stack takes the copy in the next step, so the plain pointer is kept to make its row.
        auto* copied = copy.get();
        manager->insertLayerAt (std::move (copy), k + 1);

        auto* row = copied->createLayerItem();

        if (row == nullptr)
            row = new LayerItem (copied);

        placeNewRow (row);
        // The new row goes directly above its source: a copy of row 1 becomes row 2.
        items.insert (k + 1, row);

        for (int i = items.size(); --i >= 0;)
            items[i]->toFront (false);

        layoutItems();
        setSelection (row, false, false);
        resized();
        copied->renderAndRequest (nullptr);
    }
    else
    {
        juce::Array<Layer*> sources;

        for (auto* item : items)
            if (auto* layer = item->getLayer(); layer != nullptr && layer->isSelected() && ! layer->isBackgroundEffect())
                sources.add (layer);

        // With the sources no longer selected, addLayerItem does not place a copy's row directly
        // above one of them.
        for (auto* layer : sources)
            manager->setLayerSelected (layer, false);

        // Several copies go on top one by one; the limit stops them rather than being passed.
        for (auto* source : sources)
        {
            if (! belowLimit())
                break;

            addLayerItem (makeCopy (*source), -1);
        }

        // sources was filled from the bottom up, so its first entry is the lowest one.
        if (! sources.isEmpty())
            manager->invalidateAbove (sources.getFirst(), true);

        layoutItems();
        resized();
    }

    updateAddButton();
    addUndoPoint();

    if (auto* shell = KitShell::get())
        shell->focusDocumentView();
}

//==============================================================================
void LayerController::showSubLayerEffects()
{
    auto* shell = KitShell::get();

    if (shell == nullptr || addSubLayerButton == nullptr)
        return;

    // An open list is closed first, so there is one callout at a time.
    closeSubLayerEffects();

    const auto& registry = subLayerEffectRegistry();
    constexpr int width = 150, entryPitch = 37, buttonHeight = 32, minimumHeight = 50;
    auto list = std::make_unique<SxComponent>();
    list->setSize (width, juce::jmax (35 * (int) registry.size(), minimumHeight));

    const auto highlight = kitimages::get ("ShareTableButton_Down");
    const auto divider = kitimages::get ("breaker-bar_share");

    for (int entry = 0; entry < (int) registry.size(); ++entry)
    {
        const int y = entryPitch * entry;

        auto* button = new SxKitImageButton (registryPrefix + juce::String (entry));
        // One picture serves all three states by its opacity: unseen at rest, 0.9 under the mouse
        // and full when pressed.
        button->setImages (false, true, false, highlight, 0.0f, {}, highlight, 0.9f, {}, highlight, 1.0f, {});
        button->setBounds (0, y, width, buttonHeight);
        button->addListener (this);
        list->addAndMakeVisible (button);

        // The caption lies over the button rather than in it: a framework button does not own children.
        auto* label = new SxLabel (registryPrefix + "Label" + juce::String (entry), registry[(size_t) entry]->getTypeName());
        label->setFont (juce::Font (14.0f));
        label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        label->setJustificationType (juce::Justification::centred);
        // Clicks pass through the caption to the button under it.
        label->setInterceptsMouseClicks (false, false);
        label->setBounds (button->getBounds());
        list->addAndMakeVisible (label);

        auto* line = new SxImageComponent ({});
        line->setImage (divider, juce::RectanglePlacement::stretchToFit);
        line->setInterceptsMouseClicks (false, false);
        line->setBounds (3, y + entryPitch, width, divider.getHeight() / 2);
        list->addAndMakeVisible (line);
    }

    auto& window = shell->getMainWindow();
    // The button has bounds in the panel's coordinates, and the callout is placed in the main
    // window, so the area is converted.
    const auto area = window.getLocalArea (this, addSubLayerButton->getBounds());
    // The list moves into its member first, because the callout is built on a reference to it and
    // the list must outlive the callout.
    subLayerList = std::move (list);
    subLayerCallout = std::make_unique<SxCallOutBox> (*subLayerList, area, &window, false);
    subLayerCallout->owner = this;
    shell->showOverlay (subLayerCallout.get(), false);
    resized();
}

void LayerController::closeSubLayerEffects()
{
    if (subLayerCallout != nullptr)
        if (auto* shell = KitShell::get())
            shell->hideOverlay (subLayerCallout.get());

    // The callout refers to the list, so it is freed first.
    subLayerCallout.reset();
    subLayerList.reset();
}

void LayerController::addSubLayerEffect (int entry)
{
    // The list goes away here together with its buttons, which is why the choice arrives as a
    // number and not as the clicked button.
    closeSubLayerEffects();

    const auto& registry = subLayerEffectRegistry();

    if (items.isEmpty() || ! juce::isPositiveAndBelow (entry, (int) registry.size()))
        return;

    // The registered layer serves as a pattern and is not used itself. An instance that is no
    // SubLayer is dropped.
    std::unique_ptr<Layer> instance = registry[(size_t) entry]->createInstance();
    auto* subLayer = dynamic_cast<SubLayer*> (instance.get());

    if (subLayer == nullptr)
        return;

    for (auto* item : items)
    {
        auto* layer = item->getLayer();

        // The first matching row from the bottom gets the effect, either because its own layer is
        // selected or because one of its sub-rows is.
        if (layer == nullptr || ! (layer->isSelected() || item->hasSelectedSubItem()))
            continue;

        // The row's layer owns the sub-layer from here on.
        auto* subRow = item->addSubLayerItem (std::move (instance), -1);
        // The loop must end after this block, since the instance has been handed over and there is
        // nothing left for a second row. subLayer still points to it and is used to report the
        // change.
        setSelection (subRow, false, false);
        subLayer->subLayerChanged();
        resized();
        addUndoPoint();
        return;
    }

    // With no chosen row the new sub-layer has nowhere to go and is dropped here.
}
