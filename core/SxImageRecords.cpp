/*
 * Stores pictures as records (a flag byte, two 16-bit sizes, then the pixels) and reads them back.
 * A property set holds a record compressed and written as text, or the bare pixels beside two size
 * values; a project chunk puts the compressed record behind a tag and a length; a temporary file
 * holds just sizes and pixels. Compressed forms are all read through readRecord, which checks
 * size, compression ratio and budget before it allocates. Budgets may be shared between threads
 * and count down atomically, while a thread-local tally records what each thread has spent.
 */
#include "core/SxImageRecords.h"

#include "core/AppServices.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageMemory.h"
#include "core/SxNumeric.h"
#include "core/SxPropertySet.h"
#include "core/SxPropertyValues.h"
#include "core/imageformats/ImageMetadata.h"

#include <cstring>
#include <limits>
#include <type_traits>

namespace
{
// One flag byte, two for the width and two for the height.
constexpr int recordHeaderSize = 5;
constexpr int propertySetCompression = 9; // documents and projects: small beats fast
constexpr int chunkCompression = 1;       // the project chunk: fast beats small
constexpr int tempStreamBufferSize = 16384;
constexpr int chunkBufferInitialSize = 256;

// zlib cannot expand data by more than about 1032:1, so a record that claims
// more pixels than that cannot be complete; it is refused before allocating.
constexpr juce::int64 maxInflationRatio = 1040;
constexpr juce::int64 inflationSlack = 1024;

// A raw-form size is stored as a 6-significant-digit number text.
constexpr int maxExactRawSide = 999999;

// 'I' sits in the lowest byte, so the little-endian writeInt puts the letters I, M, A, G into the
// stream in that order.
constexpr juce::int32 imagChunkTag = (juce::int32) ('I' | ('M' << 8) | ('A' << 16) | ('G' << 24));

// The compressed and the raw form share this key, and loading does not detect which one was
// written: pass the same raw flag as when saving.
juce::String dataKey (const juce::String& prefix) { return prefix + "_data"; }

// The flag is written as 0, meaning the pixels need no byte swap on reading. Sizes are cast to
// short, so callers must check fitsStoredSize first. A 2 x 1 colour image takes 5 + 8 = 13 bytes.
bool writeRecord (juce::OutputStream& out, const void* pixels, int width, int height, int bytesPerPixel)
{
    return out.writeByte (0)
        && out.writeShort ((short) width)
        && out.writeShort ((short) height)
        && out.write (pixels, (size_t) width * (size_t) height * (size_t) bytesPerPixel);
}

struct RecordHeader
{
    int orderFlag = 0, width = 0, height = 0;
};

// A zero side is kept apart from damage because some layouts read it as a valid empty image.
enum class HeaderResult { ok, zeroSize, bad };

// Reads the flag and sizes; a zero side stops the read as the stored format does.
HeaderResult readRecordHeader (juce::InputStream& in, RecordHeader& header)
{
    juce::uint8 bytes[recordHeaderSize] {};
    // The width is read before the height is asked for, since a record with zero width may end
    // after three bytes; a single five-byte read would call it bad.
    if (in.read (bytes, 3) != 3)
        return HeaderResult::bad;
    header.orderFlag = bytes[0];
    // The cast through int16 keeps the sign: stored bytes FF FF become -1, which the last test
    // rejects, not 65535.
    header.width = (juce::int16) juce::ByteOrder::littleEndianShort (bytes + 1);
    if (header.width == 0)
        return HeaderResult::zeroSize;
    if (in.read (bytes + 3, 2) != 2)
        return HeaderResult::bad;
    header.height = (juce::int16) juce::ByteOrder::littleEndianShort (bytes + 3);
    if (header.height == 0)
        return HeaderResult::zeroSize;
    return header.width > 0 && header.height > 0 ? HeaderResult::ok : HeaderResult::bad;
}

bool plausibleFromCompressed (juce::int64 pixelBytes, juce::int64 compressedBytes)
{
    // A negative compressed size means the length is unknown and passes. 100 compressed bytes
    // allow 100 * 1040 + 1024 = 105024 pixel bytes: a 162 x 162 colour image (104976) passes, 163
    // x 163 (106276) does not.
    return compressedBytes < 0 || pixelBytes <= compressedBytes * maxInflationRatio + inflationSlack;
}

// Nothing here resets the tally, so the cost of one operation is the difference between two
// readings on the same thread.
thread_local storedimagebudget::Spent spentOnThread;

// What a record's inflated bytes are charged to: a read's budget (null: none),
// or one list's charge, which holds the list's own allowance too.
struct RecordCharge
{
    StoredImageBudget* budget = nullptr;
    storedimagebudget::ListCharge* list = nullptr;

