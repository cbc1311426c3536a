/*
 * Runs the main window: it owns the settings, layer stack, document view and helper objects, and
 * routes requests between them. initialise creates the settings, stack and view;
 * buildUserInterface then creates the panels, menus and buttons, which reach those objects through
 * lambdas that look them up when called. A picture enters through setImages, which hands the
 * working image to the bottom layer. handleCommandLine either opens a file or notes a batch job,
 * which initialiseComplete later renders before quitting. The helpers hold plain pointers and
 * references to one another, so the order of creation and teardown matters.
 */
#include "app/GenericAppComponent.h"
#include "imaging/ProgramRandom.h"
#include "imaging/SxRandom.h"

#include "workspace/WorkspaceLayerWidgets.h"

#include "app/ProductConfig.h"
#include "app/GenericApplication.h"
#include "app/batch/BatchRunner.h"
#include "app/batch/ComponentBatchDocument.h"
#include "app/document/ImageDocument.h"
#include "app/startup/CommandLine.h"
#include "app/startup/HandOverStart.h"
#include "app/handover/HandOverSession.h"
#include "app/commands/MainCommands.h"
#include "app/prefs/PreferencesPanel.h"
#include "app/ui/AboutBox.h"
#include "app/ui/CropFlow.h"
#include "app/ui/SidePanels.h"
#include "app/ui/TopBar.h"
#include "app/services/OnlineServices.h"
#include "app/settings/UserDataWipe.h"
#include "core/AppServices.h"
#include "platform/SpecialFolders.h"
#include "app/styles/MainComponentStyles.h"
#include "kit/alerts/SxPluginAlertComponent.h"
#include "kit/buttons/SxCaptionImageButton.h"
#include "kit/buttons/SxMainMenuButton.h"
#include "kit/layout/SxBounds.h"
#include "layers/stack/Layer.h"
#include "layers/stack/StaticImageLayer.h"
#include "workspace/browser/PresetManagerCategory.h"
#include "platform/FileReplace.h"
#include "platform/MessageBox.h"
#include "platform/WorkingFolder.h"
#include "layers/tools/SxTool.h"

#include <iostream>

namespace
{
// The component that get() returns. It is null until the first one is constructed, and null again
// once the component it points at is destroyed, so callers must allow for both.
GenericAppComponent* theMainComponent = nullptr;

const juce::Colour background (120, 120, 120);
constexpr int tooltipFirstDelayMs = 700, tooltipDelayMs = 800;
} // namespace

GenericAppComponent* GenericAppComponent::get() { return theMainComponent; }

// The choosers and the image document exist from here on. The settings, the stack and the view
// come later, in initialise, which is why many methods below test them for null.
GenericAppComponent::GenericAppComponent()
    : fileChoosers (std::make_unique<NativeFileChoosers>()),
      imageDocument (std::make_unique<ImageDocument> (makeDocumentHost()))
{
    // A component constructed later takes over this pointer. The older one's destructor then
    // leaves it alone, because it compares before clearing.
    theMainComponent = this;
    setLookAndFeel (&componentLookAndFeel);
    KitShell::install (this);
    WorkspaceLayerWidgets::install();
}

// Tears down users before what they use: the shells and panels go first, then the controllers and
// style objects, then the layers' controls, and finally the stack, the view and the settings.
// Moving a reset up or down can leave a plain pointer to a dead object.
GenericAppComponent::~GenericAppComponent()
{
    prepareShutdown();
    // Its requests are cancelled and waited for while everything they report to exists.
    onlineServices.reset();
    // The overlays and tools of the children may still call the shells while they go.
    commands.reset();
    preferences.reset();
    cropFlow.reset();
    topBar.reset();
    sidePanels.reset();
    if (document != nullptr)
    {
        // The view and this component hold plain pointers to the current tool. Both are cleared
        // before the layers and their controls go, so neither can reach a tool that has been
        // destroyed.
        document->currentTool = nullptr;
        SxBounds::dropPositioner (*document); // its expression names panels that go first
    }
    currentTool = nullptr;
    adjustPanel.detachTabController();
    layout.reset();
    // quitPrompt turns null when the alert deletes itself, and deleting null does nothing, so this
    // covers both an alert that is still up and one that has gone.
    delete quitPrompt.getComponent();
    activityIndicator.reset();
    tooltipWindow.reset();
    layerController.reset();
    presetManager.reset();
    styles.reset();
    // The layers take their controls (some placed in the view) away before the view goes.
    adjustPanel.clearTabs();
    // layerTypes is still alive here and goes after this body, so its prototypes are released
    // while the manager they were used with exists.
    releasePrototypesFromStack();
    layerManager.reset();
    document.reset();
    settings.reset();
    if (KitShell::get() == this)
        KitShell::install (nullptr);
    // JUCE expects a look and feel to be detached before it is destroyed, and this one is not
    // static: it goes with this object.
    setLookAndFeel (nullptr);
    if (theMainComponent == this)
        theMainComponent = nullptr;
}

