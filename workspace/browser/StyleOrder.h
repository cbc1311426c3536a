#pragma once

#include <juce_core/juce_core.h>

/** The order in which the style browser lists styles, and the favourites text
    kept in the settings. */
namespace styleorder
{
/** Natural order of two names, ignoring letter case: digit runs compare by
    their value (so "x2" before "x10", "7" equal to "007"), a digit sorts before
    any other character, other characters by code, and a name that ends first
    sorts first. Negative, zero or positive like a comparator. */
int compareNames (const juce::String& a, const juce::String& b);

/** Sorts by file name with extension, without folder, in natural order. */
void sortFiles (juce::Array<juce::File>& files);

/** The favourites of the settings text "a;b;c;": the trimmed text split at each
    ";", empty pieces and the text after the last ";" left out. A backslash
    takes the next character as it stands (a ";" or leading space in a name,
    or a backslash); lists without one read as they always did. */
juce::StringArray parseFavourites (const juce::String& text);

/** The settings text: every name followed by ";", with the ";" and
    backslashes inside it and a leading space (which the reader's trim would
    drop) escaped by a backslash, so every name a style may carry comes back. */
juce::String formatFavourites (const juce::StringArray& names);
} // namespace styleorder
