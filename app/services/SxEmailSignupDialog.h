#pragma once

#include "kit/animation/EaseComponentAnimator.h"
#include "kit/panels/SxPanelComponent.h"

#include <functional>
#include <memory>

class SxRoundRectangleButton;

/** Asks for an e-mail address for the maker's newsletter. The constructor adds
    the dialog to the main component, slides it down from above the top edge
    (450 ms) and makes it modal; the dialog deletes itself.

    Ok or Return with a plausible address: it slides up and out (400 ms) and,
    on a later pass of the message loop, hands the address to `submit`. With
    an empty or implausible address it says so and stays open. Cancel or
    Escape: it slides out and is deleted without sending anything. Clicks and
    keys while it moves are ignored. */
class SxEmailSignupDialog : public SxDialogPanelComponent,
                            public juce::Button::Listener,
                            public juce::ChangeListener
{
public:
    using Submit = std::function<void (const juce::String& address)>;

    explicit SxEmailSignupDialog (Submit submit);
    ~SxEmailSignupDialog() override;

    bool keyPressed (const juce::KeyPress& key) override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    static constexpr int dialogWidth = 300, dialogHeight = 200;
    static constexpr const char* promptText =
        "Fill in email address to sign up for Vantoro Newsletters and new product announcements. (You can opt-out at any time)";
    static constexpr const char* invalidAddressText = "Please enter a valid email address.";

    Submit submit;
    EaseComponentAnimator animator;
    std::unique_ptr<juce::TextEditor> promptBox;
    std::unique_ptr<juce::TextEditor> emailField;
    std::unique_ptr<SxRoundRectangleButton> okButton;
    std::unique_ptr<SxRoundRectangleButton> cancelButton;
    juce::Component::SafePointer<juce::Button> clickedButton;
    /** The last refusal shown for a bad address (empty when none). */
    juce::String lastRefusal;

private:
    bool closeHandled = false;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxEmailSignupDialog)
};

/** Carries the typed address from the closed dialog to its submit function. */
class SxEmailDialogPassMessage : public juce::CallbackMessage
{
public:
    SxEmailDialogPassMessage (SxEmailSignupDialog* dialog, const juce::String& address);
    void messageCallback() override;

    juce::Component::SafePointer<SxEmailSignupDialog> dialog;
    juce::String address;
};
