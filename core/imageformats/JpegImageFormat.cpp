#include "core/imageformats/JpegImageFormat.h"
#include "core/imageformats/EmbeddedJpegDecoder.h"
#include "core/imageformats/IccProfile.h"
#include "core/imageformats/ImageMetadata.h"
#include "core/imageformats/ImageRows.h"
#include "core/imageformats/JpegErrorJump.h"
#include "core/imageformats/JpegDecodeCounter.h"
#include "core/imageformats/JpegScanLedger.h"
#include "core/imageformats/ReadLimits.h"

#include "core/exif/ExifSegments.h"

#include "core/PlatformQueries.h"
#include "platform/CrashHandler.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace
{
constexpr size_t minimumJpegBytes = 16;         // fewer bytes can't hold a JPEG worth decoding
constexpr unsigned maxMarkerDataBytes = 65533;  // a segment's length field (16 bits) counts itself
constexpr size_t outputBufferBytes = 65536;

// A real photograph carries a handful of APPn and COM segments (JFIF, EXIF, XMP,
// an ICC profile in pieces, a maker's notes), a few hundred kilobytes, rarely a
// megabyte or two; these limits are beyond that and keep what a file can make us
// hold (and write again into every copy) small. Once a segment doesn't fit, no
// later one is kept, so what is kept is always the file's first segments.
constexpr size_t maxKeptSegments = 256;
constexpr size_t maxKeptSegmentBytes = 4 * 1024 * 1024;

struct ErrorManager : JpegErrorJump
{
    bool dataEndedEarly = false;
};

void noteMessage (j_common_ptr cinfo, int level)
{
    // Level -1 is a warning about the data. Those that mean the scan data is cut
    // off end the decode there: libjpeg would go on making up every missing row
    // (of up to 2^28 pixels, CMYK ones slowly) only for the picture to be refused.
    auto* err = static_cast<ErrorManager*> (&jpegErrorJumpOf (cinfo));
    if (level < 0 && (err->pub.msg_code == JWRN_JPEG_EOF || err->pub.msg_code == JWRN_HIT_MARKER))
    {
        err->dataEndedEarly = true;
        leaveJpegByJump (cinfo);
    }
}

void installErrorManager (ErrorManager& err)
{
    armJpegErrorJump (err, noteMessage);
}

/** The APPn and COM segments a decode keeps, in file order, pointing into the
    decoder's input (which is all in memory and outlives the list). */
struct KeptSegments
{
    struct Segment
    {
        int code;
        const uint8_t* data;
        unsigned size;
    };
    std::vector<Segment> list;
    size_t bytes = 0;
    bool full = false;
    exifsegments::FirstExifOnly firstExif;
};

/** Reads n bytes at the source's position, which must all be there: a file cut
    inside a segment asks the source for more, whose end-of-data warning stops the decode. */
const uint8_t* takeBytes (j_decompress_ptr cinfo, size_t n)
{
    auto* src = cinfo->src;
    if (src->bytes_in_buffer < n)
    {
        (*src->fill_input_buffer) (cinfo); // the memory source warns, and the warning jumps out
        leaveJpegByJump ((j_common_ptr) cinfo);
    }
    const auto* at = src->next_input_byte;
    src->next_input_byte += n;
    src->bytes_in_buffer -= n;
    return at;
}

bool startsWith (const uint8_t* data, unsigned size, const char* text, unsigned n) noexcept
{
    return size >= n && std::memcmp (data, text, n) == 0;
}

/** libjpeg's reader for every APPn and COM segment, in place of its own: the
    JFIF density (APP0) and the Adobe transform (APP14) are taken as libjpeg
    takes them, and a segment with data is kept while the limits allow (libjpeg's
    own saving walks its whole list for each new segment and copies every one).
    Empty segments carry nothing and are passed over. */
boolean readSegment (j_decompress_ptr cinfo)
{
    const auto* lengthBytes = takeBytes (cinfo, 2);
    const unsigned length = (unsigned) (lengthBytes[0] << 8 | lengthBytes[1]);
    if (length < 2)
        leaveJpegByJump ((j_common_ptr) cinfo);
    const unsigned size = length - 2;
    const auto* data = takeBytes (cinfo, size);
    const int code = cinfo->unread_marker;

    constexpr unsigned jfifBytes = 14, adobeBytes = 12;
    if (code == JPEG_APP0 && size >= jfifBytes && startsWith (data, size, "JFIF", 5))
    {
        cinfo->saw_JFIF_marker = TRUE;
        cinfo->JFIF_major_version = data[5];
        cinfo->JFIF_minor_version = data[6];
        cinfo->density_unit = data[7];
        cinfo->X_density = (UINT16) (data[8] << 8 | data[9]);
        cinfo->Y_density = (UINT16) (data[10] << 8 | data[11]);
    }
    else if (code == JPEG_APP0 + 14 && size >= adobeBytes && startsWith (data, size, "Adobe", 5))
    {
        cinfo->saw_Adobe_marker = TRUE;
        cinfo->Adobe_transform = data[11];
    }

    auto& kept = *static_cast<KeptSegments*> (cinfo->client_data);
    if (size == 0 || kept.full)
        return TRUE;
    if (! kept.firstExif.takes (code, data, size))
        return TRUE;
    if (kept.list.size() < maxKeptSegments && size <= maxKeptSegmentBytes - kept.bytes)
    {
        kept.list.push_back ({ code, data, size });
        kept.bytes += size;
    }
    else
    {
        kept.full = true;
    }
    return TRUE;
}

bool isCmyk (J_COLOR_SPACE space) noexcept { return space == JCS_CMYK || space == JCS_YCCK; }

uint64_t countBlocks (const jpeg_decompress_struct& cinfo) noexcept
{
    uint64_t blocks = 0;
    for (int ci = 0; ci < cinfo.num_components; ++ci)
        blocks += (uint64_t) cinfo.comp_info[ci].width_in_blocks * (uint64_t) cinfo.comp_info[ci].height_in_blocks;
    return blocks;
}

/** Huffman coding gives every 8 x 8 block at least a one-bit code in its first
    scan, so a file shorter than one bit a block can't hold the picture its frame
    header declares: refused before the picture is allocated (a 600-byte file
    declaring 16384 x 16384 would otherwise cost a gigabyte of address space).
    Arithmetic coding's adaptive probabilities code an empty block in a small
    fraction of a bit (a flat 16384 x 16384 picture in a few hundred bytes); no
    photograph comes near that, so such a file must still hold a byte for every
    512 blocks. Needs the header read up to the first scan. */
bool dataCanHoldEveryBlock (const jpeg_decompress_struct& cinfo, size_t size) noexcept
{
    constexpr uint64_t blocksPerByteHuffman = 8, blocksPerByteArithmetic = 512;
    return countBlocks (cinfo) / (cinfo.arith_code ? blocksPerByteArithmetic : blocksPerByteHuffman) <= (uint64_t) size;
}

/** The bytes libjpeg holds for a multi-scan (progressive, or one scan per
    component) file: every block's coefficients, padded to whole MCUs as it
    sizes them, whatever the output scale; 0 for a single-scan file, whose
    blocks are decoded a row at a time. */
int64_t coefficientBytes (jpeg_decompress_struct& cinfo) noexcept
{
    if (! jpeg_has_multiple_scans (&cinfo))
        return 0;
    int64_t bytes = 0;
    for (int ci = 0; ci < cinfo.num_components; ++ci)
    {
        const auto& comp = cinfo.comp_info[ci];
        const auto wide = ((int64_t) comp.width_in_blocks + comp.h_samp_factor - 1) / comp.h_samp_factor * comp.h_samp_factor;
        const auto high = ((int64_t) comp.height_in_blocks + comp.v_samp_factor - 1) / comp.v_samp_factor * comp.v_samp_factor;
        bytes += wide * high * (int64_t) sizeof (JBLOCK);
    }
    return bytes;
}

/** Where decoded rows go: JUCE's RGB (b, g, r) or our own a, r, g, b words. */
enum class RowLayout { bgr, xrgb };

/** The largest of libjpeg's DCT scalings (1/8, 1/4, 1/2) that still leaves the
    longer side at least `wantedSide` pixels; 1 (full size) when wantedSide is 0. */
unsigned scaleDenominatorFor (JDIMENSION width, JDIMENSION height, int wantedSide) noexcept
{
    constexpr unsigned largestDenominator = 8;
    if (wantedSide <= 0)
        return 1;
    const auto longest = (int64_t) std::max (width, height);
    unsigned denominator = largestDenominator;
    while (denominator > 1 && (longest + denominator - 1) / denominator < wantedSide)
        denominator /= 2;
    return denominator;
}

bool readHeader (jpeg_decompress_struct& cinfo, ErrorManager& err, const uint8_t* data, size_t size, RowLayout layout,
                 int wantedSide, const ReadLimits& limits)
{
    if (setjmp (err.jump))
        return false;

    // Until the frame is known, libjpeg holds only its tables and markers.
    cinfo.mem->max_memory_to_use = (long) limits.bytesBesideThePicture;
    jpeg_mem_src (&cinfo, data, (unsigned long) size);
    jpeg_set_marker_processor (&cinfo, JPEG_COM, readSegment);
    for (int n = 0; n < 16; ++n)
        jpeg_set_marker_processor (&cinfo, JPEG_APP0 + n, readSegment);

    jpeg_read_header (&cinfo, TRUE);
    // A multi-scan file is read scan by scan, so each scan is judged before its data is decoded.
    cinfo.buffered_image = jpeg_has_multiple_scans (&cinfo);
    // libjpeg-turbo fills the X byte of XRGB with 0xff: an opaque alpha for free.
    cinfo.out_color_space = isCmyk (cinfo.jpeg_color_space) ? JCS_CMYK : layout == RowLayout::bgr ? JCS_EXT_BGR : JCS_EXT_XRGB;
    cinfo.scale_num = 1;
    cinfo.scale_denom = scaleDenominatorFor (cinfo.image_width, cinfo.image_height, wantedSide);
    jpeg_calc_output_dimensions (&cinfo);
    return true;
}

// Adobe's CMYK files store inverted ink values; without its APP14 marker they are plain.
inline void cmykRowToRgb (const uint8_t* cmyk, uint8_t* out, int width, bool inverted, RowLayout layout) noexcept
{
    const int step = layout == RowLayout::bgr ? 3 : 4;
    // Offsets of red, green and blue in an output pixel.
    const int r = layout == RowLayout::bgr ? 2 : 1, g = layout == RowLayout::bgr ? 1 : 2, b = layout == RowLayout::bgr ? 0 : 3;
    for (int x = 0; x < width; ++x, cmyk += 4, out += step)
    {
        const unsigned c = inverted ? cmyk[0] : 255u - cmyk[0];
        const unsigned m = inverted ? cmyk[1] : 255u - cmyk[1];
        const unsigned y = inverted ? cmyk[2] : 255u - cmyk[2];
        const unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
        out[r] = (uint8_t) ((c * k + 127u) / 255u);
        out[g] = (uint8_t) ((m * k + 127u) / 255u);
        out[b] = (uint8_t) ((y * k + 127u) / 255u);
        if (layout == RowLayout::xrgb)
            out[0] = 255;
    }
}

/** Starts decompressing. A multi-scan file's scans are all read here, into
    libjpeg's coefficients, each judged by the ledger before its data is
    decoded, so a file whose scans stop short is refused before the picture is
    made beside them. A scan the ledger stops at ends the reading and the
    picture is made from the scans before it. `endedEarly` tells that the rest
    of the data was left unread. */
bool startDecompress (jpeg_decompress_struct& cinfo, ErrorManager& err, JpegScanLedger& ledger,
                      JpegDecodeCounter& counter, bool& endedEarly)
{
    if (setjmp (err.jump))
        return false;
    jpeg_start_decompress (&cinfo);
    counter.install (cinfo);
    // libjpeg has read the first scan's header; each later one is judged as its header arrives.
    if (ledger.admit (cinfo) != JpegScanLedger::Verdict::decode)
        return false;
    if (! cinfo.buffered_image)
        return ! err.dataEndedEarly;

    int lastScan = 0;
    for (;;)
    {
        const int step = jpeg_consume_input (&cinfo);
        if (step == JPEG_SUSPENDED)
            return false;
        if (step == JPEG_REACHED_EOI)
        {
            lastScan = cinfo.input_scan_number;
            break;
        }
        if (step == JPEG_REACHED_SOS && ledger.admit (cinfo) != JpegScanLedger::Verdict::decode)
        {
            endedEarly = true;
            lastScan = cinfo.input_scan_number - 1;
            break;
        }
    }
    if (err.dataEndedEarly)
        return false;
    jpeg_start_output (&cinfo, lastScan);
    return true;
}

bool decompressRows (jpeg_decompress_struct& cinfo, ErrorManager& err,
                     uint8_t* pixels, size_t lineStride, uint8_t* cmykRow, RowLayout layout)
{
    if (setjmp (err.jump))
        return false;

    const bool cmyk = cinfo.out_color_space == JCS_CMYK;
    const int width = (int) cinfo.output_width;

    // Colour rows go straight into the picture, as many at once as the library
    // decodes together (an MCU row), so it never stages them in a buffer of its own.
    constexpr JDIMENSION rowsAtOnce = 16;
    JSAMPROW rows[rowsAtOnce];
    while (cinfo.output_scanline < cinfo.output_height)
    {
        auto* dest = pixels + (size_t) cinfo.output_scanline * lineStride;
        if (cmyk)
        {
            JSAMPROW row = cmykRow;
            if (jpeg_read_scanlines (&cinfo, &row, 1) != 1)
                return false;
            cmykRowToRgb (cmykRow, dest, width, cinfo.saw_Adobe_marker, layout);
            continue;
        }
        const auto count = std::min (rowsAtOnce, cinfo.output_height - cinfo.output_scanline);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = dest + (size_t) i * lineStride;
        if (jpeg_read_scanlines (&cinfo, rows, count) == 0)
            return false;
    }
    return ! err.dataEndedEarly;
}

// Finishing releases the saved markers, so they are copied out before this.
bool finishDecompress (jpeg_decompress_struct& cinfo, ErrorManager& err, bool endedEarly)
{
    if (setjmp (err.jump))
        return false;
    if (cinfo.buffered_image)
        jpeg_finish_output (&cinfo);
    // libjpeg would read what follows a scan out of order to the end of the data.
    if (! endedEarly)
        jpeg_finish_decompress (&cinfo);
    return ! err.dataEndedEarly;
}

void storeMarkers (const jpeg_decompress_struct& cinfo, juce::NamedValueSet& props)
{
    const auto& kept = *static_cast<const KeptSegments*> (cinfo.client_data);
    int count = 0;
    for (const auto& segment : kept.list)
    {
        props.set (imagemetadata::markerKey (count), segment.code);
        juce::MemoryBlock block (segment.data, segment.size);
        props.set (imagemetadata::markerDataKey (count), block.toBase64Encoding());
        ++count;
    }
    if (count > 0)
        props.set (imagemetadata::markerCount, count);
}

void storeDensity (const jpeg_decompress_struct& cinfo, juce::NamedValueSet& props)
{
    // JFIF unit 0 states an aspect ratio only; 1 and 2 are dots per inch and per
    // centimetre. Every value counts, 1 included: it is what a 1 dpi picture is written as.
    using imagemetadata::DensityUnit;
    const auto unit = ! cinfo.saw_JFIF_marker   ? DensityUnit::none
                    : cinfo.density_unit == 1 ? DensityUnit::perInch
                    : cinfo.density_unit == 2 ? DensityUnit::perCentimetre
                                              : DensityUnit::none;
    const double x = imagemetadata::dpiFromDensity (cinfo.X_density, unit);
    const double y = imagemetadata::dpiFromDensity (cinfo.Y_density, unit);
    const bool stated = x > 0.0 && y > 0.0;
    props.set (imagemetadata::resX, stated ? (int) x : (int) imagemetadata::defaultDpi);
    props.set (imagemetadata::resY, stated ? (int) y : (int) imagemetadata::defaultDpi);
}

//==============================================================================
struct StreamDestination
{
    jpeg_destination_mgr pub;
    juce::OutputStream* output;
    uint8_t* buffer;
};

void initDestination (j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<StreamDestination*> (cinfo->dest);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = outputBufferBytes;
}

boolean emptyOutputBuffer (j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<StreamDestination*> (cinfo->dest);
    if (! dest->output->write (dest->buffer, outputBufferBytes))
        ERREXIT (cinfo, JERR_FILE_WRITE);
    initDestination (cinfo);
    return TRUE;
}

void terminateDestination (j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<StreamDestination*> (cinfo->dest);
    const auto used = outputBufferBytes - dest->pub.free_in_buffer;
    if (used > 0 && ! dest->output->write (dest->buffer, used))
        ERREXIT (cinfo, JERR_FILE_WRITE);
}

struct MarkerToWrite
{
    int code;
    const uint8_t* data;
    unsigned size;
};

struct EncodeInput
{
    const uint8_t* pixels;
    int lineStride;
    bool rowsAreReady;    // rows go to libjpeg as they are; otherwise premultiplied b, g, r, a rows are converted
    uint8_t* rowBuffer;
    const MarkerToWrite* markers;
    size_t numMarkers;
};

int qualitySetting (float quality) noexcept
{
    return juce::roundToInt (juce::jlimit (0.0f, 1.0f, quality) * 100.0f);
}

std::atomic<bool> integerDctForBenchmarks { false };

J_DCT_METHOD dctMethod() noexcept { return integerDctForBenchmarks.load (std::memory_order_relaxed) ? JDCT_ISLOW : JDCT_FLOAT; }

bool setCompressionDefaults (jpeg_compress_struct& cinfo, ErrorManager& err, double dpiX, double dpiY, float quality)
{
    if (setjmp (err.jump))
        return false;
    jpeg_set_defaults (&cinfo);
    cinfo.density_unit = 1; // dots per inch; the reader takes back exactly these numbers
    cinfo.X_density = (UINT16) imagemetadata::wholeDpi (dpiX);
    cinfo.Y_density = (UINT16) imagemetadata::wholeDpi (dpiY);
    cinfo.dct_method = dctMethod();
    cinfo.optimize_coding = TRUE;
    jpeg_set_quality (&cinfo, qualitySetting (quality), TRUE);
    return true;
}

bool compress (jpeg_compress_struct& cinfo, ErrorManager& err, const EncodeInput& in)
{
    if (setjmp (err.jump))
        return false;

    jpeg_start_compress (&cinfo, TRUE);

    for (size_t i = 0; i < in.numMarkers; ++i)
        jpeg_write_marker (&cinfo, in.markers[i].code, in.markers[i].data, in.markers[i].size);

    const int width = (int) cinfo.image_width;
    while (cinfo.next_scanline < cinfo.image_height)
    {
        auto* src = in.pixels + (size_t) cinfo.next_scanline * (size_t) in.lineStride;
        JSAMPROW row = const_cast<uint8_t*> (src);
        if (! in.rowsAreReady)
        {
            imagerows::argbRowToBgr (src, in.rowBuffer, width);
            row = in.rowBuffer;
        }
        jpeg_write_scanlines (&cinfo, &row, 1);
    }

    jpeg_finish_compress (&cinfo);
    return true;
}

bool shouldCopyMarker (int code, const juce::MemoryBlock& data)
{
    const bool isApp = code >= JPEG_APP0 && code <= JPEG_APP0 + 15;
    if (! isApp && code != JPEG_COM)
        return false;
    if (data.getSize() > maxMarkerDataBytes)
        return false;
    auto startsWith = [&data] (const char* text, size_t n)
    { return data.getSize() >= n && std::memcmp (data.getData(), text, n) == 0; };
    // Our encoder writes its own JFIF header; an Adobe segment would tell readers
    // that the (now RGB) data is in Adobe's colour transform.
    if (code == JPEG_APP0 && data.getSize() > 4 && startsWith ("JFIF\0", 5))
        return false;
    if ((code == JPEG_APP0 || code == JPEG_APP0 + 14) && startsWith ("Adobe", 5))
        return false;
    return true;
}
} // namespace

