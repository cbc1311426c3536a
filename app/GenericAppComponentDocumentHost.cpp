/*
 * Connects the opening and saving of documents to the main component through the DocumentHost
 * interface. Most calls go straight to the component; others adapt its types, turn an absent part
 * into a no-op, or combine several component calls into one step. The adapter keeps only a
 * reference, so answers are read from the component at the time of the call. Showing a new
 * document rebuilds the layer stack around the working image, so the images must be set before
 * that step.
 */
#include "app/GenericAppComponent.h"

#include "app/GenericAppComponentLayers.h"
#include "app/GenericApplication.h"
#include "app/document/JobActivityWindow.h"
#include "app/handover/HandOverSession.h"
#include "layers/stack/StaticImageLayer.h"
#include "platform/MessageBox.h"

namespace
{
// The deferred work an open starts (run by the main component's timers).
constexpr int previewRefreshTimer = 3005, previewRefreshDelayMs = 100;
// Started together, the preview refresh falls due at 100 ms and the fit at 1500 ms, so the fit
// comes well after the refresh.
constexpr int fitInWindowTimer = 8200, fitInWindowDelayMs = 1500;
} // namespace

/** The main component as opening and saving see it. */
class MainComponentDocumentHost final : public DocumentHost
{
public:
    explicit MainComponentDocumentHost (GenericAppComponent& c) : component (c) {}

    SettingsStore& getUserSettings() override { return component.getUserSettings(); }

    void setWindowTitle (const juce::String& title) override
    {
        // Looked up at each call, because the component need not sit inside a DocumentWindow;
        // without one the title is dropped.
        if (auto* window = component.findParentComponentOfClass<juce::DocumentWindow>())
            window->setName (title);
    }

    SxRectF getWorkingImageBounds() const override
    {
        const auto box = component.getWorkingImageBounds();
        // The rectangle is built from edges, not from a size: a box at x 10 with width 200 gives a
        // left of 10 and a right of 210.
        return { (float) box.getX(), (float) box.getY(), (float) box.getRight(), (float) box.getBottom() };
    }
    bool usesAreaAveraging() const override { return component.usesAreaAveraging(); }
    bool shouldDownscaleImage() const override { return component.shouldDownscaleImage(); }
    int getMaxImageSize() const override { return component.getMaxImageSize(); }
    bool asksToSaveChanges() const override
    {
        // Only the layered component carries this setting. For another kind the cast gives null
        // and the answer is false.
        auto* layered = dynamic_cast<const GenericAppComponentLayers*> (&component);
        return layered != nullptr && layered->asksToSaveChanges();
    }
    int getHostKind() const override { return component.hostKind; }
    juce::String getProjectExtension() const override { return component.getProjectExtensionName(); }

    void stopRenderThread() override { component.stopRenderThread(); }
    SxRef<SxImageRgbaBytes> renderHiRes() override { return component.renderHiRes (true); }
    void runInActivityWindow (const juce::String& message, const std::function<void()>& job) override
    {
        // The window is a local and ends with this call; the job is handed over at construction
        // and started by runThread.
        JobActivityWindow window (message, job);
        window.runThread();
    }

    SxImageRgbaBytes* getOriginalImage() override { return component.getOriginalImage(); }
    void setImages (SxRef<SxImageRgbaBytes> original, SxRef<SxImageRgbaBytes> working) override
    {
        component.setImages (std::move (original), std::move (working));
    }
    void discardRenderedPreviews() override
    {
        if (auto* browser = component.getPresetManager())
            browser->discardRenderedPreviews();
    }

    void showNewDocument() override
    {
        // Without a layer manager or a working image the method leaves before touching anything,
        // so the stack stays as it was.
        auto* manager = component.getLayerManager();
        auto* working = component.getWorkingImage();
        if (manager == nullptr || working == nullptr)
            return;
        // The panel clears its layer controls by way of the layer manager, so this has to run
        // while the old layers are still in the stack.
        component.releasePanelsFromStack();
        manager->removeAllLayers (true, true);
        auto owned = std::make_unique<StaticImageLayer>();
        // The plain pointer is taken before the move below: owned is empty afterwards, but the
        // layer still has to be given its photograph.
        auto* base = owned.get();
        base->layerCallback = &component;
        manager->addLayerOnTop (std::move (owned));
        base->setPhotograph (working);
        // The view is pointed at the same working image as the base layer, and fitted only once it
        // has that image.
        if (auto* view = component.getDocument())
        {
            view->setImage (working);
            view->fitInWindow (false);
        }
    }

    void startDefaultStack() override { component.startDefaultStack(); }
    void restartEffectHistory() override { component.restartEffectHistory(); }
    void newDocumentShown() override
    {
        component.startTimer (previewRefreshTimer, previewRefreshDelayMs);
        component.checkNotificationsAfterOpen();
    }
    void fitInWindowLater() override { component.startTimer (fitInWindowTimer, fitInWindowDelayMs); }

    SaveChangesAnswer askToSaveChanges() override
    {
        return component.askToSaveChanges();
    }
    bool saveProjectBeforeOpening() override { return component.saveProjectBeforeOpening(); }
    void saveSettingsNow() override { component.getUserSettings().saveIfNeeded(); }
    juce::String chooseImageToSave (const juce::File& suggested) override
    {
        return component.getFileChoosers().chooseImageToSave (suggested);
    }
    bool confirm (const juce::String& title, const juce::String& message) override
    {
        return platform::MessageBox::get().askOkCancel (platform::MessageBox::Icon::warning, title, message);
    }
    void showError (const juce::String& title, const juce::String& message) override
    {
        platform::MessageBox::get().show (platform::MessageBox::Icon::warning, title, message);
    }
    void quitApplication() override { GenericApplication::quitProgram(); }
    // The session is made on first use, so this call does not depend on an earlier one having
    // created it.
    juce::Result handBackToFilterHost() override { return component.getHandOver().handBack(); }

private:
    // Not owned. The component has to outlive the host, since nearly every method goes through
    // this reference.
    GenericAppComponent& component;
};

// The caller owns the result and must let it go before this component is destroyed.
std::unique_ptr<DocumentHost> GenericAppComponent::makeDocumentHost()
{
    return std::make_unique<MainComponentDocumentHost> (*this);
}
