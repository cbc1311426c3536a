/*
 * Lays out the kit's item buttons in a scrolling column under a title and shows them in a call-out
 * at an anchor. The frame, title and scroller are built at the first showing and reused, while the
 * background, captions and call-out are made anew each time. A choice or a dismissal first takes
 * the call-out down and then tells the callback.
 */
#include "app/services/news/SxNewsPopoverComboBox.h"

#include "kit/KitShell.h"
#include "kit/layout/SxBounds.h"

namespace
{
constexpr float titleFontHeight = 16.0f, captionFontHeight = 14.0f;
constexpr int titleTextHeight = 20;
constexpr int scrollBarThickness = 10;
const juce::Colour textColour (250, 250, 250);
} // namespace

SxNewsPopoverComboBox::SxNewsPopoverComboBox() : SxPopoverComboBox ("newsPopoverBox", width, maxListHeight, false)
{
    setItemHeight (itemHeight);
}

SxNewsPopoverComboBox::~SxNewsPopoverComboBox()
{
    // The call-out shows the frame, so it has to go while the frame still exists.
    endNewsCallOut();
    // The item buttons belong to the kit's popover: the scroller must not take them along.
    if (inner != nullptr)
        inner->removeAllChildren();
    captions.clear();
}

void SxNewsPopoverComboBox::showPopover (juce::Component* anchor)
{
    auto* shell = KitShell::get();
    if (anchor == nullptr || shell == nullptr)
        return;
    const int n = getNumItems();
    // The list grows with its items up to the limit: 3 items give 381 pixels, while 4 would need
    // 508 and get 450, so the rest is reached by scrolling.
    const int listHeight = juce::jmin (itemHeight * n, maxListHeight);

    // A call-out still open from an earlier showing must release the frame before it is resized
    // and handed to a new one.
    endNewsCallOut();
    if (frame == nullptr)
    {
        frame = std::make_unique<SxColorComponent>();
        frame->setColour (packedColour (0, 0, 0, 0)); // the call-out's own fill shows through
        title = std::make_unique<juce::Label> ("NewsMessagesLabel", "Messages");
        title->setFont (juce::Font (titleFontHeight, juce::Font::plain));
        title->setColour (juce::Label::textColourId, textColour);
        title->setJustificationType (juce::Justification::centred);
        frame->addAndMakeVisible (title.get());
        newsScroller = std::make_unique<SxScroller> ("SxPopoverComponentScroller");
        newsScroller->addMouseListener (this, true);
        newsScroller->setScrollBarsShown (true, false);
        newsScroller->setScrollBarThickness (scrollBarThickness);
        newsScroller->setHorizontal (false);
        inner = new SxComponent ("SxLayoutComponentScrollerInsideComponent");
        newsScroller->setViewedComponent (inner, true);
        frame->addAndMakeVisible (newsScroller.get());
    }
    frame->setSize (width, listHeight + titleHeight);
    title->setBounds (0, 0, width, titleTextHeight);
    SxBounds::set (*title, "0, 0, left + parent.width, top + 20");
    newsScroller->setBounds (0, titleHeight, width, listHeight);

    // Detaches the buttons of the last showing without deleting them. Clearing the captions
    // deletes the old labels, which would otherwise pile up on buttons that are used again.
    inner->removeAllChildren();
    captions.clear();
    inner->setSize (width, itemHeight * n);
    // Added before the buttons so that it lies behind them.
    background = std::make_unique<SxColorComponent>();
    inner->addAndMakeVisible (background.get());
    background->setBounds (inner->getLocalBounds());
    SxBounds::set (*background, "0, 0, left + parent.width, top + parent.height");

    for (int i = 0; i < n; ++i)
    {
        auto* button = getItemButton (i);
        inner->addAndMakeVisible (button);
        // Rows follow each other without a gap: the third button (i = 2) starts at 254.
        button->setBounds (0, i * itemHeight, inner->getWidth(), itemHeight);
        auto label = std::make_unique<juce::Label> ("popovercomboBoxLabel" + juce::String (i), juce::String());
        label->setFont (juce::Font (captionFontHeight));
        label->setColour (juce::Label::textColourId, textColour);
        label->setJustificationType (juce::Justification::centred);
        // The caption covers its whole button and would otherwise swallow the clicks meant for it.
        label->setInterceptsMouseClicks (false, false);
        button->addAndMakeVisible (label.get());
        label->setBounds (button->getLocalBounds());
        captions.push_back (std::move (label));
    }

    auto& window = shell->getMainWindow();
    // The anchor's bounds are relative to its parent, so they are converted from the parent's
    // coordinates to the window's.
    const auto area = window.getLocalArea (anchor->getParentComponent(), anchor->getBounds());
    newsCallOut = std::make_unique<SxCallOutBox> (*frame, area, &window, verticalOnly);
    newsCallOut->owner = this;
    shell->showOverlay (newsCallOut.get(), false);
}

// Does nothing when no call-out is open, so callers need not check. The shell lets go of the
// call-out before it is deleted.
void SxNewsPopoverComboBox::endNewsCallOut()
{
    if (newsCallOut == nullptr)
        return;
    if (auto* shell = KitShell::get())
        shell->hideOverlay (newsCallOut.get());
    newsCallOut.reset(); // gives the frame back without deleting it
}

void SxNewsPopoverComboBox::buttonClicked (juce::Button* button)
{
    const int index = indexOfItemButton (button);
    if (index < 0)
        return;
    endNewsCallOut();
    // Nothing of this box is touched after the report: the owner may delete it.
    if (callback != nullptr)
        callback->popoverItemChosen (this, index);
}

void SxNewsPopoverComboBox::controlChanged (juce::Component* control)
{
    // The null test matters: with no call-out open, a null control would equal the empty pointer
    // and be reported as a dismissal.
    if (control == nullptr || control != newsCallOut.get())
        return;
    endNewsCallOut();
    if (callback != nullptr)
        callback->popoverDismissed (this);
}