//==============================================================================
bool JpegImageFormat::usesFileExtension (const juce::File& file)
{
    return file.hasFileExtension ("jpeg;jpg");
}

bool JpegImageFormat::canUnderstand (juce::InputStream& input)
{
    constexpr int bytesToCheck = 10;
    uint8_t header[bytesToCheck];
    return input.read (header, bytesToCheck) == bytesToCheck
        && header[0] == 0xff && header[1] == 0xd8 && header[2] == 0xff;
}

juce::Image JpegImageFormat::decodeImage (juce::InputStream& input)
{
    const auto start = input.getPosition();
    juce::MemoryBlock block;
    input.readIntoMemoryBlock (block);
    size_t consumed = 0;
    auto image = decodeFromMemory (block.getData(), block.getSize(), &consumed);
    input.setPosition (start + (juce::int64) consumed);
    return image;
}

namespace
{
/** Decodes into memory that `allocate (width, height, lineStride)` provides (null
    refuses the size); `beforeFinish (cinfo)` sees the saved segments before
    libjpeg releases them. False, with nothing to keep, on any failure. */
template <typename Allocate, typename BeforeFinish>
bool decodeJpeg (const void* data, size_t size, const ReadLimits& limits, RowLayout layout, Allocate&& allocate,
                 BeforeFinish&& beforeFinish, size_t* bytesConsumed, int wantedSide = 0)
{
    if (bytesConsumed != nullptr)
        *bytesConsumed = 0;
    if (data == nullptr || size <= minimumJpegBytes)
        return false;

    jpeg_decompress_struct cinfo {};
    ErrorManager err;
    installErrorManager (err);
    cinfo.err = &err.pub;
    jpeg_create_decompress (&cinfo);
    KeptSegments kept;
    cinfo.client_data = &kept;
    std::optional<JpegScanLedger> scans;
    JpegDecodeCounter counter;
    bool endedEarly = false;

    bool ok = readHeader (cinfo, err, static_cast<const uint8_t*> (data), size, layout, wantedSide, limits);
    std::vector<uint8_t> cmykRow;
    size_t lineStride = 0;
    uint8_t* pixels = nullptr;
    if (ok)
    {
        // The picture and libjpeg's coefficients come out of one budget, the read's.
        constexpr int64_t bytesPerPixel = 4;
        const auto pictureBytes = (int64_t) cinfo.output_width * (int64_t) cinfo.output_height * bytesPerPixel;
        const auto coefficients = coefficientBytes (cinfo);
        if (! limits.allowsPicture (cinfo.output_width, cinfo.output_height) || ! dataCanHoldEveryBlock (cinfo, size)
            || pictureBytes + coefficients > limits.decodeBytes)
            ok = false;
        else
        {
            scans.emplace (cinfo, limits.jpegPasses);
            // libjpeg's memory manager refuses (an error, never an abort) what goes past this,
            // so its own limit holds the coefficients to what the budget leaves beside the picture.
            cinfo.mem->max_memory_to_use = (long) (std::min (coefficients, limits.decodeBytes - pictureBytes) + limits.bytesBesideThePicture);
            counter.watchCoefficients (cinfo);
            if (startDecompress (cinfo, err, *scans, counter, endedEarly))
                pixels = allocate ((int) cinfo.output_width, (int) cinfo.output_height, lineStride);
        }
        ok = pixels != nullptr;
    }
    if (ok && cinfo.out_color_space == JCS_CMYK)
        cmykRow.resize ((size_t) cinfo.output_width * 4);

    ok = ok && decompressRows (cinfo, err, pixels, lineStride, cmykRow.data(), layout);
    if (ok)
    {
        beforeFinish (cinfo);
        ok = finishDecompress (cinfo, err, endedEarly);
    }
    if (ok && bytesConsumed != nullptr)
        *bytesConsumed = endedEarly ? size : size - cinfo.src->bytes_in_buffer;

    jpeg_destroy_decompress (&cinfo);
    return ok;
}
} // namespace

