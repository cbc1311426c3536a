#pragma once

#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"

#include <juce_core/juce_core.h>

class LayerManager;
class ColorHistoryAddon;

/** Project files: the full-size photograph, its resolution, the layer stack
    with every stroke and setting, and the colour history.

    Current form: the tag "VER2" (the 32-bit little-endian word 0x32524556),
    then the project's property set in its stream form. The photograph is the
    set's compressed image under the prefix "ORIG_IMAGE"; the resolution is
    "doc_WidthDPI" and "doc_HeightDPI" (decimal, 72 when missing).

    Older form, still read: a 32-bit word that is skipped, the property set as
    zero-terminated XML property-list text, then the photograph as an image
    chunk. It carries no resolution.

    Reading checks the whole file before anything is handed back, so a caller
    can keep its document when the read fails. Writing goes through a temporary
    file beside the target that replaces it only once complete. */
namespace projectfiles
{
constexpr juce::uint32 ver2Tag = 0x32524556u; // "VER2" read as a little-endian word
constexpr const char* originalPrefix = "ORIG_IMAGE";
constexpr const char* widthDpiKey = "doc_WidthDPI";
constexpr const char* heightDpiKey = "doc_HeightDPI";
constexpr double defaultDpi = 72.0;
constexpr const char* extensionName = "cvp";

struct Resolution
{
    double horizontal = defaultDpi, vertical = defaultDpi;
};

/** Puts the photograph and the resolution into the set. Fails, storing nothing,
    for a photograph without pixels or wider or taller than its stored form's
    16-bit sides hold. */
juce::Result writeProjectDocument (SxPropertySet& set, const SxImageRgbaBytes& original, Resolution resolution);

/** The whole project set: the stack document, the colour history, then the
    photograph and resolution. */
juce::Result buildProjectSet (SxPropertySet& set, LayerManager& manager, const ColorHistoryAddon& colours,
                              const SxImageRgbaBytes& original, Resolution resolution);

/** Writes the current form; the old file stays as it was when anything fails. */
juce::Result writeProjectFile (const juce::File& file, const SxPropertySet& set);

/** How many project sets buildProjectSet has made in this process (the
    photograph compressed, the stack stored): a save answered before its work
    leaves it as it was. */
juce::int64 projectSetsBuilt() noexcept;

/** buildProjectSet, then writeProjectFile; the temporary file the write fills
    is made first, so a folder that cannot take it is answered before the work. */
juce::Result saveProject (const juce::File& file, LayerManager& manager, const ColorHistoryAddon& colours,
                          const SxImageRgbaBytes& original, Resolution resolution);

struct ProjectContents
{
    /** Fails with a message for the user when the file is not a whole project. */
    juce::Result result = juce::Result::ok();
    /** The stack document and colour history (the photograph's text is taken out). */
    SxPropertySet set;
    SxRef<SxImageRgbaBytes> original;
    /** Only the current form stores a resolution; an older project keeps the open document's. */
    bool hasResolution = false;
    Resolution resolution;
};

/** Reads and checks a project of either form. */
ProjectContents readProjectFile (const juce::File& file);

/** The file a chosen save location becomes: a missing extension gets ".cvp",
    another one (compared case-sensitively) is replaced by it. */
juce::File projectTargetFor (const juce::File& chosen);

/** Whether the path names a project by its extension (case-sensitive). */
bool isProjectPath (const juce::String& path);
} // namespace projectfiles
