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
    Null when the file can't be opened in that mode. */
Handle open (const juce::File& file, const char* mode);
} // namespace tiffsupport
