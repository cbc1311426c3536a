#pragma once

#include <juce_core/juce_core.h>

/** Decodes memory-block text ("<size>.<six bits a character>"). Unlike the
    framework's decoder on its own, a size that is negative or larger than the
    text can carry is refused instead of being allocated. */
bool decodeBlockText (const juce::String& text, juce::MemoryBlock& block);
