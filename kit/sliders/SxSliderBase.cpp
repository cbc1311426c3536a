#include "kit/sliders/SxSliderBase.h"

#include "kit/layout/SxBounds.h"
#include "kit/looks/SxSliderLookAndFeel.h"

#include <cmath>
#include <limits>

namespace
{
// Ranges narrower than this are shown and typed as percentages.
constexpr double percentRangeLimit = 3.0;
constexpr double percentScale = 100.0;

// Keeps a double inside the int range before rounding or truncating it, so an
// odd value from a binding cannot overflow the conversion.
double clampToIntRange (double v)
{
    if (! std::isfinite (v))
        return 0.0;

    return juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), v);
}
} // namespace

SxSliderBase::SxSliderBase (const juce::String& name)
    : kitLookAndFeel (getSliderLookAndFeel())
{
    setName (name);
    setSliderStyle (juce::Slider::LinearHorizontal);
    setLookAndFeel (kitLookAndFeel);
    setScrollWheelEnabled (false);
}

SxSliderBase::~SxSliderBase()
{
    setLookAndFeel (nullptr);
}

void SxSliderBase::bindFloat (float* value)
{
    boundFloat = value;
}

void SxSliderBase::bindByte (juce::uint8* value)
{
    boundByte = value;
    boundFloat = nullptr;
}

void SxSliderBase::updateFromBoundValue()
{
    if (boundFloat != nullptr)
        setValue (*boundFloat, juce::dontSendNotification);

    if (boundByte != nullptr)
        setValue ((double) *boundByte, juce::dontSendNotification);
}

void SxSliderBase::setSliderEnabled (bool enabled)
{
    setLookAndFeel (kitLookAndFeel);
    setEnabled (enabled);
}

void SxSliderBase::valueChanged()
{
    const auto v = getValue();

    if (boundFloat != nullptr)
        *boundFloat = (float) v;

    if (boundByte != nullptr)
        *boundByte = (juce::uint8) (((juce::int64) clampToIntRange (v)) & 0xff);
}

juce::String SxSliderBase::formatValue (double value, double rangeWidth, const juce::String& suffix)
{
    const auto shown = rangeWidth < percentRangeLimit ? value * percentScale : value;
    // roundToInt rounds halves to the even neighbour (12.5 -> 12, 37.5 -> 38).
    return juce::String (juce::roundToInt (clampToIntRange (shown))) + suffix;
}

juce::String SxSliderBase::getTextFromValue (double value)
{
    return formatValue (value, getMaximum() - getMinimum(), getTextValueSuffix());
}

double SxSliderBase::getValueFromText (const juce::String& text)
{
    const auto parsed = juce::Slider::getValueFromText (text);
    return getMaximum() - getMinimum() < percentRangeLimit ? parsed / percentScale : parsed;
}

void SxSliderBase::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);
}

void SxSliderBase::mouseDown (const juce::MouseEvent& e)
{
    // The framework's test for starting a value drag; the kit never enables the
    // slider's pop-up menu, so a right button press drags as well.
    if (isEnabled() && getMaximum() > getMinimum())
        SxPressConsumed::mark (e);

    juce::Slider::mouseDown (e);
}
