#include "RecordingKitShell.h"
#include "SyntheticMouse.h"
#include "TestSupport.h"
#include "../layers/LayerTestSupport.h"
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
