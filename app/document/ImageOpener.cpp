/*
 * Turns a path into the open document in two stages. The first loads the file, limits its size and
 * builds the working copy without touching the open document; the second stops rendering, updates
 * the settings and the picture record, and hands both images to the host. Opens and resets both
 * end in startProject, which drives the host through its fixed sequence. The drop helpers are
 * static and decide from the paths what a drag may do.
 */
#include "app/document/ImageOpener.h"

#include "core/ImageFileLoading.h"
#include "imaging/SxImageGeometry.h"

namespace
{
constexpr int interpolatedMode = 1, boxAverageMode = 3, automaticMode = 4;

juce::String fileNameOf (const juce::String& path)
{
    // Both separators are cut in turn, so a mixed path works: "dir/sub\a.png" becomes "sub\a.png",
    // then "a.png". A path with neither comes back whole.
    return path.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
}
} // namespace

ImageOpener::ImageOpener (DocumentHost& h, OpenedPicture& p) : host (h), picture (p) {}

//==============================================================================
bool ImageOpener::openImageAskingFirst (const juce::String& path, bool fitLater)
{
    auto& settings = host.getUserSettings();
    // A missing key counts as fresh, so the question appears only once the setting has been stored
    // as false.
    if (! settings.getBoolValue (freshProjectKey, true) && host.asksToSaveChanges())
    {
        switch (host.askToSaveChanges())
        {
            case DocumentHost::SaveChangesAnswer::cancel:
                return false;
            case DocumentHost::SaveChangesAnswer::yes:
            {
                // Remembered for a restart in the middle; the open itself follows the save below.
                if (! settings.getValue (imagePathKey).endsWith ("." + host.getProjectExtension()))
                {
                    settings.setValue (needsToLoadImagePathKey, path);
                    host.saveSettingsNow();
                }
                if (! host.saveProjectBeforeOpening())
                    return false;
                break;
            }
            case DocumentHost::SaveChangesAnswer::no:
                break;
        }
    }

    // Reached when there was nothing to ask, the answer was No, or the project has been saved.
    // openImage shows nothing itself, so its failure is reported here.
    const auto result = openImage (path, fitLater);
    if (result.failed())
        host.showError ("Could Not Open Image", result.getErrorMessage());
    return result.wasOk();
}

juce::Result ImageOpener::openImage (const juce::String& path, bool fitLater)
{
    LoadedImageFile loaded;
    if (auto result = loadImageFileWithMetadata (path, loaded); result.failed())
        return result;

    auto original = std::move (loaded.image);
    if (host.shouldDownscaleImage())
    {
        // The limit applies to each side separately. The test also keeps small pictures as they
        // are, since workingSizeFor would scale them up to fill the square.
        const int limit = host.getMaxImageSize();
        if (original->width > limit || original->height > limit)
        {
            // The largest size of the picture's aspect ratio that fits a square of that many pixels.
            const auto size = workingSizeFor (original->width, original->height, SxRectF::wholeImage (limit, limit));
            resize (*original, size.x, size.y, automaticMode);
        }
    }

    // Pixels are checked again because the original may just have been resized. An original
    // without pixels and a working copy that could not be made both end in the failure below.
    auto working = original->hasPixels() ? makeWorkingImage (*original, host.getWorkingImageBounds(), host.usesAreaAveraging())
                                         : SxRef<SxImageRgbaBytes>();
    if (working == nullptr)
        return juce::Result::fail ("There is not enough memory to open \"" + fileNameOf (path) + "\".");

    // From here on nothing fails: the open document gives way to the new one.
    host.stopRenderThread();

    auto& settings = host.getUserSettings();
    // The stored path and the fresh mark now describe the new picture. Clearing
    // NeedsToLoadImagePath drops the path openImageAskingFirst may have left for a restart, as
    // that open has now happened.
    settings.setValue (imagePathKey, path);
    settings.setValue (freshProjectKey, true);
    settings.removeValue (freshProjectUndoCountKey);
    settings.setValue (needsToLoadImagePathKey, juce::String());

    // The saver reads this same record, so file and metadata must change together with the images;
    // otherwise a save would write the new picture with the old one's resolution.
    picture.file = juce::File (path);
    picture.metadata = std::move (loaded.metadata);
    host.setWindowTitle (fileNameOf (path));

    // markFresh is false because the fresh setting was already written above.
    startProject (std::move (original), std::move (working), false);
    if (fitLater)
        host.fitInWindowLater();
    return juce::Result::ok();
}

