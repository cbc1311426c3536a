/*
 * Opens a panel of stacked rows from a captioned button, sliding it in at the window's right edge
 * and out again. build() has to succeed first: it assembles the panel under a temporary parent so
 * that the bounds expressions resolve, then detaches it. From there open_() attaches and slides
 * the panel, slideInEnded() pins it, close() slides it back and slideOutEnded() detaches it.
 * buttonClicked() steers this, with closedButtonOpens deciding what the next click on the opening
 * button does.
 */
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

// Just outside the window's right edge, down to the top of the style browser.
const char* const closedPlaceExpression = "parent.width + 1, 34, left + 256 + 50, top + presetControlComponent.top - top + 1";
// In a window 1000 wide the closed place starts at 1001 and the open one at 744. Both are 306
// wide, so the open panel reaches 1050 and its last 50 pixels stay outside the window; the
// scroller leaves them free.
const char* const openPlaceExpression = "parent.width - 256, 34, left + 256 + 50, top + presetControlComponent.top - top + 1";
const char* const detachedPlaceExpression = "parent.width + 1, 0, left + parent.width + 50, top+parent.height";
} // namespace

SxGenericSlideLayoutComponentModalContainer::SxGenericSlideLayoutComponentModalContainer (SxGenericSlideLayoutComponent* owner)
    : SlidingPanelContainer ("slideComponent", owner != nullptr ? &owner->panelControl : nullptr), slideLayout (owner)
{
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
    // The closed button is deleted with the children after this object has gone; a
    // button that holds the keyboard focus then reports its state to its listeners.
    if (closedButton != nullptr)
        closedButton->removeListener (this);
    panelControl.stop();

    if (auto* shell = KitShell::get(); shell != nullptr && panel != nullptr && panel->isCurrentlyModal (false))
        shell->hideOverlay (panel.get());

    // The rows belong to the layout controller, not to the scroller that shows them.
    if (auto* parent = layoutController->getParentComponent())
        parent->removeChildComponent (layoutController.get());
    // Deleted here and not by the member destructors: panelControl is declared after panel and
    // would go first, although the container was given its address.
    panel.reset();
}

void SxGenericSlideLayoutComponent::build()
{
    // A set scroller marks a finished build. Without a shell nothing has been created yet at the
    // return below, so a later call can still build.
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
    closedButtonOpens = true;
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
    // The last term has no top in it, so it is the bottom edge and not a height: in a panel 600
    // high the scroller runs from 35 to 529.
    SxBounds::set (*scroller, "0, 35, left + parent.width - 50, parent.height - 71");
    auto* titleLabel = slidingpanel::addCaption (*panel, "presetEffectTitleLabel", title, titleFontHeight);
    SxBounds::set (*titleLabel, "0, 3, left + parent.width-45, top + 23");

    insideComponent = new juce::Component ("insideComponent");
    // Needs the scroller's width, so the scroller must have its bounds by now. A scroller 256 wide
    // gives 246 here and, through the controller's own expression, rows from 10 to 244.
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
    // The true hands ownership to the scroller, which deletes insideComponent with itself; the
    // controller inside must be taken out before that, as the destructor does.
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
    if (shell == nullptr || panel == nullptr || isSliding())
        return;

    shell->getMainComponent().addAndMakeVisible (panel.get());
    // The expression computes the starting place once; its positioner is then dropped so that it
    // does not fight the slide for the bounds.
    SxBounds::set (*panel, closedPlaceExpression);
    SxBounds::dropPositioner (*panel);
    // Moves left by 257, from 1001 to 744 in a window 1000 wide. That is exactly where
    // openPlaceExpression puts the panel, so slideInEnded() causes no jump.
    panelControl.slideIn (*panel, panel->getBounds().translated (-(panelWidth + 1), 0), slideMs);
    scroller->setViewPosition (savedViewPosition);

    closedButton->setName ("ImageButtonOpened");
    closedButtonOpens = false;
    shell->showOverlay (panel.get(), false);
    autoCloseCheckbox->setChecked (slidingpanel::autoCloseWanted());
}

void SxGenericSlideLayoutComponent::close()
{
    if (panel == nullptr || isSliding())
        return;

    SxBounds::dropPositioner (*panel);
    // Goes back by 256, one less than the way in: from 744 to 1000, which is already just outside
    // a window 1000 wide.
    panelControl.slideOut (*panel, panel->getBounds().translated (panelWidth, 0), slideMs);
    if (closedButton != nullptr)
        closedButton->setName ("ImageButtonClosed");
    closedButtonOpens = true;
}

// Restores the positioner that open_() dropped, tying the panel to the window's width again.
void SxGenericSlideLayoutComponent::slideInEnded()
{
    if (panel != nullptr)
        SxBounds::set (*panel, openPlaceExpression);
}

void SxGenericSlideLayoutComponent::slideOutEnded()
{
    if (panel == nullptr)
        return;

    SxBounds::set (*panel, detachedPlaceExpression);
    detachPanel();
    if (auto* shell = KitShell::get())
        shell->hideOverlay (panel.get());
}

void SxGenericSlideLayoutComponent::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;

    if (button == closedButton)
    {
        if (closedButtonOpens)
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
    // The scroll position was saved above, ready for the next open_(). With auto-close off the
    // panel stays and only a report is scheduled.
    if (autoCloseCheckbox != nullptr && slidingpanel::autoCloseWanted())
    {
        close();
        panelControl.reportAfterSlide();
        panelControl.setOpen (false);
    }
    else
    {
        panelControl.reportSoon();
    }
}

void SxGenericSlideLayoutComponent::controlChanged (juce::Component* control)
{
    // Without the null test a null control would match the checkbox pointer before build(), and
    // the next line would dereference it.
    if (control != nullptr && control == autoCloseCheckbox)
        slidingpanel::storeAutoClose (autoCloseCheckbox->isChecked());
}
