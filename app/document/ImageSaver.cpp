/*
 * Decides where a save goes, then renders and writes it through one shared path. saveImage picks
 * the route: back over a host's file, through the filter host's own hand-over, or standalone to a
 * chosen or batch target. Apart from the filter hand-over, the routes meet in renderAndWrite,
 * which claims the output file, renders at full size and writes on a worker. The Outcome carries
 * the result back, and the calling route decides whether to show an error or quit. The static
 * functions work without a saver object, so batch code can write the same way.
 */
#include "app/document/ImageSaver.h"

#include "app/document/ImageOpener.h"
#include "app/startup/HostDetection.h"
#include "core/ImageFileWriting.h"
#include "imaging/SxCompositing.h"

namespace
{
constexpr juce::uint32 opaqueWhite = 0xffffffffu;
const juce::String saveFailedTitle ("Could Not Save Image");

// The dots belong to the comparison, as juce::File returns an extension with its leading dot.
bool isImageExtension (const juce::String& extension)
{
    const auto lower = extension.toLowerCase();
    return lower == ".tiff" || lower == ".tif" || lower == ".jpg" || lower == ".jpeg" || lower == ".png";
}

/** JPEG has no transparency: its render goes over white first. */
void prepareForFileType (const juce::File& target, SxImageRgbaBytes& render)
{
    if (imageFileTypeForPath (target.getFullPathName()) == ImageFileType::jpeg)
        composeOverColour (render, opaqueWhite);
}

juce::Result unknownType (const juce::File& target)
{
    return juce::Result::fail ("\"" + target.getFileName() + "\" can't be written: images are saved as PNG, JPEG or TIFF files "
                               "(names ending in .png, .jpg, .jpeg, .tif or .tiff).");
}
} // namespace

ImageSaver::ImageSaver (DocumentHost& h, const OpenedPicture& p) : host (h), picture (p) {}

//==============================================================================
ImageSaver::Outcome ImageSaver::saveImage()
{
    if (host.getOriginalImage() == nullptr)
    {
        Outcome outcome;
        outcome.result = juce::Result::fail ("There is no picture to save: open one first.");
        return outcome;
    }
    const int kind = host.getHostKind();
    if (HostDetection::isHostMode (kind, 1))
    {
        // Stopping waits for the render thread to finish, so no preview render is still running
        // when the host save starts its own work or quits.
        host.stopRenderThread();
        if (kind == 3 || kind == 4 || kind == 8)
            return saveOverHostFile();
        // The filter plug-in's hosts (2, 9, 10) get the picture back through its files.
        Outcome outcome;
        // No error is shown here on failure, because the hand-over reports its own.
        outcome.result = host.handBackToFilterHost();
        outcome.written = outcome.result.wasOk();
        return outcome;
    }
    return saveStandalone();
}

ImageSaver::Outcome ImageSaver::saveOverHostFile()
{
    // The target is the file the opener recorded, not the ImagePath setting, and it is replaced
    // rather than given a numbered name.
    auto outcome = renderAndWrite (picture.file, false);
    // Quitting after a failed write would lose the work the host is waiting for.
    if (outcome.written)
        host.quitApplication();
    else if (outcome.result.failed())
        host.showError (saveFailedTitle, outcome.result.getErrorMessage());
    return outcome;
}

ImageSaver::Outcome ImageSaver::saveStandalone()
{
    // An empty File means no batch output was set. This one flag decides whether a chooser
    // appears, whether the file must be new and whether a failure is shown.
    const bool batch = batchOutput != juce::File();
    const auto target = batch ? batchOutput : chooseTarget();
    // Both a cancelled chooser and a refused name arrive here as an empty target. chooseTarget has
    // already reported a refusal, so the outcome stays ok with written false.
    if (target == juce::File())
        return {};

    auto outcome = renderAndWrite (target, batch);
    // With the setting on, which is the default, ImagePath keeps naming the opened picture. With
    // it off, ImagePath follows the save, and the next suggestion starts from that file's folder
    // and name.
    if (outcome.written && ! host.getUserSettings().getBoolValue ("useImageLocation", true))
        host.getUserSettings().setValue (ImageOpener::imagePathKey, target.getFullPathName());
    if (outcome.result.failed() && ! batch)
        host.showError (saveFailedTitle, outcome.result.getErrorMessage());
    return outcome;
}

