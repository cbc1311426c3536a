/*
 * Drives the layer list panel as its user and its host see it: title bar, scrolling rows,
 * selection, menus, the sub-layer list and dragging. Rows mirror the layer stack, with index 0 at
 * the bottom of the screen. Layers put straight into the stack get their rows from list.update(),
 * while rows made with addRow are there without that call. Menus and call-outs arrive at a
 * recording kit shell, whose overlay calls the tests read to see what was opened or closed.
 */
#include "RecordingKitShell.h"
#include "SyntheticMouse.h"
#include "TestSupport.h"
#include "LayerListTestSupport.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/dialogs/SxCallOutBox.h"
#include "kit/layout/SxBounds.h"
#include "kit/layout/SxScroller.h"
#include "kit/looks/SxLabel.h"
#include "kit/sliders/SxSliderBase.h"

#include <gtest/gtest.h>

#include <map>

using namespace layertest;

namespace
{
/** The main component's side of the list: what it was told, in order. */
struct RecordingDelegate final : LayerControllerDelegate, LayerControllerObserver
{
    // Receives null when the selection is empty or holds more than one layer.
    void layerSelected (Layer* layer) override { shown.add (layer); }
    // Receives the layer of the clicked row, also when that click takes the row out of the
    // selection.
    void layerChosen (Layer* layer) override { chosen.add (layer); }

    juce::Array<Layer*> shown, chosen;
};

/** A panel with the main component's kit services, the way the shell builds it. */
struct PanelFixture : ListFixture
{
    PanelFixture()
    {
        list.delegate = &delegate;
        list.addObserver (&delegate);
    }

    testsupport::RecordingKitShell kitShell;
    RecordingDelegate delegate;
};

// Looks at direct children only and compares the component name, which is separate from the ID
// used by findChildWithID. The first match wins; null means there is none.
juce::Component* childNamed (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == name)
            return child;
    return nullptr;
}
} // namespace

TEST_F (PanelFixture, TheFirstUpdateBuildsTheTitleBarAndTheScrollingRows)
{
    auto* titleBar = dynamic_cast<SxColorComponent*> (list.findChildWithID ("titleBar"));
    ASSERT_NE (titleBar, nullptr);
    EXPECT_EQ (titleBar->getBounds(), juce::Rectangle<int> (0, 0, 260, 30));
    EXPECT_EQ (titleBar->getColourWord(), packedColour (65, 65, 65));
    EXPECT_EQ (list.getColourWord(), packedColour (65, 65, 65));
    EXPECT_TRUE (list.isOpaque());
    EXPECT_EQ (list.getComponentID(), "layerContainer");

    juce::StringArray captions;
    for (auto* child : list.getChildren())
        if (auto* label = dynamic_cast<SxLabel*> (child))
            captions.add (label->getText());
    EXPECT_EQ (captions, juce::StringArray { "LAYERS" });

    // The value right is the distance from the list's right edge to the button's left edge. It
    // puts the buttons at x = 145, 180 and 215, so the three stand side by side, each 35 pixels
    // wide. They reach from y = -6 to 38, past both edges of the 30-pixel title bar.
    struct Expected { juce::Button* button; const char* name; int right; const char* tooltip; };
    for (auto e : { Expected { list.addLayerButton, "addLayerButton", 115, "Add a layer using one of the included layer styles" },
                    Expected { list.removeLayerButton, "removeLayerButton", 80, "Delete the selected layer" },
                    Expected { list.duplicateLayerButton, "duplicateLayerButton", 45, "Duplicate the chosen layer or reset layers to default" } })
    {
        ASSERT_NE (e.button, nullptr);
        EXPECT_EQ (e.button->getName(), e.name);
        EXPECT_EQ (e.button->getParentComponent(), &list);
        EXPECT_EQ (e.button->getBounds(), juce::Rectangle<int> (260 - e.right, -6, 35, 44));
        EXPECT_EQ (e.button->getTooltip(), e.tooltip);
    }
    // This button is made but given no parent, so it does not show in the title bar.
    ASSERT_NE (list.addSubLayerButton, nullptr);
    EXPECT_EQ (list.addSubLayerButton->getParentComponent(), nullptr);

    auto* background = dynamic_cast<SxColorComponent*> (childNamed (list, "layerColorComponent"));
    ASSERT_NE (background, nullptr);
    EXPECT_EQ (background->getColourWord(), packedColour (77, 77, 77));

    ASSERT_NE (list.scroller, nullptr);
    EXPECT_EQ (list.scroller->getName(), "ImageListScroller");
    EXPECT_EQ (list.scroller->getComponentID(), "scrollerComponent");
    EXPECT_EQ (list.scroller->getBounds(), juce::Rectangle<int> (1, 30, 258, 569));
    EXPECT_FALSE (list.scroller->isHorizontal());
    EXPECT_EQ (list.scroller->getViewedComponent(), list.rowsContainer);
    EXPECT_EQ (list.rowsContainer->getComponentID(), "layerContainer");

    // A second update rebuilds the rows from the stack, top row first on screen.
    auto* effect = stack.add ("CorvellaBaseEffect");
    auto* paint = stack.add ("CorvellaPaintLayer");
    auto* colorize = stack.add ("CorvellaColorizeLayer");
    stack.manager.selectLayer (paint, true);
    // The three layers went into the stack without passing through the list; this call builds
    // their rows and takes over the stack's selection.
    list.update();

    ASSERT_EQ (list.items.size(), 3);
    EXPECT_EQ ((juce::Array<Layer*> { list.items[0]->getLayer(), list.items[1]->getLayer(), list.items[2]->getLayer() }),
               (juce::Array<Layer*> { effect, paint, colorize }));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (list.items[i]->getName(), "Layer" + juce::String (i));
        EXPECT_EQ (list.items[i]->getParentComponent(), list.rowsContainer);
        // A 41-pixel row plus a 1-pixel gap makes a pitch of 42. Item 2 is at y = 0, item 1 at 42
        // and item 0 at 84.
        EXPECT_EQ (list.items[i]->getBounds(), juce::Rectangle<int> (0, (2 - i) * 42, list.rowsContainer->getWidth(), 41));
    }
    EXPECT_EQ (list.getSelectedItem(), list.items[1]);
    EXPECT_TRUE (list.removeLayerButton->isEnabled());

    // With only the background effect chosen there is nothing the delete button may take.
    stack.manager.selectLayer (effect, true);
    list.update();
    EXPECT_FALSE (list.removeLayerButton->isEnabled());
}

