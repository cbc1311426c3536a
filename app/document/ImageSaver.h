#pragma once

#include "app/document/DocumentHost.h"
#include "app/document/OpenedPicture.h"
#include "platform/FileReplace.h"

/** Saves the layer stack, rendered at the photograph's full size, as a PNG, JPEG
    or TIFF file with the photograph's resolution and metadata: where the user
    chooses, to the batch run's output, or back over the file a host gave us.

    The target is settled, and the temporary file the write fills made beside
    it, before the render starts, so a cancelled chooser, a name no writer
    knows or a folder that cannot take the file costs no render. Unknown types, failed renders and
    failed writes are reported (to the user, or in the outcome in batch mode);
    a write replaces an existing file only once the new one is complete. */
class ImageSaver
{
public:
    ImageSaver (DocumentHost& host, const OpenedPicture& picture);

    struct Outcome
    {
        juce::Result result = juce::Result::ok();
        bool written = false;            // false with an ok result: the user cancelled
        juce::File file;                 // what was written
        int width = 0, height = 0;
        float resolutionX = 0, resolutionY = 0;
    };

    /** The save command of every caller: standalone (chooser, or the batch output
        when one is set), or under a host that gave us a file, over that file,
        after which the application quits. */
    Outcome saveImage();

    /** Batch mode: the output path from the command line. While set, saveImage
        writes there, or to the first of "name (1).ext", "name (2).ext", ... that
        it can claim, without a dialog and never over a file (see writeNewPicture). */
    void setBatchOutput (const juce::File& output) { batchOutput = output; }
    const juce::File& getBatchOutput() const noexcept { return batchOutput; }

    /** Writes a full-size render to the target in the type its name asks for; a
        JPEG gets the render put over white first (changing it), as JPEG has no alpha. */
    static juce::Result writePicture (const juce::File& target, SxImageRgbaBytes& render, const ImageFileMetadata& metadata);

    /** writePicture into a write begun before the render (see platform::PendingWrite). */
    static juce::Result writePicture (platform::PendingWrite& pending, SxImageRgbaBytes& render, const ImageFileMetadata& metadata);

    /** writePicture as a new file: under the target's name, or the first free
        numbered name beside it that this writer claims for itself, so runs that
        write one name at once each keep their own file. written: the name taken. */
    static juce::Result writeNewPicture (const juce::File& target, SxImageRgbaBytes& render,
                                         const ImageFileMetadata& metadata, juce::File& written);

    /** What the chooser suggests: the "ImagePath" file with the opened picture's
        extension (when a picture is open), and ".png" in place of any extension
        that is not one of the five image extensions. */
    static juce::File suggestedTarget (const juce::String& imagePathSetting, const juce::File& openedFile);

private:
    Outcome saveStandalone();
    Outcome saveOverHostFile();
    /** The target from the chooser; empty when cancelled or refused. */
    juce::File chooseTarget();
    /** Renders, writes behind the activity window, and fills in the outcome;
        asNewFile writes as writeNewPicture does instead of replacing target. */
    Outcome renderAndWrite (const juce::File& target, bool asNewFile);

    DocumentHost& host;
    const OpenedPicture& picture;
    juce::File batchOutput;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageSaver)
};
