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

/** libtiff's TIFFOpen with its messages silenced: callers report failures themselves.
    Null when the file can't be opened in that mode. For reading, no single
    allocation of libtiff's (a strip's buffer, a tag's values) may exceed
    `maxAllocationBytes`: what the decode budget leaves beside the picture. */
Handle open (const juce::File& file, const char* mode, int64_t maxAllocationBytes = 0);
} // namespace tiffsupport
