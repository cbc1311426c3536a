/*
 * Builds the colour block that edits an owner's packed colour and shows the colour history as rows
 * of slots. The chip, the slots and a loaded palette arrive through separate callbacks, which
 * write the colour or the history, redraw through update() and tell the owner. The panel registers
 * itself as the history's callback, so an edit made with the add or remove button is redrawn by
 * colourHistoryChanged and not by the click handler. Position in the slot list equals index in the
 * history, and an entry with alpha 0 counts as an empty slot. A marker image laid over a slot
 * shows the selected entry.
 */
#include "workspace/colours/SxLabelColorPickerWithColorHistory.h"

#include "core/SxPixelHelpers.h"
#include "kit/looks/KitImages.h"
#include "kit/KitShell.h"
#include "kit/looks/SxColorComponent.h"
#include "kit/layout/SxBounds.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/looks/SxLabel.h"
#include "kit/buttons/SxThreeImageButton.h"
#include "kit/pickers/SxColorButton.h"
#include "platform/MessageBox.h"
#include "workspace/colours/ColourFiles.h"

#include <algorithm>

namespace
{
constexpr int slotSide = 20, slotStep = 24, slotRowStep = 28, slotsPerRow = 9, slotLeft = 10, slotTop = 90;
constexpr int markerSide = 22;
constexpr int paletteFadeMs = 600;
const juce::Colour textColour (250, 250, 250);

// The packed word keeps alpha in its low byte, while juce::Colour's own 32-bit constructor expects
// it in the high byte. Passing the word straight in would mix up the channels, so they are taken
// out one at a time.
juce::Colour colourOf (juce::uint32 word)
{
    return juce::Colour (sxRed (word), sxGreen (word), sxBlue (word), sxAlpha (word));
}

/** Shows a history entry on its slot: outlined in black, without outline (and without
    hover or pressed look) when the entry's alpha is 0. */
void showEntry (SxColorButton& slot, juce::uint32 entry)
{
    // Alpha 0 is the test for an empty slot elsewhere too: buttonClicked ignores such a slot and
    // update() does not count it when it decides whether to show the palette caption.
    slot.setColours (colourOf (entry), sxAlpha (entry) == 0 ? juce::Colours::transparentBlack : juce::Colours::black);
}

// The label is returned unowned and unplaced; the caller has to add it to a parent and set its
// bounds.
SxLabel* makeLabel (const juce::String& name, const juce::String& text)
{
    auto* label = new SxLabel (name, text);
    label->setFont (juce::Font (12.0f));
    label->setColour (juce::Label::textColourId, textColour);
    label->setJustificationType (juce::Justification::centredLeft);
    return label;
}

juce::Button* imageButton (const juce::String& name, const char* normal, const char* down)
{
    auto* button = new SxKitImageButton (name);
    const auto up = kitimages::get (normal), pressed = kitimages::get (down);
    // One image serves both the normal and the mouse-over state; just the pressed state differs.
    // The image does not resize the button, so the bounds set by the caller stand.
    button->setImages (false, true, true, up, 1.0f, {}, up, 1.0f, {}, pressed, 1.0f, {});
    return button;
}
} // namespace