//==============================================================================
void GenericAppComponent::initialise()
{
    // A batch run renders files and never hands its result to a host. It may
    // run beside a window the user works in, whose settings it leaves alone.
    const bool batch = CommandLine::classify (startCommandLine) == CommandLine::Kind::batch;
    // A batch run skips detection, so hostKind keeps its earlier value even when the product
    // detects hosts.
    if (detectsHost() && ! batch)
        hostKind = HostDetection::detect (startCommandLine, parentLookup);

    // Saves killed half-way (the settings', the last picture's) leave hidden
    // temporary files that nothing else would ever remove.
    platform::removeStrandedTemporaries (AppSettings::defaultFile().getParentDirectory());
    settings = std::make_unique<AppSettings> (AppSettings::defaultFile(), ! batch);
    // Kept for the notice: a second initialise reads the file the first one saved.
    if (settings->getSetAsideFile().existsAsFile())
        settingsSetAside = settings->getSetAsideFile();
    auto& user = settings->getUserSettings();
    // A value that was never stored comes back empty, which is not an absolute path, so nothing is
    // swept. The test also keeps a relative path away from juce::File, which expects absolute
    // ones.
    if (const auto lastImage = user.getValue ("ImagePath"); juce::File::isAbsolutePath (lastImage))
        platform::removeStrandedTemporaries (juce::File (lastImage).getParentDirectory());
    useImageLocation = user.getBoolValue ("useImageLocation", true);
    // Read before the next statement overwrites the stored number, because the wipe and the style
    // installation below compare against the previous start. If 5 was stored and this is version
    // 7, lastVersionNumber stays 5 while the setting becomes 7. A first start counts as 0.
    lastVersionNumber = user.getIntValue ("lastVersionNumber", 0);
    user.setValue ("lastVersionNumber", currentVersionNumber);

    layerManager = std::make_unique<LayerManager> (layerTypes, this);
    layerManager->callback = this;
    layerManager->useBrushSettings (brushSettings);
    // Inserting, deleting or reordering layers waits for the thread that renders them.
    layerManager->structuralGate = [] { waitForStackRenders(); };
    // Prototypes live as long as the component; a second initialise keeps them.
    if (layerTypes.size() == 0)
        registerLayerTypes();

    // The view comes after the manager because it is given a plain pointer to it. Replacing
    // layerManager on its own later would leave the view, the layer controller and the style
    // application with a dead one.
    document = std::make_unique<GenericAppDocument> (this);
    // Index 0 is the back of JUCE's child order, so panels and overlays added afterwards are drawn
    // over the view.
    addAndMakeVisible (*document, 0);
    document->layerManager = layerManager.get();
    document->layerCallback = this;
    // The last two terms count from left and top, so the view is 300 narrower and 150 lower than
    // its parent. In a parent of 1200 by 800 it measures 900 by 650.
    SxBounds::set (*document, "30, 34, left+parent.width - 300, top+parent.height - 150");

    // The layer list and the style browser work on this stack; the interface places them.
    layerController = std::make_unique<LayerController> (layerManager.get());
    layerController->setName ("layerListPanel");
    layerController->delegate = this;
    layerController->layerCallback = this;
    layerController->maxLayerCount = getMaxLayerCount();
    // The host is filled by position, so the order here must match the order of its fields.
    // Several entries have the same signature, and swapping two of those would still compile. The
    // lambdas ask again at each call, which is needed because presetManager does not exist yet at
    // this point.
    styles = std::make_unique<MainComponentStyles> (MainComponentStyles::Host {
        *this,
        *this,
        layerTypes,
        layerGroups,
        this,
        [this] { return getLayerManager(); },
        [this] { return getPresetManager(); },
        [this] { return getDocument(); },
        [this] { return getWorkingImage(); },
        [this] { return currentTool; },
        [this] { return getOnlineServices(); },
        [this]() -> SettingsStore& { return getUserSettings(); },
        [this] { return getAppName(); },
        [this] { return busyRendering; },
        [this] { return areControlsEnabled(); },
        [this] { return usesLayerSelection(); },
        [this] { return runsUnattended(); },
        [this] (int index, bool invalidateBelow) { selectCategory (index, invalidateBelow); },
        [this] { addUndoPoint (0, 0); },
        [this] { openInfoLink(); },
        [this] { stopRenderThread(); },
        [this] { return hasInfoLink(); },
    });
    if (usesPresetCategories())
        presetManager = std::make_unique<PresetManagerCategory> (this);
    else
        presetManager = std::make_unique<PresetManager> (this, this);
    // The callbacks belong to styles, so styles must be created first and must outlive the preset
    // manager. The destructor resets the two in that order for the same reason.
    presetManager->callback = &styles->getCallbacks();

    effectHistory = std::make_unique<EffectHistory> (user);
    styleApplication = std::make_unique<StyleApplication> (deferredWork, *layerManager, this, styleSide);
    // The browser's callbacks remember the chosen style and start the style timer.
    deferredWork.setWork (DeferredWork::applyStyle, [this] { styleApplication->apply (styles->getCallbacks().getPendingStyle()); });
    deferredWork.setWork (DeferredWork::fitImageInWindow, [this] { document->fitInWindow (false); });
    deferredWork.setWork (DeferredWork::focusDocument, [this] { focusDocumentView(); });
    deferredWork.setWork (DeferredWork::loadHandOverImage, [this] { loadHandOverImage(); });

    colourHistory.load();

    // A batch run writes no "lastVersionNumber", so it would wipe again on every run.
    if (const int reset = getDataResetVersion(); ! batch && reset != -1 && lastVersionNumber < reset)
        clearUserDataFolder();

    // Without a reinstallation version the styles are installed only where missing.
    const int reinstall = getPresetReinstallVersion();
    // Forces the installation once after an update. With reinstall 12 and current 12, a user
    // coming from 10 gets it, and the next start, now at 12, does not. The last test matters when
    // reinstall is above the current number: with 14 and 12, the stored 12 would stay below 14 and
    // force it at every start.
    installEffectPresets (reinstall != -1 && lastVersionNumber < reinstall && lastVersionNumber < currentVersionNumber);

    // The paths come first, because reading the header returns at once when no files were found.
    setupHandOverPaths();
    readHandOverHeader();
}

void GenericAppComponent::clearUserDataFolder()
{
    // The settings and the colour history read before stay in memory; the
    // settings are written again (with this start's version) when they next save.
    userdatawipe::clearFolder (AppServices::get().getAppDataFolder());
}

