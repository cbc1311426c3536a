/*
 * Creates the colour grid and image buttons for a panel, fills the grid from a history and opens
 * the palette menu. A button's place in the vector returned by addColourButtons is also its
 * history index, and showHistory, entryAt and indexOfColourButton all rely on that, so the vector
 * must keep its order. Nothing is stored here between calls; the panel keeps the pointers and the
 * menu.
 */
#include "workspace/colours/ColourHistoryGrid.h"

#include "kit/buttons/SxKitImageButton.h"
#include "kit/layout/SxBounds.h"
#include "kit/looks/KitImages.h"
#include "kit/pickers/SxColorButton.h"
#include "kit/pickers/SxColorWord.h"
#include "kit/selectors/SxPopoverComboBox.h"

namespace colourhistorygrid
{
namespace
{
const juce::String buttonPrefix ("colorButton");
constexpr int buttonSide = 23;
} // namespace

std::vector<SxColorButton*> addColourButtons (SxComponent& panel, juce::Button::Listener& listener, int x0, int y0)
{
    std::vector<SxColorButton*> buttons;

    for (int i = 0; i < buttonCount; ++i)
    {
        auto* button = new SxColorButton (buttonPrefix + juce::String (i), juce::Colours::transparentBlack,
                                          juce::Colours::transparentBlack, true);
        panel.addAndMakeVisible (button);
        // Column and row come from the remainder and the quotient by seven. Button 9 is in column
        // 2 of row 1, so with x0 and y0 at 0 its bounds read "52, 28, left + 23, top + 23".
        SxBounds::set (*button, juce::String (x0 + (i % buttonsPerRow) * columnStep) + ", "
                                    + juce::String (y0 + (i / buttonsPerRow) * rowStep)
                                    + ", left + " + juce::String (buttonSide) + ", top + " + juce::String (buttonSide));
        button->addListener (&listener);
        buttons.push_back (button);
    }

    return buttons;
}

juce::uint32 entryAt (const ColorHistoryAddon* history, int index)
{
    if (history == nullptr || index < 0)
        return 0u;

    const auto colours = history->getColours();
    // The list may be shorter than the grid or empty, so an index beyond it reads as an empty slot
    // instead of running off the end.
    return index < (int) colours.size() ? colours[(size_t) index] : 0u;
}

void showHistory (const std::vector<SxColorButton*>& buttons, const ColorHistoryAddon* history)
{
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        const auto entry = entryAt (history, (int) i);
        const auto colour = colourFromPackedWord (entry);
        // An empty slot shows neither a frame nor a hover look.
        buttons[i]->setColours (colour, colour.getAlpha() == 0 ? juce::Colours::transparentBlack : juce::Colours::black);
        buttons[i]->repaint();
    }
}

juce::Button* addImageButton (SxComponent& panel, juce::Button::Listener& listener, const juce::String& name,
                              const char* normalImage, const char* downImage, const juce::String& bounds)
{
    auto* button = new SxKitImageButton (name);
    const auto up = kitimages::get (normalImage), pressed = kitimages::get (downImage);
    button->setImages (false, true, true, up, 1.0f, {}, up, 1.0f, {}, pressed, 1.0f, {});
    panel.addAndMakeVisible (button);
    // The expression may refer to parent.width, so the button must already be a child of the panel
    // here.
    SxBounds::set (*button, bounds);
    button->setTooltip ({});
    button->addListener (&listener);
    return button;
}

int indexOfColourButton (const std::vector<SxColorButton*>& buttons, const juce::Button* button)
{
    // Compared by address, not by name; a null button matches nothing and gives -1.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (button != nullptr && buttons[i] == button)
            return (int) i;

    return -1;
}

void openPaletteMenu (std::unique_ptr<SxPopoverComboBox>& popover, SxPopoverComboBoxCallback& callback,
                      juce::Component& loadButton)
{
    constexpr int popoverWidth = 125, popoverMaxHeight = 200;
    // The assignment destroys a menu left from an earlier opening. The callback is set before the
    // menu is shown, so a choice has a receiver from the start.
    popover = std::make_unique<SxPopoverComboBox> ("popoverBox", popoverWidth, popoverMaxHeight, true);
    popover->callback = &callback;
    popover->addItem ("Load Palette");
    popover->addItem ("Save Palette");
    popover->showPopover (&loadButton);
}
} // namespace colourhistorygrid
