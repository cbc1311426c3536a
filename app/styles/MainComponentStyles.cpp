#include "app/styles/MainComponentStyles.h"
#include "app/services/OnlineServices.h"

#include "app/GenericAppComponent.h"
#include "app/render/RenderThread.h"
#include "app/styles/BuiltinContent.h"
#include "app/styles/RenderPresetImagePreviewsThread.h"
#include "app/wizards/StartupTips.h"
#include "platform/MessageBox.h"
#include "layers/tools/SxTool.h"

namespace
{
constexpr const char* effectDialogName = "PresetSaveDialog";
constexpr const char* layerDialogName = "PresetLayersSaveDialog";
} // namespace

MainComponentStyles::MainComponentStyles (GenericAppComponent& mainComponent)
    : main (mainComponent), callbacks (*this), saver (*this)
{
}

MainComponentStyles::~MainComponentStyles() = default;

SxNamingDialog* MainComponentStyles::showSavePresetDialog (stylefiles::StyleKind kind)
{
    const bool layer = kind == stylefiles::StyleKind::layer;
    auto* dialog = new SxNamingDialog (layer ? layerDialogName : effectDialogName, this,
                                       layer ? "Save selected Layer(s) as Preset" : "Save Preset");
    currentDialog = dialog;
    return dialog;
}

void MainComponentStyles::nameEntered (juce::String name, SxNamingDialog* dialog)
{
    if (dialog == nullptr || dialog != currentDialog.getComponent())
        return;
    const auto kind = dialog->getName() == layerDialogName ? stylefiles::StyleKind::layer : stylefiles::StyleKind::effect;
    saver.nameEntered (name, kind);
}

void MainComponentStyles::installEffectPresets (bool force)
{
    const auto report = builtincontent::installEffectPresets (force);
    if (! report.ok())
        platform::MessageBox::get().show (platform::MessageBox::Icon::warning, "Built-in Presets",
                                          builtincontent::describeFailures (report));
}

void MainComponentStyles::rebuildDefaultPresets()
{
    installEffectPresets (true);
    if (auto* browser = main.getPresetManager())
        browser->buildPanel();
}

bool MainComponentStyles::openTips (bool force)
{
    // A run without a person at the screen would wait in the modal loop forever.
    const bool unattended = main.batchMode || main.threadedRenderSuppressed || main.handOverActionDataLength != 0;
    SxInfoWizardController::Host host;
    host.openInfoLink = [this] { main.openInfoLink(); };
    host.openAdvertisementLink = [] (const juce::String& url) {
        const juce::URL link (url);
        if (link.getScheme() == "https" || link.getScheme() == "http")
            link.launchInDefaultBrowser();
    };
    host.dropTarget = dynamic_cast<juce::FileDragAndDropTarget*> (&main);
    host.submitNewsletterEmail = [this] (const juce::String& address) {
        auto* services = main.getOnlineServices();
        if (services == nullptr)
            return;
        juce::Component::SafePointer<GenericAppComponent> owner (&main);
        services->submitNewsletterEmail (address, main.getAppName(), [owner] (const newsletter::Answer& answer) {
            // Recorded only when the server took the address.
            if (answer.registered && owner != nullptr)
                owner->getUserSettings().setValue ("SxInfoWizardPageSignedUp", true);
        });
    };
    return startuptips::show (force, unattended, host);
}

bool MainComponentStyles::handleTimer (int timerId)
{
    switch (timerId)
    {
        case rebuildBrowserTimer:
            main.stopTimer (timerId);
            if (auto* browser = main.getPresetManager())
                browser->buildPanel();
            return true;
        case reopenEffectDialogTimer:
        case reopenLayerDialogTimer:
            main.stopTimer (timerId);
            showSavePresetDialog (timerId == reopenLayerDialogTimer ? stylefiles::StyleKind::layer : stylefiles::StyleKind::effect);
            return true;
        case previewTimer:
            main.stopTimer (timerId);
            if (refreshesPreviewsAfterEdit)
                startPreviews();
            return true;
        default:
            return false;
    }
}

void MainComponentStyles::startPreviews()
{
    auto* working = main.getWorkingImage();
    if (working == nullptr || ! main.areControlsEnabled() || main.busyRendering)
    {
        main.startTimer (previewTimer, previewRetryMs);
        return;
    }
    if (auto* browser = main.getPresetManager())
    {
        auto renderer = std::make_unique<RenderPresetImagePreviewsThread> (*browser, *working, main.getLayerTypes());
        renderer->startThread();
        callbacks.setPreviewRenderer (std::move (renderer));
    }
}

bool MainComponentStyles::isBusyRendering() const { return main.busyRendering; }
bool MainComponentStyles::hasRenderThread() const { return RenderThread::getCurrent() != nullptr; }
bool MainComponentStyles::hasWorkingImage() const { return main.hasWorkingImage(); }
bool MainComponentStyles::usesLayerSelection() const { return main.usesLayerSelection(); }
LayerManager* MainComponentStyles::getStyleLayerManager() { return main.getLayerManager(); }
void MainComponentStyles::addStyleUndoPoint() { main.addUndoPoint (0, 0); }

juce::StringArray MainComponentStyles::getLayerGroupNames()
{
    juce::StringArray names;
    for (const auto& group : main.getLayerGroups())
        names.add (group.name);
    return names;
}

juce::Array<juce::Image> MainComponentStyles::getLayerGroupIcons()
{
    juce::Array<juce::Image> icons;
    for (const auto& group : main.getLayerGroups())
        icons.add (group.icon);
    return icons;
}

void MainComponentStyles::selectLayerType (int index, bool flag) { main.selectCategory (index, flag); }
PresetManager* MainComponentStyles::getStylePresetManager() { return main.getPresetManager(); }
KitMultiTimer& MainComponentStyles::getDeferredWork() { return main; }
juce::Component* MainComponentStyles::getPanelParent() { return main.getDocument(); }
void MainComponentStyles::stopStylePreviews() { callbacks.stopPreviewRenderer(); }

void MainComponentStyles::viewChangedAfterPrompt()
{
    if (main.currentTool != nullptr)
        main.currentTool->viewChanged();
}
