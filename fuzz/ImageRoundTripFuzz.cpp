#include "core/ImageFileLoading.h"
#include "core/ImageFileWriting.h"
#include "core/imageformats/ImageMetadata.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <unistd.h>

// A photograph opened with its metadata and saved as PNG, TIFF or JPEG must
// reopen at the same size and resolution (as far as the file's unit holds it),
// and saving that again must change nothing. The first byte picks the name the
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

/** Whether a resolution survives a file's own unit: PNG keeps whole dots per
    metre, JPEG whole dots per inch, TIFF a rational; each may drop up to one step. */
bool closeResolution (float opened, float reopened, ImageFileType type)
{
    if (! std::isfinite (opened) || opened < 1.0f || opened > 65535.0f)
        return true; // beyond what the formats store: not this property's case
    const float step = type == ImageFileType::png ? 0.0254f : (type == ImageFileType::jpeg ? 1.0f : 0.01f);
    return std::abs (opened - reopened) <= step + opened * 1e-5f;
}

/** Saves the image as target's type and reads it back; traps when either fails. */
LoadedImageFile saveAndReopen (const LoadedImageFile& image, const juce::File& target)
{
    if (writeImageFile (target, *image.image, image.metadata).failed())
        __builtin_trap(); // an image that opened must save
    LoadedImageFile reopened;
    if (loadImageFileWithMetadata (target.getFullPathName(), reopened).failed())
        __builtin_trap();
    return reopened;
}

void report (const char* what, const LoadedImageFile& a, const LoadedImageFile& b, const char* extension)
{
    std::fprintf (stderr, "%s: %d x %d at %.9g x %.9g dpi, saved as %s, reopened %d x %d at %.9g x %.9g dpi\n", what,
                  a.image->width, a.image->height, (double) a.metadata.resolutionX, (double) a.metadata.resolutionY, extension,
                  b.image->width, b.image->height, (double) b.metadata.resolutionX, (double) b.metadata.resolutionY);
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
    const auto reopened = saveAndReopen (opened, output);
    if (reopened.image->width != opened.image->width || reopened.image->height != opened.image->height
        || ! closeResolution (opened.metadata.resolutionX, reopened.metadata.resolutionX, type)
        || ! closeResolution (opened.metadata.resolutionY, reopened.metadata.resolutionY, type))
    {
        report ("first save", opened, reopened, outputExtension);
        __builtin_trap();
    }
    // Saving what was reopened changes nothing more: no drift from save to save.
    const auto again = saveAndReopen (reopened, output);
    if (again.image->width != reopened.image->width || again.image->height != reopened.image->height
        || again.metadata.resolutionX != reopened.metadata.resolutionX || again.metadata.resolutionY != reopened.metadata.resolutionY)
    {
        report ("second save", reopened, again, outputExtension);
        __builtin_trap();
    }
    return 0;
}