    bool take (juce::int64 bytes) const noexcept
    {
        // A list's charge passes the bytes on to the shared budget itself, so it is used instead
        // of the budget, not as well; charging both would count an image twice.
        return list != nullptr ? list->takeInflatedBytes (bytes) : storedimagebudget::takeInflatedBytes (budget, bytes);
    }
};

template <class ImageType>
constexpr int bytesPerPixelOf = std::is_same_v<ImageType, SxImageRgbaBytes> ? 4 : 1;

// Reads the pixels of a record whose header was read; null unless every byte is there.
template <class ImageType>
SxRef<ImageType> readRecordPixels (juce::InputStream& in, const RecordHeader& header, juce::int64 compressedBytes,
                                   const RecordCharge& charge)
{
    // Stored pictures come from the image files, so the image readers' pixel cap holds
    // here too: a 16-bit header may claim 32767 x 32767, four times more (4 GB).
    const auto bytes = sximage::checkedByteCount (header.width, header.height, bytesPerPixelOf<ImageType>);
    // The charge comes last because it is the only check that uses something up: an image refused
    // by an earlier test costs no budget. Bytes once taken are not given back if the allocation or
    // the read then fails.
    if (bytes <= 0 || ! imagemetadata::isAcceptableSize (header.width, header.height)
        || ! plausibleFromCompressed (bytes, compressedBytes)
        || ! charge.take (bytes))
        return {};

    auto image = makeSxRef<ImageType> (header.width, header.height);
    if (! image->hasPixels())
        return {};
    const bool complete = sximage::readFully (in, image->pixels, bytes);
    // The full size is tallied even when the stream ended early; the image count below rises only
    // for complete pictures.
    spentOnThread.inflatedBytes += bytes;
    if (! complete)
        return {};
    ++spentOnThread.images;

    // A non-zero flag means the four bytes of each pixel are stored in reverse: 0x11223344 becomes
    // 0x44332211. Alpha images have one byte per pixel and ignore the flag.
    if constexpr (std::is_same_v<ImageType, SxImageRgbaBytes>)
        if (header.orderFlag != 0)
            for (size_t i = 0, n = (size_t) image->width * (size_t) image->height; i < n; ++i)
                image->pixels[i] = juce::ByteOrder::swap (image->pixels[i]);
    return image;
}

// A whole record; a zero side gives an empty image or null as the caller's layout says.
template <class ImageType>
SxRef<ImageType> readRecord (juce::InputStream& in, juce::int64 compressedBytes, bool zeroSizeGivesEmptyImage,
                             const RecordCharge& charge)
{
    RecordHeader header;
    switch (readRecordHeader (in, header))
    {
        // Property sets and the bare older stream ask for an empty image here, the tagged chunk
        // for null.
        case HeaderResult::zeroSize: return zeroSizeGivesEmptyImage ? makeSxRef<ImageType>() : SxRef<ImageType>();
        case HeaderResult::bad:      return {};
        case HeaderResult::ok:       break;
    }
    return readRecordPixels<ImageType> (in, header, compressedBytes, charge);
}

bool compressRecordToText (SxPropertyValues& set, const juce::String& prefix,
                           const void* pixels, int width, int height, int bytesPerPixel,
                           int compressionLevel = propertySetCompression)
{
    if (pixels == nullptr || ! sximage::fitsStoredSize (width, height))
        return false;

    juce::MemoryOutputStream compressed;
    {
        // The inner scope finishes the compressor before its output is used; without that the end
        // of the zlib data could still be missing.
        juce::GZIPCompressorOutputStream zipper (compressed, compressionLevel);
        if (! writeRecord (zipper, pixels, width, height, bytesPerPixel))
            return false;
        zipper.flush();
    }
    setStringProperty (set, dataKey (prefix), sxrecords::encodeMemoryBlockText (compressed.getData(), compressed.getDataSize()));
    return true;
}

// Unlike the compressed form, an image without pixels is stored too, as its sizes and an empty
// block. The size check comes before the first property is set, so a refusal leaves the set as it
// was.
bool saveRawToText (SxPropertyValues& set, const juce::String& prefix, const void* pixels, int width, int height, int bytesPerPixel)
{
    if (width > maxExactRawSide || height > maxExactRawSide)
        return false;
    setFloatProperty (set, prefix + "_width", (float) width);
    setFloatProperty (set, prefix + "_height", (float) height);
    setStringProperty (set, dataKey (prefix),
                       sxrecords::encodeMemoryBlockText (pixels, pixels == nullptr ? 0 : (size_t) width * (size_t) height * (size_t) bytesPerPixel));
    return true;
}

// The raw form's sizes and decoded bytes; an image of that size is filled from
// as many bytes as there are (missing bytes stay 0).
struct RawForm
{
    int width = 0, height = 0;
    juce::MemoryBlock data;
};

RawForm readRawForm (const SxPropertyValues& set, const juce::String& prefix)
{
    RawForm raw;
    raw.width = sxTruncate (set.getDoubleValue (prefix + "_width"));
    raw.height = sxTruncate (set.getDoubleValue (prefix + "_height"));
    // Text that cannot be decoded counts as no bytes at all, so the stored sizes still decide the
    // image that is made.
    if (! sxrecords::decodeMemoryBlockText (set.getValue (dataKey (prefix)), raw.data))
        raw.data.reset();
    return raw;
}

// Surplus data is ignored. The capacity must not be negative when pixels is set, as the cast to
// size_t would turn it into a huge count.
void copyRawBytes (void* pixels, juce::int64 capacity, const juce::MemoryBlock& data)
{
    if (pixels != nullptr)
        std::memcpy (pixels, data.getData(), (size_t) juce::jmin<juce::int64> (capacity, (juce::int64) data.getSize()));
}

int base64Value (juce::juce_wchar c)
{
    // The inverse of JUCE's table ".ABC...Zabc...z0123456789+"; other characters
    // decode as 0, as JUCE's own decoder treats them.
    if (c == '.') return 0;
    if (c >= 'A' && c <= 'Z') return 1 + (int) (c - 'A');
    if (c >= 'a' && c <= 'z') return 27 + (int) (c - 'a');
    if (c >= '0' && c <= '9') return 53 + (int) (c - '0');
    if (c == '+') return 63;
    // Distinct from the 0 of '.', though the decoder maps both to six zero bits.
    return -1;
}
} // namespace

