/*
 * Checks how an overlay host ties modal state, the alert sound and the main controls together.
 * Each test shows and hides overlays on a recording host, then compares the whole list of
 * switches, so a missing, extra or misordered call fails as well as a wrong value.
 */
#include "app/ui/OverlayHost.h"

#include <gtest/gtest.h>

namespace
{
/** An overlay host whose control switches are recorded in order. */
struct RecordingHost
{
    // The callback captures this, so a RecordingHost has to stay where it was built; a copy would
    // still record into the first one.
    OverlayHost host { [this] (bool enabled) { switches.push_back (enabled); } };
    std::vector<bool> switches;
};
} // namespace

TEST (OverlayHost, AnOverlayIsModalWhileShownAndTheControlsComeBackWhenItGoes)
{
    RecordingHost r;
    juce::Component overlay;
    r.host.show (&overlay, false);
    EXPECT_TRUE (overlay.isCurrentlyModal (false));
    EXPECT_FALSE (overlay.hasKeyboardFocus (true));
    EXPECT_FALSE (r.host.isAlertSoundEnabled()) << "the switch given with the overlay";
    EXPECT_EQ (r.switches, std::vector<bool> ({ false }));

    r.host.hide (&overlay);
    EXPECT_FALSE (overlay.isCurrentlyModal (false));
    EXPECT_TRUE (r.host.isAlertSoundEnabled());
    EXPECT_EQ (r.switches, std::vector<bool> ({ false, true }));
}

TEST (OverlayHost, TheControlsStayOffWhileAnotherComponentIsStillModal)
{
    RecordingHost r;
    juce::Component lower, upper;
    r.host.show (&lower, true);
    EXPECT_TRUE (r.host.isAlertSoundEnabled());
    r.host.show (&upper, true);

    // Hiding reports the state again even when it has not changed: the lower overlay is still
    // modal, so a second false is recorded.
    r.host.hide (&upper);
    EXPECT_TRUE (lower.isCurrentlyModal (false));
    EXPECT_FALSE (r.host.isAlertSoundEnabled()) << "an alert while the lower overlay still blocks";
    EXPECT_EQ (r.switches, std::vector<bool> ({ false, false }));

    r.host.hide (&lower);
    EXPECT_TRUE (r.host.isAlertSoundEnabled());
    EXPECT_EQ (r.switches, std::vector<bool> ({ false, false, true }));
}

TEST (OverlayHost, NullOverlaysOnlySwitchTheControls)
{
    RecordingHost r;
    // With no overlay nothing becomes modal, so the hide that follows finds nothing blocking and
    // switches the controls back on.
    r.host.show (nullptr, true);
    r.host.hide (nullptr);
    EXPECT_EQ (r.switches, std::vector<bool> ({ false, true }));
    // Hiding an overlay that is not modal is harmless.
    juce::Component never;
    r.host.hide (&never);
    EXPECT_EQ (r.switches, std::vector<bool> ({ false, true, true }));
}
