/*
 * Builds rows that hold two or three sliders, one of them with a colour chip as well. Each
 * constructor adds the extra captions and sliders to the one slider that SxSlider brings and
 * places them by bounds texts. Listening, enabling and rereading bound values then go through
 * three helpers that treat the row's sliders alike. In the chip row a picked colour takes its own
 * path: it is stored through the bound word and the owner, and then the whole row is shown again.
 */
#include "kit/sliders/SxMultiSliders.h"

#include "kit/layout/SxBounds.h"
#include "kit/pickers/SxColorButton.h"
#include "kit/looks/SxKitLabels.h"
#include "kit/looks/SxLabel.h"
#include "kit/buttons/SxRoundRectangleButton.h"
#include "kit/looks/SxSliderLookAndFeel.h"
#include "kit/sliders/SliderParts.h"

namespace
{
// The same listener goes to each slider, so it has to tell them apart by the slider pointer it
// receives. A null listener is ignored, but the sliders themselves are not checked, so a row must
// have created them all before this is called.
void addListenerTo (std::initializer_list<SxSliderBase*> sliders, juce::Slider::Listener* listener)
{
    if (listener == nullptr)
        return;

    for (auto* s : sliders)
        s->addListener (listener);
}

void enable (std::initializer_list<SxSliderBase*> sliders, bool enabled)
{
    for (auto* s : sliders)
        s->setSliderEnabled (enabled);
}

void reread (std::initializer_list<SxSliderBase*> sliders)
{
    for (auto* s : sliders)
        s->updateFromBoundValue();
}
} // namespace

SxLabelTwoSliders::SxLabelTwoSliders (const juce::String& name, juce::Component* popupParent,
                                      const juce::String& captionText, const juce::String& secondText)
    : SxSlider (name, popupParent)
{
    setBounds ("0, 0, left + parent.width, top + 44");
    caption = sliderparts::addCaption (*this, "SxLabelTwoSlidersLabel", captionText);
    secondCaption = sliderparts::addCaption (*this, "SxLabelTwoSlidersLabelSecondary", secondText);
    SxBounds::set (*secondCaption, "(parent.width / 2) - 5, 0, left + 190, top + 23");
    secondSlider = sliderparts::addSlider (*this, name, popupParent);
    // In a row 300 wide the first slider spans 5 to 150 and the second 150 to 300. The second
    // caption starts at 145, 5 to the left of its slider, just as the first caption does.
    SxBounds::set (*secondSlider, "(parent.width / 2), 10, left + (parent.width / 2), top + 34");
    SxBounds::set (*slider, "5, 10, left + (parent.width / 2) - 5, top + 34");
}

void SxLabelTwoSliders::addListener (juce::Slider::Listener* l) { addListenerTo ({ slider, secondSlider }, l); }
void SxLabelTwoSliders::setSliderEnabled (bool e) { enable ({ slider, secondSlider }, e); }
// Rereads both sliders directly and does not call the base update; a slider added to this row has
// to be added to all three of these lists.
void SxLabelTwoSliders::update() { reread ({ slider, secondSlider }); }

