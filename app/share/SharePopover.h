#pragma once

#include "kit/SxCallbacks.h"
#include "kit/dialogs/SxCallOutBox.h"
#include "kit/share/SxProShareController.h"

#include <functional>
#include <utility>
#include <memory>
#include <vector>

/** The share pop-over of "savePhotoButton" in a component whose share switch is
    on: it fills the share panel with its sections and shows it in a call-out
    pointing at the button, modal over the main window. Message thread only. */
class SharePopover final : private SxControlChangedCallback
{
public:
    /** Row identifiers the share panel reports (100 + index for "Send To..."). */
    enum Row
    {
        saveImageRow = 0,
        saveProjectRow = 1,
        savePresetRow = 2,
        followUsRow = 8,
        newsletterPageRow = 9,
        emailSupportRow = 10,
        firstSendToRow = 100,
        lastSendToRow = 199
    };

    /** The maker's pages behind the "Social" rows; a row whose address is empty
        is not offered (and without any, neither is the section). */
    struct Links
    {
        juce::String socialPage, newsletterPage, supportEmail;
    };

    struct Contents
    {
        bool projects = false;
        Links links;
        /** The programs "Send To..." found, in row order, with their icons. */
        std::vector<std::pair<juce::String, juce::Image>> sendTo;
    };

    /** What showing needs: the overlay calls of the main component, and who
        hears that the call-out went away without a choice. */
    struct Host
    {
        std::function<void (juce::Component*)> showOverlay, hideOverlay;
        std::function<void()> dismissed;
    };

    explicit SharePopover (Host host);
    ~SharePopover();

    /** Starts the panel afresh and adds the three sections. */
    static void fill (SxProShareController& panel, const Contents& contents);

    /** The mail link of "Email Support": the subject names the program and the
        platform, the body is empty. */
    static juce::String supportMailLink (const juce::String& address, const juce::String& appName,
                                         const juce::String& defaultName);

    /** Shows the filled panel, sized to its content (at most maxHeight), in a
        call-out pointing at anchor, inside window. */
    void show (SxProShareController& panel, juce::Component& anchor, juce::Component& window);

    /** Ends the call-out (a row was chosen, or it was dismissed); the panel is given back, not deleted. */
    void close();

    SxCallOutBox* getCallOut() const noexcept { return callOut.get(); }

    static constexpr int width = 280, maxHeight = 450;

private:
    void controlChanged (juce::Component* control) override;

    Host host;
    std::unique_ptr<SxCallOutBox> callOut;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharePopover)
};
