#include "core/ImageFileLoading.h"
#include "core/imageformats/ImageFormats.h"
#include "core/imageformats/ImageMetadata.h"

#include <cstddef>
#include <cstdint>
#include <unistd.h>

// Image files are untrusted input: the PNG, JPEG, GIF and JRA decoders (through
// the shared loader) and the TIFF reader must give an image or null, nothing else.
// The first byte picks the path; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // A few megapixels are enough to reach every branch without slow huge allocations.
    imagemetadata::setMaxPixelsForTesting (int64_t (1) << 22);
    if (size < 2)
        return 0;

    const auto* file = data + 1;
    const auto fileSize = size - 1;

    if ((data[0] & 1) == 0)
    {
        auto image = imageformats::loadFrom (file, fileSize);
        if (image.isValid() && ! imagemetadata::isAcceptableSize (image.getWidth(), image.getHeight()))
            __builtin_trap();
        decodeImageData (file, (int) fileSize, nullptr);
    }
    else
    {
        static const auto path = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getChildFile ("corvella-fuzz-" + juce::String (getpid()) + ".tif");
        path.replaceWithData (file, fileSize);
        if (auto image = loadImageFile (path.getFullPathName()))
            if (! image->hasPixels())
                __builtin_trap();
    }
    return 0;
}
