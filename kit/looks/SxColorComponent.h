#pragma once

#include "kit/SxComponent.h"

/** Components that fill their area with one colour. Colours given as words are
    packed colour words: alpha in the low byte, then red, green and blue. */

/** Fills its whole area with colour (transparent until the owner sets it). */
class ColorComponent : public SxComponent
{
public:
    ColorComponent() = default;
    void paint (juce::Graphics& g) override;

    juce::Colour colour { juce::Colours::transparentBlack };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorComponent)
};

/** A packed colour word made into a framework colour, and back. */
juce::Colour colourFromPackedWord (juce::uint32 word);
constexpr juce::uint32 packedColour (juce::uint8 r, juce::uint8 g, juce::uint8 b, juce::uint8 a = 0xff)
{
    return (juce::uint32) a | ((juce::uint32) r << 8) | ((juce::uint32) g << 16) | ((juce::uint32) b << 24);
}

/** Fills its whole area with a packed colour (opaque white to start with). */
class SxColorComponent : public SxComponent
{
public:
    SxColorComponent() = default;

    /** Stores the colour; callers repaint (or set it before the component shows). */
    virtual void setColour (juce::uint32 word) { colour = word; }
    juce::uint32 getColourWord() const noexcept { return colour; }

    void paint (juce::Graphics& g) override;

protected:
    // Opaque white: alpha 0xff in the low byte.
    juce::uint32 colour = 0xffffffffu;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxColorComponent)
};

/** A one-pixel vertical line in its colour. */
class ScColorVerticalBar : public SxColorComponent
{
public:
    void paint (juce::Graphics& g) override;
};

/** A red disc reading "13+" over its colour. */
class SxNotificationCircleComponent : public SxColorComponent
{
public:
    void paint (juce::Graphics& g) override;
};