SxLabelColorPickerWithColorHistory::SxLabelColorPickerWithColorHistory (const juce::String& name, const juce::String& captionText,
                                                                        ColorHistoryAddon& historyToShow, juce::uint32* ownerColour,
                                                                        int, bool chipFlag)
    : SxComponent (name), history (historyToShow), colour (ownerColour)
{
    setBounds ("0, 0, left + parent.width, top + 200");
    // From here on the history reports its changes to colourHistoryChanged. The destructor takes
    // this registration back.
    history.setCallback (this);

    // The slots and the palette caption get a container of their own so that paletteChosen can
    // fade them in together. It covers the whole panel, so it lets clicks on its empty area pass
    // through and leaves just its children clickable. It starts at 0, 0, which makes slot
    // positions valid in panel coordinates as well; showMarkerAt depends on that.
    slotContainer = new SxComponent ("colorButtonContainerComp");
    addAndMakeVisible (slotContainer);
    slotContainer->setBounds ("0, 0, left + parent.width, top + parent.height");
    slotContainer->setInterceptsMouseClicks (false, true);

    auto* caption = makeLabel ("SxLabelColorPickerWithColorHistoryLabel", captionText);
    caption->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (caption);
    SxBounds::set (*caption, "0, 0, left + 150, top + 23");

    auto* palettes = makeLabel ("SxLabelColorPickerWithColorHistoryPaletteLabel", "Color Palettes");
    palettes->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (palettes);
    SxBounds::set (*palettes, "100, 0, left + 150, top + 23");

    chip = new SxColorPicker (name + "Color", juce::Colours::black, juce::Colours::black, chipFlag);
    addAndMakeVisible (chip);
    SxBounds::set (*chip, "10, 23, left + 35, top + 35");
    chip->callback = this;
    // Without a colour to edit the chip shows the word 0.
    chip->setColour (colour != nullptr ? *colour : 0u);

    paletteLabel = makeLabel ("brushSize", paletteCaption);
    slotContainer->addAndMakeVisible (paletteLabel);
    SxBounds::set (*paletteLabel, "0, 64, left + 190, top + 23");

    const auto entries = history.getColours();

    for (int i = 0; i < slotCount; ++i)
    {
        auto* slot = new SxColorButton ("colorButton" + juce::String (i), {}, {}, true);
        // The history may hold fewer entries than there are slots; the rest start as empty ones.
        showEntry (*slot, i < (int) entries.size() ? entries[(size_t) i] : 0u);
        slotContainer->addAndMakeVisible (slot);
        // Slots fill row by row, nine to a row. Slot 10 has column 1 and row 1, so it sits at x =
        // 10 + 24 = 34 and y = 90 + 28 = 118.
        SxBounds::set (*slot, juce::String (slotLeft + (i % slotsPerRow) * slotStep) + ", "
                                  + juce::String (slotTop + (i / slotsPerRow) * slotRowStep) + ", left + 20, top + 20");
        slot->addListener (this);
        // Slots are appended in history order, because buttonClicked uses a slot's position in
        // this list as the index of its entry.
        slots.push_back (slot);
    }

    addButton = imageButton ("addColorButton", "tool_M_add", "tool_M_add_down");
    addAndMakeVisible (addButton);
    SxBounds::set (*addButton, "55, 17, left + 22, top + 28");
    addButton->setTooltip ("Add the chosen color to the color palette");
    addButton->addListener (this);

    removeButton = imageButton ("removeColorButton", "tool_M_delete", "tool_M_delete_down");
    addAndMakeVisible (removeButton);
    SxBounds::set (*removeButton, "55, 40, left + 22, top + 22");
    removeButton->setTooltip ("Erase the selected color from the palette");
    removeButton->setEnabled (false);
    removeButton->addListener (this);

    // The last field is a reference to the member pointer, so the loop below fills loadButton and
    // saveButton, which buttonClicked later compares with the clicked button.
    const struct { const char* name; const char* caption; const char* bounds; const char* tip; juce::Button*& kept; } captioned[] = {
        { "loadButton", "Load", "90, 29, left + 50, top + 23", "Load in a color palette", loadButton },
        { "saveButton", "Save", "150, 29, left + 50, top + 23", "Save a color palette to use later", saveButton },
    };

    for (const auto& c : captioned)
    {
        auto* button = new SxThreeImageButton (c.name, c.caption, false);
        c.kept = button;
        addAndMakeVisible (button);
        SxBounds::set (*button, c.bounds);
        button->setTooltip (c.tip);
        button->addListener (this);
    }

    resetButton = imageButton ("resetToolButton", "tool_brush-reset", "tool_brush-reset");
    addAndMakeVisible (resetButton);
    SxBounds::set (*resetButton, "210, 27, left + 24, top + 24");
    resetButton->setTooltip ("Reset the color palette. This removes the palette to allow for a new one to be created.");
    resetButton->addListener (this);

    // The marker is added last so that it lies above the slots, and it ignores the mouse so that
    // the slot beneath stays clickable. It is hidden by alpha 0 and not by visibility.
    marker = new SxImageComponent (juce::String());
    marker->setImage (kitimages::get ("HueSelection"), juce::RectanglePlacement::stretchToFit);
    marker->setSize (markerSide, markerSide);
    marker->setInterceptsMouseClicks (false, false);
    marker->setAlpha (0.0f);
    addAndMakeVisible (marker);

    update();
}

