#include "TestSupport.h"
#include "KitTestHelpers.h"
#include "ListTestContent.h"
#include "RecordingKitShell.h"
#include "SteppedKitClock.h"
#include "kit/looks/SxColorComponent.h"
#include "kit/layout/SxBounds.h"
#include "kit/buttons/SxCustomImageComponent.h"
#include "kit/panels/SxPreferenceComponent.h"
#include "kit/alerts/SxAlertComponent.h"
#include "kit/lists/SxLabelImageList.h"

#include <gtest/gtest.h>

// Renders an alert slid in from the top, the preferences panel and a labelled
// image list over a custom image row on the display, and writes it to the file
// named by CORVELLA_KIT_SNAPSHOT (skipped without it), so the look can be checked by eye.
TEST (KitCompletionScreenshot, AlertPreferencesAndLabelledImageList)
{
    const auto target = juce::SystemStats::getEnvironmentVariable ("CORVELLA_KIT_SNAPSHOT", {});

    if (target.isEmpty())
        GTEST_SKIP() << "set CORVELLA_KIT_SNAPSHOT to a PNG path";

    testsupport::RecordingKitShell shell;
    testsupport::SteppedKitClock clock;
    shell.showOnDesktop();
    auto& main = shell.getMainComponent();

    SxColorComponent backdrop;
    backdrop.setColour (packedColour (30, 30, 30));
    backdrop.setBounds (main.getLocalBounds());
    main.addAndMakeVisible (backdrop);

    SxPreferenceComponent preferences;
    preferences.setBounds (40, 230, 450, 235);
    main.addAndMakeVisible (preferences);

    SxColorComponent listPanel;
    listPanel.setColour (packedColour (65, 65, 65));
    listPanel.setBounds (540, 230, 300, 140);
    main.addAndMakeVisible (listPanel);

    std::vector<juce::MemoryBlock> blocks;
    for (auto c : { juce::Colours::sandybrown, juce::Colours::seagreen, juce::Colours::steelblue })
        blocks.push_back (kittest::pngOf (c, 64));
    const void* data[3] = { blocks[0].getData(), blocks[1].getData(), blocks[2].getData() };
    int sizes[3] = { (int) blocks[0].getSize(), (int) blocks[1].getSize(), (int) blocks[2].getSize() };
    const char* names[3] = { "Sand", "Moss", "Slate" };

    SxLabelImageList list ("paperList", "Paper Texture", 3, data, names, sizes, "Papers", 0, false, {}, true, true);
    listPanel.addAndMakeVisible (list);
    list.selectItem (1);

    SxCustomImageComponent custom ("userImage", "Your Image");
    listPanel.addAndMakeVisible (custom);
    SxBounds::dropPositioner (custom);
    custom.setTopLeftPosition (0, 70);
    const SxImageRgbaBytes picture (kittest::solidImage (400, 100, juce::Colours::orange));
    custom.setImage (&picture);

    new SxAlertComponent ("ExceededLayers", "Too Many Layers",
                          "Cannot add this as it will exceed the maximum number of layers.", nullptr);
    clock.advance (400);
    kittest::pumpMessages (200);

    ASSERT_TRUE (testsupport::writePng (main.createComponentSnapshot (main.getLocalBounds()), juce::File (target)));

    for (int i = main.getNumChildComponents(); --i >= 0;)
        if (auto* alert = dynamic_cast<SxAlertComponent*> (main.getChildComponent (i)))
            delete alert;

    main.removeAllChildren();
    kittest::pumpMessages (5);
}
