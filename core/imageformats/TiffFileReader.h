#pragma once

#include "core/SxImageRgbaBytes.h"
#include "core/imageformats/ReadLimits.h"

/** What a TIFF file's first picture says about its size on paper: XResolution
    and YResolution in whole dots per inch by the shared density rule, the
    ResolutionUnit taken into account (inches when absent, as TIFF defines; a
    file in centimetres is converted; unit "none" states no size). Zero for a
    missing or unusable tag. */
struct TiffResolution
{
    float x = 0.0f, y = 0.0f;
};

/** What a read of a TIFF file cost in the units its guards price, so that a
    test can hold a reading to its picture rather than to a machine's speed. */
struct TiffReadCost
{
    int64_t bytesHeldAtOnce = 0;   // the largest strip, tile or band held beside the picture
    int64_t bytesDecoded = 0;      // what libtiff's codecs gave back, added up at each decode call's return
    int64_t jpegScansRead = 0;     // start-of-scan markers libjpeg reached judging JPEG strips or tiles
};

/** Reads a TIFF file's first picture through libtiff's RGBA reader, top row
    first, with straight (not premultiplied) alpha. libtiff stops at the first
    error, so a damaged file gives null rather than a half-filled image; a size
    beyond the caller's read limits, or a directory or strips that claim more than
    the file holds, is refused before anything is allocated. Large strips are read
    a band of rows at a time; a tile (or a strip libtiff must hold whole) comes
    out of the read's decode bytes, and libtiff holds at most the read's bytes
    beside the picture.
    Errors go nowhere (libtiff's default handler would print them).

    The reader keeps its own list of what it takes: the compressions whose work
    it prices (none, PackBits, LZW, deflate, and ZSTD and LZMA at deflate's ratio
    of picture to stored bytes; baseline JPEG judged by libjpeg's own reading),
    and the colour models, sample sizes, sample formats and layouts libtiff's
    RGBA conversion handles. The file's description is read once and a file that
    uses anything else is refused by name before a decoder runs: `refusal` then
    says what, as the end of a sentence that starts with the file's name ("uses
    JBIG compression"); tiffdoor::refusalMessage makes the sentence. It is left
    empty for a file refused as damaged or beyond the limits.

    Every strip or tile is tied to its picture: together they decode to no more
    than a few times the picture's own pixels (tiles pad its edges), however
    large a tile the file declares. A JPEG strip or tile is decoded by libtiff's
    own codec, beside the program's priced JPEG reader, so only what TIFF's JPEG
    scheme holds is handed to it: baseline streams, each component scanned once,
    as libjpeg reads them (see TiffJpegStreams.h). Progressive, arithmetic-coded,
    lossless and hierarchical streams, and the old-style JPEG scheme that the
    current one replaced, are refused by name.

    A four-sample RGB file whose alpha is straight (ExtraSamples "unassociated",
    what writeTiffFile writes, or no ExtraSamples tag, what it wrote before) is
    read row by row as stored, so straight alpha comes back byte for byte;
    libtiff's RGBA reader would premultiply it. */
SxRef<SxImageRgbaBytes> readTiffFile (const juce::File& file, const ReadLimits& limits,
                                      TiffResolution* resolution = nullptr, TiffReadCost* cost = nullptr,
                                      juce::String* refusal = nullptr);