//==============================================================================
StoredImageBudget::StoredImageBudget (int setImages, juce::int64 inflatedBytes) noexcept
    : setImagesLeft (juce::jmax (0, setImages)), bytesLeft (juce::jmax<juce::int64> (0, inflatedBytes))
{
}

// A failed exchange reloads left, so the test for zero runs again on the fresh value. A plain
// check followed by a decrement would let two threads both take the last image.
bool StoredImageBudget::takeSetImage() noexcept
{
    auto left = setImagesLeft.load();
    do
        if (left <= 0)
            return false;
    while (! setImagesLeft.compare_exchange_weak (left, left - 1));
    return true;
}

// All or nothing: with 100 bytes left, a request for 120 is refused and takes nothing, and a later
// one for 80 still succeeds.
bool StoredImageBudget::takeInflatedBytes (juce::int64 bytes) noexcept
{
    // Subtracting a negative amount would enlarge the budget.
    if (bytes < 0)
        return false;
    auto left = bytesLeft.load();
    do
        if (left < bytes)
            return false;
    while (! bytesLeft.compare_exchange_weak (left, left - bytes));
    return true;
}

std::shared_ptr<StoredImageBudget> storedimagebudget::forFile (FileKind kind)
{
    const auto limits = ReadLimits::forFile (kind);
    return std::make_shared<StoredImageBudget> (limits.storedImages, limits.storedImageBytes);
}

// Without a budget no running total is kept, so the limit holds for each record alone and not for
// their sum.
bool storedimagebudget::takeInflatedBytes (StoredImageBudget* budget, juce::int64 bytes) noexcept
{
    // Outside every file's budget a record gets the smallest: a thumbnail's.
    if (budget == nullptr)
        return bytes >= 0 && bytes <= thumbnailBytes;
    return budget->takeInflatedBytes (bytes);
}

bool storedimagebudget::ListCharge::takeInflatedBytes (juce::int64 bytes) noexcept
{
    // The list's own allowance is checked first: it is this read's alone, so
    // nothing is taken from the shared budget for an image the list refuses.
    if (bytes < 0 || bytes > listBytesLeft || ! storedimagebudget::takeInflatedBytes (budget, bytes))
        return false;
    // Reached only once the shared budget has agreed, so a refusal there leaves the list's
    // allowance whole.
    listBytesLeft -= bytes;
    return true;
}

