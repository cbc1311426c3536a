/*
 * Lays out red, green and blue sliders across the widget's width, in a wide form with full colour
 * names above or a compact one with single letters to the left. The red slider is made by the base
 * constructor; this constructor adds the other two with the same kit settings and listener.
 * Because the base methods reach the red slider alone, the overrides here extend listening,
 * enabling and updating to green and blue.
 */
#include "kit/sliders/SxRGBSlider.h"

#include "kit/layout/SxBounds.h"
#include "kit/looks/SxKitLabels.h"

namespace
{
constexpr int wideLabelWidth = 190, letterLabelWidth = 23, labelHeight = 23;
} // namespace

SxRGBSlider::SxRGBSlider (const juce::String& name, juce::Component* popupParent,
                          const juce::String& /*caption*/, bool compact)
    : SxSlider (name, popupParent)
{
    // Whatever popupParent says, the three bubbles share the main component.
    slider->setPopupDisplayEnabled (true, false, bubbleParentFor (nullptr));

    juce::Label *redLabel, *greenLabel, *blueLabel;

    if (! compact)
    {
        redLabel = addChannelLabel ("SxRGBSliderRedLabel", "Red", wideLabelWidth);
        greenLabel = addChannelLabel ("SxRGBSliderGreenLabel", "Green", wideLabelWidth);
        blueLabel = addChannelLabel ("SxRGBSliderBlueLabel", "Blue", wideLabelWidth);
        blueSlider = addChannelSlider (name + "Blue");
        greenSlider = addChannelSlider (name + "Green");
    }
    else
    {
        redLabel = addChannelLabel ("SxRGBSliderRedLabel", "R", letterLabelWidth);
        greenLabel = addChannelLabel ("SxRGBSliderGreenLabel", "G", letterLabelWidth);
        greenLabel->setTopLeftPosition (getWidth() / 3, 0);
        greenSlider = addChannelSlider (name + "Green");
        blueLabel = addChannelLabel ("SxRGBSliderBlueLabel", "B", letterLabelWidth);
        blueSlider = addChannelSlider (name + "Blue");
    }

    slider->setTooltip ("Red Filter Strength.");
    blueSlider->setTooltip ("Blue Filter Strength.");
    greenSlider->setTooltip ("Green Filter Strength.");
    // The bounds strings below name the sliders by these IDs, so an ID and the strings that use it
    // must change together.
    slider->setComponentID ("SxRGBSliderRedSlider");
    greenSlider->setComponentID ("SxRGBSliderGreenSlider");
    blueSlider->setComponentID ("SxRGBSliderBlueSlider");

    if (! compact)
    {
        // At a width of 300 the sliders run from 5 to 105 for red, 105 to 200 for green and 200 to
        // 300 for blue.
        SxBounds::set (*slider, "5, 10, left + parent.width - (parent.width / 3 * 2), top + 34");
        SxBounds::set (*blueSlider, "(parent.width / 3 * 2), 10, left + parent.width - (parent.width / 3 * 2), top + 34");
        SxBounds::set (*greenSlider, "5 + (parent.width / 3), 10, left + parent.width - 5 - (parent.width / 3 * 2), top +\t34");
        // Starting 95 left of the slider's middle centres a caption 190 wide; over a slider from 5
        // to 105 it runs from -40 to 150.
        SxBounds::set (*redLabel, "(SxRGBSliderRedSlider.width / 2) + SxRGBSliderRedSlider.left - 95, 0, left + 190, top + 23");
        SxBounds::set (*greenLabel, "(SxRGBSliderGreenSlider.width / 2) + SxRGBSliderGreenSlider.left - 95, 0, left + 190, top + 23");
        SxBounds::set (*blueLabel, "(SxRGBSliderBlueSlider.width / 2) + SxRGBSliderBlueSlider.left - 95, 0, left + 190, top + 23");
    }
    else
    {
        // Green and blue start 30 after the slider before them, which leaves room for their
        // letters: at a width of 300 the sliders run from 15 to 90, 120 to 195 and 225 to 300.
        SxBounds::set (*slider, "15, 0, left + (parent.width / 3 - 25), top + 34");
        SxBounds::set (*greenSlider, "SxRGBSliderRedSlider.right + 30, 0, left + (parent.width / 3) - 25, top +\t34");
        SxBounds::set (*blueSlider, "SxRGBSliderGreenSlider.right + 30, 0, left + (parent.width / 3) - 25, top + 34");
        SxBounds::set (*redLabel, "SxRGBSliderRedSlider.left - 15, 5, left + 20, top + 23");
        SxBounds::set (*greenLabel, "SxRGBSliderGreenSlider.left - 15, 5, left + 20, top + 23");
        SxBounds::set (*blueLabel, "SxRGBSliderBlueSlider.left - 15, 5, left + 20, top + 23");
    }
}

SxSliderBase* SxRGBSlider::addChannelSlider (const juce::String& name)
{
    auto* s = new SxSliderBase (name);
    addAndMakeVisible (s);
    // The null parent goes through bubbleParentFor(), giving the same bubble parent as the red
    // slider; the settings also start the value at 0.5.
    applyKitSliderSettings (*s, nullptr);
    s->addListener (this);
    return s;
}

juce::Label* SxRGBSlider::addChannelLabel (const juce::String& name, const juce::String& text, int width)
{
    auto* label = makeKitCaptionLabel (name, text, juce::Justification::centred);
    label->setSize (width, labelHeight);
    addAndMakeVisible (label);
    return label;
}

void SxRGBSlider::addListener (juce::Slider::Listener* listener)
{
    // A null listener is dropped before it reaches a slider. One listener serves all three and can
    // tell them apart by the slider pointer it receives.
    if (listener == nullptr)
        return;

    slider->addListener (listener);
    greenSlider->addListener (listener);
    blueSlider->addListener (listener);
}

void SxRGBSlider::setSliderEnabled (bool enabled)
{
    slider->setSliderEnabled (enabled);
    greenSlider->setSliderEnabled (enabled);
    blueSlider->setSliderEnabled (enabled);
}

void SxRGBSlider::update()
{
    slider->updateFromBoundValue();
    blueSlider->updateFromBoundValue();
    greenSlider->updateFromBoundValue();
}
