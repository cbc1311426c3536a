#pragma once

#include "core/imageformats/TiffDescription.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

/** libtiff's JPEG codec decodes a strip with libjpeg, which takes progressive
    and arithmetic-coded streams and repeated scans as readily as baseline ones:
    a small strip could cost a hundred passes over a full-size frame. So before
    libtiff is handed a JPEG TIFF, each stream is read by libjpeg as libtiff's
    codec will read it (the shared tables first, then each strip or tile's
    header) and judged by what libjpeg reports: only baseline (or extended
    sequential Huffman) frames of 8-bit samples, no larger than their strip or
    tile, each component scanned once. A stream whose scans are not all in its
    first is followed by libjpeg scan by scan (entropy decoding only, within
    the library's allowance), and refused at the first scan of a component
    already scanned; libjpeg holds such a frame's coefficients within the
    allowance it is given, or refuses it. Whatever libjpeg cannot read is refused. */
namespace tiffjpeg
{
/** One strip or tile's stored bytes in the file, as the directory states them. */
struct Stream
{
    uint64_t offset = 0;
    uint64_t bytes = 0;
};

/** What the judgement read, as libjpeg reported it. */
struct Reading
{
    int64_t streams = 0;   // headers read, the tables' included
    int64_t scans = 0;     // start-of-scan markers libjpeg reached
};

/** The outcome for the file: admitted, refused by name (a process the reader
    doesn't take), or refused as unreadable. */
struct Verdict
{
    bool admitted = false;
    juce::String refusal;   // by name, as TiffDescription's refusals are: "uses progressive JPEG compression"
};

/** Judges the JPEG tables (may be absent) and every strip or tile, `streams` in
    order as the reader found them in the directory, in the file's bytes. A stream
    outside those bytes is unreadable. `allowanceBytes` is what libjpeg may hold
    for one stream. */
Verdict judge (TIFF* tiff, const TiffDescription& d, const std::vector<Stream>& streams, const uint8_t* fileBytes,
               uint64_t fileSize, int64_t allowanceBytes, Reading& reading);
} // namespace tiffjpeg
