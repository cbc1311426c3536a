#include "core/imageformats/TiffFileReader.h"
#include "core/imageformats/TiffSupport.h"
#include "core/imageformats/ImageMetadata.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>

namespace
{
// libtiff's RGBA words are r, g, b, a in memory; ours are a, r, g, b. Colours
// from that reader come premultiplied by alpha.
inline juce::uint32 toSxPixel (uint32_t word, bool premultiplied) noexcept
{
    const uint32_t a = TIFFGetA (word);
    uint32_t r = TIFFGetR (word), g = TIFFGetG (word), b = TIFFGetB (word);
    if (premultiplied)
    {
        if (a == 0)
            r = g = b = 0;
        else if (a < 255)
        {
            r = juce::jmin (255u, (r * 255u + a / 2) / a);
            g = juce::jmin (255u, (g * 255u + a / 2) / a);
            b = juce::jmin (255u, (b * 255u + a / 2) / a);
        }
    }
    return a | r << 8 | g << 16 | b << 24;
}

/** Four 8-bit samples, red, green, blue and straight alpha, in rows from the top:
    ours (ExtraSamples "unassociated", or no ExtraSamples tag as we once wrote). */
bool holdsStraightRgbaRows (TIFF* tiff)
{
    uint16_t samples = 0, bits = 0, planar = 0, orientation = 0, photometric = 0, extraCount = 0;
    uint16_t* extraTypes = nullptr;
    TIFFGetFieldDefaulted (tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted (tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted (tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted (tiff, TIFFTAG_ORIENTATION, &orientation);
    if (TIFFGetField (tiff, TIFFTAG_PHOTOMETRIC, &photometric) == 0)
        return false;
    if (samples != 4 || bits != 8 || planar != PLANARCONFIG_CONTIG || orientation != ORIENTATION_TOPLEFT
        || photometric != PHOTOMETRIC_RGB || TIFFIsTiled (tiff))
        return false;
    if (TIFFGetField (tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) == 0)
        return true;
    return extraCount == 1 && extraTypes != nullptr && extraTypes[0] == EXTRASAMPLE_UNASSALPHA;
}

bool readStraightRgbaRows (TIFF* tiff, SxImageRgbaBytes& image, TiffReadCost& cost)
{
    const auto scanlineBytes = TIFFScanlineSize64 (tiff);
    if (scanlineBytes != (uint64_t) image.width * 4)
        return false;
    for (int y = 0; y < image.height; ++y)
    {
        auto* row = image.getLine (y);
        if (TIFFReadScanline (tiff, row, (uint32_t) y, 0) < 0)
            return false;
        cost.bytesDecoded += (int64_t) scanlineBytes;
        // The file's r, g, b, a become our a, r, g, b, in place.
        for (int x = 0; x < image.width; ++x, row += 4)
        {
            const auto a = row[3];
            row[3] = row[2];
            row[2] = row[1];
            row[1] = row[0];
            row[0] = a;
        }
    }
    return true;
}

/** How many times its stored size a strip of this compression can decode to at
    most, or 0 when the scheme sets no useful bound. */
int64_t maxExpansion (TIFF* tiff)
{
    constexpr int64_t packBits = 64;   // a 2-byte run stands for at most 128 bytes
    constexpr int64_t lzw = 4096;      // a 9- to 12-bit code stands for at most 4096 bytes
    constexpr int64_t deflate = 1040;  // zlib's limit of about 1032:1
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted (tiff, TIFFTAG_COMPRESSION, &compression);
    switch (compression)
    {
        case COMPRESSION_NONE:         return 1;
        case COMPRESSION_PACKBITS:     return packBits;
        case COMPRESSION_LZW:          return lzw;
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_DEFLATE:      return deflate;
        default:                       return 0;
    }
}

/** libtiff sizes its work from the strip (or tile) table as the file states it.
    A sound file's strips lie inside it without overlapping, so together they are
    no larger than the file, and can't decode to more than their compression
    allows: a small file that claims a huge picture by pointing every strip at
    the same few bytes is refused before the picture is allocated. */
bool stripsCanHoldPicture (TIFF* tiff, uint32_t height, int64_t fileBytes)
{
    uint16_t planar = PLANARCONFIG_CONTIG, samples = 1;
    TIFFGetFieldDefaulted (tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted (tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    const int64_t planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
    const auto pictureBytes = (int64_t) TIFFScanlineSize64 (tiff) * (int64_t) height * planes;
    const uint32_t count = TIFFIsTiled (tiff) ? TIFFNumberOfTiles (tiff) : TIFFNumberOfStrips (tiff);
    if (count == 0 || pictureBytes <= 0)
        return false;

    int64_t stored = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        int error = 0;
        const auto offset = TIFFGetStrileOffsetWithErr (tiff, i, &error);
        const auto bytes = TIFFGetStrileByteCountWithErr (tiff, i, &error);
        if (error != 0 || offset > (uint64_t) fileBytes || bytes > (uint64_t) fileBytes - offset)
            return false;
        stored += (int64_t) bytes;
        if (stored > fileBytes)
            return false;
    }
    const auto expansion = maxExpansion (tiff);
    return expansion == 0 || pictureBytes <= stored * expansion;
}

// Beside the picture, what libtiff itself may hold at once (its codec's state, a
// strip's raw bytes when the file isn't mapped), as a JPEG decode's library is allowed.
constexpr int64_t libraryWorkingBytes = ReadLimits::libraryAllowanceBytes;

// A band of rows read at once when a strip is too large to hold whole.
constexpr int64_t bandBytes = 4 * 1024 * 1024;

/** How a picture's rows are read, and so what is held beside the picture. */
enum class Reading
{
    straightRows,   // our own straight RGBA, row by row
    rowBands,       // contiguous strips through the codec's row decoder, a band at a time
    wholeStrips     // libtiff's RGBA reader: one strip or tile (every plane of it) at a time
};

bool isStripped (TIFF* tiff)
{
    uint16_t planar = PLANARCONFIG_CONTIG, orientation = ORIENTATION_TOPLEFT, photometric = 0, compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted (tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted (tiff, TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted (tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField (tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    // YCbCr rows come in subsampled blocks and JPEG strips in the codec's own
    // colours: those go through libtiff's reader as it is.
    return ! TIFFIsTiled (tiff) && planar == PLANARCONFIG_CONTIG && orientation == ORIENTATION_TOPLEFT
        && photometric != PHOTOMETRIC_YCBCR && compression != COMPRESSION_JPEG && compression != COMPRESSION_OJPEG;
}

int64_t oneStripOrTileBytes (TIFF* tiff)
{
    uint16_t planar = PLANARCONFIG_CONTIG, samples = 1;
    TIFFGetFieldDefaulted (tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted (tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    const int64_t planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
    const auto one = (int64_t) (TIFFIsTiled (tiff) ? TIFFTileSize64 (tiff) : TIFFStripSize64 (tiff));
    return one * planes;
}

/** A strip a photograph's writer made one (some store the whole picture so) is
    read in bands rather than refused or held whole beside the picture. */
Reading readingFor (TIFF* tiff)
{
    if (holdsStraightRgbaRows (tiff))
        return Reading::straightRows;
    return isStripped (tiff) && oneStripOrTileBytes (tiff) > bandBytes ? Reading::rowBands : Reading::wholeStrips;
}

/** What the reading holds beside the picture, 0 when it can't be told. */
int64_t workingBytes (TIFF* tiff, Reading reading)
{
    const auto scanline = (int64_t) TIFFScanlineSize64 (tiff);
    switch (reading)
    {
        case Reading::straightRows: return scanline;
        case Reading::rowBands:     return scanline > 0 ? std::max (scanline, bandBytes) : 0;
        case Reading::wholeStrips:  return std::max<int64_t> (0, oneStripOrTileBytes (tiff));
    }
    return 0;
}

/** libtiff's RGBA reader state, and where the banded `get` routine below counts
    what it holds and decodes: the reader hands that routine its own state only. */
struct BandedRgbaImage
{
    TIFFRGBAImage img {};
    TiffReadCost* cost = nullptr;
};
static_assert (std::is_standard_layout_v<BandedRgbaImage>);

/** libtiff's RGBA reader takes a whole strip at a time; this `get` routine in its
    place reads a band of rows at a time through the codec's row decoder and
    hands each band to the reader's own conversion, as libtiff's does a strip. */
int getRowsInBands (TIFFRGBAImage* img, uint32_t* raster, uint32_t width, uint32_t height)
{
    auto& cost = *reinterpret_cast<BandedRgbaImage*> (img)->cost;
    auto* tiff = img->tif;
    const auto scanline = (int64_t) TIFFScanlineSize64 (tiff);
    if (scanline <= 0 || width != img->width)
        return 0;
    const auto rowsPerBand = (uint32_t) std::max<int64_t> (1, bandBytes / scanline);
    const auto heldBytes = scanline * std::min<int64_t> (rowsPerBand, height);
    // A failed allocation refuses the picture (a vector would throw).
    const std::unique_ptr<unsigned char, decltype (&std::free)> band (
        static_cast<unsigned char*> (std::malloc ((size_t) heldBytes)), &std::free);
    if (band == nullptr)
        return 0;
    cost.bytesHeldAtOnce = std::max (cost.bytesHeldAtOnce, heldBytes);
    for (uint32_t row = 0; row < height; row += rowsPerBand)
    {
        const auto rows = std::min (rowsPerBand, height - row);
        for (uint32_t i = 0; i < rows; ++i)
            if (TIFFReadScanline (tiff, band.get() + (size_t) i * (size_t) scanline, row + i, 0) < 0)
                return 0;
        cost.bytesDecoded += scanline * rows;
        constexpr int32_t noSkew = 0;
        img->put.contig (img, raster + (size_t) row * width, 0, row, width, rows, noSkew, noSkew, band.get());
    }
    return 1;
}

/** What libtiff's RGBA reader decodes of a picture: every strip, or every tile
    of the padded grid, of each plane it reads. */
int64_t wholeStripsDecodedBytes (TIFF* tiff, uint32_t height)
{
    uint16_t planar = PLANARCONFIG_CONTIG, samples = 1;
    TIFFGetFieldDefaulted (tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted (tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    const int64_t planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
    if (TIFFIsTiled (tiff))
        return (int64_t) TIFFNumberOfTiles (tiff) * (int64_t) TIFFTileSize64 (tiff);
    return (int64_t) TIFFScanlineSize64 (tiff) * (int64_t) height * planes;
}

bool readThroughRgbaReader (TIFF* tiff, SxImageRgbaBytes& image, Reading reading, TiffReadCost& cost)
{
    const auto width = (uint32_t) image.width, height = (uint32_t) image.height;
    constexpr int stopOnError = 1;
    if (reading == Reading::wholeStrips)
    {
        cost.bytesHeldAtOnce = oneStripOrTileBytes (tiff);
        cost.bytesDecoded = wholeStripsDecodedBytes (tiff, height);
        return TIFFReadRGBAImageOriented (tiff, width, height, image.pixels, ORIENTATION_TOPLEFT, stopOnError) != 0;
    }

    BandedRgbaImage banded;
    banded.cost = &cost;
    auto& img = banded.img;
    char message[1024] {};
    if (! TIFFRGBAImageOK (tiff, message) || ! TIFFRGBAImageBegin (&img, tiff, stopOnError, message))
        return false;
    bool ok = false;
    if (img.isContig && img.put.contig != nullptr)
    {
        img.req_orientation = ORIENTATION_TOPLEFT;
        img.get = getRowsInBands;
        ok = TIFFRGBAImageGet (&img, image.pixels, width, height) != 0;
    }
    TIFFRGBAImageEnd (&img);
    return ok;
}

/** A tiled picture is decoded a whole tile at a time, so its padded grid is what
    the codec works through. Edge tiles pad a picture by less than a tile on each
    side: at most four times its pixels when the tiles are as large as the
    picture. A tile far larger than its picture (a 16384-pixel tile for a 16 x 16
    one) would make a small file cost a full-size decode, and is refused; a small
    picture may still come in a writer's usual tile size. */
bool tilesFitPicture (TIFF* tiff, uint32_t width, uint32_t height)
{
    if (! TIFFIsTiled (tiff))
        return true;
    uint32_t tileWidth = 0, tileLength = 0;
    TIFFGetField (tiff, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField (tiff, TIFFTAG_TILELENGTH, &tileLength);
    // No picture side exceeds 65535, so no larger tile passes the test below.
    constexpr uint32_t largestTileSide = 65536;
    if (tileWidth == 0 || tileLength == 0 || tileWidth > largestTileSide || tileLength > largestTileSide)
        return false;
    const auto padded = [] (uint64_t side, uint64_t tile) { return (side + tile - 1) / tile * tile; };
    constexpr uint64_t edgePadding = 4, smallPictureTilePixels = 512 * 512;
    return padded (width, tileWidth) * padded (height, tileLength)
        <= edgePadding * (uint64_t) width * (uint64_t) height + smallPictureTilePixels;
}

bool isStartOfFrame (uint8_t marker)
{
    // 0xc4, 0xc8 and 0xcc in that range are tables and a reserved code, not frames.
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

/** Whether one JPEG stream (a strip's or a tile's, or the shared tables when
    `tablesOnly`) holds only what TIFF's JPEG scheme does: a baseline frame
    (Huffman-coded, sequential) and scans that take each of its components
    once. libtiff's codec would decode a progressive or arithmetic-coded stream
    too, each of its up to a hundred scans over every coefficient of the strip,
    and a sequential stream's scans repeat as freely; a frame scanned a
    component at a time holds every coefficient of the strip at once, so it may
    be no larger than what the library is allowed beside the picture. Only the
    markers are read; a stream that libjpeg would refuse at its start is left to
    it. */
bool holdsOnlyBaselineJpeg (const uint8_t* data, size_t size, bool tablesOnly)
{
    if (size < 2 || data[0] != 0xff || data[1] != 0xd8)
        return true;
    uint32_t frameComponents = 0, scannedComponents = 0;
    int64_t coefficientBytes = 0;
    size_t i = 2;
    while (i + 1 < size)
    {
        // Bytes between segments, and the fill before a marker, are passed over as libjpeg does.
        if (data[i] != 0xff || data[i + 1] == 0xff)
        {
            ++i;
            continue;
        }
        const auto marker = data[i + 1];
        i += 2;
        constexpr uint8_t endOfImage = 0xd9, startOfScan = 0xda, baseline = 0xc0, extendedSequential = 0xc1;
        if (marker == endOfImage)
            break;
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
            continue;   // markers without a length
        if (i + 2 > size)
            break;
        const size_t length = (size_t) data[i] << 8 | data[i + 1];
        if (length < 2)
            return true;   // libjpeg refuses it
        const auto* segment = data + i + 2;
        const auto segmentBytes = std::min (length - 2, size - (i + 2));
        if (isStartOfFrame (marker))
        {
            if (marker != baseline && marker != extendedSequential)
                return false;
            if (segmentBytes >= 6)
            {
                // Each component's coefficients, 2 bytes a sample at most (none subsampled).
                const int64_t height = segment[1] << 8 | segment[2], width = segment[3] << 8 | segment[4];
                frameComponents = segment[5];
                coefficientBytes = ((width + 15) / 8 * 8) * ((height + 15) / 8 * 8) * 2 * frameComponents;
            }
        }
        else if (marker == startOfScan)
        {
            if (tablesOnly || segmentBytes < 1)
                return false;
            const uint32_t components = segment[0];
            scannedComponents += components;
            if (scannedComponents > frameComponents
                || (components < frameComponents && coefficientBytes > libraryWorkingBytes))
                return false;
            // The scan's coded data runs to the next marker: a 0xff that is
            // neither a stuffed zero byte nor a restart.
            i += length;
            while (i < size)
            {
                const auto* next = static_cast<const uint8_t*> (std::memchr (data + i, 0xff, size - i));
                if (next == nullptr || next + 1 >= data + size)
                    return true;
                i = (size_t) (next - data);
                if (next[1] != 0 && (next[1] < 0xd0 || next[1] > 0xd7))
                    break;
                i += 2;
            }
            continue;
        }
        i += length;
    }
    return true;
}

/** Every JPEG strip or tile, and the tables they share, read for their markers
    before libtiff's codec is handed any of them. */
bool jpegStripsAreBaseline (TIFF* tiff, const juce::File& file)
{
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted (tiff, TIFFTAG_COMPRESSION, &compression);
    if (compression != COMPRESSION_JPEG)
        return true;
    uint32_t tablesBytes = 0;
    void* tables = nullptr;
    if (TIFFGetField (tiff, TIFFTAG_JPEGTABLES, &tablesBytes, &tables) != 0 && tables != nullptr
        && ! holdsOnlyBaselineJpeg (static_cast<const uint8_t*> (tables), tablesBytes, true))
        return false;

    juce::MemoryMappedFile mapped (file, juce::MemoryMappedFile::readOnly);
    const auto* bytes = static_cast<const uint8_t*> (mapped.getData());
    const auto fileBytes = (uint64_t) mapped.getSize();
    if (bytes == nullptr)
        return false;
    const uint32_t count = TIFFIsTiled (tiff) ? TIFFNumberOfTiles (tiff) : TIFFNumberOfStrips (tiff);
    for (uint32_t i = 0; i < count; ++i)
    {
        int error = 0;
        const auto offset = TIFFGetStrileOffsetWithErr (tiff, i, &error);
        const auto length = TIFFGetStrileByteCountWithErr (tiff, i, &error);
        if (error != 0 || offset > fileBytes || length > fileBytes - offset)
            return false;
        if (! holdsOnlyBaselineJpeg (bytes + offset, (size_t) length, false))
            return false;
    }
    return true;
}

double axisDpi (TIFF* tiff, uint32_t tag, imagemetadata::DensityUnit unit)
{
    float value = 0.0f;
    if (TIFFGetField (tiff, tag, &value) == 0)
        return 0.0;
    return imagemetadata::dpiFromDensity (value, unit);
}
/** libtiff reads the values of every entry of the first directory as it opens
    the file, unknown tags included, each into memory of its own: entries that
    all point at the same megabyte make a file of one megabyte cost gigabytes
    before a pixel is read. A directory's values are parts of the file, so
    together they can't be larger than it; a directory whose entries claim more,
    or that has more entries than any photograph's, is refused before libtiff
    reads it. A file whose directory can't be walked is left to libtiff, which
    refuses it. */
bool directoryValuesFitFile (const juce::File& file)
{
    juce::FileInputStream in (file);
    uint8_t header[16] {};
    if (! in.openedOk() || in.read (header, (int) sizeof (header)) < 8)
        return true;
    const bool little = header[0] == 'I';
    const auto number = [little] (const uint8_t* p, int bytes)
    {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= (uint64_t) p[little ? i : bytes - 1 - i] << (8 * i);
        return v;
    };
    const auto version = number (header + 2, 2);
    const bool big = version == 43;
    if ((header[0] != 'I' && header[0] != 'M') || header[1] != header[0] || (version != 42 && ! big))
        return true;
    const int offsetBytes = big ? 8 : 4, countBytes = big ? 8 : 2, entryBytes = big ? 20 : 12;
    const auto directory = number (header + (big ? 8 : 4), offsetBytes);

    // A photograph's first directory has a few dozen entries, a raw camera file's
    // a hundred or two. libtiff makes each tag it doesn't know a field of its
    // own, at a cost that grows with the fields before it (4000 of them cost a
    // second and 400 MB): no more entries than this are handed to it.
    constexpr uint64_t maxEntries = 1000;
    uint8_t countField[8] {};
    if (! in.setPosition ((juce::int64) directory) || in.read (countField, countBytes) != countBytes)
        return true;
    const auto entries = number (countField, countBytes);
    if (entries > maxEntries)
        return false;
    std::vector<uint8_t> table ((size_t) entries * (size_t) entryBytes);
    if (in.read (table.data(), (int) table.size()) != (int) table.size())
        return true;

    const auto fileBytes = (uint64_t) file.getSize();
    uint64_t valueBytes = 0;
    for (size_t i = 0; i < table.size(); i += (size_t) entryBytes)
    {
        // Bytes of one value of each TIFF field type (1 BYTE ... 18 IFD8); 0 for types libtiff passes over.
        static constexpr uint8_t typeBytes[] = { 0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8 };
        const auto type = number (&table[i + 2], 2);
        const auto count = number (&table[i + 4], offsetBytes);
        const uint64_t size = type < std::size (typeBytes) ? typeBytes[type] : 0;
        // Values that fit in the entry are read from it, and values not in the file
        // aren't read at all (libtiff passes over such an entry).
        if (size == 0 || count <= (uint64_t) offsetBytes / size || count > fileBytes / size)
            continue;
        const auto offset = number (&table[i + 4 + (size_t) offsetBytes], offsetBytes);
        if (offset > fileBytes || count * size > fileBytes - offset)
            continue;
        valueBytes += count * size;
        if (valueBytes > fileBytes)
            return false;
    }
    return true;
}
} // namespace

SxRef<SxImageRgbaBytes> readTiffFile (const juce::File& file, TiffResolution* resolution, TiffReadCost* costOut)
{
    TiffReadCost unwatched;
    auto& cost = costOut != nullptr ? *costOut : unwatched;
    cost = {};
    // The picture and what libtiff holds beside it come out of one budget.
    const auto budget = imagemetadata::getDecodeBudgetBytes() + libraryWorkingBytes;
    if (! directoryValuesFitFile (file))
        return {};
    auto tiff = tiffsupport::open (file, "r", budget);
    if (tiff == nullptr)
        return {};

    uint32_t width = 0, height = 0;
    TIFFGetField (tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField (tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    if (! imagemetadata::isAcceptableSize (width, height) || ! stripsCanHoldPicture (tiff.get(), height, file.getSize())
        || ! tilesFitPicture (tiff.get(), width, height))
        return {};
    // The old-style JPEG scheme, withdrawn in 1995 for the one above, keeps its
    // stream's parts in tags that libtiff pieces together by guesswork about
    // writers long gone; what that decode costs can't be told from the file.
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted (tiff.get(), TIFFTAG_COMPRESSION, &compression);
    if (compression == COMPRESSION_OJPEG || ! jpegStripsAreBaseline (tiff.get(), file))
        return {};

    constexpr int64_t bytesPerPixel = 4;
    const auto pictureBytes = (int64_t) width * (int64_t) height * bytesPerPixel;
    const auto reading = readingFor (tiff.get());
    const auto working = workingBytes (tiff.get(), reading);
    if (working <= 0 || pictureBytes + working > budget)
        return {};
    // Opened again so that nothing libtiff allocates at once exceeds what this
    // picture's reading needs (a strip, tile or band; the file's own bytes, a
    // tag's values being among them), nor what the picture leaves of the budget.
    const auto heldAtOnce = std::max<int64_t> (working, file.getSize()) + libraryWorkingBytes;
    tiff = tiffsupport::open (file, "r", std::min (heldAtOnce, budget - pictureBytes));
    if (tiff == nullptr)
        return {};

    auto image = makeSxRef<SxImageRgbaBytes> ((int) width, (int) height);
    if (! image->hasPixels())
        return {};

    if (reading == Reading::straightRows)
    {
        cost.bytesHeldAtOnce = working;
        if (! readStraightRgbaRows (tiff.get(), *image, cost))
            return {};
    }
    else
    {
        // The reader fills the image's own memory, top row first, and each word is
        // then rearranged in place: no second raster of the picture's size.
        if (! readThroughRgbaReader (tiff.get(), *image, reading, cost))
            return {};
        for (uint32_t y = 0; y < height; ++y)
        {
            auto* row = image->getLineWords ((int) y);
            for (uint32_t x = 0; x < width; ++x)
                row[x] = toSxPixel (row[x], true);
        }
    }

    if (resolution != nullptr)
    {
        uint16_t unitTag = RESUNIT_INCH;
        TIFFGetFieldDefaulted (tiff.get(), TIFFTAG_RESOLUTIONUNIT, &unitTag);
        const auto unit = unitTag == RESUNIT_INCH         ? imagemetadata::DensityUnit::perInch
                        : unitTag == RESUNIT_CENTIMETER ? imagemetadata::DensityUnit::perCentimetre
                                                        : imagemetadata::DensityUnit::none;
        resolution->x = (float) axisDpi (tiff.get(), TIFFTAG_XRESOLUTION, unit);
        resolution->y = (float) axisDpi (tiff.get(), TIFFTAG_YRESOLUTION, unit);
    }
    return image;
}
