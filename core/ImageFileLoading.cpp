#include "core/ImageFileLoading.h"
#include "core/ImageOrientation.h"
#include "core/exif/ExifReader.h"
#include "core/imageformats/ImageFormats.h"
#include "core/imageformats/TiffFileReader.h"
#include "core/resources/EmbeddedResources.h"

namespace
{
SxRef<SxImageRgbaBytes> fromJuceImage (const juce::Image& image)
{
    if (! image.isValid())
        return {};
    auto result = makeSxRef<SxImageRgbaBytes> (image);
    return result->hasPixels() ? result : SxRef<SxImageRgbaBytes>();
}

SxRef<SxImageAlphaByte> greyFrom (const SxRef<SxImageRgbaBytes>& image)
{
    if (! image)
        return {};
    auto result = makeSxRef<SxImageAlphaByte> (*image);
    return result->hasPixels() ? result : SxRef<SxImageAlphaByte>();
}

// The name after the last separator; both kinds count, as paths may come from Windows users.
juce::String fileNameOf (const juce::String& path)
{
    return path.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
}
} // namespace

bool isTiffFileName (const juce::String& path)
{
    const auto name = fileNameOf (path);
    return name.endsWithIgnoreCase ("tif") || name.endsWithIgnoreCase ("tiff");
}

bool isJpegFileName (const juce::String& path)
{
    const auto name = fileNameOf (path);
    return name.endsWithIgnoreCase ("jpg") || name.endsWithIgnoreCase ("jpeg");
}

SxRef<SxImageRgbaBytes> loadImageFile (const juce::String& path)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return {};
    const juce::File file (path);

    if (isTiffFileName (path))
        return readTiffFile (file);

    auto image = fromJuceImage (imageformats::loadFrom (file));
    if (! image || ! isJpegFileName (path))
        return image;

    ExifReader exif;
    exif.resetJpegSections();
    exif.readJpegFile (file, ExifReader::readAnyFile);
    return turnUpright (std::move (image), exif.getImageInfo().orientation);
}

SxRef<SxImageRgbaBytes> decodeImageData (const void* bytes, int size, juce::InputStream* stream)
{
    if (stream == nullptr && (bytes == nullptr || size <= 0))
        return {};
    if (stream != nullptr)
        return fromJuceImage (imageformats::loadFrom (*stream));
    return fromJuceImage (imageformats::loadFrom (bytes, (size_t) size));
}

SxRef<SxImageAlphaByte> decodeAlphaImageData (const void* bytes, int size, juce::InputStream* stream)
{
    return greyFrom (decodeImageData (bytes, size, stream));
}

SxRef<SxImageRgbaBytes> loadImageByName (const juce::String& nameOrPath)
{
    if (auto image = getResourceRegistry().getImage (nameOrPath))
        return image;

    int size = 0;
    if (const auto* bytes = getNamedResource (nameOrPath.toRawUTF8(), size))
        if (auto image = decodeImageData (bytes, size, nullptr))
            return image;

    return loadImageFile (nameOrPath);
}

SxRef<SxImageAlphaByte> loadAlphaImageByName (const juce::String& nameOrPath)
{
    if (auto image = getResourceRegistry().getAlphaImage (nameOrPath))
        return image;
    if (! juce::File::isAbsolutePath (nameOrPath))
        return {};
    juce::FileInputStream stream { juce::File (nameOrPath) };
    if (! stream.openedOk())
        return {};
    return decodeAlphaImageData (nullptr, 0, &stream);
}
