#include "core/imageformats/TiffJpegStreams.h"

#include "core/imageformats/JpegErrorJump.h"

#include <algorithm>

#include <jerror.h>

namespace
{
enum class Outcome { baseline, progressive, arithmetic, deeperSamples, otherProcess, unreadable };

/** The largest frame a strip or tile may state: libtiff's codec refuses a larger
    one, except in the last strip, whose frame may keep the height of the others. */
struct FrameLimit
{
    uint32_t width = 0, height = 0;
};

/** Marks the components of the scan libjpeg has just reached; false when one of
    them was scanned before. */
bool markScan (const jpeg_decompress_struct& cinfo, bool (&scanned)[MAX_COMPONENTS])
{
    for (int i = 0; i < cinfo.comps_in_scan; ++i)
    {
        const auto index = cinfo.cur_comp_info[i]->component_index;
        if (index < 0 || index >= MAX_COMPONENTS || scanned[index])
            return false;
        scanned[index] = true;
    }
    return true;
}

/** One strip or tile's stream as libtiff's codec reads it: its header after the
    shared tables, then, when its first scan leaves components for later ones,
    each later scan as libjpeg reaches it. libjpeg leaves this function by a
    jump on an error, so it holds nothing that needs destroying. */
Outcome readStream (jpeg_decompress_struct& cinfo, const uint8_t* data, size_t size, FrameLimit limit,
                    tiffjpeg::Reading& reading)
{
    ++reading.streams;
    jpeg_mem_src (&cinfo, data, (unsigned long) size);
    if (jpeg_read_header (&cinfo, TRUE) != JPEG_HEADER_OK)
        return Outcome::unreadable;
    ++reading.scans;
    if (cinfo.progressive_mode)
        return Outcome::progressive;
    if (cinfo.arith_code)
        return Outcome::arithmetic;
    if (cinfo.data_precision != BITS_IN_JSAMPLE)
        return Outcome::deeperSamples;
    if (cinfo.image_width > limit.width || cinfo.image_height > limit.height)
        return Outcome::unreadable;

    // A single scan of every component ends the stream: libjpeg itself refuses
    // a second one. Scans of some components hold every coefficient of the
    // frame at once and may come back; each component is taken once.
    if (cinfo.comps_in_scan < cinfo.num_components)
    {
        // libjpeg allocates the frame's coefficients as it starts, within its
        // `max_memory_to_use`, and refuses a frame that needs more.
        bool scanned[MAX_COMPONENTS] {};
        if (! markScan (cinfo, scanned))
            return Outcome::unreadable;
        cinfo.buffered_image = TRUE;
        jpeg_start_decompress (&cinfo);
        for (;;)
        {
            const int step = jpeg_consume_input (&cinfo);
            if (step == JPEG_REACHED_EOI || step == JPEG_SUSPENDED)
                break;
            if (step == JPEG_REACHED_SOS)
            {
                ++reading.scans;
                if (! markScan (cinfo, scanned))
                    return Outcome::unreadable;
            }
        }
    }
    jpeg_abort_decompress (&cinfo);
    return Outcome::baseline;
}

tiffjpeg::Verdict verdictOf (Outcome outcome)
{
    switch (outcome)
    {
        case Outcome::baseline:      return { true, {} };
        case Outcome::progressive:   return { false, "uses progressive JPEG compression" };
        case Outcome::arithmetic:    return { false, "uses arithmetic-coded JPEG compression" };
        case Outcome::deeperSamples: return { false, "uses JPEG compression of more than 8 bits a sample" };
        case Outcome::otherProcess:  return { false, "uses lossless or hierarchical JPEG compression" };
        case Outcome::unreadable:    return { false, {} };
    }
    return {};
}

/** Reads the tables, then each stream in turn with the same decompressor, so
    the tables stay for every stream as they do in libtiff's codec. */
Outcome readAll (jpeg_decompress_struct& cinfo, JpegErrorJump& failure, const TiffDescription& d, const std::vector<tiffjpeg::Stream>& streams,
                 const uint8_t* tables, uint32_t tablesBytes, const uint8_t* fileBytes, uint64_t fileSize, int64_t allowanceBytes,
                 tiffjpeg::Reading& reading)
{
    if (setjmp (failure.jump) != 0)
        return failure.pub.msg_code == JERR_SOF_UNSUPPORTED ? Outcome::otherProcess : Outcome::unreadable;
    cinfo.mem->max_memory_to_use = (long) allowanceBytes;

    if (tables != nullptr)
    {
        ++reading.streams;
        jpeg_mem_src (&cinfo, tables, tablesBytes);
        // As libtiff's codec requires: tables, and no picture.
        if (jpeg_read_header (&cinfo, FALSE) != JPEG_HEADER_TABLES_ONLY)
            return Outcome::unreadable;
    }

    const FrameLimit limit = d.tiled ? FrameLimit { d.tileWidth, d.tileLength }
                                     : FrameLimit { d.width, std::min (d.rowsPerStrip, d.height) };
    for (const auto& stream : streams)
    {
        if (stream.offset > fileSize || stream.bytes > fileSize - stream.offset)
            return Outcome::unreadable;
        const auto outcome = readStream (cinfo, fileBytes + stream.offset, (size_t) stream.bytes, limit, reading);
        if (outcome != Outcome::baseline)
            return outcome;
    }
    return Outcome::baseline;
}
} // namespace

namespace tiffjpeg
{
Verdict judge (TIFF* tiff, const TiffDescription& d, const std::vector<Stream>& streams, const uint8_t* fileBytes,
               uint64_t fileSize, int64_t allowanceBytes, Reading& reading)
{
    if (fileBytes == nullptr)
        return {};
    uint32_t tablesBytes = 0;
    void* tables = nullptr;
    if (TIFFGetField (tiff, TIFFTAG_JPEGTABLES, &tablesBytes, &tables) == 0)
        tables = nullptr;

    jpeg_decompress_struct cinfo {};
    JpegErrorJump failure {};
    armJpegErrorJump (failure);
    cinfo.err = &failure.pub;
    jpeg_create_decompress (&cinfo);
    const auto outcome = readAll (cinfo, failure, d, streams, static_cast<const uint8_t*> (tables), tablesBytes, fileBytes,
                                  fileSize, allowanceBytes, reading);
    jpeg_destroy_decompress (&cinfo);
    return verdictOf (outcome);
}
} // namespace tiffjpeg