juce::Image JpegImageFormat::decodeFromMemory (const void* data, size_t size, size_t* bytesConsumed)
{
    juce::Image image;
    std::unique_ptr<juce::Image::BitmapData> bits;
    auto allocate = [&] (int width, int height, size_t& lineStride) -> uint8_t*
    {
        image = imagerows::createImage (juce::Image::RGB, width, height, false);
        if (! image.isValid())
            return nullptr;
        bits = std::make_unique<juce::Image::BitmapData> (image, juce::Image::BitmapData::writeOnly);
        lineStride = (size_t) bits->lineStride;
        return bits->data;
    };
    auto storeMetadata = [&] (const jpeg_decompress_struct& cinfo)
    {
        auto& props = *image.getProperties();
        props.set (imagemetadata::originalImageHadAlpha, false);
        storeDensity (cinfo, props);
        storeMarkers (cinfo, props);
    };
    const bool ok = decodeJpeg (data, size, ReadLimits::forFile (FileKind::photograph), RowLayout::bgr, allocate,
                                storeMetadata, bytesConsumed);
    bits.reset();
    return ok ? image : juce::Image();
}

SxRef<SxImageRgbaBytes> JpegImageFormat::decodeToRgbaBytes (const void* data, size_t size, juce::NamedValueSet* properties)
{
    return decodeScaledToRgbaBytes (data, size, 0, ReadLimits::forFile (FileKind::photograph), properties);
}

