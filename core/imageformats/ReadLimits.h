#pragma once

#include <cstdint>

/** The kinds of file a read is made for. A caller names its kind once and the
    read gets its limits from it; nothing else decides them. */
enum class FileKind
{
    photograph,        // the picture opened for editing, or read in batch
    thumbnail,         // a picture shown small: the style strip, a file's preview
    style,
    palette,
    pointList,
    handOverSettings,
    project
};

/** Everything one read of a file may cost, as one value made from the kind of
    file and passed into the read: the picture, what a decoding library may hold
    beside it, the images the file stores, and the decoder's work. */
struct ReadLimits
{
    int64_t maxPixels = 0;              // the largest picture the read may make
    int64_t bytesBesideThePicture = 0;  // a library's working memory beyond its picture-sized buffers
    int64_t decodeBytes = 0;            // the picture and the decoder's picture-sized buffers (a
                                        // progressive JPEG's coefficients, a TIFF tile) together
    int storedImages = 0;               // images a property list the file carries may restore
    int64_t storedImageBytes = 0;       // what the file's stored images may inflate to, together
    uint64_t jpegPasses = 0;            // passes over a JPEG's coefficients its scans may buy

    /** The bytes a library may hold beside the picture: a single-scan JPEG
        needs a few rows of blocks, a TIFF codec its tables and a row or two;
        beyond this its own memory manager refuses rather than allocates. */
    static constexpr int64_t libraryAllowanceBytes = 64 * 1024 * 1024;

    /** The longest side of any picture: the longest a JPEG holds. */
    static constexpr int64_t longestSide = 65535;

    /** Whether a picture of that size may be made: positive sides, neither
        longer than longestSide, within maxPixels. */
    bool allowsPicture (int64_t width, int64_t height) const noexcept;

    static ReadLimits forFile (FileKind kind) noexcept;
};
