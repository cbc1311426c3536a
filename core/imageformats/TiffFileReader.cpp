#include "core/imageformats/TiffFileReader.h"
#include "core/imageformats/TiffSupport.h"
#include "core/imageformats/TiffDescription.h"
#include "core/imageformats/EmbeddedJpegDecoder.h"
#include "core/imageformats/ImageMetadata.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <cstring>
#include <memory>
#include <optional>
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
bool holdsStraightRgbaRows (const TiffDescription& d)
{
    if (d.samples != 4 || d.bitsPerSample != 8 || d.planar != PLANARCONFIG_CONTIG || d.orientation != ORIENTATION_TOPLEFT
        || ! d.statesPhotometric || d.photometric != PHOTOMETRIC_RGB || d.tiled)
        return false;
    if (! d.statesExtraSamples)
        return true;
    return d.extraSamples == 1 && d.firstExtraSample == EXTRASAMPLE_UNASSALPHA;
}

/** libtiff sizes its work from the strip (or tile) table as the file states it.
    A sound file's strips lie inside it without overlapping, so together they are
    no larger than the file, and can't decode to more than their compression
    allows: a small file that claims a huge picture by pointing every strip at
    the same few bytes is refused before the picture is allocated. Strips inside
    the file that claim more than their compression makes of them are refused by
    name (in refusal); a damaged table leaves it empty. `largest` is the
    largest strip's stored bytes. */
bool stripsHoldPicture (TIFF* tiff, const TiffDescription& d, int64_t fileBytes, uint64_t& largest, juce::String& refusal)
{
    const auto pictureBytes = d.storedPictureBytes();
    if (d.striles == 0 || pictureBytes <= 0)
        return false;

    int64_t stored = 0;
    for (uint32_t i = 0; i < d.striles; ++i)
    {
        int error = 0;
        const auto offset = TIFFGetStrileOffsetWithErr (tiff, i, &error);
        const auto bytes = TIFFGetStrileByteCountWithErr (tiff, i, &error);
        if (error != 0 || offset > (uint64_t) fileBytes || bytes > (uint64_t) fileBytes - offset)
            return false;
        stored += (int64_t) bytes;
        if (stored > fileBytes)
            return false;
        largest = std::max (largest, bytes);
    }
    const auto expansion = tiffdoor::maxExpansion (d.compression);
    if (expansion == 0 || pictureBytes <= stored * expansion)
        return true;
    refusal = tiffdoor::packedPastItsRatio (d.compression);
    return false;
}

// A band of rows read at once when a strip is too large to hold whole.
constexpr int64_t bandBytes = 4 * 1024 * 1024;

/** How a picture's rows are read, and so what is held beside the picture. */
enum class Reading
{
    straightRows,   // our own straight RGBA, row by row
    rowBands,       // contiguous strips through the codec's row decoder, a band at a time
    wholeStrips     // libtiff's RGBA conversion: one strip or tile (every plane of it) at a time
};

/** A strip a photograph's writer made one (some store the whole picture so) is
    read in bands rather than refused or held whole beside the picture. YCbCr
    rows come in subsampled blocks and JPEG strips as whole streams: those are
    read a strip at a time. */
Reading readingFor (const TiffDescription& d)
{
    if (holdsStraightRgbaRows (d))
        return Reading::straightRows;
    const bool banded = ! d.tiled && d.planar == PLANARCONFIG_CONTIG && d.orientation == ORIENTATION_TOPLEFT
                     && d.photometric != PHOTOMETRIC_YCBCR && d.compression != COMPRESSION_JPEG;
    return banded && d.strileOfEveryPlaneBytes() > bandBytes ? Reading::rowBands : Reading::wholeStrips;
}