storedimagebudget::Spent storedimagebudget::spentOnThisThread() noexcept
{
    return spentOnThread;
}

//==============================================================================
namespace sxrecords
{
// JUCE's form, not standard base64: the byte count in decimal, a dot, then the characters.
juce::String encodeMemoryBlockText (const void* data, size_t numBytes)
{
    return juce::MemoryBlock (data, numBytes).toBase64Encoding();
}

// Each character gives six bits, lowest first, filling each byte from its lowest bit. In "1.AA"
// both characters have the value 1, which sets bits 0 and 6, so the single byte is 65.
bool decodeMemoryBlockText (const juce::String& text, juce::MemoryBlock& result)
{
    const int dot = text.indexOfChar ('.');
    if (dot < 0)
        return false;

    const auto declared = text.substring (0, dot).getLargeIntValue();
    const auto characters = (juce::int64) (text.length() - dot - 1);
    // Checked before allocating, so a short text cannot ask for a large block. Bounding the count
    // by the characters first also keeps declared * 8 from overflowing. Eight characters carry 6
    // bytes; the slack of 8 bits accepts a claim of 7.
    if (declared < 0 || declared > characters || declared * 8 > characters * 6 + 8)
        return false;

    // The loop only sets bits, so the block must start out zeroed. setSize clears just the bytes
    // it adds: pass in an empty block.
    result.setSize ((size_t) declared, true);
    auto* out = static_cast<juce::uint8*> (result.getData());
    juce::int64 bit = 0;
    const juce::int64 totalBits = declared * 8;

    // Stepping a character pointer avoids indexing the string, which would walk its UTF-8 text
    // from the start for every character.
    for (auto p = text.getCharPointer() + (dot + 1); ! p.isEmpty() && bit < totalBits;)
    {
        const auto c = p.getAndAdvance();
        // JUCE skips characters below '+' or beyond its table and decodes the rest.
        if (c < '+' || c > 'z')
            continue;
        // A character inside the range but not in the table, such as '/', still uses up six bits,
        // unlike the skipped ones above.
        const int value = juce::jmax (0, base64Value (c));
        for (int i = 0; i < 6 && bit < totalBits; ++i, ++bit)
            if ((value >> i) & 1)
                out[bit >> 3] = (juce::uint8) (out[bit >> 3] | (1 << (bit & 7)));
    }
    // Also true when skipped characters left too few bits; the bytes not reached stay 0.
    return true;
}
} // namespace sxrecords

//==============================================================================
namespace
{
template <class ImageType>
SxRef<ImageType> loadImageFromSet (const SxPropertyValues& set, const juce::String& prefix, bool raw, const RecordCharge& charge)
{
    constexpr int bytesPerPixel = bytesPerPixelOf<ImageType>;
    if (raw)
    {
        const auto form = readRawForm (set, prefix);
        // A size that is not allowed is not charged and goes on to the image's constructor, so a
        // raw load returns null only when the budget refuses.
        if (const auto bytes = sximage::checkedByteCount (form.width, form.height, bytesPerPixel);
            bytes > 0 && ! charge.take (bytes))
            return {};
        auto image = makeSxRef<ImageType> (form.width, form.height);
        // Taken from the image and not from the stored sizes, so the copy is bounded by what the
        // image really has.
        const auto held = sximage::checkedByteCount (image->width, image->height, bytesPerPixel);
        copyRawBytes (image->pixels, held, form.data);
        spentOnThread.inflatedBytes += juce::jmax<juce::int64> (0, held);
        ++spentOnThread.images;
        return image;
    }

    const auto text = set.getValue (dataKey (prefix));
    juce::MemoryBlock compressed;
    if (text.isEmpty() || ! sxrecords::decodeMemoryBlockText (text, compressed))
        return {};

    // The stream reads the block in place without copying it, so compressed must outlive source,
    // and source the decompressor.
    juce::MemoryInputStream source (compressed, false);
    juce::GZIPDecompressorInputStream in (source);
    return readRecord<ImageType> (in, (juce::int64) compressed.getSize(), true, charge);
}

// A set read from a file carries that file's budget; pairs kept any other way carry none.
RecordCharge chargeOf (const SxPropertyValues& set)
{
    // The pointer does not own the budget, so the set must keep it alive until the load ends.
    return { storedImageBudgetOf (set).get(), nullptr };
}
} // namespace

