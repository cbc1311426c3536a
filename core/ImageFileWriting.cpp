#include "core/ImageFileWriting.h"

#include "core/imageformats/JpegImageFormat.h"
#include "core/imageformats/PngImageFormat.h"
#include "core/imageformats/TiffFileWriter.h"
#include "platform/FileReplace.h"

namespace
{
constexpr int streamBufferBytes = 1 << 16; // fewer, larger writes than the stream's 16 KB default

juce::Result writeThroughStream (const juce::File& file, const std::function<bool (juce::OutputStream&)>& encode)
{
    juce::FileOutputStream out (file, streamBufferBytes);
    if (out.failedToOpen())
        return juce::Result::fail ("Could not create " + file.getFullPathName());
    const bool encoded = encode (out);
    out.flush();
    if (out.getStatus().failed())
        return out.getStatus();
    if (! encoded)
        return juce::Result::fail ("Could not write " + file.getFullPathName());
    return juce::Result::ok();
}
} // namespace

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

    return platform::replaceFileByWriting (target, [&] (const juce::File& temp)
    {
        switch (type)
        {
            case ImageFileType::png:
                return writeThroughStream (temp, [&] (juce::OutputStream& out)
                {
                    return PngImageFormat().writeRgbaBytes (image, metadata.resolutionX, metadata.resolutionY, out);
                });
            case ImageFileType::jpeg:
                return writeThroughStream (temp, [&] (juce::OutputStream& out)
                {
                    return JpegImageFormat::writeRgbaBytes (image, metadata.properties, metadata.resolutionX,
                                                            metadata.resolutionY, out);
                });
            case ImageFileType::tiff:
                return writeTiffFile (temp, image, metadata.resolutionX, metadata.resolutionY);
            case ImageFileType::none:
                break;
        }
        return juce::Result::fail ("Unknown file type");
    });
}
