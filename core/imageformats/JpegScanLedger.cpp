#include "core/imageformats/JpegScanLedger.h"

#include <algorithm>
#include <cstring>

JpegScanLedger::JpegScanLedger (const jpeg_decompress_struct& cinfo, uint64_t passes) noexcept
{
    std::memset (lastBit, -1, sizeof (lastBit));
    const auto blocks = blocksInOnePass (cinfo);
    const auto pass = blocks * DCTSIZE2;
    const auto outputPixels = (uint64_t) cinfo.output_width * (uint64_t) cinfo.output_height;
    maxPositions = std::max (pass, std::min (std::min (passes, maxPasses) * pass, positionsPerOutputPixel * outputPixels));
    // As many walks for each pass the positions buy (a part of one counting in proportion).
    maxBlocks = walksPerPass * blocks * maxPositions / std::max<uint64_t> (pass, 1);
}

uint64_t JpegScanLedger::blocksInOnePass (const jpeg_decompress_struct& cinfo) noexcept
{
    uint64_t blocks = 0;
    for (int ci = 0; ci < cinfo.num_components; ++ci)
    {
        const auto& comp = cinfo.comp_info[ci];
        const auto wide = ((uint64_t) comp.width_in_blocks + (uint64_t) comp.h_samp_factor - 1) / (uint64_t) comp.h_samp_factor;
        const auto high = ((uint64_t) comp.height_in_blocks + (uint64_t) comp.v_samp_factor - 1) / (uint64_t) comp.v_samp_factor;
        blocks += wide * (uint64_t) comp.h_samp_factor * high * (uint64_t) comp.v_samp_factor;
    }
    return blocks;
}

JpegScanLedger::Verdict JpegScanLedger::admit (const jpeg_decompress_struct& cinfo) noexcept
{
    // Whatever ends the reading, a stream whose first scan can't be decoded has no picture.
    const auto notThisScan = ++scans == 1 ? Verdict::refuse : Verdict::stop;
    if (scans > maxScans)
        return notThisScan;

    // A sequential scan decodes every position of its blocks, whatever its header says.
    const bool progressive = cinfo.progressive_mode != FALSE;
    const int first = progressive ? cinfo.Ss : 0, last = progressive ? cinfo.Se : DCTSIZE2 - 1;
    const int fromBit = progressive ? cinfo.Ah : 0, toBit = progressive ? cinfo.Al : 0;
    for (int i = 0; i < cinfo.comps_in_scan; ++i)
    {
        const auto* bits = lastBit[cinfo.cur_comp_info[i]->component_index];
        for (int k = first; k <= last; ++k)
            if (fromBit == 0 ? bits[k] >= 0 : bits[k] != fromBit)
                return notThisScan;
    }

    // The blocks the decoder walks: an interleaved scan's are padded to whole MCUs.
    const auto blocks = cinfo.comps_in_scan == 1
                          ? (uint64_t) cinfo.cur_comp_info[0]->width_in_blocks * cinfo.cur_comp_info[0]->height_in_blocks
                          : (uint64_t) cinfo.MCUs_per_row * cinfo.MCU_rows_in_scan * (uint64_t) cinfo.blocks_in_MCU;
    const auto positions = blocks * (uint64_t) (last - first + 1);
    if (blocks > maxBlocks - blocksAdmitted || positions > maxPositions - positionsAdmitted)
        return notThisScan;
    blocksAdmitted += blocks;
    positionsAdmitted += positions;
    for (int i = 0; i < cinfo.comps_in_scan; ++i)
        for (int k = first; k <= last; ++k)
            lastBit[cinfo.cur_comp_info[i]->component_index][k] = (int8_t) toBit;
    return Verdict::decode;
}
