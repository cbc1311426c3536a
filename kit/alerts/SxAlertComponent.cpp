/*
 * Shows a message with one OK button and takes itself down after the click. The constructor lays
 * out the parts and starts the slide in, with a timer to pin the alert when the slide ends. The
 * accepted click starts the slide out and two timers: the first ends the overlay and tells the
 * callback, the second deletes the alert.
 */
#include "kit/alerts/SxAlertComponent.h"

#include "kit/alerts/AlertParts.h"
#include "kit/KitShell.h"
#include "kit/layout/SxBounds.h"
#include "kit/buttons/SxCaptionImageButton.h"
#include "kit/looks/SxKitLabels.h"

namespace
{
constexpr float messageFontHeight = 17.0f;
constexpr int messageMaxLines = 8;
} // namespace

SxAlertPaintComponent::SxAlertPaintComponent() = default;

void SxAlertPaintComponent::paint (juce::Graphics& g)
{
    g.setOpacity (1.0f);
    g.setColour (kitCaptionTextColour());
    g.setFont (juce::Font (messageFontHeight));

    // At most eight lines and never squeezed sideways (minimum horizontal scale 1).
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (g.getCurrentFont(), text, 0.0f, 0.0f, (float) getWidth(), (float) getHeight(),
                          juce::Justification::left, messageMaxLines, 1.0f);
    glyphs.draw (g);
}

//==============================================================================
SxAlertComponent::SxAlertComponent (const juce::String& name, const juce::String& title, const juce::String& message,
                                    SxControlChangedCallback* cb)
    : callback (cb)
{
    setName (name);
    alertparts::addToMainComponent (*this);
    alertparts::addBackdropAndIcon (*this);
    // The icon is the last child only until the next one is added, so this must directly follow
    // addBackdropAndIcon.
    if (auto* icon = getChildComponent (getNumChildComponents() - 1))
        SxBounds::set (*icon, "20, 55, left + 120, top + 120");

    auto* titleLabel = alertparts::makeLabel (alertparts::labelName, title);
    addAndMakeVisible (titleLabel);
    titleLabel->setJustificationType (juce::Justification::centred);
    SxBounds::set (*titleLabel, "220, 35, left + 190, top + 23");
    SxBounds::set (*titleLabel, "(parent.width / 2) - (190 / 2), 35, left + 190, top + 23");

    auto* body = new SxAlertPaintComponent();
    body->text = message;
    addAndMakeVisible (body);
    // In a 600 pixel alert the text spans 150 to 585 and ends at 145, just above the button at
    // 149.
    SxBounds::set (*body, "150, 55, left + parent.width - 150 - 15, top + 90");

    doneButton.reset (alertparts::makeButton ("sxAlertDoneButton", "doneLabel", "OK", true));
    addAndMakeVisible (doneButton.get());
    doneButton->addListener (this);
    SxBounds::set (*doneButton, "(parent.width / 2) - (97 / 2), parent.height - 31 - 20, left + 97, top + 31");

    alertparts::slideIn (*this, animator);
    startTimer (pinTimer, slideMs);
    alertparts::showAsOverlay (*this);
}

// Defined here, where SxCaptionImageButton is a complete type, as the unique_ptr needs to delete
// it.
SxAlertComponent::~SxAlertComponent() = default;

void SxAlertComponent::buttonClicked (juce::Button*)
{
    // Clicks while it slides in or out are ignored, and only the first accepted one counts.
    if (closing || animator.isAnimating (this))
        return;

    // Set before the timers start, so that a late pin step leaves the alert alone.
    closing = true;
    alertparts::slideOut (*this, animator);
    startTimer (reportTimer, slideMs);
    startTimer (deleteTimer, deleteAfterMs);
}

void SxAlertComponent::timerCallback (int timerId)
{
    // The timers repeat until stopped, and each step must run once.
    stopTimer (timerId);
    if (alertparts::runSharedTimer (*this, timerId, closing) || timerId != reportTimer)
        return;

    if (auto* shell = KitShell::get())
        shell->hideOverlay (this);
    // The alert is still alive here, as its delete timer has about 300 ms left. Nothing touches
    // the alert after this call.
    if (callback != nullptr)
        callback->controlChanged (this);
}
