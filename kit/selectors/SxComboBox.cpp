/*
 * Runs a combo box whose selection also restyles the text it shows, and whose pop-up is either the
 * kit's scrolling list or the framework's menu, picked by popupMaxHeight. Both pop-ups end in
 * chooseItem, which goes through setSelectedId and then tells comboBoxCallback. Opening is
 * asynchronous, so showPopup returns before the user has chosen. The box and its pop-ups draw with
 * a look the box itself owns, which has to be detached before it is destroyed.
 */
#include "kit/selectors/SxComboBox.h"

namespace
{
const juce::Colour boxGrey (65, 65, 65);
} // namespace

SxComboBox::SxComboBox (const juce::String& name, int maxHeight, bool f)
    : juce::ComboBox (name), popupMaxHeight (maxHeight), flag (f)
{
    lookAndFeel.typefaceItems = flag;
    lookAndFeel.setColour (juce::PopupMenu::backgroundColourId, boxGrey);
    lookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (119, 119, 119));
    lookAndFeel.setColour (juce::PopupMenu::textColourId, juce::Colours::white);
    lookAndFeel.setColour (juce::ComboBox::arrowColourId, juce::Colour (180, 180, 180));
    // Attached after its colours are set, because attaching makes the framework rebuild the text
    // label through this look.
    setLookAndFeel (&lookAndFeel);

    setColour (juce::ComboBox::backgroundColourId, boxGrey);
    setColour (juce::ComboBox::textColourId, juce::Colours::white);
    setColour (juce::BubbleComponent::backgroundColourId, boxGrey);
}

SxComboBox::~SxComboBox()
{
    // The list draws with lookAndFeel, so it goes while that still exists. The next call closes
    // framework menus across the application, not just this box's.
    popupList.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    setLookAndFeel (nullptr);
}

// The framework keeps its label private, so it is found by type among the direct children. It is
// looked up anew each time because a look-and-feel change replaces it.
juce::Label* SxComboBox::findTextLabel() const
{
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;

    return nullptr;
}

void SxComboBox::setSelectedId (int itemId, juce::NotificationType notification)
{
    const auto text = getItemText (indexOfItemId (itemId));
    auto* label = findTextLabel();

    // The text is compared too, as an item can be renamed while its id stays selected.
    if (itemId == getSelectedId() && label != nullptr && label->getText() == text)
        return;

    // An item naming an installed typeface shows in it; other text falls back to the default typeface.
    itemFont = juce::Font (text, text, itemFontHeight);
    itemFontSet = true;

    if (label != nullptr)
        label->setFont (SxComboBoxLookAndFeel::fittedToLabel (itemFont, *label));

    // Comes last, so that a synchronous listener finds the new font already in place.
    juce::ComboBox::setSelectedId (itemId, notification);
}

// The framework's listeners hear the change later, from the message loop, whereas comboBoxCallback
// is called at once, even when the same item is chosen again.
void SxComboBox::chooseItem (int itemId)
{
    setSelectedId (itemId);

    if (comboBoxCallback != nullptr)
        comboBoxCallback->comboBoxChanged (this);
}

void SxComboBox::showPopupList()
{
    std::vector<SxComboBoxPopup::Item> items;
    for (int i = 0; i < getNumItems(); ++i)
        items.push_back ({ getItemId (i), getItemText (i), isItemEnabled (getItemId (i)) });
    if (items.empty())
        items.push_back ({ 0, getTextWhenNoChoicesAvailable(), false });

    const auto* label = findTextLabel();
    popupList = std::make_unique<SxComboBoxPopup> (
        *this, getLookAndFeel(), std::move (items), getSelectedId(), label != nullptr ? label->getHeight() : 0,
        popupMaxHeight, [this] (int chosen)
        {
            // The list belongs to this box and reports from the message loop,
            // so it is gone before the choice is handled.
            popupList.reset();
            // Clears the base class's open state; left set, it would keep the next click from
            // opening the box.
            hidePopup();
            if (chosen != 0)
                chooseItem (chosen);
        });
    popupList->show();
}

void SxComboBox::showPopup()
{
    if (popupMaxHeight > 0)
    {
        showPopupList();
        return;
    }

    auto* root = getRootMenu();
    // Works on a copy, so the ticks set below leave the box's own menu alone.
    auto menu = root != nullptr ? *root : juce::PopupMenu();

    if (menu.getNumItems() > 0)
    {
        const auto selectedId = getSelectedId();

        for (juce::PopupMenu::MenuItemIterator iterator (menu, true); iterator.next();)
            if (auto& item = iterator.getItem(); item.itemID != 0)
                item.isTicked = (item.itemID == selectedId);
    }
    else
    {
        menu.addItem (1, getTextWhenNoChoicesAvailable(), false, false);
    }

    menu.setLookAndFeel (&getLookAndFeel());
    const auto* label = findTextLabel();
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (this)
                            .withItemThatMustBeVisible (getSelectedId())
                            .withInitiallySelectedItem (getSelectedId())
                            .withMinimumWidth (getWidth())
                            .withMaximumNumColumns (1)
                            .withStandardItemHeight (label != nullptr ? label->getHeight() : 0),
                        [safe = juce::Component::SafePointer<SxComboBox> (this)] (int result)
                        {
                            if (auto* box = safe.getComponent())
                            {
                                box->hidePopup();

                                if (result != 0)
                                    box->chooseItem (result);
                            }
                        });
}
