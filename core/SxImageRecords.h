#pragma once

#include "core/ImageFileLoading.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageMemory.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertyValues.h"
#include "core/imageformats/ReadLimits.h"

#include <atomic>
#include <memory>

/* Byte layouts through which images leave memory.

   Compressed record (inside property sets and the project's "IMAG" chunk),
   before zlib compression:
     offset 0  1 byte   order flag (writers write 0; readers byte-reverse each
                        RGBA word when it is not 0)
     offset 1  int16 LE width  (signed: 1..32767)
     offset 3  int16 LE height (signed: 1..32767)
     offset 5  the pixels as in memory, 4 (RGBA) or 1 (alpha) bytes each.
   In a property set it is compressed at level 9 and stored as JUCE's
   memory-block text; an "IMAG" chunk is the tag, an int32 LE byte count and
   one level-1 zlib stream.

   Temporary image files (<app folder>/<name>): int16 LE width, int16 LE
   height, then the RGBA pixels as in memory. */

/** What one read of a file may restore of the images it stores (images a
    property list carries, records under a key, "IMAG" chunks): its images
    together inflate to at most its bytes, and the lists read out of it take at
    most its number of images between them. The reader makes one from its kind of
    file (storedimagebudget::forFile) and hands it to the read; the set read keeps
    a share of it, as do the set's copies and the child sets read out of it
    (getChildSetProperty), so whatever else is read meanwhile on the same thread,
    each file's images keep to its own budget. A read handed none gets the
    smallest: a list restores none of its images and a record a thumbnail's
    bytes at most. Reads that share one from several threads draw on it safely. */
class StoredImageBudget
{
public:
    StoredImageBudget (int setImages, juce::int64 inflatedBytes) noexcept;

    /** Counts one image a property list is about to restore; false, counting
        nothing, when none is left. */
    bool takeSetImage() noexcept;
    /** Counts the bytes a record is about to inflate to; false, counting
        nothing, when they would run past what is left. */
    bool takeInflatedBytes (juce::int64 bytes) noexcept;

    static constexpr int anyNumberOfImages = 0x7fffffff;

private:
    std::atomic<int> setImagesLeft;
    std::atomic<juce::int64> bytesLeft;

    JUCE_DECLARE_NON_COPYABLE (StoredImageBudget)
};

/** The one place that decides how much a file may restore of what it stores:
    its kind, then its budget. Styles, palettes, stroke point lists and the
    hand-over's recorded settings are read for their settings and get the
    smallest budget; a project holds one photograph. None of them uses an
    image a property list carries. */
namespace storedimagebudget
{
using FileKind = ::FileKind;

/** The budget one read of such a file keeps to, from its kind's read limits. */
[[nodiscard]] std::shared_ptr<StoredImageBudget> forFile (FileKind kind);

/** Takes the bytes from the budget, or with none (null) allows a thumbnail's
    bytes a record. */
bool takeInflatedBytes (StoredImageBudget* budget, juce::int64 bytes) noexcept;

/** Where the images of one property list are charged: the read's budget (null:
    none) and what is left of the list's own allowance, one picture, which every
    image of the list reduces too. */
struct ListCharge
{
    StoredImageBudget* budget = nullptr;
    juce::int64 listBytesLeft = 0;

    bool takeInflatedBytes (juce::int64 bytes) noexcept;
};

/** loadFromPropertySet's compressed form for an image a list carries, its bytes
    charged to the list. */
SxRef<SxImageRgbaBytes> loadListImage (const SxPropertyValues& set, const juce::String& prefix, ListCharge& charge);
SxRef<SxImageAlphaByte> loadListAlphaImage (const SxPropertyValues& set, const juce::String& prefix, ListCharge& charge);

/** What the stored-image readers of this thread have restored since it
    started: images made from records (a list's, under a key, a chunk), and
    the bytes inflated for them (tests weigh these against the input's size). */
struct Spent
{
    juce::int64 images = 0;
    juce::int64 inflatedBytes = 0;
};
Spent spentOnThisThread() noexcept;
} // namespace storedimagebudget

/** SxImageRgbaBytes::saveToPropertySet's compressed form at a zlib level of 1
    (fast) to 9 (small, what saveToPropertySet uses); every level reads back
    through loadFromPropertySet. */
bool saveCompressedToPropertySet (const SxImageRgbaBytes& image, SxPropertyValues& set, const juce::String& prefix,
                                  int compressionLevel);

/** Writes an "IMAG" chunk; false (after writing nothing) for an image without
    pixels or too large for the 16-bit sizes, or when a write failed. */
bool writeImageChunk (const SxImageRgbaBytes& image, juce::OutputStream& out);

/** Reads an "IMAG" chunk, or the older untagged zlib record, its bytes taken from
    the read's budget (null: the smallest). Null for anything inconsistent (a
    declared length, size or pixel count that the data does not hold) or past the budget. */
SxRef<SxImageRgbaBytes> readImageChunk (juce::InputStream& in, StoredImageBudget* budget);

/** The file of that name in the application's folder. */
juce::File getTempImageFile (const juce::String& fileName);

void deleteTempImageFile (const juce::String& fileName);

namespace sxrecords
{
/** JUCE's memory-block text: the byte count, ".", then six bits a character. */
juce::String encodeMemoryBlockText (const void* data, size_t numBytes);

/** Decodes memory-block text; false for text without a "." or whose byte count
    is negative or larger than its characters can carry (JUCE would allocate it). */
bool decodeMemoryBlockText (const juce::String& text, juce::MemoryBlock& result);

/** Writes the raw image file layout (swap and temporary files). False, with the
    file removed, when the image has no pixels, does not fit the 16-bit sizes or
    a write failed. */
bool writeRawImageFile (const juce::File& file, const SxImageRgbaBytes& image);

/** Reads the raw image file layout: the pixels and their size, or null when the
    file is missing, a size is not positive, or the pixels are not all there. */
sximage::PixelBlock<juce::uint32> readRawImageFile (const juce::File& file, int& width, int& height);
} // namespace sxrecords