SxLabelColorPickerWithColorHistory::~SxLabelColorPickerWithColorHistory()
{
    // Only our own registration goes: a newer picker may have taken the history since.
    history.clearCallback (this);
    // A palette fade may still be running on the slot container, so it is stopped before the
    // children are deleted.
    animator.cancelAllAnimations (false);
    deleteAllChildren();
}

juce::Button* SxLabelColorPickerWithColorHistory::findButton (const juce::String& name) const
{
    // The search goes depth first and returns the first button with that name. A component that
    // has the name but is not a button does not end the search; its children are looked through
    // like any others. The lambda is held in a std::function so that it can call itself.
    std::function<juce::Button* (const juce::Component&)> search = [&] (const juce::Component& c) -> juce::Button*
    {
        for (auto* child : c.getChildren())
        {
            if (child->getName() == name)
                if (auto* b = dynamic_cast<juce::Button*> (child))
                    return b;
            if (auto* found = search (*child))
                return found;
        }
        return nullptr;
    };
    return search (*this);
}

void SxLabelColorPickerWithColorHistory::tellOwner()
{
    // The owner is a public field that starts as null, so changes made before it is set are
    // reported to nobody.
    if (owner != nullptr)
        owner->controlChanged (this);
}

void SxLabelColorPickerWithColorHistory::hideMarker()
{
    marker->setAlpha (0.0f);
    removeButton->setEnabled (false);
}

void SxLabelColorPickerWithColorHistory::showMarkerAt (const juce::Button& slot)
{
    // The marker is 22 wide and the slot 20, so moving it up and left by one leaves an even border
    // of one pixel. For a slot at 34, 118 the marker goes to 33, 117.
    marker->setTopLeftPosition (slot.getX() - 1, slot.getY() - 1);
    marker->setAlpha (1.0f);
    removeButton->setEnabled (true);
}

void SxLabelColorPickerWithColorHistory::update()
{
    // The chip and the palette caption are created before the first slot, so a filled slot list
    // also guarantees that those two pointers are set.
    if (slots.empty())
        return;

    if (colour != nullptr)
        chip->setColour (*colour);
    chip->repaint();

    const auto entries = history.getColours();
    bool anyColour = false;

    for (size_t i = 0; i < slots.size(); ++i)
    {
        // Slots past the end of the history get 0, which has alpha 0 and therefore clears whatever
        // they showed before.
        const auto entry = i < entries.size() ? entries[i] : 0u;
        showEntry (*static_cast<SxColorButton*> (slots[i]), entry);
        anyColour = anyColour || sxAlpha (entry) != 0;
    }

    // The caption is hidden while every slot is empty.
    paletteLabel->setVisible (anyColour);
    repaint();
}

void SxLabelColorPickerWithColorHistory::colourChosen (SxColorPicker*, juce::uint32 word)
{
    // Choosing the colour already held is no change: the marker stays and the owner is not told.
    if (colour == nullptr || *colour == word)
        return;

    *colour = word;
    // The new colour comes from the chip and not from a slot, so the marked entry no longer stands
    // for it.
    hideMarker();
    tellOwner();
    update();
}