/** What the reading holds beside the picture, 0 when it can't be told. */
int64_t workingBytes (const TiffDescription& d, Reading reading)
{
    switch (reading)
    {
        case Reading::straightRows: return d.compression == COMPRESSION_JPEG ? d.strileBytes : d.scanlineBytes;
        case Reading::rowBands:     return d.scanlineBytes > 0 ? std::max (d.scanlineBytes, bandBytes) : 0;
        case Reading::wholeStrips:  return std::max<int64_t> (0, d.strileOfEveryPlaneBytes());
    }
    return 0;
}

using Buffer = std::unique_ptr<unsigned char, decltype (&std::free)>;

// A failed allocation refuses the picture (a vector would throw). The memory
// starts zeroed, so no byte of it is what the heap held before.
Buffer allocate (int64_t bytes)
{
    return Buffer (bytes > 0 ? static_cast<unsigned char*> (std::calloc ((size_t) bytes, 1)) : nullptr, &std::free);
}

/** A JPEG file's strips or tiles, each decoded from its stored bytes by the
    program's own JPEG decoder (the one that opens .jpg files, at its price),
    never by libtiff's codec: the shared tables first, then each stream with
    the colours the file's photometric interpretation and subsampling state.
    Each stream's frame must be its strip's or tile's own size; a last strip
    may be shorter than the others, or state their height as some writers do
    (only its own rows are taken). */
class JpegStriles
{
public:
    JpegStriles (TIFF* t, const TiffDescription& description, const ReadLimits& limits, uint64_t largestStrile,
                 juce::String& refusalOut)
        : tiff (t), d (description), decoder (limits), raw (allocate ((int64_t) largestStrile)), rawBytes (largestStrile),
          refusal (refusalOut)
    {
    }

    /** False when the shared tables (if any) are no tables-only stream, or the
        largest strip can't be held. */
    bool start()
    {
        if (rawBytes > 0 && raw == nullptr)
            return false;
        uint32_t tablesBytes = 0;
        void* tables = nullptr;
        if (TIFFGetField (tiff, TIFFTAG_JPEGTABLES, &tablesBytes, &tables) == 0 || tables == nullptr)
            return true;
        return decoder.readTables (tables, tablesBytes);
    }

    /** Judges the first strip or tile's stream before anything is made for the
        picture: a file whose streams are all of a kind the decoder refuses costs
        no more than that. The stream is then decoded where it was judged. False
        refuses the file (named in the refusal where it can be). */
    bool judgeFirst()
    {
        if (d.striles == 0)
            return false;
        const auto bytes = readRaw (0);
        if (bytes < 0)
            return false;
        const auto outcome = decoder.start (raw.get(), (size_t) bytes, frameFor (0));
        if (outcome != Outcome::decoded)
            return refuse (outcome, frameFor (0));
        started = 0;
        return true;
    }

    /** Decodes strip or tile `index`, whose first row is the picture's row
        `row`, into `into` (a whole strip or tile): the bytes of its rows, or -1
        when the file is refused (named in the refusal where it can be). */
    int64_t read (uint32_t index, uint32_t row, unsigned char* into)
    {
        const auto frame = frameFor (row);
        const auto lineBytes = (size_t) frame.width * (size_t) frame.components;
        if ((int64_t) lineBytes * std::max (frame.height, frame.otherHeight) > d.strileBytes)
            return -1;
        auto outcome = Outcome::decoded;
        if (started == index)
        {
            started.reset();
            outcome = decoder.finish (into, lineBytes);
        }
        else
        {
            if (started.has_value())
            {
                decoder.abandon();
                started.reset();
            }
            const auto bytes = readRaw (index);
            if (bytes < 0)
                return -1;
            outcome = decoder.decode (raw.get(), (size_t) bytes, frame, into, lineBytes);
        }
        if (outcome != Outcome::decoded)
        {
            refuse (outcome, frame);
            return -1;
        }
        return (int64_t) lineBytes * frame.height;
    }

    const EmbeddedJpegDecoder::Work& work() const noexcept { return decoder.work(); }

private:
    using Outcome = EmbeddedJpegDecoder::Outcome;

