#include "core/ImageFileWriting.h"

#include "core/exif/ExifOrientation.h"
#include "core/imageformats/ImageMetadata.h"
#include "core/imageformats/JpegImageFormat.h"
#include "core/imageformats/PngImageFormat.h"
#include "core/imageformats/TiffFileWriter.h"
#include "platform/FileReplace.h"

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
/** Writes the image through the file operations given: byWriting (for libtiff,
    which opens its own file) or withWriter (for the encoders that write to a
    stream); both put a complete file in place or fail. */
template <typename ByWriting, typename WithWriter>
juce::Result writeImageThrough (const juce::File& target, const SxImageRgbaBytes& image, const ImageFileMetadata& metadata,
                                ByWriting&& byWriting, WithWriter&& withWriter)
{
    const auto type = imageFileTypeForPath (target.getFullPathName());
    if (type == ImageFileType::none)
        return juce::Result::fail ("\"" + target.getFileName() + "\" is not a PNG, JPEG or TIFF file name.");
    if (! image.hasPixels() || image.width <= 0 || image.height <= 0)
        return juce::Result::fail ("There is no picture to write.");

    // The encoders write to a stream that checks every write, so a disk that fills
    // while the last buffered bytes go out fails the save instead of leaving a cut
    // picture in place of the old one. libtiff opens its own file.
    switch (type)
    {
        case ImageFileType::png:
            return withWriter ([&] (juce::OutputStream& out)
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
            return withWriter ([&] (juce::OutputStream& out)
            {
                return JpegImageFormat::writeRgbaBytes (image, properties, metadata.resolutionX, metadata.resolutionY, out);
            });
        }
        case ImageFileType::tiff:
            return byWriting ([&] (const juce::File& temp)
            {
                return writeTiffFile (temp, image, metadata.resolutionX, metadata.resolutionY);
            });
        case ImageFileType::none:
            break;
    }
    return juce::Result::fail ("Unknown file type");
}

using FileWriter = std::function<juce::Result (const juce::File&)>;
using StreamWriter = std::function<bool (juce::OutputStream&)>;
} // namespace

juce::Result writeImageFile (const juce::File& target, const SxImageRgbaBytes& image, const ImageFileMetadata& metadata)
{
    return writeImageThrough (
        target, image, metadata,
        [&] (const FileWriter& write) { return platform::replaceFileByWriting (target, write); },
        [&] (const StreamWriter& write) { return platform::replaceFileWithWriter (target, write); });
}

juce::Result writeNewImageFile (const juce::File& target, const SxImageRgbaBytes& image, const ImageFileMetadata& metadata,
                                juce::File& written)
{
    written = juce::File();
    return writeImageThrough (
        target, image, metadata,
        [&] (const FileWriter& write) { return platform::createFileByWriting (target, write, written); },
        [&] (const StreamWriter& write) { return platform::createFileWithWriter (target, write, written); });
}
