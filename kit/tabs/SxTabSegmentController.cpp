/*
 * Runs the row of tab buttons and the caption that floats up on a click. Buttons are collected
 * with addButton and placed by layoutButtons, which also selects the first one. A click goes from
 * buttonClicked through setSelectedIndex to the controller's selectTab, which calls
 * setSelectedIndex once more without notification, and the chain ends there. The caption runs
 * apart from this on its own timers, from show through hide to its deletion.
 */
#include "kit/tabs/SxTabSegmentController.h"

#include "kit/looks/KitImages.h"
#include "kit/KitShell.h"
#include "kit/layout/SxBounds.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/tabs/SxMainTabController.h"

namespace
{
void setTabLook (SxTabSegmentButton& b, const juce::Image& normal, const juce::Image& over, const juce::Image& down)
{
    setPlainImages (b, true, normal, over, down);
}

constexpr int captionFadeMs = 300;
constexpr int captionYOffset = -5;
} // namespace

SxTabSegmentController::SxTabSegmentController() = default;

SxTabSegmentController::~SxTabSegmentController()
{
    // The buttons go first (out of the row), then the row with the other children.
    buttons.clear (true);
}

void SxTabSegmentController::addButton (SxTabSegmentButton* button)
{
    if (button == nullptr)
        return;

    button->addListener (this);
    button->setName (juce::String (buttons.size()));
    buttons.add (button);
}

void SxTabSegmentController::setSelectedIndex (int index, bool notify, bool store)
{
    if (! juce::isPositiveAndBelow (index, buttons.size()))
        return;

    if (selectedButton != nullptr)
    {
        setTabLook (*selectedButton, selectedButton->normalImage, selectedButton->normalImage, selectedButton->downImage);
        selectedButton->setInterceptsMouseClicks (true, true);
    }

    selectedButton = buttons[index];
    setTabLook (*selectedButton, selectedButton->selectedImage, selectedButton->selectedImage, selectedButton->selectedImage);
    selectedButton->setInterceptsMouseClicks (false, false);

    if (notify && tabController != nullptr)
        tabController->selectTab (index, store);

    repaint();
}

void SxTabSegmentController::clearButtons()
{
    buttons.clear (true);
    selectedButton = nullptr;

    // layoutButtons does nothing while a row exists, so the row has to go for the next set of
    // buttons to be laid out.
    if (buttonRow != nullptr)
    {
        removeChildComponent (buttonRow.get());
        buttonRow = nullptr;
    }
}

void SxTabSegmentController::layoutButtons()
{
    if (buttons.isEmpty() || buttonRow != nullptr)
        return;

    const int n = buttons.size();
    const int w = buttons[0]->selectedImage.getWidth();
    // Half the image width per button plus one gap each: 3 buttons with images 80 wide give 3 * 40
    // + 3 * 14 = 162. Starting at 7, they sit at 7, 61 and 115, which leaves 7 at the right end as
    // well.
    const int d = n * (w / 2) + n * spacing;

    buttonRow = std::make_unique<SxComponent> ();
    addChildComponent (buttonRow.get(), -1);
    SxBounds::set (*buttonRow, centred ? "(parent.width / 2) - (" + juce::String (d / 2) + "), 0, left + " + juce::String (d)
                                             + ", top + parent.height"
                                       : "0, 0, left + " + juce::String (d) + ", top + parent.height");

    int x = spacing / 2;

    for (auto* b : buttons)
    {
        buttonRow->addAndMakeVisible (b);
        b->setTopLeftPosition (x, (int) ((float) (buttonRow->getHeight() - b->getHeight()) * 0.5f));
        x += b->getWidth() + spacing;

        if (selectedButton == nullptr)
            selectedButton = b;
    }

    // A single tab needs no row, but its page is still selected below.
    buttonRow->setVisible (n >= 2);
    // The first page is shown without being recorded in the layer.
    setSelectedIndex (0, true, false);
}

juce::Rectangle<int> SxTabSegmentController::getHighlightArea() const
{
    if (selectedButton == nullptr || buttons.size() < 2 || buttonRow == nullptr)
        return {};

    // The button's position is relative to the row, hence the row's x is added. The band reaches
    // half a gap past each side: a button at 61 of width 40 gives 54 to 108, where the next tab's
    // band would begin.
    return { buttonRow->getX() + selectedButton->getX() - spacing / 2, 0, selectedButton->getWidth() + spacing,
             buttonRow->getHeight() };
}

void SxTabSegmentController::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);

    if (const auto band = getHighlightArea(); ! band.isEmpty())
    {
        g.setColour (highlightColour);
        g.fillRect (band);
    }
}

