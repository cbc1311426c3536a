#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

/** JPEG fixtures made at test time by ImageMagick and exiftool (installed by
    scripts/setup.sh for test builds), and exiftool's reading of a file, so the EXIF
    writer is checked against tools that share no code with it. */
namespace exiftool
{
/** Runs a program (no shell) and returns its standard output; false when it
    could not start or ended with a non-zero status. */
bool run (const juce::StringArray& arguments, juce::MemoryBlock& output);

/** A `width` × `height` JPEG of a colour gradient, made by ImageMagick. */
bool makeJpeg (const juce::File& file, int width, int height, const juce::String& colours = "red-blue");

/** Writes tags into a file with exiftool: each argument "-Group:Tag=value" (numbers, not names). */
bool writeTags (const juce::File& file, const juce::StringArray& assignments);

/** The named tags as exiftool reads them (numbers, not names): tag → value. */
std::map<juce::String, juce::String> readTags (const juce::File& file, const juce::StringArray& tags);

/** The bytes of a binary tag (such as ThumbnailImage). */
juce::MemoryBlock readBinaryTag (const juce::File& file, const juce::String& tag);

/** The bytes of a JPEG from its start-of-scan marker to its end: the image data. */
juce::MemoryBlock scanData (const juce::MemoryBlock& jpeg);

/** The marker codes of a JPEG's sections before its start of scan, in order. */
std::vector<int> markers (const juce::MemoryBlock& jpeg);
} // namespace exiftool