SxRef<SxImageRgbaBytes> JpegImageFormat::decodeScaledToRgbaBytes (const void* data, size_t size, int wantedSide,
                                                                 const ReadLimits& limits, juce::NamedValueSet* properties)
{
    SxRef<SxImageRgbaBytes> image;
    auto allocate = [&] (int width, int height, size_t& lineStride) -> uint8_t*
    {
        image = makeSxRef<SxImageRgbaBytes> (width, height);
        if (! image->hasPixels())
            return nullptr;
        lineStride = (size_t) image->getLineStride();
        return image->getLine (0);
    };
    juce::NamedValueSet found;
    auto storeMetadata = [&] (const jpeg_decompress_struct& cinfo)
    {
        if (properties == nullptr)
            return;
        found.set (imagemetadata::originalImageHadAlpha, false);
        storeDensity (cinfo, found);
        storeMarkers (cinfo, found);
    };
    const bool ok = decodeJpeg (data, size, limits, RowLayout::xrgb, allocate, storeMetadata, nullptr, wantedSide);
    if (! ok)
        return {};
    if (properties != nullptr)
        *properties = std::move (found);
    return image;
}

namespace
{
/** The saved segments of an image's properties that may go into a new file, with
    their decoded bytes kept alive beside the list that points into them. */
struct MarkersToWrite
{
    std::vector<juce::MemoryBlock> data;
    std::vector<MarkerToWrite> list;

