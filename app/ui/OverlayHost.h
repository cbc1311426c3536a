#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The main component's overlays (prompts, dialogs, activity windows shown
    over the window): it makes each one modal while it shows, switches the
    window's controls off meanwhile and on again once nothing is modal, and
    keeps the alert switch the look-and-feel reads. The main component owns
    one and answers KitShell's overlay calls through it. Message thread only. */
class OverlayHost final
{
public:
    /** setControlsEnabled switches the window's controls (false while an overlay shows). */
    explicit OverlayHost (std::function<void (bool enabled)> setControlsEnabled);

    /** Makes overlay modal (no keyboard focus, kept when dismissed) and
        switches the controls off; alertSwitch says whether the look-and-feel
        may sound its alert while the overlay blocks a click. */
    void show (juce::Component* overlay, bool alertSwitch);

    /** Takes overlay out of the modal state; the controls come back (and the
        alert is allowed again) only when no other component is modal. */
    void hide (juce::Component* overlay);

    bool isAlertSoundEnabled() const noexcept { return alertSoundEnabled; }

private:
    std::function<void (bool)> setControlsEnabled;
    bool alertSoundEnabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverlayHost)
};
