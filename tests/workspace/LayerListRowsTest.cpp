/*
 * Checks the rows themselves and how they change the layer stack: controls by layer type,
 * sub-layer rows, clicks, deleting, duplicating, the eye button, drop positions and the reports of
 * the widgets. Row 0 is the bottom row, and the manager holds one layer that has no row, so row i
 * shows layer i + 1 of the stack. Deleting can rebuild the rows, so after it the tests compare
 * layers or fetch rows again from list.items. Undo points are counted in two places: the stack's
 * callback for a row's eye button, and main for the list's delete button.
 */
#include "TestSupport.h"
#include "LayerListTestSupport.h"
#include "RecordingKitShell.h"
#include "SyntheticMouse.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/looks/KitImages.h"
#include "kit/looks/SxLabel.h"
#include "kit/selectors/SxComboBox.h"
#include "kit/sliders/SxSliderBase.h"
#include "layers/stack/SubLayer.h"
#include "platform/MessageBox.h"
#include "workspace/layerlist/LayerController.h"
#include "workspace/layerlist/LayerItem.h"

#include <gtest/gtest.h>

using namespace layertest;

TEST_F (ListFixture, RowsHaveTheHeightAndControlsOfTheirLayerType)
{
    auto* effectRow = addRow ("CorvellaBaseEffect");
    EXPECT_EQ (effectRow->getItemHeight(), 41);
    EXPECT_TRUE (effectRow->backgroundEffectRow);
    EXPECT_EQ (effectRow->opacitySlider, nullptr);
    EXPECT_EQ (effectRow->findChildWithID ("paintComboBox"), nullptr);

    auto* paintRow = list.addLayerItem (std::make_unique<BlendStandIn> ("CorvellaPaintLayer", "Paint", 0xff2040c0u), -1);
    EXPECT_EQ (paintRow->getItemHeight(), 61);
    auto* blendBox = dynamic_cast<CorvellaLayerItem*> (paintRow)->blendBox;
    ASSERT_NE (blendBox, nullptr);
    EXPECT_EQ (blendBox->getName(), "paintComboBox");
    EXPECT_EQ (blendBox->getText(), "Color");
    EXPECT_EQ (blendBox->getNumItems(), 5);
    EXPECT_EQ (paintRow->opacitySlider, nullptr);

    auto* layerWithSlider = newLayer ("CorvellaAutoLayer");
    layerWithSlider->hasOpacitySliderFlag = true;
    layerWithSlider->opacity = 0.4f;
    auto* sliderRow = list.addLayerItem (std::unique_ptr<Layer> (layerWithSlider), -1);
    ASSERT_NE (sliderRow->opacitySlider, nullptr);
    // 0.4f widened to double is not 0.4, so this comparison needs the value to be rounded on its
    // way to the slider.
    EXPECT_DOUBLE_EQ (sliderRow->opacitySlider->getValue(), 0.4);
}