    /** What the stream of the strip or tile starting at picture row `row` must
        state: the strip's or tile's own size, components and colours. */
    EmbeddedJpegDecoder::Frame frameFor (uint32_t row) const
    {
        EmbeddedJpegDecoder::Frame frame;
        const bool contiguous = d.planar == PLANARCONFIG_CONTIG;
        frame.components = contiguous ? d.samples : 1;
        frame.width = d.tiled ? d.tileWidth : d.width;
        const auto fullHeight = d.tiled ? d.tileLength : std::min (d.rowsPerStrip, d.height);
        frame.height = d.tiled ? d.tileLength : std::min (fullHeight, d.height - std::min (row, d.height));
        if (frame.height < fullHeight)
            frame.otherHeight = fullHeight;
        if (contiguous && d.photometric == PHOTOMETRIC_YCBCR)
        {
            frame.hSampling = d.yCbCrSubsampling[0];
            frame.vSampling = d.yCbCrSubsampling[1];
            frame.colours = EmbeddedJpegDecoder::Colours::yCbCrAsRgb;
        }
        return frame;
    }

    /** The strip or tile's stored bytes, read into `raw`: how many, or -1 when
        they can't all be read (the file refused). */
    int64_t readRaw (uint32_t index)
    {
        int error = 0;
        const auto bytes = TIFFGetStrileByteCountWithErr (tiff, index, &error);
        if (error != 0 || bytes > rawBytes)
            return -1;
        if (bytes == 0)
            return 0;
        const auto got = d.tiled ? TIFFReadRawTile (tiff, index, raw.get(), (tmsize_t) bytes)
                                 : TIFFReadRawStrip (tiff, index, raw.get(), (tmsize_t) bytes);
        if (got != (tmsize_t) bytes)
        {
            refusal = tiffdoor::endsBeforeItsPicture (d);
            return -1;
        }
        return (int64_t) bytes;
    }

    /** Names the refusal of a stream the decoder would not decode; false always. */
    bool refuse (Outcome outcome, const EmbeddedJpegDecoder::Frame& frame)
    {
        switch (outcome)
        {
            case Outcome::decoded:
            case Outcome::damaged:        break;
            case Outcome::progressive:    refusal = "uses progressive JPEG compression"; break;
            case Outcome::arithmetic:     refusal = "uses arithmetic-coded JPEG compression"; break;
            case Outcome::deeperSamples:  refusal = "uses JPEG compression of more than 8 bits a sample"; break;
            case Outcome::otherProcess:   refusal = "uses lossless or hierarchical JPEG compression"; break;
            case Outcome::endsEarly:      refusal = tiffdoor::endsBeforeItsPicture (d); break;
            case Outcome::wrongFrameSize:
                refusal = tiffdoor::jpegFrameOfAnotherSize (d, decoder.statedWidth(), decoder.statedHeight(), frame.width,
                                                            frame.height);
                break;
        }
        return false;
    }

    TIFF* tiff;
    const TiffDescription& d;
    EmbeddedJpegDecoder decoder;
    Buffer raw;
    uint64_t rawBytes;
    juce::String& refusal;
    std::optional<uint32_t> started;   // the strip or tile whose header judgeFirst read
};

/** What a picture's reading shares: its counts, the JPEG decoder of a JPEG
    file, what libtiff warned of, and what a refusal says. */
struct StrileReading
{
    TiffReadCost* cost = nullptr;
    JpegStriles* jpeg = nullptr;
    const tiffsupport::Warnings* warnings = nullptr;
    juce::String* refusal = nullptr;
};

/** Reads strip or tile `index` (whose first row is the picture's row `row`, of
    `rows` rows) whole into `into`: false refuses the file. A read must give
    back every byte the strip holds, and libtiff must not have warned of data
    lost on the way. */
