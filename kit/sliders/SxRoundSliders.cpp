/*
 * Assembles compound widgets from the base slider, using a rotary style or adding an offset
 * control, colour chips or both. A pick arrives in colourChosen(), is stored through the bound
 * colour pointer, and is followed by update(), which refreshes the parts from the bound values.
 * The colour pointers are borrowed, so the words must outlive the widget or be rebound. The offset
 * control works on its own two floats, bound through the public offsetControl member.
 */
#include "kit/sliders/SxRoundSliders.h"

#include "kit/layout/SxBounds.h"
#include "kit/sliders/SxOffsetControl.h"
#include "kit/sliders/SliderParts.h"

namespace
{
// Leaves the control's floats and owner unset; until they are set on the returned control, a drag
// moves the thumb but stores nothing. A null popupParent stays null here, so the bubble then opens
// as a desktop window instead of on the main component.
SxOffsetControl* addOffsetControl (SxSlider& widget, const juce::String& name, juce::Component* popupParent)
{
    auto* control = new SxOffsetControl (name + "Blue");
    widget.addAndMakeVisible (control);
    control->setSize (widget.getWidth(), widget.getHeight());
    control->showPopup = true;
    control->popupParent = popupParent;
    return control;
}
} // namespace

SxLabelRoundSlider::SxLabelRoundSlider (const juce::String& name, juce::Component* popupParent, const juce::String& caption)
    : SxSlider (name, popupParent)
{
    setBounds ("0, 0, left + parent.width - 5, top + 37");
    sliderparts::addCaption (*this, "SxLabelSliderLabel", caption);
    applyKitSliderSettings (*slider, popupParent);
    // Overrides the parent picked by applyKitSliderSettings(): popupParent is passed as it is, and
    // for null JUCE shows the bubble on the desktop.
    slider->setPopupDisplayEnabled (true, false, popupParent);
    slider->setSliderStyle (juce::Slider::Rotary);
    SxBounds::set (*slider, "5, 0, left + parent.width - 5, top + 40");
}

//==============================================================================
SxLabelSliderColorPickerRoundSlider::SxLabelSliderColorPickerRoundSlider (const juce::String& name,
                                                                          juce::Component* popupParent,
                                                                          const juce::String& caption,
                                                                          juce::uint32* bound, bool fullWindow)
    : SxSlider (name, popupParent), boundColour (bound)
{
    setBounds ("0, 0, left + parent.width - 5, top + 51");
    sliderparts::addCaption (*this, "SxLabelSliderLabel", caption);
    offsetControl = addOffsetControl (*this, name, popupParent);
    // At a widget width of 300 the slider ends at 190, the offset control runs from 191 to 245 and
    // the chip from 250 to 294.
    SxBounds::set (*offsetControl, "parent.width - 54 - 55, 0, left + 54, top + 54");
    chip = sliderparts::addChip (*this, name + "Color", fullWindow, this);
    SxBounds::set (*chip, "parent.width - 50, 17, left + 44, top + 23");
    SxBounds::set (*slider, "5, 21, left + parent.width - 10 - 50 - 55, top + 20");
}

void SxLabelSliderColorPickerRoundSlider::colourChosen (SxColorPicker*, juce::uint32 word)
{
    sliderparts::storePick (boundColour, word, owner, this);
    update();
}

void SxLabelSliderColorPickerRoundSlider::update()
{
    SxSlider::update();
    sliderparts::showWord (chip, boundColour);
    // Puts the thumb where the bound floats say; with no floats bound it goes back to the centre,
    // even after a drag, unless fixedRadius is set.
    offsetControl->update();
}

