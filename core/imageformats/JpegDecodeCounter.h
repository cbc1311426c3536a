#pragma once

#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

/** The work libjpeg's entropy decoder does for one decompressor, counted where
    it does it: every MCU it decodes, and every scan it decodes blocks of. The counter sits
    between the coefficient controller and the entropy decoder (in place of
    their decode call), so whatever the reader's guards admit or forget, a block
    the library walks is counted: a decode that goes round the scan ledger shows
    here, in the thread's totals (onThisThread). Tests weigh these against the
    input's own size. */
class JpegDecodeCounter
{
public:
    struct Work
    {
        uint64_t scans = 0;       // scans of which a block was decoded
        uint64_t blocks = 0;      // blocks walked, every scan counting each block it walks
        uint64_t positions = 0;   // coefficient positions of the scans' bands in those blocks
        uint64_t coefficientBytes = 0; // whole-picture coefficient arrays libjpeg's memory manager made
        uint64_t coefficientBytesAsked = 0; // those arrays as the coefficient controller asked for them, made or not
        uint64_t memoryLimitBytes = 0; // libjpeg's own memory limit each time it made its arrays (0: none)
    };

    JpegDecodeCounter() = default;
    ~JpegDecodeCounter();

    /** Counts what the decompressor decodes from now on. Call it after
        jpeg_start_decompress, before any scan data is decoded (libjpeg has set
        up its first scan then, and starts every later one through the counter).
        The counter must outlive the decode: a call libjpeg makes for this
        decompressor once it is gone finds none and stops the decode. */
    void install (jpeg_decompress_struct& cinfo) noexcept;

    /** Counts the whole-picture coefficient arrays (a multi-scan file's) the
        decompressor's memory manager is asked for and makes from now on, as it
        does: an array counts as made once libjpeg has it in memory, and the
        limit libjpeg holds itself to as it makes them is noted. Call it before
        jpeg_start_decompress, which asks for them and makes them. */
    void watchCoefficients (jpeg_decompress_struct& cinfo) noexcept;

    /** Everything the counters of this thread have counted since it started
        (take a difference). */
    static Work onThisThread() noexcept;

    JpegDecodeCounter (const JpegDecodeCounter&) = delete;
    JpegDecodeCounter& operator= (const JpegDecodeCounter&) = delete;

private:
    using StartPass = void (*) (j_decompress_ptr);
    using DecodeMcu = boolean (*) (j_decompress_ptr, JBLOCKROW*);
    using RequestBlocks = jvirt_barray_ptr (*) (j_common_ptr, int, boolean, JDIMENSION, JDIMENSION, JDIMENSION);
    using Realize = void (*) (j_common_ptr);

    static void countScanStart (j_decompress_ptr cinfo);
    static boolean countMcu (j_decompress_ptr cinfo, JBLOCKROW* data);
    static jvirt_barray_ptr countRequest (j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION blocksPerRow,
                                         JDIMENSION rows, JDIMENSION rowsAtOnce);
    static void countRealized (j_common_ptr cinfo);
    static JpegDecodeCounter* find (const void* cinfo) noexcept;
    void enlist (jpeg_decompress_struct& cinfo) noexcept;
    void takeDecodeCall (j_decompress_ptr cinfo) noexcept;
    void noteScan (j_decompress_ptr cinfo) noexcept;

    j_decompress_ptr decompressor = nullptr;
    JpegDecodeCounter* outer = nullptr;
    StartPass startPass = nullptr;
    DecodeMcu decodeMcu = nullptr;
    RequestBlocks requestBlocks = nullptr;
    Realize realize = nullptr;
    uint64_t requestedBytes = 0;   // asked for, not yet made
    uint64_t positionsPerBlock = 0;
    bool scanDecoding = false;
};
