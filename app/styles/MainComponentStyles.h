#pragma once

#include "app/styles/StyleBrowserCallbacks.h"
#include "app/styles/StyleSaver.h"
#include "kit/dialogs/SxNamingDialog.h"

#include <functional>

class GenericAppDocument;
class LayerGroups;
class LayerTypeRegistry;
class OnlineServices;
class SettingsStore;
class SxImageRgbaBytes;
class SxTool;

/** The main component's styles work in one place: the style browser's
    callbacks, saving styles from the naming dialogs, the deferred work that
    refreshes the browser (timers 500, 512, 513 and 3005), installing the
    built-in content and opening the tips. The main component owns one and
    forwards to it. Message thread only (the write itself runs on a worker). */
class MainComponentStyles final : public SxNamingDialogCallback,
                                  private StyleBrowserHost,
                                  private StyleSaverHost
{
public:
    /** What the styles work needs of the main component. */
    struct Host
    {
        /** The main component: the newsletter sign-up is recorded only while it lives. */
        juce::Component& window;
        /** Its numbered deferred work: the styles' own timers and the browser's. */
        KitMultiTimer& timers;
        /** The layer types and groups it owns; the previews make their layers through the types. */
        const LayerTypeRegistry& layerTypes;
        const LayerGroups& layerGroups;
        /** Where the tips take dropped files. */
        juce::FileDragAndDropTarget* dropTarget = nullptr;

        std::function<LayerManager*()> getLayerManager;
        std::function<PresetManager*()> getStyleBrowser;
        /** The view the busy panels show over; null before it exists. */
        std::function<GenericAppDocument*()> getDocument;
        std::function<SxImageRgbaBytes*()> getWorkingImage;
        std::function<SxTool*()> getCurrentTool;
        std::function<OnlineServices*()> getOnlineServices;
        std::function<SettingsStore&()> getUserSettings;
        std::function<juce::String()> getAppName;
        /** True while a threaded or full-resolution render runs. */
        std::function<bool()> isBusyRendering;
        std::function<bool()> areControlsEnabled, usesLayerSelection;
        /** Nobody is at the screen to answer (a batch run, suppressed renders, a host's replay). */
        std::function<bool()> runsUnattended;
        std::function<void (int index, bool invalidateBelow)> selectCategory;
        std::function<void()> addUndoPoint, openInfoLink;
        /** Ends the stack's threaded render and shows the picture as it stands. */
        std::function<void()> stopRenderThread;
        /** Whether the product has an information page to open (null: it has). */
        std::function<bool()> hasInfoLink;
    };

    explicit MainComponentStyles (Host host);
    ~MainComponentStyles();

    StyleBrowserCallbacks& getCallbacks() noexcept { return callbacks; }
    StyleSaver& getSaver() noexcept { return saver; }

    /** Opens the naming dialog for an effect style ("Save Preset") or a layer
        style ("Save selected Layer(s) as Preset") and remembers it. */
    SxNamingDialog* showSavePresetDialog (stylefiles::StyleKind kind);
    /** Only the dialog opened last counts. */
    void nameEntered (juce::String name, SxNamingDialog* dialog) override;

    /** The built-in styles (and palettes) when their folder is missing or
        force is set; a failure is reported to the user. */
    void installEffectPresets (bool force);
    /** The preferences' rebuild: everything written again, the browser rebuilt. */
    void rebuildDefaultPresets();

    /** The tips pages; never in a batch run or a host's replay. True when shown. */
    bool openTips (bool force);

    /** The deferred work of the styles; false for a timer that is not theirs. */
    bool handleTimer (int timerId);

    /** Whether previews are rendered after edits (this product: no). */
    bool refreshesPreviewsAfterEdit = false;

    // Identifiers from DeferredWork's list; previews that could not start (no
    // picture yet, a render running) look again soon, as the wait is short.
    static constexpr int rebuildBrowserTimer = 500, reopenEffectDialogTimer = 512, reopenLayerDialogTimer = 513,
                         previewTimer = 3005, previewRetryMs = 100;

private:
    // StyleBrowserHost, StyleSaverHost
    bool isBusyRendering() const override;
    bool hasRenderThread() const override;
    bool hasWorkingImage() const override;
    bool usesLayerSelection() const override;
    LayerManager* getStyleLayerManager() override;
    void addStyleUndoPoint() override;
    juce::StringArray getLayerGroupNames() override;
    juce::Array<juce::Image> getLayerGroupIcons() override;
    void selectLayerType (int index, bool flag) override;
    PresetManager* getStylePresetManager() override;
    KitMultiTimer& getDeferredWork() override;
    juce::Component* getPanelParent() override;
    void stopStylePreviews() override;
    void stopStackRender() override;
    void viewChangedAfterPrompt() override;

    void startPreviews();

    Host host;
    StyleBrowserCallbacks callbacks;
    StyleSaver saver;
    juce::Component::SafePointer<SxNamingDialog> currentDialog;
    stylefiles::StyleKind currentDialogKind = stylefiles::StyleKind::effect;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponentStyles)
};
