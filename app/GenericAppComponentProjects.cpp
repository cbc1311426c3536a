// Opening and saving projects of the layered main component.
#include "app/GenericAppComponentLayers.h"
#include "app/document/ImageDocument.h"
#include "app/document/ImageOpener.h"
#include "app/document/SaveProjectActivityWindow.h"
#include "layers/stack/Layer.h"
#include "platform/MessageBox.h"

namespace
{
// Title of the error boxes for both a failed open and a failed save.
constexpr const char* projectTitle = "Project";
constexpr auto projectSavePriority = juce::Thread::Priority::normal;
} // namespace

projectfiles::Resolution GenericAppComponentLayers::getImageResolution()
{
    const auto& metadata = getImageDocument().getPicture().metadata;
    return { metadata.resolutionX, metadata.resolutionY };
}

void GenericAppComponentLayers::setImageResolution (projectfiles::Resolution resolution)
{
    auto& metadata = getImageDocument().getPicture().metadata;
    // Goes to the metadata of the picture that is open at the time of the call, so openProject
    // calls it only after the new images are in.
    metadata.resolutionX = (float) resolution.horizontal;
    metadata.resolutionY = (float) resolution.vertical;
}

void GenericAppComponentLayers::openProjectDialog()
{
    const auto chosen = getFileChoosers().chooseProjectToOpen (getProjectExtensionName());
    // A juce::File built from a relative path asserts in debug builds, so a cancelled chooser or a
    // bare name ends here.
    if (chosen.isEmpty() || ! juce::File::isAbsolutePath (chosen))
        return;
    const juce::File file (chosen);
    if (file.existsAsFile())
        openProject (file);
}

void GenericAppComponentLayers::openProject (const juce::File& file)
{
    // Recorded before the question and the read, so an open that is cancelled or fails is in the
    // list as well.
    openedProjects.add (file.getFullPathName());
    auto& user = getUserSettings();

    // True means there is nothing unsaved. The default is true too, so settings without the key
    // open the project without a question.
    if (! user.getBoolValue (EffectHistory::freshProjectKey, true))
    {
        switch (askToSaveChanges())
        {
            case DocumentHost::SaveChangesAnswer::cancel:
                return;
            case DocumentHost::SaveChangesAnswer::yes:
                // With "ImagePath" at /a/photo.jpg there is no project to save into, so this call
                // ends and the open continues from the timer: saveProjectNow writes the file, then
                // openAfterSave calls openProject again. The save has set freshProjectKey by then,
                // so the question does not come twice.
                if (! projectfiles::isProjectPath (user.getValue ("ImagePath")))
                {
                    // The project opens once the save to a chosen location has succeeded.
                    user.setValue ("NeedsToLoadImagePath", file.getFullPathName());
                    saveProject (true);
                    return;
                }
                // Saving in place finishes within this call, so the open can go straight on. After
                // a failed save, already reported, it stops to keep the unsaved work.
                if (! runProjectSave (juce::File (user.getValue ("ImagePath"))))
                    return;
                break;
            case DocumentHost::SaveChangesAnswer::no:
                break;
        }
    }

    // Everything is read and checked before the open document is touched.
    auto contents = projectfiles::readProjectFile (file);
    SxRef<SxImageRgbaBytes> working;
    // The same working size as a photograph opened as an image.
    const auto bounds = getWorkingImageBounds();
    // Edges, not a size: bounds at 10, 20 measuring 800 x 600 give 10, 20, 810, 620.
    const SxRectF box { (float) bounds.getX(), (float) bounds.getY(), (float) bounds.getRight(), (float) bounds.getBottom() };
    // The original is dereferenced only after a successful read. A null working image becomes a
    // failed result, so both failures take the one exit below.
    if (contents.result.wasOk()
        && (working = ImageOpener::makeWorkingImage (*contents.original, box, usesAreaAveraging())) == nullptr)
        contents.result = juce::Result::fail ("The project's photograph is too large to open.");

    if (contents.result.failed())
    {
        platform::MessageBox::get().show (platform::MessageBox::Icon::error, projectTitle, contents.result.getErrorMessage());
        return;
    }

    // The point of no return: no later step here can refuse the project. From now on a plain save
    // writes to this file in place.
    user.setValue ("ImagePath", file.getFullPathName());
    user.setValue (EffectHistory::undoCountKey, 0);
    user.setValue (EffectHistory::freshProjectKey, true);
    user.saveIfNeeded();

    // The render thread works on the layer stack, so it has to stop before the layers are removed.
    // The panels are released ahead of the removal too, and synced again at the end with the new
    // stack.
    stopRenderThread();
    releasePanelsFromStack();
    getLayerManager()->removeAllLayers (true, true);
    setImages (contents.original, working);
    setDocumentImage (working.get());
    if (auto* view = getDocument())
        view->fitInWindow (false);
    // Must come before installProject, which adds the new document's first undo point.
    if (auto* history = getEffectHistory())
        history->reset();
    setActiveTool (nullptr, false);

    if (contents.hasResolution)
        setImageResolution (contents.resolution);

    // The title names what a save now writes: the project, not the last photograph.
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        window->setName (file.getFileName());

    installProject (contents);
    syncPanelsWithStack();
}

