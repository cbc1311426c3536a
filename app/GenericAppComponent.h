#pragma once

#include "app/files/FileChoosers.h"
#include "app/settings/AppSettings.h"
#include "app/ui/LinkOpener.h"
#include "app/ui/MainLayout.h"
#include "app/startup/HostDetection.h"
#include "core/SxImageRgbaBytes.h"
#include "kit/KitClock.h"
#include "kit/KitShell.h"
#include "kit/looks/SxMainLookAndFeel.h"
#include "layers/stack/LayerCallbacks.h"
#include "layers/stack/LayerManager.h"
#include "layers/stack/LayerShell.h"
#include "workspace/browser/PresetManager.h"
#include "workspace/browser/StyleBrowserServices.h"
#include "workspace/colours/ColorHistoryAddon.h"
#include "workspace/layerlist/LayerController.h"
#include "workspace/view/GenericAppDocument.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SxPluginAlertComponent;
class CropFlow;
class MainCommands;
class PreferencesPanel;
class SidePanels;
class TopBar;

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
                            public PresetManagerCallback,
                            public ColorHistoryAddon,
                            public KitMultiTimer,
                            public juce::Button::Listener,
                            public SxControlChangedCallback,
                            public juce::ComponentListener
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
    virtual LayerGroupSummary describeLayerGroups() { return { 1, 0, {}, 3 }; }
    /** The deferred start-up work, once the start-up call chain has returned. */
    virtual void initialiseComplete() {}
    virtual void prepareShutdown() {}

    //==============================================================================
    // Product answers.

    virtual juce::String getAppName() const { return "Ombrel"; }
    virtual juce::String getAppNameCopy() const { return getAppName(); }
    virtual bool detectsHost() const { return false; }
    virtual int getMaxLayerCountValue() const { return -1; }
    virtual bool supportsProjects() const { return false; }
    virtual juce::String getProjectExtensionName() const { return "cvp"; }

    static constexpr int currentVersionNumber = 0x10007; // 1.0.7

    //==============================================================================
    // Documents; hooks until opening, saving and projects exist.

    /** Shows the image chooser; opens a chosen existing file; remembers its path
        under "ImagePath" when useImageLocation (a cancelled chooser keeps the old one). */
    virtual void getPhoto();
    virtual void openImage (const juce::File& file, bool fromSystem) { openedImages.add (file.getFullPathName()); }
    virtual void openProject (const juce::File& file) { openedProjects.add (file.getFullPathName()); }
    virtual void openFiles (const juce::StringArray&) {}
    virtual void saveImage() {}
    virtual void handleCommandLine (const juce::String&) {}
    virtual void openProjectDialog() {}
    virtual void saveProject() {}
    virtual void undoEffect() {}
    virtual void redoEffect() {}
    /** Builds a fresh project around a new original (after a crop). */
    virtual void resetProjectForNewImage (bool) {}
    /** A crop's result becomes the original; the project starts afresh from it. */
    virtual void replaceOriginalAfterCrop (SxRef<SxImageRgbaBytes> cropped);

    //==============================================================================
    // What the window's buttons, menus and keys reach.

    virtual bool hasStartupTips() const { return false; }
    virtual void showTipsWizard() {}
    virtual bool isBusyRendering() const { return false; }
    virtual void stopStyleThumbnails() {}
    /** Hands the view the photograph without layers while the original button is held. */
    virtual void showOriginal (bool show);
    bool isShowingOriginal() const noexcept { return showingOriginal; }
    /** Select All: every row of the layer list. */
    virtual void selectAllLayers();
    /** The "Hide Panels" command: both side panels in, or whichever shows out. */
    virtual void togglePanels();
    virtual void showAboutBox();
    virtual void showPreferences();
    virtual void openInfoLink() {}
    virtual void openProductsPage();
    virtual void openAdvertisementLink (const juce::String& url);
    /** Shows the style browser's preset folder in the system's file browser. */
    virtual void revealPresetFolder();
    /** Whether dragged paths are welcome; the opening code gives the answer for images. */
    virtual bool isInterestedInDraggedFiles (const juce::StringArray& paths);
    /** The base answer for dragged images (the opening code replaces it). */
    virtual bool acceptsDraggedImages (const juce::StringArray&) { return false; }

    /** The photographs at full and at working size; the document pipeline sets them. */
    void setImages (SxRef<SxImageRgbaBytes> original, SxRef<SxImageRgbaBytes> working);

    /** Where the file choosers come from; tests put a fake in. */
    void setFileChoosers (std::unique_ptr<FileChoosers> choosers);

    //==============================================================================
    // Controls, overlays and tools.

    virtual void enableControls();
    virtual void disableControls();
    bool areControlsEnabled() const noexcept { return controlsEnabled; }

    /** Asked by the application before it quits: true to go ahead. Under a host
        it puts up the quit-or-apply alert instead and answers false. */
    virtual bool requestQuit();

    /** Dispatch of the main component's widgets by name. */
    void controlChanged (juce::Component* control) override;
    void buttonClicked (juce::Button* button) override { controlChanged (button); }

    /** Names of the widgets enableControls and disableControls switch. */
    static const juce::StringArray& topBarControlNames();

    //==============================================================================
    // StyleBrowserServices (the browser's own callbacks come with the styles work)
    juce::Array<Layer*> getCurrentLayerPrototypes() override { return {}; }
    Layer* getFirstUserLayer() override { return layerManager != nullptr ? layerManager->getFirstUserLayer() : nullptr; }
    bool usesLayerSelection() const override { return false; }
    bool hasWorkingImage() const override { return workingImage != nullptr; }
    void showSavePresetDialog() override {}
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
    bool isAlertSoundEnabled() const override { return alertSoundEnabled; }
    SxControlChangedCallback& getMainControlCallback() override { return *this; }
    bool isQuitRequested() const override { return quitRequested; }
    juce::Component* getEffectControlComponent() override;
    juce::Component* getPresetControlComponent() override;
    juce::Component* getDocumentView() override { return document.get(); }
    void focusDocumentView() override;
    void showTooltipWindow() override;
    void hideTooltipWindow() override;
    void rebuildDefaultPresets() override {}
    bool getUseImageLocation() const override { return useImageLocation; }
    void setUseImageLocation (bool useIt) override { useImageLocation = useIt; }
    juce::PropertiesFile& getUserSettings() override;

    //==============================================================================
    // LayerShell
    int getMaxLayerCount() const override { return getMaxLayerCountValue(); }
    bool showsRenderIndicator() const override { return true; }
    void renderRegion (const SxRectF*, bool) override {}
    juce::Component* getControlContainer() override { return getEffectControlComponent(); }
    void setActiveTool (SxTool* tool, bool flag) override;
    void forgetTool (SxTool* tool) override;
    bool isHostMode (int kind) const override;
    ColorHistoryAddon* getColourHistory() override { return this; }

    //==============================================================================
    // LayerCallback
    SxImageRgbaBytes* getWorkingImage() override { return workingImage.get(); }
    SxImageRgbaBytes* getOriginalImage() override { return originalImage.get(); }
    void repaintDocument() override;
    void addUndoPoint (int, int) override {}

    // LayerManagerCallback
    void requestRender (bool, const SxRectF*) override {}
    void requestAutoRender (bool, const SxRectF*) override {}
    float getImageScale() override;

    // LayerControllerDelegate: the layer groups come with the layer-group code.

    // KitMultiTimer: the numbered deferred work comes with the start-up timers.
    void timerCallback (int) override {}

    //==============================================================================
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    /** Lays out the right-hand panel's split and stores it. */
    void resized() override;
    /** The outer panel resized: the split follows without being stored. */
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    //==============================================================================
    // The window's collaborators, null until buildUserInterface.
    MainLayout* getLayout() const noexcept { return layout.get(); }
    SidePanels* getSidePanels() const noexcept { return sidePanels.get(); }
    CropFlow* getCropFlow() const noexcept { return cropFlow.get(); }
    TopBar* getTopBar() const noexcept { return topBar.get(); }
    MainCommands* getCommands() const noexcept { return commands.get(); }
    PreferencesPanel* getPreferences() const noexcept { return preferences.get(); }
    juce::MenuBarModel* getMenuBarModel() const;
    LinkOpener links;

    //==============================================================================
    int hostKind = 0;
    int lastVersionNumber = 0;
    bool useImageLocation = true;
    bool batchMode = false;
    SxTool* currentTool = nullptr;

    /** What the open hooks were given, in order (until the document pipeline exists). */
    juce::StringArray openedImages, openedProjects;

    LayerManager* getLayerManager() const noexcept { return layerManager.get(); }
    AppSettings* getSettings() const noexcept { return settings.get(); }
    GenericAppDocument* getDocument() const noexcept { return document.get(); }
    SxMainLookAndFeel& getComponentLookAndFeel() noexcept { return componentLookAndFeel; }
    juce::TooltipWindow* getTooltipWindow() const noexcept { return tooltipWindow.get(); }
    SxPluginAlertComponent* getQuitPrompt() const noexcept { return quitPrompt.get(); }

protected:
    juce::String startCommandLine;
    SxRef<SxImageRgbaBytes> originalImage, workingImage;

private:
    juce::Component* findNamed (const juce::String& name) const;
    void setTopBarControlsEnabled (bool enabled);

    SxMainLookAndFeel componentLookAndFeel;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<LayerManager> layerManager;
    std::unique_ptr<GenericAppDocument> document;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<FileChoosers> fileChoosers;
    std::unique_ptr<SxPluginAlertComponent> quitPrompt;
    std::unique_ptr<MainLayout> layout;
    std::unique_ptr<SidePanels> sidePanels;
    std::unique_ptr<CropFlow> cropFlow;
    std::unique_ptr<TopBar> topBar;
    std::unique_ptr<MainCommands> commands;
    std::unique_ptr<PreferencesPanel> preferences;
    bool showingOriginal = false;

    bool controlsEnabled = false;
    bool alertSoundEnabled = true;
    bool quitRequested = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericAppComponent)
};
