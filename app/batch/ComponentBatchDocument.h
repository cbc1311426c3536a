#pragma once

#include "app/batch/BatchDocument.h"

#include <functional>

class ImageDocument;

/** The main component's side of a batch run: its image opener without the
    questions, its full-resolution render and the image writer, with the
    opened photograph's resolution and metadata. */
class ComponentBatchDocument final : public BatchDocument
{
public:
    /** The whole stack at the open photograph's size (null when it could not be made). */
    using FullRender = std::function<SxRef<SxImageRgbaBytes>()>;

    ComponentBatchDocument (ImageDocument& document, FullRender render);

    juce::Result openForBatch (const juce::File& input) override;
    SxRef<SxImageRgbaBytes> renderFullResolution() override;
    juce::Result writeImage (SxImageRgbaBytes& render, platform::PendingWrite& target) override;
    int getResolutionDpi() const override;

    /** Called after a successful open, before the full-resolution render. */
    std::function<void()> onOpened;

private:
    ImageDocument& document;
    FullRender fullRender;

    JUCE_DECLARE_NON_COPYABLE (ComponentBatchDocument)
};
