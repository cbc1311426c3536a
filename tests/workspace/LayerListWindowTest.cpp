#include "RecordingKitShell.h"
#include "SyntheticMouse.h"
#include "TestSupport.h"
#include "LayerListTestSupport.h"
#include "workspace/layerlist/LayerController.h"
#include "workspace/layerlist/LayerItem.h"

#include <gtest/gtest.h>

using namespace layertest;

namespace
{
/** Four stand-in layers listed in a real window. */
struct ListWindow
{
    ListWindow()
    {
        for (auto* className : { "CorvellaBaseEffect", "CorvellaPaintLayer", "CorvellaColorizeLayer", "CorvellaAutoLayer" })
        {
            auto layer = makeStandIn (className);
            layer->layerCallback = &stack.layerCallback;
            list.addLayerItem (layer.release(), -1);
        }

        shell.getMainComponent().addAndMakeVisible (list);
        list.setBounds (0, 0, 260, 300);
        list.layoutItems();
        shell.showOnDesktop();
        testsupport::pumpMessages (600);
    }

    /** A point on the row's background, clear of its eye and name. */
    juce::Point<float> backgroundOf (int row) const
    {
        auto* item = list.items[row];
        return list.getLocalPoint (item, juce::Point<float> (230.0f, 5.0f));
    }

    StandInPrototypes prototypes;
    FakeLayerShell layerShell;
    testsupport::RecordingKitShell shell;
    Stack stack;
    LayerController list { &stack.manager };
};
} // namespace