    explicit MarkersToWrite (const juce::NamedValueSet& props)
    {
        const int count = juce::jmax (0, (int) props.getWithDefault (imagemetadata::markerCount, 0));
        data.reserve ((size_t) count);
        for (int n = 0; n < count; ++n)
        {
            const int code = props.getWithDefault (imagemetadata::markerKey (n), 0);
            juce::MemoryBlock block;
            if (! block.fromBase64Encoding (props.getWithDefault (imagemetadata::markerDataKey (n), {}).toString()))
                continue;
            if (! shouldCopyMarker (code, block))
                continue;
            data.push_back (std::move (block));
            list.push_back ({ code, static_cast<const uint8_t*> (data.back().getData()), (unsigned) data.back().getSize() });
        }
        dropProfileUnlessRgb();
    }

    /** We write RGB pixels whatever the source held: a CMYK or grey profile, or
        one that can't be read whole, would have readers convert colours wrongly. */
    void dropProfileUnlessRgb()
    {
        auto isProfileChunk = [] (const MarkerToWrite& m) { return iccprofile::isJpegChunk (m.code, { m.data, m.size }); };
        std::vector<iccprofile::Bytes> chunks;
        for (auto& m : list)
            if (isProfileChunk (m))
                chunks.push_back ({ m.data, m.size });
        if (chunks.empty() || iccprofile::describesRgbPixels (iccprofile::joinJpegChunks (chunks)))
            return;
        list.erase (std::remove_if (list.begin(), list.end(), isProfileChunk), list.end());
    }
};

struct RowsToEncode
{
    int width, height;
    J_COLOR_SPACE colourSpace;
    int components;
    const uint8_t* pixels;
    int lineStride;
    bool rowsAreReady;
};

/** A compressor for the rows' size and colours, writing to the stream; destroyed with it. */
struct StreamCompressor
{
    StreamCompressor (const RowsToEncode& rows, juce::OutputStream& output) : outputBuffer (outputBufferBytes)
    {
        installErrorManager (err);
        cinfo.err = &err.pub;
        jpeg_create_compress (&cinfo);

        dest.pub.init_destination = initDestination;
        dest.pub.empty_output_buffer = emptyOutputBuffer;
        dest.pub.term_destination = terminateDestination;
        dest.output = &output;
        dest.buffer = outputBuffer.data();
        cinfo.dest = &dest.pub;

        cinfo.image_width = (JDIMENSION) rows.width;
        cinfo.image_height = (JDIMENSION) rows.height;
        cinfo.input_components = rows.components;
        cinfo.in_color_space = rows.colourSpace;
    }

    ~StreamCompressor() { jpeg_destroy_compress (&cinfo); }

    jpeg_compress_struct cinfo {};
    ErrorManager err;
    std::vector<uint8_t> outputBuffer;
    StreamDestination dest {};

