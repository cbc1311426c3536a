#include "core/ImageFileWriting.h"

#include "core/exif/ExifOrientation.h"
#include "core/imageformats/ImageMetadata.h"
#include "core/imageformats/JpegImageFormat.h"
#include "core/imageformats/PngImageFormat.h"
#include "core/imageformats/TiffFileWriter.h"
#include "platform/FileReplace.h"

#include <atomic>

ImageFileType imageFileTypeForPath (const juce::String& path)
{
    if (path.endsWithIgnoreCase ("png"))
        return ImageFileType::png;
    if (path.endsWithIgnoreCase ("tiff") || path.endsWithIgnoreCase ("tif"))
        return ImageFileType::tiff;
    if (path.endsWithIgnoreCase ("jpg") || path.endsWithIgnoreCase ("jpeg"))
        return ImageFileType::jpeg;
    return ImageFileType::none;
}

namespace
{
std::atomic<juce::int64> encodesStarted { 0 };

/** What is refused before any file is touched. */
juce::Result checkImageWrite (const juce::File& target, const SxImageRgbaBytes& image)
{
    if (imageFileTypeForPath (target.getFullPathName()) == ImageFileType::none)
        return juce::Result::fail ("\"" + target.getFileName() + "\" is not a PNG, JPEG or TIFF file name.");
    if (! image.hasPixels() || image.width <= 0 || image.height <= 0)
        return juce::Result::fail ("There is no picture to write.");
    return juce::Result::ok();
}
} // namespace

juce::int64 imageFileEncodesStarted() noexcept { return encodesStarted.load(); }

juce::Result writeImageFile (platform::PendingWrite& pending, const SxImageRgbaBytes& image, const ImageFileMetadata& metadata)
{
    if (auto refused = checkImageWrite (pending.getTarget(), image); refused.failed())
        return refused;
    // A target that cannot take even an empty file costs no encode.
    if (pending.failed())
        return pending.getStatus();

    ++encodesStarted;
    // The encoders write to a stream that checks every write, so a disk that fills
    // while the last buffered bytes go out fails the save instead of leaving a cut
    // picture in place of the old one. libtiff opens its own file.
    switch (imageFileTypeForPath (pending.getTarget().getFullPathName()))
    {
        case ImageFileType::png:
            return pending.writeWith ([&] (juce::OutputStream& out)
            {
                return PngImageFormat().writeRgbaBytes (image, metadata.resolutionX, metadata.resolutionY, out);
            });
        case ImageFileType::jpeg:
        {
            // The kept Exif segment states the resolution too, and readers that prefer
            // it would see the source's (in its unit) rather than what the file holds.
            auto properties = metadata.properties;
            setExifResolutionInMarkers (properties, metadata.exifResolution, imagemetadata::wholeDpi (metadata.resolutionX),
                                        imagemetadata::wholeDpi (metadata.resolutionY));
            return pending.writeWith ([&] (juce::OutputStream& out)
            {
                return JpegImageFormat::writeRgbaBytes (image, properties, metadata.resolutionX, metadata.resolutionY, out);
            });
        }
        case ImageFileType::tiff:
            return pending.writeBy ([&] (const juce::File& temp)
            {
                return writeTiffFile (temp, image, metadata.resolutionX, metadata.resolutionY);
            });
        case ImageFileType::none:
            break;
    }
    return juce::Result::fail ("Unknown file type");
}

juce::Result writeImageFile (const juce::File& target, const SxImageRgbaBytes& image, const ImageFileMetadata& metadata)
{
    if (auto refused = checkImageWrite (target, image); refused.failed())
        return refused;
    platform::PendingWrite pending (target, platform::PendingWrite::Kind::replace);
    return writeImageFile (pending, image, metadata);
}

juce::Result writeNewImageFile (const juce::File& target, const SxImageRgbaBytes& image, const ImageFileMetadata& metadata,
                                juce::File& written)
{
    written = juce::File();
    if (auto refused = checkImageWrite (target, image); refused.failed())
        return refused;
    platform::PendingWrite pending (target, platform::PendingWrite::Kind::create);
    const auto result = writeImageFile (pending, image, metadata);
    written = pending.getWritten();
    return result;
}
