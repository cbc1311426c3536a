#include "app/GenericAppComponent.h"

#include "app/startup/CommandLine.h"
#include "kit/alerts/SxPluginAlertComponent.h"
#include "kit/layout/SxBounds.h"
#include "layers/stack/Layer.h"
#include "layers/stack/StaticImageLayer.h"
#include "workspace/tools/SxTool.h"

namespace
{
GenericAppComponent* theMainComponent = nullptr;

const juce::Colour background (120, 120, 120);
constexpr int tooltipFirstDelayMs = 700, tooltipDelayMs = 800;
} // namespace

GenericAppComponent* GenericAppComponent::get() { return theMainComponent; }

GenericAppComponent::GenericAppComponent()
    : fileChoosers (std::make_unique<NativeFileChoosers>())
{
    theMainComponent = this;
    setLookAndFeel (&componentLookAndFeel);
    KitShell::install (this);
    LayerShell::install (this);
    StyleBrowserServices::install (this);
}

GenericAppComponent::~GenericAppComponent()
{
    prepareShutdown();
    // The overlays and tools of the children may still call the shells while they go.
    quitPrompt.reset();
    activityIndicator.reset();
    tooltipWindow.reset();
    if (document != nullptr)
        document->currentTool = nullptr;
    currentTool = nullptr;
    layerController.reset();
    presetManager.reset();
    document.reset();
    layerManager.reset();
    if (! ownedPrototypes.isEmpty())
    {
        // The registry must not name prototypes that are about to go.
        LayerManager::clearLayerPrototypes();
        ownedPrototypes.clear();
    }
    settings.reset();
    if (KitShell::get() == this)
        KitShell::install (nullptr);
    if (LayerShell::get() == this)
        LayerShell::install (nullptr);
    if (StyleBrowserServices::get() == this)
        StyleBrowserServices::install (nullptr);
    setLookAndFeel (nullptr);
    if (theMainComponent == this)
        theMainComponent = nullptr;
}

//==============================================================================
void GenericAppComponent::initialise()
{
    // A batch run renders files and never hands its result to a host.
    if (detectsHost() && CommandLine::classify (startCommandLine) != CommandLine::Kind::batch)
        hostKind = HostDetection::detect (startCommandLine, parentLookup);

    settings = std::make_unique<AppSettings> (AppSettings::defaultFile());
    auto& user = settings->getUserSettings();
    useImageLocation = user.getBoolValue ("useImageLocation", true);
    lastVersionNumber = user.getIntValue ("lastVersionNumber", 0);
    user.setValue ("lastVersionNumber", currentVersionNumber);

    layerManager = std::make_unique<LayerManager>();
    layerManager->callback = this;
    // Inserting, deleting or reordering layers waits for the thread that renders them.
    layerManager->structuralGate = [] { waitForStackRenders(); };
    registerLayerTypes();

    document = std::make_unique<GenericAppDocument>();
    addAndMakeVisible (*document, 0);
    document->layerManager = layerManager.get();
    document->layerCallback = this;
    SxBounds::set (*document, "30, 34, left+parent.width - 300, top+parent.height - 150");

    // The layer list and the style browser work on this stack; the interface places them.
    layerController = std::make_unique<LayerController> (layerManager.get());
    layerController->setName ("layerListPanel");
    layerController->delegate = this;
    layerController->layerCallback = this;
    layerController->maxLayerCount = getMaxLayerCount();
    presetManager = std::make_unique<PresetManager>();
    presetManager->callback = this;

    effectHistory = std::make_unique<EffectHistory> (user);
    styleApplication = std::make_unique<StyleApplication> (deferredWork, *layerManager, this, *this);

    ColorHistoryAddon::load();

    // Without a reinstallation version the styles are installed only where missing.
    const int reinstall = getPresetReinstallVersion();
    installEffectPresets (reinstall != -1 && lastVersionNumber < reinstall && lastVersionNumber < currentVersionNumber);
}

//==============================================================================
void GenericAppComponent::getPhoto()
{
    const auto path = fileChoosers->chooseImageToOpen();
    if (path.isNotEmpty() && juce::File (path).existsAsFile())
        openImage (juce::File (path), false);
    if (useImageLocation && path.isNotEmpty() && settings != nullptr)
        settings->getUserSettings().setValue ("ImagePath", path);
}

void GenericAppComponent::setImages (SxRef<SxImageRgbaBytes> original, SxRef<SxImageRgbaBytes> working)
{
    originalImage = std::move (original);
    workingImage = std::move (working);
    wireBaseImageLayer();
}

void GenericAppComponent::wireBaseImageLayer()
{
    if (layerManager == nullptr || workingImage == nullptr)
        return;
    auto* base = dynamic_cast<StaticImageLayer*> (layerManager->getLayer (0));
    if (base == nullptr && layerManager->getNumLayers() == 0)
    {
        base = new StaticImageLayer();
        base->layerCallback = this;
        layerManager->addLayerOnTop (base);
    }
    if (base != nullptr)
    {
        base->setPhotograph (workingImage.get());
        base->markNeedsRender();
    }
}

void GenericAppComponent::setFileChoosers (std::unique_ptr<FileChoosers> choosers)
{
    fileChoosers = std::move (choosers);
}

