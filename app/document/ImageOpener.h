#pragma once

#include "app/document/DocumentHost.h"
#include "app/document/OpenedPicture.h"

/** Opens photographs: reads the file, turns it upright, keeps its resolution
    and metadata, fits a working copy into the product's working bounds and
    starts a fresh project on it.

    Everything that can fail (reading, decoding, the working copy's memory)
    happens before anything of the open document changes, so a failed open
    leaves the document, the settings, the window title, the resolution and the
    metadata as they were. No full-size copy is written to disk: the original
    stays in memory for whoever needs it. Message thread only. */
class ImageOpener
{
public:
    ImageOpener (DocumentHost& host, OpenedPicture& picture);

    /** The open of the layered component: when there are unsaved changes and the
        product asks, "Save Image?" comes first. Cancel opens nothing; Yes opens
        only once the project has been written (a cancelled or failed save opens
        nothing). A failed open is reported to the user. True when the image was opened. */
    bool openImageAskingFirst (const juce::String& path, bool fitLater);

    /** Reads the picture and resets the project for it; fitLater fits the view
        into the window once it has its size (a picture named on the command line).
        Nothing is shown on failure: the result says why. */
    juce::Result openImage (const juce::String& path, bool fitLater);

    /** A new working image and layer stack for the host's current original (after
        an open, a project load, a crop); markFresh also marks the project unchanged. */
    void resetProjectForNewImage (bool markFresh);

    /** The working copy of an original: the original's inclusive region fitted
        into the box (smaller pictures scaled up), one pixel added on each axis,
        drawn with box averaging or interpolation. Null when it can't be allocated. */
    static SxRef<SxImageRgbaBytes> makeWorkingImage (const SxImageRgbaBytes& original, const SxRectF& box, bool areaAveraging);

    /** The size the working copy of a width x height original gets. */
    static juce::Point<int> workingSizeFor (int width, int height, const SxRectF& box);

    //==============================================================================
    // Files dragged onto the window.

    /** Whether a drop is welcome: outside host mode, when any path ends (ignoring
        case) with the project extension or "JPG", "PNG", "JPEG", "TIF", "TIFF". */
    static bool isInterestedInFileDrag (const juce::StringArray& paths, bool hostMode, const juce::String& projectExtension);

    enum class DropAction { nothing, openProject, openImage };
    /** What a drop of these paths does: only the first counts; a project path opens
        as a project when projects are supported and it is an existing file (not a
        folder), else nothing; anything else opens as an image. */
    static DropAction actionForDrop (const juce::StringArray& paths, bool supportsProjects, const juce::String& projectExtension);

    /** The settings keys an open writes. */
    static constexpr const char* imagePathKey = "ImagePath";
    static constexpr const char* freshProjectKey = "freshProject";
    static constexpr const char* freshProjectUndoCountKey = "freshProjectUndoCount";
    static constexpr const char* needsToLoadImagePathKey = "NeedsToLoadImagePath";

private:
    void startProject (SxRef<SxImageRgbaBytes> original, SxRef<SxImageRgbaBytes> working, bool markFresh);

    DocumentHost& host;
    OpenedPicture& picture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageOpener)
};
