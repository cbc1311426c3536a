#pragma once

#include <juce_graphics/juce_graphics.h>

/** Pictures of styles for the browser's thumbnails. */
namespace stylethumbnails
{
/** The picture of a style: the first of thumbnailFiles whose name (without
    folder and extension) equals the style's exactly, else the JPEG stored in a
    "VER3" style. Decoded by the program's own decoders at reduced size where the
    format allows (loadThumbnailFile) and reduced so that its longer side is at
    most maxSide; invalid when there is none or it does not decode (a damaged
    header, a cut-off JPEG, a picture beyond the thumbnail budget). Any thread. */
juce::Image load (const juce::File& styleFile, const juce::Array<juce::File>& thumbnailFiles, int maxSide);

/** The image reduced to fit maxSide on its longer side (unchanged when it already does). */
juce::Image fitWithin (const juce::Image& image, int maxSide);
} // namespace stylethumbnails
