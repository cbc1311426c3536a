#include "core/ImageFileLoading.h"
#include "core/ImageFileWriting.h"
#include "core/imageformats/ImageMetadata.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <unistd.h>

// A photograph opened with its metadata and saved as PNG, TIFF or JPEG must
// reopen at the same size and resolution. The first byte picks the name the
// input is opened under (low two bits) and the type it is saved as (next two);
// the rest is the file.
namespace
{
juce::File scratch (const char* extension)
{
    static const auto folder = []
    {
        auto f = juce::File::createTempFile ("image-round-trip-fuzz");
        f.createDirectory();
        return f;
    }();
    return folder.getChildFile (juce::String ("image-") + juce::String (getpid()) + extension);
}

/** Whether a resolution survives a file's own unit: PNG keeps dots per metre, JPEG
    whole dots per inch in 16 bits, TIFF a rational; each is within half its step. */
bool sameResolution (float opened, float reopened, ImageFileType type)
{
    if (! std::isfinite (opened) || opened < 1.0f || opened > 65535.0f)
        return true; // beyond what the formats store: not this property's case
    const float step = type == ImageFileType::png ? 0.0254f : (type == ImageFileType::jpeg ? 1.0f : 0.01f);
    return std::abs (opened - reopened) <= step * 0.5f + opened * 1e-5f;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    imagemetadata::setMaxPixelsForTesting (int64_t (1) << 18);
    if (size < 2)
        return 0;

    static const char* const inputs[] = { ".png", ".jpg", ".tif", ".gif" };
    static const char* const outputs[] = { ".png", ".tif", ".jpg", ".png" };
    const auto input = scratch (inputs[data[0] & 3]);
    const char* outputExtension = outputs[(data[0] >> 2) & 3];
    input.replaceWithData (data + 1, size - 1);

    LoadedImageFile opened;
    if (loadImageFileWithMetadata (input.getFullPathName(), opened).failed())
        return 0;

    const auto output = scratch (outputExtension);
    const auto type = imageFileTypeForPath (output.getFullPathName());
    if (writeImageFile (output, *opened.image, opened.metadata).failed())
        __builtin_trap(); // an image that opened must save

    LoadedImageFile reopened;
    if (loadImageFileWithMetadata (output.getFullPathName(), reopened).failed())
        __builtin_trap();
    if (reopened.image->width != opened.image->width || reopened.image->height != opened.image->height)
        __builtin_trap();
    if (! sameResolution (opened.metadata.resolutionX, reopened.metadata.resolutionX, type)
        || ! sameResolution (opened.metadata.resolutionY, reopened.metadata.resolutionY, type))
        __builtin_trap();
    return 0;
}
