#pragma once

#include "core/ImageFileMetadata.h"
#include "core/SxImageRgbaBytes.h"
#include "platform/FileReplace.h"

/** Writing the system's own images as PNG, JPEG or TIFF files straight from
    their rows, with the resolution and metadata the photograph was opened with.
    Every write goes to a temporary file beside the target that replaces the
    target only once complete, so a failed or interrupted write leaves the old
    file as it was. Any thread may call these. */
enum class ImageFileType
{
    none,
    png,
    tiff,
    jpeg
};

/** The writer for a path, by how it ends (case ignored): "png", then "tiff" or
    "tif", then "jpg" or "jpeg"; none for anything else. */
ImageFileType imageFileTypeForPath (const juce::String& path);

/** Writes the image to the target in the type its name asks for:
    PNG: RGB when every pixel is opaque, else RGBA with straight alpha; the fast
         compression of PngImageFormat, pHYs from the resolution.
    JPEG: quality 0.85, alpha ignored (put the image over a colour first), the
          density from the resolution and the saved segments of the properties.
    TIFF: see writeTiffFile (RGB when opaque, else RGBA with ExtraSamples).
    The resolution is written as whole dots per inch (imagemetadata::wholeDpi).
    Fails, writing nothing, for an unknown type or an image without pixels. */
juce::Result writeImageFile (const juce::File& target, const SxImageRgbaBytes& image, const ImageFileMetadata& metadata);

/** The same, as a new file that replaces nothing: it takes target's name, or
    when that is taken the first free "name (1).ext", "name (2).ext", ... that
    it can claim for itself (see platform::createFileByWriting), so writers of
    one name at once each keep their own file. `written` receives the name. */
juce::Result writeNewImageFile (const juce::File& target, const SxImageRgbaBytes& image, const ImageFileMetadata& metadata,
                                juce::File& written);

/** The same into a write begun before the picture was made (so a folder that
    cannot take the file is known before the render): fails with the pending
    write's own reason, encoding nothing, when its temporary file could not be made. */
juce::Result writeImageFile (platform::PendingWrite& pending, const SxImageRgbaBytes& image, const ImageFileMetadata& metadata);

/** How many encodes the writers above have begun in this process: a save that
    is answered before its work shows it by leaving this as it was. */
juce::int64 imageFileEncodesStarted() noexcept;
