#include "core/imageformats/TiffDescription.h"

namespace
{
/** A compression the reader takes, with what its strips may decode to per byte
    stored. Every other scheme is refused by name before a decoder runs. */
struct TakenScheme
{
    uint16_t compression;
    int64_t expansion;
    const char* name;
};

// JPEG streams are priced by the JPEG decoder itself (its blocks, scans and data) instead of a ratio.
constexpr int64_t pricedByTheJpegDecoder = 0;
constexpr int64_t deflateExpansion = 1040;   // zlib's limit of about 1032:1
constexpr TakenScheme takenSchemes[] = {
    { COMPRESSION_NONE, 1, "no" },
    { COMPRESSION_PACKBITS, 64, "PackBits" },   // a 2-byte run stands for at most 128 bytes
    { COMPRESSION_LZW, 4096, "LZW" },           // a 9- to 12-bit code stands for at most 4096 bytes
    { COMPRESSION_ADOBE_DEFLATE, deflateExpansion, "deflate" },
    { COMPRESSION_DEFLATE, deflateExpansion, "deflate" },
    // A run of zeros costs these schemes a few bytes a megabyte; held to deflate's
    // ratio, a photograph's strips still pass, and a picture costs what its bytes buy.
    { COMPRESSION_ZSTD, deflateExpansion, "ZSTD" },
    { COMPRESSION_LZMA, deflateExpansion, "LZMA" },
    { COMPRESSION_JPEG, pricedByTheJpegDecoder, "JPEG" },
};

struct Named
{
    uint16_t code;
    const char* name;
};

// Decoders whose work no ratio bounds (fax codes of a bit a row, JBIG's planes
// and its allocation from its own header, which ends the program when it fails),
// or that the RGBA conversion doesn't take.
constexpr Named refusedSchemes[] = {
    { COMPRESSION_CCITTRLE, "CCITT modified Huffman" },
    { COMPRESSION_CCITTFAX3, "CCITT Group 3 fax" },
    { COMPRESSION_CCITTFAX4, "CCITT Group 4 fax" },
    { COMPRESSION_CCITTRLEW, "CCITT modified Huffman (word-aligned)" },
    { COMPRESSION_JBIG, "JBIG" },
    { COMPRESSION_OJPEG, "old-style JPEG" },
    { COMPRESSION_NEXT, "NeXT" },
    { COMPRESSION_THUNDERSCAN, "ThunderScan" },
    { COMPRESSION_PIXARFILM, "Pixar film" },
    { COMPRESSION_PIXARLOG, "Pixar log" },
    { COMPRESSION_SGILOG, "SGI LogL" },
    { COMPRESSION_SGILOG24, "SGI LogLuv" },
    { COMPRESSION_JP2000, "JPEG 2000" },
    { COMPRESSION_LERC, "LERC" },
    { COMPRESSION_WEBP, "WebP" },
    { COMPRESSION_JXL, "JPEG XL" },
};

constexpr Named colourModels[] = {
    { PHOTOMETRIC_MINISWHITE, "grey" },
    { PHOTOMETRIC_MINISBLACK, "grey" },
    { PHOTOMETRIC_RGB, "RGB" },
    { PHOTOMETRIC_PALETTE, "palette" },
    { PHOTOMETRIC_SEPARATED, "CMYK" },
    { PHOTOMETRIC_YCBCR, "YCbCr" },
    { PHOTOMETRIC_CIELAB, "CIE L*a*b*" },
};

constexpr Named refusedColourModels[] = {
    { PHOTOMETRIC_MASK, "a transparency mask" },
    { PHOTOMETRIC_ICCLAB, "ICC L*a*b*" },
    { PHOTOMETRIC_ITULAB, "ITU L*a*b*" },
    { PHOTOMETRIC_CFA, "a colour filter array" },
    { PHOTOMETRIC_LOGL, "LogL" },
    { PHOTOMETRIC_LOGLUV, "LogLuv" },
    { 34892, "linear raw data" },
};

template <size_t n>
const char* nameIn (const Named (&table)[n], uint16_t code)
{
    for (const auto& entry : table)
        if (entry.code == code)
            return entry.name;
    return nullptr;
}

const TakenScheme* takenScheme (uint16_t compression)
{
    for (const auto& scheme : takenSchemes)
        if (scheme.compression == compression)
            return &scheme;
    return nullptr;
}

/** The sample sizes the RGBA conversion takes for each colour model. */
bool takesBits (uint16_t photometric, uint16_t bits)
{
    switch (photometric)
    {
        case PHOTOMETRIC_MINISWHITE:
        case PHOTOMETRIC_MINISBLACK: return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16;
        case PHOTOMETRIC_PALETTE:    return bits == 1 || bits == 2 || bits == 4 || bits == 8;
        case PHOTOMETRIC_RGB:
        case PHOTOMETRIC_SEPARATED:  return bits == 8 || bits == 16;
        default:                     return bits == 8;
    }
}

constexpr uint32_t tileSideStep = 16;

// " x " with the multiplication sign.
juce::String times() { return juce::String (juce::CharPointer_UTF8 (" \xc3\x97 ")); }

// Colour samples and alpha, with room for a few more a writer adds; a file
// claiming more is no photograph, and each sample costs a full decode.
constexpr uint16_t maxSamples = 8;
} // namespace

