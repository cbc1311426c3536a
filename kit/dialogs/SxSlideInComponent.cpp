/*
 * Takes a panel through one life: show builds it and starts a timer, that timer slides it in, a
 * second pins it, a click closes it and a last timer deletes it. A panel is used once, so shown
 * and closing go from false to true and stay there. The close button and an outside click share
 * startClosing and differ in the owner method it calls.
 */
#include "kit/dialogs/SxSlideInComponent.h"

#include "kit/KitShell.h"
#include "kit/layout/SxBounds.h"
#include "kit/panels/SxPanelComponent.h"
#include "kit/buttons/SxThreeImageButton.h"

namespace
{
// Each slide must end before the timer that follows it: 300 ms before the pin at 350, 500 ms
// before the deletion at 1000.
constexpr int slideInMs = 300, slideOutMs = 500;
constexpr double slideInSpeed = 0.5;
constexpr int slideCurve = 10;
} // namespace

SxSlideInComponent::SxSlideInComponent (const juce::String& name, SxSlideInComponentOwner* o)
    : SxComponent (name), owner (o)
{
}

SxSlideInComponent::~SxSlideInComponent()
{
    for (int id : { slideInTimer, pinTimer, deleteTimer })
        stopTimer (id);
}

void SxSlideInComponent::show (const juce::String& title, juce::Component* content, const juce::String& closeCaption)
{
    auto* shell = KitShell::get();
    auto* area = shell != nullptr ? shell->getEffectControlComponent() : nullptr;

    // On this return content is not adopted and stays the caller's to delete.
    if (area == nullptr || shown)
        return;

    shown = true;
    area->addAndMakeVisible (this);
    SxBounds::set (*this, "parent.width, 0, left + parent.width, top+parent.height");

    // Added first, so it lies behind the content and the close button.
    backdrop = std::make_unique<SxPanelComponent> (false, true);
    addAndMakeVisible (backdrop.get());
    SxBounds::set (*backdrop, "0, 0, left + parent.width, top + parent.height");
    backdrop->setTitle (title);
    backdrop->buildPanel();

    insideComponent = std::make_unique<SxComponent> ("PanelInsideComponent");
    addAndMakeVisible (insideComponent.get());
    // 33 pixels stay free at the top and at the bottom: in a 600 high panel the content spans 33
    // to 567 and the close button 570 to 593.
    SxBounds::set (*insideComponent, "0, 33, parent.width, parent.height - 33");

    if (content != nullptr)
        insideComponent->addAndMakeVisible (content);

    closeButton = std::make_unique<SxThreeImageButton> ("closeButton", closeCaption, false);
    closeButton->addListener (this);
    addAndMakeVisible (closeButton.get());
    SxBounds::set (*closeButton, "(parent.width / 2) - (100 / 2), parent.height - 30, left + 100, top + 23");

    startTimer (slideInTimer, slideInDelayMs);
    shell->showOverlay (this, false);
}

void SxSlideInComponent::buttonClicked (juce::Button* button)
{
    if (button == closeButton.get())
        close();
}

void SxSlideInComponent::close()
{
    startClosing (&SxSlideInComponentOwner::slideInClosed);
}

void SxSlideInComponent::inputReleasedWhenModal()
{
    startClosing (&SxSlideInComponentOwner::slideInDismissed);
}

void SxSlideInComponent::startClosing (void (SxSlideInComponentOwner::*notification) (SxSlideInComponent*))
{
    if (closing)
        return;

    // Set before the owner is told, so a close from inside its callback returns at once.
    closing = true;
    juce::Component::SafePointer<SxSlideInComponent> alive (this);

    if (owner != nullptr)
        (owner->*notification) (this);

    if (alive != nullptr)
        slideOut();
}

void SxSlideInComponent::slideOut()
{
    // A slide-in or pin still due would bring the closing panel back.
    stopTimer (slideInTimer);
    stopTimer (pinTimer);

    SxBounds::dropPositioner (*this);
    // The panel is as wide as its parent, so x = width + 1 is just past the right edge.
    animator.animateComponent (this, getBounds().withX (getWidth() + 1), 1.0f, slideOutMs, false, 0.0, 0.0, slideCurve);

    if (auto* shell = KitShell::get())
        shell->hideOverlay (this);

    startTimer (deleteTimer, deleteDelayMs);
}

void SxSlideInComponent::timerCallback (int timerId)
{
    // Makes each timer fire once per start.
    stopTimer (timerId);

    if (timerId == slideInTimer)
    {
        SxBounds::dropPositioner (*this);
        animator.animateComponent (this, getBounds().withX (0), 1.0f, slideInMs, false, slideInSpeed, slideInSpeed,
                                   slideCurve);
        startTimer (pinTimer, pinDelayMs);
    }
    else if (timerId == pinTimer)
    {
        // Pinned to the right edge of the panel area, so it follows a resized window.
        const int areaWidth = getParentComponent() != nullptr ? getParentWidth() : getWidth();
        // With an area 300 wide this gives left = 0, where the slide ended, so the panel does not
        // jump when pinned.
        SxBounds::set (*this, juce::String::formatted ("parent.width - %d, 0, left + parent.width, top+parent.height",
                                                       areaWidth));
    }
    else if (timerId == deleteTimer)
    {
        // Deferred, as this still runs inside the panel's own timer callback.
        deleteLater();
    }
}

//==============================================================================
bool SxSlideInComponentDocumentActive::canModalEventBeSentToComponent (const juce::Component* target)
{
    auto* shell = KitShell::get();
    auto* view = shell != nullptr ? shell->getDocumentView() : nullptr;
    // Without a shell or a document view nothing passes, and a null target is refused too.
    return view != nullptr && target != nullptr && (target == view || view->isParentOf (target));
}
