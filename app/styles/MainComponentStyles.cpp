/*
 * Joins the style browser, the style saver and the naming dialogs to the main component through
 * the functions in Host. Browser events enter through the callbacks member and names through
 * nameEntered; both helpers then call back into this object, which passes the request on to Host.
 * Work that has to wait is started on the host's numbered timers and comes back through
 * handleTimer. Previews take that path too: a timer leads to startPreviews, which hands a running
 * renderer to the callbacks member to own.
 */
#include "app/styles/MainComponentStyles.h"
#include "app/services/OnlineServices.h"

#include "app/layers/LayerGroups.h"
#include "app/render/RenderThread.h"
#include "app/styles/BuiltinContent.h"
#include "app/styles/RenderPresetImagePreviewsThread.h"
#include "app/wizards/StartupTips.h"
#include "platform/MessageBox.h"
#include "core/SettingsStore.h"
#include "layers/stack/LayerTypeRegistry.h"
#include "layers/tools/SxTool.h"
#include "workspace/browser/PresetManager.h"
#include "workspace/view/GenericAppDocument.h"

namespace
{
constexpr const char* effectDialogName = "PresetSaveDialog";
constexpr const char* layerDialogName = "PresetLayersSaveDialog";
} // namespace

// Both helpers get this object as their host. The member host is declared before them, so it is
// filled before either is built and is destroyed after both.
MainComponentStyles::MainComponentStyles (Host hostToUse)
    : host (std::move (hostToUse)), callbacks (*this), saver (*this)
{
}

MainComponentStyles::~MainComponentStyles() = default;

SxNamingDialog* MainComponentStyles::showSavePresetDialog (stylefiles::StyleKind kind)
{
    const bool layer = kind == stylefiles::StyleKind::layer;
    auto* dialog = new SxNamingDialog (layer ? layerDialogName : effectDialogName, this,
                                       layer ? "Save selected Layer(s) as Preset" : "Save Preset");
    // A safe pointer, so it turns null by itself when the dialog is deleted.
    currentDialog = dialog;
    currentDialogKind = kind;
    return dialog;
}

void MainComponentStyles::nameEntered (juce::String name, SxNamingDialog* dialog)
{
    // The null test is needed as well as the comparison: once the current dialog is deleted its
    // pointer is null, and a null argument would otherwise match it.
    if (dialog == nullptr || dialog != currentDialog.getComponent())
        return;
    saver.nameEntered (name, currentDialogKind);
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
    // The files are written before the browser is rebuilt, so the new panel can list them.
    installEffectPresets (true);
    if (auto* browser = host.getStyleBrowser())
        browser->buildPanel();
}

bool MainComponentStyles::openTips (bool force)
{
    // A run without a person at the screen would wait in the modal loop forever.
    const bool unattended = host.runsUnattended();
    SxInfoWizardController::Host tips;
    // A host that leaves hasInfoLink empty counts as having a page. When the answer is no,
    // openInfoLink stays unset in the tips.
    if (host.hasInfoLink == nullptr || host.hasInfoLink())
        tips.openInfoLink = [this] { host.openInfoLink(); };
    tips.openAdvertisementLink = [] (const juce::String& url) {
        const juce::URL link (url);
        // Only web links are opened; a link with another scheme, such as file, is ignored without
        // a message.
        if (link.getScheme() == "https" || link.getScheme() == "http")
            link.launchInDefaultBrowser();
    };
    tips.dropTarget = host.dropTarget;
    tips.submitNewsletterEmail = [this] (const juce::String& address) {
        auto* services = host.getOnlineServices();
        if (services == nullptr)
            return;
        // The answer may come after the window has closed. The callback therefore holds a weak
        // pointer and its own copy of the settings getter instead of this, and tests the pointer
        // before it calls the getter.
        juce::Component::SafePointer<juce::Component> owner (&host.window);
        services->submitNewsletterEmail (address, host.getAppName(),
                                         [owner, settings = host.getUserSettings] (const newsletter::Answer& answer) {
            // Recorded only when the server took the address.
            if (answer.registered && owner != nullptr)
                settings().setValue ("SxInfoWizardPageSignedUp", true);
        });
    };
    return startuptips::show (force, unattended, tips);
}

