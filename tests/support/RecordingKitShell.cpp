/*
 * Stands in for the application's shell: it lays out placeholder components, installs itself as
 * the current KitShell and logs overlay calls for tests to inspect. Showing and hiding overlays
 * changes JUCE's real modal state, from which the alert sound flag is worked out again after a
 * hide. The main component lives without a window until showOnDesktop makes one around it.
 */
#include "RecordingKitShell.h"
#include "SettledWindow.h"

#include <gtest/gtest.h>

namespace testsupport
{
namespace
{
// The application's minimum window size.
constexpr int mainWidth = 1024, mainHeight = 660;

SettingsStore::Options settingsOptions()
{
    SettingsStore::Options options;
    options.millisecondsBeforeSaving = -1; // only explicit saves, as the kit does them
    return options;
}
} // namespace

RecordingKitShell::RecordingKitShell()
    : settings (std::make_unique<SettingsStore> (settingsFolder.file ("Corvella Pro.plist"),
                                                        settingsOptions()))
{
    mainComponent.setSize (mainWidth, mainHeight);

    effectControlComponent.setName ("effectControlComponent");
    effectControlComponent.setComponentID ("effectControlComponent");
    // With 1024 x 660 the column is 256 x 500 at x = 768, the strip below starts at y = 500, and
    // the document view fills the remaining 768 x 500.
    effectControlComponent.setBounds (mainWidth - 256, 0, 256, mainHeight - 160);
    presetControlComponent.setName ("presetControlComponent");
    presetControlComponent.setComponentID ("presetControlComponent");
    presetControlComponent.setBounds (0, mainHeight - 160, mainWidth, 160);
    documentView.setName ("documentView");
    documentView.setBounds (0, 0, mainWidth - 256, mainHeight - 160);

    mainComponent.addAndMakeVisible (documentView);
    mainComponent.addAndMakeVisible (effectControlComponent);
    mainComponent.addAndMakeVisible (presetControlComponent);

    // Installed last, so the kit never sees a shell whose settings or layout are incomplete.
    KitShell::install (this);
}

RecordingKitShell::~RecordingKitShell()
{
    KitShell::install (nullptr);

    // Overlays a test left open end here, topmost first, so none stays modal into the next test.
    while (auto* modal = juce::Component::getCurrentlyModalComponent())
        modal->exitModalState (0);

    mainComponent.removeAllChildren();
    window.reset();
}

juce::Component& RecordingKitShell::getMainWindow()
{
    return window != nullptr ? static_cast<juce::Component&> (*window) : mainComponent;
}

void RecordingKitShell::showOverlay (juce::Component* overlay, bool alertSwitch)
{
    overlayCalls.push_back ({ "show", overlay, alertSwitch });
    alertSoundEnabled = alertSwitch;

    // Takes no keyboard focus, and the overlay is not deleted on dismissal: it still belongs to
    // the caller.
    if (overlay != nullptr)
        overlay->enterModalState (false, nullptr, false);
}

void RecordingKitShell::hideOverlay (juce::Component* overlay)
{
    overlayCalls.push_back ({ "hide", overlay, false });

    if (overlay != nullptr)
        overlay->exitModalState (0);

    // With two overlays nested, hiding the inner one leaves the outer one modal, so the sound
    // stays off until that goes too.
    alertSoundEnabled = juce::Component::getCurrentlyModalComponent() == nullptr;
}

void RecordingKitShell::showOnDesktop()
{
    if (window == nullptr)
    {
        window = std::make_unique<juce::DocumentWindow> ("Corvella Pro", juce::Colours::black, 0);
        window->setUsingNativeTitleBar (true);
        // The main component is a member, so the window must not own it; true sizes the window to
        // fit it.
        window->setContentNonOwned (&mainComponent, true);
    }

    // Mouse events sent before the window manager has placed and sized the
    // window can miss their target.
    if (! showSettled (*window, mainComponent, mainWidth, mainHeight))
        ADD_FAILURE() << "the test window never settled on the display";
}
} // namespace testsupport