//==============================================================================
SxLabelSliderDualColorPickerRoundSlider::SxLabelSliderDualColorPickerRoundSlider (
    const juce::String& name, juce::Component* popupParent, const juce::String& caption, juce::uint32* bound,
    juce::uint32* secondBound, bool fullWindow)
    : SxSlider (name, popupParent), boundColour (bound), secondBoundColour (secondBound)
{
    setBounds ("0, 0, left + parent.width - 5, top + 51");
    sliderparts::addCaption (*this, "SxLabelSliderLabel", caption);
    slider->setComponentID ("slider");
    // The row is chained by component ID from here: at a width of 300 the slider ends at 142, the
    // offset control spans 147 to 201, and the chips 206 to 250 and 255 to 299.
    SxBounds::set (*slider, "5, 21, left + parent.width - 163, top + 20");

    offsetControl = addOffsetControl (*this, name, popupParent);
    offsetControl->setComponentID ("rotarySlider");
    SxBounds::set (*offsetControl, "slider.right + 5, 0, left + 54, top + 54");

    chip = sliderparts::addChip (*this, name + "Color", fullWindow, this);
    chip->setComponentID ("colorPicker");
    SxBounds::set (*chip, "rotarySlider.right + 5, 17, left + 44, top + 23");

    secondChip = sliderparts::addChip (*this, name + "Color2", fullWindow, this);
    SxBounds::set (*secondChip, "colorPicker.right + 5, 17, left + 44, top + 23");
}

// The "color2" test comes first because such a name also contains "color": for a widget named
// Glow, GlowColor2 would otherwise reach the first word. A null picker counts as an empty name, so
// nothing is written, yet the owner is still told.
void SxLabelSliderDualColorPickerRoundSlider::colourChosen (SxColorPicker* picker, juce::uint32 word)
{
    const auto name = picker != nullptr ? picker->getName() : juce::String();

    // Routed by name, as owners name their chips; a widget name holding "color2" sends both to the second word.
    if (name.containsIgnoreCase ("color2"))
    {
        if (secondBoundColour != nullptr)
            *secondBoundColour = word;
    }
    else if (name.containsIgnoreCase ("color") && boundColour != nullptr)
    {
        *boundColour = word;
    }

    if (owner != nullptr)
        owner->controlChanged (picker);

    update();
}

void SxLabelSliderDualColorPickerRoundSlider::update()
{
    SxSlider::update();
    sliderparts::showWord (chip, boundColour);
    sliderparts::showWord (secondChip, secondBoundColour);
    offsetControl->update();
}

//==============================================================================
SxTwoColorChipSelectionSlider::SxTwoColorChipSelectionSlider (const juce::String& name, juce::Component* popupParent,
                                                              const juce::String& caption, juce::uint32* bound,
                                                              juce::uint32* secondBound, bool fullWindow)
    : SxSlider (name, popupParent), boundColour (bound), secondBoundColour (secondBound)
{
    setBounds ("0, 0, left + parent.width - 5, top + 44");
    sliderparts::addCaption (*this, "SxLabelSliderLabel", caption);
    chip = sliderparts::addChip (*this, name + "Color", fullWindow, this);
    SxBounds::set (*chip, "parent.width - 5 - 98, 12, left + 44, top + 23");
    secondChip = sliderparts::addChip (*this, name + "Color2", fullWindow, this);
    SxBounds::set (*secondChip, "parent.width - 5 - 44, 12, left + 44, top + 23");
    SxBounds::set (*slider, "5, 10, left + parent.width - 5 - 110, top + 34");
}

void SxTwoColorChipSelectionSlider::colourChosen (SxColorPicker* picker, juce::uint32 word)
{
    // Compared by pointer, so the widget's name plays no part in the choice; a picker that is
    // neither chip gives a null target.
    auto* target = picker == chip ? boundColour : picker == secondChip ? secondBoundColour : nullptr;
    sliderparts::storePick (target, word, owner, this);
    update();
}

void SxTwoColorChipSelectionSlider::update()
{
    SxSlider::update();
    sliderparts::showWord (chip, boundColour);
    sliderparts::showWord (secondChip, secondBoundColour);
}
