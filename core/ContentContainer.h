#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

/* The content container: one read-only file beside the application holding
   named groups of pictures (overlays, papers, thumbnails) and their option
   text. Its layout is described in ContentContainerWriter.h.

   The index is loaded on the first call that finds it empty, under a lock; a
   load that finds nothing (no file yet, no index) leaves it empty so that the
   next call looks again. Once loaded the index is only read, so item reads
   may come from any thread. Every offset, size and count in the index is
   checked against the file: an item that does not lie wholly inside it is
   absent. Group names, item names and option keys compare case-sensitively. */

/** The one-byte key that scrambles item bytes in containers of version 1 and later. */
constexpr juce::uint8 contentScrambleKey = 0xA7;

/** Combines every byte with the key by exclusive-or (its own inverse). */
void xorBytes (juce::uint8 key, void* block, size_t length) noexcept;

/** The container file looked for: <folder>/<compact app name>.bin, the folder
    being the running executable's unless setContentContainerFolder chose one. */
juce::File getContentContainerFile();

/** Points the reader at another folder (installed builds, tests) and forgets the
    loaded index; a default File restores the executable's folder. */
void setContentContainerFolder (const juce::File& folder);

/** Loads the index (normally done by the first call that needs it). True when it holds any group. */
bool loadContentIndex();

/** The "binaryFileVersion" of the loaded index (0 when absent or not loaded). */
int getContentFileVersion();

/** Reads an item's bytes (descrambled). False, leaving the outputs alone, when the
    item is absent or cannot be read whole. */
bool readContentItem (const juce::String& group, const juce::String& name, juce::HeapBlock<char>& bytes, int& size);

/** Replaces the block's contents with the item's bytes; leaves it alone when absent. */
bool readContentItemBlock (const juce::String& group, const juce::String& name, juce::MemoryBlock& block);

/** The item count of the first group of that name (0 when none). */
int getContentItemCount (const juce::String& group);

/** The item names of every group of that name, in order; without extensions the
    names are reduced to their bare file names. */
juce::StringArray getContentItemNames (const juce::String& group, bool withExtension);

/** The option value following the key in the group's option text ("" when none). */
juce::String getContentOption (const juce::String& group, const juce::String& key);

/** The item decoded as a picture; a null image when absent or undecodable. */
juce::Image loadContentImage (const juce::String& group, const juce::String& name);

/** The item as a new colour image (count 1, the caller's); null when absent. */
SxRef<SxImageRgbaBytes> loadContentRgbaImage (const juce::String& group, const juce::String& name);

/** The item as a new grey image, each pixel (R + G + B) / 3; null when absent. */
SxRef<SxImageAlphaByte> loadContentAlphaImage (const juce::String& group, const juce::String& name);

/** The same images kept in process-wide caches keyed by group + name. The caches
    own them: callers neither release nor keep them. Safe from several threads. */
SxImageRgbaBytes* getCachedContentRgbaImage (const juce::String& group, const juce::String& name);
SxImageAlphaByte* getCachedContentAlphaImage (const juce::String& group, const juce::String& name);

/** The file name without folder part and extension ("a\\b\\c.d.png" gives "c.d"). */
juce::String contentBareName (const juce::String& storedName);
