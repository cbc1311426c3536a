#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ColorHistoryAddon;
class SxColorPicker;
class SxComponent;
class SxLabel;

/** The brush panel's colour row with the colour history, as the paint add-on
    uses it; the workspace's picker implements it and LayerWidgets makes it. */
class BrushColourPicker
{
public:
    virtual SxComponent& getPickerComponent() noexcept = 0;
    virtual SxLabel* getPaletteLabel() const noexcept = 0;
    virtual SxColorPicker* getChip() const noexcept = 0;
    /** Lets go of the history when this picker is still the one it reports to. */
    virtual void unhookFrom (ColorHistoryAddon& history) = 0;

    /** The palette label's text before a palette is chosen. */
    static constexpr const char* paletteCaption = "Color Palette : ";

protected:
    ~BrushColourPicker() = default;
};
