#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

/** JPEG streams written by libjpeg for the readers' tests, whole files or what
    a TIFF's strips and tiles hold. */
namespace jpegtest
{
using Bytes = std::vector<uint8_t>;

enum class Colours
{
    grey,
    rgb,     // stored as RGB, no colour transform and no subsampling (a TIFF strip that isn't YCbCr)
    ycbcr,   // from RGB, libjpeg's default transform and subsampling
    cmyk
};

/** What libjpeg is asked to write. */
struct JpegRecipe
{
    int width = 16, height = 16;
    Colours colours = Colours::ycbcr;
    bool progressive = false, arithmetic = false;
    bool fullChroma = false;         // luma sampled like the chroma, not twice as often
    bool flat = false;               // one grey: every AC coefficient zero, so scans are runs of empty blocks
    bool scanPerComponent = false;   // sequential, one scan for each component
    bool jfif = true;                // the JFIF header libjpeg writes for grey and YCbCr
};

/** libjpeg's compressor writing into memory, set to its defaults for a picture
    of that size and colour space; the caller sets what it needs, starts it and
    writes the rows or coefficients, then takes the finished bytes. */
class MemoryJpegCompressor
{
public:
    MemoryJpegCompressor (int width, int height, int components, J_COLOR_SPACE colourSpace)
    {
        c.err = jpeg_std_error (&err);
        jpeg_create_compress (&c);
        jpeg_mem_dest (&c, &data, &size);
        c.image_width = (JDIMENSION) width;
        c.image_height = (JDIMENSION) height;
        c.input_components = components;
        c.in_color_space = colourSpace;
        jpeg_set_defaults (&c);
    }

    ~MemoryJpegCompressor()
    {
        jpeg_destroy_compress (&c);
        std::free (data);
    }

    MemoryJpegCompressor (const MemoryJpegCompressor&) = delete;
    MemoryJpegCompressor& operator= (const MemoryJpegCompressor&) = delete;

    /** Finishes the stream and returns its bytes. */
    Bytes finish()
    {
        jpeg_finish_compress (&c);
        return Bytes (data, data + size);
    }

    jpeg_compress_struct c {};

private:
    jpeg_error_mgr err {};
    unsigned char* data = nullptr;
    unsigned long size = 0;
};

inline int componentsOf (Colours colours)
{
    return colours == Colours::grey ? 1 : colours == Colours::cmyk ? 4 : 3;
}

inline Bytes makeJpeg (const JpegRecipe& r)
{
    MemoryJpegCompressor compressor (r.width, r.height, componentsOf (r.colours),
                                     r.colours == Colours::grey ? JCS_GRAYSCALE : r.colours == Colours::cmyk ? JCS_CMYK : JCS_RGB);
    auto& c = compressor.c;
    if (r.colours == Colours::rgb)
        jpeg_set_colorspace (&c, JCS_RGB);
    if (! r.jfif)
        c.write_JFIF_header = FALSE;
    if (r.fullChroma)
        c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1;
    c.arith_code = r.arithmetic ? TRUE : FALSE;
    std::vector<jpeg_scan_info> scans;
    if (r.progressive)
        jpeg_simple_progression (&c);
    else if (r.scanPerComponent)
    {
        for (int i = 0; i < c.input_components; ++i)
            scans.push_back ({ 1, { i, 0, 0, 0 }, 0, 63, 0, 0 });
        c.scan_info = scans.data();
        c.num_scans = (int) scans.size();
    }
    jpeg_start_compress (&c, TRUE);
    Bytes row ((size_t) r.width * (size_t) c.input_components);
    while (c.next_scanline < c.image_height)
    {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = r.flat ? 128 : (uint8_t) (i * 5 + c.next_scanline * 3);
        JSAMPROW rows[] = { row.data() };
        jpeg_write_scanlines (&c, rows, 1);
    }
    return compressor.finish();
}
} // namespace jpegtest