bool readStrile (TIFF* tiff, const TiffDescription& d, StrileReading& reading, uint32_t index, uint32_t row, uint32_t rows,
                 unsigned char* into)
{
    const auto got = reading.jpeg != nullptr ? reading.jpeg->read (index, row, into)
                   : d.tiled                 ? (int64_t) TIFFReadEncodedTile (tiff, index, into, d.strileBytes)
                                             : (int64_t) TIFFReadEncodedStrip (tiff, index, into, d.strileBytes);
    if (got < 0)
        return false;
    reading.cost->bytesDecoded += got;
    const auto holds = d.tiled ? d.strileBytes : (int64_t) TIFFVStripSize64 (tiff, rows);
    if (got != holds || reading.warnings->dataLost)
    {
        *reading.refusal = tiffdoor::endsBeforeItsPicture (d);
        return false;
    }
    return true;
}

// The file's r, g, b, a become our a, r, g, b, in place.
void toOurOrder (unsigned char* row, int width) noexcept
{
    for (int x = 0; x < width; ++x, row += 4)
    {
        const auto a = row[3];
        row[3] = row[2];
        row[2] = row[1];
        row[1] = row[0];
        row[0] = a;
    }
}

bool readStraightRgbaRows (TIFF* tiff, const TiffDescription& d, SxImageRgbaBytes& image, StrileReading& reading)
{
    auto& cost = *reading.cost;
    if (d.scanlineBytes != (int64_t) image.width * 4)
        return false;
    if (reading.jpeg != nullptr)
    {
        // A JPEG strip is one stream: decoded whole, then its rows are taken.
        const auto rowsPerStrip = std::min (d.rowsPerStrip, d.height);
        const auto strip = allocate (d.strileBytes);
        if (strip == nullptr || rowsPerStrip == 0)
            return false;
        cost.bytesHeldAtOnce = d.strileBytes;
        for (uint32_t y = 0; y < d.height; y += rowsPerStrip)
        {
            const auto rows = std::min (rowsPerStrip, d.height - y);
            if (! readStrile (tiff, d, reading, TIFFComputeStrip (tiff, y, 0), y, rows, strip.get()))
                return false;
            for (uint32_t i = 0; i < rows; ++i)
            {
                auto* row = image.getLine ((int) (y + i));
                std::memcpy (row, strip.get() + (size_t) i * (size_t) d.scanlineBytes, (size_t) d.scanlineBytes);
                toOurOrder (row, image.width);
            }
        }
        return true;
    }
    cost.bytesHeldAtOnce = d.scanlineBytes;
    for (int y = 0; y < image.height; ++y)
    {
        auto* row = image.getLine (y);
        if (TIFFReadScanline (tiff, row, (uint32_t) y, 0) < 0)
            return false;
        if (reading.warnings->dataLost)
        {
            *reading.refusal = tiffdoor::endsBeforeItsPicture (d);
            return false;
        }
        cost.bytesDecoded += d.scanlineBytes;
        toOurOrder (row, image.width);
    }
    return true;
}

/** libtiff's RGBA reader state, with what the `get` routines below need: they
    are handed the reader's own state only. */
struct CountedRgbaImage
{
    TIFFRGBAImage img {};
    const TiffDescription* description = nullptr;
    StrileReading* reading = nullptr;
};
static_assert (std::is_standard_layout_v<CountedRgbaImage>);

/** In place of libtiff's strip reader: a band of rows at a time through the
    codec's row decoder, each band handed to the reader's own conversion as
    libtiff's does a strip. */