// handleCommandLine must have run before this, since it sets batchMode. A normal run restores the
// panels and starts the hand-over, while a batch run does its whole job inside this call and then
// asks the application to quit.
void GenericAppComponent::initialiseComplete()
{
    if (! batchMode)
    {
        if (sidePanels != nullptr)
            sidePanels->restoreOpenPanels();
        getHandOver().startAfterInitialisation();
        return;
    }
    const int status = runBatchRender();
    if (auto* app = GenericApplication::get())
    {
        // The status is stored before quitting so that the process ends with the batch runner's
        // result.
        app->setApplicationReturnValue (status);
        app->quitWithoutHang();
    }
}

int GenericAppComponent::runBatchRender()
{
    // The batch renders once, synchronously, at full resolution: threaded renders would only compete.
    threadedRenderSuppressed = true;
    // The runner gets its picture from renderHiRes through this callback. The document and the
    // runner are locals, which is enough because run finishes its work before this method returns.
    ComponentBatchDocument batchDocument (getImageDocument(), [this] { return renderHiRes (true); });
    // In a window, "Saving..." stands over the picture being saved rather than
    // the photograph it started from; without one, nobody would see that render.
    batchDocument.onOpened = [this] { if (isShowing()) renderAll(); };
    BatchRunner runner (batchDocument, std::cout, std::cerr);
    // Both paths were stored as full path names, so they mean the same files even if the working
    // folder has changed since the command line was read.
    return runner.run (juce::File (batchInputPath), juce::File (batchOutputPath));
}

// The result lies between 0 and count - 1, or is 0 when there are no styles. In the fixed-seed
// branch a draw of 0.5 with 5 styles gives 2. A draw of 1.0 would give 5, and the limit brings it
// back to 4.
int GenericAppComponent::randomStyleIndex()
{
    const int count = getCurrentLayerPrototypes().size();
    if (count <= 0)
        return 0;
    // A test run with a fixed seed repeats its styles too.
    if (isProgramRandomFixed())
        return juce::jmin ((int) (sharedRandomFloat() * (float) count), count - 1);
    // A clock-seeded generator, not the shared seeded one: every press and every run draws afresh.
    return juce::Random().nextInt (count);
}

void GenericAppComponent::applyRandomStyle()
{
    // The style is chosen first, so that the randomising below works on the layers as that choice
    // leaves them.
    selectCategory (randomStyleIndex(), false);
    if (layerManager != nullptr)
    {
        layerManager->randomizeAll();
        layerManager->markAllNeedRender();
    }
    requestFullRender();
    // Recorded last, so the undo point is taken after the style and its random values are in
    // place.
    addUndoPoint (0, 0);
}

// Acts on a file start at once but only notes a batch start, whose rendering waits for
// initialiseComplete. A plug-in start needs nothing here, as the hand-over methods take care of
// it.
void GenericAppComponent::handleCommandLine (const juce::String& commandLine)
{
    const auto here = platform::workingFolder();
    switch (CommandLine::classify (commandLine))
    {
        case CommandLine::Kind::batch:
        {
            // The process entry refused a batch line that cannot run; one that
            // still fails here starts the program normally.
            CommandLine::Batch batch;
            if (CommandLine::parseBatch (commandLine, here, batch))
            {
                // Set only after the line has been parsed, so batchMode being true means that both
                // paths have been filled in.
                batchMode = true;
                batchInputPath = batch.input.getFullPathName();
                batchOutputPath = batch.output.getFullPathName();
            }
            break;
        }
        case CommandLine::Kind::path:
            // An empty result means the line gave no file to open, and the program then starts
            // without a picture.
            if (const auto start = CommandLine::startFile (commandLine, here))
            {
                if (start->isProject)
                    openProject (start->file);
                else
                    openImage (start->file, true);
            }
            break;
        case CommandLine::Kind::none:
        case CommandLine::Kind::plugin:
            break;
    }
}

// Outside host mode 1 this leaves handOverFiles empty, and readHandOverHeader takes that as having
// nothing to read.
void GenericAppComponent::setupHandOverPaths()
{
    if (! isHostMode (1))
        return;
    // Blocks the calling thread for settleMs before the files are looked up. A start outside host
    // mode 1 has already returned and does not pay for the wait.
    juce::Thread::sleep (HandOverStart::settleMs);
    handOverFiles = HandOverStart::files();
}

void GenericAppComponent::readHandOverHeader()
{
    const bool usesHandOverFiles = isHostMode (HostDetection::handOverPhotoshop) || isHostMode (HostDetection::paintShop)
                                   || isHostMode (HostDetection::photo);
    // Both conditions are needed: the host kind must be one of the three above, and
    // setupHandOverPaths must have found the files.
    if (! usesHandOverFiles || ! handOverFiles.has_value())
        return;
    HandOverStart::Header header;
    if (auto checked = HandOverStart::checkAndReadHeader (*handOverFiles, header); ! checked)
    {
        // A failed check does not quit from here. It leaves a status and a reason for the code
        // that ends the start, and the name and the action length stay unchanged.
        startExitStatus = HandOverStart::startFailedStatus;
        startExitReason = checked.getErrorMessage();
        return;
    }
    handOverName = header.name;
    // A length other than 0 also turns off the online services, through the allowed hook in
    // buildOnlineServices.
    handOverActionDataLength = header.actionLength;
}

//==============================================================================
void GenericAppComponent::getPhoto()
{
    // An empty path means no file was chosen, and neither the picture nor the setting changes
    // then.
    const auto path = fileChoosers->chooseImageToOpen();
    if (path.isNotEmpty() && juce::File (path).existsAsFile())
        openImage (juce::File (path), false);
    // This is the setting whose folder initialise sweeps for stranded temporary files at the next
    // start.
    if (useImageLocation && path.isNotEmpty() && settings != nullptr)
        settings->getUserSettings().setValue ("ImagePath", path);
}

