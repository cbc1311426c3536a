#pragma once

#include "core/SettingsStore.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxRectF.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

/** What opening and saving photographs need of the main component: its settings,
    its render core, its document view and layer stack, its product answers and
    its dialogs. The main component's adapter implements it; tests use a fake.
    Message thread only, except that runInActivityWindow's job runs on a worker. */
class DocumentHost
{
public:
    virtual ~DocumentHost() = default;

    virtual SettingsStore& getUserSettings() = 0;
    /** The main window's title. */
    virtual void setWindowTitle (const juce::String& title) = 0;

    //==============================================================================
    // Product answers.

    /** The box the working image is fitted into (inclusive region from 0, 0). */
    virtual SxRectF getWorkingImageBounds() const = 0;
    /** Box averaging (mode 3) for the working image rather than interpolation (mode 1). */
    virtual bool usesAreaAveraging() const = 0;
    virtual bool shouldDownscaleImage() const = 0;
    virtual int getMaxImageSize() const = 0;
    /** Whether an open offers to save unsaved changes first. */
    virtual bool asksToSaveChanges() const = 0;
    /** 0 outside a host; otherwise the host kind (see HostDetection). */
    virtual int getHostKind() const = 0;
    /** The project file extension, without its dot. */
    virtual juce::String getProjectExtension() const = 0;

    //==============================================================================
    // Render core.

    /** Stops the running render thread, waiting until it has finished, and forgets
        the pending render region and state. */
    virtual void stopRenderThread() = 0;
    /** Renders the stack at the original's full size behind the activity window;
        the caller owns the result. Null when the render failed. */
    virtual SxRef<SxImageRgbaBytes> renderHiRes() = 0;
    /** Runs the job on a worker thread behind the modal activity window with that
        message and returns once it has finished. */
    virtual void runInActivityWindow (const juce::String& message, const std::function<void()>& job) = 0;

    //==============================================================================
    // The document.

    /** The photograph at full size, null before the first. */
    virtual SxImageRgbaBytes* getOriginalImage() = 0;
    /** Takes the photograph at full and at working size (releasing the previous pair). */
    virtual void setImages (SxRef<SxImageRgbaBytes> original, SxRef<SxImageRgbaBytes> working) = 0;
    /** Lets the style browser forget its highlighted style and rendered previews. */
    virtual void discardRenderedPreviews() = 0;
    /** A new layer stack over the working image (a base image layer alone, the
        prototypes' callbacks set), shown in the document view and fitted into
        the window without animation. */
    virtual void showNewDocument() = 0;
    /** The product's starting layers, then a full render. */
    virtual void startDefaultStack() = 0;
    /** Clears the effect history and records its first point. */
    virtual void restartEffectHistory() = 0;
    /** The work that follows every new document: start-up tips the first time,
        reminders, and the deferred preview refresh. */
    virtual void newDocumentShown() = 0;
    /** Fits the view into the window a moment later, once the window has its size. */
    virtual void fitInWindowLater() = 0;

    //==============================================================================
    // Dialogs.

    enum class SaveChangesAnswer { yes, no, cancel };
    /** "Save Image?" with Yes, No and Cancel. */
    virtual SaveChangesAnswer askToSaveChanges() = 0;
    /** Saves the project (in place, or where the user picks); true only once it is written. */
    virtual bool saveProjectBeforeOpening() = 0;
    /** Saves the settings file now rather than after the usual delay. */
    virtual void saveSettingsNow() = 0;
    /** "Save Image Location", suggesting a file; the full path chosen, or empty. */
    virtual juce::String chooseImageToSave (const juce::File& suggested) = 0;
    /** A question with OK and Cancel; true for OK. */
    virtual bool confirm (const juce::String& title, const juce::String& message) = 0;
    /** Tells the user that something failed. */
    virtual void showError (const juce::String& title, const juce::String& message) = 0;
    /** Asks the application to quit (after saving back to a host's file). */
    virtual void quitApplication() = 0;

    /** Under the filter plug-in: renders, hands the picture back through its
        files and quits; it reports its own failures (see HandOverSession). */
    virtual juce::Result handBackToFilterHost()
    {
        return juce::Result::fail ("Returning the picture to this host is not available.");
    }
};
