#pragma once

#include "core/SxPropertySet.h"

#include <juce_core/juce_core.h>

/** Reading style files: the stack of layers that the style browser applies with
    one click. Styles come from the user's folders, so every file is untrusted:
    a file that is cut short, empty, of a newer format or not a style at all
    yields no set and a message saying why, never part of a set.

    Forms, told apart by the first 32-bit little-endian word:
    - "VER3": two words (thumbnail offset and length), the property set's stream
      form, then the JPEG thumbnail at the stored offset;
    - "VER2": the stream form directly after the tag;
    - anything else: the XML property list (effect styles only).
*/
namespace stylefiles
{
/** An effect style replaces the whole stack; a layer style adds its layers. */
enum class StyleKind { effect = 0, layer = 1 };

constexpr juce::uint32 ver2Tag = 0x32524556u;   // "VER2" read as a little-endian word
constexpr juce::uint32 ver3Tag = 0x33524556u;   // "VER3"
/** Tag word plus the two thumbnail words of the current form. */
constexpr int ver3HeaderSize = 12;

/** Both binary tags in one comparison: the word minus the "VER2" word, with
    the bit that tells "2" from "3" masked off, is zero. */
constexpr bool isBinaryTag (juce::uint32 word) noexcept
{
    return ((word - ver2Tag) & ~0x01000000u) == 0;
}

/** A layer style: extension ".prel" (any case) or kept in a folder named "Layer_Presets". */
bool isLayerStyleFile (const juce::File& file);

struct ReadResult
{
    /** True only with a complete, non-empty set. */
    bool ok = false;
    StyleKind kind = StyleKind::effect;
    SxPropertySet set;
    /** Why nothing was read (empty when ok). */
    juce::String error;
};

/** Reads a style file: the kind from its name and folder, the set from its content. */
ReadResult readStyleFile (const juce::File& file);

/** The byte range of a "VER3" file's embedded JPEG: begins past the header,
    inside the file; the stored length is trusted only as far as the file goes.
    False for every other form or a header that points outside the file. */
bool findEmbeddedThumbnail (juce::InputStream& in, juce::int64& offset, juce::int64& length);
} // namespace stylefiles