    JUCE_DECLARE_NON_COPYABLE (StreamCompressor)
};

bool encodeInOnePass (const RowsToEncode& rows, const juce::NamedValueSet& props, double dpiX, double dpiY,
                      float quality, juce::OutputStream& output)
{
    MarkersToWrite markers (props);
    std::vector<uint8_t> rowBuffer (rows.rowsAreReady ? 0 : (size_t) rows.width * 3);
    StreamCompressor c (rows, output);

    // The jump target lives in its own function, so no local here is live across setjmp.
    if (! setCompressionDefaults (c.cinfo, c.err, dpiX, dpiY, quality))
        return false;
    EncodeInput in { rows.pixels, rows.lineStride, rows.rowsAreReady, rowBuffer.data(),
                     markers.list.data(), markers.list.size() };
    return compress (c.cinfo, c.err, in);
}

//==============================================================================
// A tall picture is encoded in bands of block rows on several threads. Each band
// goes through libjpeg on its own (colour conversion, subsampling and the DCT
// depend only on the band's own rows when it starts on a block row), its
// quantised blocks are read back and laid into one set of whole-picture
// coefficients, and libjpeg writes those with the optimised Huffman tables. The
// tables and every byte of the file are what a single pass would write.
constexpr int minBlockRowsPerBand = 8;

/** The blocks of one component for the whole picture: a row pointer per block row. */
struct ComponentRows
{
    JBLOCKARRAY rows;
    int blockRowsPerMcuRow; // the component's vertical sampling factor
};

struct Band
{
    int firstRow, numRows;
    bool ok = false;
};

/** Encodes the band's rows into memory with the picture's quantisation (the
    entropy coding is thrown away). The buffer is malloc'd by libjpeg: free() it. */
bool encodeBand (const RowsToEncode& rows, const Band& band, int qualitySetting, uint8_t* rowBuffer,
                 unsigned char** data, unsigned long* size)
{
    jpeg_compress_struct cinfo {};
    ErrorManager err;
    installErrorManager (err);
    cinfo.err = &err.pub;
    jpeg_create_compress (&cinfo);
    cinfo.image_width = (JDIMENSION) rows.width;
    cinfo.image_height = (JDIMENSION) band.numRows;
    cinfo.input_components = rows.components;
    cinfo.in_color_space = rows.colourSpace;

    bool ok = false;
    if (! setjmp (err.jump))
    {
        jpeg_mem_dest (&cinfo, data, size);
        jpeg_set_defaults (&cinfo);
        cinfo.dct_method = dctMethod();
        jpeg_set_quality (&cinfo, qualitySetting, TRUE);
        jpeg_start_compress (&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height)
        {
            const auto y = (size_t) band.firstRow + cinfo.next_scanline;
            JSAMPROW row = const_cast<uint8_t*> (rows.pixels + y * (size_t) rows.lineStride);
            if (! rows.rowsAreReady)
            {
                imagerows::argbRowToBgr (row, rowBuffer, rows.width);
                row = rowBuffer;
            }
            jpeg_write_scanlines (&cinfo, &row, 1);
        }
        jpeg_finish_compress (&cinfo);
        ok = true;
    }
    jpeg_destroy_compress (&cinfo);
    return ok;
}

/** Reads the band's quantised blocks back and copies each component's block
    rows into the whole picture's, from the band's first row of MCUs on. */
bool copyBandBlocks (const unsigned char* data, unsigned long size, const ComponentRows* whole,
                     int numComponents, int firstMcuRow)
{
    jpeg_decompress_struct dinfo {};
    ErrorManager err;
    installErrorManager (err);
    dinfo.err = &err.pub;
    jpeg_create_decompress (&dinfo);

    bool ok = false;
    if (! setjmp (err.jump))
    {
        jpeg_mem_src (&dinfo, data, size);
        jpeg_read_header (&dinfo, TRUE);
        auto* arrays = jpeg_read_coefficients (&dinfo);
        if (arrays != nullptr && dinfo.num_components == numComponents)
        {
            for (int ci = 0; ci < numComponents; ++ci)
            {
                const auto& comp = dinfo.comp_info[ci];
                const int step = comp.v_samp_factor;
                const int high = (int) comp.height_in_blocks;
                const auto rowBytes = (size_t) comp.width_in_blocks * sizeof (JBLOCK);
                auto* target = whole[ci].rows + (size_t) firstMcuRow * (size_t) whole[ci].blockRowsPerMcuRow;
                for (int r = 0; r < high; r += step)
                {
                    auto blocks = dinfo.mem->access_virt_barray ((j_common_ptr) &dinfo, arrays[ci], (JDIMENSION) r, (JDIMENSION) step, FALSE);
                    for (int k = 0; k < step && r + k < high; ++k)
                        std::memcpy (target[r + k], blocks[k], rowBytes);
                }
            }
            ok = true;
        }
        jpeg_finish_decompress (&dinfo);
    }
    jpeg_destroy_decompress (&dinfo);
    return ok;
}

void runBand (const RowsToEncode& rows, Band& band, int qualitySetting, const ComponentRows* whole,
              int numComponents, int mcuHeight)
{
    std::vector<uint8_t> rowBuffer (rows.rowsAreReady ? 0 : (size_t) rows.width * 3);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    band.ok = encodeBand (rows, band, qualitySetting, rowBuffer.data(), &data, &size)
              && copyBandBlocks (data, size, whole, numComponents, band.firstRow / mcuHeight);
    std::free (data);
}

long long divideRoundingUp (long long a, long long b) noexcept { return (a + b - 1) / b; }

/** The whole picture's coefficients on cinfo's memory (defaults already set),
    every row reachable at once. */
bool allocateCoefficients (jpeg_compress_struct& cinfo, ErrorManager& err, jvirt_barray_ptr* arrays,
                           ComponentRows* whole, int maxH, int maxV)
{
    if (setjmp (err.jump))
        return false;
    JDIMENSION highs[MAX_COMPONENTS] {};
    for (int ci = 0; ci < cinfo.num_components; ++ci)
    {
        const auto& comp = cinfo.comp_info[ci];
        // As libjpeg sizes them: blocks holding the component's samples, padded to whole MCUs.
        const auto wide = divideRoundingUp ((long long) cinfo.image_width * comp.h_samp_factor, (long long) maxH * DCTSIZE);
        const auto high = divideRoundingUp ((long long) cinfo.image_height * comp.v_samp_factor, (long long) maxV * DCTSIZE);
        highs[ci] = (JDIMENSION) (divideRoundingUp (high, comp.v_samp_factor) * comp.v_samp_factor);
        arrays[ci] = cinfo.mem->request_virt_barray ((j_common_ptr) &cinfo, JPOOL_IMAGE, FALSE,
                                                     (JDIMENSION) (divideRoundingUp (wide, comp.h_samp_factor) * comp.h_samp_factor),
                                                     highs[ci], highs[ci]);
    }
    cinfo.mem->realize_virt_arrays ((j_common_ptr) &cinfo);
    for (int ci = 0; ci < cinfo.num_components; ++ci)
        whole[ci] = { cinfo.mem->access_virt_barray ((j_common_ptr) &cinfo, arrays[ci], 0, highs[ci], TRUE),
                      cinfo.comp_info[ci].v_samp_factor };
    return true;
}

/** Fills the whole picture's coefficients band by band; false if any band failed. */
bool fillCoefficientsInBands (jpeg_compress_struct& cinfo, ErrorManager& err, const RowsToEncode& rows,
                              int bands, int qualitySetting, jvirt_barray_ptr* arrays)
{
    const int numComponents = cinfo.num_components;
    int maxH = 1, maxV = 1;
    for (int ci = 0; ci < numComponents; ++ci)
    {
        maxH = std::max (maxH, cinfo.comp_info[ci].h_samp_factor);
        maxV = std::max (maxV, cinfo.comp_info[ci].v_samp_factor);
    }

    ComponentRows whole[MAX_COMPONENTS] {};
    if (! allocateCoefficients (cinfo, err, arrays, whole, maxH, maxV))
        return false;

    // Bands start on rows of MCUs, so no band's subsampling or padding reaches another's rows.
    const int mcuHeight = maxV * DCTSIZE;
    const int mcuRows = (int) divideRoundingUp (rows.height, mcuHeight);
    std::vector<Band> list ((size_t) bands);
    for (int b = 0; b < bands; ++b)
    {
        const int first = (int) ((long long) mcuRows * b / bands) * mcuHeight;
        const int end = std::min (rows.height, (int) ((long long) mcuRows * (b + 1) / bands) * mcuHeight);
        list[(size_t) b] = { first, end - first };
    }

    std::vector<std::thread> threads;
    threads.reserve (list.size());
    for (size_t b = 1; b < list.size(); ++b)
    {
        try
        {
            threads.emplace_back ([&, b] {
                const platform::CrashHandler::ThreadStack crashStack;
                runBand (rows, list[b], qualitySetting, whole, numComponents, mcuHeight);
            });
        }
        catch (...)
        {
            break; // the caller runs the bands no thread took
        }
    }
    for (size_t b = threads.size() + 1; b < list.size(); ++b)
        runBand (rows, list[b], qualitySetting, whole, numComponents, mcuHeight);
    runBand (rows, list.front(), qualitySetting, whole, numComponents, mcuHeight);
    for (auto& t : threads)
        t.join();

    return std::all_of (list.begin(), list.end(), [] (const Band& b) { return b.ok; });
}

bool writeCoefficients (jpeg_compress_struct& cinfo, ErrorManager& err, jvirt_barray_ptr* arrays,
                        const MarkerToWrite* markers, size_t numMarkers)
{
    if (setjmp (err.jump))
        return false;
    jpeg_write_coefficients (&cinfo, arrays);
    for (size_t i = 0; i < numMarkers; ++i)
        jpeg_write_marker (&cinfo, markers[i].code, markers[i].data, markers[i].size);
    jpeg_finish_compress (&cinfo);
    return true;
}

int bandsFor (const RowsToEncode& rows)
{
    constexpr int tallestBlockRow = 2 * DCTSIZE; // the luma of 2 x 2 subsampled chroma
    const int blockRows = (rows.height + tallestBlockRow - 1) / tallestBlockRow;
    return std::clamp (std::min (getNumCpusCached(), blockRows / minBlockRowsPerBand), 1, 64);
}

bool encodeInBands (const RowsToEncode& rows, int bands, const juce::NamedValueSet& props, double dpiX,
                    double dpiY, float quality, juce::OutputStream& output, bool& fallBack)
{
    MarkersToWrite markers (props);
    StreamCompressor c (rows, output);

    jvirt_barray_ptr arrays[MAX_COMPONENTS] {};
    const bool filled = setCompressionDefaults (c.cinfo, c.err, dpiX, dpiY, quality)
                        && fillCoefficientsInBands (c.cinfo, c.err, rows, bands, qualitySetting (quality), arrays);
    // Nothing has reached the stream yet: the caller may still take the single pass.
    fallBack = ! filled;
    return filled && writeCoefficients (c.cinfo, c.err, arrays, markers.list.data(), markers.list.size());
}

bool encodeJpeg (const RowsToEncode& rows, const juce::NamedValueSet& props, double dpiX, double dpiY,
                 float quality, juce::OutputStream& output)
{
    const int bands = bandsFor (rows);
    if (bands > 1)
    {
        bool fallBack = false;
        const bool written = encodeInBands (rows, bands, props, dpiX, dpiY, quality, output, fallBack);
        if (! fallBack)
            return written;
    }
    return encodeInOnePass (rows, props, dpiX, dpiY, quality, output);
}
} // namespace

