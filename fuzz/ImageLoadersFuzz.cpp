#include "core/ImageFileLoading.h"
#include "core/imageformats/ImageFormats.h"
#include "core/imageformats/ImageMetadata.h"

#include <cstddef>
#include <cstdint>
#include <unistd.h>

// Image files are untrusted input: the PNG, JPEG, GIF and JRA decoders (through
// the shared loader), the TIFF reader and the photograph loader with its metadata
// and EXIF orientation, and the thumbnail decoder must give an image or an
// error, nothing else. (The readers' real caps are met by their table tests; fuzz
// builds skip PNG checksums so mutated headers reach the size checks.)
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
        constexpr int thumbnailSide = 64;
        decodeThumbnailData (file, fileSize, thumbnailSide);
    }
    else
    {
        // JPEG content takes the EXIF path whatever the name; TIFF goes by its name.
        const bool tiff = (data[0] & 2) == 0;
        static const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
        static const auto tiffPath = folder.getChildFile ("corvella-fuzz-" + juce::String (getpid()) + ".tif");
        static const auto jpegPath = folder.getChildFile ("corvella-fuzz-" + juce::String (getpid()) + ".jpg");
        const auto& path = tiff ? tiffPath : jpegPath;
        path.replaceWithData (file, fileSize);
        LoadedImageFile loaded;
        if (loadImageFileWithMetadata (path.getFullPathName(), loaded).wasOk() && ! loaded.image->hasPixels())
            __builtin_trap();
    }
    return 0;
}
