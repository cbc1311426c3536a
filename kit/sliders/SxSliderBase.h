#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SxSliderLookAndFeel;

/** The kit's horizontal slider: the framework slider with the kit's value text
    (a range narrower than 3 shows whole percentages) and an optional binding to
    a float and/or a byte of its owner, written on every notifying change and
    re-read by updateFromBoundValue().

    A press that starts a value drag is marked as consumed (SxPressConsumed), so
    scrollers and lists that listen to their nested children do not take it.
*/
class SxSliderBase : public juce::Slider
{
public:
    explicit SxSliderBase (const juce::String& name);
    ~SxSliderBase() override;

    /** The owner's float; it must outlive the slider. The byte binding stays. */
    void bindFloat (float* value);

    /** The owner's byte; it must outlive the slider. Clears the float binding. */
    void bindByte (juce::uint8* value);

    float* getBoundFloat() const noexcept { return boundFloat; }
    juce::uint8* getBoundByte() const noexcept { return boundByte; }

    /** Shows the bound float, then the bound byte, without notifying anyone and without writing back. */
    void updateFromBoundValue();

    /** Re-applies the kit look, then enables or disables the slider. */
    virtual void setSliderEnabled (bool enabled);

    void valueChanged() override;
    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

    /** The value text rule on its own: whole percentages below a range width of 3, else whole numbers. */
    static juce::String formatValue (double value, double rangeWidth, const juce::String& suffix);

private:
    SxSliderLookAndFeel* kitLookAndFeel = nullptr; // shared by every kit slider, not owned
    float* boundFloat = nullptr;
    juce::uint8* boundByte = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxSliderBase)
};
