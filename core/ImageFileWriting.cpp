#include "core/ImageFileWriting.h"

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

juce::Result writeImageFile (const juce::File& target, const SxImageRgbaBytes& image, const ImageFileMetadata& metadata)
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
            return platform::replaceFileWithWriter (target, [&] (juce::OutputStream& out)
            {
                return PngImageFormat().writeRgbaBytes (image, metadata.resolutionX, metadata.resolutionY, out);
            });
        case ImageFileType::jpeg:
            return platform::replaceFileWithWriter (target, [&] (juce::OutputStream& out)
            {
                return JpegImageFormat::writeRgbaBytes (image, metadata.properties, metadata.resolutionX,
                                                        metadata.resolutionY, out);
            });
        case ImageFileType::tiff:
            return platform::replaceFileByWriting (target, [&] (const juce::File& temp)
            {
                return writeTiffFile (temp, image, metadata.resolutionX, metadata.resolutionY);
            });
        case ImageFileType::none:
            break;
    }
    return juce::Result::fail ("Unknown file type");
}
