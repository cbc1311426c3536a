#include "kit/lists/SxGenericSlideLayoutComponent.h"

#include "kit/KitShell.h"
#include "kit/layout/SxBounds.h"
#include "kit/buttons/SxCheckbox.h"
#include "kit/buttons/SxThreeImageButton.h"
#include "kit/lists/ListImages.h"
#include "kit/lists/SlidingPanelParts.h"

namespace
{
constexpr int rowSpacing = 5;
constexpr int insideInset = 10;          // the rows start this far right of the scroller's edge
constexpr int insideHeight = 10000;      // room for any rows until they are laid out
constexpr int scrollBarThickness = 10;
constexpr float captionFontHeight = 12.0f, titleFontHeight = 14.0f;
constexpr float cancelHitAlpha = 0.5f;   // the button's rounded corners take no clicks
constexpr int easeBackIn = 9, easeBackOut = 10;
constexpr double slideSpeed = 0.5;

// Just outside the window's right edge, down to the top of the style browser.
const char* const closedPlaceExpression = "parent.width + 1, 34, left + 256 + 50, top + presetControlComponent.top - top + 1";
const char* const openPlaceExpression = "parent.width - 256, 34, left + 256 + 50, top + presetControlComponent.top - top + 1";
const char* const detachedPlaceExpression = "parent.width + 1, 0, left + parent.width + 50, top+parent.height";
} // namespace

SxGenericSlideLayoutComponentModalContainer::SxGenericSlideLayoutComponentModalContainer (SxGenericSlideLayoutComponent* owner)
    : juce::Component ("slideComponent"), slideLayout (owner)
{
}

SxGenericSlideLayoutComponentModalContainer::~SxGenericSlideLayoutComponentModalContainer()
{
    deleteAllChildren();
}

void SxGenericSlideLayoutComponentModalContainer::handleCommandMessage (int)
{
    if (slideLayout != nullptr)
        slideLayout->close();
}

//==============================================================================
SxGenericSlideLayoutComponent::SxGenericSlideLayoutComponent (const juce::String& name, const juce::String& text)
    : SxComponent (name),
      layoutController (std::make_unique<SxLayoutController> (rowSpacing)),
      caption (text)
{
    SxBounds::set (*layoutController, "10, 0, left + parent.width - 12, top + parent.height");
}

SxGenericSlideLayoutComponent::~SxGenericSlideLayoutComponent()
{
    for (int id : { openTimer, closedTimer, updateTimer, overlayTimer })
        stopTimer (id);
    cancelPendingUpdate();
    animator.cancelAllAnimations (false);

    if (auto* shell = KitShell::get(); shell != nullptr && panel != nullptr && panel->isCurrentlyModal (false))
        shell->hideOverlay (panel.get());

    // The rows belong to the layout controller, not to the scroller that shows them.
    if (auto* parent = layoutController->getParentComponent())
        parent->removeChildComponent (layoutController.get());
    panel.reset();
}

void SxGenericSlideLayoutComponent::build()
{
    if (scroller != nullptr)
        return;

    auto* shell = KitShell::get();
    if (shell == nullptr)
        return;

    setInterceptsMouseClicks (false, true);
    scroller = new SxScroller ("ImageListScroller");
    scroller->setComponentID ("scrollerComponent");
    scroller->setInterceptsMouseClicks (true, true);

    closedButton = new SxThreeImageButton ("ImageButtonClosed", {}, false);
    addAndMakeVisible (closedButton);
    SxBounds::set (*closedButton, "8, 0, left + parent.width - 8, top + parent.height");
    closedButton->addListener (this);
    closedCaption.reset (slidingpanel::addCaption (*closedButton, "randomButtonButtonLabel", caption, captionFontHeight));
    SxBounds::set (*closedCaption, "(parent.width / 2) - (width / 2), (parent.height / 2) - (height / 2), left + 190, top + 23");

    panel = std::make_unique<SxGenericSlideLayoutComponentModalContainer> (this);

    // Built inside the adjustment panel so the expressions resolve to its size.
    auto* host = shell->getEffectControlComponent() != nullptr ? shell->getEffectControlComponent() : &shell->getMainComponent();
    host->addAndMakeVisible (panel.get());
    panel->toFront (false);
    SxBounds::set (*panel, detachedPlaceExpression);

    slidingpanel::addInsetFrame (*panel, panelExtra, false);
    panel->addAndMakeVisible (scroller);
    SxBounds::set (*scroller, "0, 35, left + parent.width - 50, parent.height - 71");
    auto* titleLabel = slidingpanel::addCaption (*panel, "presetEffectTitleLabel", title, titleFontHeight);
    SxBounds::set (*titleLabel, "0, 3, left + parent.width-45, top + 23");

    insideComponent = new juce::Component ("insideComponent");
    insideComponent->setBounds (insideInset, 0, scroller->getWidth() - insideInset, insideHeight);
    insideComponent->setVisible (true);
    insideComponent->addAndMakeVisible (layoutController.get());

    cancelButton = slidingpanel::addCloseButton (*panel, getListImage ("butn_blu-dialog-r"), getListImage ("butn_blu-dialog-r-down"),
                                                 "(parent.width / 2) - (width / 2) - 25, parent.height - 31 - 30 + 1, left + 92, top + 31",
                                                 this, cancelHitAlpha);
    autoCloseCheckbox = slidingpanel::addAutoCloseCheckbox (*panel, this);

    layoutController->layoutRows();
    if (! fillsPanel)
        insideComponent->setSize (insideComponent->getWidth(), layoutController->contentHeight);

    scroller->setHorizontal (false);
    scroller->setScrollBarsShown (true, false);
    scroller->setScrollBarThickness (scrollBarThickness);
    scroller->setViewedComponent (insideComponent, true);
    if (fillsPanel)
        SxBounds::set (*insideComponent, "0, 0, left + parent.width, top + parent.height");
    savedViewPosition = scroller->getViewPosition();
    insideComponent->addMouseListener (scroller, true);

    detachPanel();
}

