#pragma once

#include <juce_graphics/juce_graphics.h>

constexpr float grainJpegQuality = 0.8f;

/** The "VintageGrain" film grain: grey noise around mid-grey (127 is neutral). */
juce::Image makeGrainTexture();

/** Writes the content container's items as JPEG files into folder, one
    sub-folder per group, plus "items.txt", the packer's manifest
    ("item\t<group>\t<stored name>\t<file>" a line, in container order). */
bool writeContentTextures (const juce::File& folder, juce::String& error);
