/*
 * Finds a style's picture, first among separate image files and then inside the style file itself,
 * and brings both kinds through one reduction to the wanted size. Failures on either path end as
 * an invalid image.
 */
#include "workspace/browser/StyleThumbnails.h"

#include "core/ImageFileLoading.h"
#include "workspace/browser/StyleFiles.h"

namespace stylethumbnails
{
namespace
{
juce::Image toThumbnail (const SxRef<SxImageRgbaBytes>& decoded, int maxSide)
{
    if (decoded == nullptr || decoded->width <= 0 || decoded->height <= 0)
        return {};
    // The decoder is given the limit too, but its result may still be larger, so the size is
    // settled here.
    return fitWithin (decoded->toJuceImage(), maxSide);
}

juce::Image loadEmbedded (const juce::File& styleFile, int maxSide)
{
    juce::FileInputStream in (styleFile);
    if (! in.openedOk())
        return {};

    juce::int64 offset = 0, length = 0;
    if (! stylefiles::findEmbeddedThumbnail (in, offset, length) || ! in.setPosition (offset))
        return {};

    // Only the picture's bytes: a decoder never runs on into whatever follows.
    juce::MemoryBlock jpeg;
    // The length is checked before the read, so an oversized picture costs no memory; a short read
    // is refused whole.
    if (length > thumbnailFileBytes || in.readIntoMemoryBlock (jpeg, (ssize_t) length) != (size_t) length)
        return {};
    return toThumbnail (decodeThumbnailData (jpeg.getData(), jpeg.getSize(), maxSide), maxSide);
}
} // namespace

juce::Image fitWithin (const juce::Image& image, int maxSide)
{
    if (! image.isValid() || maxSide <= 0)
        return image;
    const int longer = juce::jmax (image.getWidth(), image.getHeight());
    if (longer <= maxSide)
        return image;
    const double scale = (double) maxSide / longer;
    // For a limit of 100, 400 x 300 becomes 100 x 75. In 1000 x 2 the height would round to 0, so
    // each side is kept at 1 or more.
    return image.rescaled (juce::jmax (1, juce::roundToInt (image.getWidth() * scale)),
                           juce::jmax (1, juce::roundToInt (image.getHeight() * scale)),
                           juce::Graphics::mediumResamplingQuality);
}

juce::Image load (const juce::File& styleFile, const juce::Array<juce::File>& thumbnailFiles, int maxSide)
{
    const auto name = styleFile.getFileNameWithoutExtension();
    // The first name match settles it: if that file does not decode, the embedded picture is not
    // tried.
    for (const auto& picture : thumbnailFiles)
        if (picture.getFileNameWithoutExtension() == name)
            return toThumbnail (loadThumbnailFile (picture, maxSide), maxSide);

    return loadEmbedded (styleFile, maxSide);
}
} // namespace stylethumbnails
