/*
 * Builds a page of bound sliders over a dark background, opens the colour picker from the tone
 * chip and photographs the window while the picker is up. Because the click handler runs the
 * picker's own message loop, the snapshot is taken by a call posted beforehand, which also
 * dismisses the picker. The checks then look for expected colours in areas of the picture measured
 * at the same moment.
 */
#include "TestSupport.h"
#include "KitTestHelpers.h"
#include "RecordingKitShell.h"
#include "SyntheticMouse.h"
#include "kit/looks/SxColorComponent.h"
#include "kit/dialogs/SxCallOutBox.h"
#include "kit/sliders/SxColorChipSelectionSlider.h"
#include "kit/sliders/SxLabelSlider.h"
#include "kit/layout/SxLayoutComponent.h"
#include "kit/sliders/SxNegativeToOneLabelSlider.h"
#include "kit/sliders/SxRGBSlider.h"

#include <gtest/gtest.h>

// A column of the kit's sliders on a dark panel with the tone chip's picker open.
// Set CORVELLA_SCREENSHOT to a PNG path to keep the picture.
TEST (KitSlidersScreenshot, AColumnOfSlidersAndAnOpenColourPicker)
{
    testsupport::RecordingKitShell shell;
    shell.showOnDesktop();

    // Slots follow the rows from top to bottom: 0 to 2 for the captioned sliders, 3 for the
    // bipolar one, hence its negative value, 4 to 6 for red, green and blue, and 7 for the chip's
    // slider.
    float values[] = { 0.25f, 0.6f, 0.9f, -0.37f, 0.3f, 0.55f, 0.8f, 0.45f };
    juce::uint32 tone = 0x3060C0FFu;

    SxColorComponent background;
    background.setColour (packedColour (45, 45, 45));
    background.setBounds (0, 0, 1024, 660);
    // Index 0 puts the background behind its siblings, so it cannot cover the page added after it.
    shell.mainComponent.addAndMakeVisible (background, 0);

    SxLayoutComponent page (false, true);
    page.setBounds (20, 20, 270, 600);
    shell.mainComponent.addAndMakeVisible (page);

    const char* captions[] = { "Saturation", "Softness", "Grain Strength" };
    for (int i = 0; i < 3; ++i)
    {
        auto* s = new SxLabelSlider ("slider" + juce::String (i), nullptr, captions[i], false);
        s->bindValue (&values[i]);
        page.addRow (s, false);
    }
    auto* shift = new SxNegativeToOneLabelSlider ("hueShiftSlider", nullptr, "Color Shift", {});
    shift->bindValue (&values[3]);
    page.addRow (shift, false);
    auto* rgb = new SxRGBSlider ("redGreenBlueSlider", nullptr, "RGB", false);
    rgb->setSize (250, 44);
    rgb->bindRed (&values[4]);
    rgb->bindGreen (&values[5]);
    rgb->bindBlue (&values[6]);
    page.addRow (rgb, false);
    auto* chip = new SxColorChipSelectionSlider ("toneStrengthSlider", nullptr, "Tone", &tone, false, false);
    chip->bindValue (&values[7]);
    page.addRow (chip, false);
    page.layoutRows();
    // Binding does not read the floats, so this update is what moves the thumbs to them; without
    // it the picture would show the sliders' starting values.
    page.update();
    testsupport::pumpMessages (100);

    juce::Image shot;
    juce::Rectangle<int> chipArea, firstSliderArea;
    bool pickerShown = false;
    testsupport::PostedCalls calls; // the call runs inside the picker's loop, or not at all
    // Has to be posted before the click below, which does not return until the picker closes. The
    // variables the lambda captures by reference are declared ahead of the queue and so outlive
    // it.
    calls.post ([&]
    {
        testsupport::pumpMessages (200);
        auto& window = shell.getMainWindow();
        shot = window.createComponentSnapshot (window.getLocalBounds());
        // Subtracting the window's screen position turns screen coordinates into pixels of the
        // snapshot.
        chipArea = chip->getChip()->getScreenBounds() - window.getScreenPosition();
        firstSliderArea = page.getChildComponent (0)->getScreenBounds() - window.getScreenPosition();
        // Must be read before the dismissal below, while the box still exists.
        pickerShown = chip->getChip()->getCallOutBox() != nullptr && chip->getChip()->getCallOutBox()->isShowing();
        // Dismissing the box ends its loop and lets the click handler return to the test.
        if (auto* box = chip->getChip()->getCallOutBox())
            box->dismiss();
    });
    chip->getChip()->buttonClicked (chip->getChip());

    // An image that is still null means the posted call did not run, and the colour checks would
    // have nothing to examine.
    ASSERT_TRUE (shot.isValid());
    // The chip shows the bound tone, the first slider its cyan fill, over the dark panel; the picker was open.
    EXPECT_FALSE (chipArea.isEmpty());
    EXPECT_TRUE (kittest::showsColour (shot, chipArea, colourFromPackedWord (tone)));
    EXPECT_TRUE (kittest::showsColour (shot, firstSliderArea, juce::Colour (79, 195, 212)));
    // This patch lies left of the page, which starts at x 20, and below its end at y 620, yet
    // inside the background's 660 pixels, so the bare panel colour is expected.
    EXPECT_TRUE (kittest::showsColour (shot, { 5, 630, 10, 10 }, juce::Colour (45, 45, 45)));
    EXPECT_TRUE (pickerShown);
    if (const auto path = juce::SystemStats::getEnvironmentVariable ("CORVELLA_SCREENSHOT", {}); path.isNotEmpty())
    {
        ASSERT_TRUE (testsupport::writePng (shot, juce::File (path)));
    }

    // The page and background are locals of this test, so they are detached from the main
    // component before they go out of scope.
    shell.mainComponent.removeChildComponent (&page);
    shell.mainComponent.removeChildComponent (&background);
}