TEST_F (ListFixture, ThreeSubLayersAddTheirRowsWithTheLastOnTop)
{
    auto* layer = newLayer ("CorvellaPaintLayer");
    for (int i = 0; i < 3; ++i)
        layer->addSubLayer (std::make_unique<CountingSubLayer>());

    auto* row = list.addLayerItem (std::unique_ptr<Layer> (layer), -1);
    // Three sub-rows of 26 pixels each come on top of the 41. The last sub-layer is the uppermost,
    // at y = 1; below it sub-layer 1 is at 27 and sub-layer 0 at 53.
    EXPECT_EQ (row->getItemHeight(), 41 + 78);
    ASSERT_EQ (row->subItems.size(), 3);

    row->animator.cancelAllAnimations (true);
    EXPECT_EQ (row->subItems[2]->getY(), 1);
    EXPECT_EQ (row->subItems[0]->getY(), 1 + 2 * 26);
    EXPECT_EQ (row->subItems[1]->getName(), "SubLayer1");

    // Dropping the top row at the bottom slot moves its sub-layer first.
    auto* top = row->subItems[2];
    // This is the y of the lowest slot, 53. Drop indices count from the bottom, so the answer is 0
    // and not 2.
    top->setTopLeftPosition (0, 1 + 2 * 26);
    EXPECT_EQ (row->getDropIndex (top), 0);
    auto* topLayer = top->getLayer();
    // The row and its sub-layer move together, which keeps subItems and the layer's own sub-layers
    // in the same order.
    row->moveSubLayerItem (0, top);
    EXPECT_EQ (layer->getSubLayer (0), topLayer);
    EXPECT_EQ (row->subItems[0], top);

    // A sub-layer's eye tells the sub-layer and renders nothing.
    auto* sub = dynamic_cast<CountingSubLayer*> (row->subItems[1]->getLayer());
    const auto requests = stack.callback.requests.size();
    row->subItems[1]->buttonClicked (row->subItems[1]->visibilityButton);
    EXPECT_FALSE (sub->isVisible());
    EXPECT_EQ (sub->changes, 1);
    EXPECT_EQ (stack.callback.requests.size(), requests);
    EXPECT_EQ (stack.layerCallback.undoPoints, 0);

    // Removing a sub-layer row deletes the sub-layer once, selects its neighbour and rebuilds the rows.
    list.removeItem (row->subItems[1]);
    EXPECT_EQ (layer->getNumSubLayers(), 2);
    ASSERT_EQ (list.items.size(), 1);
    // The removal has rebuilt the rows, so the old row pointer must not be used any more; the new
    // row is fetched before the remaining checks.
    row = list.items[0];
    EXPECT_EQ (row->subItems.size(), 2);
    EXPECT_EQ (row->getItemHeight(), 41 + 52);
    // The row that was above the removed one has moved down into place 1 and is now selected.
    // Deleting a whole layer goes the other way and selects the row below.
    EXPECT_TRUE (row->subItems[1]->getLayer()->isSelected());
}

