#pragma once

#include "kit/KitClock.h"
#include "kit/animation/EaseComponentAnimator.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/layout/SxScroller.h"
#include "kit/looks/SxColorComponent.h"
#include "workspace/browser/PresetImageList.h"
#include "workspace/browser/PresetSegmentController.h"

class Layer;
class LayerShell;
class StyleBrowserServices;

/** How the style browser reaches the main component. Every operation does
    nothing here and the list queries answer empty lists. */
class PresetManagerCallback
{
public:
    virtual ~PresetManagerCallback() = default;

    /** Whether a render is under way or about to start (a style click would be dropped). */
    virtual bool isRenderPending() { return false; }
    /** The user clicked the thumbnail of the style at path; the main component applies it. */
    virtual void presetChosen (const juce::String& presetPath) {}
    /** A style was deleted. */
    virtual void presetsChanged() {}
    /** Vary the settings of the selected layer and render again. */
    virtual void randomizeSettings() {}
    /** The user picked layer-type tab index of the current category. */
    virtual void layerTypeChosen (int index) {}
    virtual juce::Array<juce::Image> getCategoryIcons() { return {}; }
    virtual juce::StringArray getCategoryNames() { return {}; }
    /** Make category index current (nothing when it is already), store it and
        rebuild the browser's layer-type row with layerTypeIndex selected. */
    virtual void setCurrentCategory (int index, int layerTypeIndex, bool flag) {}
    virtual void selectCategoryByName (const juce::String& name, int layerTypeIndex, bool flag) {}
    /** Render the previews again shortly. */
    virtual void refreshPreviews() {}
};

