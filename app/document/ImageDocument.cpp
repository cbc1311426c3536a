/*
 * Ties the opener, the saver and the batch view to one shared host and one shared picture record,
 * so a batch run opens, renders and writes through the same state as the interactive commands.
 */
#include "app/document/ImageDocument.h"


/** The batch run's view: the same open and writer, without dialogs. */
class ImageDocument::Batch final : public BatchDocument
{
public:
    Batch (DocumentHost& h, ImageDocument& d) : host (h), document (d) {}

    juce::Result openForBatch (const juce::File& input) override
    {
        return document.opener.openImage (input.getFullPathName(), false);
    }
    SxRef<SxImageRgbaBytes> renderFullResolution() override { return host.renderHiRes(); }
    juce::Result writeImage (SxImageRgbaBytes& render, platform::PendingWrite& target) override
    {
        return ImageSaver::writePicture (target, render, document.picture.metadata);
    }
    int getResolutionDpi() const override { return juce::roundToInt (document.picture.metadata.resolutionX); }

private:
    DocumentHost& host;
    ImageDocument& document;
};

// The references handed out here stay valid because host is the first member, built before its
// users and destroyed after them; Batch only stores its references while picture and opener are
// still unbuilt.
ImageDocument::ImageDocument (std::unique_ptr<DocumentHost> documentHost)
    : host (std::move (documentHost)),
      batch (std::make_unique<Batch> (*host, *this)),
      opener (*host, picture),
      saver (*host, picture)
{
}

ImageDocument::~ImageDocument() = default;
