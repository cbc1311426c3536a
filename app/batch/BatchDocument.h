#pragma once

#include "core/SxImageRgbaBytes.h"
#include "core/SxSmartPtr.h"
#include "platform/FileReplace.h"

#include <juce_core/juce_core.h>

/** What a batch run needs of the application; the main component answers it.
    Every operation runs on the message thread and returns only when done. */
class BatchDocument
{
public:
    virtual ~BatchDocument() = default;

    /** Opens the photograph as a user's open does, minus the questions (a batch
        run has no unsaved work and nobody to ask): the document, its resolution
        and the layer stack that opening a photograph builds. */
    virtual juce::Result openForBatch (const juce::File& input) = 0;

    /** The layer stack rendered at the photograph's full resolution; null when
        the render could not be made. */
    virtual SxRef<SxImageRgbaBytes> renderFullResolution() = 0;

    /** Writes a render in the format the target's extension names, with the
        photograph's resolution and metadata, into the write the run began
        before its render: a new file, under the target's name or the first
        free "name (1).ext", "name (2).ext", ... that it claims for itself,
        never over a file and never leaving a partial one (the name taken is
        the pending write's getWritten()). The render may be changed on the
        way (a JPEG has no transparency). */
    virtual juce::Result writeImage (SxImageRgbaBytes& render, platform::PendingWrite& target) = 0;

    /** The photograph's resolution in dots per inch, as written. */
    virtual int getResolutionDpi() const = 0;
};
