/*
 * Shows the recent colours of a history as a button grid and passes clicks on to an owner.
 * Choosing, adding and removing go up to the owner as requests, and the grid changes only when the
 * history calls back and update() reads its list again. A palette menu opens either the palette
 * list or a naming dialog, both of which report back to this component. History and owner may each
 * be null: the grid then shows empty slots, or the click reaches nobody.
 */
#include "workspace/colours/ColorHistoryComponent.h"

#include "kit/layout/SxBounds.h"
#include "kit/pickers/SxColorButton.h"
#include "workspace/colours/ColourHistoryGrid.h"

ColorHistoryComponent::ColorHistoryComponent (const juce::String& name, ColorHistoryAddon* historyToShow,
                                              ColorHistoryComponentOwner* ownerToTell)
    : SxComponent (name), history (historyToShow), owner (ownerToTell)
{
    setBounds ("0, 0, parent.width, top + 198");

    // The history holds a single callback, so registering here displaces whichever listener it had
    // before.
    if (history != nullptr)
        history->setCallback (this);

    colourButtons = colourhistorygrid::addColourButtons (*this, *this, 0, 0);
    addButton = colourhistorygrid::addImageButton (*this, *this, "addColorButton", "tool_M_add", "tool_M_add_down",
                                                   "parent.width - 55, -10, left + 35, top + 44");
    removeButton = colourhistorygrid::addImageButton (*this, *this, "removeColorButton", "tool_M_delete", "tool_M_delete_down",
                                                      "parent.width - 27, -10, left + 35, top + 44");
    // Starts disabled; choosing or adding a colour enables it, and removing one disables it again.
    removeButton->setEnabled (false);
    loadButton = colourhistorygrid::addImageButton (*this, *this, "loadColorButton", "tool_M_layer_duplicate",
                                                    "tool_M_layer_duplicate_down", "parent.width - 37, 19, left + 35, top + 44");
    update();
}

ColorHistoryComponent::~ColorHistoryComponent()
{
    // The menu keeps a pointer to this object as its callback, so it goes first, while the object
    // is still whole.
    popover.reset();

    // The history outlives this grid: it must not call it afterwards.
    if (history != nullptr)
        history->clearCallback (this);
}

SxColorButton* ColorHistoryComponent::getColourButton (int index) const
{
    return juce::isPositiveAndBelow (index, (int) colourButtons.size()) ? colourButtons[(size_t) index] : nullptr;
}

void ColorHistoryComponent::setColours (std::vector<juce::uint32> colours)
{
    if (history != nullptr)
        history->setColours (std::move (colours));

    // The history does not notify after setColours, so the grid has to be redrawn from here.
    update();
}

void ColorHistoryComponent::showPaletteList()
{
    // The list deletes itself when closed.
    auto* list = new SxColorPaletteList();
    list->open (this);
}

void ColorHistoryComponent::savePaletteNamed (const juce::String&)
{
}

void ColorHistoryComponent::update()
{
    colourhistorygrid::showHistory (colourButtons, history);
}

void ColorHistoryComponent::buttonClicked (juce::Button* button)
{
    if (const int index = colourhistorygrid::indexOfColourButton (colourButtons, button); index >= 0)
    {
        update();

        // A slot past the end of the list reports 0, the same word that marks an empty slot.
        if (owner != nullptr)
            owner->historyColourChosen (colourhistorygrid::entryAt (history, index));

        removeButton->setEnabled (true);
    }
    else if (button != nullptr && button == addButton)
    {
        if (owner != nullptr)
            owner->addCurrentColour();

        removeButton->setEnabled (true);
    }
    else if (button != nullptr && button == removeButton)
    {
        if (owner != nullptr)
            owner->removeCurrentColour();

        removeButton->setEnabled (false);
    }
    else if (button != nullptr && button == loadButton)
    {
        colourhistorygrid::openPaletteMenu (popover, *this, *loadButton);
    }
}

void ColorHistoryComponent::popoverItemChosen (SxPopoverComboBox*, int index)
{
    // The indices follow the order in which openPaletteMenu adds its items; any other index does
    // nothing.
    if (index == 0)
        showPaletteList();
    else if (index == 1)
        new SxNamingDialog ("saveDialog", this, "Save Color Palette");   // deletes itself
}

void ColorHistoryComponent::nameEntered (juce::String name, SxNamingDialog*)
{
    savePaletteNamed (name);
}

void ColorHistoryComponent::colourHistoryChanged (std::vector<juce::uint32>, bool)
{
    // Both arguments are ignored, because update() fetches the current list from the history
    // itself.
    update();
}