//==============================================================================
const juce::StringArray& GenericAppComponent::topBarControlNames()
{
    static const juce::StringArray names { "getPhotoButton", "savePhotoButton", "zoomInButton", "undoButton",
                                           "cropButton", "zoomOutButton", "redoButton", "originalButton",
                                           "randomizeButton", "randomizeEffectButton" };
    return names;
}

juce::Component* GenericAppComponent::findNamed (const juce::String& name) const
{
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
    for (const auto& name : topBarControlNames())
        if (enabled || name != "getPhotoButton")
            if (auto* c = findNamed (name))
                c->setEnabled (enabled);
    setPresetBrowserEnabled (enabled);
    menuItemsChanged();
}

void GenericAppComponent::enableControls()
{
    if (workingImage == nullptr)
        return;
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
    alertSoundEnabled = alertSwitch;
    if (overlay != nullptr)
        overlay->enterModalState (false, nullptr, false);
    disableControls();
}

void GenericAppComponent::hideOverlay (juce::Component* overlay)
{
    if (overlay != nullptr && overlay->isCurrentlyModal (false))
        overlay->exitModalState (1);
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
    {
        alertSoundEnabled = false;
        return;
    }
    alertSoundEnabled = true;
    enableControls();
}

//==============================================================================
bool GenericAppComponent::requestQuit()
{
    quitRequested = true;
    if (! isHostMode (1))
        return true;

    if (quitPrompt == nullptr)
    {
        quitPrompt = std::make_unique<SxPluginAlertComponent> ("pluginQuitAlert", "Quit or Apply?",
                                                              "Plugin is active, would you like to Quit or Apply?", this);
        addAndMakeVisible (*quitPrompt);
        quitPrompt->setBounds (getLocalBounds());
        showOverlay (quitPrompt.get(), true);
    }
    return false;
}

void GenericAppComponent::controlChanged (juce::Component* control)
{
    if (control == nullptr)
        return;
    const auto name = control->getName();
    if (name == "getPhotoButton")
        getPhoto();
    else if (name == "savePhotoButton")
        saveImage();

    if (! isHostMode (1))
        return;
    if (name == "pluginQuitAlertApplyButton")
        saveImage();
    else if (name == "pluginQuitAlertQuitButton")
    {
        hideOverlay (quitPrompt.get());
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->quit();
    }
    else if (name == "pluginQuitAlertCancelButton")
    {
        quitRequested = false;
        hideOverlay (quitPrompt.get());
    }
}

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
    if (! visible)
        return;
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
    if (activityIndicator->isCurrentlyModal (false))
        activityIndicator->exitModalState (0);
    activityIndicator.reset();
}

//==============================================================================
juce::Component& GenericAppComponent::getMainWindow()
{
    if (auto* top = getTopLevelComponent())
        return *top;
    return *this;
}

juce::Component* GenericAppComponent::getEffectControlComponent() { return findNamed ("effectControlComponent"); }

juce::Component* GenericAppComponent::getPresetControlComponent() { return findNamed ("presetControlComponent"); }

void GenericAppComponent::focusDocumentView()
{
    if (document != nullptr && document->isShowing())
        document->grabKeyboardFocus();
}

void GenericAppComponent::showTooltipWindow()
{
    if (tooltipWindow != nullptr || settings == nullptr
        || ! settings->getUserSettings().getBoolValue ("showToolTips", true))
        return;
    tooltipWindow = std::make_unique<juce::TooltipWindow> (nullptr, tooltipFirstDelayMs);
    tooltipWindow->setMillisecondsBeforeTipAppears (tooltipDelayMs);
    tooltipWindow->setLookAndFeel (&componentLookAndFeel);
}

void GenericAppComponent::hideTooltipWindow()
{
    tooltipWindow.reset();
}

juce::PropertiesFile& GenericAppComponent::getUserSettings()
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
    if (layerManager != nullptr)
        if (auto* selected = layerManager->getSelectedLayer(); selected != nullptr && ! selected->acceptsTool (tool))
            return;

    if (currentTool != nullptr)
        currentTool->setActive (false);
    if (document != nullptr)
        document->currentTool = nullptr;
    currentTool = tool;

    if (tool != nullptr)
    {
        tool->document = document.get();
        if (document != nullptr)
            document->currentTool = tool;
        tool->setActive (true);
    }
    else if (document != nullptr)
        document->setMouseCursor (juce::MouseCursor::NormalCursor);

    repaintDocument();
}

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

bool GenericAppComponent::keyPressed (const juce::KeyPress& key)
{
    if (document == nullptr || document->getImage() == nullptr)
        return false;
    if (auto* modal = juce::Component::getCurrentlyModalComponent(); modal != nullptr && ! modal->isParentOf (document.get()))
        return false;
    if (key == juce::KeyPress::spaceKey)
        return true;

    auto* layer = layerManager != nullptr ? layerManager->getSelectedLayer() : nullptr;
    if (layer == nullptr)
        return false;
    if (layer->keyPressed (key))
        return true;
    if (currentTool != nullptr && currentTool->isActive())
        return currentTool->toolKeyPressed (key);
    return false;
}