int getRowsInBands (TIFFRGBAImage* img, uint32_t* raster, uint32_t width, uint32_t height)
{
    auto& self = *reinterpret_cast<CountedRgbaImage*> (img);
    auto& cost = *self.reading->cost;
    auto* tiff = img->tif;
    const auto scanline = self.description->scanlineBytes;
    if (scanline <= 0 || width != img->width)
        return 0;
    const auto rowsPerBand = (uint32_t) std::max<int64_t> (1, bandBytes / scanline);
    const auto heldBytes = scanline * std::min<int64_t> (rowsPerBand, height);
    const auto band = allocate (heldBytes);
    if (band == nullptr)
        return 0;
    cost.bytesHeldAtOnce = std::max (cost.bytesHeldAtOnce, heldBytes);
    for (uint32_t row = 0; row < height; row += rowsPerBand)
    {
        const auto rows = std::min (rowsPerBand, height - row);
        for (uint32_t i = 0; i < rows; ++i)
        {
            if (TIFFReadScanline (tiff, band.get() + (size_t) i * (size_t) scanline, row + i, 0) < 0)
                return 0;
            cost.bytesDecoded += scanline;
        }
        if (self.reading->warnings->dataLost)
        {
            *self.reading->refusal = tiffdoor::endsBeforeItsPicture (*self.description);
            return 0;
        }
        constexpr int32_t noSkew = 0;
        img->put.contig (img, raster + (size_t) row * width, 0, row, width, rows, noSkew, noSkew, band.get());
    }
    return 1;
}

/** In place of libtiff's strip and tile readers: each strip or tile of each
    plane the conversion takes is decoded whole, once, and what the codec gives
    back is counted as it returns; its rows are handed to the reader's own
    conversion in the order the file stores them (the orientation is applied
    to the picture afterwards). */
int getWholeStriles (TIFFRGBAImage* img, uint32_t* raster, uint32_t width, uint32_t height)
{
    auto& self = *reinterpret_cast<CountedRgbaImage*> (img);
    const auto& d = *self.description;
    auto& cost = *self.reading->cost;
    auto* tiff = img->tif;
    if (width != img->width || height != img->height || d.strileBytes <= 0)
        return 0;

    // The planes the conversion reads: one, or the colours and then alpha (or
    // black) after them, as libtiff's own separate-plane readers take them.
    const bool oneColour = img->photometric == PHOTOMETRIC_MINISWHITE || img->photometric == PHOTOMETRIC_MINISBLACK
                        || img->photometric == PHOTOMETRIC_PALETTE;
    const uint16_t colourPlanes = img->isContig ? 1 : (oneColour ? 1 : 3);
    const uint16_t planes = (uint16_t) (colourPlanes + (! img->isContig && img->alpha != 0 ? 1 : 0));
    if (! img->isContig && planes > d.samples)
        return 0;
    const auto held = allocate (d.strileBytes * planes);
    if (held == nullptr)
        return 0;
    cost.bytesHeldAtOnce = std::max (cost.bytesHeldAtOnce, d.strileBytes * planes);
    unsigned char* plane[4] {};
    for (uint16_t p = 0; p < planes; ++p)
        plane[p] = held.get() + (size_t) d.strileBytes * p;

    const uint32_t across = d.tiled ? d.tileWidth : width;
    const uint32_t down = d.tiled ? d.tileLength : std::min (d.rowsPerStrip, height);
    if (across == 0 || down == 0)
        return 0;
    for (uint32_t y = 0; y < height; y += down)
        for (uint32_t x = 0; x < width; x += across)
        {
            const auto columns = std::min (across, width - x), rows = std::min (down, height - y);
            for (uint16_t p = 0; p < planes; ++p)
            {
                const auto index = d.tiled ? TIFFComputeTile (tiff, x, y, 0, p) : TIFFComputeStrip (tiff, y, p);
                if (! readStrile (tiff, d, *self.reading, index, y, rows, plane[p]))
                    return 0;
            }
            // A tile at the right edge is cut to the picture: the rest of each of
            // its rows is passed over, and the picture's row goes on below.
            const auto fromSkew = (int32_t) (across - columns), toSkew = (int32_t) (width - columns);
            auto* to = raster + (size_t) y * width + x;
            if (img->isContig)
                img->put.contig (img, to, x, y, columns, rows, fromSkew, toSkew, plane[0]);
            else
                img->put.separate (img, to, x, y, columns, rows, fromSkew, toSkew, plane[0],
                                   colourPlanes == 1 ? plane[0] : plane[1], colourPlanes == 1 ? plane[0] : plane[2],
                                   img->alpha != 0 ? plane[colourPlanes] : nullptr);
        }
    return 1;
}