void SxTabSegmentController::buttonClicked (juce::Button* button)
{
    if (tabController == nullptr || button == selectedButton)
        return;

    // Told apart by identity: a foreign button of a tab's name selects nothing.
    const int index = buttons.indexOf (dynamic_cast<SxTabSegmentButton*> (button));

    if (index < 0)
        return;

    // Nobody else holds the caption; show starts the timers that lead to deleteLater. The text is
    // set before placing because the backdrop's width is measured from it.
    auto* caption = new SxTabTextAnimationComponent();
    caption->setText (buttons[index]->caption);
    caption->placeAbove (button, captionYOffset);
    caption->show (captionFadeMs);

    setSelectedIndex (index, true, true);
}

//==============================================================================
SxTabTextAnimationComponent::SxTabTextAnimationComponent()
{
    constexpr int backgroundWidth = 150, backgroundHeight = 20, labelWidth = 190, labelHeight = 40;
    constexpr float captionFontHeight = 12.0f;

    auto* bg = new SxImageComponent ({});
    bg->setImage (kitimages::get ("activity-window_small"), juce::RectanglePlacement::stretchToFit);
    bg->setSize (backgroundWidth, backgroundHeight);
    bg->setAlpha (0.0f);
    bg->setInterceptsMouseClicks (false, false);
    background = bg;

    label.reset (new SxLabel ("SxTabControllerMessageLabel", {}));
    label->setFont (juce::Font (captionFontHeight));
    label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    label->setJustificationType (juce::Justification::centred);
    label->setSize (labelWidth, labelHeight);
    bg->addAndMakeVisible (label.get());
    label->setCentreRelative (0.5f, 0.5f);

    // Without a shell the backdrop gets no parent and stays unseen; the destructor deletes it
    // either way.
    if (auto* shell = KitShell::get())
        shell->getMainComponent().addChildComponent (bg, -1);
}

SxTabTextAnimationComponent::~SxTabTextAnimationComponent()
{
    for (int id : { 100, holdTimer, deleteTimer })
        stopTimer (id);

    animator.cancelAllAnimations (false);

    // The backdrop and its label live in the main component but belong to the caption.
    label.reset();
    // The safe pointer is null if the backdrop is already gone, and deleting null does nothing.
    delete background.getComponent();
}

void SxTabTextAnimationComponent::setText (const juce::String& text)
{
    label->setText (text, juce::dontSendNotification);
}

void SxTabTextAnimationComponent::placeAbove (juce::Component* target, int yOffset)
{
    constexpr int sidePadding = 30, gapAbove = 4;
    auto* shell = KitShell::get();
    auto* bg = background.getComponent();

    if (target == nullptr || shell == nullptr || bg == nullptr)
        return;

    auto& main = shell->getMainComponent();
    const int t = label->getFont().getStringWidth (label->getText());
    const auto r = main.getLocalArea (target->getParentComponent(), target->getBounds());
    const int x = r.getX() + r.getWidth() / 2 - (t + sidePadding) / 2;
    // Pulls the backdrop left when it would pass the right edge, then stops it at 0. In a main
    // component 320 wide, a text width of 50 gives a backdrop of 80; with x at 260 the overhang is
    // -20, so it moves to 240.
    const int clampedX = juce::jmax (juce::jmin (main.getWidth() - x - t - sidePadding, 0) + x, 0);

    bg->setSize (t + sidePadding, bg->getHeight());
    bg->setTopLeftPosition (clampedX, r.getY() + yOffset - bg->getHeight() - gapAbove);
    label->setCentreRelative (0.5f, 0.5f);
}

void SxTabTextAnimationComponent::show (int fadeMs)
{
    // A repeated call starts over; a pending timer from an earlier run would hide or delete the
    // caption too soon.
    animator.cancelAllAnimations (false);

    for (int id : { 100, holdTimer, deleteTimer })
        stopTimer (id);

    if (auto* bg = background.getComponent())
    {
        bg->setVisible (true);
        animator.animateComponent (bg, bg->getBounds(), 1.0f, fadeMs, false, 1.0, 1.0, 0);
    }

    // The hold counts from the end of the fade-in: 300 + 1000 puts hide at 1300 ms, and its 300 +
    // 50 puts the deletion at 1650 ms.
    startTimer (holdTimer, fadeMs + holdMs);
}

void SxTabTextAnimationComponent::hide (int fadeMs)
{
    constexpr int afterFadeMs = 50;
    animator.fadeOut (background.getComponent(), fadeMs);
    startTimer (deleteTimer, fadeMs + afterFadeMs);
}

void SxTabTextAnimationComponent::timerCallback (int timerId)
{
    // Stopped first so that each stage runs once; hide starts the next timer itself.
    stopTimer (timerId);

    if (timerId == holdTimer)
        hide (captionFadeMs);
    else if (timerId == deleteTimer)
        deleteLater();
}
