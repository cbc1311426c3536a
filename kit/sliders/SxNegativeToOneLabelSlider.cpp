/*
 * Builds a slider from -1 to 1 on top of SxSlider, with a caption towards either end and a mark at
 * the middle of the track. The constructor does the whole job; binding, enabling, listening and
 * updating come from the base class unchanged.
 */
#include "kit/sliders/SxNegativeToOneLabelSlider.h"

#include "kit/looks/KitImages.h"
#include "kit/layout/SxBounds.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/looks/SxKitLabels.h"

namespace
{
constexpr int captionWidth = 190, captionHeight = 23;
constexpr double step = 0.01;
constexpr int centreMarkWidth = 2, centreMarkHeight = 20;
} // namespace

SxNegativeToOneLabelSlider::SxNegativeToOneLabelSlider (const juce::String& name, juce::Component* popupParent,
                                                        const juce::String& leftCaption,
                                                        const juce::String& rightCaption)
    : SxSlider (name, popupParent)
{
    setBounds ("0, 0, left + parent.width - 5, top + 44");

    auto* left = makeKitCaptionLabel ("SxNegativeToOneLabelSliderLabel", leftCaption, juce::Justification::centredLeft);
    addAndMakeVisible (left);
    left->setBounds (0, 0, captionWidth, captionHeight);

    auto* right = makeKitCaptionLabel ("SxNegativeToOneLabelSliderLabel2", rightCaption, juce::Justification::centredLeft);
    addAndMakeVisible (right);
    right->setSize (captionWidth, captionHeight);
    SxBounds::set (*right, "parent.width - 53, 0, left + 190, top + 23");

    slider->setRange (-1.0, 1.0, step);
    // The base constructor left 0.5, which on this range is right of centre; zero starts the thumb
    // at the mark, without a report.
    slider->setValue (0.0, juce::dontSendNotification);
    SxBounds::set (*slider, "5, 10, left + parent.width - 5, top + 34");
    slider->setComponentID ("sliderControlComponent");

    // The centre mark sits behind the slider, so the track and thumb paint over it.
    auto* mark = new SxImageComponent ({});
    addAndMakeVisible (mark);
    mark->setImage (kitimages::get ("breaker-bar"), juce::RectanglePlacement::stretchToFit);
    mark->setSize (centreMarkWidth, centreMarkHeight);
    // With a parent 300 wide the slider runs from 5 to 300, centre 152.5, and the mark from 152 to
    // 154; the added 3 follows the slider's left inset.
    SxBounds::set (*mark, "(parent.width / 2) - (width / 2) + 3, 26, left + 2, top + 18");
    mark->toBehind (slider);
}
