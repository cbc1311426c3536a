#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

#include <tiffio.h>

/** What the TIFF reader and writer share: libtiff handles that close themselves
    and open without printing. */
namespace tiffsupport
{
struct Closer
{
    void operator() (TIFF* t) const { TIFFClose (t); }
};
using Handle = std::unique_ptr<TIFF, Closer>;

/** What libtiff warned of while a handle was open. Most of its warnings lose
    nothing: a directory's oddities it mends (unsorted tags, a missing
    photometric, a string without its end, byte counts it works out again), a
    strip that ends without its LZW end code once every row is made, PackBits
    runs past the row's end that it drops, a tile side that is no multiple of
    16 (refused by the reader itself). Those that mean a decode lost data or
    made it up, its JPEG codec's (a strip of the wrong size, libjpeg's
    premature end or a marker in the data) and a codec running out of data,
    are noted: a picture read while one came is not the file's. */
struct Warnings
{
    bool dataLost = false;
    juce::String first;   // the first such warning, as libtiff said it
};

/** What libtiff read of the files it opened for reading on this thread since
    it started (take a difference). Every byte it reads of such a file, the
    header, its directories and their values, the tables of strips and tiles
    and the strips and tiles themselves, passes one read procedure of ours,
    where it is counted: what a file cost libtiff to read, for weighing against
    its size. */
struct ReadWork
{
    uint64_t bytes = 0;   // bytes handed to libtiff
    uint64_t reads = 0;   // reads it asked for
};
ReadWork readOnThisThread() noexcept;

/** libtiff's TIFFOpen with its messages silenced: callers report failures themselves.
    A file opened for reading is read through our own procedures, never mapped.
    Null when the file can't be opened in that mode. For reading, no single
    allocation of libtiff's (a strip's buffer, a tag's values) may exceed
    `maxAllocationBytes`: what the decode budget leaves beside the picture.
    Where `warnings` is given, it notes the warnings that lose data for as long
    as the handle is open. */
Handle open (const juce::File& file, const char* mode, int64_t maxAllocationBytes = 0, Warnings* warnings = nullptr);
} // namespace tiffsupport