// Each case stops its timer before doing the work, so one start leads to one run. The order
// matters for the preview timer: startPreviews may start the same timer again to retry, and a stop
// afterwards would cancel that.
bool MainComponentStyles::handleTimer (int timerId)
{
    switch (timerId)
    {
        case rebuildBrowserTimer:
            host.timers.stopTimer (timerId);
            if (auto* browser = host.getStyleBrowser())
                browser->buildPanel();
            return true;
        case reopenEffectDialogTimer:
        case reopenLayerDialogTimer:
            host.timers.stopTimer (timerId);
            showSavePresetDialog (timerId == reopenLayerDialogTimer ? stylefiles::StyleKind::layer : stylefiles::StyleKind::effect);
            return true;
        case previewTimer:
            host.timers.stopTimer (timerId);
            if (refreshesPreviewsAfterEdit)
                startPreviews();
            return true;
        default:
            return false;
    }
}

void MainComponentStyles::startPreviews()
{
    auto* working = host.getWorkingImage();
    // Without a picture, with the controls disabled or during a render, this tries again every 100
    // ms until all three conditions clear. A missing browser, tested later, ends the attempt
    // without a retry.
    if (working == nullptr || ! host.areControlsEnabled() || host.isBusyRendering())
    {
        host.timers.startTimer (previewTimer, previewRetryMs);
        return;
    }
    if (auto* browser = host.getStyleBrowser())
    {
        auto renderer = std::make_unique<RenderPresetImagePreviewsThread> (*browser, *working, host.layerTypes);
        renderer->startThread();
        // Passes on ownership; any earlier renderer is stopped and deleted in this call, when the
        // new one has already been started.
        callbacks.setPreviewRenderer (std::move (renderer));
    }
}

bool MainComponentStyles::isBusyRendering() const { return host.isBusyRendering(); }
bool MainComponentStyles::hasRenderThread() const { return RenderThread::getCurrent() != nullptr; }
bool MainComponentStyles::hasWorkingImage() const { return host.getWorkingImage() != nullptr; }
bool MainComponentStyles::usesLayerSelection() const { return host.usesLayerSelection(); }
LayerManager* MainComponentStyles::getStyleLayerManager() { return host.getLayerManager(); }
void MainComponentStyles::addStyleUndoPoint() { host.addUndoPoint(); }

// Walks the groups in the same order as getLayerGroupIcons, so a name and an icon at the same
// index belong to the same group.
juce::StringArray MainComponentStyles::getLayerGroupNames()
{
    juce::StringArray names;
    for (const auto& group : host.layerGroups.getAll())
        names.add (group.name);
    return names;
}

juce::Array<juce::Image> MainComponentStyles::getLayerGroupIcons()
{
    juce::Array<juce::Image> icons;
    for (const auto& group : host.layerGroups.getAll())
        icons.add (group.icon);
    return icons;
}

// The flag reaches the host's selectCategory as invalidateBelow.
void MainComponentStyles::selectLayerType (int index, bool flag) { host.selectCategory (index, flag); }
PresetManager* MainComponentStyles::getStylePresetManager() { return host.getStyleBrowser(); }
KitMultiTimer& MainComponentStyles::getDeferredWork() { return host.timers; }
juce::Component* MainComponentStyles::getPanelParent() { return host.getDocument(); }
void MainComponentStyles::stopStylePreviews() { callbacks.stopPreviewRenderer(); }

void MainComponentStyles::stopStackRender()
{
    // This hook is optional: a host that leaves it empty has no render stopped here.
    if (host.stopRenderThread)
        host.stopRenderThread();
}

void MainComponentStyles::viewChangedAfterPrompt()
{
    if (auto* tool = host.getCurrentTool())
        tool->viewChanged();
}
