#pragma once

#include "core/SettingsStore.h"
#include "kit/SxCallbacks.h"

/** What the kit asks of the application's main component and main window. The
    shell implements it and installs itself; tests install a recording fake.
    Everything here runs on the message thread.
*/
class KitShell
{
public:
    virtual ~KitShell() = default;

    /** The main component: parent of dialogs, value bubbles, captions and
        sliding panels, and the space they are placed and converted in. */
    virtual juce::Component& getMainComponent() = 0;

    /** The main window: parent and coordinate space of call-out boxes. */
    virtual juce::Component& getMainWindow() = 0;

    /** Makes overlay modal (no keyboard focus, not deleted when dismissed) and
        disables the main window's panels; alertSwitch lets the look-and-feel
        sound its alert while the overlay blocks a click. */
    virtual void showOverlay (juce::Component* overlay, bool alertSwitch) = 0;

    /** Takes overlay out of the modal state; the panels come back when nothing else is modal. */
    virtual void hideOverlay (juce::Component* overlay) = 0;

    /** Whether the look-and-feel may sound its alert (the switch set by showOverlay). */
    virtual bool isAlertSoundEnabled() const = 0;

    /** True once the user asked to quit. */
    virtual bool isQuitRequested() const = 0;

    /** The panel area (component identifier "effectControlComponent"); null before it exists. */
    virtual juce::Component* getEffectControlComponent() = 0;

    /** The document view, to which some overlays let mouse events through; null before it exists. */
    virtual juce::Component* getDocumentView() = 0;

    /** Gives the keyboard focus to the document view. */
    virtual void focusDocumentView() = 0;

    /** The document view's zoom (1 is actual size), read by the brush-size preview. */
    virtual float getDocumentZoom() const { return 1.0f; }

    /** The user settings; the kit saves them after each change it makes. */
    virtual SettingsStore& getUserSettings() = 0;

    /** The installed shell, or null while none is installed. */
    static KitShell* get();

    /** Installs a shell (not owned; it must outlive its use); null removes it. */
    static void install (KitShell* shell);
};
