/*
 * Builds the quit alert, slides it in and turns one click into one report to the callback. The
 * constructor lays the row of buttons out from the bounds of the message above it, so the message
 * must be placed first. A click starts the slide out, ends the overlay and starts the delete
 * timer, then either reports within the click or leaves the report to a timer. The closing flag
 * links the two handlers: it blocks further clicks and is passed on to the shared timer handling.
 */
#include "kit/alerts/SxPluginAlertComponent.h"

#include "kit/alerts/AlertParts.h"
#include "kit/alerts/SxAlertComponent.h"
#include "kit/KitShell.h"
#include "kit/layout/SxBounds.h"
#include "kit/buttons/SxCaptionImageButton.h"

SxPluginAlertComponent::SxPluginAlertComponent (const juce::String& name, const juce::String& title,
                                                const juce::String& message, SxControlChangedCallback* cb)
    : callback (cb)
{
    setName (name);
    alertparts::addToMainComponent (*this);
    alertparts::addBackdropAndIcon (*this);

    auto* titleLabel = alertparts::makeLabel (alertparts::labelName, title);
    addAndMakeVisible (titleLabel);
    titleLabel->setJustificationType (juce::Justification::left);
    SxBounds::set (*titleLabel, "220, 35, left + 190, top + 23");

    auto* messageLabel = alertparts::makeLabel (alertparts::labelName, message);
    addAndMakeVisible (messageLabel);
    SxBounds::set (*messageLabel, "220, 55, 600, top + 70");
    messageLabel->setJustificationType (juce::Justification::left);

    constexpr int rowGap = 10;
    // The row starts 10 below the message: with the message at y 55 and 70 high, that is 135.
    const auto rowY = juce::String (messageLabel->getY() + messageLabel->getHeight() + rowGap);
    const auto w = juce::String (alertparts::buttonWidth), h = juce::String (alertparts::buttonHeight);
    const auto place = [&] (SxCaptionImageButton* button, const juce::String& xPart)
    {
        addAndMakeVisible (button);
        button->addListener (this);
        SxBounds::set (*button, xPart + rowY + ", left + " + w + ", top + " + h);
    };

    // The Quit and Cancel offsets use the full pixel width of the button image (194).
    const auto imageWidth = juce::String (2 * alertparts::buttonWidth);
    applyButton.reset (alertparts::makeButton ("pluginQuitAlertApplyButton", "doneLabel", "Apply", true));
    place (applyButton.get(), "parent.width - " + w + " - 30, ");
    quitButton.reset (alertparts::makeButton ("pluginQuitAlertQuitButton", "quitLabel", "Quit", false));
    // Quit's left edge is parent.width - 194 - 40 and it is 97 wide, so it ends at parent.width -
    // 137. Apply starts at parent.width - 97 - 30, which leaves a gap of 10 between them.
    place (quitButton.get(), "parent.width - " + imageWidth + " - 40, ");
    cancelButton.reset (alertparts::makeButton ("pluginQuitAlertCancelButton", "cancelLabel", "Cancel", false));
    place (cancelButton.get(), "0 + " + imageWidth + ", ");

    alertparts::slideIn (*this, animator);
    startTimer (pinTimer, SxAlertComponent::slideMs);
    alertparts::showAsOverlay (*this);
}

SxPluginAlertComponent::~SxPluginAlertComponent() = default;

void SxPluginAlertComponent::buttonClicked (juce::Button* button)
{
    // Clicks during a slide or after a choice are dropped. As closing is never reset, the first
    // accepted click is the only one reported.
    if (closing || animator.isAnimating (this))
        return;

    if (button != applyButton.get() && button != quitButton.get() && button != cancelButton.get())
        return;

    closing = true;
    alertparts::slideOut (*this, animator);

    if (auto* shell = KitShell::get())
        shell->hideOverlay (this);

    // Whatever the choice, the alert frees itself once it is out of view.
    startTimer (deleteTimer, SxAlertComponent::deleteAfterMs);

    // Everything the closing needs has been started by now, so this handler touches no member
    // after the callback returns.
    if (button == applyButton.get())
    {
        if (callback != nullptr)
            callback->controlChanged (applyButton.get());
    }
    else if (button == cancelButton.get())
    {
        // The report waits for the slide out. This delay must stay shorter than deleteAfterMs, or
        // the alert would be gone before it could report.
        startTimer (cancelReportTimer, SxAlertComponent::slideMs);
    }
    else
    {
        startTimer (quitReportTimer, SxAlertComponent::slideMs);
    }
}

void SxPluginAlertComponent::timerCallback (int timerId)
{
    // Stopping the timer first makes it fire once. When the shared handling returns true, the
    // condition ends there and no member is read again.
    stopTimer (timerId);
    if (alertparts::runSharedTimer (*this, timerId, closing) || callback == nullptr)
        return;

    if (timerId == cancelReportTimer)
        callback->controlChanged (this);
    else if (timerId == quitReportTimer)
        callback->controlChanged (quitButton.get());
}
