/*
 * Shows a short text over its whole parent, fading it in, holding it and fading it out again. Each
 * timer starts the next stage: fade in, fade out, delete. A click cuts this short, and both ways
 * end in dismiss, which stops what is pending and has the message deleted later.
 */
#include "kit/alerts/SxAlertFadeMessage.h"

#include "kit/alerts/AlertParts.h"
#include "kit/looks/KitImages.h"
#include "kit/KitShell.h"
#include "kit/layout/SxBounds.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/looks/SxKitLabels.h"

namespace
{
constexpr float backdropCentreY = 0.45f;
constexpr float textFontHeight = 26.0f;
constexpr int textWidth = 190, textHeight = 40;
} // namespace

SxAlertFadeMessage::SxAlertFadeMessage (const juce::String& name, const juce::String& text, void* data, int fade,
                                        juce::Component* parent)
    : fadeMs (fade), userData (data)
{
    setName (name);

    // Without a given parent the message goes into the main component; if there is no shell
    // either, it stays without a parent.
    if (parent == nullptr)
        if (auto* shell = KitShell::get())
            parent = &shell->getMainComponent();

    if (parent != nullptr)
        parent->addAndMakeVisible (this, -1);

    // It covers the whole parent, so it takes the parent's clicks.
    SxBounds::set (*this, alertparts::fillParent);
    // Starts invisible, and by the kit's opacity rule not hit, until the fade in raises the
    // opacity.
    setAlpha (0.0f);

    const auto picture = kitimages::get ("activity-window2");
    auto* backdrop = new SxImageComponent ({});
    backdrop->setImage (picture, juce::RectanglePlacement::stretchToFit);
    addAndMakeVisible (backdrop);
    backdrop->setSize (picture.getWidth() / 2, picture.getHeight() / 2);
    backdrop->setCentreRelative (0.5f, backdropCentreY);
    // Clicks on the picture and the label must reach the message itself, whose mouseDown dismisses
    // it.
    backdrop->setInterceptsMouseClicks (false, false);

    // A framework image component does not delete its children: the message owns the label.
    label = std::make_unique<juce::Label> ("SxAlertFadeMessageLabel", text);
    label->setFont (juce::Font (textFontHeight));
    label->setColour (juce::Label::textColourId, kitCaptionTextColour());
    label->setJustificationType (juce::Justification::centred);
    label->setInterceptsMouseClicks (false, false);
    backdrop->addAndMakeVisible (label.get());
    label->setSize (textWidth, textHeight);
    label->setCentreRelative (0.5f, 0.5f);

    // The fade starts from the timer, after the constructor has returned.
    startTimer (fadeInTimer, 1);
}

SxAlertFadeMessage::~SxAlertFadeMessage() = default;

void SxAlertFadeMessage::mouseDown (const juce::MouseEvent&)
{
    dismiss();
}

void SxAlertFadeMessage::timerCallback (int timerId)
{
    stopTimer (timerId);

    switch (timerId)
    {
        case fadeInTimer:
            animator.fadeIn (this, fadeMs);
            // Counted from the start of the fade in, so the text stays fully shown for shownMs:
            // with a fade of 200 the wait is 200 + shownMs.
            startTimer (fadeOutTimer, fadeMs + shownMs);
            break;

        case fadeOutTimer:
            animator.fadeOut (this, fadeMs);
            startTimer (deleteTimer, fadeMs);
            break;

        case deleteTimer:
            dismiss();
            break;

        default:
            break;
    }
}

void SxAlertFadeMessage::dismiss()
{
    // A click can come while the deletion is still waiting; the flag makes a second call do
    // nothing.
    if (dismissed)
        return;

    dismissed = true;
    // A timer left running could start another fade before the deletion takes place.
    stopTimer (fadeInTimer);
    stopTimer (fadeOutTimer);
    stopTimer (deleteTimer);
    animator.cancelAllAnimations (false);
    setVisible (false);
    // Not inside its own mouse or timer handler.
    deleteLater();
}
