/*
 * Builds a layer list in a desktop window, plays synthetic mouse input into it and checks that its
 * rows and the layer stack behind it stay in step. Each test constructs its own window fixture,
 * which fills the list, waits for the rows to settle and then zeroes its counters. Time moves
 * through a stepped clock, so holds and delayed work fall on exact milliseconds. Rows are indexed
 * from the bottom up, while the stack keeps one extra layer beneath them, so row n is stack layer
 * n + 1 whenever the two agree.
 */
#include "RecordingKitShell.h"
#include "SteppedKitClock.h"
#include "SyntheticMouse.h"
#include "TestSupport.h"
#include "LayerListTestSupport.h"
#include "kit/layout/SxScroller.h"
#include "platform/WorkingFolder.h"

#include <gtest/gtest.h>

using namespace layertest;

namespace
{
// Listed bottom to top: each layer is added above the last, so the rows are 0 Background Effect, 1
// Paint, 2 Colorize and 3 Auto Paint. The tests rely on these indices.
const juce::StringArray fourLayers { "CorvellaBaseEffect", "CorvellaPaintLayer", "CorvellaColorizeLayer", "CorvellaAutoLayer" };

/** Stand-in layers listed in a real window, the panel built as the shell builds
    it. Kit timers and animations run on a stepped clock: a hold of 400 ms is one
    step. With blendRows the paint-type layers get their taller rows. */
struct ListWindow
{
    explicit ListWindow (const juce::StringArray& classNames = fourLayers, bool blendRows = false)
    {
        list.layerCallback = &main;
        // Counts passes through the manager's gate. The lambda captures this, so the fixture must
        // stay at one address while the manager can call it.
        stack.manager.structuralGate = [this] { ++gatePasses; };
        shell.getMainComponent().addAndMakeVisible (list);
        list.setBounds (0, 0, 260, 300);
        list.update();

        for (auto& className : classNames)
        {
            std::unique_ptr<StandInLayer> layer = makeStandIn (className);
            if (blendRows && ! layer->isBackgroundEffect())
                layer = std::make_unique<BlendStandIn> (layer->className, layer->typeName, layer->tint);
            // Has to be set before the next line, which moves the layer into the list and leaves
            // this pointer empty.
            layer->layerCallback = &stack.layerCallback;
            list.addLayerItem (std::move (layer), -1);
        }

        shell.showOnDesktop();
        settle();

        // Only what the tests do counts.
        gatePasses = 0;
        main.undoPoints = 0;
    }

    /** Lets the rows finish moving and fading in. */
    void settle()
    {
        // Advancing the clock runs the kit's animations; pumping messages then delivers what was
        // posted to the real message loop.
        clock.advance (600);
        testsupport::pumpMessages (50);
    }

    /** A point on the row's background, clear of its eye and name. */
    juce::Point<float> backgroundOf (int row) const
    {
        // The result is in the list's coordinates, where the mouse works. It is fixed when
        // computed and doesn't follow the row if that moves or scrolls later.
        return list.getLocalPoint (list.items[row], juce::Point<float> (230.0f, 5.0f));
    }

    juce::StringArray typeNamesTopDown() const
    {
        juce::StringArray names;
        for (int i = list.items.size(); --i >= 0;)
            names.add (list.items[i]->getLayer()->getTypeName());
        return names;
    }

    /** Presses, holds still until the drag is armed, then moves dy in steps of 9 pixels. */
    void holdAndDrag (testsupport::SyntheticMouse& mouse, juce::Point<float> from, float dy, bool releaseAfter = true)
    {
        // The sign of dy gives the direction, negative being up. Only whole steps are made: -90
        // gives ten moves and 54 gives six, while a remainder under 9 pixels is dropped. Pass
        // false for releaseAfter to inspect the state in mid-drag; the caller must then release
        // the mouse.
        mouse.press (from);
        clock.advance (400);
        for (int step = 1; step <= (int) std::abs (dy / 9.0f); ++step)
            mouse.dragTo (from + juce::Point<float> (0.0f, std::copysign (9.0f, dy) * (float) step));
        if (releaseAfter)
            mouse.release();
    }

