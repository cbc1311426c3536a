#include "app/batch/ComponentBatchDocument.h"

#include "app/GenericAppComponent.h"
#include "app/document/ImageDocument.h"
#include "core/imageformats/ImageMetadata.h"

ComponentBatchDocument::ComponentBatchDocument (GenericAppComponent& c) : component (c) {}

juce::Result ComponentBatchDocument::openForBatch (const juce::File& input)
{
    // The view is fitted as it is built; nothing waits for the window to settle.
    auto opened = component.getImageDocument().getOpener().openImage (input.getFullPathName(), false);
    if (opened && onOpened)
        onOpened();
    return opened;
}

SxRef<SxImageRgbaBytes> ComponentBatchDocument::renderFullResolution() { return component.renderHiRes (true); }

juce::Result ComponentBatchDocument::writeImage (SxImageRgbaBytes& render, const juce::File& target)
{
    return ImageSaver::writePicture (target, render, component.getImageDocument().getPicture().metadata);
}

int ComponentBatchDocument::getResolutionDpi() const
{
    return imagemetadata::wholeDpi (component.getImageDocument().getPicture().metadata.resolutionX);
}