/** Turns the rows, read as stored, to top-left first as libtiff's RGBA reader
    does (mirroring; the transposed orientations are read like their mirrors). */
void applyOrientation (SxImageRgbaBytes& image, uint16_t orientation)
{
    const bool mirrored = orientation == ORIENTATION_TOPRIGHT || orientation == ORIENTATION_RIGHTTOP
                       || orientation == ORIENTATION_BOTRIGHT || orientation == ORIENTATION_RIGHTBOT;
    const bool upsideDown = orientation == ORIENTATION_BOTRIGHT || orientation == ORIENTATION_RIGHTBOT
                         || orientation == ORIENTATION_BOTLEFT || orientation == ORIENTATION_LEFTBOT;
    if (mirrored)
        for (int y = 0; y < image.height; ++y)
        {
            auto* row = image.getLineWords (y);
            std::reverse (row, row + image.width);
        }
    if (upsideDown)
        for (int top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom)
            std::swap_ranges (image.getLineWords (top), image.getLineWords (top) + image.width, image.getLineWords (bottom));
}

bool readThroughRgbaReader (TIFF* tiff, const TiffDescription& d, SxImageRgbaBytes& image, Reading reading,
                            StrileReading& striles)
{
    constexpr int stopOnError = 1;
    CountedRgbaImage counted;
    counted.description = &d;
    counted.reading = &striles;
    auto& img = counted.img;
    char message[1024] {};
    if (! TIFFRGBAImageOK (tiff, message) || ! TIFFRGBAImageBegin (&img, tiff, stopOnError, message))
        return false;
    bool ok = false;
    const bool banded = reading == Reading::rowBands;
    if (banded ? (img.isContig && img.put.contig != nullptr) : (img.isContig ? img.put.contig != nullptr : img.put.separate != nullptr))
    {
        img.get = banded ? getRowsInBands : getWholeStriles;
        ok = TIFFRGBAImageGet (&img, image.pixels, (uint32_t) image.width, (uint32_t) image.height) != 0;
    }
    TIFFRGBAImageEnd (&img);
    if (ok)
    {
        // The reader filled the image's own memory; each word is rearranged in
        // place: no second raster of the picture's size.
        for (int y = 0; y < image.height; ++y)
        {
            auto* row = image.getLineWords (y);
            for (int x = 0; x < image.width; ++x)
                row[x] = toSxPixel (row[x], true);
        }
        if (! banded)
            applyOrientation (image, d.orientation);
    }
    return ok;
}

/** A tiled picture is decoded a whole tile at a time, so its padded grid is what
    the codec works through. Edge tiles pad a picture by less than a tile on each
    side: at most four times its pixels when the tiles are as large as the
    picture. A tile far larger than its picture (a 16384-pixel tile for a 16 x 16
    one) would make a small file cost a full-size decode, and is refused; a small
    picture may still come in a writer's usual tile size; refusal names the
    padding (a tile of no size is damaged, and left unnamed). */
