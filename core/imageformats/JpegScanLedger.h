#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

/** The price of a JPEG stream's scans, the one every JPEG decode pays: a file,
    a thumbnail, a stream inside another format. A scan costs the decoder up to
    one step for every coefficient position of its band in every block it
    covers, whatever its bytes (arithmetic coding makes a certain decision
    nearly free), so each scan is priced by those positions before its data is
    decoded, and the scans together get a budget of positions.

    The budget keeps a progressive decode within about twice what the same
    picture stored sequentially costs: one pass over every coefficient always
    (a sequential file's own work), and beyond it up to `positionsPerOutputPixel`
    for each pixel the decode makes, at most `maxPasses` passes. A full-size
    picture so gets four passes; a thumbnail, whose scaled output is a
    sixty-fourth of the picture, one. Real progressive files send each
    coefficient two to four times (libjpeg's own script three, the most refined
    encoders a first scan at bit 3 and three refinements), so a photograph keeps
    all of its scans; a thumbnail of a large one is made from its first pass
    (every coefficient but its last bits), which at an eighth of the size looks
    the same.

    A valid file sends each coefficient once at its first bit and then refines
    it one bit at a time. A scan that leaves that order (a repeat, an overlap),
    or that the budget or the scan count can't pay, ends the reading: the
    picture is made from the scans before it, which is what a valid file would
    have shown at that point. Only a first scan that can't be decoded refuses
    the stream. */
class JpegScanLedger
{
public:
    enum class Verdict
    {
        decode,   // decode the scan
        stop,     // make the picture from the scans before it, reading no more
        refuse    // no scan of this stream can be decoded
    };

    /** For a decoder that has read the stream's header and computed its output size. */
    explicit JpegScanLedger (const jpeg_decompress_struct& cinfo) noexcept;

    /** Judges the scan whose header the decoder has just read, before any of its data. */
    Verdict admit (const jpeg_decompress_struct& cinfo) noexcept;

    uint64_t getPositionsAdmitted() const noexcept { return positionsAdmitted; }
    uint64_t getBudget() const noexcept { return maxPositions; }

    /** The coefficient positions of one pass over every block, padded as libjpeg sizes them. */
    static uint64_t onePass (const jpeg_decompress_struct& cinfo) noexcept;

    /** Every position the ledgers of this thread have admitted, from its start:
        the work a caller can count against its input (take a difference). */
    static uint64_t positionsAdmittedOnThisThread() noexcept;

    // Real progressive files have about ten scans, a few dozen at the most.
    static constexpr int maxScans = 500;
    static constexpr uint64_t maxPasses = 4;
    static constexpr uint64_t positionsPerOutputPixel = 16;

private:
    int scans = 0;
    uint64_t positionsAdmitted = 0;
    uint64_t maxPositions = 0;
    // For each component and position, the bit its last scan left (-1 before its first).
    int8_t lastBit[MAX_COMPONENTS][DCTSIZE2];
};