// Pass the same charge for every image of a list: its allowance shrinks from call to call.
SxRef<SxImageRgbaBytes> storedimagebudget::loadListImage (const SxPropertyValues& set, const juce::String& prefix, ListCharge& charge)
{
    return loadImageFromSet<SxImageRgbaBytes> (set, prefix, false, { charge.budget, &charge });
}

SxRef<SxImageAlphaByte> storedimagebudget::loadListAlphaImage (const SxPropertyValues& set, const juce::String& prefix, ListCharge& charge)
{
    return loadImageFromSet<SxImageAlphaByte> (set, prefix, false, { charge.budget, &charge });
}

bool SxImageRgbaBytes::saveToPropertySet (SxPropertyValues& set, const juce::String& prefix, bool raw) const
{
    if (raw)
        return saveRawToText (set, prefix, pixels, width, height, 4);
    return compressRecordToText (set, prefix, pixels, width, height, 4);
}

bool saveCompressedToPropertySet (const SxImageRgbaBytes& image, SxPropertyValues& set, const juce::String& prefix,
                                  int compressionLevel)
{
    // Level 0 becomes 1 and 12 becomes 9. Reading does not depend on the level used.
    return compressRecordToText (set, prefix, image.pixels, image.width, image.height, 4,
                                 juce::jlimit (1, 9, compressionLevel));
}

SxRef<SxImageRgbaBytes> SxImageRgbaBytes::loadFromPropertySet (const SxPropertyValues& set, const juce::String& prefix, bool raw)
{
    return loadImageFromSet<SxImageRgbaBytes> (set, prefix, raw, chargeOf (set));
}

bool SxImageAlphaByte::saveToPropertySet (SxPropertyValues& set, const juce::String& prefix, bool raw) const
{
    if (raw)
        return saveRawToText (set, prefix, pixels, width, height, 1);
    return compressRecordToText (set, prefix, pixels, width, height, 1);
}

SxRef<SxImageAlphaByte> SxImageAlphaByte::loadFromPropertySet (const SxPropertyValues& set, const juce::String& prefix, bool raw)
{
    return loadImageFromSet<SxImageAlphaByte> (set, prefix, raw, chargeOf (set));
}

//==============================================================================
bool writeImageChunk (const SxImageRgbaBytes& image, juce::OutputStream& out)
{
    if (image.pixels == nullptr || ! sximage::fitsStoredSize (image.width, image.height))
        return false;

    juce::MemoryOutputStream compressed (chunkBufferInitialSize);
    {
        juce::GZIPCompressorOutputStream zipper (compressed, chunkCompression);
        if (! writeRecord (zipper, image.pixels, image.width, image.height, 4))
            return false;
        zipper.flush();
    }

    // The length field is a signed 32-bit number; anything longer would read back as negative. The
    // record is compressed in memory first because its length precedes it, and so a refusal up to
    // here writes nothing to the stream.
    if (compressed.getDataSize() > (size_t) std::numeric_limits<juce::int32>::max())
        return false;

    return out.writeInt (imagChunkTag)
        && out.writeInt ((int) compressed.getDataSize())
        && out.write (compressed.getData(), compressed.getDataSize());
}

SxRef<SxImageRgbaBytes> readImageChunk (juce::InputStream& in, StoredImageBudget* budget)
{
    const RecordCharge charge { budget, nullptr };
    // Kept so that the older form, which has no tag, can be read again from its first byte.
    const auto start = in.getPosition();
    juce::uint8 tagBytes[4] {};
    if (in.read (tagBytes, 4) != 4)
        return {};

    if ((juce::int32) juce::ByteOrder::littleEndianInt (tagBytes) == imagChunkTag)
    {
        juce::uint8 lengthBytes[4] {};
        if (in.read (lengthBytes, 4) != 4)
            return {};
        const auto length = (juce::int64) (juce::int32) juce::ByteOrder::littleEndianInt (lengthBytes);
        const auto remaining = in.getNumBytesRemaining();
        // A negative remaining count means the stream does not know its length; the read below
        // then finds out whether the bytes are there.
        if (length <= 0 || (remaining >= 0 && length > remaining))
            return {};

        juce::MemoryBlock compressed;
        if (in.readIntoMemoryBlock (compressed, (ssize_t) length) != (size_t) length)
            return {};

        juce::MemoryInputStream source (compressed, false);
        juce::GZIPDecompressorInputStream unzipper (source);
        return readRecord<SxImageRgbaBytes> (unzipper, length, false, charge);
    }

    // The still older form: a bare zlib record straight from the stream.
    if (! in.setPosition (start))
        return {};
    // This form stores no compressed length, so everything left in the stream serves as the upper
    // bound for the ratio check. The decompressor reads ahead in blocks: do not rely on the
    // stream's position afterwards.
    juce::GZIPDecompressorInputStream unzipper (in);
    return readRecord<SxImageRgbaBytes> (unzipper, in.getNumBytesRemaining(), true, charge);
}