bool tilesFitPicture (const TiffDescription& d, juce::String& refusal)
{
    if (! d.tiled)
        return true;
    if (d.tileWidth == 0 || d.tileLength == 0)
        return false;
    // No picture side exceeds 65535, so no larger tile passes the test below.
    constexpr uint32_t largestTileSide = 65536;
    const auto padded = [] (uint64_t side, uint64_t tile) { return (side + tile - 1) / tile * tile; };
    constexpr uint64_t edgePadding = 4, smallPictureTilePixels = 512 * 512;
    if (d.tileWidth <= largestTileSide && d.tileLength <= largestTileSide
        && padded (d.width, d.tileWidth) * padded (d.height, d.tileLength)
               <= edgePadding * (uint64_t) d.width * (uint64_t) d.height + smallPictureTilePixels)
        return true;
    refusal = tiffdoor::tilesPastThePicture (d);
    return false;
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

SxRef<SxImageRgbaBytes> readTiffFile (const juce::File& file, const ReadLimits& limits, TiffResolution* resolution,
                                      TiffReadCost* costOut, juce::String* refusalOut)
{
    TiffReadCost unwatched;
    auto& cost = costOut != nullptr ? *costOut : unwatched;
    cost = {};
    juce::String unnamed;
    auto& refusal = refusalOut != nullptr ? *refusalOut : unnamed;
    refusal = {};
    // The picture and what libtiff holds beside it come out of one budget, the
    // read's. Beside the picture, libtiff may hold at once its codec's state and
    // a strip's raw bytes (the file is read, never mapped), as a JPEG decode's library is.
    const auto libraryWorkingBytes = limits.bytesBesideThePicture;
    const auto budget = limits.decodeBytes + libraryWorkingBytes;
    if (! directoryValuesFitFile (file))
        return {};
    // libtiff reads the table of strips or tiles when first asked for it, once
    // the picture it must match has been described and its tiles judged: a
    // table as large as the picture is never read for a picture refused.
    constexpr const char* readingDeferringTheTable = "rD";
    auto tiff = tiffsupport::open (file, readingDeferringTheTable, budget);
    if (tiff == nullptr)
        return {};

    // Every decision below is made from this one reading of the directory.
    const auto d = tiffdoor::describe (tiff.get());
    refusal = tiffdoor::refusal (d);
    if (refusal.isNotEmpty())
        return {};
    uint64_t largestStrile = 0;
    if (! limits.allowsPicture (d.width, d.height) || ! tilesFitPicture (d, refusal)
        || ! stripsHoldPicture (tiff.get(), d, file.getSize(), largestStrile, refusal))
        return {};

    constexpr int64_t bytesPerPixel = 4;
    const auto pictureBytes = (int64_t) d.width * (int64_t) d.height * bytesPerPixel;
    const auto reading = readingFor (d);
    const auto working = workingBytes (d, reading);
    if (working <= 0 || pictureBytes + working > budget)
        return {};
    // Opened again so that nothing libtiff allocates at once exceeds what this
    // picture's reading needs (a strip, tile or band; the file's own bytes, a
    // tag's values being among them), nor what the picture leaves of the budget.
    const auto heldAtOnce = std::max<int64_t> (working, file.getSize()) + libraryWorkingBytes;
    tiffsupport::Warnings warnings;
    tiff = tiffsupport::open (file, readingDeferringTheTable, std::min (heldAtOnce, budget - pictureBytes), &warnings);
    if (tiff == nullptr)
        return {};
    // What libtiff mended as it read the directory lost nothing; from here on a
    // warning is about the picture's data.
    warnings = {};
    // As the first reading described it: YCbCr JPEG strips come out as RGB.
    if (d.compression == COMPRESSION_JPEG && d.photometric == PHOTOMETRIC_YCBCR)
        TIFFSetField (tiff.get(), TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);

    std::optional<JpegStriles> jpeg;
    const auto jpegCounted = [&]
    {
        if (jpeg)
        {
            cost.jpegScansRead = jpeg->work().scans;
            cost.jpegBytesHanded = jpeg->work().bytesHanded;
        }
    };
    if (d.compression == COMPRESSION_JPEG)
    {
        jpeg.emplace (tiff.get(), d, limits, largestStrile, refusal);
        const bool judged = jpeg->start() && jpeg->judgeFirst();
        jpegCounted();
        if (! judged)
            return {};
    }

    auto image = makeSxRef<SxImageRgbaBytes> ((int) d.width, (int) d.height);
    if (! image->hasPixels())
        return {};
    StrileReading striles { &cost, jpeg ? &*jpeg : nullptr, &warnings, &refusal };
    const bool read = reading == Reading::straightRows ? readStraightRgbaRows (tiff.get(), d, *image, striles)
                                                       : readThroughRgbaReader (tiff.get(), d, *image, reading, striles);
    jpegCounted();
    if (! read)
        return {};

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