bool JpegImageFormat::writeImageToStream (const juce::Image& sourceImage, juce::OutputStream& output)
{
    auto image = imagerows::colourImageToWrite (sourceImage);
    if (! image.isValid())
        return false;
    juce::Image::BitmapData bits (image, juce::Image::BitmapData::readOnly);
    const bool isRgb = image.getFormat() == juce::Image::RGB;
    const RowsToEncode rows { image.getWidth(), image.getHeight(), JCS_EXT_BGR, 3, bits.data, bits.lineStride, isRgb };

    const bool ok = encodeJpeg (rows, *sourceImage.getProperties(), imagemetadata::getResolutionX (sourceImage),
                                imagemetadata::getResolutionY (sourceImage), quality < 0.0f ? defaultQuality : quality, output);
    if (quality < 0.0f)
        quality = defaultQuality;
    return ok;
}

void JpegImageFormat::setIntegerDctForBenchmarks (bool integer) noexcept { integerDctForBenchmarks.store (integer); }

bool JpegImageFormat::writeRgbaBytes (const SxImageRgbaBytes& image, const juce::NamedValueSet& properties,
                                      double dpiX, double dpiY, juce::OutputStream& output, float quality)
{
    if (! image.hasPixels() || image.width <= 0 || image.height <= 0)
        return false;
    // libjpeg-turbo reads our a, r, g, b bytes as X, R, G, B: the alpha byte is skipped.
    const RowsToEncode rows { image.width, image.height, JCS_EXT_XRGB, 4, image.getLine (0), image.getLineStride(), true };
    return encodeJpeg (rows, properties, dpiX, dpiY, quality < 0.0f ? defaultQuality : quality, output);
}