// Takes both images together, then brings what depends on them up to date: the mask first, then
// the bottom layer. The two references may name the same image, as they do after a crop.
void GenericAppComponent::setImages (SxRef<SxImageRgbaBytes> original, SxRef<SxImageRgbaBytes> working)
{
    originalImage = std::move (original);
    workingImage = std::move (working);
    rebuildWorkingMask();
    wireBaseImageLayer();
}

// There are three cases. An empty stack gets a new photograph layer, an existing photograph layer
// at the bottom is reused, and a stack whose bottom layer is of another type is left as it is.
void GenericAppComponent::wireBaseImageLayer()
{
    if (layerManager == nullptr || workingImage == nullptr)
        return;
    auto* base = dynamic_cast<StaticImageLayer*> (layerManager->getLayer (0));
    if (base == nullptr && layerManager->getNumLayers() == 0)
    {
        auto owned = std::make_unique<StaticImageLayer>();
        // The plain pointer is taken before ownership moves to the manager. It stays usable below
        // because the manager keeps the layer alive.
        base = owned.get();
        base->layerCallback = this;
        layerManager->addLayerOnTop (std::move (owned));
    }
    if (base != nullptr)
    {
        // The layer receives a plain pointer while workingImage holds the reference, so setImages
        // must store the new image before it comes here.
        base->setPhotograph (workingImage.get());
        base->markNeedsRender();
    }
}

void GenericAppComponent::openImage (const juce::File& file, bool fromSystem)
{
    // Noted before the opener is asked, so the list holds the files that were requested, whether
    // or not they ended up open.
    openedImages.add (file.getFullPathName());
    imageDocument->getOpener().openImageAskingFirst (file.getFullPathName(), fromSystem);
}

void GenericAppComponent::saveImage()
{
    imageDocument->getSaver().saveImage();
}

void GenericAppComponent::resetProjectForNewImage (bool markFresh)
{
    imageDocument->getOpener().resetProjectForNewImage (markFresh);
}

DocumentHost::SaveChangesAnswer GenericAppComponent::askToSaveChanges()
{
    using Answer = platform::MessageBox::Answer;
    switch (platform::MessageBox::get().askYesNoCancel (platform::MessageBox::Icon::none, "Save Image?",
                                                         "You have unsaved changes. Would you like to save?"))
    {
        case Answer::yes: return DocumentHost::SaveChangesAnswer::yes;
        case Answer::no:  return DocumentHost::SaveChangesAnswer::no;
        case Answer::cancel: break;
    }
    // Cancel is also the result for an answer the switch does not name, so no unexpected value can
    // lead to unsaved work being dropped.
    return DocumentHost::SaveChangesAnswer::cancel;
}

bool GenericAppComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    return ImageOpener::isInterestedInFileDrag (files, isHostMode (1), getProjectExtensionName());
}

void GenericAppComponent::filesDropped (const juce::StringArray& files, int, int)
{
    // The opener judges the whole list, but only the first file is opened. The drop position plays
    // no part.
    switch (ImageOpener::actionForDrop (files, supportsProjects(), getProjectExtensionName()))
    {
        case ImageOpener::DropAction::openProject: openProject (juce::File (files[0])); break;
        case ImageOpener::DropAction::openImage:   openImage (juce::File (files[0]), false); break;
        case ImageOpener::DropAction::nothing:     break;
    }
}

void GenericAppComponent::setFileChoosers (std::unique_ptr<FileChoosers> choosers)
{
    // The previous choosers are destroyed here. The new ones must not be null, because getPhoto
    // calls them without a test.
    fileChoosers = std::move (choosers);
}

//==============================================================================
const juce::StringArray& GenericAppComponent::topBarControlNames()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The strings must match the names of the widgets exactly, or setTopBarControlsEnabled
    // passes them over.
    static const juce::StringArray names { "getPhotoButton", "savePhotoButton", "zoomInButton", "undoButton",
                                           "cropButton", "zoomOutButton", "redoButton", "originalButton",
                                           "randomizeButton", "randomizeEffectButton" };
    return names;
}

// Searches depth first and returns the first child whose name or component ID matches, or null. A
// child is tested before its own children, and the component itself is not a candidate.
juce::Component* GenericAppComponent::findNamed (const juce::String& name) const
{
    // The search calls itself, which a plain auto lambda cannot do by its own name, hence
    // std::function. Capturing by reference is enough because it does not outlive this call.
    std::function<juce::Component* (const juce::Component&)> search = [&] (const juce::Component& parent) -> juce::Component*
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getName() == name || child->getComponentID() == name)
                return child;
            if (auto* found = search (*child))
                return found;
        }
        return nullptr;
    };
    return search (*this);
}

void GenericAppComponent::setTopBarControlsEnabled (bool enabled)
{
    // Every widget of those names: a host's save button and a stand-in may share one.
    std::function<void (juce::Component&)> visit = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            const auto name = child->getName();
            // When disabling, getPhotoButton is left out, so a picture can still be opened while
            // nothing else can be used. When enabling, it is included like the rest.
            if ((enabled || name != "getPhotoButton") && topBarControlNames().contains (name))
                child->setEnabled (enabled);
            // Runs for matching widgets too, so a named control nested inside another one is also
            // reached.
            visit (*child);
        }
    };
    visit (*this);
    setPresetBrowserEnabled (enabled);
    menuItemsChanged();
}

