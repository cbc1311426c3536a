#pragma once

#include "app/document/DocumentHost.h"
#include "app/files/FileChoosers.h"
#include "app/layers/AdjustPanel.h"
#include "app/layers/LayerGroups.h"
#include "app/settings/AppSettings.h"
#include "app/ui/FolderRevealer.h"
#include "app/ui/LinkOpener.h"
#include "app/ui/MainLayout.h"
#include "app/render/RenderController.h"
#include "app/ui/OverlayHost.h"
#include "app/startup/HostDetection.h"
#include "app/timers/DeferredWork.h"
#include "app/timers/StyleApplication.h"
#include "app/undo/EffectHistory.h"
#include "core/SxImageRgbaBytes.h"
#include "kit/KitClock.h"
#include "kit/KitShell.h"
#include "kit/activity/SxActivityContainer.h"
#include "kit/looks/SxMainLookAndFeel.h"
#include "platform/HandOverCodec.h"
#include "layers/stack/LayerCallbacks.h"
#include "layers/stack/LayerManager.h"
#include "layers/stack/LayerShell.h"
#include "layers/stack/LayerTypeRegistry.h"
#include "workspace/browser/PresetManager.h"
#include "workspace/browser/StyleBrowserServices.h"
#include "workspace/colours/ColorHistoryAddon.h"
#include "workspace/layerlist/LayerController.h"
#include "workspace/view/GenericAppDocument.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <string>

class ImageDocument;
class SxPluginAlertComponent;
class CropFlow;
class MainCommands;
class PreferencesPanel;
class SidePanels;
class TopBar;
class MainComponentStyles;
class OnlineServices;
class HandOverSession;

/** The main window's content and the one object through which the rest of the
    program reaches the application: it owns the settings, the layer stack's
    manager and the document view, answers the kit's and the layers' service
    interfaces, and keeps overlays, the enabled state of the top-bar controls
    and the active canvas tool. The work itself belongs to small collaborators;
    what later parts of the shell add (rendering, opening and saving, the
    interface's panels, menus, styles) comes in through the hooks below, which
    do nothing yet.

    Installs itself as the kit's and the layers' shell on construction and
    removes itself in its destructor. Message thread only. */
