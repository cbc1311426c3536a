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
    int64_t bytesDecoded = 0;      // what the codecs gave back, added up at each decode call's return
    int64_t jpegScansRead = 0;     // start-of-scan markers libjpeg reached decoding JPEG strips or tiles
    int64_t jpegBytesHanded = 0;   // stored bytes of JPEG strips or tiles (and their shared tables) given to libjpeg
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
    of picture to stored bytes; sequential JPEG through the program's own JPEG decoder),
    and the colour models, sample sizes, sample formats and layouts libtiff's
    RGBA conversion handles. The file's description is read once and a file that
    uses anything else is refused by name before a decoder runs: `refusal` then
    says what, as the end of a sentence that starts with the file's name ("uses
    JBIG compression"); tiffdoor::refusalMessage makes the sentence. It is left
    empty for a file refused as damaged or beyond the limits.

    Every strip or tile is tied to its picture: together they decode to no more
    than a few times the picture's own pixels (tiles pad its edges, and their
    sides are multiples of 16 as TIFF defines them), however large a tile the
    file declares; libtiff reads the table of them only once the picture has
    been judged. A JPEG strip or tile is decoded from its stored bytes by the
    decoder that opens .jpg files, at its price (see EmbeddedJpegDecoder.h),
    never by libtiff's own codec; its frame must be its strip's or tile's own
    size. Progressive, arithmetic-coded, lossless and hierarchical streams, and
    the old-style JPEG scheme that the current one replaced, are refused by name.

    Every byte of the picture is one a decoder wrote: the buffers strips and
    tiles are decoded into start zeroed, and a strip that gives back fewer
    bytes than it holds, a JPEG stream whose data ends or stops at a marker
    before its picture does, or a warning of libtiff's that data was lost (see
    tiffsupport::Warnings) refuses the file by name.

    A four-sample RGB file whose alpha is straight (ExtraSamples "unassociated",
    what writeTiffFile writes, or no ExtraSamples tag, what it wrote before) is
    read row by row as stored, so straight alpha comes back byte for byte;
    libtiff's RGBA reader would premultiply it. */
SxRef<SxImageRgbaBytes> readTiffFile (const juce::File& file, const ReadLimits& limits,
                                      TiffResolution* resolution = nullptr, TiffReadCost* cost = nullptr,
                                      juce::String* refusal = nullptr);
