#pragma once

#include "app/document/DocumentHost.h"
#include "app/document/ImageOpener.h"
#include "app/document/ImageSaver.h"
#include "app/document/OpenedPicture.h"

class GenericAppComponent;

/** The open photograph's file side, owned by the main component: what was
    opened (file, resolution, metadata), the opener and the saver, and the
    adapter through which they reach the main component. */
class ImageDocument
{
public:
    explicit ImageDocument (GenericAppComponent& owner);
    ~ImageDocument();

    ImageOpener& getOpener() noexcept { return opener; }
    ImageSaver& getSaver() noexcept { return saver; }

    /** The open picture's file, resolution and metadata; a project load sets the resolution. */
    OpenedPicture& getPicture() noexcept { return picture; }

private:
    class Host;
    std::unique_ptr<DocumentHost> host;
    OpenedPicture picture;
    ImageOpener opener;
    ImageSaver saver;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageDocument)
};