//==============================================================================
namespace
{
bool readTablesOnly (jpeg_decompress_struct& cinfo, ErrorManager& err, const uint8_t* data, size_t size)
{
    if (setjmp (err.jump))
        return false;
    jpeg_mem_src (&cinfo, data, (unsigned long) size);
    return jpeg_read_header (&cinfo, FALSE) == JPEG_HEADER_TABLES_ONLY;
}

/** Reads a stream's header up to its first scan; `failure` is libjpeg's message code when it can't. */
bool readStreamHeader (jpeg_decompress_struct& cinfo, ErrorManager& err, const uint8_t* data, size_t size, int& failure)
{
    if (setjmp (err.jump))
    {
        failure = err.pub.msg_code;
        return false;
    }
    jpeg_mem_src (&cinfo, data, (unsigned long) size);
    return jpeg_read_header (&cinfo, TRUE) == JPEG_HEADER_OK;
}

/** The colours the containing format states, in place of libjpeg's guess from the stream's markers. */
bool setColours (jpeg_decompress_struct& cinfo, ErrorManager& err, EmbeddedJpegDecoder::Colours colours)
{
    if (setjmp (err.jump))
        return false;
    const bool yCbCr = colours == EmbeddedJpegDecoder::Colours::yCbCrAsRgb;
    cinfo.jpeg_color_space = yCbCr ? JCS_YCbCr : JCS_UNKNOWN;
    cinfo.out_color_space = yCbCr ? JCS_RGB : JCS_UNKNOWN;
    cinfo.buffered_image = jpeg_has_multiple_scans (&cinfo);
    jpeg_calc_output_dimensions (&cinfo);
    return true;
}

bool samplingIs (const jpeg_decompress_struct& cinfo, const EmbeddedJpegDecoder::Frame& frame) noexcept
{
    if (cinfo.num_components != frame.components)
        return false;
    for (int ci = 0; ci < cinfo.num_components; ++ci)
        if (cinfo.comp_info[ci].h_samp_factor != (ci == 0 ? frame.hSampling : 1)
            || cinfo.comp_info[ci].v_samp_factor != (ci == 0 ? frame.vSampling : 1))
            return false;
    return true;
}
} // namespace

struct EmbeddedJpegDecoder::State
{
    jpeg_decompress_struct cinfo {};
    ErrorManager err;
};

EmbeddedJpegDecoder::EmbeddedJpegDecoder (const ReadLimits& readLimits) : limits (readLimits), state (std::make_unique<State>())
{
    installErrorManager (state->err);
    state->cinfo.err = &state->err.pub;
    jpeg_create_decompress (&state->cinfo);
    state->cinfo.mem->max_memory_to_use = (long) limits.bytesBesideThePicture;
}

EmbeddedJpegDecoder::~EmbeddedJpegDecoder()
{
    jpeg_destroy_decompress (&state->cinfo);
}

bool EmbeddedJpegDecoder::readTables (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return false;
    done.bytesHanded += (int64_t) size;
    return readTablesOnly (state->cinfo, state->err, static_cast<const uint8_t*> (data), size);
}

EmbeddedJpegDecoder::Outcome EmbeddedJpegDecoder::decode (const void* data, size_t size, const Frame& frame, uint8_t* rows,
                                                          size_t lineStride)
{
    const auto started = start (data, size, frame);
    return started == Outcome::decoded ? finish (rows, lineStride) : started;
}

EmbeddedJpegDecoder::Outcome EmbeddedJpegDecoder::start (const void* data, size_t size, const Frame& frame)
{
    // A stream with no bytes holds none of its picture.
    if (data == nullptr || size == 0)
        return Outcome::endsEarly;
    done.bytesHanded += (int64_t) size;
    const auto outcome = judgeStream (static_cast<const uint8_t*> (data), size, frame);
    done.scans += state->cinfo.input_scan_number;
    return afterward (outcome);
}

EmbeddedJpegDecoder::Outcome EmbeddedJpegDecoder::finish (uint8_t* rows, size_t lineStride)
{
    // The first scan was counted as the header reached it.
    const auto before = state->cinfo.input_scan_number;
    const auto outcome = decodeStream (rows, lineStride);
    done.scans += state->cinfo.input_scan_number - before;
    return afterward (outcome);
}

void EmbeddedJpegDecoder::abandon()
{
    jpeg_abort_decompress (&state->cinfo);
}

EmbeddedJpegDecoder::Outcome EmbeddedJpegDecoder::afterward (Outcome outcome)
{
    return outcome != Outcome::decoded && state->err.dataEndedEarly ? Outcome::endsEarly : outcome;
}

EmbeddedJpegDecoder::Outcome EmbeddedJpegDecoder::judgeStream (const uint8_t* data, size_t size, const Frame& frame)
{
    auto& cinfo = state->cinfo;
    auto& err = state->err;
    int failure = 0;
    if (! readStreamHeader (cinfo, err, data, size, failure))
        return failure == JERR_SOF_UNSUPPORTED ? Outcome::otherProcess : Outcome::damaged;
    if (cinfo.progressive_mode)
        return Outcome::progressive;
    if (cinfo.arith_code)
        return Outcome::arithmetic;
    if (cinfo.data_precision != BITS_IN_JSAMPLE)
        return Outcome::deeperSamples;
    stated[0] = cinfo.image_width;
    stated[1] = cinfo.image_height;
    if (cinfo.image_width != frame.width
        || (cinfo.image_height != frame.height && (frame.otherHeight == 0 || cinfo.image_height != frame.otherHeight)))
        return Outcome::wrongFrameSize;
    if (! samplingIs (cinfo, frame) || ! setColours (cinfo, err, frame.colours) || cinfo.output_components != frame.components)
        return Outcome::damaged;
    if (! dataCanHoldEveryBlock (cinfo, size))
        return Outcome::endsEarly;
    // A stream scanned a component at a time holds every coefficient at once, beside the rows.
    if (coefficientBytes (cinfo) > limits.bytesBesideThePicture)
        return Outcome::damaged;
    return Outcome::decoded;
}

EmbeddedJpegDecoder::Outcome EmbeddedJpegDecoder::decodeStream (uint8_t* rows, size_t lineStride)
{
    auto& cinfo = state->cinfo;
    auto& err = state->err;
    JpegScanLedger scans (cinfo, limits.jpegPasses);
    JpegDecodeCounter counter;
    bool endedEarly = false;
    // A stream whose scans the ledger stops short of would leave rows undecoded.
    if (! startDecompress (cinfo, err, scans, counter, endedEarly) || endedEarly)
        return Outcome::damaged;
    if (! decompressRows (cinfo, err, rows, lineStride, nullptr, RowLayout::xrgb) || ! finishDecompress (cinfo, err, false))
        return Outcome::damaged;
    return Outcome::decoded;
}
