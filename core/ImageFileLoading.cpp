#include "core/ImageFileLoading.h"
#include "core/ImageOrientation.h"
#include "core/exif/ExifOrientation.h"
#include "core/exif/ExifReader.h"
#include "core/imageformats/GifImageFormat.h"
#include "core/imageformats/ImageFormats.h"
#include "core/imageformats/ImageMetadata.h"
#include "core/imageformats/JpegImageFormat.h"
#include "core/imageformats/JraImageFormat.h"
#include "core/imageformats/PngImageFormat.h"
#include "core/imageformats/TiffDescription.h"
#include "core/imageformats/TiffFileReader.h"
#include "core/resources/EmbeddedResources.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

bool looksLikeJpeg (const void* bytes, size_t size)
{
    const auto* b = static_cast<const uint8_t*> (bytes);
    return size > 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff;
}

// What is read of a file before choosing how to decode it: more than the 8
// bytes of a PNG's signature.
constexpr size_t sniffedBytes = 16;

bool looksLikePng (const void* bytes, size_t size)
{
    const auto* b = static_cast<const uint8_t*> (bytes);
    return size > 8 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G';
}

bool looksLikeGif (const void* bytes, size_t size)
{
    return size > 4 && std::memcmp (bytes, "GIF", 3) == 0;
}

/** A picture in one of the formats that decode to the framework image (PNG,
    JRA: what is left once JPEG and GIF are told apart), within the read's limits. */
juce::Image decodeFrameworkFormat (const void* bytes, size_t size, const ReadLimits& limits)
{
    juce::MemoryInputStream stream (bytes, size, false);
    auto* format = imageformats::findFormatForStream (stream);
    if (dynamic_cast<PngImageFormat*> (format) != nullptr)
        return PngImageFormat::decodeImage (stream, limits);
    if (dynamic_cast<JraImageFormat*> (format) != nullptr)
        return JraImageFormat::decodeImage (stream, limits);
    return {};
}

// JPEG and GIF (tried after PNG, whose signature looks like neither) decode
// straight into our image, without a framework picture beside it; the rest
// goes through the framework image. Every reader keeps to `limits`.
SxRef<SxImageRgbaBytes> decodeBytes (const void* bytes, size_t size, const ReadLimits& limits)
{
    if (looksLikeJpeg (bytes, size))
        return JpegImageFormat::decodeScaledToRgbaBytes (bytes, size, 0, limits);
    if (looksLikeGif (bytes, size))
        return GifImageFormat::decodeToRgbaBytes (bytes, size, limits);
    return fromJuceImage (decodeFrameworkFormat (bytes, size, limits));
}

/** One decode into our own image with the decoder's properties: JPEG and GIF
    directly, the other formats through the framework image they decode to
    (a PNG is read from its file, before this). */
SxRef<SxImageRgbaBytes> decodeWithProperties (const void* bytes, size_t size, const ReadLimits& limits,
                                              juce::NamedValueSet& properties)
{
    if (looksLikeJpeg (bytes, size))
        return JpegImageFormat::decodeScaledToRgbaBytes (bytes, size, 0, limits, &properties);
    if (looksLikeGif (bytes, size))
        return GifImageFormat::decodeToRgbaBytes (bytes, size, limits, &properties);
    auto image = decodeFrameworkFormat (bytes, size, limits);
    auto result = fromJuceImage (image);
    if (result)
        properties = *image.getProperties();
    return result;
}

float resolutionFrom (const juce::NamedValueSet& properties, const juce::Identifier& key)
{
    return (float) imagemetadata::wholeDpi (properties.getWithDefault (key, imagemetadata::defaultDpi));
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
    LoadedImageFile loaded;
    loadImageFileWithMetadata (path, loaded);
    return loaded.image;
}

