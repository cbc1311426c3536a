/*
 * Supplies the steps a sliding dialog goes through when it is built and closed. Attaching comes
 * first, because the prompt and the buttons are placed from the dialog's size; the buttons also
 * need the editor's bottom edge, and slideIn comes last. Clicks and keys meet in the listener's
 * buttonClicked, where SxNamingDialog calls slideOut. The functions keep no state: the animator
 * and the listener are passed in by the dialog.
 */
#include "kit/dialogs/SxDialogParts.h"

#include "kit/KitShell.h"
#include "kit/looks/SxColorComponent.h"
#include "kit/layout/SxBounds.h"
#include "kit/buttons/SxRoundRectangleButton.h"

namespace
{
constexpr int slideInMs = 450, slideOutMs = 400;
// A 150 high dialog at y = -151 slides to -151 + 150 - 24 = -25.
constexpr int visibleTopHidden = 24;   // the top of the dialog stays above the parent's edge
// From -25 the same dialog goes to -25 - 150 - 47 = -222, so its bottom edge ends at -72.
constexpr int slideOutExtra = 47;      // slides this much further than its height
constexpr int slideInCurve = 10, slideOutCurve = 9;
constexpr double slideOutSpeed = 0.5;
constexpr int buttonWidth = 71, buttonHeight = 22, buttonGap = 12;
// In a 400 wide dialog Ok spans 205 to 276 and Cancel 124 to 195, which leaves 5 pixels on each
// side of the centre.
constexpr int okOffset = 5, cancelOffset = 76; // from the centre line
constexpr int cornerSize = 3;
constexpr float promptFontHeight = 12.0f;
constexpr int promptWidth = 190, promptHeight = 23;
constexpr float promptCentreY = 0.3f;
} // namespace

namespace sxdialog
{
void attachAboveMainComponent (SxPanelComponent& dialog, int width, int height, const juce::String& expression)
{
    if (auto* shell = KitShell::get())
        shell->getMainComponent().addAndMakeVisible (dialog, -1);

    // The size comes before the expression, which may use width, as in (parent.width / 2) - (width
    // / 2).
    dialog.setSize (width, height);
    SxBounds::set (dialog, expression);
    dialog.setTitle ({});
    dialog.buildPanel();
}

juce::Label* addPromptLabel (juce::Component& dialog, const juce::String& text)
{
    auto* prompt = new juce::Label ("savePresetLabel", text);
    prompt->setFont (juce::Font (promptFontHeight));
    prompt->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    dialog.addAndMakeVisible (prompt);
    prompt->setSize (promptWidth, promptHeight);
    prompt->setCentreRelative (0.5f, promptCentreY);
    prompt->setJustificationType (juce::Justification::centred);
    prompt->setInterceptsMouseClicks (false, false);
    return prompt;
}

OkCancel addOkCancelButtons (juce::Component& dialog, juce::Button::Listener& listener,
                             const juce::String& okName, const juce::String& cancelName, int editorBottom)
{
    auto* ok = new SxRoundRectangleButton (okName, "Ok", {}, cornerSize, packedColour (79, 195, 212),
                                           packedColour (79, 195, 212), packedColour (81, 196, 212),
                                           packedColour (61, 176, 192));
    ok->addListener (&listener);
    dialog.addAndMakeVisible (ok);
    ok->setBounds (dialog.getWidth() / 2 + okOffset, editorBottom + buttonGap, buttonWidth, buttonHeight);

    auto* cancel = new SxRoundRectangleButton (cancelName, "Cancel", {}, cornerSize, packedColour (75, 75, 75),
                                               packedColour (75, 75, 75), packedColour (79, 195, 212),
                                               packedColour (59, 59, 59));
    cancel->addListener (&listener);
    dialog.addAndMakeVisible (cancel);
    cancel->setBounds (dialog.getWidth() / 2 - cancelOffset, editorBottom + buttonGap, buttonWidth, buttonHeight);
    return { ok, cancel };
}

// Calls the listener directly, without going through the button's own click handling. With a null
// button the key is still consumed, but nobody is told.
bool handleKey (const juce::KeyPress& key, juce::Button::Listener& listener, juce::Button* ok, juce::Button* cancel)
{
    if (key == juce::KeyPress::escapeKey)
    {
        if (cancel != nullptr)
            listener.buttonClicked (cancel);
        return true;
    }

    if (key == juce::KeyPress::returnKey)
    {
        if (ok != nullptr)
            listener.buttonClicked (ok);
        return true;
    }

    return false;
}

void slideIn (EaseComponentAnimator& animator, juce::Component& dialog)
{
    // The layout expression is dropped first, so that it cannot put the dialog back while the
    // animator moves it.
    SxBounds::dropPositioner (dialog);
    const auto b = dialog.getBounds();
    animator.animateComponent (&dialog, b.withY (b.getY() + b.getHeight() - visibleTopHidden), 1.0f, slideInMs,
                               false, 0.0, 0.0, slideInCurve);

    if (auto* shell = KitShell::get())
        shell->showOverlay (&dialog, true);
}

void slideOut (EaseComponentAnimator& animator, juce::Component& dialog)
{
    SxBounds::dropPositioner (dialog);
    const auto b = dialog.getBounds();
    animator.animateComponent (&dialog, b.withY (b.getY() - b.getHeight() - slideOutExtra), 1.0f, slideOutMs,
                               false, slideOutSpeed, slideOutSpeed, slideOutCurve);
    // Keys typed during the slide must not reach the editor any more.
    juce::Component::unfocusAllComponents();
}
} // namespace sxdialog