// Layers and colour history both come from the same property set. openProject calls this after the
// images are in place, because the render requested at the end needs a working image.
void GenericAppComponentLayers::installProject (projectfiles::ProjectContents& contents)
{
    // A project without stored properties shows just its photograph: no undo point is added and no
    // render requested.
    if (contents.set.size() == 0)
        return;

    auto* manager = getLayerManager();
    manager->restoreDocument (contents.set, this, nullptr);
    getColourHistory()->readFromPropertySet (contents.set);
    addUndoPoint (0, 0);
    requestFullRender();
}

// Saves within the call instead of through the timer, because callers such as requestQuit need to
// know at once whether they may go on.
bool GenericAppComponentLayers::saveProjectBeforeOpening()
{
    const auto imagePath = getUserSettings().getValue ("ImagePath");
    if (juce::File::isAbsolutePath (imagePath) && projectfiles::isProjectPath (imagePath))
        return runProjectSave (juce::File (imagePath));

    const auto chosen = getFileChoosers().chooseProjectToSave (getProjectExtensionName(), getImageDocument().getPicture().file);
    // A cancelled chooser returns no absolute path, so nothing is written and the caller gets
    // false.
    return juce::File::isAbsolutePath (chosen) && runProjectSave (projectfiles::projectTargetFor (juce::File (chosen)));
}

void GenericAppComponentLayers::saveProject (bool openPendingAfter)
{
    const auto imagePath = getUserSettings().getValue ("ImagePath");
    // A relative or empty value becomes an empty File, which the next test sends to the chooser.
    const juce::File current = juce::File::isAbsolutePath (imagePath) ? juce::File (imagePath) : juce::File();

    if (current != juce::File() && projectfiles::isProjectPath (imagePath))
    {
        // The result can be dropped, as runProjectSave reports a failure itself. openPendingAfter
        // plays no part here; openProject handles its own save in place.
        runProjectSave (current);
        return;
    }

    const auto chosen = getFileChoosers().chooseProjectToSave (getProjectExtensionName(), getImageDocument().getPicture().file);
    if (chosen.isEmpty() || ! juce::File::isAbsolutePath (chosen))
        return; // nothing written: the document keeps its unsaved mark

    // The save runs later in timerCallback, so target and follow-up are kept in members. Both are
    // set on each such request, so a plain save also clears an earlier wish to open something.
    pendingProjectTarget = projectfiles::projectTargetFor (juce::File (chosen));
    openPendingAfterSave = openPendingAfter;
    startTimer (DeferredWork::saveProjectNow, DeferredWork::saveProjectDelayMs);
}

juce::Result GenericAppComponentLayers::writeProject (const juce::File& file)
{
    // Checked before originalImage is dereferenced below; the message reaches the user through
    // runProjectSave.
    if (originalImage == nullptr)
        return juce::Result::fail ("There is no photograph to save in the project.");
    return projectfiles::saveProject (file, *getLayerManager(), *getColourHistory(), *originalImage, getImageResolution());
}

bool GenericAppComponentLayers::runProjectSave (const juce::File& target)
{
    // Declared outside the block so that it outlives the window, which is destroyed before an
    // error box appears.
    juce::Result result = juce::Result::ok();
    {
        SaveProjectActivityWindow window (target, [this] (const juce::File& file) { return writeProject (file); });
        window.runThread (projectSavePriority);
        result = window.getResult();
    }

    // Only a successful write clears the unsaved mark, so after a failure the next open or quit
    // asks again.
    if (result.failed())
        platform::MessageBox::get().show (platform::MessageBox::Icon::error, projectTitle, result.getErrorMessage());
    else
        markProjectSaved();
    return result.wasOk();
}

void GenericAppComponentLayers::markProjectSaved()
{
    auto& user = getUserSettings();
    // Empty here, where openProject stores 0; JUCE's getIntValue reads both as 0.
    user.setValue (EffectHistory::undoCountKey, juce::String());
    user.setValue (EffectHistory::freshProjectKey, true);
    user.saveIfNeeded();
}

void GenericAppComponentLayers::openAfterSave()
{
    const auto pending = getUserSettings().getValue ("NeedsToLoadImagePath");
    // "newProject" is a marker in the same setting, not a path to open.
    if (pending.isEmpty() || pending == "newProject" || ! juce::File::isAbsolutePath (pending))
        return;

    const juce::File file (pending);
    // The file may have gone while the save was running.
    if (! file.existsAsFile())
        return;

    if (projectfiles::isProjectPath (pending))
        openProject (file);
    else
        openImage (file, false);
}