TEST_F (PanelFixture, SelectionTellsTheAdjustmentPanelAndTheObservers)
{
    auto* bottom = addRow ("CorvellaPaintLayer");
    auto* top = addRow ("CorvellaColorizeLayer");
    auto* paint = bottom->getLayer();
    auto* colorize = top->getLayer();
    delegate.shown.clear();
    delegate.chosen.clear();

    // The steps build on each other, so their order matters. Ctrl toggles one row: adding the
    // second gives two selected layers and shows null, taking it off again shows the one left, and
    // taking off the last leaves nothing to show.
    struct Step { LayerItem* row; bool ctrl; juce::Array<Layer*> selectedAfter; Layer* shown; };
    for (auto step : { Step { bottom, false, { paint }, paint },
                       Step { top, true, { paint, colorize }, nullptr },
                       Step { top, true, { paint }, paint },
                       Step { bottom, true, {}, nullptr } })
    {
        step.row->mouseUp (releaseOn (*step.row, step.ctrl ? juce::ModifierKeys::ctrlModifier : juce::ModifierKeys()));
        EXPECT_EQ (selected(), step.selectedAfter);
        EXPECT_EQ (delegate.shown.getLast(), step.shown);
        EXPECT_EQ (delegate.chosen.getLast(), step.row->getLayer());
    }

    // A click on the only selected row changes nothing and tells nobody.
    list.setSelection (top, false, false);
    const auto told = delegate.chosen.size();
    top->mouseUp (releaseOn (*top));
    EXPECT_EQ (delegate.chosen.size(), told);

    list.selectAllItems();
    EXPECT_EQ (selected(), (juce::Array<Layer*> { paint, colorize }));
    EXPECT_EQ (delegate.chosen.getLast(), paint);

    list.selectLayer (paint, false);
    EXPECT_EQ (selected(), juce::Array<Layer*> { paint });
    // Clearing the selection passes null to the delegate but adds no null to the observer's list,
    // since chosen still ends with paint in the last check.
    list.selectLayer (nullptr, false);
    EXPECT_TRUE (selected().isEmpty());
    EXPECT_EQ (delegate.shown.getLast(), nullptr);

    list.removeObserver (&delegate);
    list.setSelection (top, false, false);
    EXPECT_EQ (delegate.chosen.getLast(), paint);
}

