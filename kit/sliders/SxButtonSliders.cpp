/*
 * Lays out three slider widgets around the slider inherited from SxSlider and passes button clicks
 * to an optional owner. Each constructor places the children with bounds texts that give left,
 * top, right and bottom, so they follow the widget's width. A click arrives in buttonClicked and
 * goes on to owner with the button itself, which is how the owner tells the buttons apart. Owner
 * is a plain pointer that starts null and is set from outside.
 */
#include "kit/sliders/SxButtonSliders.h"

#include "kit/looks/SxColorComponent.h"
#include "kit/layout/SxBounds.h"
#include "kit/pickers/SxColorButton.h"
#include "kit/looks/SxKitLabels.h"
#include "kit/looks/SxLabel.h"
#include "kit/buttons/SxRoundRectangleButton.h"
#include "kit/looks/SxSliderLookAndFeel.h"
#include "kit/sliders/SliderParts.h"

//==============================================================================
SxHueSelectionSlider::SxHueSelectionSlider (const juce::String& name, juce::Component* popupParent,
                                            const juce::String& captionText)
    : SxSlider (name, popupParent),
      hueLook (std::make_unique<SxHueSelectSliderLookAndFeel>())
{
    setBounds ("10, 0, left + parent.width, top + 67");
    sliderparts::addCaption (*this, "SxHueSelectionSliderLabel", captionText);
    slider->setLookAndFeel (hueLook.get());
    // The bottom works out as 19 + 67 - 19 = 67, the widget's lower edge, which leaves a slider 48
    // high.
    SxBounds::set (*slider, "0, 19, left + parent.width, top + parent.height - 19");
}

SxHueSelectionSlider::~SxHueSelectionSlider()
{
    // Must happen here: hueLook is a member of this class and is destroyed before the base class,
    // whose slider still refers to it.
    releaseLookAndFeel (*hueLook);
}

void SxHueSelectionSlider::buttonClicked (juce::Button* button)
{
    if (owner != nullptr)
        owner->controlChanged (button);
}

//==============================================================================
SxBlackAndWhiteButtonSlider::SxBlackAndWhiteButtonSlider (const juce::String& name, juce::Component* popupParent,
                                                          const juce::String& captionText)
    : SxSlider (name, popupParent)
{
    // Without a caption the widget is the bare slider.
    if (captionText.isEmpty())
        return;

    // Reached only with a caption. Otherwise both button pointers stay null, so code that uses
    // them must check first.
    setBounds ("0, 0, left + parent.width, top + 44");
    sliderparts::addCaption (*this, "SxLabelSliderLabel", captionText);

    whiteButton = std::make_unique<SxColorButton> (name + "white", juce::Colours::white, juce::Colours::black, true);
    addAndMakeVisible (whiteButton.get());
    // At a width of 200 the white button spans 106 to 150 and the black one 155 to 199, a gap of
    // 5.
    SxBounds::set (*whiteButton, "parent.width - 94, 12, left + 44, top + 23");
    whiteButton->addListener (this);

    blackButton = std::make_unique<SxColorButton> (name + "black", juce::Colours::black, juce::Colours::white, true);
    addAndMakeVisible (blackButton.get());
    SxBounds::set (*blackButton, "parent.width - 45, 12, left + 44, top + 23");
    blackButton->addListener (this);

    // At a width of 200 the right edge is 5 + 200 - 104 = 101, 5 short of the white button.
    SxBounds::set (*slider, "5, 10, left + parent.width - 104, top + 34");
}

void SxBlackAndWhiteButtonSlider::buttonClicked (juce::Button* b)
{
    if (owner != nullptr)
        owner->controlChanged (b);
}

//==============================================================================
SxLabelSliderButton::SxLabelSliderButton (const juce::String& name, juce::Component* popupParent,
                                          const juce::String& captionText, const juce::String& buttonText)
    : SxSlider (name, popupParent)
{
    constexpr int captionWidth = 80, captionHeight = 23, cornerSize = 3;
    setBounds ("0, 0, left + parent.width, top + 23");

    caption = std::make_unique<SxLabel> ("SxLabelSliderButton", captionText);
    caption->setFont (juce::Font (12.0f));
    caption->setColour (juce::Label::textColourId, kitCaptionTextColour());
    caption->setJustificationType (juce::Justification::right);
    // Clicks on the caption pass through to whatever lies behind it.
    caption->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (caption.get());
    caption->setBounds (0, 0, captionWidth, captionHeight);

    button.reset (new SxRoundRectangleButton (name + "Button", buttonText, {}, cornerSize, packedColour (69, 69, 69),
                                         packedColour (129, 129, 129), packedColour (79, 195, 212),
                                         packedColour (59, 59, 59)));
    addAndMakeVisible (button.get());
    SxBounds::set (*button, "parent.width - 55, 2, left + 50, top + 21");
    button->addListener (this);

    // The third value is the right edge itself, not an offset from left: at a width of 200 the
    // slider spans 80 to 140 and the button starts at 145.
    SxBounds::set (*slider, juce::String ("80") + ", 2, parent.width - 60, top + 23");
}

void SxLabelSliderButton::buttonClicked (juce::Button* b)
{
    if (owner != nullptr)
        owner->controlChanged (b);
}
