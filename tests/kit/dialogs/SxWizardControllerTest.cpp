/*
 * Checks the overlay that shows a picture once per settings suffix, on top of the shell's main
 * component. A test first builds a RecordingKitShell, since show returns null without a shell,
 * then calls show and watches the overlay through a SafePointer. The shell records the "show" and
 * "hide" calls, while its settings hold the key that blocks a second unforced showing. A press
 * only starts the dismissal; the deletion follows when messages are pumped, so the dismiss helper
 * checks both moments.
 */
#include "KitTestHelpers.h"
#include "RecordingKitShell.h"
#include "kit/dialogs/SxWizardController.h"

#include <gtest/gtest.h>

using kittest::mouseEventOn;
using kittest::pumpMessages;
using testsupport::RecordingKitShell;

namespace
{
juce::Image picture600By400()
{
    return kittest::solidImage (600, 400, juce::Colours::green);
}

int overlayChildren (juce::Component& main)
{
    int n = 0;
    for (auto* c : main.getChildren())
        n += dynamic_cast<SxWizardController*> (c) != nullptr ? 1 : 0;
    return n;
}

// The SafePointer is taken by reference because it turns null by itself when the overlay is
// deleted, which is what the last check reads. A failed ASSERT here leaves this helper only; the
// calling test goes on.
void dismiss (juce::Component::SafePointer<SxWizardController>& overlay)
{
    ASSERT_NE (overlay, nullptr);
    overlay->mouseDown (mouseEventOn (*overlay));
    EXPECT_NE (overlay, nullptr) << "not deleted inside its own mouse handler";
    pumpMessages (10);
    EXPECT_EQ (overlay, nullptr) << "deleted once the click was handled";
}
} // namespace

TEST (SxWizardController, ShowsOncePerSuffixInAFreshSettingsFileUnlessForced)
{
    RecordingKitShell shell;
    auto& settings = *shell.settings;
    const auto key = SxWizardController::settingsKey ("intro");
    EXPECT_EQ (key, "SxWizardControllerShouldOpen_intro");

    auto first = SxWizardController::show (picture600By400(), "intro", false);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getParentComponent(), &shell.mainComponent);
    EXPECT_EQ (first->getBounds(), shell.mainComponent.getLocalBounds());
    EXPECT_TRUE (first->isCurrentlyModal (false)) << "modal without a nested loop";
    ASSERT_EQ (shell.overlayCalls.size(), 1u);
    EXPECT_EQ (shell.overlayCalls[0].what, "show");
    EXPECT_FALSE (shell.overlayCalls[0].alertSwitch);
    EXPECT_TRUE (settings.containsKey (key));
    // The fallback passed is true, so a false answer can only come from a stored value.
    EXPECT_FALSE (settings.getBoolValue (key, true));

    dismiss (first);
    ASSERT_EQ (shell.overlayCalls.size(), 2u);
    EXPECT_EQ (shell.overlayCalls[1].what, "hide");
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);

    EXPECT_EQ (SxWizardController::show (picture600By400(), "intro", false), nullptr) << "shown once";
    EXPECT_EQ (overlayChildren (shell.mainComponent), 0) << "and a refused one costs nothing";
    // Still the one "show" and one "hide" of the first overlay: the refused call did not reach the
    // shell.
    EXPECT_EQ (shell.overlayCalls.size(), 2u);

    auto forced = SxWizardController::show (picture600By400(), "intro", true);
    ASSERT_NE (forced, nullptr) << "forced shows again";
    EXPECT_FALSE (settings.getBoolValue (key, true)) << "and leaves the key false";
    dismiss (forced);

    auto other = SxWizardController::show (picture600By400(), "brushes", false);
    ASSERT_NE (other, nullptr) << "each suffix has its own key";
    dismiss (other);

    // The store saved the keys: a reloaded settings file still says "shown".
    SettingsStore reloaded (settings.getFile(), {});
    EXPECT_FALSE (reloaded.getBoolValue (key, true));
    EXPECT_FALSE (reloaded.getBoolValue (SxWizardController::settingsKey ("brushes"), true));
    // The control for the two checks above: a suffix that was not shown gives the fallback true,
    // so their false values were read from the file.
    EXPECT_TRUE (reloaded.getBoolValue (SxWizardController::settingsKey ("never"), true));
}

