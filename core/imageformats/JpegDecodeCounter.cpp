#include "core/imageformats/JpegDecodeCounter.h"

#include <algorithm>

// The entropy decoder's interface (its start and decode calls) is libjpeg's own
// internal header; the counter only sits in front of those two calls.
#include <jpegint.h>
#include <jerror.h>

namespace
{
thread_local JpegDecodeCounter* innermost = nullptr;
thread_local JpegDecodeCounter::Work onThread;
} // namespace

JpegDecodeCounter::~JpegDecodeCounter()
{
    // The decompressor may be gone already, so its calls are left as they are:
    // one made after this finds no counter and stops the decode.
    if (decompressor != nullptr)
        innermost = outer;
}

void JpegDecodeCounter::enlist (jpeg_decompress_struct& cinfo) noexcept
{
    if (decompressor != nullptr)
        return;
    decompressor = &cinfo;
    outer = innermost;
    innermost = this;
}

void JpegDecodeCounter::install (jpeg_decompress_struct& cinfo) noexcept
{
    if ((decompressor != nullptr && decompressor != &cinfo) || cinfo.entropy == nullptr || startPass != nullptr)
        return;
    enlist (cinfo);
    startPass = cinfo.entropy->start_pass;
    cinfo.entropy->start_pass = countScanStart;
    // libjpeg has already started the first scan.
    takeDecodeCall (&cinfo);
    noteScan (&cinfo);
}

void JpegDecodeCounter::watchCoefficients (jpeg_decompress_struct& cinfo) noexcept
{
    if ((decompressor != nullptr && decompressor != &cinfo) || cinfo.mem == nullptr || requestBlocks != nullptr)
        return;
    enlist (cinfo);
    // The coefficient controller asks for its arrays, and the master has them
    // made, through these two calls of the decompressor's own memory manager.
    requestBlocks = cinfo.mem->request_virt_barray;
    realize = cinfo.mem->realize_virt_arrays;
    cinfo.mem->request_virt_barray = countRequest;
    cinfo.mem->realize_virt_arrays = countRealized;
}

JpegDecodeCounter* JpegDecodeCounter::find (const void* cinfo) noexcept
{
    for (auto* c = innermost; c != nullptr; c = c->outer)
        if (c->decompressor == cinfo)
            return c;
    return nullptr;
}

jvirt_barray_ptr JpegDecodeCounter::countRequest (j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION blocksPerRow,
                                                  JDIMENSION rows, JDIMENSION rowsAtOnce)
{
    auto* counter = find (cinfo);
    if (counter == nullptr)
    {
        ERREXIT (cinfo, JERR_NOTIMPL);
        return nullptr;
    }
    const auto bytes = (uint64_t) blocksPerRow * rows * sizeof (JBLOCK);
    counter->requestedBytes += bytes;
    onThread.coefficientBytesAsked += bytes;
    return counter->requestBlocks (cinfo, pool, preZero, blocksPerRow, rows, rowsAtOnce);
}

void JpegDecodeCounter::countRealized (j_common_ptr cinfo)
{
    auto* counter = find (cinfo);
    if (counter == nullptr)
    {
        ERREXIT (cinfo, JERR_NOTIMPL);
        return;
    }
    onThread.memoryLimitBytes += (uint64_t) std::max (0L, cinfo->mem->max_memory_to_use);
    // An array past libjpeg's memory limit is an error that leaves this call: nothing asked for counts as made.
    counter->realize (cinfo);
    onThread.coefficientBytes += counter->requestedBytes;
    counter->requestedBytes = 0;
}

void JpegDecodeCounter::takeDecodeCall (j_decompress_ptr cinfo) noexcept
{
    // Some decoders set their decode call once, others for every scan.
    if (cinfo->entropy->decode_mcu != countMcu)
    {
        decodeMcu = cinfo->entropy->decode_mcu;
        cinfo->entropy->decode_mcu = countMcu;
    }
}

void JpegDecodeCounter::noteScan (j_decompress_ptr cinfo) noexcept
{
    // A sequential scan decodes every position of its blocks, whatever its header says.
    positionsPerBlock = cinfo->progressive_mode ? (uint64_t) (cinfo->Se - cinfo->Ss + 1) : (uint64_t) DCTSIZE2;
    // A scan counts once its first block is decoded: one the reader stops at its header does not.
    scanDecoding = false;
}

void JpegDecodeCounter::countScanStart (j_decompress_ptr cinfo)
{
    auto* counter = find (cinfo);
    if (counter == nullptr)
        return;
    counter->startPass (cinfo);
    counter->takeDecodeCall (cinfo);
    counter->noteScan (cinfo);
}

boolean JpegDecodeCounter::countMcu (j_decompress_ptr cinfo, JBLOCKROW* data)
{
    auto* counter = find (cinfo);
    if (counter == nullptr)
        return FALSE;
    if (! counter->scanDecoding)
    {
        counter->scanDecoding = true;
        ++onThread.scans;
    }
    const auto blocks = (uint64_t) cinfo->blocks_in_MCU;
    onThread.blocks += blocks;
    onThread.positions += blocks * counter->positionsPerBlock;
    return counter->decodeMcu (cinfo, data);
}

JpegDecodeCounter::Work JpegDecodeCounter::onThisThread() noexcept
{
    return onThread;
}
