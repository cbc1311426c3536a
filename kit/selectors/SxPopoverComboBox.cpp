/*
 * Keeps a list of item buttons and, on request, lays them out as rows in a scroller shown by a
 * call-out over the main window. Items are added first and showPopover then builds the rows; an
 * item added while it is open appears at the next showing. A click arrives in buttonClicked and a
 * dismissal in controlChanged, and both close the call-out before reporting to callback. The
 * scroller and buttons survive between showings, while labels, separators and the call-out are
 * made anew.
 */
#include "kit/selectors/SxPopoverComboBox.h"

#include "kit/KitShell.h"
#include "kit/layout/SxBounds.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/lists/ListImages.h"

namespace
{
constexpr float captionFontHeight = 14.0f;
constexpr int separatorInset = 3;
constexpr int scrollBarThickness = 10;
} // namespace

SxPopoverComboBox::SxPopoverComboBox (const juce::String& name, int width, int maxHeight, bool onlyVertical)
    : SxComponent (juce::String()), popoverWidth (width), maxPopoverHeight (maxHeight), verticalOnly (onlyVertical)
{
    setName (name);
}

SxPopoverComboBox::~SxPopoverComboBox()
{
    // The call-out borrows the scroller, so it goes first.
    endCallOut();
    // The scroller deletes what its content holds; the rows belong to this box.
    if (list != nullptr)
        list->removeAllChildren();
}

void SxPopoverComboBox::setItemHeight (int height)
{
    // Used by the next showPopover; rows already on show keep their height.
    itemHeight = height;
}

void SxPopoverComboBox::addItemButton (const juce::String& text, const juce::Image& image, float normalOpacity)
{
    // Named before the item is stored, so the name is its index: the third item's button is called
    // 2.
    auto button = std::make_unique<SxImageButton> (juce::String ((int) items.size()));
    button->setImages (false, true, false, image, normalOpacity, {}, image, 1.0f, {}, image, 1.0f, {}, 0.0f);
    button->addListener (this);
    items.push_back ({ text, std::move (button) });
}

void SxPopoverComboBox::addItem (const juce::String& text)
{
    // Blank until hovered or pressed: the normal state is the highlight at opacity 0.
    addItemButton (text, getListImage ("ShareTableButton_Down"), 0.0f);
}

void SxPopoverComboBox::addItemWithImage (const juce::String& text, const juce::Image& image)
{
    constexpr float pictureOpacity = 0.9f;
    addItemButton (text, image, pictureOpacity);
}

juce::Button* SxPopoverComboBox::getItemButton (int index) const
{
    return juce::isPositiveAndBelow (index, (int) items.size()) ? items[(size_t) index].button.get() : nullptr;
}

int SxPopoverComboBox::indexOfItemButton (const juce::Button* button) const
{
    // Compares addresses, so items with equal texts stay distinct.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].button.get() == button)
            return (int) i;
    return -1;
}

void SxPopoverComboBox::setItemEnabled (const juce::String& text, bool enabled)
{
    // The state is kept in the button, which is reused, so it lasts through later showings.
    for (auto& item : items)
        if (item.text == text)
            item.button->setEnabled (enabled);
}

void SxPopoverComboBox::showPopover (juce::Component* anchor)
{
    auto* shell = KitShell::get();
    if (anchor == nullptr || shell == nullptr)
        return;

    const int count = (int) items.size();
    // With the default height 32 and gap 3, five items need (32 + 3) * 5 = 175 px; a maximum of
    // 120 then shows 120 and leaves the rest to scrolling.
    const int fullHeight = (itemHeight + rowGap) * count;
    const int h = juce::jmin (fullHeight, maxPopoverHeight);

    // An open call-out still holds the scroller; it is closed here without telling callback.
    endCallOut();
    if (scroller == nullptr)
    {
        scroller = std::make_unique<SxScroller> ("SxPopoverComponentScroller");
        scroller->addMouseListener (this, true);
        scroller->setInterceptsMouseClicks (true, true);
        scroller->setScrollBarsShown (true, false);
        scroller->setScrollBarThickness (scrollBarThickness);
        scroller->setHorizontal (false);
        list = new juce::Component ("SxLayoutComponentScrollerInsideComponent");
        // Passing true hands the list to the scroller, which deletes it; the member is just a way
        // to reach it.
        scroller->setViewedComponent (list, true);
        list->addMouseListener (scroller.get(), true);
    }
    addAndMakeVisible (scroller.get());
    scroller->setBounds (0, 0, popoverWidth, h);

    // A second showing rebuilds the rows; the item buttons themselves are kept.
    list->removeAllChildren();
    separators.clear();
    list->setSize (popoverWidth, fullHeight);

    int y = 0;
    for (int i = 0; i < count; ++i)
    {
        auto* button = items[(size_t) i].button.get();
        list->addAndMakeVisible (button);
        button->setBounds (0, y, list->getWidth(), itemHeight);

        // Replacing the pointer deletes the label of the previous showing, which takes it off the
        // kept button.
        items[(size_t) i].label = std::make_unique<juce::Label> ("popovercomboBoxLabel" + juce::String (i), items[(size_t) i].text);
        auto* label = items[(size_t) i].label.get();
        label->setFont (juce::Font (captionFontHeight));
        label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        label->setJustificationType (juce::Justification::centred);
        label->setInterceptsMouseClicks (false, false);
        button->addAndMakeVisible (label);
        SxBounds::set (*label, "0, 0, left + parent.width, top + parent.height");

        auto* separator = new SxImageComponent ({});
        separators.add (separator);
        const auto bar = getListImage ("breaker-bar_share");
        separator->setImage (bar, juce::RectanglePlacement::stretchToFit);
        separator->setInterceptsMouseClicks (false, false);
        list->addAndMakeVisible (separator);
        // At the default height row 0 covers 0 to 32, its line starts at 33 and row 1 at 35. The
        // line's height is at least 1, even if the picture has none.
        separator->setBounds (separatorInset, y + button->getHeight() + 1, list->getWidth() - 2 * separatorInset,
                              juce::jmax (1, bar.getHeight() / 2));
        y += itemHeight + rowGap;
    }

    auto& window = shell->getMainWindow();
    // The anchor's bounds are relative to its parent, so they are converted from there.
    const auto area = window.getLocalArea (anchor->getParentComponent(), anchor->getBounds());
    callOut = std::make_unique<SxCallOutBox> (*scroller, area, &window, verticalOnly);
    callOut->owner = this;
    shell->showOverlay (callOut.get(), false);
}

void SxPopoverComboBox::endCallOut()
{
    if (callOut == nullptr)
        return;
    // The overlay is taken down while the call-out still exists.
    if (auto* shell = KitShell::get())
        shell->hideOverlay (callOut.get());
    callOut.reset(); // gives the scroller back without deleting it
    if (scroller != nullptr && scroller->getParentComponent() == nullptr)
        addChildComponent (scroller.get());
}

void SxPopoverComboBox::buttonClicked (juce::Button* button)
{
    const int index = indexOfItemButton (button);
    if (index < 0)
        return;
    endCallOut();
    // Nothing of this box is touched after the report: the owner may delete it.
    if (callback != nullptr)
        callback->popoverItemChosen (this, index);
}

void SxPopoverComboBox::controlChanged (juce::Component* control)
{
    // The null check matters: with no call-out open, callOut is null as well and would match.
    if (control == nullptr || control != callOut.get())
        return;
    endCallOut();
    if (callback != nullptr)
        callback->popoverDismissed (this);
}
