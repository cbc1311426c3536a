/*
 * Converts single settings between an SxPropertyValues set and plain values. The load template in
 * the header picks a reader by the entry's kind and passes that entry's rule, limits and
 * missing-key value; the save template calls the writers. Nothing is kept between calls.
 */
#include "layers/stack/LayerSettingKey.h"

#include "core/SxPropertyValues.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <limits>

namespace layersettings
{
float readNumber (const SxPropertyValues& set, const juce::String& key, StoredValueRule rule,
                  double minimum, double maximum, float missing)
{
    switch (rule)
    {
        case StoredValueRule::asStored:
            return (float) set.getDoubleValue (key, (double) missing);

        case StoredValueRule::finiteOrDefault:
        {
            if (! set.containsKey (key))
                return missing;

            const double value = set.getDoubleValue (key, (double) missing);
            // The size is tested as a double, before the cast: 1e39 is finite here but beyond a
            // float, so it gives the missing-key value.
            return std::isfinite (value) && std::abs (value) <= (double) std::numeric_limits<float>::max() ? (float) value
                                                                                                            : missing;
        }

        case StoredValueRule::clamped:
        {
            const double value = set.getDoubleValue (key, (double) missing);
            // NaN is caught first because it fails every comparison and would pass through jlimit.
            // Infinity is clamped: with a range of 0..1 it reads as 1.
            return std::isnan (value) ? missing : (float) juce::jlimit (minimum, maximum, value);
        }
    }

    return missing;
}

int readInteger (const SxPropertyValues& set, const juce::String& key, StoredValueRule rule,
                 int minimum, int maximum, int missing)
{
    const int value = set.getIntValue (key, missing);
    // The missing-key value is clamped too: 0 with a range of 1..10 reads as 1. Both other rules
    // return the integer unchanged.
    return rule == StoredValueRule::clamped ? juce::jlimit (minimum, maximum, value) : value;
}

juce::uint8 readColourByte (const SxPropertyValues& set, const juce::String& key, int missing)
{
    const double value = set.getDoubleValue (key, (double) missing);
    // Clamping comes before the cast so the byte cannot wrap: 300 gives 255, and 254.9 gives 254.
    return std::isfinite (value) ? (juce::uint8) (int) juce::jlimit (0.0, 255.0, value) : (juce::uint8) missing;
}

void applyRange (juce::Slider& slider, double minimum, double maximum)
{
    slider.setRange (minimum, maximum, slider.getInterval());
}

void writeNumber (SxPropertyValues& set, const juce::String& key, float value) { setFloatProperty (set, key, value); }
void writeInteger (SxPropertyValues& set, const juce::String& key, int value) { setIntProperty (set, key, value); }
void writeFlag (SxPropertyValues& set, const juce::String& key, bool value) { setBoolProperty (set, key, value); }
void writeText (SxPropertyValues& set, const juce::String& key, const juce::String& value) { setStringProperty (set, key, value); }
} // namespace layersettings