TEST (SxWizardController, DrawsAHalfSizePictureCentredInAGreyFrameOverTheVeil)
{
    RecordingKitShell shell;
    // Sized before show, because the overlay covers the main component's local bounds.
    shell.mainComponent.setSize (1000, 800);

    auto overlay = SxWizardController::show (picture600By400(), "picture", true);
    ASSERT_NE (overlay, nullptr);
    // Half of 600 by 400 is 300 by 200; centred in 1000 by 800 that starts at (1000 - 300) / 2 =
    // 350 and (800 - 200) / 2 = 300.
    EXPECT_EQ (overlay->getPictureArea(), juce::Rectangle<int> (350, 300, 300, 200));

    // Starts out fully transparent, so an alpha of 195 is the overlay's own and not mixed with a
    // background.
    juce::Image image (juce::Image::ARGB, 1000, 800, true);
    {
        juce::Graphics g (image);
        overlay->paintEntireComponent (g, true);
    }
    EXPECT_EQ (image.getPixelAt (500, 400).getARGB(), juce::Colours::green.getARGB()) << "the picture";
    EXPECT_EQ (image.getPixelAt (100, 100).getAlpha(), 195) << "the veil";
    EXPECT_EQ (image.getPixelAt (100, 100).getRed(), 0);
    EXPECT_EQ (image.getPixelAt (340, 400).getAlpha(), 195) << "outside the frame";
    // The frame covers the picture's edge: x = 350 is its first column, while x = 650 (350 + 300)
    // is the first one past it. At x = 340 the veil is already back.
    const auto frame = image.getPixelAt (350, 400);
    EXPECT_EQ (frame.getRed(), 150) << "the frame";
    EXPECT_EQ (frame.getGreen(), 150);
    EXPECT_EQ (image.getPixelAt (650, 400).getRed(), 150);
    EXPECT_EQ (image.getPixelAt (500, 300).getRed(), 150);
    testsupport::saveScreenshot (image, "wizard-overlay");

    dismiss (overlay);
}

TEST (SxWizardController, AnEmptyPictureDrawsOnlyTheVeil)
{
    RecordingKitShell shell;
    shell.mainComponent.setSize (200, 100);
    auto overlay = SxWizardController::show ({}, "empty", false);
    ASSERT_NE (overlay, nullptr);
    // A picture without size still gets the centre of the 200 by 100 overlay, (100, 50), as its
    // position.
    EXPECT_EQ (overlay->getPictureArea(), juce::Rectangle<int> (100, 50, 0, 0));

    juce::Image image (juce::Image::ARGB, 200, 100, true);
    {
        juce::Graphics g (image);
        overlay->paintEntireComponent (g, true);
    }
    EXPECT_EQ (image.getPixelAt (20, 20).getAlpha(), 195);
    dismiss (overlay);
}

TEST (SxWizardController, ARealClickDismissesItAndASecondPressBeforeTheDeletionIsHarmless)
{
    RecordingKitShell shell;
    shell.showOnDesktop();
    auto overlay = SxWizardController::show (picture600By400(), "click", false);
    ASSERT_NE (overlay, nullptr);
    pumpMessages (20);

    kittest::clickAt (*overlay, { 20.0f, 20.0f });
    ASSERT_NE (overlay, nullptr);
    // Arrives while the first click's deletion is still pending. The single "hide" counted below
    // shows that the second press does not dismiss again.
    overlay->mouseDown (mouseEventOn (*overlay));
    pumpMessages (20);
    EXPECT_EQ (overlay, nullptr);
    EXPECT_EQ (std::count_if (shell.overlayCalls.begin(), shell.overlayCalls.end(),
                              [] (const auto& c) { return c.what == "hide"; }), 1);
}

TEST (SxWizardController, WithoutAShellNothingIsShown)
{
    // No RecordingKitShell is built in this test, and this confirms none is left registered. The
    // next call passes true for forced, so a stored key cannot be the reason for its null.
    EXPECT_EQ (KitShell::get(), nullptr);
    EXPECT_EQ (SxWizardController::show (picture600By400(), "none", true), nullptr);
}