TEST (LayerListWindow, ClicksAndCtrlClicksOnRealRowsSelect)
{
    ListWindow w;
    ASSERT_EQ (w.list.items.size(), 4);
    EXPECT_GT (w.list.items[0]->getY(), w.list.items[3]->getY());

    testsupport::SyntheticMouse mouse (w.list);
    mouse.press (w.backgroundOf (1));
    mouse.release();
    testsupport::pumpMessages (50);
    EXPECT_EQ (w.stack.manager.getSelectedLayers(), juce::Array<Layer*> { w.list.items[1]->getLayer() });

    mouse.holdKeys (juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    mouse.press (w.backgroundOf (3));
    mouse.release();
    EXPECT_EQ (w.stack.manager.getSelectedLayers(),
               (juce::Array<Layer*> { w.list.items[1]->getLayer(), w.list.items[3]->getLayer() }));

    mouse.press (w.backgroundOf (1));
    mouse.release();
    EXPECT_EQ (w.stack.manager.getSelectedLayers(), juce::Array<Layer*> { w.list.items[3]->getLayer() });
    mouse.holdKeys ({});

    // The screenshot of the list, four layers, the top one selected.
    testsupport::pumpMessages (300);
    auto shot = w.list.createComponentSnapshot (w.list.getLocalBounds());
    auto file = juce::File::getCurrentWorkingDirectory().getChildFile ("layer-list-four-layers.png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (shot, out));
}

namespace
{
juce::StringArray typeNamesTopDown (const LayerController& list)
{
    juce::StringArray names;
    for (int i = list.items.size(); --i >= 0;)
        names.add (list.items[i]->getLayer()->getTypeName());
    return names;
}

struct DragWindow : ListWindow
{
    DragWindow()
    {
        list.layerCallback = &main;
        stack.manager.structuralGate = [this] { ++gatePasses; };
    }

    ListMainCallback main;
    int gatePasses = 0;
};

/** Presses, holds still until the drag is armed, then moves dy in steps of 9 pixels. */
void holdAndDrag (testsupport::SyntheticMouse& mouse, juce::Point<float> from, float dy, bool releaseAfter = true)
{
    mouse.press (from);
    testsupport::pumpMessages (500);
    const int steps = (int) std::abs (dy / 9.0f);
    for (int step = 1; step <= steps; ++step)
        mouse.dragTo (from + juce::Point<float> (0.0f, std::copysign (9.0f, dy) * (float) step));
    if (releaseAfter)
        mouse.release();
}
} // namespace

TEST (LayerListWindow, PressHoldAndDragReordersRowsAndStack)
{
    DragWindow w;
    testsupport::SyntheticMouse mouse (w.list);

    // Moving at once leaves the rows alone and keeps the selection (the last row added).
    auto* topLayer = w.list.items[3]->getLayer();
    const auto paint = w.backgroundOf (1);
    mouse.press (paint);
    mouse.dragTo (paint - juce::Point<float> (0.0f, 60.0f));
    mouse.release();
    EXPECT_EQ (typeNamesTopDown (w.list), (juce::StringArray { "Auto Paint", "Colorize", "Paint", "Background Effect" }));
    EXPECT_EQ (w.stack.manager.getSelectedLayers(), juce::Array<Layer*> { topLayer });

    // Holding 400 ms, then moving two rows up, drags the row to the top.
    holdAndDrag (mouse, paint, -90.0f, false);
    EXPECT_GT (w.gatePasses, 0);
    mouse.release();
    EXPECT_EQ (typeNamesTopDown (w.list), (juce::StringArray { "Paint", "Auto Paint", "Colorize", "Background Effect" }));
    EXPECT_EQ (classNamesOf (w.stack.manager),
               (juce::StringArray { "StaticImageLayer", "CorvellaBaseEffect", "CorvellaColorizeLayer", "CorvellaAutoLayer", "CorvellaPaintLayer" }));
    testsupport::pumpMessages (300);
    EXPECT_EQ (w.main.undoPoints, 1);
}

TEST (LayerListWindow, ADropBelowTheBackgroundEffectPutsItBackFirst)
{
    DragWindow w;
    testsupport::SyntheticMouse mouse (w.list);
    const auto paint = w.backgroundOf (1);

    holdAndDrag (mouse, paint, 54.0f, false);
    EXPECT_EQ (w.list.items[0]->getLayer()->getTypeName(), "Paint");

    const auto requests = w.stack.callback.requests.size();
    mouse.release();
    EXPECT_EQ (typeNamesTopDown (w.list), (juce::StringArray { "Auto Paint", "Colorize", "Paint", "Background Effect" }));
    EXPECT_EQ (w.stack.manager.getFirstUserLayer()->getTypeName(), "Background Effect");
    EXPECT_EQ (w.stack.callback.requests.size(), requests);

    testsupport::pumpMessages (400);
    EXPECT_EQ (w.stack.callback.requests.size(), requests + 1);
    EXPECT_EQ (w.main.undoPoints, 1);
}

TEST (LayerListWindow, ADragIgnoresARowWhoseLayerWasReplaced)
{
    DragWindow w;
    testsupport::SyntheticMouse mouse (w.list);
    const auto paint = w.backgroundOf (1);

    mouse.press (paint);
    testsupport::pumpMessages (500);
    w.stack.manager.deleteLayer (w.list.items[1]->getLayer());
    for (int step = 1; step <= 10; ++step)
        mouse.dragTo (paint - juce::Point<float> (0.0f, 9.0f * (float) step));
    mouse.release();
    EXPECT_EQ (w.stack.manager.getNumLayers(), 4);
    EXPECT_EQ (w.main.undoPoints, 0);
}

TEST (LayerListWindow, DraggingOneOfTwoSelectedRowsGathersThemIntoOneBlock)
{
    DragWindow w;
    // Paint and Auto Paint, with Colorize between them.
    w.list.setSelection (w.list.items[1], false, false);
    w.list.setSelection (w.list.items[3], true, false);
    testsupport::SyntheticMouse mouse (w.list);
    const auto paint = w.backgroundOf (1);

    holdAndDrag (mouse, paint, -90.0f);

    EXPECT_EQ (typeNamesTopDown (w.list), (juce::StringArray { "Auto Paint", "Paint", "Colorize", "Background Effect" }));
    EXPECT_EQ (classNamesOf (w.stack.manager),
               (juce::StringArray { "StaticImageLayer", "CorvellaBaseEffect", "CorvellaColorizeLayer", "CorvellaPaintLayer", "CorvellaAutoLayer" }));
}
