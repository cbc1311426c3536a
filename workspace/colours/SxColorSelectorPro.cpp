/*
 * Builds a colour picker panel that edits one packed colour through a pointer supplied by its
 * owner. Three inputs write that colour: the selector through changeListenerCallback, the channel
 * sliders through sliderValueChanged and the history grid through buttonClicked. The members red,
 * green and blue are the floats the sliders are bound to, so they have to be set before update()
 * makes the sliders read them. Colours go back into the selector without notification, so that a
 * write does not return as a new change. The owner and the bound colour may each be null and are
 * checked before use.
 */
#include "workspace/colours/SxColorSelectorPro.h"

#include "core/SxPixelHelpers.h"
#include "kit/layout/SxBounds.h"
#include "kit/looks/SxSliderLookAndFeel.h"
#include "kit/pickers/SxColorButton.h"
#include "kit/pickers/SxColorWord.h"
#include "kit/pickers/SxColourSelectorBase.h"
#include "kit/sliders/SxLabelSliderPro.h"
#include "kit/sliders/SxSliderBase.h"
#include "workspace/colours/ColourHistoryGrid.h"

namespace
{
constexpr int gridLeft = 10, gridTop = 160;

/** A channel of the selector's colour as a byte: times 255, truncated. */
juce::uint8 channelByte (float value)
{
    // The clamp keeps the cast within a byte's range. For example 0.5 gives 127.5 and is stored as
    // 127, while 1.2 gives 306 and is held at 255.
    return (juce::uint8) juce::jlimit (0.0f, 255.0f, value * 255.0f);
}
} // namespace

SxColorSelectorPro::SxColorSelectorPro (const juce::String& name, ColorHistoryAddon* historyToShow,
                                        SxControlChangedCallback* ownerToTell, juce::uint32* bound,
                                        int selectorFlags, int edgeGap, int gapAroundColourSpace)
    : SxComponent (name), history (historyToShow), owner (ownerToTell), boundColour (bound)
{
    setBounds ("0, 0, parent.width, top + 298");

    // Read before the sliders are bound to these members, so that the update() at the end of the
    // constructor shows the owner's colour. Without a bound colour all three stay 0.
    if (boundColour != nullptr)
    {
        red = (float) sxRed (*boundColour);
        green = (float) sxGreen (*boundColour);
        blue = (float) sxBlue (*boundColour);
    }

    selector = std::make_unique<SxColourSelectorBase> (selectorFlags, edgeGap, gapAroundColourSpace);
    selector->setLookAndFeel (getSliderLookAndFeel());
    addAndMakeVisible (*selector);
    SxBounds::set (*selector, "10, 0, parent.width, top + 200");
    selector->addChangeListener (this);

    colourButtons = colourhistorygrid::addColourButtons (*this, *this, gridLeft, gridTop);

    // The order of the rows matters: sliderValueChanged takes sliders[0], [1] and [2] as red,
    // green and blue. Each row holds the address of the member its slider is bound to.
    const struct { const char* name; const char* caption; const char* bounds; float* value; } rows[] = {
        { "redSlider", "Red", "0, 220, parent.width, top + 23", &red },
        { "greenSlider", "Green", "0, 248, parent.width, top + 23", &green },
        { "blueSlider", "Blue", "0, 276, parent.width, top + 23", &blue },
    };

    for (const auto& row : rows)
    {
        auto* slider = new SxLabelSliderPro (row.name, nullptr, row.caption);
        addAndMakeVisible (slider);
        SxBounds::set (*slider, row.bounds);
        slider->bindValue (row.value);
        slider->setRange (0.0, 255.0, 1.0);
        slider->addListener (this);
        // Changes are reported during a drag and not just at its end, so the selector follows the
        // slider live.
        slider->getSlider()->setChangeNotificationOnlyOnRelease (false);
        slider->getSlider()->setPopupDisplayEnabled (false, false, nullptr);
        sliders.push_back (slider);
    }

    addButton = colourhistorygrid::addImageButton (*this, *this, "addColorButton", "tool_M_add", "tool_M_add_down",
                                                   "parent.width - 50, 149, left + 35, top + 44");
    removeButton = colourhistorygrid::addImageButton (*this, *this, "removeColorButton", "tool_M_delete", "tool_M_delete_down",
                                                      "parent.width - 27, 147, left + 35, top + 44");
    // Nothing has been picked from the grid or added to it yet, so there is no entry to remove.
    removeButton->setEnabled (false);
    loadButton = colourhistorygrid::addImageButton (*this, *this, "loadColorButton", "tool_M_layer_duplicate",
                                                    "tool_M_layer_duplicate_down", "parent.width - 35, 176, left + 35, top + 44");

    update();
}

