#pragma once

#include "kit/SxComponent.h"
#include "workspace/colours/ColorHistoryAddon.h"

#include <memory>
#include <vector>

class SxColorButton;
class SxPopoverComboBox;
class SxPopoverComboBoxCallback;

/** The parts the two colour-history panels share: fourteen colour buttons,
    seven to a row, showing the first history entries, and the image buttons
    that add, remove and load colours. All are children of the panel, which
    owns them as its attached children. */
namespace colourhistorygrid
{
constexpr int buttonCount = 14;
constexpr int buttonsPerRow = 7;
constexpr int columnStep = 26, rowStep = 28;

/** "colorButton0" … "colorButton13" at (x0 + 26 column, y0 + 28 row), 23 square, reporting to listener. */
std::vector<SxColorButton*> addColourButtons (SxComponent& panel, juce::Button::Listener& listener, int x0, int y0);

/** Each button shows the history entry of its index (an empty slot past the list's end). */
void showHistory (const std::vector<SxColorButton*>& buttons, const ColorHistoryAddon* history);

/** An image button of two interface images (normal and over the same) at a bounds
    expression, with an empty tooltip, reporting to listener. */
juce::Button* addImageButton (SxComponent& panel, juce::Button::Listener& listener, const juce::String& name,
                              const char* normalImage, const char* downImage, const juce::String& bounds);

/** The history entry at index, or none (0) when the history is absent or shorter. */
juce::uint32 entryAt (const ColorHistoryAddon* history, int index);

/** Replaces popover with the "Load Palette" / "Save Palette" menu (items 0 and 1),
    reporting to callback, and shows it at the load button. */
void openPaletteMenu (std::unique_ptr<SxPopoverComboBox>& popover, SxPopoverComboBoxCallback& callback,
                      juce::Component& loadButton);

/** Where button stands among the grid's colour buttons, or -1 for any other button. */
int indexOfColourButton (const std::vector<SxColorButton*>& buttons, const juce::Button* button);
} // namespace colourhistorygrid
