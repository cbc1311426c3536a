/*
 * Turns a click on an item's button into a toggle of its name in selectedNames, and leaves other
 * clicks, null included, to the base list. The auto-close check box is removed after the base has
 * built the list.
 */
#include "kit/lists/MultiSelectionImageList.h"

#include "kit/buttons/SxCheckbox.h"
#include "kit/buttons/SxKitImageButton.h"

MultiSelectionImageList::MultiSelectionImageList (bool isFullSize, bool callOut, const juce::String& panelBounds)
    : GenericImageList (isFullSize, callOut, panelBounds, false)
{
}

void MultiSelectionImageList::buttonClicked (juce::Button* button)
{
    if (button == nullptr || ! getItemButtons().contains (static_cast<SxKitImageButton*> (button)))
    {
        GenericImageList::buttonClicked (button);
        return;
    }

    const auto name = getItemNames()[getItemButtons().indexOf (static_cast<SxKitImageButton*> (button))];
    // The name is the key, so two items with the same name share one tick.
    if (const int at = selectedNames.indexOf (name); at >= 0)
        selectedNames.remove (at);
    else
        selectedNames.add (name);
}

void MultiSelectionImageList::buildList (bool framesOnly)
{
    GenericImageList::buildList (framesOnly);

    removeAutoCloseCheckbox();
}