SxColorSelectorPro::~SxColorSelectorPro()
{
    // The popover was opened with this panel and its load button, so it goes while both still
    // exist. The selector is then detached from the listener and the look and feel before the
    // members are destroyed.
    popover.reset();
    selector->removeChangeListener (this);
    selector->setLookAndFeel (nullptr);
}

SxColorButton* SxColorSelectorPro::getColourButton (int index) const
{
    // An index outside the grid, negative ones included, gives null.
    return juce::isPositiveAndBelow (index, (int) colourButtons.size()) ? colourButtons[(size_t) index] : nullptr;
}

SxLabelSliderPro* SxColorSelectorPro::getChannelSlider (int channel) const
{
    return juce::isPositiveAndBelow (channel, (int) sliders.size()) ? sliders[(size_t) channel] : nullptr;
}

void SxColorSelectorPro::setColours (std::vector<juce::uint32> colours)
{
    // Without a history the colours are dropped and the panel is just redrawn.
    if (history != nullptr)
        history->setColours (std::move (colours));

    update();
}

void SxColorSelectorPro::update()
{
    // There is nothing to show until the constructor has made the selector.
    if (selector == nullptr)
        return;

    if (boundColour != nullptr)
        selector->setCurrentColour (colourFromPackedWord (*boundColour), false);

    for (auto* slider : sliders)
        slider->update();

    colourhistorygrid::showHistory (colourButtons, history);
}

void SxColorSelectorPro::tellOwner()
{
    if (owner != nullptr)
        owner->controlChanged (this);
}

void SxColorSelectorPro::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Each channel is reduced to a byte once, and the same bytes go to the bound colour and the
    // sliders, so both hold equal values: a red of 0.5 becomes 127 in each.
    const auto c = selector->getCurrentColour();
    const auto r = channelByte (c.getFloatRed()), g = channelByte (c.getFloatGreen()), b = channelByte (c.getFloatBlue());

    // Alpha comes from the selector here, whereas sliderValueChanged keeps the alpha already
    // stored.
    if (boundColour != nullptr)
        *boundColour = makeSxColour (channelByte (c.getFloatAlpha()), r, g, b);

    red = (float) r;
    green = (float) g;
    blue = (float) b;
    update();

    // A change that does not follow a grid click means the colour need not be a history entry any
    // more. The flag is cleared below, so a click spares the button for one selector change.
    if (! picked)
        removeButton->setEnabled (false);

    tellOwner();
    picked = false;
}

void SxColorSelectorPro::sliderValueChanged (juce::Slider*)
{
    // All three sliders are read whichever of them moved, so the list must be complete before any
    // slider reports. The limits keep the byte casts below in range.
    red = (float) juce::jlimit (0.0, 255.0, sliders[0]->getSlider()->getValue());
    green = (float) juce::jlimit (0.0, 255.0, sliders[1]->getSlider()->getValue());
    blue = (float) juce::jlimit (0.0, 255.0, sliders[2]->getSlider()->getValue());

    if (boundColour != nullptr)
        *boundColour = makeSxColour (sxAlpha (*boundColour), (juce::uint8) red, (juce::uint8) green, (juce::uint8) blue);

    removeButton->setEnabled (false);

    if (boundColour != nullptr)
        selector->setCurrentColour (colourFromPackedWord (*boundColour), false);
}

void SxColorSelectorPro::buttonClicked (juce::Button* button)
{
    // Grid buttons are matched first; an index below 0 means the click came from one of the other
    // buttons.
    if (const int index = colourhistorygrid::indexOfColourButton (colourButtons, button); index >= 0)
    {
        picked = true;

        if (boundColour != nullptr)
            *boundColour = colourhistorygrid::entryAt (history, index);

        update();
        tellOwner();
        removeButton->setEnabled (true);
    }
    else if (button != nullptr && button == addButton)
    {
        if (history != nullptr && boundColour != nullptr)
            history->addColour (*boundColour);

        // This panel does not hear the history's own notice: the grid is refreshed here.
        update();
        removeButton->setEnabled (true);
    }
    else if (button != nullptr && button == removeButton)
    {
        // The entry is named by the bound colour's value and not by its place in the grid. The
        // button is then disabled until another pick or add.
        if (history != nullptr && boundColour != nullptr)
            history->removeColour (*boundColour);

        update();
        removeButton->setEnabled (false);
    }
    else if (button != nullptr && button == loadButton)
    {
        colourhistorygrid::openPaletteMenu (popover, *this, *loadButton);
    }
}

void SxColorSelectorPro::popoverItemChosen (SxPopoverComboBox*, int index)
{
    // Entry 0 opens the palette list and entry 1 the save dialog; any other index does nothing.
    if (index == 0)
    {
        // The list deletes itself when closed.
        auto* list = new SxColorPaletteList();
        list->open (this);
    }
    else if (index == 1)
    {
        // The dialog deletes itself; the name it asks for is not used by this panel.
        new SxNamingDialog ("saveDialog", this, "Save Color Palette");
    }
}