//==============================================================================
juce::File getTempImageFile (const juce::String& fileName)
{
    return AppServices::get().getAppDataFolder().getChildFile (fileName);
}

void deleteTempImageFile (const juce::String& fileName)
{
    getTempImageFile (fileName).deleteFile();
}

namespace sxrecords
{
bool writeRawImageFile (const juce::File& file, const SxImageRgbaBytes& image)
{
    // The sizes are signed 16-bit: larger images are refused, not truncated.
    if (image.pixels == nullptr || ! sximage::fitsStoredSize (image.width, image.height))
        return false;

    // FileOutputStream appends to an existing file, so old contents would stay in front of the new
    // sizes.
    file.deleteFile();
    bool written = false;
    {
        juce::FileOutputStream out (file, tempStreamBufferSize);
        written = out.openedOk()
               && out.writeShort ((short) image.width)
               && out.writeShort ((short) image.height)
               && out.write (image.pixels, (size_t) image.width * (size_t) image.height * 4);
        // Buffered bytes may fail only when they reach the disk, so the status is asked for after
        // the flush.
        out.flush();
        written = written && out.getStatus().wasOk();
    }
    // The stream is closed by now, which some systems require before a file can be deleted. No
    // partial file is left for a later load.
    if (! written)
        file.deleteFile();
    return written;
}

// Width and height stay 0 unless the whole picture was read, so they match the returned block even
// on failure.
sximage::PixelBlock<juce::uint32> readRawImageFile (const juce::File& file, int& width, int& height)
{
    width = height = 0;
    juce::FileInputStream in (file);
    juce::uint8 sizeBytes[4] {};
    if (! in.openedOk() || in.read (sizeBytes, 4) != 4)
        return {};

    const int w = (juce::int16) juce::ByteOrder::littleEndianShort (sizeBytes);
    const int h = (juce::int16) juce::ByteOrder::littleEndianShort (sizeBytes + 2);
    const auto bytes = sximage::checkedByteCount (w, h, 4);
    // A file shorter than its sizes claim is refused before allocating: 100 x 50 needs 20000 bytes
    // after the four size bytes. Extra bytes at the end are accepted.
    if (bytes <= 0 || in.getNumBytesRemaining() < bytes)
        return {};

    // Zeroing would be wasted work: either readFully fills every byte or the block is freed unseen
    // on the early return.
    sximage::PixelBlock<juce::uint32> block (static_cast<juce::uint32*> (sximage::allocateUninitialised (bytes)));
    if (block == nullptr || ! sximage::readFully (in, block.get(), bytes))
        return {};
    width = w;
    height = h;
    return block;
}
} // namespace sxrecords

bool SxImageRgbaBytes::saveToTempFile (const juce::String& fileName) const
{
    return sxrecords::writeRawImageFile (getTempImageFile (fileName), *this);
}

bool SxImageRgbaBytes::loadFromTempFile (const juce::String& fileName, bool deleteAfter)
{
    // The old pixels go before the file is opened, so a failed load leaves an empty image and not
    // the previous picture.
    freeOwnedPixels();
    ownsPixels = true;
    name = {};
    swappedOut = false;
    width = height = 0;

    const auto file = getTempImageFile (fileName);
    int w = 0, h = 0;
    auto block = sxrecords::readRawImageFile (file, w, h);
    if (block == nullptr)
        return false;

    // release hands the block over to the image, which now has to free it; ownsPixels was set to
    // true above for this.
    pixels = block.release();
    width = w;
    height = h;
    // Reached only after a successful load, so a file that could not be read stays in place even
    // with deleteAfter.
    if (deleteAfter)
        file.deleteFile();
    return true;
}