TEST_F (PanelFixture, ChoosingALowRowScrollsItIntoView)
{
    list.setSize (260, 200);
    for (int i = 0; i < 8; ++i)
        addRow ("CorvellaPaintLayer");
    // Ends the row animations at their final places; a position read while they run would be an
    // intermediate one.
    list.animator.cancelAllAnimations (true);

    // Eight rows of 42 pixels overflow the 169 visible ones; the container takes their height.
    EXPECT_EQ (list.rowsContainer->getHeight(), 8 * 42);

    // From here the view covers y = 0 to 168, while the bottom row has its centre at 7 * 42 + 20 =
    // 314, so selecting it has to scroll.
    list.scroller->setViewPosition (0, 0);
    auto* bottom = list.items[0];
    list.setSelection (bottom, false, false);
    const int centre = bottom->getY() + bottom->getHeight() / 2;
    EXPECT_TRUE (list.scroller->getViewArea().contains (0, centre));

    // A Ctrl-click keeps the scroll position.
    const auto kept = list.scroller->getViewPosition();
    // Row 7 lies at the very top, y = 0 to 40, and is out of sight while a 169-pixel view shows y
    // = 314. The Ctrl-click must not scroll to it even so.
    list.items[7]->mouseUp (releaseOn (*list.items[7], juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (list.scroller->getViewPosition(), kept);
}

// Rows rebuilt from a stack changed behind the list (a new photo, a style, undo)
// bring the add button with them, without a further call.
TEST_F (PanelFixture, TheAddButtonFollowsTheLimitWhenTheStackChangesBehindTheList)
{
    for (int i = 0; i < 10; ++i)
        stack.add ("CorvellaPaintLayer");
    list.update();
    EXPECT_FALSE (list.addLayerButton->isEnabled());

    stack.manager.deleteLayer (stack.manager.getLayer (4));
    list.update();
    EXPECT_TRUE (list.addLayerButton->isEnabled());

    stack.add ("CorvellaPaintLayer");
    list.update();
    EXPECT_FALSE (list.addLayerButton->isEnabled());
}

TEST_F (PanelFixture, DuplicatingGivesTheDocumentViewTheFocus)
{
    auto* row = addRow ("CorvellaPaintLayer");
    list.setSelection (row, false, false);
    list.duplicateSelectedLayers();
    EXPECT_EQ (list.items.size(), 2);
    EXPECT_EQ (kitShell.documentFocusRequests, 1);
}

TEST_F (PanelFixture, WithoutAWorkingImageTheMenusStayClosed)
{
    addRow ("CorvellaPaintLayer");
    main.working = nullptr;

    for (auto* button : { list.addLayerButton, list.duplicateLayerButton, list.addSubLayerButton.get() })
        click (button);

    EXPECT_TRUE (kitShell.overlayCalls.empty());
    EXPECT_EQ (list.subLayerCallout, nullptr);
}

namespace
{
/** A sub-layer type with a name, offered through the registry while it lives. */
struct GlowSubLayer final : SubLayer
{
    std::unique_ptr<Layer> createInstance() const override { return std::make_unique<GlowSubLayer>(); }
    juce::String getTypeName() const override { return "Glow"; }
    void subLayerChanged() override { ++changes; }
    int changes = 0;
};

// The registry holds the prototype's address, so this object has to live as long as the registry
// is used. The destructor empties the whole registry, entries of others included, and the index 0
// in the entry names below needs the registry to be empty at the start.
struct RegisteredGlow
{
    RegisteredGlow() { LayerController::subLayerEffectRegistry().push_back (&prototype); }
    ~RegisteredGlow() { LayerController::subLayerEffectRegistry().clear(); }
    GlowSubLayer prototype;
};
} // namespace

TEST_F (PanelFixture, TheSubLayerEffectsListAddsASubLayerToTheChosenRow)
{
    RegisteredGlow glow;
    auto* row = addRow ("CorvellaPaintLayer");
    const int undo = main.undoPoints;

    // No row is selected explicitly: adding the row has already done it, and the sub-layer goes to
    // that row.
    click (list.addSubLayerButton.get());
    ASSERT_NE (list.subLayerCallout, nullptr);
    ASSERT_NE (list.subLayerList, nullptr);
    EXPECT_TRUE (list.subLayerCallout->isCurrentlyModal());
    EXPECT_EQ (list.subLayerList->getBounds().getHeight(), 50);
    auto* entry = dynamic_cast<juce::Button*> (childNamed (*list.subLayerList, "gSubLayerEffectRegistry0"));
    ASSERT_NE (entry, nullptr);
    auto* caption = dynamic_cast<juce::Label*> (childNamed (*list.subLayerList, "gSubLayerEffectRegistryLabel0"));
    ASSERT_NE (caption, nullptr);
    EXPECT_EQ (caption->getText(), "Glow");

    // Choosing an entry closes the call-out and gives up the list, so entry and caption must not
    // be used after this line.
    click (entry);
    EXPECT_EQ (list.subLayerCallout, nullptr);
    EXPECT_EQ (list.subLayerList, nullptr);
    ASSERT_EQ (kitShell.overlayCalls.size(), 2u);
    EXPECT_EQ (kitShell.overlayCalls[1].what, "hide");

    ASSERT_EQ (row->getLayer()->getNumSubLayers(), 1);
    auto* sub = dynamic_cast<GlowSubLayer*> (row->getLayer()->getSubLayer (0));
    ASSERT_NE (sub, nullptr);
    EXPECT_EQ (sub->parent, row->getLayer());
    EXPECT_EQ (sub->changes, 1);
    EXPECT_TRUE (sub->isSelected());
    EXPECT_EQ (list.getSelectedItem(), row->subItems[0]);
    // Each sub-layer row adds 26 pixels to the 41 of its layer's row, here 67 in total.
    EXPECT_EQ (row->getItemHeight(), 41 + 26);
    EXPECT_EQ (main.undoPoints, undo + 1);

    // Dismissing the list adds nothing; with no chosen row a choice adds nothing either.
    click (list.addSubLayerButton.get());
    // A report from the call-out itself, rather than from an entry, is how the list learns of a
    // dismissal.
    list.controlChanged (list.subLayerCallout.get());
    EXPECT_EQ (list.subLayerCallout, nullptr);

    list.setSelection (nullptr, false, false);
    click (list.addSubLayerButton.get());
    click (dynamic_cast<juce::Button*> (childNamed (*list.subLayerList, "gSubLayerEffectRegistry0")));
    EXPECT_EQ (row->getLayer()->getNumSubLayers(), 1);
    EXPECT_EQ (main.undoPoints, undo + 1);
}

TEST_F (PanelFixture, AReleaseOnASubLayerRowsBackgroundSelectsTheSubLayerAndDragsNothing)
{
    auto* layer = newLayer ("CorvellaPaintLayer");
    layer->addSubLayer (std::make_unique<CountingSubLayer>());
    auto* row = list.addLayerItem (std::unique_ptr<Layer> (layer), -1);
    auto* sub = row->subItems[0];

    // The list is handed the event of a component deep inside the row. A press there must leave
    // draggedItem empty, and the release then selects the sub-layer instead of the layer that
    // holds it.
    list.mouseDown (releaseOn (*sub->backgroundImage));
    EXPECT_EQ (list.draggedItem.getComponent(), nullptr);
    list.mouseUp (releaseOn (*sub->backgroundImage));
    EXPECT_TRUE (sub->getLayer()->isSelected());
    EXPECT_EQ (list.getSelectedItem(), sub);
}

namespace
{
/** The enabled state of each item of the menu the list has open, by text. */
std::map<juce::String, bool> openMenuItems (testsupport::RecordingKitShell& shell)
{
    // The search goes down from the newest overlay call: call-out, its first child as a viewport,
    // the viewed component, its buttons, and each button's first child as the caption. A missing
    // link on the way to the buttons gives an empty map, so a caller has to check the size before
    // using at(). A button without a caption label is skipped, and equal captions would share one
    // entry.
    std::map<juce::String, bool> enabled;
    if (shell.overlayCalls.empty())
        return enabled;

    auto* callOut = shell.overlayCalls.back().overlay.getComponent();
    auto* scroller = callOut != nullptr ? dynamic_cast<juce::Viewport*> (callOut->getChildComponent (0)) : nullptr;
    if (scroller == nullptr || scroller->getViewedComponent() == nullptr)
        return enabled;

    for (auto* child : scroller->getViewedComponent()->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            if (auto* label = dynamic_cast<juce::Label*> (button->getChildComponent (0)))
                enabled[label->getText()] = button->isEnabled();
    return enabled;
}
} // namespace

TEST_F (PanelFixture, TheDuplicateMenuOffersOnlyWhatTheSelectionAllows)
{
    auto* effect = addRow ("CorvellaBaseEffect");
    auto* paint = addRow ("CorvellaPaintLayer");

    // Rows pile up over the cases: the first two add none, the third adds 8 to the existing 2 and
    // reaches the limit of 10. A copy then has no room, but a preset can still be saved.
    struct Case { int extraRows; LayerItem* chosen; bool duplicate; bool save; const char* what; };
    for (auto c : { Case { 0, paint, true, true, "a paint layer" },
                    Case { 0, effect, false, false, "only the background effect" },
                    Case { 8, paint, false, true, "a paint layer with all ten rows used" } })
    {
        SCOPED_TRACE (c.what);
        for (int i = 0; i < c.extraRows; ++i)
            addRow ("CorvellaColorizeLayer");
        list.setSelection (c.chosen, false, false);

        click (list.duplicateLayerButton);
        const auto items = openMenuItems (kitShell);
        ASSERT_EQ (items.size(), 3u);
        EXPECT_EQ (items.at ("Duplicate Layer"), c.duplicate);
        EXPECT_TRUE (items.at ("Reset Layers"));
        EXPECT_EQ (items.at ("Save Layer Preset"), c.save);
        kitShell.hideOverlay (kitShell.overlayCalls.back().overlay);
    }
}

TEST_F (PanelFixture, APressThatStartsTheOpacitySlidersDragDoesNotPickUpTheRow)
{
    auto* layer = newLayer ("CorvellaPaintLayer");
    // The flag is set before the row is made, because the row gets its slider while it is built.
    layer->hasOpacitySliderFlag = true;
    auto* row = list.addLayerItem (std::unique_ptr<Layer> (layer), -1);
    ASSERT_NE (row->opacitySlider, nullptr);

    // The plain press is the counter-check: it does pick up the row, which shows that the second
    // press is refused for its mark and not for its place on the slider. The release ends each
    // round before the next press.
    for (bool sliderTookIt : { false, true })
    {
        SCOPED_TRACE (sliderTookIt ? "the slider took the press" : "a plain press");
        const auto press = releaseOn (*row->opacitySlider);
        if (sliderTookIt)
            SxPressConsumed::mark (press);
        list.mouseDown (press);
        EXPECT_EQ (list.draggedItem.getComponent(), sliderTookIt ? nullptr : row);
        list.mouseUp (press);
    }
}

TEST_F (PanelFixture, ItsOwnButtonsActOnARealClickForeignButtonsOfTheSameNameDoNothing)
{
    RegisteredGlow glow;
    auto* row = addRow ("CorvellaPaintLayer");
    addRow ("CorvellaPaintLayer");
    list.setSelection (row, false, false);
    const int undo = main.undoPoints;

    // These buttons share the names but not the identity of the list's own, so a handler that went
    // by name would open menus or delete a row here.
    for (const char* name : { "addLayerButton", "duplicateLayerButton", "removeLayerButton", "addSubLayerButton" })
    {
        juce::TextButton foreign (name);
        click (&foreign);
    }
    EXPECT_TRUE (kitShell.overlayCalls.empty());
    EXPECT_EQ (list.subLayerCallout, nullptr);
    EXPECT_EQ (list.items.size(), 2);

    // triggerClick posts the click to the message queue, so nothing has happened until the loop is
    // pumped.
    list.duplicateLayerButton->triggerClick();
    testsupport::pumpMessages (5);
    ASSERT_EQ (kitShell.overlayCalls.size(), 1u);
    EXPECT_EQ (openMenuItems (kitShell).size(), 3u);
    kitShell.hideOverlay (kitShell.overlayCalls.back().overlay);

    list.addSubLayerButton->triggerClick();
    testsupport::pumpMessages (5);
    ASSERT_NE (list.subLayerList, nullptr);

    // A button named as a list entry but not in the list adds nothing.
    juce::TextButton foreignEntry ("gSubLayerEffectRegistry0");
    // The foreign entry must not even close the call-out, since the real entry is looked up in the
    // open list below.
    click (&foreignEntry);
    ASSERT_NE (list.subLayerCallout, nullptr);
    EXPECT_EQ (row->getLayer()->getNumSubLayers(), 0);

    auto* entry = dynamic_cast<juce::Button*> (childNamed (*list.subLayerList, "gSubLayerEffectRegistry0"));
    ASSERT_NE (entry, nullptr);
    entry->triggerClick();
    testsupport::pumpMessages (5);
    EXPECT_EQ (list.subLayerCallout, nullptr);
    EXPECT_EQ (row->getLayer()->getNumSubLayers(), 1);
    EXPECT_EQ (main.undoPoints, undo + 1);

    // Adding the sub-layer has moved the selection to the sub-layer's row. Without going back to
    // the layer's row, the delete button would act on the sub-layer.
    list.setSelection (row, false, false);
    list.removeLayerButton->triggerClick();
    testsupport::pumpMessages (5);
    EXPECT_EQ (list.items.size(), 1);
    EXPECT_EQ (main.undoPoints, undo + 2);
}
