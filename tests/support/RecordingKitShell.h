#pragma once

#include "TestSupport.h"
#include "kit/KitShell.h"

#include <memory>
#include <vector>

namespace testsupport
{
/** A kit shell that records what the kit asks of it; installed while it lives.

    It holds a main component of 1024 x 660 with the "effectControlComponent"
    and "presetControlComponent" children (identifiers set, placed like the real
    window's right column and bottom strip) and a document view, and settings
    in a temporary folder. Overlays really become modal, as in the application.
    Call showOnDesktop() for tests that need a real window (mouse events, modal
    loops, call-outs); until then getMainWindow() is the main component itself.
*/
class RecordingKitShell final : public KitShell
{
public:
    RecordingKitShell();
    ~RecordingKitShell() override;

    juce::Component& getMainComponent() override { return mainComponent; }
    juce::Component& getMainWindow() override;
    void showOverlay (juce::Component* overlay, bool alertSwitch) override;
    void hideOverlay (juce::Component* overlay) override;
    bool isAlertSoundEnabled() const override { return alertSoundEnabled; }
    bool isQuitRequested() const override { return quitRequested; }
    juce::Component* getEffectControlComponent() override { return &effectControlComponent; }
    juce::Component* getDocumentView() override { return &documentView; }
    void focusDocumentView() override { ++documentFocusRequests; }
    SettingsStore& getUserSettings() override { return *settings; }
    float getDocumentZoom() const override { return documentZoom; }

    /** Puts the main component into a window on the display and waits until it shows. */
    void showOnDesktop();

    struct OverlayCall { juce::String what; juce::Component::SafePointer<juce::Component> overlay; bool alertSwitch; };

    std::vector<OverlayCall> overlayCalls;     // "show" and "hide" in order
    int documentFocusRequests = 0;
    bool quitRequested = false;
    bool alertSoundEnabled = true;
    float documentZoom = 1.0f;

    juce::Component mainComponent, effectControlComponent, presetControlComponent, documentView;
    TempFolder settingsFolder;
    std::unique_ptr<SettingsStore> settings;

private:
    std::unique_ptr<juce::DocumentWindow> window;
};
} // namespace testsupport