void GenericAppComponent::enableControls()
{
    // The controls stay off without a working image, so calling this early does no harm and has no
    // effect.
    if (workingImage == nullptr)
        return;
    // Set before the widgets are updated, because that update ends by refreshing the menus, and
    // the menu commands read this flag through areControlsEnabled.
    controlsEnabled = true;
    setTopBarControlsEnabled (true);
}

void GenericAppComponent::disableControls()
{
    controlsEnabled = false;
    setTopBarControlsEnabled (false);
}

void GenericAppComponent::showOverlay (juce::Component* overlay, bool alertSwitch)
{
    overlays.show (overlay, alertSwitch);
}

void GenericAppComponent::hideOverlay (juce::Component* overlay)
{
    overlays.hide (overlay);
}

//==============================================================================
void GenericAppComponent::buildUserInterface()
{
    // A second call keeps the interface that is already there.
    if (layout != nullptr)
        return;
    links.productsPageUrl = productconfig::productsUrl;
    layout = std::make_unique<MainLayout> (MainLayout::Host {
        *this,
        *this,
        [this]() -> SettingsStore& { return getUserSettings(); },
        [this] (bool shown) { shown ? showTooltipWindow() : hideTooltipWindow(); },
        [this] (int kind) { return isHostMode (kind); },
        [this] { return getDocument(); },
        [this] { return getPresetManager(); },
        [this] { return getLayerController(); },
        [this] { focusDocumentView(); },
        [this] { disableControls(); },
    });
    // The side panels keep working with the layout they are given here, so it is created before
    // them and, in the destructor, reset after them.
    sidePanels = std::make_unique<SidePanels> (SidePanels::Host {
        *this,
        [this]() -> SettingsStore& { return getUserSettings(); },
        [this] { return areControlsEnabled(); },
        [this] { return getDocument(); },
        [this] { return getLayerManager(); },
        [this] { return currentTool; },
        [this] (SxTool* tool) { setActiveTool (tool, false); },
        [this] { return busyRendering; },
    }, *layout);
    cropFlow = std::make_unique<CropFlow> (CropFlow::Host {
        *this,
        *this,
        overlays,
        [this] { return getOriginalImage(); },
        [this]
        {
            // requestQuit leaves the request standing until its alert is cancelled or answered
            // with Apply, so a close that is still wanted ends the program here.
            if (isQuitRequested())
                GenericApplication::quitProgram();
        },
        [this] { stopStyleThumbnails(); },
        [this] (SxRef<SxImageRgbaBytes> cropped) { replaceOriginalAfterCrop (std::move (cropped)); },
    });
    // The first answer decides whether projects are offered: the product must support them and the
    // run must be outside host mode 1.
    topBar = std::make_unique<TopBar> (TopBar::Host {
        *this,
        [this] { return supportsProjects() && ! isHostMode (1); },
        [this] { getPhoto(); },
        [this] { openProjectDialog(); },
        [this] (int timerId, int delayMs) { startTimer (timerId, delayMs); },
    });
    preferences = std::make_unique<PreferencesPanel> (*this, overlays);
    preferences->actions.rebuildDefaultPresets = [this] { rebuildDefaultPresets(); };
    // Changes the copy that initialise read from the settings, so getPhoto follows the new
    // preference without a restart.
    preferences->actions.setUseImageLocation = [this] (bool useIt) { useImageLocation = useIt; };
    preferences->actions.showTooltips = [this] (bool shown) { shown ? showTooltipWindow() : hideTooltipWindow(); };
    commands = std::make_unique<MainCommands> (MainCommands::Host {
        [this] { return supportsProjects(); },
        [this] { return usesLayerSelection(); },
        [this] { return hasStartupTips(); },
        [this] { return areControlsEnabled(); },
        [this] (int kind) { return isHostMode (kind); },
        [this] { return getAppName(); },
        [this] { return getDocument(); },
        [this] { getPhoto(); },
        [this] { openProjectDialog(); },
        [this] { showSavePresetDialog(); },
        [this] { saveImage(); },
        [this] { saveProject(); },
        [this] { showPreferences(); },
        [this] { undoEffect(); },
        [this] { redoEffect(); },
        [this] { selectAllLayers(); },
        [this] { togglePanels(); },
        [this] { showAboutBox(); },
        [this] { openInfoLink(); },
        [this] { showTipsWizard(); },
        [this] { openProductsPage(); },
        [this] { revealPresetFolder(); },
        [this] { return hasInfoLink(); },
        [this] { return hasProductsPage(); },
        [] {
            // This is JUCE's entry for a quit request, which the application may still turn down,
            // instead of an immediate end.
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        },
    });
    // The actions are filled in before build creates the buttons, so they are in place when a
    // button is first clicked.
    setButtonActions();
    layout->build (describeLayerGroups());
    // A button whose page the product does not have would do nothing: it is not offered.
    if (auto* products = findNamed ("productsButton"))
        products->setVisible (hasProductsPage());
    // Comes after the layout because its hooks look for the news and products buttons by name. The
    // services object must in turn exist before startNews, which otherwise does nothing.
    buildOnlineServices();
    startNews();
}