class GenericAppComponent : public juce::Component,
                            public KitShell,
                            public LayerShell,
                            public LayerCallback,
                            public LayerManagerCallback,
                            public LayerControllerDelegate,
                            public StyleBrowserServices,
                            public KitMultiTimer,
                            public juce::FileDragAndDropTarget,
                            public SxControlChangedCallback
{
public:
    GenericAppComponent();
    ~GenericAppComponent() override;

    /** The one main component (set by the constructor, cleared by the destructor). */
    static GenericAppComponent* get();

    //==============================================================================
    // Start-up, in the order the window calls them.

    /** What the process was started with; read by host detection. */
    void setStartCommandLine (const juce::String& commandLine) { startCommandLine = commandLine; }

    /** The parent process's executable path; tests replace it. */
    HostDetection::ParentLookup parentLookup = &HostDetection::parentExecutableFromProc;

    /** Detects the host, opens the settings file, creates the layer manager and
        the document view and loads the colour history. */
    virtual void initialise();
    /** Builds the window's panels and buttons (once, after initialise). */
    virtual void buildUserInterface();
    /** The layered components' final top-bar tooltips. */
    virtual void setTopBarTooltips();
    /** The layer groups as the layout needs them; the layer-group code fills it in. */
    virtual LayerGroupSummary describeLayerGroups();
    /** The deferred start-up work, once the start-up call chain has returned.
        A batch run does its work here and then asks the application to quit
        with the run's status. */
    virtual void initialiseComplete();
    /** The "-r" run: opens batchInputPath, renders it at full resolution and
        writes batchOutputPath (or the next free numbered name beside it);
        returns the exit status (see BatchRunner). */
    virtual int runBatchRender();

    /** A clock-seeded draw among the current layer group's prototypes (0 when it has none). */
    virtual int randomStyleIndex();
    /** Installs a randomly drawn prototype's effect, gives every layer random
        settings, renders the whole image and records an undo point. */
    virtual void applyRandomStyle();
    /** Waits for every render and worker (never a time limit) before the stack goes. */
    virtual void prepareShutdown();

    //==============================================================================
    // Product answers.

    virtual juce::String getAppName() const { return "Ombrel"; }
    virtual juce::String getShareHashtag() const { return {}; }
    /** The product's reverse-domain identifier, sent by the online extras. */
    virtual juce::String getBundleId() const { return {}; }
    /** Opens the information page (the link opener comes with the main interface). */
    virtual void openInfoLink() {}
    /** Installs the built-in styles (force: even when their folder exists). */
    virtual void installEffectPresets (bool force) {}
    virtual bool hasStartupTips() const { return false; }
    /** The square that previews render into, from (0, 0). */
    virtual juce::Rectangle<float> getPreviewRenderSize() const { return { 0.0f, 0.0f, 3199.0f, 3199.0f }; }
    /** The box the working image is reduced into. */
    virtual juce::Rectangle<int> getWorkingImageBounds() const { return { 0, 0, 1024, 1024 }; }
    /** Whether the working image is reduced by area averaging. */
    virtual bool usesAreaAveraging() const { return false; }
    virtual juce::String getAppNameCopy() const { return getAppName(); }
    virtual bool detectsHost() const { return false; }
    virtual bool supportsProjects() const { return false; }

    static constexpr int currentVersionNumber = 0x10007; // 1.0.7

    //==============================================================================
    // Documents; hooks until opening, saving and projects exist.

    /** Shows the image chooser; opens a chosen existing file; remembers its path
        under "ImagePath" when useImageLocation (a cancelled chooser keeps the old one). */
    virtual void getPhoto();
    /** Opens the photograph (after "Save Image?" where the product asks); a
        failure is reported and changes nothing. fromSystem (a file named on the
        command line) fits the view once the window has its size. */
    virtual void openImage (const juce::File& file, bool fromSystem);
    virtual void openProject (const juce::File& file) { openedProjects.add (file.getFullPathName()); }
    /** Renders at full size and writes where the user, the batch run or the host says. */
    virtual void saveImage();
    /** The first start's command line: "-r" sets up a batch run, a project path
        opens the project, an existing image file opens the image; relative
        paths are taken from the working folder the program was started in. */
    virtual void handleCommandLine (const juce::String& commandLine);

    //==============================================================================
    // The filter plug-in's run (GenericAppComponentHandOver.cpp, app/handover).

    /** Hosts that hand the picture over through the plug-in's files (kinds 2, 9 and 10). */
    bool usesHandOverFiles() const;
    /** Such a host replays recorded settings: nothing is shown, nobody is asked. */
    bool isReplayingHandOver() const;
    /** False for a replay and for a run that start-up already ended. */
    bool showsMainWindow() const;
    /** Timer 8300: reads the whole request and starts the edit. */
    virtual void loadHandOverImage();
    /** Reads the request at file (headerOnly: its name and action length only). */
    virtual juce::Result loadHandOverFile (const juce::File& file, bool headerOnly);
    /** The interactive edit, or the replay of recorded settings ending in saveImage. */
    virtual void applyHandOverSettings();
    /** The full-size render → the reply's pixel block in the request's layout. */
    virtual juce::Result convertForHandOver (SxImageRgbaBytes& render, std::vector<std::uint8_t>& pixels);
    /** The reply's action text: the current stack's settings. */
    virtual void writeActionData (platform::HandOverReply& reply);
    /** The hand-over's recorded settings read from an XML file, under their
        kind's stored-image budget; empty when the file is not XML. */
    virtual SxPropertySet readPropertySetFile (const juce::File& file);
    /** The lines of a text file that is not XML; empty otherwise. */
    virtual juce::StringArray readTextLines (const juce::File& file);
    /** Controls on, focus, the document repainted (the product offers its tips too). */
    virtual void showStartupTips();
    HandOverSession& getHandOver();
    /** Takes the layer prototypes this component owns out of the stack (a
        component without layer selection stacks them), so that emptying or
        deleting the stack never deletes one. */
    void releasePrototypesFromStack();

    virtual void openProjectDialog() {}
    virtual void saveProject() {}
    /** A crop's result becomes the original; the project starts afresh from it. */
    virtual void replaceOriginalAfterCrop (SxRef<SxImageRgbaBytes> cropped);

    //==============================================================================
    // What the window's buttons, menus and keys reach.

    virtual void stopStyleThumbnails() {}
    bool isShowingOriginal() const noexcept { return showingOriginal; }
    /** The "Hide Panels" command: both side panels in, or whichever shows out. */
    virtual void togglePanels();
    virtual void showAboutBox();
    virtual void showPreferences();
    virtual void openProductsPage();
    /** The share switch: "savePhotoButton" opens the share pop-over instead of
        the save menu. Off in this program. */
    virtual bool usesSharePopover() const { return false; }
    /** Shows the share pop-over at the button; false where there is none. */
    virtual bool showSharePopover (juce::Component& /*anchor*/) { return false; }
    /** When this start found the settings file damaged and moved it aside, tells
        the user once, in the window, that the settings were reset and where the
        damaged file was kept. Runs without a person at the screen say nothing. */
    void tellAboutSettingsReset();
    static constexpr const char* settingsResetTitle = "Settings Reset";
    /** Whether the product's information and products pages have addresses:
        controls that would open nothing are not offered. */
    bool hasInfoLink() const { return getInfoUrl().isNotEmpty(); }
    bool hasProductsPage() const { return links.productsPageUrl.isNotEmpty(); }
    virtual void openAdvertisementLink (const juce::String& url);
    /** Shows the style browser's preset folder in the system's file browser. */
    virtual void revealPresetFolder();

    /** The online extras (app/services): the news starts once the interface is
        built; notifications are checked after an open once the save count is
        over 5; each does nothing while its address is empty, in batch runs and
        while host settings are replayed. */
    virtual void startNews();
    virtual void checkNotifications();
    void checkNotificationsAfterOpen();
    OnlineServices* getOnlineServices() const noexcept { return onlineServices.get(); }

    /** The photographs at full and at working size; the document pipeline sets them. */
    void setImages (SxRef<SxImageRgbaBytes> original, SxRef<SxImageRgbaBytes> working);

    /** Where the file choosers come from; tests put a fake in. */
    void setFileChoosers (std::unique_ptr<FileChoosers> choosers);

    //==============================================================================
    // Opening and saving photographs (app/document); the opened file, its
    // resolution and metadata live in the image document.

    ImageDocument& getImageDocument() noexcept { return *imageDocument; }
    /** A new working image and layer stack for the current original (a crop, a reset, a project load). */
    virtual void resetProjectForNewImage (bool markFresh);
    virtual bool shouldDownscaleImage() const { return false; }
    virtual int getMaxImageSize() const { return 4096; }
    /** "Save Image?" with Yes, No and Cancel, before an open replaces unsaved work. */
    virtual DocumentHost::SaveChangesAnswer askToSaveChanges();
    /** Writes the project before an open replaces it; true once written (the project files fill it in). */
    virtual bool saveProjectBeforeOpening() { return false; }
    /** Clears the effect history and records its first point (the effect history fills it in). */
    virtual void restartEffectHistory();

    // FileDragAndDropTarget: photographs and projects dropped on the window.
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    //==============================================================================
    // Controls, overlays and tools.

    virtual void enableControls();
    virtual void disableControls();
    bool areControlsEnabled() const noexcept { return controlsEnabled; }

    /** Asked by the application before it quits: true to go ahead. Under a host
        it puts up the quit-or-apply alert instead and answers false. */
    virtual bool requestQuit();

    /** The style application's alerts report here and need nothing more. The
        window's own buttons (the original button's hold among them) run the
        actions set where they are made (setButtonActions), the preferences
        panel its own actions, the quit question reports to quitAnswers. */
    void controlChanged (juce::Component* control) override;
    /** The info button: the start-up tips where the product has them, else its info page. */
    void showInfo();

    /** Names of the widgets enableControls and disableControls switch. */
    static const juce::StringArray& topBarControlNames();

    //==============================================================================
    // The busy panel over the document view.

    /** Creates the panel when there is none; when visible, shows it centred in
        the document view titled message, spinning (animated) or still. */
    virtual void showActivityIndicator (const juce::String& message, bool animated, bool visible);
    /** Removes and deletes the panel. */
    virtual void hideActivityIndicator();
    SxActivityContainer* getActivityIndicator() const noexcept { return activityIndicator.get(); }

    //==============================================================================
    // StyleBrowserServices (the browser's own callbacks come with the styles work)
    juce::Array<Layer*> getCurrentLayerPrototypes() override;
    Layer* getFirstUserLayer() override { return layerManager != nullptr ? layerManager->getFirstUserLayer() : nullptr; }
    bool usesLayerSelection() const override { return false; }
    bool hasWorkingImage() const override { return workingImage != nullptr; }
    void showSavePresetDialog() override;
    SxNamingDialog* saveSelectedLayersAsPreset() override;
    void clearCropPending() override {}
    /** The browser's enabled state follows the top-bar controls. */
    virtual void setPresetBrowserEnabled (bool on);
    /** The menu bar's items depend on the controls' state. */
    virtual void menuItemsChanged();

    //==============================================================================
    // KitShell
    juce::Component& getMainComponent() override { return *this; }
    juce::Component& getMainWindow() override;
    void showOverlay (juce::Component* overlay, bool alertSwitch) override;
    void hideOverlay (juce::Component* overlay) override;
    bool isAlertSoundEnabled() const override { return overlays.isAlertSoundEnabled(); }
    bool isQuitRequested() const override { return quitRequested; }
    juce::Component* getEffectControlComponent() override;
    juce::Component* getDocumentView() override { return document.get(); }
    void focusDocumentView() override;
    SettingsStore& getUserSettings() override;

    /** Shows the tooltip window when the "showToolTips" setting is on, or removes it. */
    void showTooltipWindow();
    void hideTooltipWindow();
    /** Reinstalls the built-in styles, keeping the user's own, and refreshes the style browser. */
    void rebuildDefaultPresets();
    /** Whether images are saved next to the opened image ("useImageLocation"). */
    bool getUseImageLocation() const { return useImageLocation; }
    void setUseImageLocation (bool useIt) { useImageLocation = useIt; }

    //==============================================================================
    // LayerShell
    int getMaxLayerCount() const override { return getMaxLayerCountValue(); }
    bool showsRenderIndicator() const override { return indicatesRestoreRender(); }
    void suppressRenderIndicatorOnce() override { indicatorSuppressedOnce = true; }
    juce::Component* getControlContainer() override { return getEffectControlComponent(); }
    void setActiveTool (SxTool* tool, bool flag) override;
    void forgetTool (SxTool* tool) override;
    bool isHostMode (int kind) const override;
    ColorHistoryAddon* getColourHistory() override { return &colourHistory; }
    /** The adjust panel's caption shows the text as it stands. */
    void setPanelTitle (const juce::String& title) override;
    /** A layer rebuilt its pages while they are shown (an effect switch): the
        adjust panel takes them in place of the old ones. */
    void showLayerPanel (Layer* layer) override;

    //==============================================================================
    // LayerCallback
    SxImageRgbaBytes* getWorkingImage() override { return workingImage.get(); }
    SxImageRgbaBytes* getOriginalImage() override { return originalImage.get(); }
    void repaintDocument() override;
    /** Records a snapshot of the stack (GenericAppComponentHistory.cpp); nothing without a photograph. */
    void addUndoPoint (int, int) override;
    /** Restore the previous or next snapshot and rebuild the list and the adjust panel. */
    virtual void undoEffect();
    virtual void redoEffect();
    EffectHistory* getEffectHistory() const noexcept { return effectHistory.get(); }

    //==============================================================================
    // Rendering (GenericAppComponentRender.cpp), scheduled by the RenderController.
    // Regions are merged and render once per display frame on the message thread;
    // a full render runs on the one RenderThread behind the busy panel; the
    // full-resolution render runs behind a modal activity window.

    /** Starts a threaded render of the region clamped into the working image
        (null, all zeros or the empty box: the whole image). Dropped while a
        render thread or an activity window's worker runs, or while threaded
        renders are suppressed. */
    void requestRender (bool showIndicator, const SxRectF* region) override;
    /** requestRender unless the user chose manual redraw where it is offered. */
    void requestAutoRender (bool showIndicator, const SxRectF* region) override;
    /** requestRender of the whole image with the indicator. */
    virtual void requestFullRender();
    /** max(width, height) / 1024 of the base layer's image; 1 before a photograph is opened. */
    float getImageScale() override;
    /** Renders the whole stack now and shows it. */
    virtual void renderAll();
    /** Adds the region to the one rendered and repainted on the next display
        frame; dropped while another render or a worker runs. */
    void renderRegion (const SxRectF* region, bool flag) override;
    /** Renders the regions still waiting for the next frame now, so that what
        reads the picture next sees them. */
    void renderPendingNow();
    RenderController& getRenderController() noexcept { return renderController; }
    /** Renders the stack at the photograph's full size behind the modal
        "Rendering..." panel and returns the result, owned by the caller; null
        when it failed (nothing to render, or an allocation was refused). The
        strokes and the view are back at working size afterwards either way. */
    virtual SxRef<SxImageRgbaBytes> renderHiRes (bool flag = true);
    /** Hands an image to the document view. */
    virtual void setDocumentImage (SxImageRgbaBytes* image);
    /** True, except once after the indicator was suppressed. */
    virtual bool shouldShowRenderIndicator();
    /** Whether the render after a style reload shows the indicator. */
    virtual bool indicatesRestoreRender() const { return true; }

    /** Waits for the threaded render and deletes it, so that a completion
        message it posted changes nothing (opening an image, quitting). */
    void stopRenderThread();

    /** The region a render request covers in a width x height image. */
    static SxRectF clampRenderRegion (const SxRectF* region, int width, int height);

    /** True while a threaded or full-resolution render runs. */
    bool isBusyRendering() const noexcept { return busyRendering; }
    /** Set by batch runs and the replay of host settings: render requests are dropped. */
    bool threadedRenderSuppressed = false;
    /** The last image the stack rendered at working size (held while shown). */
    SxImageRgbaBytes* getRenderResult() const noexcept { return renderResult.get(); }
    /** The host's selection at the photograph's size; set by the hand-over, null outside host mode. */
    const SxImageAlphaByte* getHostSelectionMask() const noexcept { return hostSelectionMask.get(); }
    /** The host's selection at the working image's size, as each render puts it back. */
    const SxImageAlphaByte* getWorkingMask() const noexcept { return workingMask.get(); }

    //==============================================================================
    // Layer types, the layer list and the adjust panel (GenericAppComponentLayerTypes.cpp).

    /** Registers the product's layer prototypes; called by initialise. */
    virtual void registerLayerTypes() {}
    /** Makes the prototype known by class name (owned by this component until
        it goes); with inGroup it also joins the current layer group. */
    void registerLayerType (std::unique_ptr<Layer> prototype, bool inGroup);
    /** Appends an empty layer group and makes it current. */
    void addLayerGroup (const juce::String& name, const juce::Image& icon);
    const std::vector<LayerGroup>& getLayerGroups() const { return layerGroups.getAll(); }
    juce::String getLayerGroupName() const;
    int getLayerGroupIndex() const { return layerGroups.getCurrentIndex(); }
    LayerGroups& getLayerGroupList() noexcept { return layerGroups; }

    // LayerControllerDelegate
    /** A new randomised layer of the prototype's type, given the stack, this
        component and the working image; not yet in the stack. */
    std::unique_ptr<Layer> createLayer (Layer* prototype) override;
    void layerSelected (Layer* layer) override { layersChanged (layer); }
    /** One menu item per type of the first group. */
    void fillLayerTypeMenu (SxPopoverComboBox* menu) override;
    /** Adds a layer of type index of the first group through the layer list and renders it. */
    void addLayerOfType (SxPopoverComboBox* menu, int index) override;

    /** With layer selection appends a new randomised layer of the prototype's
        type on top; otherwise the prototype replaces the first user layer and
        is selected. Invalidates from it and returns it. */
    virtual Layer* addLayerFromPrototype (Layer* prototype, bool invalidateBelow);
    /** Switches the effect to prototype index of the current group and shows its panel. */
    virtual void selectCategory (int index, bool invalidateBelow);
    /** What a new photograph starts with: the first type of the current group, rendered. */
    virtual void startDefaultStack();

    /** Takes the layers' controls out of the adjust panel before the stack is
        replaced, so no page of a deleted layer stays in it. */
    void releasePanelsFromStack();

    /** The layer list and the style browser; the interface places them. */
    LayerController* getLayerController() const noexcept { return layerController.get(); }
    PresetManager* getPresetManager() const noexcept { return presetManager.get(); }
    /** Style browser answers, style saving, built-in content and the tips (app/styles). */
    MainComponentStyles* getStyles() const noexcept { return styles.get(); }
    AdjustPanel& getAdjustPanel() noexcept { return adjustPanel; }

    /** Non-zero while a host replays recorded settings: switching the effect builds no panel. */
    int handOverActionDataLength = 0;

    // KitMultiTimer: every numbered one-shot timer goes through the deferred work,
    // which stops it before its work runs.
    void timerCallback (int timerId) override { deferredWork.timerFired (timerId); }
    DeferredWork& getDeferredWork() noexcept { return deferredWork; }

    static constexpr int hostStyleTimer = 304, styleTimer = 300, styleRetryTimer = 302;

    //==============================================================================
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    /** Lays out the right-hand panel's split and stores it. */
    void resized() override;

    //==============================================================================
    // The window's collaborators, null until buildUserInterface.
    MainLayout* getLayout() const noexcept { return layout.get(); }
    SidePanels* getSidePanels() const noexcept { return sidePanels.get(); }
    CropFlow* getCropFlow() const noexcept { return cropFlow.get(); }
    TopBar* getTopBar() const noexcept { return topBar.get(); }
    MainCommands* getCommands() const noexcept { return commands.get(); }
    PreferencesPanel* getPreferences() const noexcept { return preferences.get(); }
    LinkOpener links;
    FolderRevealer presetFolderRevealer;

    //==============================================================================
    int hostKind = 0;
    int lastVersionNumber = 0;
    bool useImageLocation = true;
    bool batchMode = false;
    juce::String batchInputPath, batchOutputPath;
    /** Nobody is at the screen to answer a question: a batch run, a run whose
        renders are suppressed, or a host replaying recorded settings. */
    bool runsUnattended() const noexcept
    {
        return batchMode || threadedRenderSuppressed || handOverActionDataLength != 0;
    }
    /** The active canvas tool (setActiveTool), or none. */
    SxTool* getCurrentTool() const noexcept { return currentTool; }

    /** Non-zero when start-up found that the run cannot go on: the application
        ends with this status, the reason on standard error. */
    int getStartExitStatus() const noexcept { return startExitStatus; }
    const juce::String& getStartExitReason() const noexcept { return startExitReason; }

    /** The plug-in's files and its request's name (host mode only; the
        action length is handOverActionDataLength). */
    const std::optional<platform::HandOverFiles>& getHandOverFiles() const noexcept { return handOverFiles; }
    const std::string& getHandOverName() const noexcept { return handOverName; }

    /** What the open hooks were given, in order (until the document pipeline exists). */
    juce::StringArray openedImages, openedProjects;

    LayerManager* getLayerManager() const noexcept { return layerManager.get(); }
    /** The layer types this component knows (filled by registerLayerTypes). */
    const LayerTypeRegistry& getLayerTypes() const noexcept { return layerTypes; }
    AppSettings* getSettings() const noexcept { return settings.get(); }
    GenericAppDocument* getDocument() const noexcept { return document.get(); }
    SxMainLookAndFeel& getComponentLookAndFeel() noexcept { return componentLookAndFeel; }
    juce::TooltipWindow* getTooltipWindow() const noexcept { return tooltipWindow.get(); }
    SxPluginAlertComponent* getQuitPrompt() const noexcept;

protected:
    //==============================================================================
    // Used by this component, its product subclasses and the helpers it makes
    // (through what it gives them), by nothing else.

    // Product answers only the component family reads.
    virtual juce::String getCompanyName() const { return "Vantoro"; }
    /** The product's information page; empty: none. */
    virtual juce::String getInfoUrl() const { return {}; }
    /** -1: no version forces a reinstallation of the built-in styles. */
    virtual int getPresetReinstallVersion() const { return -1; }
    /** A start after a version older than this empties the user's data folder
        (clearUserDataFolder); -1: no version does. */
    virtual int getDataResetVersion() const { return -1; }
    /** Deletes what the user's data folder holds (see userdatawipe::clearFolder). */
    virtual void clearUserDataFolder();
    /** Whether the style browser's tabs are the style folder's sub-folders
        (PresetManagerCategory) rather than the layer types (PresetManager). */
    virtual bool usesPresetCategories() const { return false; }
    /** The start-up tips, shown even when the user switched them off. */
    virtual void showTipsWizard() {}
    virtual int getMaxLayerCountValue() const { return -1; }
    virtual juce::String getProjectExtensionName() const { return "cvp"; }

    // Start-up, documents and the window's commands, reached through the component's own hooks and helpers.
    virtual void openFiles (const juce::StringArray&) {}
    /** Under the filter plug-in: where its hand-over files are. Nothing otherwise. */
    virtual void setupHandOverPaths();
    /** Under the filter plug-in: checks its request is there and reads its head;
        without it the run must end at once (startExitStatus). Nothing otherwise. */
    virtual void readHandOverHeader();
    /** Hands the view the photograph without layers while the original button is held. */
    virtual void showOriginal (bool show);
    /** Select All: every row of the layer list. */
    virtual void selectAllLayers();
    /** The newsletter sign-up dialog. */
    virtual void showNewsletterSignup();
    FileChoosers& getFileChoosers() noexcept { return *fileChoosers; }
    juce::MenuBarModel* getMenuBarModel() const;

    // Rendering hooks.
    /** After every threaded and full-resolution render. */
    virtual void onRenderFinished();
    virtual bool rerendersAfterHiRes() const { return true; }
    /** In host mode lays source over result through mask and keeps the result's
        alpha within the source's (a render made from the source already carries
        its coverage); outside host mode false, nothing changed. */
    virtual bool applyHostSelection (SxImageRgbaBytes& result, const SxImageRgbaBytes& source,
                                     const SxImageAlphaByte* mask);
    virtual bool offersManualRedraw() const { return false; }
    virtual bool isTouchInterface() const { return false; }
    /** Waits, without a limit, for the threads that render the stack (the
        threaded render and the full-resolution worker); the layer manager's
        structural gate. */
    static void waitForStackRenders();

    // Layer groups and the panels.
    /** Appends the prototype to the current group, making a first group named
        after the application (with its icon) when there is none. */
    void addLayerToCurrentGroup (Layer* prototype);
    LayerGroup* getCurrentLayerGroup() { return layerGroups.getCurrent(); }
    juce::Image getLayerGroupIcon() const;
    /** Rebuilds the adjust panel for the layer chosen in the list (null: none). */
    virtual void layersChanged (Layer* selectedLayer);
    /** Brings the layer list and the adjust panel in step with the stack: the
        rows are rebuilt and the selected layer's controls shown (none for the
        photograph alone). Every path that replaces or changes the stack ends
        here: an open, a crop, a reset, a project, a style, undo and redo. */
    void syncPanelsWithStack();
    /** The panels the adjust panel fills, found by name; the interface overrides
        it once it builds them differently. */
    virtual AdjustPanelParts getAdjustPanelParts();

    juce::String startCommandLine;
    SxRef<SxImageRgbaBytes> originalImage, workingImage;

private:
    bool busyRendering = false;
    bool indicatorSuppressedOnce = false;
    bool hostStyleApplied = false;
    SxRef<SxImageRgbaBytes> renderResult;
    /** The host's selection at the photograph's size, and scaled to the working image. */
    SxRef<SxImageAlphaByte> hostSelectionMask, workingMask;
    SxTool* currentTool = nullptr;
    int startExitStatus = 0;
    juce::String startExitReason;
    std::optional<platform::HandOverFiles> handOverFiles;
    std::string handOverName;

    /** Points the base image layer (made when the stack is empty) at the working image. */
    void wireBaseImageLayer();
    /** The host mask scaled to the working image, or none. */
    void rebuildWorkingMask();
    bool reappliesHostSelection() const;
    void stepEffectHistory (bool forward);
    /** A render thread exists or a render is under way. */
    bool isRenderBusy();
    /** The stack changed: the list and the adjust panel follow it. */
    void stackChanged();
    juce::Component* findNamed (const juce::String& name) const;
    void buildOnlineServices();
    /** Gives the layout what each of the window's buttons does. */
    void setButtonActions();
    void setTopBarControlsEnabled (bool enabled);
    /** The host's quit alert was answered without quitting. */
    void forgetQuitPrompt();

    SxMainLookAndFeel componentLookAndFeel;
    std::unique_ptr<AppSettings> settings;
    // The user's brush: it outlives each stack, which reads it through getBrushSettings.
    BrushSettings brushSettings;
    // The colours the user painted with last; the stack's pickers reach it
    // through getColourHistory, projects save and restore it.
    ColorHistoryAddon colourHistory;
    // The one owner of the layer prototypes: it outlives the stack, the groups
    // and the preview worker, which all make or name layers through it.
    LayerTypeRegistry layerTypes;
    std::unique_ptr<LayerManager> layerManager;
    LayerGroups layerGroups;
    AdjustPanel adjustPanel;
    std::unique_ptr<LayerController> layerController;
    std::unique_ptr<MainComponentStyles> styles;
    std::unique_ptr<PresetManager> presetManager;
    std::unique_ptr<GenericAppDocument> document;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<FileChoosers> fileChoosers;
    std::unique_ptr<ImageDocument> imageDocument;
    /** This component as the image document's opener and saver see it. */
    std::unique_ptr<DocumentHost> makeDocumentHost();
    friend class MainComponentDocumentHost;
    /** Where the quit question reports its answers; requestQuit sets what they do. */
    struct QuitAnswers final : SxControlChangedCallback
    {
        std::function<void (juce::Component* answer)> answered;
        void controlChanged (juce::Component* answer) override
        {
            if (answered != nullptr)
                answered (answer);
        }
    };
    QuitAnswers quitAnswers;
    // The alert deletes itself once a button has closed it; until then this
    // component deletes it when it goes.
    juce::Component::SafePointer<juce::Component> quitPrompt;
    std::unique_ptr<MainLayout> layout;
    std::unique_ptr<SidePanels> sidePanels;
    std::unique_ptr<CropFlow> cropFlow;
    std::unique_ptr<TopBar> topBar;
    std::unique_ptr<MainCommands> commands;
    std::unique_ptr<PreferencesPanel> preferences;
    std::unique_ptr<OnlineServices> onlineServices;
    bool showingOriginal = false;
    std::unique_ptr<SxActivityContainer> activityIndicator;

    bool controlsEnabled = false;
    // Overlays switch the controls through the (overridable) enable and disable calls.
    OverlayHost overlays { [this] (bool enabled) { enabled ? enableControls() : disableControls(); } };
    bool quitRequested = false;
    bool settingsResetTold = false;
    juce::File settingsSetAside;

    // Gone before the stack and the settings they work on.
    DeferredWork deferredWork { *this };
    std::unique_ptr<EffectHistory> effectHistory;

    /** What applying a style sees of this component (GenericAppComponentHistory.cpp). */
    class StyleSide final : public StyleApplicationHost
    {
    public:
        explicit StyleSide (GenericAppComponent& c) noexcept : component (c) {}
        bool isRenderBusy() override;
        void dropActiveTool() override;
        void stackChanged() override;
        void addUndoPoint() override;
        void requestFullRender() override;
        void removeBusyIndicator() override;
        SxControlChangedCallback* getAlertCallback() override;
        bool usesLayerSelection() const override;

    private:
        GenericAppComponent& component;
    };
    StyleSide styleSide { *this };
    std::unique_ptr<StyleApplication> styleApplication;
    std::unique_ptr<HandOverSession> handOver;

    /** What the render controller sees of this component (GenericAppComponentRender.cpp). */
    class RenderSide final : public RenderController::Host
    {
    public:
        explicit RenderSide (GenericAppComponent& c) noexcept : component (c) {}
        LayerManager* getRenderedStack() override;
        void showWholeRender (SxRef<SxImageRgbaBytes> result) override;
        void showRegionRender (SxRef<SxImageRgbaBytes> result, const SxRectF* box) override;
        void beginBusy (bool showIndicator) override;
        void endBusy (bool renderCompleted) override;
        void threadedRenderFinished() override;

    private:
        GenericAppComponent& component;
    };
    // Last, so that it goes first: nothing it schedules outlives the component.
    RenderSide renderSide { *this };
    RenderController renderController { renderSide };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericAppComponent)
};