/** The style browser along the bottom of the main window: a row of layer-type
    tabs (and, with several categories, a row of category tabs) above the strip
    of style thumbnails, and buttons that hide the panel, save the current
    settings as a style, delete styles and randomise the settings. A thumbnail
    click hands the style's path to the main component; the panel never reads
    a style itself.

    Tab clicks reach the main component once the tab has slid to the middle:
    at once for a tab that is already centred, else 400 ms later, and of quick
    clicks only the last.
*/
class PresetManager : public juce::Component,
                      public PresetImageListCallback,
                      public PresetSegmentControllerCallback,
                      public juce::Button::Listener,
                      private KitMultiTimer,
                      public SxScrollerCallback
{
public:
    /** services: what the browser asks of the main component (not owned; null answers as without a photo);
        shell: the application's services, for the host kind (not owned; null: no host). */
    explicit PresetManager (StyleBrowserServices* services, LayerShell* shell = nullptr);
    ~PresetManager() override;

    PresetManagerCallback* callback = nullptr;

    /** Framework overrides. */
    void resized() override;
    /** Any command hides the panel. */
    void handleCommandMessage (int) override;

    void selectCategory (int index);
    virtual void selectLayerTypeByName (const juce::String& name);
    juce::File getEffectPresetRoot() const;
    virtual juce::File getEffectPresetFolder() const;
    juce::File getLayerPresetFolder() const;
    void setRenderedPreview (const juce::File& presetFile, const juce::Image& image);
    virtual juce::StringArray getLayerTypeNames() const;
    void rebuildLayerTypeBar();
    /** The first call builds the panel; later calls rebuild the style strip for the selected layer type. */
    virtual void buildPanel();
    virtual void selectLayerType (int index);

    /** Enables the tab rows and tool buttons; the panel's own framework
        enablement, the style strip and the arrows are left alone. */
    void setBrowserEnabled (bool on);
    bool isBrowserEnabled() const noexcept { return enabled; }
    void discardRenderedPreviews();
    bool showsCategoryBar() const;
    void setPanelTitle (const juce::String& name);
    juce::String getPanelTitle() const { return panelTitle; }
    bool isEditingPresets() const;
    bool hasSelectedPreset() const;
    void hideSelection();
    void toggleEditMode();

    /** The panel's height: room for the category row when it is shown. */
    int getPanelHeight() const { return showsCategoryBar() ? heightWithCategories : heightWithoutCategories; }
    /** Where the main component puts the closed panel: its top at the parent's bottom edge. */
    juce::String closedBoundsExpression() const;

    void presetClicked (const juce::File& presetFile) override;
    void presetListChanged (const juce::File& presetFile) override;
    void segmentClicked (int index, PresetSegmentController* controller, juce::Button* button) override;
    void buttonClicked (juce::Button* button) override;
    void scrollerMoved (SxScroller* scroller, const juce::Rectangle<int>& visibleArea) override;

    PresetImageList* getImageList() const noexcept { return imageList; }
    PresetSegmentController* getLayerTypeBar() const noexcept { return layerTypeBar; }
    PresetSegmentController* getCategoryBar() const noexcept { return categoryBar; }
    SxScroller* getPresetScroller() const noexcept { return presetScroller; }
    SxScroller* getCategoryScroller() const noexcept { return categoryScroller; }
    juce::Component* getLayerTypeContent() const noexcept { return layerTypeContent; }
    SxImageButton* getLeftArrowButton() const noexcept { return leftArrowButton; }
    SxImageButton* getRightArrowButton() const noexcept { return rightArrowButton; }
    SxImageButton* getUpArrowButton() const noexcept { return upArrowButton.get(); }
    SxImageButton* getAddPresetButton() const noexcept { return addPresetButton; }
    SxImageButton* getRemovePresetButton() const noexcept { return removePresetButton; }
    SxImageButton* getRandomizeButton() const noexcept { return randomizeButton; }
    SxImageButton* getHideButton() const noexcept { return hideButton; }
    EaseComponentAnimator& getAnimator() noexcept { return animator; }

    static constexpr int heightWithoutCategories = 140, heightWithCategories = 170;
    static constexpr int rowHeight = 28, categoryRowHeight = 30;
    static constexpr int hiddenTimer = 200, shownTimer = 201, layerTypeTimer = 350, categoryTimer = 351;
    /** The panel slides as fast as the side panels; a tab bar's slide is
        slower, so the change of row reads as one movement. */
    static constexpr int slideMs = 150, tabSlideMs = 400, fadeMs = 300;
    static constexpr const char* openedSetting = "PresetManagerOpened";

protected:
    StyleBrowserServices* const services;
    LayerShell* const shell;

    /** The category menu at button; choosing one tells the callback. */
    void showCategoryMenu (juce::Button& button);

    // The category variant builds its own first panel from these parts.
    void timerCallback (int timerId) override;
    void buildFirstTime();
    /** The background (with the category strip when shown), the inside component,
        the row's scroller and its holder at scrollerParentBounds, and the row's background. */
    void addPanelFrame (bool withCategories, const juce::String& scrollerParentBounds);
    /** Puts the filled row into the scroller, the arrows hidden when it all fits. */
    void showRowInScroller();
    /** A new layer-type row with one tab per layer type of the current category. */
    void addLayerTypeBar();
    void addCategoryRow (juce::Component& background);
    void addToolButtons (bool withCategories);
    void placeUpArrow();
    void placeRowScroller (SxScroller& scroller, juce::Component& rowContent, juce::Component& holder);
    void refreshImageList();
    void hidePanel();
    void showPanel();
    static int centredScrollX (juce::Component& tab, SxScroller& scroller);
    juce::Array<Layer*> currentPrototypes() const;

    SxColorComponent* backgroundComponent = nullptr;   // the panel's children are owned through the tree
    SxComponent* mainInsideComponent = nullptr;
    SxComponent* scrollerParent = nullptr;
    SxScroller* presetScroller = nullptr;
    juce::Component* layerTypeContent = nullptr;       // owned by presetScroller
    SxImageButton* leftArrowButton = nullptr;
    SxImageButton* rightArrowButton = nullptr;
    PresetImageList* imageList = nullptr;
    PresetSegmentController* layerTypeBar = nullptr;
    PresetSegmentController* categoryBar = nullptr;    // owned by categoryScroller
    SxColorComponent* categoryBarParent = nullptr;
    SxScroller* categoryScroller = nullptr;
    std::unique_ptr<SxImageButton> upArrowButton;      // shown in the main component
    SxImageButton* hideButton = nullptr;
    SxImageButton* addPresetButton = nullptr;
    SxImageButton* removePresetButton = nullptr;
    SxImageButton* randomizeButton = nullptr;
    EaseComponentAnimator animator;
    juce::String panelTitle;
    bool enabled = true;
    int pendingLayerTypeIndex = 0, pendingCategoryIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
