#pragma once

#include "app/GenericAppComponent.h"
#include "app/document/ProjectFiles.h"
#include "app/share/SendToAppSearch.h"
#include "app/share/SharePopover.h"
#include "kit/share/SxProShareController.h"

class SxProShareSendToAppController;
class SendToAppOwner;

/** The layered main component: layer selection in a list, projects, and the
    deferred start-up that runs the base's completion 100 ms after the posted
    message. The top bar's popovers, projects and sharing add their parts here. */
class GenericAppComponentLayers : public GenericAppComponent,
                                  public SxProShareDialogCallback
{
public:
    GenericAppComponentLayers();
    ~GenericAppComponentLayers() override;

    /** Starts timer 1000, which runs the base's completion 100 ms later. */
    void initialiseComplete() override;
    bool usesLayerSelection() const override { return true; }

    /** Identifiers 1000 and 1100 here (each stops itself first), the rest in the base. */
    void timerCallback (int timerId) override;

    /** Whether opening another photo first asks to save the current one. */
    virtual bool asksToSaveChanges() const { return false; }

    /** With unsaved changes (where the product asks about them) "Save Project?"
        comes first; Yes saves the open project in place (the question names it)
        or asks where to save a new one. Cancel, or a save that did not happen,
        keeps the program running. A batch run and a host never ask here. */
    bool requestQuit() override;
    static constexpr const char* quitQuestionTitle = "Save Project?";

    /** File > Open Project: the project chooser; a chosen file is opened like
        one named on the command line or dropped on the window. */
    void openProjectDialog() override;

    //==============================================================================
    // Projects (GenericAppComponentProjects.cpp).

    /** Asks about unsaved changes, then replaces the document with the project;
        a project that cannot be read is reported and the document stays. */
    void openProject (const juce::File& file) override;
    /** Saves in place when "ImagePath" names a project, else asks for a location
        and saves there shortly after (timer 303); openPendingAfter then opens
        "NeedsToLoadImagePath" once the save has succeeded. */
    virtual void saveProject (bool openPendingAfter);
    void saveProject() override { saveProject (false); }
    /** Saves in place or to a chosen location before an open replaces the document; true once written. */
    bool saveProjectBeforeOpening() override;
    /** Writes the whole project; runs on the save thread. */
    juce::Result writeProject (const juce::File& file);
    /** The open photograph's resolution, stored in and read from projects. */
    projectfiles::Resolution getImageResolution();
    void setImageResolution (projectfiles::Resolution resolution);

    //==============================================================================
    // Sharing (GenericAppComponentShare.cpp). "savePhotoButton" opens the panel
    // only where the share switch is on, which no component of this program does.

    /** Fills the share panel and shows it in a call-out at the button. */
    bool showSharePopover (juce::Component& anchor) override;
    SharePopover* getSharePopover() const noexcept { return sharePopover.get(); }
    /** The addresses behind the pop-over's "Social" rows (the product's configuration). */
    virtual SharePopover::Links shareLinks() const;
    /** Where "Send To..." looks for programs: the product's (SendToAppSearch::standard). */
    virtual SendToAppSearch sendToAppSearch() const;
    /** Closes the panel, then runs the chosen command (send-to rows are 100 + index). */
    void shareItemChosen (int type) override;
    /** Empties the panel and takes it off the component. */
    void shareDialogClosed() override;
    SxProShareController* getSharePanel() const noexcept { return sharePanel.get(); }
    SxProShareSendToAppController* getSendToAppController() const noexcept { return sendToApp.get(); }

    // Identifiers shared with DeferredWork's list (initialiseComplete, saveImage,
    // saveProject): one numbering for all of the main component's timers.
    static constexpr int baseStartTimer = 1000, saveImageTimer = 1100, saveProjectTimer = 1101;
    // The start's last steps wait until the window has shown and laid itself out.
    static constexpr int baseStartDelayMs = 100;

protected:
    /** The base's start-up completion (timer 1000). */
    virtual void completeBaseInitialisation() { GenericAppComponent::initialiseComplete(); }

private:
    /** Writes behind the "Saving Project..." panel; true once written (a failure is reported). */
    bool runProjectSave (const juce::File& target);
    void markProjectSaved();
    void openAfterSave();
    void installProject (projectfiles::ProjectContents& contents);

    /** Builds the send-to controller (its search starts at once, except in
        unattended runs) and the share panel. */
    void createSharing();
    /** The configured index, this product's identifier and the icon cache. */
    RecommendedAppsSettings recommendedAppsSettings() const;

    std::unique_ptr<SendToAppOwner> sendToOwner;
    std::unique_ptr<SxProShareSendToAppController> sendToApp;
    std::unique_ptr<SxProShareController> sharePanel;
    std::unique_ptr<SharePopover> sharePopover;
    juce::File pendingProjectTarget;
    bool openPendingAfterSave = false;
    bool askingBeforeQuit = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericAppComponentLayers)
};
