#pragma once

#include <juce_core/juce_core.h>

/* Typed setters and readers of property-set values. Values are always text,
   and these texts are a stored format: integers in decimal, floats (widened to
   double) in the general format with 6 significant digits, booleans "1"/"0",
   colours as four integer entries. JUCE 7's own var-to-text differs, and the C
   library's %g follows the locale, so numbers go through formatSxNumber. */

/** Locale-independent "%g" text of a double with 6 significant digits
    (0.5, 0.333333, 1.5e+06, -1e-07, inf, nan). */
juce::String formatSxNumber (double value);

void setStringProperty (juce::PropertySet& set, const juce::String& key, const juce::String& value);
void setIntProperty (juce::PropertySet& set, const juce::String& key, int value);
void setFloatProperty (juce::PropertySet& set, const juce::String& key, float value);
void setBoolProperty (juce::PropertySet& set, const juce::String& key, bool value);

/** Stores the red, green, blue and alpha bytes of a packed colour word under
    key + ".r", ".g", ".b" and ".a". */
void setColourProperty (juce::PropertySet& set, const juce::String& key, juce::uint32 colour);

/** The packed colour stored by setColourProperty; each missing channel takes the
    default's byte, each stored integer is cut to its low byte. */
juce::uint32 getColourProperty (const juce::PropertySet& set, const juce::String& key, juce::uint32 defaultColour);