juce::Result loadImageFileWithMetadata (const juce::String& path, LoadedImageFile& result)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return juce::Result::fail ("\"" + path + "\" is not a full path.");
    const juce::File file (path);
    if (! file.existsAsFile())
        return juce::Result::fail ("\"" + path + "\" does not exist.");
    const auto unreadable = juce::Result::fail ("\"" + file.getFileName() + "\" could not be read as a picture.");

    const auto limits = ReadLimits::forFile (FileKind::photograph);
    LoadedImageFile loaded;
    if (isTiffFileName (path))
    {
        TiffResolution resolution;
        juce::String refusal;
        loaded.image = readTiffFile (file, limits, &resolution, nullptr, &refusal);
        if (refusal.isNotEmpty())
            return juce::Result::fail (tiffdoor::refusalMessage (file.getFileName(), refusal));
        if (! loaded.image)
            return unreadable;
        // A present tag replaces the default of its own axis only.
        if (resolution.x > 0.0f)
            loaded.metadata.resolutionX = resolution.x;
        if (resolution.y > 0.0f)
            loaded.metadata.resolutionY = resolution.y;
        result = std::move (loaded);
        return juce::Result::ok();
    }

    auto& metadata = loaded.metadata;
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return unreadable;
    uint8_t signature[sniffedBytes] {};
    const auto signatureBytes = (size_t) std::max (0, stream.read (signature, (int) sizeof (signature)));

    if (! stream.setPosition (0))
        return unreadable;

    // A PNG is read from the file as libpng asks for it: the chunks it passes over
    // (a file may hold megabytes of them) are never held in memory at once. The
    // other formats are decoded from the whole file, read through the same stream.
    juce::MemoryBlock bytes;
    if (looksLikePng (signature, signatureBytes))
    {
        juce::BufferedInputStream buffered (stream, imageformats::fileBufferBytes);
        loaded.image = PngImageFormat::decodeToRgbaBytes (buffered, limits, &metadata.properties);
    }
    else
    {
        if (stream.readIntoMemoryBlock (bytes) != (size_t) stream.getTotalLength())
            return unreadable;
        loaded.image = decodeWithProperties (bytes.getData(), bytes.getSize(), limits, metadata.properties);
    }
    if (! loaded.image)
        return unreadable;
    metadata.resolutionX = resolutionFrom (metadata.properties, imagemetadata::resX);
    metadata.resolutionY = resolutionFrom (metadata.properties, imagemetadata::resY);

    // The bytes, not the name, say whether this was a JPEG: JPEG data named .png
    // or .jfif is turned upright like any other.
    if (looksLikeJpeg (bytes.getData(), bytes.getSize()))
    {
        ExifReader exif;
        exif.readJpegData (bytes.getData(), bytes.getSize(), ExifReader::readAnyFile);
        const auto& info = exif.getImageInfo();
        loaded.exifOrientation = info.orientation;
        loaded.image = turnUpright (std::move (loaded.image), loaded.exifOrientation);
        if (! loaded.image || ! loaded.image->hasPixels())
            return unreadable;
        // Through the read above, so the EXIF segment is parsed once per open; saving
        // finds the resolution it states where this parse found it.
        resetExifOrientationInMarkers (metadata.properties, exif);
        metadata.exifResolution = findExifResolutionFields (metadata.properties, exif);

        // A reader that found no EXIF resolution leaves the decoder's density standing.
        // EXIF counts in inches unless its ResolutionUnit says centimetres (3) or no unit (1).
        const auto unit = info.resolutionUnit == 3 ? imagemetadata::DensityUnit::perCentimetre
                        : info.resolutionUnit == 1 ? imagemetadata::DensityUnit::none
                                                   : imagemetadata::DensityUnit::perInch;
        if (const auto x = imagemetadata::dpiFromDensity (info.xResolution, unit); x > 0.0)
            metadata.resolutionX = (float) x;
        if (const auto y = imagemetadata::dpiFromDensity (info.yResolution, unit); y > 0.0)
            metadata.resolutionY = (float) y;
    }

    result = std::move (loaded);
    return juce::Result::ok();
}

SxRef<SxImageRgbaBytes> decodeImageData (const void* bytes, int size, juce::InputStream* stream)
{
    if (stream == nullptr && (bytes == nullptr || size <= 0))
        return {};
    if (stream != nullptr)
        return fromJuceImage (imageformats::loadFrom (*stream));
    return decodeBytes (bytes, (size_t) size, ReadLimits::forFile (FileKind::photograph));
}

SxRef<SxImageRgbaBytes> decodeThumbnailData (const void* bytes, size_t size, int wantedSide)
{
    if (bytes == nullptr || size == 0)
        return {};
    const auto limits = ReadLimits::forFile (FileKind::thumbnail);
    if (! looksLikeJpeg (bytes, size))
        return decodeBytes (bytes, size, limits);

    auto image = JpegImageFormat::decodeScaledToRgbaBytes (bytes, size, wantedSide, limits);
    if (! image)
        return {};
    ExifReader exif;
    exif.readJpegData (bytes, size, ExifReader::readAnyFile);
    return turnUpright (std::move (image), exif.getImageInfo().orientation);
}

SxRef<SxImageRgbaBytes> loadThumbnailFile (const juce::File& file, int wantedSide)
{
    juce::MemoryBlock bytes;
    if (! file.existsAsFile() || file.getSize() > thumbnailFileBytes || ! file.loadFileAsData (bytes))
        return {};
    return decodeThumbnailData (bytes.getData(), bytes.getSize(), wantedSide);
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