void SxGenericSlideLayoutComponent::detachPanel()
{
    // Detached, the panel's expression has no parent to resolve against.
    SxBounds::dropPositioner (*panel);
    if (auto* parent = panel->getParentComponent())
        parent->removeChildComponent (panel.get());
}

void SxGenericSlideLayoutComponent::toggle()
{
    if (closedButton != nullptr)
        buttonClicked (closedButton);
}

void SxGenericSlideLayoutComponent::open_()
{
    auto* shell = KitShell::get();
    if (shell == nullptr || panel == nullptr || animator.isAnimating (panel.get()))
        return;

    shell->getMainComponent().addAndMakeVisible (panel.get());
    SxBounds::set (*panel, closedPlaceExpression);
    SxBounds::dropPositioner (*panel);
    animator.animateComponent (panel.get(), panel->getBounds().translated (-(panelWidth + 1), 0), 1.0f, slideMs,
                               false, slideSpeed, slideSpeed, easeBackOut);
    scroller->setViewPosition (savedViewPosition);
    startTimer (openTimer, slideMs);
    stopTimer (closedTimer);

    closedButton->setName ("ImageButtonOpened");
    shell->showOverlay (panel.get(), false);
    autoCloseCheckbox->setChecked (slidingpanel::autoCloseWanted());
    open = true;
}

void SxGenericSlideLayoutComponent::close()
{
    if (panel == nullptr || animator.isAnimating (panel.get()))
        return;

    SxBounds::dropPositioner (*panel);
    animator.animateComponent (panel.get(), panel->getBounds().translated (panelWidth, 0), 1.0f, slideMs,
                               false, slideSpeed, slideSpeed, easeBackIn);
    startTimer (closedTimer, slideMs);
    startTimer (overlayTimer, slideMs);
    stopTimer (openTimer);
    if (closedButton != nullptr)
        closedButton->setName ("ImageButtonClosed");
    open = false;
}

void SxGenericSlideLayoutComponent::timerCallback (int timerId)
{
    stopTimer (timerId);
    if (panel == nullptr)
        return;

    switch (timerId)
    {
        case openTimer:
            SxBounds::set (*panel, openPlaceExpression);
            break;

        case closedTimer:
            SxBounds::set (*panel, detachedPlaceExpression);
            detachPanel();
            break;

        case updateTimer:
            triggerAsyncUpdate();
            break;

        case overlayTimer:
            if (auto* shell = KitShell::get())
                shell->hideOverlay (panel.get());
            break;

        default:
            break;
    }
}

void SxGenericSlideLayoutComponent::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;

    if (button == closedButton)
    {
        if (button->getName() == "ImageButtonClosed")
            open_();
        else
            close();
        return;
    }

    if (button == cancelButton)
    {
        close();
        return;
    }

    // A control in the rows.
    if (scroller != nullptr)
        savedViewPosition = scroller->getViewPosition();
    if (autoCloseCheckbox != nullptr && slidingpanel::autoCloseWanted())
    {
        close();
        startTimer (updateTimer, updateDelayMs);
        open = false;
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void SxGenericSlideLayoutComponent::controlChanged (juce::Component* control)
{
    if (control != nullptr && control == autoCloseCheckbox)
        slidingpanel::storeAutoClose (autoCloseCheckbox->isChecked());
}
