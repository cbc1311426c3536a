#include "core/SxPropertyValues.h"

#include "core/SxPixelHelpers.h"

#include <charconv>
#include <cmath>

namespace
{
constexpr int significantDigits = 6;
} // namespace

juce::String formatSxNumber (double value)
{
    // to_chars never consults the locale; general format with a precision is %g.
    if (std::isnan (value))
        return std::signbit (value) ? "-nan" : "nan";
    if (std::isinf (value))
        return value < 0 ? "-inf" : "inf";

    char buffer[64];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::general, significantDigits);
    return juce::String (buffer, (size_t) (result.ptr - buffer));
}

void setStringProperty (juce::PropertySet& set, const juce::String& key, const juce::String& value)
{
    set.setValue (key, value);
}

void setIntProperty (juce::PropertySet& set, const juce::String& key, int value)
{
    set.setValue (key, juce::String (value));
}

void setFloatProperty (juce::PropertySet& set, const juce::String& key, float value)
{
    set.setValue (key, formatSxNumber ((double) value));
}

void setBoolProperty (juce::PropertySet& set, const juce::String& key, bool value)
{
    set.setValue (key, juce::String (value ? "1" : "0"));
}

void setColourProperty (juce::PropertySet& set, const juce::String& key, juce::uint32 colour)
{
    setIntProperty (set, key + ".r", sxRed (colour));
    setIntProperty (set, key + ".g", sxGreen (colour));
    setIntProperty (set, key + ".b", sxBlue (colour));
    setIntProperty (set, key + ".a", sxAlpha (colour));
}

juce::uint32 getColourProperty (const juce::PropertySet& set, const juce::String& key, juce::uint32 defaultColour)
{
    auto channel = [&] (const char* suffix, juce::uint8 fallback)
    {
        return (juce::uint8) (set.getIntValue (key + suffix, fallback) & 0xff);
    };
    return makeSxColour (channel (".a", sxAlpha (defaultColour)), channel (".r", sxRed (defaultColour)),
                         channel (".g", sxGreen (defaultColour)), channel (".b", sxBlue (defaultColour)));
}
