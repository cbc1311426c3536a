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
// image list over a custom image row on the display, and checks what shows;
// with CORVELLA_KIT_SNAPSHOT set, the picture is written there as PNG.
TEST (KitScreens, AnAlertPreferencesAndALabelledImageListShowTogether)
{
    const auto target = juce::SystemStats::getEnvironmentVariable ("CORVELLA_KIT_SNAPSHOT", {});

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

    const auto shot = main.createComponentSnapshot (main.getLocalBounds());
    const auto inMain = [&main] (juce::Component& c) { return c.getScreenBounds() - main.getScreenPosition(); };
    // The chosen paper (the second) in the list's thumbnail, the user's picture in its row, the backdrop
    // around. Thumbnails are drawn a little translucent over the grey panel, hence the wider tolerance.
    constexpr int overPanelTolerance = 40;
    EXPECT_TRUE (kittest::showsColour (shot, inMain (list), juce::Colours::seagreen, overPanelTolerance));
    EXPECT_FALSE (kittest::showsColour (shot, inMain (list), juce::Colours::sandybrown, overPanelTolerance));
    EXPECT_TRUE (kittest::showsColour (shot, inMain (custom), juce::Colours::orange, overPanelTolerance));
    EXPECT_TRUE (kittest::showsColour (shot, { 5, main.getHeight() - 15, 10, 10 }, juce::Colour (30, 30, 30)));
    // The alert has slid down into view at the top.
    SxAlertComponent* alert = nullptr;
    for (auto* child : main.getChildren())
        if (auto* a = dynamic_cast<SxAlertComponent*> (child))
            alert = a;
    ASSERT_NE (alert, nullptr);
    EXPECT_TRUE (alert->isVisible());
    EXPECT_GT (alert->getBottom(), 100);
    EXPECT_LE (alert->getY(), 0);
    if (target.isNotEmpty())
    {
        EXPECT_TRUE (testsupport::writePng (shot, juce::File (target)));
    }

    for (int i = main.getNumChildComponents(); --i >= 0;)
        if (auto* alert = dynamic_cast<SxAlertComponent*> (main.getChildComponent (i)))
            delete alert;

    main.removeAllChildren();
    kittest::pumpMessages (5);
}