void SxLabelColorPickerWithColorHistory::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;

    if (const auto slot = std::find (slots.begin(), slots.end(), button); slot != slots.end())
    {
        const int index = (int) (slot - slots.begin());
        const auto entries = history.getColours();

        // An empty slot, or one past the end of the history, is ignored, so a click there changes
        // neither the colour nor the marker.
        if (index < 0 || index >= (int) entries.size() || sxAlpha (entries[(size_t) index]) == 0 || colour == nullptr)
            return;

        *colour = entries[(size_t) index];
        showMarkerAt (*button);
        update();
        tellOwner();
    }
    else if (button == addButton)
    {
        if (colour != nullptr)
            history.addColour (*colour);
        // The marker goes to the first slot, which also enables the remove button straight after
        // an add.
        showMarkerAt (*slots.front());
    }
    else if (button == removeButton)
    {
        // The entry to remove is found by the owner's current colour and not by the marked slot's
        // index.
        if (colour != nullptr)
            history.removeColour (*colour);
        hideMarker();
    }
    else if (button == loadButton)
    {
        openPaletteList();
    }
    else if (button == saveButton)
    {
        new SxNamingDialog ("saveDialog", this, "Save Color Palette");
    }
    else if (button == resetButton)
    {
        // Nothing is touched unless the user confirms. The reset clears the history and leaves the
        // owner's colour as it is.
        if (platform::MessageBox::get().askOkCancel (platform::MessageBox::Icon::warning, "Reset Color Palettes?",
                                                     "This will clear your current color palette selection"))
        {
            marker->setAlpha (0.0f);
            history.clear();
        }
    }
}

void SxLabelColorPickerWithColorHistory::colourHistoryChanged (std::vector<juce::uint32> colours, bool edited)
{
    // This runs inside the history's own callback, so setColours must not answer every call with
    // another callback, or the two would call each other without end.
    history.setColours (std::move (colours));

    if (edited)
    {
        // After an edit the slots no longer match the palette that was loaded or saved, so its
        // name is dropped from the caption.
        paletteLabel->setText (paletteCaption, juce::dontSendNotification);
        tellOwner();
    }

    update();
}

void SxLabelColorPickerWithColorHistory::openPaletteList()
{
    // The list deletes itself when closed.
    auto* list = new SxColorPaletteList();
    list->open (this);
}

void SxLabelColorPickerWithColorHistory::paletteChosen (juce::String name, std::vector<juce::uint32> colours)
{
    // The marker is a child of the panel and not of the slot container, so the fade does not cover
    // it and it has to be hidden separately.
    marker->setAlpha (0.0f);
    // The container is made transparent first so that the fade starts from nothing. The new
    // colours are put in within the same call, so it is the new palette that fades in.
    slotContainer->setAlpha (0.0f);
    animator.fadeIn (slotContainer, paletteFadeMs);
    paletteLabel->setText (paletteCaption + name, juce::dontSendNotification);
    history.setColours (std::move (colours));
    update();
    tellOwner();
}

void SxLabelColorPickerWithColorHistory::nameEntered (juce::String name, SxNamingDialog*)
{
    // When the palette was not saved the caption keeps its old text and the owner is not told.
    if (! savePalette (name))
        return;

    paletteLabel->setText (paletteCaption + name, juce::dontSendNotification);
    tellOwner();
}

bool SxLabelColorPickerWithColorHistory::savePalette (const juce::String& name)
{
    using palettefiles::SaveResult;
    // The question about replacing an existing palette is passed in as a function, which keeps the
    // message box out of the file code.
    const auto result = palettefiles::savePalette (name, history.getColours(), []
    {
        return platform::MessageBox::get().askOkCancel (platform::MessageBox::Icon::warning, "Overwrite Color Palette?",
                                                        "This palette already exists. Do you want to replace it?");
    });

    if (result == SaveResult::refusedName)
        platform::MessageBox::get().show (platform::MessageBox::Icon::warning, "Save Color Palette",
                                          "\"" + name + "\" cannot be used as a palette name.");
    else if (result == SaveResult::writeFailed)
        platform::MessageBox::get().show (platform::MessageBox::Icon::error, "Save Color Palette",
                                          "The palette could not be written to " + palettefiles::getFolder().getFullPathName() + ".");

    // A refused name and a failed write have been shown to the user by now. Any other result that
    // is not a save returns false without a message.
    return result == SaveResult::saved;
}
