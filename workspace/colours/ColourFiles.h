#pragma once

#include "core/SxPropertyValues.h"

#include <juce_core/juce_core.h>

#include <vector>

/** The colour-list file forms shared by the colour history and the palettes.
    Everything read here comes from outside: sizes are checked before parsing
    and the XML goes through SafeXml. Everything written goes to a temporary
    file in the target folder that is then renamed over the target. */

/** Writes "totalColors" and, per colour i, "ColorRed<i>", "ColorGreen<i>",
    "ColorBlue<i>", "ColorAlpha<i>" (0 to 255). */
void writeColourList (SxPropertyValues& set, const std::vector<juce::uint32>& colours);

/** The values of a properties file in JUCE's XML form (root "PROPERTIES",
    one "VALUE" element per key with attributes "name" and "val"). */
SxPropertyValues readPropertiesXml (const juce::XmlElement& root);
juce::String writePropertiesXml (const SxPropertyValues& values);

/** Writes text (UTF-8) to a temporary sibling whose name keeps neither the
    target's extension nor any other list's (platform/FileReplace), then
    renames it over target; the folder is created when missing. On failure the
    old file is left as it was and false is returned. */
bool writeTextReplacing (const juce::File& target, const juce::String& text);

/** The same for bytes. */
bool writeBytesReplacing (const juce::File& target, const juce::MemoryBlock& bytes);

//==============================================================================
/** Palette files: "<application data>/ColorPalettes/<name>.cvz" with a JPEG
    thumbnail "<name>.jpg" beside it. */
namespace palettefiles
{
/** Larger files are not palettes: 27 colours take about 3 KB. */
constexpr juce::int64 maximumPaletteFileBytes = 1 << 20;
/** A palette lists at most this many colours; a larger count is read as damage. */
constexpr int maximumColours = 4096;
constexpr int thumbnailSide = 200;
constexpr float thumbnailQuality = 0.8f;

juce::File getFolder();

/** Whether name may become a file name: not empty, no separator or control
    character, not "." or "..", no leading dot. */
bool isAcceptableName (const juce::String& name);

/** The palette file for a name: name + ".cvz", or the name's own extension
    replaced by ".cvz". */
juce::File paletteFileFor (const juce::String& name);
/** The thumbnail beside a palette file: ".cvz" replaced by ".jpg". */
juce::File thumbnailFileFor (const juce::File& paletteFile);

/** The palette file's XML text (declaration "UTF-8", line wrap 60). */
juce::String paletteText (const std::vector<juce::uint32>& colours);
/** Reads a palette: missing "totalColors" gives 27, missing components 255.
    A file that is missing, too large, not well-formed or with an absurd count
    gives an empty list. */
std::vector<juce::uint32> readPalette (const juce::File& file);
/** Parses palette text as readPalette does (the fuzz target's entry). */
std::vector<juce::uint32> parsePaletteText (const juce::String& text);

/** The palette files of the folder, in the order the system lists them. */
std::vector<juce::File> listPaletteFiles();

/** The 200 x 200 JPEG thumbnail of colour swatches. */
juce::MemoryBlock makeThumbnailJpeg (const std::vector<juce::uint32>& colours);

enum class SaveResult { saved, cancelled, refusedName, writeFailed };

/** Saves colours under name. When the palette exists, confirm() decides
    whether it is replaced (false writes nothing). Both files are written
    through temporary files; a failed write leaves the old files. */
SaveResult savePalette (const juce::String& name, const std::vector<juce::uint32>& colours,
                        const std::function<bool()>& confirmOverwrite);
} // namespace palettefiles
