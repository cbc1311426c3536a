#pragma once

#include "kit/SxComponent.h"
#include "kit/sliders/SxSliderBase.h"

/** The base of the kit's labelled sliders: a named widget owning one
    SxSliderBase. The value shows only in the value bubble while the mouse
    button is down; listeners hear of a change once, after the release, with the
    inner slider (which carries the widget's name) as the source.
*/
class SxSlider : public SxComponent,
                 public juce::Slider::Listener
{
public:
    /** popupParent hosts the value bubble; null means the main component. */
    SxSlider (const juce::String& name, juce::Component* popupParent);
    ~SxSlider() override;

    /** Binds the inner slider to the owner's float; call update() to show it. */
    void bindValue (float* value);

    /** Adds a listener to the inner slider; null is ignored. */
    virtual void addListener (juce::Slider::Listener* listener);

    virtual void setSliderEnabled (bool enabled);

    /** Re-reads the bound value without reporting or writing anything. */
    void update() override;

    SxSliderBase* getSlider() const noexcept { return slider; }

    void sliderValueChanged (juce::Slider*) override {}

    /** The settings every kit slider shares: range 0..1 in steps of 0.01, value
        0.5, no text box, the bubble on popupParent (or the main component) and
        change reports only on release. */
    static void applyKitSliderSettings (juce::Slider& s, juce::Component* popupParent);

    /** The bubble's parent: popupParent, else the installed shell's main component, else none. */
    static juce::Component* bubbleParentFor (juce::Component* popupParent);

protected:
    SxSliderBase* slider = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxSlider)
};