TEST_F (ListFixture, ClicksSelectAndCtrlClicksAddAndRemove)
{
    auto* bottom = addRow ("CorvellaPaintLayer");
    auto* middle = addRow ("CorvellaColorizeLayer");
    auto* top = addRow ("CorvellaAutoLayer");

    // Selection happens on the release. A release that ends a drag is left out, as the dragging
    // flag shows below.
    middle->mouseUp (releaseOn (*middle));
    EXPECT_EQ (selected(), juce::Array<Layer*> { middle->getLayer() });
    // The name can be edited with a single click only while its row is selected, so the first
    // click on a name selects and does not open the editor.
    EXPECT_TRUE (middle->centreItem->nameLabel->isEditableOnSingleClick());
    EXPECT_FALSE (top->centreItem->nameLabel->isEditableOnSingleClick());

    top->mouseUp (releaseOn (*top, juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (selected(), (juce::Array<Layer*> { middle->getLayer(), top->getLayer() }));

    middle->mouseUp (releaseOn (*middle, juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (selected(), juce::Array<Layer*> { top->getLayer() });

    // A click on an unselected name selects; a release after a drag selects nothing.
    bottom->centreItem->mouseUp (releaseOn (*bottom->centreItem));
    EXPECT_EQ (selected(), juce::Array<Layer*> { bottom->getLayer() });
    top->dragging = true;
    top->mouseUp (releaseOn (*top));
    EXPECT_EQ (selected(), juce::Array<Layer*> { bottom->getLayer() });

    // Editing the name writes the layer's name only.
    bottom->centreItem->nameLabel->setText ("Sky", juce::sendNotificationSync);
    EXPECT_EQ (bottom->getLayer()->getName(), "Sky");
    EXPECT_EQ (stack.layerCallback.undoPoints, 0);
}

TEST_F (ListFixture, DeletingTheSelectedRowSelectsTheRowBelow)
{
    auto* bottom = addRow ("CorvellaPaintLayer");
    auto* middle = addRow ("CorvellaColorizeLayer");
    addRow ("CorvellaAutoLayer");

    auto* bottomLayer = bottom->getLayer();
    list.setSelection (middle, false, false);
    list.removeItem (list.getSelectedItem());
    ASSERT_EQ (list.items.size(), 2);
    EXPECT_EQ (stack.manager.getNumLayers(), 3);
    EXPECT_EQ (list.getSelectedItem(), list.items[0]);
    EXPECT_EQ (list.items[0]->getLayer(), bottomLayer);

    list.removeItem (list.items[1]);
    list.removeItem (list.items[0]);
    EXPECT_TRUE (list.items.isEmpty());
    EXPECT_EQ (list.getSelectedItem(), nullptr);
    // The layer without a row is still in the stack, but it does not become the selection.
    EXPECT_TRUE (selected().isEmpty());
}

TEST_F (ListFixture, TheEyeButtonTogglesVisibilityRendersAndRecordsOneUndoPoint)
{
    auto* row = addRow ("CorvellaPaintLayer");
    auto* layer = row->getLayer();

    row->buttonClicked (row->visibilityButton);
    EXPECT_FALSE (layer->isVisible());
    EXPECT_EQ (stack.callback.requests.size(), 1u);
    EXPECT_EQ (stack.layerCallback.undoPoints, 1);
    // juce::Image compares by shared pixel data, not by content, so this holds only if the button
    // shows the very image that kitimages::get returns.
    EXPECT_TRUE (row->visibilityButton->getNormalImage() == kitimages::get ("layer_hide"));

    row->buttonClicked (row->visibilityButton);
    EXPECT_TRUE (layer->isVisible());
    EXPECT_EQ (stack.callback.requests.size(), 2u);
    EXPECT_EQ (stack.layerCallback.undoPoints, 2);
}

TEST_F (ListFixture, TheEyeButtonAsksForAQuietRenderOnlyWhenNothingNeedsRendering)
{
    auto* lower = addRow ("CorvellaPaintLayer");
    auto* upper = addRow ("CorvellaColorizeLayer");
    // The clicks alternate between hiding and showing, so the order of the cases matters: the
    // upper layer goes off, on, off, on, then the lower one off and on. Hiding the top layer is
    // quiet even if it was not rendered, while showing it is quiet only when it is rendered. A
    // change under a layer that depends on what lies below is not quiet, because that layer has to
    // be rendered again.
    struct Case { LayerItem* row; bool rendered; bool upperDependsOnBelow; bool quiet; const char* what; };

    for (auto c : { Case { upper, false, true, true, "hiding the top layer" },
                    Case { upper, false, true, false, "showing a layer that still has to render" },
                    Case { upper, true, true, true, "hiding the top layer again" },
                    Case { upper, true, true, true, "showing a rendered layer" },
                    Case { lower, true, true, false, "hiding a layer under one that depends on it" },
                    Case { lower, true, false, true, "showing a layer under an independent one" } })
    {
        SCOPED_TRACE (c.what);
        c.row->getLayer()->needsRenderFlag = ! c.rendered;
        upper->getLayer()->needsRenderFlag = ! c.rendered;
        upper->getLayer()->dependsOnBelow = c.upperDependsOnBelow;
        const int quiet = shell.quietRenders;
        c.row->buttonClicked (c.row->visibilityButton);
        EXPECT_EQ (shell.quietRenders - quiet, c.quiet ? 1 : 0);
    }
}

TEST_F (ListFixture, ARowWhoseLayerWasReplacedIsPaintedAndClickedSafely)
{
    auto* row = addRow ("CorvellaPaintLayer");
    auto* other = addRow ("CorvellaColorizeLayer");
    list.setSelection (other, false, false);

    // The shell rebuilds the stack behind the list (undo, styles, a new image).
    stack.manager.deleteLayer (row->getLayer());
    EXPECT_EQ (row->getLayer(), nullptr);

    // From here each call meets a null layer: updating, painting through the snapshot, the eye,
    // both kinds of click and a late name edit. None of them may change the selection, ask for a
    // render or record an undo point.
    row->update();
    (void) row->createComponentSnapshot (row->getLocalBounds());
    row->buttonClicked (row->visibilityButton);
    row->mouseUp (releaseOn (*row, juce::ModifierKeys::ctrlModifier));
    row->centreItem->mouseUp (releaseOn (*row->centreItem));
    row->layerNameEdited ("gone");
    EXPECT_EQ (row->getItemHeight(), 41);

    EXPECT_EQ (selected(), juce::Array<Layer*> { other->getLayer() });
    EXPECT_EQ (stack.layerCallback.undoPoints, 0);
    EXPECT_TRUE (stack.callback.requests.empty());
}

TEST_F (ListFixture, AddingStopsAtTheLimitAndDeletingEnablesItAgain)
{
    EXPECT_EQ (list.maxLayerCount, 10);

    for (int i = 0; i < 9; ++i)
        addRow ("CorvellaPaintLayer");
    EXPECT_TRUE (list.addLayerButton->isEnabled());

    addRow ("CorvellaPaintLayer");
    EXPECT_FALSE (list.addLayerButton->isEnabled());

    // Duplicating at the limit adds nothing.
    list.duplicateSelectedLayers();
    EXPECT_EQ (list.items.size(), 10);

    const int undo = main.undoPoints;
    // This test selects no row itself, so the delete button acts on the selection that adding the
    // last row left behind.
    click (list.removeLayerButton);
    EXPECT_EQ (list.items.size(), 9);
    // The limit counts rows, not the manager's layers: with ten layers but nine rows the add
    // button is enabled again.
    EXPECT_EQ (stack.manager.getNumLayers(), 10);
    EXPECT_TRUE (list.addLayerButton->isEnabled());
    EXPECT_EQ (main.undoPoints, undo + 1);
}

TEST_F (ListFixture, DeletingTwoSelectedLayersSelectsTheTopRowLeft)
{
    auto* bottom = addRow ("CorvellaPaintLayer");
    auto* middle = addRow ("CorvellaColorizeLayer");
    auto* top = addRow ("CorvellaAutoLayer");
    auto* keptTop = addRow ("CorvellaAutoLayer");
    list.setSelection (middle, false, false);
    list.setSelection (top, true, false);

    const juce::Array<Layer*> kept { bottom->getLayer(), keptTop->getLayer() };
    click (list.removeLayerButton);
    ASSERT_EQ (list.items.size(), 2);
    EXPECT_EQ ((juce::Array<Layer*> { list.items[0]->getLayer(), list.items[1]->getLayer() }), kept);
    EXPECT_EQ (classNamesOf (stack.manager).size(), 3);
    // After several rows are deleted together the top remaining row is selected, not the one below
    // the gap as after a single deletion.
    EXPECT_EQ (list.getSelectedItem(), list.items[1]);
}

TEST_F (ListFixture, DuplicatingOneLayerPutsItsCopyDirectlyAboveAndSelectsIt)
{
    addRow ("CorvellaPaintLayer");
    auto* source = addRow ("CorvellaColorizeLayer");
    addRow ("CorvellaAutoLayer");
    auto* sourceLayer = dynamic_cast<StandInLayer*> (source->getLayer());
    sourceLayer->name = "Skin";
    sourceLayer->amount = 0.25f;
    list.setSelection (source, false, false);

    list.duplicateSelectedLayers();
    ASSERT_EQ (list.items.size(), 4);
    auto* copy = dynamic_cast<StandInLayer*> (list.items[2]->getLayer());
    ASSERT_NE (copy, nullptr);
    // Row 2 is layer 3 of the stack, one place above the source, which is row 1 and layer 2.
    EXPECT_EQ (stack.manager.getLayer (3), copy);
    EXPECT_EQ (copy->getName(), "Skin copy");
    EXPECT_EQ (copy->getClassName(), "CorvellaColorizeLayer");
    EXPECT_FLOAT_EQ (copy->amount, 0.25f);
    EXPECT_EQ (stack.manager.getSelectedLayers(), juce::Array<Layer*> { copy });
}

TEST_F (ListFixture, DuplicatingSeveralLayersStopsAtTheLimit)
{
    for (int i = 0; i < 8; ++i)
        addRow ("CorvellaPaintLayer");
    // At least three rows are selected, but eight of the ten places are taken, so only two copies
    // can be made. That gives 10 rows, and 11 layers with the one that has no row.
    for (int i = 0; i < 3; ++i)
        list.setSelection (list.items[i], true, false);

    list.duplicateSelectedLayers();
    EXPECT_EQ (list.items.size(), 10);
    EXPECT_EQ (stack.manager.getNumLayers(), 11);
    EXPECT_EQ (list.items[9]->getLayer()->getName(), "Paint copy");
}

TEST_F (ListFixture, WithoutAWorkingImageEveryButtonIsIgnored)
{
    auto* row = addRow ("CorvellaPaintLayer");
    list.setSelection (row, false, false);
    main.working = nullptr;

    click (list.removeLayerButton);
    list.duplicateSelectedLayers();
    EXPECT_EQ (list.items.size(), 1);
    EXPECT_EQ (stack.manager.getNumLayers(), 2);
}

namespace
{
/** Answers every question as told and records the titles. */
struct AnsweringMessageBox final : platform::MessageBox
{
    AnsweringMessageBox() { install (this); }
    // This installs null rather than an earlier box, so the lifetimes of two such boxes must not
    // overlap.
    ~AnsweringMessageBox() override { install (nullptr); }
    void show (Icon, const juce::String&, const juce::String&) override {}
    bool askOkCancel (Icon, const juce::String& title, const juce::String&) override
    {
        titles.add (title);
        return answer;
    }
    Answer askYesNoCancel (Icon, const juce::String& title, const juce::String&) override
    {
        titles.add (title);
        return Answer::cancel;
    }

    // Used by askOkCancel only, where false stands for cancel; askYesNoCancel cancels whatever
    // this says.
    bool answer = false;
    juce::StringArray titles;
};

/** The application's reset, counted; the stack's shell while it lives. */
struct ResettingShell final : LayerShell
{
    // The shell in place is read before setShell replaces it, and the destructor puts it back. The
    // object must therefore end before the manager does, as it does when it is a local of a test
    // whose fixture holds the manager.
    explicit ResettingShell (LayerManager& stackToServe) : stack (stackToServe), previous (stackToServe.getShell())
    {
        stack.setShell (this);
    }
    ~ResettingShell() override { stack.setShell (previous); }
    LayerManager& stack;
    LayerShell* const previous;
    int getMaxLayerCount() const override { return 10; }
    bool showsRenderIndicator() const override { return false; }
    void renderRegion (const SxRectF*, bool) override {}
    juce::Component* getControlContainer() override { return nullptr; }
    void setActiveTool (SxTool*, bool) override {}
    void forgetTool (SxTool*) override {}
    bool isHostMode (int) const override { return false; }
    void resetProjectForNewImage (bool) override { ++resets; }
    int resets = 0;
};
} // namespace

TEST_F (ListFixture, ResetLayersAsksAndCancelChangesNothing)
{
    AnsweringMessageBox box;
    ResettingShell resetting { stack.manager };
    testsupport::RecordingKitShell kitShell;
    list.setSelection (addRow ("CorvellaPaintLayer"), false, false);

    // The duplicate button's menu, its "Reset Layers" item clicked.
    const auto chooseReset = [this]
    {
        click (list.duplicateLayerButton);
        auto* menu = list.getOpenMenu();
        // A failing ASSERT leaves only this lambda, not the test, so the checks after chooseReset
        // still run.
        ASSERT_NE (menu, nullptr);
        ASSERT_EQ (menu->getName(), "duplicateLayerPopoverBox");
        menu->getItemButton (1)->triggerClick();
        testsupport::pumpMessages();
    };

    chooseReset();
    EXPECT_EQ (box.titles, juce::StringArray { "Reset Layers?" });
    EXPECT_EQ (resetting.resets, 0);
    EXPECT_EQ (list.items.size(), 1);

    box.answer = true;
    chooseReset();
    EXPECT_EQ (box.titles.size(), 2) << "asked once per click";
    EXPECT_EQ (resetting.resets, 1);

    // The add button's menu offers layer types; the reset is not among them.
    click (list.addLayerButton);
    ASSERT_NE (list.getOpenMenu(), nullptr);
    // Index 1 is the reset in the duplicate button's menu, but here it comes from the add button's
    // menu. The list has to go by the menu as well as the index.
    list.popoverItemChosen (list.getOpenMenu(), 1);
    EXPECT_EQ (box.titles.size(), 2);
    EXPECT_EQ (resetting.resets, 1);
    list.getOpenMenu()->controlChanged (list.getOpenMenu()->getCallOut());
}

TEST_F (ListFixture, TheDropIndexIsTheSlotWhoseCentreLiesNearestTheRowsCentre)
{
    // From the top: a 41-pixel row, a 61-pixel paint row, a 41-pixel row; slot centres 21, 73 and 125.
    addRow ("CorvellaColorizeLayer");
    list.addLayerItem (std::make_unique<BlendStandIn> ("CorvellaPaintLayer", "Paint", 0xff2040c0u), -1);
    addRow ("CorvellaAutoLayer");
    list.animator.cancelAllAnimations (true);
    ASSERT_EQ (list.items[1]->getBounds(), juce::Rectangle<int> (0, 42, list.rowsContainer->getWidth(), 61));

    // The nearest slot centre wins. With row 2 at top 27 its centre is 27 + 20 = 47, which is 26
    // away from both 21 and 73, and the tie goes to the upper slot. At 28 the distances are 27 and
    // 25, so index 1 wins, and at 90 the centre 110 is only 15 from 125, which gives index 0. Very
    // far out no slot is accepted and the row keeps its own index.
    struct Case { int row; int top; int expected; const char* what; };
    for (auto c : { Case { 2, 0, 2, "in its own slot" },
                    Case { 2, 27, 2, "halfway between two slots: the upper one" },
                    Case { 2, 28, 1, "just past halfway" },
                    Case { 2, 90, 0, "over the bottom slot" },
                    Case { 0, -40, 2, "above the top slot" },
                    Case { 1, 20000, 1, "too far from every slot: where it is" } })
    {
        SCOPED_TRACE (c.what);
        auto* row = list.items[c.row];
        const auto kept = row->getPosition();
        row->setTopLeftPosition (0, c.top);
        EXPECT_EQ (list.getDropIndex (row), c.expected);
        row->setTopLeftPosition (kept);
    }
}

TEST_F (ListFixture, WithoutAStackNoRowIsMadeAndTheLayerIsDeleted)
{
    LayerController alone;
    alone.setSize (260, 600);
    alone.update();

    auto layer = makeStandIn ("CorvellaPaintLayer");
    // The weak reference watches the layer without owning it. It turns null when the layer is
    // deleted, which shows that addLayerItem disposes of what it was given even when it makes no
    // row.
    const juce::WeakReference<Layer> watch (layer.get());
    EXPECT_EQ (alone.addLayerItem (std::move (layer), -1), nullptr); // ASan reports the layer if it leaked
    EXPECT_EQ (watch.get(), nullptr);
    EXPECT_TRUE (alone.items.isEmpty());
}

TEST_F (ListFixture, ASubLayerForARowWhoseLayerIsGoneMakesNoRowAndIsFreed)
{
    auto* row = addRow ("CorvellaPaintLayer");
    // The row stays but has lost its layer, so there is nothing to attach a sub-layer to. The call
    // then has to delete what it was given, because the caller has already moved it away.
    stack.manager.deleteLayer (row->getLayer());
    ASSERT_EQ (row->getLayer(), nullptr);

    auto sub = makeStandIn ("CorvellaAutoLayer");
    const juce::WeakReference<Layer> watch (sub.get());
    EXPECT_EQ (row->addSubLayerItem (std::move (sub), -1), nullptr); // ASan reports the sub-layer if it leaked
    EXPECT_EQ (watch.get(), nullptr);
    EXPECT_TRUE (row->subItems.isEmpty());
}

namespace
{
/** A paint-type stand-in with the opacity slider that records, in order, what
    its row reports: the row's hooks, then what the hooks' defaults pass on. */
struct ReportingStandIn final : StandInLayer
{
    ReportingStandIn() : StandInLayer ("CorvellaPaintLayer", "Paint", 0xff2040c0u)
    {
        hasOpacitySliderFlag = true;
        opacity = 0.4f;
    }

    std::unique_ptr<Layer> createInstance() const override { return std::make_unique<ReportingStandIn>(); }

    LayerItem* createLayerItem() override
    {
        // The row is given the address of blendIndex, so the layer must live as long as the row
        // uses it. Ownership of the new row goes to the caller.
        auto* row = new CorvellaLayerItem (this, &blendIndex);
        for (auto [text, id] : { std::pair { "Color", 1 }, { "Tint", 2 }, { "Tone", 3 } })
            row->addBlendItem (text, id);
        return row;
    }

    // The text is recorded before the call is passed on, and the two hooks below do the same.
    // Their base versions lead to this control report, so it lands after the hook's own entry;
    // swapping the lines there would reverse the expected order.
    void controlChanged (juce::Component* control) override
    {
        reports.add ("control " + (control != nullptr ? control->getName() : juce::String()));
        StandInLayer::controlChanged (control);
    }

    void listOpacityChanged (juce::Component& slider) override
    {
        // The opacity is written out as the layer holds it at this moment, so the expected 0.30
        // shows that the row stores the new value before it calls the hook.
        reports.add ("opacity " + juce::String (opacity, 2));
        StandInLayer::listOpacityChanged (slider);
    }

    void listBlendStyleChosen (int id, juce::Component& list) override
    {
        reports.add ("blend " + juce::String (id));
        StandInLayer::listBlendStyleChosen (id, list);
    }

    juce::StringArray reports;
    int blendIndex = 0;
};
} // namespace

TEST_F (ListFixture, TheRowsOwnWidgetsReachTheirHooksOnceForeignNamesakesAreAnyOtherControl)
{
    // These widgets carry the names of the row's own but do not belong to a row. The values 0.9
    // and 3 would show up in the reports or the opacity if a handler went by name. They are set
    // without notification, so the preparation itself reports nothing.
    juce::Slider foreignSlider ("layerOpacitySlider");
    foreignSlider.setRange (0.0, 1.0, 0.01);
    foreignSlider.setValue (0.9, juce::dontSendNotification);
    juce::ComboBox foreignList ("paintComboBox");
    foreignList.addItem ("Tone", 3);
    foreignList.setSelectedId (3, juce::dontSendNotification);
    juce::TextButton foreignEye ("layerVisibleCheckbox");

    struct Case
    {
        const char* what;
        std::function<void (CorvellaLayerItem&)> report;
        juce::StringArray reports;
        float opacity;
        bool visible;
        int undoPoints;
        size_t renderRequests;
    };

    // In each pair the row's own widget comes first, then a namesake. The own slider and list
    // reach their hook and then the general control report; the own eye gives no report, but hides
    // the layer with one undo point and one render request. A namesake gives just the control
    // report and leaves opacity, visibility and both counts alone.
    const Case cases[] = {
        { "the row's opacity slider", [] (CorvellaLayerItem& row) { row.opacitySlider->setValue (0.3, juce::sendNotificationAsync); },
          { "opacity 0.30", "control layerOpacitySlider" }, 0.3f, true, 0, 0 },
        { "a slider that only shares its name", [&] (CorvellaLayerItem& row) { row.sliderValueChanged (&foreignSlider); },
          { "control layerOpacitySlider" }, 0.4f, true, 0, 0 },
        { "the row's blend list", [] (CorvellaLayerItem& row) { row.blendBox->chooseItem (3); },
          { "blend 3", "control paintComboBox" }, 0.4f, true, 0, 0 },
        { "a list that only shares its name", [&] (CorvellaLayerItem& row) { row.comboBoxChanged (&foreignList); },
          { "control paintComboBox" }, 0.4f, true, 0, 0 },
        { "the row's eye", [] (CorvellaLayerItem& row) { row.visibilityButton->triggerClick(); }, {}, 0.4f, false, 1, 1 },
        { "a button that only shares the eye's name", [&] (CorvellaLayerItem& row) { row.buttonClicked (&foreignEye); },
          { "control layerVisibleCheckbox" }, 0.4f, true, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto owned = std::make_unique<ReportingStandIn>();
        auto* layer = owned.get();
        layer->layerCallback = &stack.layerCallback;
        auto* row = dynamic_cast<CorvellaLayerItem*> (list.addLayerItem (std::move (owned), -1));
        ASSERT_NE (row, nullptr);
        ASSERT_NE (row->opacitySlider, nullptr);
        ASSERT_NE (row->blendBox, nullptr);
        const int undoBefore = stack.layerCallback.undoPoints;
        const auto requestsBefore = stack.callback.requests.size();

        c.report (*row);
        // The widgets deliver their reports from the message loop; a second one would arrive here too.
        testsupport::pumpMessages (100);

        EXPECT_EQ (layer->reports, c.reports);
        EXPECT_FLOAT_EQ (layer->opacity, c.opacity);
        EXPECT_EQ (layer->isVisible(), c.visible);
        EXPECT_EQ (stack.layerCallback.undoPoints - undoBefore, c.undoPoints);
        EXPECT_EQ (stack.callback.requests.size() - requestsBefore, c.renderRequests);
        // Removing the row deletes its layer too, so the checks that read layer have to come
        // before this.
        list.removeItem (row);
    }
}