// Each action looks its helper up when clicked and tests it for null. At this point onlineServices
// has not been created yet, and the destructor resets the helpers one at a time.
void GenericAppComponent::setButtonActions()
{
    auto& actions = layout->actions;
    // The file buttons open the top bar's menus where the run has them.
    actions.getPhoto = [this] (juce::Component& button)
    {
        // handleOpenClick returns true when it has dealt with the click. Otherwise the chooser
        // opens directly.
        if (topBar == nullptr || ! topBar->handleOpenClick (button))
            getPhoto();
    };
    actions.savePhoto = [this] (juce::Component& button)
    {
        // Saving tries three ways in order: the share popover, the top bar's menu and a plain
        // save. The tests stop at the first that fails, so the popover is not even attempted in
        // host mode 1.
        if (usesSharePopover() && ! isHostMode (1) && showSharePopover (button))
            return;
        if (topBar == nullptr || ! topBar->handleSaveClick (button))
            saveImage();
    };
    actions.crop = [this] (juce::Component&)
    {
        if (cropFlow != nullptr)
            cropFlow->start();
    };
    actions.undo = [this] (juce::Component&) { undoEffect(); };
    actions.redo = [this] (juce::Component&) { redoEffect(); };
    actions.info = [this] (juce::Component&) { showInfo(); };
    actions.products = [this] (juce::Component&) { openProductsPage(); };
    actions.news = [this] (juce::Component& button)
    {
        if (onlineServices != nullptr)
            onlineServices->newsButtonClicked (&button);
    };
    actions.hidePanel = [this] (juce::Component&)
    {
        if (sidePanels != nullptr)
            sidePanels->hidePanel();
    };
    actions.showPanel = [this] (juce::Component&)
    {
        if (sidePanels != nullptr)
            sidePanels->showPanel();
    };
    // Held, the original button shows the unedited photograph; released or left, the stack again.
    actions.original = [this] (juce::Component& control)
    {
        // Without an image that has both a width and a height there is nothing to compare with,
        // and the press is ignored.
        if (originalImage != nullptr && originalImage->width > 0 && originalImage->height > 0)
            if (auto* button = dynamic_cast<SxMainMenuButton*> (&control))
                showOriginal (button->pressed && button->isMouseButtonDown());
    };
    actions.randomizeEffect = [this] (juce::Component&)
    {
        // Passes the click on to the style browser's own randomise button, so both buttons follow
        // the same path.
        if (layout != nullptr && layout->styleBrowser != nullptr)
            if (auto* randomize = layout->styleBrowser->getRandomizeButton())
                layout->styleBrowser->buttonClicked (randomize);
    };
}

// CorvellaAppComponent reports start-up tips, so its info button opens the wizard with force set,
// even if it was shown before.
void GenericAppComponent::showInfo()
{
    if (hasStartupTips())
        showTipsWizard();
    else
        openInfoLink();
}

void GenericAppComponent::buildOnlineServices()
{
    OnlineServices::Hooks hooks;
    hooks.parent = this;
    hooks.productId = getBundleId();
    hooks.appName = getAppName();
    const auto appData = platform::SpecialFolders::applicationData();
    // The two folders are built differently. For an application named "Corvella Pro" the news goes
    // to "Corvella Pro/News" below the application data, and the notifications to "Application
    // Support/Corvella Pro".
    hooks.newsFolder = appData.getChildFile (getAppName()).getChildFile ("News");
    hooks.notificationFolder = appData.getChildFile ("Application Support").getChildFile (getAppName());
    // Evaluated when the services ask, not now, so an action length read later still counts. A
    // batch run gives false, as does a length of 12, while a normal run with length 0 gives true.
    hooks.allowed = [this] { return ! batchMode && handOverActionDataLength == 0; };
    hooks.showNewsCount = [this] (int total, int unread) {
        if (auto* button = dynamic_cast<SxNotifyButton*> (findNamed ("newsButton")))
        {
            // The total decides whether the button is seen and the unread number what it shows: 3
            // items with 0 unread keep it visible with a count of 0.
            button->setVisible (total != 0);
            button->setCount (unread);
        }
    };
    hooks.openLink = [this] (const juce::String& url) { openAdvertisementLink (url); };
    hooks.productsButtonArea = [this] {
        // The button's bounds are relative to its own parent, so they are converted to this
        // component's coordinates. Without such a button the area is empty.
        auto* products = findNamed ("productsButton");
        return products != nullptr ? getLocalArea (products->getParentComponent(), products->getBounds())
                                   : juce::Rectangle<int>();
    };
    onlineServices = std::make_unique<OnlineServices> (OnlineServices::configured(), std::move (hooks));
}

void GenericAppComponent::startNews()
{
    if (onlineServices != nullptr)
        onlineServices->startNews();
}

void GenericAppComponent::checkNotifications()
{
    if (onlineServices != nullptr)
        onlineServices->checkNotifications();
}

void GenericAppComponent::checkNotificationsAfterOpen()
{
    if (onlineServices != nullptr)
        onlineServices->checkNotificationsAfterOpen (getUserSettings().getIntValue ("currentSaveCount_v2", 0));
}

void GenericAppComponent::showNewsletterSignup()
{
    if (onlineServices != nullptr)
        onlineServices->showSignupDialog();
}

LayerGroupSummary GenericAppComponent::describeLayerGroups()
{
    LayerGroupSummary summary;
    summary.numGroups = (int) getLayerGroups().size();
    summary.currentIndex = getLayerGroupIndex();
    summary.currentName = getLayerGroupName();
    // Without a current group, currentLayerTypes keeps the value the summary starts with.
    if (auto* group = getCurrentLayerGroup())
        summary.currentLayerTypes = (int) group->prototypes.size();
    return summary;
}

void GenericAppComponent::setTopBarTooltips()
{
    if (topBar != nullptr && usesLayerSelection())
        topBar->setTooltips();
}

// Gives null before buildUserInterface has run and after the destructor has reset the commands.
juce::MenuBarModel* GenericAppComponent::getMenuBarModel() const { return commands.get(); }

void GenericAppComponent::setPresetBrowserEnabled (bool on)
{
    if (layout != nullptr && layout->styleBrowser != nullptr)
        layout->styleBrowser->setBrowserEnabled (on);
}

void GenericAppComponent::menuItemsChanged()
{
    if (commands != nullptr)
        commands->itemsChanged();
}

