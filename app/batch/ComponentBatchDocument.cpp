/*
 * Adapts an ImageDocument to a batch run by forwarding each step to the document's opener, the
 * supplied render function or ImageSaver. Writing and the dpi read the document's current picture,
 * so openForBatch has to come first.
 */
#include "app/batch/ComponentBatchDocument.h"

#include "app/document/ImageDocument.h"
#include "core/imageformats/ImageMetadata.h"

ComponentBatchDocument::ComponentBatchDocument (ImageDocument& d, FullRender r) : document (d), fullRender (std::move (r)) {}

juce::Result ComponentBatchDocument::openForBatch (const juce::File& input)
{
    // The view is fitted as it is built; nothing waits for the window to settle.
    auto opened = document.getOpener().openImage (input.getFullPathName(), false);
    if (opened && onOpened)
        onOpened();
    return opened;
}

SxRef<SxImageRgbaBytes> ComponentBatchDocument::renderFullResolution() { return fullRender(); }

juce::Result ComponentBatchDocument::writeImage (SxImageRgbaBytes& render, platform::PendingWrite& target)
{
    return ImageSaver::writePicture (target, render, document.getPicture().metadata);
}

int ComponentBatchDocument::getResolutionDpi() const
{
    // The horizontal resolution alone stands for the image's dpi.
    return imagemetadata::wholeDpi (document.getPicture().metadata.resolutionX);
}
