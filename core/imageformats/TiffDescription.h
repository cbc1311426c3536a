#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

#include <tiffio.h>

/** What a TIFF file's first picture says of itself, read from libtiff once as
    the file opens: every later decision about the file (what it takes, how it
    is read, what that may cost) is made from this value, not by asking libtiff
    again. */
struct TiffDescription
{
    uint32_t width = 0, height = 0;
    uint16_t compression = COMPRESSION_NONE;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    bool statesPhotometric = false;    // false: `photometric` is what libtiff's reader assumes
    uint16_t bitsPerSample = 1, sampleFormat = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG;
    uint16_t samples = 1, extraSamples = 0, firstExtraSample = 0;
    bool statesExtraSamples = false;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    bool tiled = false;
    uint32_t tileWidth = 0, tileLength = 0;   // when tiled
    uint32_t rowsPerStrip = 0;               // when stripped
    uint16_t yCbCrSubsampling[2] { 1, 1 };   // across and down, when YCbCr
    uint32_t striles = 0;                    // strips or tiles, every plane's
    int64_t scanlineBytes = 0;               // one row of one plane as stored
    int64_t strileBytes = 0;                 // one strip or tile of one plane, decoded

    /** Planes decoded one after the other: the samples when they are stored apart. */
    int64_t planes() const noexcept { return planar == PLANARCONFIG_SEPARATE ? samples : 1; }
    /** One strip or tile of every plane: what a whole-strip read holds at once. */
    int64_t strileOfEveryPlaneBytes() const noexcept { return strileBytes * planes(); }
    /** The picture's rows as stored, every plane. */
    int64_t storedPictureBytes() const noexcept { return scanlineBytes * (int64_t) height * planes(); }
};

namespace tiffdoor
{
/** Reads the description of the directory libtiff has open. */
TiffDescription describe (TIFF* tiff);

/** How many times its stored size a strip of this compression may decode to:
    what the scheme itself allows, or for a scheme with no useful bound of its
    own, deflate's. 0 for a compression the reader does not take. */
int64_t maxExpansion (uint16_t compression) noexcept;

/** Empty when the reader takes what the file describes; otherwise what it uses
    that the reader doesn't take, named as the end of a sentence that starts with
    the file's name ("uses JBIG compression"). Nothing is decoded to tell. */
juce::String refusal (const TiffDescription& d);

/** The refusal of strips that together claim more picture than their
    compression makes of their bytes ("uses ZSTD compression packed tighter than
    1040 to 1"); empty for uncompressed strips, which are then cut short. */
juce::String packedPastItsRatio (uint16_t compression);

/** The refusal of tiles that pad the picture far past its own size. */
juce::String tilesPastThePicture (const TiffDescription& d);

/** The refusal of a file whose strips or tiles decode to less than they hold:
    their data ends early, a decoder warned that it lost or made up data, or a
    read gave back fewer bytes than the strip or tile holds. */
juce::String endsBeforeItsPicture (const TiffDescription& d);

/** The refusal of a JPEG strip or tile whose frame is `width` x `height`, not
    the strip's or tile's own `expectedWidth` x `expectedHeight`. */
juce::String jpegFrameOfAnotherSize (const TiffDescription& d, uint32_t width, uint32_t height, uint32_t expectedWidth,
                                     uint32_t expectedHeight);

/** The sentence a refusal gives the user: the file's name, what it uses, and that
    the program does not read it. */
juce::String refusalMessage (const juce::String& fileName, const juce::String& refusal);
} // namespace tiffdoor