juce::File ImageSaver::chooseTarget()
{
    const auto imagePath = host.getUserSettings().getValue (ImageOpener::imagePathKey);
    const auto chosen = host.chooseImageToSave (suggestedTarget (imagePath, picture.file));
    if (chosen.isEmpty() || ! juce::File::isAbsolutePath (chosen))
        return {};

    auto target = juce::File (chosen);
    if (target.getFileExtension().isEmpty())
    {
        // A name typed without an extension borrows the one from ImagePath: "/out/photo" with
        // ImagePath "/pics/a.jpg" becomes "/out/photo.jpg". If ImagePath has none to lend, the
        // name stays bare and goes on to the type check below.
        const auto extension = juce::File::isAbsolutePath (imagePath) ? juce::File (imagePath).getFileExtension() : juce::String();
        if (extension.isNotEmpty())
        {
            target = juce::File (chosen + extension);
            // The chooser asked about the name it was given, not this one.
            if (target.exists()
                && ! host.confirm ("Replace File?", "\"" + target.getFileName() + "\" already exists. Do you want to replace it?"))
                return {};
        }
    }

    // Checked after the extension has been added, since only the final name decides the file type.
    if (imageFileTypeForPath (target.getFullPathName()) == ImageFileType::none)
    {
        host.showError (saveFailedTitle, unknownType (target).getErrorMessage());
        return {};
    }
    return target;
}

ImageSaver::Outcome ImageSaver::renderAndWrite (const juce::File& target, bool asNewFile)
{
    Outcome outcome;
    // Host files and batch outputs reach this point without passing through chooseTarget, so the
    // type is checked again before a file is made.
    if (imageFileTypeForPath (target.getFullPathName()) == ImageFileType::none)
    {
        outcome.result = unknownType (target);
        return outcome;
    }

    // The file the write will fill is made first: a folder that cannot take
    // it is answered now, not after a full-size render.
    platform::PendingWrite pending (target, asNewFile ? platform::PendingWrite::Kind::create : platform::PendingWrite::Kind::replace);
    if (pending.failed())
    {
        outcome.result = pending.getStatus();
        return outcome;
    }

    auto render = host.renderHiRes();
    if (render == nullptr || ! render->hasPixels())
    {
        outcome.result = juce::Result::fail ("The picture could not be rendered at full size (not enough memory?).");
        return outcome;
    }

    // The job runs on another thread but captures locals by reference. That works because
    // runInActivityWindow returns only after the job has finished, so pending, render and written
    // outlive it.
    juce::Result written = juce::Result::ok();
    host.runInActivityWindow ("Saving...", [&] { written = writePicture (pending, *render, picture.metadata); });

    outcome.result = written;
    outcome.written = written.wasOk();
    // A new file may have taken a numbered name, so the name comes from the write itself. The
    // fields from here on are filled in even after a failed write; written tells whether the file
    // is really there.
    outcome.file = asNewFile ? pending.getWritten() : target;
    outcome.width = render->width;
    outcome.height = render->height;
    outcome.resolutionX = picture.metadata.resolutionX;
    outcome.resolutionY = picture.metadata.resolutionY;
    return outcome;
}

//==============================================================================
juce::Result ImageSaver::writePicture (const juce::File& target, SxImageRgbaBytes& render, const ImageFileMetadata& metadata)
{
    prepareForFileType (target, render);
    return writeImageFile (target, render, metadata);
}

juce::Result ImageSaver::writePicture (platform::PendingWrite& pending, SxImageRgbaBytes& render, const ImageFileMetadata& metadata)
{
    // The type comes from the final target's name, not from the temporary file being filled. For a
    // JPEG this changes the render in place, so the caller must not expect its transparency
    // afterwards.
    prepareForFileType (pending.getTarget(), render);
    return writeImageFile (pending, render, metadata);
}

juce::Result ImageSaver::writeNewPicture (const juce::File& target, SxImageRgbaBytes& render,
                                          const ImageFileMetadata& metadata, juce::File& written)
{
    // The requested name settles the type before a free name is claimed; numbering changes the
    // name but keeps the extension.
    prepareForFileType (target, render);
    return writeNewImageFile (target, render, metadata, written);
}

// The folder and base name come from the setting, the extension from the opened file:
// "/pics/a.png" with "/pics/b.jpg" open suggests "/pics/a.jpg". An opened file without an
// extension leads to "/pics/a.png" through the check below. A setting that isn't an absolute path
// gives an empty suggestion.
juce::File ImageSaver::suggestedTarget (const juce::String& imagePathSetting, const juce::File& openedFile)
{
    if (! juce::File::isAbsolutePath (imagePathSetting))
        return {};
    const juce::File imagePath (imagePathSetting);
    auto suggestion = openedFile != juce::File() ? imagePath.withFileExtension (openedFile.getFileExtension()) : imagePath;
    if (! isImageExtension (suggestion.getFileExtension()))
        suggestion = imagePath.withFileExtension (".png");
    return suggestion;
}
