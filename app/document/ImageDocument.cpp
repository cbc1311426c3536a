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
    juce::Result writeImage (SxImageRgbaBytes& render, const juce::File& target, juce::File& written) override
    {
        return ImageSaver::writeNewPicture (target, render, document.picture.metadata, written);
    }
    int getResolutionDpi() const override { return juce::roundToInt (document.picture.metadata.resolutionX); }

private:
    DocumentHost& host;
    ImageDocument& document;
};

ImageDocument::ImageDocument (std::unique_ptr<DocumentHost> documentHost)
    : host (std::move (documentHost)),
      batch (std::make_unique<Batch> (*host, *this)),
      opener (*host, picture),
      saver (*host, picture)
{
}

ImageDocument::~ImageDocument() = default;