void GenericAppComponent::resized()
{
    // JUCE calls resized as soon as the component gets a size, which can be before the layout
    // exists.
    if (layout != nullptr)
        layout->layoutSplit (true);
}

bool GenericAppComponent::keyStateChanged (bool isKeyDown)
{
    // Returning false lets JUCE offer the key change to the parent component.
    return sidePanels != nullptr ? sidePanels->keyStateChanged (isKeyDown) : false;
}

void GenericAppComponent::replaceOriginalAfterCrop (SxRef<SxImageRgbaBytes> cropped)
{
    // A second reference is taken before the parameter is moved from. Afterwards the original and
    // the working image are the same object, not two copies of the pixels.
    auto working = cropped;
    setImages (std::move (cropped), std::move (working));
    resetProjectForNewImage (true);
}

void GenericAppComponent::showOriginal (bool show)
{
    if (document == nullptr)
        return;
    if (show)
    {
        // What is shown is workingImage, the photograph the layers start from, and not the image
        // kept in originalImage.
        document->setImage (workingImage.get());
        showingOriginal = true;
        return;
    }
    // If the render gives nothing, the view keeps the picture it has, and the flag below is
    // cleared all the same.
    if (layerManager != nullptr && workingImage != nullptr)
        if (auto rendered = layerManager->render (nullptr, false, false))
            document->setImage (rendered.get());
    showingOriginal = false;
}

void GenericAppComponent::selectAllLayers()
{
    if (layout != nullptr && layout->layerList != nullptr)
        layout->layerList->selectAllItems();
}

void GenericAppComponent::togglePanels()
{
    if (sidePanels != nullptr)
        sidePanels->togglePanels();
}

void GenericAppComponent::showAboutBox()
{
    AboutBox::show (*this, getAppName());
}

void GenericAppComponent::showPreferences()
{
    if (preferences != nullptr)
        preferences->show();
}

void GenericAppComponent::tellAboutSettingsReset()
{
    // An unattended run returns without marking the notice as given, so it can still appear later.
    // settingsSetAside is filled by initialise and counts only while that file still exists.
    if (settingsResetTold || runsUnattended() || ! settingsSetAside.existsAsFile())
        return;
    // Set before the box opens, so a call that arrives while it is up does not open a second one.
    settingsResetTold = true;
    platform::MessageBox::get().show (platform::MessageBox::Icon::warning, settingsResetTitle,
                                      "Your settings could not be read, so they were reset to their defaults.\n"
                                      "The damaged settings file was kept as \""
                                          + settingsSetAside.getFullPathName() + "\".");
}

void GenericAppComponent::openProductsPage()
{
    openAdvertisementLink (links.productsPageUrl);
}

void GenericAppComponent::openAdvertisementLink (const juce::String& url)
{
    links.open (url);
}

void GenericAppComponent::revealPresetFolder()
{
    if (layout != nullptr && layout->styleBrowser != nullptr)
        presetFolderRevealer.reveal (layout->styleBrowser->getEffectPresetRoot());
}

//==============================================================================
bool GenericAppComponent::requestQuit()
{
    // The result tells the caller whether to close now. Outside host mode 1 it may. In host mode 1
    // the answer is false and the alert decides, while this flag records in both cases that a
    // close was asked for.
    quitRequested = true;
    if (! isHostMode (1))
        return true;

    // An alert that was answered is on its way out: a new close asks anew.
    if (auto* old = quitPrompt.getComponent(); old != nullptr && ! old->isCurrentlyModal (false))
        delete old;
    // An alert still waiting for its answer is kept, so repeated closes do not pile up alerts.
    // quitPrompt also becomes null when the old alert was deleted just above.
    if (quitPrompt == nullptr)
    {
        // No smart pointer owns the alert. quitPrompt only follows it and turns null when it is
        // deleted.
        auto* prompt = new SxPluginAlertComponent ("pluginQuitAlert", "Quit or Apply?",
                                                   "Plugin is active, would you like to Quit or Apply?", &quitAnswers);
        // The alert reports its Apply and Quit buttons, or itself for Cancel.
        quitAnswers.answered = [this, prompt] (juce::Component* answer)
        {
            // Mode 1 is tested again because the answer arrives later than the request.
            if (answer == nullptr || ! isHostMode (1))
                return;
            if (answer == prompt->applyButton.get())
            {
                // Whether or not the picture goes back, the window must stay closable.
                forgetQuitPrompt();
                saveImage();
            }
            else if (answer == prompt->quitButton.get())
            {
                // Unlike Apply and Cancel, Quit leaves quitRequested set, as the close is going
                // ahead.
                hideOverlay (quitPrompt.getComponent());
                GenericApplication::quitProgram();
            }
            else if (answer == prompt || answer == prompt->cancelButton.get())
                forgetQuitPrompt();
        };
        quitPrompt = prompt;
        addAndMakeVisible (*prompt);
        // The alert covers the whole component, not just the view.
        prompt->setBounds (getLocalBounds());
        showOverlay (prompt, true);
    }
    return false;
}

SxPluginAlertComponent* GenericAppComponent::getQuitPrompt() const noexcept
{
    return dynamic_cast<SxPluginAlertComponent*> (quitPrompt.getComponent());
}

void GenericAppComponent::forgetQuitPrompt()
{
    // Without this, the crop flow's callback would still see the old request and end the program.
    quitRequested = false;
    // The alert deletes itself once it has slid out (or the next close, or this
    // component, deletes it); the next close asks anew.
    if (auto* prompt = quitPrompt.getComponent())
        hideOverlay (prompt);
}

void GenericAppComponent::controlChanged (juce::Component*) {}