namespace tiffdoor
{
TiffDescription describe (TIFF* tiff)
{
    TiffDescription d;
    TIFFGetField (tiff, TIFFTAG_IMAGEWIDTH, &d.width);
    TIFFGetField (tiff, TIFFTAG_IMAGELENGTH, &d.height);
    TIFFGetFieldDefaulted (tiff, TIFFTAG_COMPRESSION, &d.compression);
    TIFFGetFieldDefaulted (tiff, TIFFTAG_BITSPERSAMPLE, &d.bitsPerSample);
    TIFFGetFieldDefaulted (tiff, TIFFTAG_SAMPLEFORMAT, &d.sampleFormat);
    TIFFGetFieldDefaulted (tiff, TIFFTAG_PLANARCONFIG, &d.planar);
    TIFFGetFieldDefaulted (tiff, TIFFTAG_SAMPLESPERPIXEL, &d.samples);
    TIFFGetFieldDefaulted (tiff, TIFFTAG_ORIENTATION, &d.orientation);
    uint16_t* extraTypes = nullptr;
    d.statesExtraSamples = TIFFGetField (tiff, TIFFTAG_EXTRASAMPLES, &d.extraSamples, &extraTypes) != 0;
    if (d.statesExtraSamples && d.extraSamples > 0 && extraTypes != nullptr)
        d.firstExtraSample = extraTypes[0];
    d.statesPhotometric = TIFFGetField (tiff, TIFFTAG_PHOTOMETRIC, &d.photometric) != 0;
    if (! d.statesPhotometric)
    {
        // What libtiff's RGBA reader assumes of a file that doesn't say.
        const auto colours = d.samples - d.extraSamples;
        d.photometric = colours == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    }
    // libtiff's RGBA reader has its JPEG codec give YCbCr strips as RGB, and
    // their sizes are those of the reading it will do.
    if (d.compression == COMPRESSION_JPEG && d.photometric == PHOTOMETRIC_YCBCR)
        TIFFSetField (tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    d.tiled = TIFFIsTiled (tiff) != 0;
    if (d.tiled)
    {
        TIFFGetField (tiff, TIFFTAG_TILEWIDTH, &d.tileWidth);
        TIFFGetField (tiff, TIFFTAG_TILELENGTH, &d.tileLength);
        d.striles = TIFFNumberOfTiles (tiff);
        d.strileBytes = (int64_t) TIFFTileSize64 (tiff);
    }
    else
    {
        TIFFGetFieldDefaulted (tiff, TIFFTAG_ROWSPERSTRIP, &d.rowsPerStrip);
        d.striles = TIFFNumberOfStrips (tiff);
        d.strileBytes = (int64_t) TIFFStripSize64 (tiff);
    }
    d.scanlineBytes = (int64_t) TIFFScanlineSize64 (tiff);
    if (d.photometric == PHOTOMETRIC_YCBCR)
        TIFFGetFieldDefaulted (tiff, TIFFTAG_YCBCRSUBSAMPLING, &d.yCbCrSubsampling[0], &d.yCbCrSubsampling[1]);
    return d;
}

int64_t maxExpansion (uint16_t compression) noexcept
{
    const auto* scheme = takenScheme (compression);
    return scheme != nullptr ? scheme->expansion : 0;
}

juce::String refusal (const TiffDescription& d)
{
    if (takenScheme (d.compression) == nullptr)
    {
        if (const auto* name = nameIn (refusedSchemes, d.compression))
            return "uses " + juce::String (name) + " compression";
        return "uses an unknown compression (scheme " + juce::String (d.compression) + ")";
    }
    const auto* model = nameIn (colourModels, d.photometric);
    if (model == nullptr)
    {
        if (const auto* name = nameIn (refusedColourModels, d.photometric))
            return "stores its colours as " + juce::String (name);
        return "stores its colours in an unknown way (photometric interpretation " + juce::String (d.photometric) + ")";
    }
    switch (d.sampleFormat)
    {
        case SAMPLEFORMAT_UINT:
        case SAMPLEFORMAT_VOID:          break;
        case SAMPLEFORMAT_INT:           return "stores its samples as signed integers";
        case SAMPLEFORMAT_IEEEFP:        return "stores its samples as floating-point numbers";
        case SAMPLEFORMAT_COMPLEXINT:
        case SAMPLEFORMAT_COMPLEXIEEEFP: return "stores its samples as complex numbers";
        default:                         return "stores its samples in an unknown way (sample format " + juce::String (d.sampleFormat) + ")";
    }
    if (! takesBits (d.photometric, d.bitsPerSample))
        return "stores " + juce::String (model) + " colours in " + juce::String (d.bitsPerSample) + "-bit samples";
    if (d.planar != PLANARCONFIG_CONTIG && d.planar != PLANARCONFIG_SEPARATE)
        return "lays out its samples in an unknown way (planar configuration " + juce::String (d.planar) + ")";
    if (d.samples > maxSamples)
        return "has " + juce::String (d.samples) + " samples a pixel";
    // TIFF makes a tile's sides multiples of 16; smaller tiles would only make
    // the table of tiles, which libtiff reads whole, as large as the picture.
    if (d.tiled && (d.tileWidth % tileSideStep != 0 || d.tileLength % tileSideStep != 0))
        return "has tiles of " + juce::String (d.tileWidth) + times() + juce::String (d.tileLength)
             + ", whose sides are not multiples of " + juce::String (tileSideStep);
    return {};
}

juce::String packedPastItsRatio (uint16_t compression)
{
    const auto* scheme = takenScheme (compression);
    // Stored plainly, strips shorter than their picture are cut off, not packed.
    if (scheme == nullptr || scheme->expansion <= 1)
        return {};
    return "uses " + juce::String (scheme->name) + " compression packed tighter than " + juce::String (scheme->expansion) + " to 1";
}

juce::String tilesPastThePicture (const TiffDescription& d)
{
    return "pads its " + juce::String (d.width) + times() + juce::String (d.height) + " picture into tiles of "
         + juce::String (d.tileWidth) + times() + juce::String (d.tileLength);
}

juce::String endsBeforeItsPicture (const TiffDescription& d)
{
    return juce::String ("has ") + (d.tiled ? "tiles" : "strips") + " whose data ends before their picture does";
}

juce::String jpegFrameOfAnotherSize (const TiffDescription& d, uint32_t width, uint32_t height, uint32_t expectedWidth,
                                     uint32_t expectedHeight)
{
    const juce::String strile (d.tiled ? "tile" : "strip");
    return "has a JPEG " + strile + " of " + juce::String (width) + times() + juce::String (height) + " in a " + strile + " of "
         + juce::String (expectedWidth) + times() + juce::String (expectedHeight);
}

juce::String refusalMessage (const juce::String& fileName, const juce::String& refusal)
{
    return "\"" + fileName + "\" " + refusal + ", which Corvella Pro does not read.";
}
} // namespace tiffdoor
