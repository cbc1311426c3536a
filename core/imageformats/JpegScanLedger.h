#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

/** The price of a JPEG stream's scans, the one every JPEG decode pays: a file,
    a thumbnail, a stream inside another format. The decoder walks every block
    of a scan's components, however narrow its band, and in each block takes up
    to one step for every coefficient position of the band, whatever the scan's
    bytes (arithmetic coding makes a certain decision nearly free). So each scan
    is priced, before its data is decoded, twice: by the blocks it walks and by
    the positions it decides; the scans together get a budget of each.

    The budget keeps a progressive decode within about twice what the same
    picture stored sequentially costs: one pass over every coefficient always
    (a sequential file's own work), and beyond it up to `positionsPerOutputPixel`
    for each pixel the decode makes, at most `maxPasses` passes; and for every
    pass `walksPerPass` walks over the picture's blocks. A full-size picture so
    gets four passes and sixteen walks; a thumbnail, whose scaled output is a
    sixty-fourth of the picture, one pass and four walks. Walking a block costs
    the decoder about what a few positions do (20-25 ns against 8 for a refined
    or Huffman-coded position), so scans of one position each, which cost their
    walks and next to nothing else, are held by the walks where wide bands are
    held by the positions, and either shape costs about what a sequential
    decode does.

    Real progressive files send each coefficient two to four times (libjpeg's
    own script three, the most refined encoders a first scan at bit 3 and three
    refinements) in six to a dozen scans, so a photograph keeps all of its
    scans; a thumbnail of a large one is made from its first scans (every
    coefficient's first bits), which at an eighth of the size looks the same.

    A valid file sends each coefficient once at its first bit and then refines
    it one bit at a time. A scan that leaves that order (a repeat, an overlap),
    or that the budget or the scan count can't pay, ends the reading: the
    picture is made from the scans before it, which is what a valid file would
    have shown at that point. Only a first scan that can't be decoded refuses
    the stream. The work itself is counted where libjpeg does it
    (JpegDecodeCounter), not here. */
class JpegScanLedger
{
public:
    enum class Verdict
    {
        decode,   // decode the scan
        stop,     // make the picture from the scans before it, reading no more
        refuse    // no scan of this stream can be decoded
    };

    /** For a decoder that has read the stream's header and computed its output
        size; `passes` is the most the read's limits allow (at most maxPasses). */
    JpegScanLedger (const jpeg_decompress_struct& cinfo, uint64_t passes) noexcept;

    /** Judges the scan whose header the decoder has just read, before any of its data. */
    Verdict admit (const jpeg_decompress_struct& cinfo) noexcept;

    /** The blocks of one pass over every component, padded as libjpeg sizes them. */
    static uint64_t blocksInOnePass (const jpeg_decompress_struct& cinfo) noexcept;

    // Real progressive files have about ten scans, a few dozen at the most.
    static constexpr int maxScans = 500;
    static constexpr uint64_t maxPasses = 4;
    static constexpr uint64_t walksPerPass = 4;
    static constexpr uint64_t positionsPerOutputPixel = 16;

private:
    int scans = 0;
    uint64_t positionsAdmitted = 0, blocksAdmitted = 0;
    uint64_t maxPositions = 0, maxBlocks = 0;
    // For each component and position, the bit its last scan left (-1 before its first).
    int8_t lastBit[MAX_COMPONENTS][DCTSIZE2];
};
