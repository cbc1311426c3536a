#pragma once

#include "kit/activity/SxActivityContainer.h"
#include "workspace/browser/PresetManager.h"

#include <memory>

class LayerManager;
class KitMultiTimer;
class RenderPresetImagePreviewsThread;

/** What the style browser's callbacks need of the main component. */
class StyleBrowserHost
{
public:
    virtual ~StyleBrowserHost() = default;

    /** A threaded or full-resolution render is under way. */
    virtual bool isBusyRendering() const = 0;
    /** A render thread exists (running or about to). */
    virtual bool hasRenderThread() const = 0;
    virtual bool hasWorkingImage() const = 0;
    virtual bool usesLayerSelection() const = 0;
    virtual LayerManager* getStyleLayerManager() = 0;
    virtual void addStyleUndoPoint() = 0;
    /** The layer groups, in group order. */
    virtual juce::StringArray getLayerGroupNames() = 0;
    virtual juce::Array<juce::Image> getLayerGroupIcons() = 0;
    /** The main component's selectCategory: picks the layer type index of the current group. */
    virtual void selectLayerType (int index, bool flag) = 0;
    virtual PresetManager* getStylePresetManager() = 0;
    /** The main component's numbered deferred work (300 applies the pending style, 3005 asks for previews). */
    virtual KitMultiTimer& getDeferredWork() = 0;
    /** Where the busy panel is shown (the document view); null without one. */
    virtual juce::Component* getPanelParent() = 0;
};

/** The main component's answers to the style browser: applying a chosen
    style (deferred to timer 300 behind a "Loading Preset" panel),
    randomising the selected layer, listing and switching the layer groups,
    and stopping the preview renderer whenever the styles, the group or the
    list change. Message thread only. */
class StyleBrowserCallbacks : public PresetManagerCallback
{
public:
    explicit StyleBrowserCallbacks (StyleBrowserHost& host);
    ~StyleBrowserCallbacks() override;

    bool isRenderPending() override;
    void presetChosen (const juce::String& presetPath) override;
    void presetsChanged() override;
    void randomizeSettings() override;
    void layerTypeChosen (int index) override;
    juce::Array<juce::Image> getCategoryIcons() override;
    juce::StringArray getCategoryNames() override;
    void setCurrentCategory (int index, int argument, bool flag) override;
    void selectCategoryByName (const juce::String& name, int argument, bool flag) override;
    void refreshPreviews() override;

    /** The style timer 300 is to apply (empty when none was chosen). */
    const juce::File& getPendingStyle() const noexcept { return pendingStyle; }
    int getCurrentCategory() const noexcept { return currentCategory; }
    /** Restores the stored group index at start-up without storing it again. */
    void setInitialCategory (int index) noexcept { currentCategory = index; }

    /** The "Loading Preset" panel, once created; the render that follows removes it. */
    SxActivityContainer* getLoadingPanel() const noexcept { return loadingPanel.get(); }
    void hideLoadingPanel();

    /** Stops (waiting without limit) and deletes the preview renderer, when there is one. */
    void stopPreviewRenderer();
    void setPreviewRenderer (std::unique_ptr<RenderPresetImagePreviewsThread> renderer);
    RenderPresetImagePreviewsThread* getPreviewRenderer() const noexcept { return previewRenderer.get(); }

    // Identifiers shared with DeferredWork's list.
    static constexpr int applyStyleTimer = 300, previewTimer = 3005, autoRenderTimer = 302;
    // A chosen style is applied after the click's repaint, so the thumbnail's
    // highlight shows at once.
    static constexpr int applyDelayMs = 100;
    // Previews start once the browser is likely to stay as it is: the longer
    // the user may keep browsing (a new category), the longer the wait.
    static constexpr int presetsChangedPreviewMs = 1000, refreshPreviewMs = 500, categoryPreviewMs = 2000;
    static constexpr const char* lastCategoryKey = "LastCategory";

private:
    void showLoadingPanel();

    StyleBrowserHost& host;
    juce::File pendingStyle;
    int currentCategory = 0;
    std::unique_ptr<SxActivityContainer> loadingPanel;
    std::unique_ptr<RenderPresetImagePreviewsThread> previewRenderer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StyleBrowserCallbacks)
};
