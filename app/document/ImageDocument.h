#pragma once

#include "app/batch/BatchDocument.h"
#include "app/document/DocumentHost.h"
#include "app/document/ImageOpener.h"
#include "app/document/ImageSaver.h"
#include "app/document/OpenedPicture.h"

#include <memory>

/** The open photograph's file side, owned by the main component: what was
    opened (file, resolution, metadata), the opener and the saver, and the
    host through which they reach the main component. */
class ImageDocument
{
public:
    /** host: the main component as opening, saving and batch runs see it. */
    explicit ImageDocument (std::unique_ptr<DocumentHost> host);
    ~ImageDocument();

    ImageOpener& getOpener() noexcept { return opener; }
    ImageSaver& getSaver() noexcept { return saver; }

    /** The open picture's file, resolution and metadata; a project load sets the resolution. */
    OpenedPicture& getPicture() noexcept { return picture; }

    /** What a batch run needs: the open without questions, the full-resolution
        render and the write with this picture's resolution and metadata. */
    BatchDocument& getBatchDocument() noexcept { return *batch; }

private:
    class Batch;
    std::unique_ptr<DocumentHost> host;
    std::unique_ptr<BatchDocument> batch;
    OpenedPicture picture;
    ImageOpener opener;
    ImageSaver saver;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageDocument)
};