//==============================================================================
SxLabelThreeSliders::SxLabelThreeSliders (const juce::String& name, juce::Component* popupParent,
                                          const juce::String& captionText, const juce::String& secondText,
                                          const juce::String& thirdText)
    : SxSlider (name, popupParent)
{
    constexpr int firstCaptionWidth = 80;
    setBounds ("0, 0, left + parent.width, top + 44");
    secondSlider = sliderparts::addSlider (*this, name, popupParent);
    thirdSlider = sliderparts::addSlider (*this, name, popupParent);
    // The caption bounds further down refer to the sliders by these IDs, as in "firstSlider.left",
    // so the IDs must be set and the sliders placed before the captions are.
    slider->setComponentID ("firstSlider");
    secondSlider->setComponentID ("secondSlider");
    thirdSlider->setComponentID ("thirdSlider");

    // The thirds of the colour-filter slider row.
    SxBounds::set (*slider, "5, 10, left + parent.width - (parent.width / 3 * 2), top + 34");
    // In a row 300 wide the sliders span 5 to 105, 105 to 200 and 200 to 300, so they meet without
    // a gap. The captions start 5 to the left of each, at 0, 100 and 195.
    SxBounds::set (*secondSlider, "5 + (parent.width / 3), 10, left + parent.width - 5 - (parent.width / 3 * 2), top +\t34");
    SxBounds::set (*thirdSlider, "(parent.width / 3 * 2), 10, left + parent.width - (parent.width / 3 * 2), top + 34");

    caption = sliderparts::addCaption (*this, "buttonLabel", captionText);
    caption->setSize (firstCaptionWidth, caption->getHeight());
    SxBounds::set (*caption, "firstSlider.left-5, 0, left + 190, top + 23");
    secondCaption = sliderparts::addCaption (*this, "secondaryButtonLabel", secondText);
    SxBounds::set (*secondCaption, "secondSlider.left-5, 0, left + 190, top + 23");
    thirdCaption = sliderparts::addCaption (*this, "thirdButtonLabel", thirdText);
    SxBounds::set (*thirdCaption, "thirdSlider.left-5, 0, left + 190, top + 23");
}

void SxLabelThreeSliders::addListener (juce::Slider::Listener* l) { addListenerTo ({ slider, secondSlider, thirdSlider }, l); }
void SxLabelThreeSliders::setSliderEnabled (bool e) { enable ({ slider, secondSlider, thirdSlider }, e); }
void SxLabelThreeSliders::update() { reread ({ slider, secondSlider, thirdSlider }); }

//==============================================================================
SxColorChipDualSelectionSlider::SxColorChipDualSelectionSlider (const juce::String& name, juce::Component* popupParent,
                                                                const juce::String& captionText,
                                                                const juce::String& secondText, juce::uint32* bound,
                                                                bool fullWindow)
    : SxSlider (name, popupParent), boundColour (bound)
{
    setBounds ("0, 0, left + parent.width, top + 44");
    // No pointer to this caption is kept, unlike the second one.
    sliderparts::addCaption (*this, "SxLabelSliderLabel", captionText);
    secondCaption = sliderparts::addCaption (*this, "SxLabelTwoSlidersLabelSecondary", secondText);
    // The chip's 45 and a margin of 5 come off the width before it is halved. In a row 300 wide
    // each half is 125: the first slider spans 5 to 125, the second 130 to 245 and the chip 250 to
    // 294.
    SxBounds::set (*secondCaption, "((parent.width - 5 - 45) / 2), 0, left + 190, top + 23");
    secondSlider = sliderparts::addSlider (*this, name, popupParent);
    SxBounds::set (*secondSlider, "((parent.width - 5 - 45) / 2) + 5, 10, left + ((parent.width - 5 - 45) / 2) - 10, top + 34");
    // Passing this as the callback is what brings the chip's picks to colourChosen.
    chip = sliderparts::addChip (*this, name + "Color", fullWindow, this);
    SxBounds::set (*chip, "parent.width - 5 - 45, 16, left + 44, top + 23");
    SxBounds::set (*slider, "5, 10, left + ((parent.width - 5 - 45) / 2) - 5, top + 34");
}

// The listener hears only the two sliders; colour picks are reported through owner instead.
void SxColorChipDualSelectionSlider::addListener (juce::Slider::Listener* l) { addListenerTo ({ slider, secondSlider }, l); }
// The chip is not in the list, so disabling the sliders leaves it as it was.
void SxColorChipDualSelectionSlider::setSliderEnabled (bool e) { enable ({ slider, secondSlider }, e); }

void SxColorChipDualSelectionSlider::colourChosen (SxColorPicker*, juce::uint32 word)
{
    // The update follows the storing, so the chip is redrawn from the bound word and not from the
    // argument.
    sliderparts::storePick (boundColour, word, owner, this);
    update();
}

void SxColorChipDualSelectionSlider::update()
{
    // Also the way to bring the row up to date when the owner has changed the bound values or the
    // colour word itself: both sliders are reread and the chip is given the current word.
    reread ({ slider, secondSlider });
    sliderparts::showWord (chip, boundColour);
}
