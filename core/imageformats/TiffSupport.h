#pragma once

#include <juce_core/juce_core.h>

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

/** libtiff sizes a strip's buffer from the strip as the file states it: one
    deflated strip of a 16384 x 16384 16-bit RGBA picture is 2 GiB beside the
    picture itself. Real files keep strips to kilobytes (uncompressed single
    strips libtiff cuts into rows itself); no allocation of libtiff's while
    reading may exceed this, and the reader refuses larger strips up front. */
constexpr tmsize_t maxReadAllocationBytes = tmsize_t (256) * 1024 * 1024;

/** libtiff's TIFFOpen with its messages silenced: callers report failures themselves.
    Null when the file can't be opened in that mode. For reading, no single
    allocation of libtiff's (a strip's buffer) may exceed 256 MiB. */
Handle open (const juce::File& file, const char* mode);
} // namespace tiffsupport