//==============================================================================
void GenericAppComponent::showActivityIndicator (const juce::String& message, bool animated, bool visible)
{
    if (activityIndicator == nullptr)
    {
        activityIndicator = std::make_unique<SxActivityContainer>();
        if (! visible)
            return;
        if (document != nullptr)
            document->addAndMakeVisible (*activityIndicator, 0);
    }
    // A false visible does not take down an indicator that is already up. hideActivityIndicator
    // does that.
    if (! visible)
        return;
    // Centred again on each call, as the view may have changed size since the last one. Without a
    // parent there is nothing to centre in.
    if (activityIndicator->getParentComponent() != nullptr)
        activityIndicator->setCentreRelative (0.5f, 0.5f);
    activityIndicator->setTitle (message);
    if (animated)
        activityIndicator->startSpinner();
    else
        activityIndicator->setStill (true);
}

void GenericAppComponent::hideActivityIndicator()
{
    if (activityIndicator == nullptr)
        return;
    // The modal state is ended while the indicator still exists. The reset below then destroys it,
    // and the next call to showActivityIndicator builds a new one.
    if (activityIndicator->isCurrentlyModal (false))
        activityIndicator->exitModalState (0);
    activityIndicator.reset();
}

//==============================================================================
juce::Component& GenericAppComponent::getMainWindow()
{
    // JUCE returns the component itself when it has no parent, so before it is placed in a window
    // this is the component and not a window.
    if (auto* top = getTopLevelComponent())
        return *top;
    return *this;
}

juce::Component* GenericAppComponent::getEffectControlComponent() { return findNamed ("effectControlComponent"); }


void GenericAppComponent::focusDocumentView()
{
    // JUCE expects a component to be showing when it takes the keyboard focus, so a hidden view is
    // skipped.
    if (document != nullptr && document->isShowing())
        document->grabKeyboardFocus();
}

void GenericAppComponent::showTooltipWindow()
{
    // Does nothing when a tooltip window exists, before the settings are open, or when the user
    // has switched tips off. A setting that was never stored counts as on.
    if (tooltipWindow != nullptr || settings == nullptr
        || ! settings->getUserSettings().getBoolValue ("showToolTips", true))
        return;
    // With no parent given, JUCE puts the tips on the desktop, so the edges of this component do
    // not cut them off.
    tooltipWindow = std::make_unique<juce::TooltipWindow> (nullptr, tooltipFirstDelayMs);
    tooltipWindow->setMillisecondsBeforeTipAppears (tooltipDelayMs);
    tooltipWindow->setLookAndFeel (&componentLookAndFeel);
}

void GenericAppComponent::hideTooltipWindow()
{
    tooltipWindow.reset();
}

SettingsStore& GenericAppComponent::getUserSettings()
{
    // The kit asks for the settings only after initialise has opened them.
    jassert (settings != nullptr);
    return settings->getUserSettings();
}

//==============================================================================
void GenericAppComponent::setActiveTool (SxTool* tool, bool)
{
    if (tool == currentTool)
        return;
    // The selected layer is asked about a null tool as well, so it can also refuse to have the
    // current tool put down. A refusal leaves everything as it was.
    if (layerManager != nullptr)
        if (auto* selected = layerManager->getSelectedLayer(); selected != nullptr && ! selected->acceptsTool (tool))
            return;

    // The old tool is switched off while the view still points at it, and before the new one is
    // switched on, so the two are not active together.
    if (currentTool != nullptr)
        currentTool->setActive (false);
    if (document != nullptr)
        document->currentTool = nullptr;
    currentTool = tool;

    if (tool != nullptr)
    {
        // The tool gets its view before setActive, so that it can already use the view while it
        // starts. With no new tool, the normal cursor is restored instead.
        tool->document = document.get();
        if (document != nullptr)
            document->currentTool = tool;
        tool->setActive (true);
    }
    else if (document != nullptr)
        document->setMouseCursor (juce::MouseCursor::NormalCursor);

    repaintDocument();
}

// Drops the pointers without calling the tool, unlike setActiveTool, so it can be used for a tool
// that is being destroyed. A tool that is not the current one is ignored.
void GenericAppComponent::forgetTool (SxTool* tool)
{
    if (tool == nullptr || tool != currentTool)
        return;
    currentTool = nullptr;
    if (document != nullptr && document->currentTool == tool)
        document->currentTool = nullptr;
}

bool GenericAppComponent::isHostMode (int kind) const
{
    return HostDetection::isHostMode (hostKind, kind);
}

void GenericAppComponent::repaintDocument()
{
    if (document != nullptr)
        document->repaint();
}

//==============================================================================
void GenericAppComponent::paint (juce::Graphics& g)
{
    g.fillAll (background);
}

// Offers the key to the selected layer first and then to the active tool. A false result tells
// JUCE to try the parent component.
bool GenericAppComponent::keyPressed (const juce::KeyPress& key)
{
    if (document == nullptr || document->getImage() == nullptr)
        return false;
    // A modal component that contains the view lets keys through, while another one, such as an
    // alert in front of it, blocks them.
    if (auto* modal = juce::Component::getCurrentlyModalComponent(); modal != nullptr && ! modal->isParentOf (document.get()))
        return false;
    // The plain space key counts as used here, so neither the selected layer nor a parent
    // component receives it.
    if (key == juce::KeyPress::spaceKey)
        return true;

    auto* layer = layerManager != nullptr ? layerManager->getSelectedLayer() : nullptr;
    if (layer == nullptr)
        return false;
    if (layer->keyPressed (key))
        return true;
    // Reached only when a layer is selected and did not use the key itself, so without a selected
    // layer the tool gets no keys from here.
    if (currentTool != nullptr && currentTool->isActive())
        return currentTool->toolKeyPressed (key);
    return false;
}