    // Members are built in this order and destroyed in reverse. The clock therefore exists before
    // the kit objects that run on it, and the list goes before the stack, callback and shell it
    // points to.
    testsupport::SteppedKitClock clock;
    StandInPrototypes prototypes;
    FakeLayerShell layerShell;
    testsupport::RecordingKitShell shell;
    Stack stack { nullptr, &layerShell };
    ListMainCallback main;
    LayerController list { &stack.manager };
    int gatePasses = 0;
};

juce::StringArray manyLayers()
{
    // One background effect with nine alternating layers above it makes ten rows, the top one a
    // paint layer. That is more than the 300 pixel list can show, so it can scroll.
    juce::StringArray names { "CorvellaBaseEffect" };
    for (int i = 0; i < 9; ++i)
        names.add (i % 2 == 0 ? "CorvellaPaintLayer" : "CorvellaColorizeLayer");
    return names;
}
} // namespace

TEST (LayerListWindow, ClicksAndCtrlClicksOnRealRowsSelect)
{
    ListWindow w (fourLayers, true);
    ASSERT_EQ (w.list.items.size(), 4);
    EXPECT_EQ (w.list.items[1]->getHeight(), 61);
    // Row 0 lies at the bottom, so its y is the larger one.
    EXPECT_GT (w.list.items[0]->getY(), w.list.items[3]->getY());

    testsupport::SyntheticMouse mouse (w.list);
    mouse.press (w.backgroundOf (1));
    mouse.release();
    EXPECT_EQ (w.stack.manager.getSelectedLayers(), juce::Array<Layer*> { w.list.items[1]->getLayer() });

    mouse.holdKeys (juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    mouse.press (w.backgroundOf (3));
    mouse.release();
    EXPECT_EQ (w.stack.manager.getSelectedLayers(),
               (juce::Array<Layer*> { w.list.items[1]->getLayer(), w.list.items[3]->getLayer() }));

    // Ctrl is still held, so this second click on row 1 takes it out of the selection and leaves
    // row 3 alone.
    mouse.press (w.backgroundOf (1));
    mouse.release();
    EXPECT_EQ (w.stack.manager.getSelectedLayers(), juce::Array<Layer*> { w.list.items[3]->getLayer() });
    mouse.holdKeys ({});

    // The screenshot: four layers, the top one selected; its background is the only selected one.
    w.settle();
    // The snapshot covers the list's own bounds at normal scale, so points in list coordinates
    // serve directly as pixel positions.
    auto shot = w.list.createComponentSnapshot (w.list.getLocalBounds());
    auto backgroundColour = [&] (int row) { return shot.getPixelAt ((int) w.backgroundOf (row).x, (int) w.backgroundOf (row).y); };
    EXPECT_NE (backgroundColour (3), backgroundColour (2));
    EXPECT_EQ (backgroundColour (2).getARGB(), backgroundColour (1).getARGB());

    auto file = platform::workingFolder().getChildFile ("layer-list-four-layers.png");
    // A file output stream continues at the end of an existing file, so an image from an earlier
    // run has to be removed first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (shot, out));
}

TEST (LayerListWindow, MovingAtOnceScrollsTheListAndSelectsNothing)
{
    ListWindow w (manyLayers());
    ASSERT_EQ (w.list.items.size(), 10);
    auto* topLayer = w.list.items[9]->getLayer();
    const auto order = w.typeNamesTopDown();
    EXPECT_EQ (w.list.scroller->getViewPosition().y, 0);

    testsupport::SyntheticMouse mouse (w.list);
    const auto from = w.backgroundOf (5);
    // The clock isn't advanced between the press and the moves, so the 400 ms hold never completes
    // and the gesture scrolls instead of dragging a row.
    mouse.press (from);
    for (int step = 1; step <= 6; ++step)
        mouse.dragTo (from - juce::Point<float> (0.0f, 10.0f * (float) step));
    EXPECT_GT (w.list.scroller->getViewPosition().y, 40);
    mouse.release();

    EXPECT_EQ (w.typeNamesTopDown(), order);
    // Filling the list left its top layer selected, and the scroll gesture must not change that.
    EXPECT_EQ (w.stack.manager.getSelectedLayers(), juce::Array<Layer*> { topLayer });
    EXPECT_EQ (w.gatePasses, 0);
    EXPECT_FALSE (w.list.items[5]->dragging);
}

TEST (LayerListWindow, PressHoldAndDragReordersRowsAndStackThroughTheGate)
{
    ListWindow w;
    testsupport::SyntheticMouse mouse (w.list);
    const auto paint = w.backgroundOf (1);

    // One step short of 400 ms nothing is armed; the last millisecond arms it.
    mouse.press (paint);
    w.clock.advance (399);
    EXPECT_FALSE (w.list.dragArmed);
    w.clock.advance (1);
    EXPECT_TRUE (w.list.dragArmed);

    auto stackOrder = classNamesOf (w.stack.manager);
    for (int step = 1; step <= 10; ++step)
    {
        // Sampled before each move, so a pass made during an earlier step can't satisfy the check
        // for this one.
        const int gate = w.gatePasses;
        mouse.dragTo (paint - juce::Point<float> (0.0f, 9.0f * (float) step));

        // Every move that changes the stack's order went through the gate first.
        if (classNamesOf (w.stack.manager) != stackOrder)
        {
            EXPECT_GT (w.gatePasses, gate) << "step " << step;
        }
        stackOrder = classNamesOf (w.stack.manager);

        // The shadow follows the dragged row.
        auto* shadow = w.list.dragShadow.getComponent();
        ASSERT_NE (shadow, nullptr);
        EXPECT_NE (shadow->findChildWithID ("topBarShadow"), nullptr);
        EXPECT_EQ (shadow->getPosition(), w.list.draggedItem->getPosition());
        EXPECT_EQ (shadow->getHeight(), w.list.draggedItem->getHeight() + 15);
    }

    mouse.release();
    EXPECT_EQ (w.list.dragShadow.getComponent(), nullptr);
    EXPECT_EQ (w.typeNamesTopDown(), (juce::StringArray { "Paint", "Auto Paint", "Colorize", "Background Effect" }));
    EXPECT_EQ (classNamesOf (w.stack.manager),
               (juce::StringArray { "StaticImageLayer", "CorvellaBaseEffect", "CorvellaColorizeLayer", "CorvellaAutoLayer", "CorvellaPaintLayer" }));

    // The undo point is added 160 ms after the release, not by the release itself. Stepping 159
    // and then 1 pins both sides of that limit.
    w.clock.advance (159);
    EXPECT_EQ (w.main.undoPoints, 0);
    w.clock.advance (1);
    EXPECT_EQ (w.main.undoPoints, 1);
}

TEST (LayerListWindow, ADropBelowTheBackgroundEffectPutsItBackAndRerendersFromRowOne)
{
    ListWindow w;
    testsupport::SyntheticMouse mouse (w.list);

    w.holdAndDrag (mouse, w.backgroundOf (1), 54.0f, false);
    // While the drag lasts, Paint may sit below the background effect. Only the release puts it
    // back.
    EXPECT_EQ (w.list.items[0]->getLayer()->getTypeName(), "Paint");

    // Counted before the release, so the later comparison also proves that the drop itself
    // requests no render.
    const auto requests = w.stack.callback.requests.size();
    mouse.release();
    EXPECT_EQ (w.typeNamesTopDown(), (juce::StringArray { "Auto Paint", "Colorize", "Paint", "Background Effect" }));
    EXPECT_EQ (w.stack.manager.getFirstUserLayer()->getTypeName(), "Background Effect");
    EXPECT_EQ (w.list.lowestChangedRow, 1);

    // Clears the marks left by setting up and dragging, so those checked below can only come from
    // the delayed update. That update must leave row 0 clean and mark row 1, the lowest one
    // changed.
    for (auto* layer : w.stack.manager.getLayers())
        layer->needsRenderFlag = false;

    w.clock.advance (159);
    EXPECT_EQ (w.stack.callback.requests.size(), requests);
    w.clock.advance (1);
    EXPECT_EQ (w.stack.callback.requests.size(), requests + 1);
    EXPECT_FALSE (w.list.items[0]->getLayer()->needsRender());
    EXPECT_TRUE (w.list.items[1]->getLayer()->needsRender());
    EXPECT_EQ (w.main.undoPoints, 1);
}

TEST (LayerListWindow, APressInTheQuickArmStripDragsWithoutHolding)
{
    ListWindow w;
    testsupport::SyntheticMouse mouse (w.list);
    auto inRows = [&] (float x, float y) { return w.list.getLocalPoint (w.list.rowsContainer, juce::Point<float> (x, y)); };

    // The top row starts at the container's top, so the strip lies on it, above its name.
    mouse.press (inRows (120.0f, 4.0f));
    // A move of just 1 pixel across and 2 down arms the drag here, with no clock time passed since
    // the press. The 54 pixels that follow carry Auto Paint down past Colorize.
    mouse.dragTo (inRows (121.0f, 6.0f));
    EXPECT_TRUE (w.list.dragArmed);
    for (int step = 1; step <= 6; ++step)
        mouse.dragTo (inRows (121.0f, 6.0f + 9.0f * (float) step));
    mouse.release();

    EXPECT_EQ (w.typeNamesTopDown(), (juce::StringArray { "Colorize", "Auto Paint", "Paint", "Background Effect" }));
}

TEST (LayerListWindow, DraggingNearTheEdgeScrollsTheList)
{
    ListWindow w (manyLayers());
    testsupport::SyntheticMouse mouse (w.list);
    const auto from = w.backgroundOf (8);
    const float edge = (float) (w.list.scroller->getBottom() - 5);

    mouse.press (from);
    w.clock.advance (400);
    // Approaches in ordinary steps and stops short of the edge, so the move after the loop lands
    // exactly 5 pixels above the scroller's bottom.
    for (float y = from.y + 9.0f; y < edge; y += 9.0f)
        mouse.dragTo ({ from.x, y });
    mouse.dragTo ({ from.x, edge });
    const int scrolled = w.list.scroller->getViewPosition().y;
    EXPECT_GT (scrolled, 0);

    // Held at the edge, each repeated drag event scrolls on, at most 30 pixels at a time.
    mouse.dragTo ({ from.x + 1.0f, edge });
    EXPECT_GT (w.list.scroller->getViewPosition().y, scrolled);
    EXPECT_LE (w.list.scroller->getViewPosition().y, scrolled + 30);
    mouse.release();

    // The rows and the stack agree again after the drop.
    juce::StringArray rowClasses { "StaticImageLayer" };
    // Rows run bottom to top like the stack, so they compare directly once the bottom layer, which
    // has no row, is put in front.
    for (auto* row : w.list.items)
        rowClasses.add (row->getLayer()->getClassName());
    EXPECT_EQ (classNamesOf (w.stack.manager), rowClasses);
}

TEST (LayerListWindow, WithoutAWorkingImageADragIsIgnored)
{
    ListWindow w;
    w.main.working = nullptr;
    testsupport::SyntheticMouse mouse (w.list);

    // The same gesture takes Paint to the top when a working image is present.
    w.holdAndDrag (mouse, w.backgroundOf (1), -90.0f, false);
    EXPECT_EQ (w.list.dragShadow.getComponent(), nullptr);
    mouse.release();

    EXPECT_EQ (w.typeNamesTopDown(), (juce::StringArray { "Auto Paint", "Colorize", "Paint", "Background Effect" }));
    EXPECT_EQ (w.gatePasses, 0);
    // Goes well past the 160 ms delay, so an undo point that was merely pending would show up
    // here.
    w.clock.advance (400);
    EXPECT_EQ (w.main.undoPoints, 0);
}

TEST (LayerListWindow, ADragIgnoresARowWhoseLayerWasReplaced)
{
    ListWindow w;
    testsupport::SyntheticMouse mouse (w.list);
    const auto paint = w.backgroundOf (1);

    mouse.press (paint);
    w.clock.advance (400);
    // The layer goes after the drag has been armed but before the first move, so the moves that
    // follow concern a row whose layer has left the stack.
    w.stack.manager.deleteLayer (w.list.items[1]->getLayer());
    for (int step = 1; step <= 10; ++step)
        mouse.dragTo (paint - juce::Point<float> (0.0f, 9.0f * (float) step));
    mouse.release();
    w.clock.advance (400);
    // Five layers, counting the one without a row, less the deleted one.
    EXPECT_EQ (w.stack.manager.getNumLayers(), 4);
    EXPECT_EQ (w.main.undoPoints, 0);
}

TEST (LayerListWindow, DraggingOneOfTwoSelectedRowsGathersThemIntoOneBlock)
{
    ListWindow w;
    // Paint and Auto Paint, with Colorize between them.
    w.list.setSelection (w.list.items[1], false, false);
    // The second argument adds this row to the selection instead of replacing it.
    w.list.setSelection (w.list.items[3], true, false);
    testsupport::SyntheticMouse mouse (w.list);

    w.holdAndDrag (mouse, w.backgroundOf (1), -90.0f);

    // The block keeps its inner order, with Auto Paint above Paint, and Colorize drops to row 1.
    // Dragging Paint alone over the same distance would put it above Auto Paint.
    EXPECT_EQ (w.typeNamesTopDown(), (juce::StringArray { "Auto Paint", "Paint", "Colorize", "Background Effect" }));
    EXPECT_EQ (classNamesOf (w.stack.manager),
               (juce::StringArray { "StaticImageLayer", "CorvellaBaseEffect", "CorvellaColorizeLayer", "CorvellaPaintLayer", "CorvellaAutoLayer" }));
}
