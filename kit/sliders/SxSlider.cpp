/*
 * Wraps one SxSliderBase as a widget: the constructor creates it with the kit's defaults and
 * listens to it, and the methods pass bindings, listeners, enabling and updates on to it. Widgets
 * with extra sliders can reuse applyKitSliderSettings() to give them the same defaults.
 */
#include "kit/sliders/SxSlider.h"

#include "kit/KitShell.h"
#include "kit/layout/SxBounds.h"

SxSlider::SxSlider (const juce::String& name, juce::Component* popupParent)
{
    setName (name);

    slider = new SxSliderBase (name);
    addAndMakeVisible (slider);
    SxBounds::set (*slider, "0, 0, left + parent.width - 5, top + 20");
    applyKitSliderSettings (*slider, popupParent);
    slider->addListener (this);
}

SxSlider::~SxSlider()
{
    // The slider itself dies later, with the children.
    slider->removeListener (this);
}

// Resets the range to 0 to 1 and the value to 0.5 without a report, so a widget with its own range
// must set it after this call.
void SxSlider::applyKitSliderSettings (juce::Slider& s, juce::Component* popupParent)
{
    constexpr double step = 0.01;
    s.setRange (0.0, 1.0, step);
    s.setScrollWheelEnabled (false);
    s.setValue (0.5, juce::dontSendNotification);
    s.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    s.setPopupDisplayEnabled (true, false, bubbleParentFor (popupParent));
    s.setChangeNotificationOnlyOnRelease (true);
}

// Falls back from the given parent to the shell's main component, then to null when there is no
// shell.
juce::Component* SxSlider::bubbleParentFor (juce::Component* popupParent)
{
    if (popupParent != nullptr)
        return popupParent;

    if (auto* shell = KitShell::get())
        return &shell->getMainComponent();

    return nullptr;
}

void SxSlider::bindValue (float* value)
{
    slider->bindFloat (value);
}

void SxSlider::addListener (juce::Slider::Listener* listener)
{
    if (listener != nullptr)
        slider->addListener (listener);
}

void SxSlider::setSliderEnabled (bool enabled)
{
    slider->setSliderEnabled (enabled);
}

void SxSlider::update()
{
    slider->updateFromBoundValue();
}