// Reuses the host's original and rebuilds only the working copy. Without an original, or when the
// copy can't be made, it returns before startProject and the current document stays.
void ImageOpener::resetProjectForNewImage (bool markFresh)
{
    auto* original = host.getOriginalImage();
    if (original == nullptr || ! original->hasPixels())
        return;
    auto working = makeWorkingImage (*original, host.getWorkingImageBounds(), host.usesAreaAveraging());
    if (working == nullptr)
        return;
    // setImages releases the previous pair, which includes this very original, so it is passed as
    // a shared reference that keeps it alive through the exchange.
    startProject (SxRef<SxImageRgbaBytes>::share (original), std::move (working), markFresh);
}

// The order matters: the images must be in place before a stack is built over the working one, and
// the starting layers must exist before the history records its first point, so that undoing
// everything leads back to them. With markFresh false the stored fresh setting is left alone.
void ImageOpener::startProject (SxRef<SxImageRgbaBytes> original, SxRef<SxImageRgbaBytes> working, bool markFresh)
{
    host.discardRenderedPreviews();
    if (markFresh)
        host.getUserSettings().setValue (freshProjectKey, true);

    host.setImages (std::move (original), std::move (working));
    host.showNewDocument();
    host.startDefaultStack();
    host.restartEffectHistory();
    host.newDocumentShown();
}

//==============================================================================
juce::Point<int> ImageOpener::workingSizeFor (int width, int height, const SxRectF& box)
{
    auto region = SxRectF::wholeImage (width, height);
    region.fitCentred (box);
    // The region's edges are inclusive, so a side is its span plus one. The cast drops the
    // fraction first: a span of 99.6 gives 99 + 1 = 100 pixels.
    return { (int) (region.right - region.left) + 1, (int) (region.bottom - region.top) + 1 };
}

SxRef<SxImageRgbaBytes> ImageOpener::makeWorkingImage (const SxImageRgbaBytes& original, const SxRectF& box, bool areaAveraging)
{
    if (! original.hasPixels())
        return {};
    const auto size = workingSizeFor (original.width, original.height, box);
    auto working = makeSxRef<SxImageRgbaBytes> (size.x, size.y);
    if (! working->hasPixels())
        return {};
    // The whole original is drawn onto the whole working copy, so the rounding of each side
    // stretches the picture very slightly instead of cropping it.
    drawScaled (*working, original, SxRectF::wholeImage (original.width, original.height),
                SxRectF::wholeImage (size.x, size.y), areaAveraging ? boxAverageMode : interpolatedMode);
    return working;
}

//==============================================================================
bool ImageOpener::isInterestedInFileDrag (const juce::StringArray& paths, bool hostMode, const juce::String& projectExtension)
{
    if (hostMode)
        return false;
    // One matching path is enough here, while actionForDrop looks at the first path alone. The raw
    // extension pointer stays valid because projectExtension outlives the loop.
    for (const auto& path : paths)
        for (auto* ending : { projectExtension.toRawUTF8(), "JPG", "PNG", "JPEG", "TIF", "TIFF" })
            if (path.endsWithIgnoreCase (ending))
                return true;
    return false;
}

ImageOpener::DropAction ImageOpener::actionForDrop (const juce::StringArray& paths, bool supportsProjects,
                                                    const juce::String& projectExtension)
{
    if (paths.isEmpty() || ! juce::File::isAbsolutePath (paths[0]))
        return DropAction::nothing;
    const auto& path = paths[0];
    // A project name that isn't an existing file ends here, so a folder with that ending is never
    // passed on as an image.
    if (supportsProjects && path.endsWithIgnoreCase (projectExtension))
        return juce::File (path).existsAsFile() ? DropAction::openProject : DropAction::nothing;
    return DropAction::openImage;
}
