#pragma once

#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"
#include "kit/tabs/SxToolInterfaces.h"
#include "layers/tools/SxTool.h"
#include "layers/stack/LayerListeners.h"
#include "layers/stack/LayerSaveOptions.h"
#include "layers/stack/RenderContext.h"

#include <atomic>
#include <memory>
#include <vector>

class AddonCallback;
class CanvasView;
class LayerCallback;
class LayerItem;
class LayerManager;
class LayerShell;
class SxComponent;
class SxMainTabComponent;

/** The base of every member of the layer stack: name, opacity, visibility,
    selection and dirty flags, the layer's images, its adjustment panel (tab
    pages), its canvas tools, its add-ons and its sub-layers, with default
    behaviour for settings, panels and rendering.

    Ownership: the layer owns its images, its tab pages, its control container
    its canvas tools (adoptTool; the list shows those whose controls exist)
    and its sub-layers; deleteTools (the destructor) or deleteTool deletes a
    tool, nothing else does; add-ons register themselves and are handed to the layer by
    their layer type (adoptAddon), and the destructor deletes them, the last
    registered first, once the controls are gone. The LayerManager owns the
    layers of a stack.

    Threads: everything runs on the message thread except render, renderCached,
    renderOverlay and the prepare operations, which run on whichever thread
    renders the stack. Constructing a layer creates no component: the control
    container is made when the panel is first built, so a layer (and a whole
    stack) can live and render without a display.
*/
class Layer : public SxToolLayer,
              public SxTabIndexStore
{
public:
    Layer();
    virtual ~Layer();

    //==============================================================================
    // Virtual operations, in the order the layer types know them.

    /** An image list of the panel chose an item (reported through getWidgetListener). */
    virtual void imageListItemChosen (GenericImageList* list, int index) {}

    /** Deletes every tool of the layer (telling the shell first, so the document
        never keeps a deleted tool); currentTool is left as it is. */
    virtual void deleteTools();

    /** Takes ownership of a tool made for this layer and returns it; addTool
        lists it while its controls exist. */
    template <typename ToolType>
    ToolType* adoptTool (std::unique_ptr<ToolType> tool)
    {
        auto* adopted = tool.get();
        keepTool (std::move (tool));
        return adopted;
    }

    /** Takes the tool out of the list (removeTool) and deletes it, when the
        layer owns it; the caller has told the shell. */
    void deleteTool (SxTool* tool);

    /** A new default layer of this layer's own class. */
    virtual std::unique_ptr<Layer> createInstance() const = 0;

    /** Takes over the other layer's settings, manager and callback, and appends
        copies of its sub-layers after this layer's own. */
    virtual void copySettingsFrom (Layer* other);

    /** The layer's row for the layer list (the caller owns it); types with
        their own controls in the row return their own kind; null while no
        workspace has installed its LayerWidgets. */
    virtual LayerItem* createLayerItem();

    /** Removes the add-ons' controls and deletes the tab pages and the control
        container. Safe to call again, and called before a layer is deleted. */
    virtual void removeControls();

    virtual bool hasOpacitySlider() { return hasOpacitySliderFlag; }

    /** Layer types restore their defaults, then randomize. */
    virtual void reset() {}
    virtual void randomize() {}

    /** The layer was just put into its manager's stack (message thread). */
    virtual void joinedStack() {}

    virtual juce::String getTypeName() const { return "Layer"; }
    virtual juce::String getPresetFolderName() const { return getTypeName(); }

    /** The user's name, or the type name while that is empty. */
    virtual juce::String getName() const;

    /** Appends a tool the layer owns (adoptTool) to the list; the first tool of
        the list becomes current. */
    virtual void addTool (SxTool* tool);

    /** adoptTool, then addTool; returns the tool. */
    SxTool* addTool (std::unique_ptr<SxTool> tool);

    /** Removes every occurrence from the list (the layer keeps it); the first
        remaining tool becomes current. */
    virtual void removeTool (SxTool* tool);

    SxTool* getCurrentTool() override { return currentTool; }
    virtual bool hasTools() const { return ! tools.isEmpty(); }

    /** Has every add-on build its controls; layer types return their control container. */
    virtual juce::Component* createAddonControls();

    virtual bool acceptsTool (SxTool* tool) { return true; }

    /** Makes tool the current tool, asking the shell to activate it unless it already is. */
    virtual void selectTool (SxTool* tool, bool flag);

    virtual void addAddon (AddonCallback* addon);
    virtual void removeAddon (AddonCallback* addon);

    /** Takes ownership of an add-on made for this layer (it registered itself
        when constructed) and returns it; the layer deletes it in its destructor
        or in deleteAddon. */
    template <typename AddonType>
    AddonType* adoptAddon (std::unique_ptr<AddonType> addon)
    {
        auto* added = addon.get();
        keepAddon (std::move (addon));
        return added;
    }

    /** Deletes an add-on this layer owns (it unregisters as it goes); nothing
        for one it does not own. */
    void deleteAddon (AddonCallback* addon);

    /** Empties the tool list (the layer keeps the tools), then createTabs; layer types add their widgets. */
    virtual void createControls();

    /** Whether the tab pages show a tab header and scroll (passed to each page
        as its scrollable flag); other callers name it hasScrollingTabs. */
    virtual bool usesTabHeader() const { return false; }

    /** One page per tab, named "0", "1", ..., 256 x 1000, only the first visible. */
    virtual void createTabs();

    /** The number of tabs; 0 means one. */
    virtual int getTabCount() const { return 0; }

    virtual void updateControls();

    /** Forwards to the layer callback; nothing without one. */
    virtual void addUndoPoint (int kind = 0, int flags = 0);

    virtual juce::Array<SxMainTabComponent*> getTabs() const;

    /** The shell of the stack that holds the layer (through its parent, for a
        sub-layer); null for a layer in no stack or in a stack without one. */
    LayerShell* getShell() const noexcept;

    /** The shell's component that hosts the layers' control panels. */
    virtual juce::Component* getControlContainer();

    /** Whether <app folder>/EffectPresets/<preset folder name>/ exists. */
    virtual bool hasEffectPresetFolder() const;

    /** <app folder>/EffectPresets/<folderName>/, the layer's preset folder name
        when folderName is empty. */
    juce::File getEffectPresetFolder (const juce::String& folderName = {}) const;

    /** Writes size bytes as the file fileName in getEffectPresetFolder (folderName),
        making the folder when it is missing; an existing file of that name is
        replaced through a temporary file and a rename. A name that is not a plain
        file name (empty, ".", "..", or holding a slash) is refused, so nothing
        is written outside the folder. */
    juce::Result writeEffectPresetFile (const juce::String& fileName, const void* data, size_t size,
                                        const juce::String& folderName = {}) const;

    /** Add-ons write their keys, then "layerName", "layerOpacity" and "visible". */
    virtual void saveToPropertySet (SxPropertySet& set, const LayerSaveOptions* options);

    /** Add-ons read their keys, then the layer's own (missing keys: defaults); marks dirty. */
    virtual void loadFromPropertySet (SxPropertySet& set, const LayerSaveOptions* options);

    virtual void markNeedsRender() { setNeedsRender (true); }

    /** Drops the cache, tells the add-ons, frees the image. */
    virtual void setSourceImage (SxImageRgbaBytes* image, bool flag);

    virtual void invalidateImages();

    virtual void documentResized (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage);
    virtual void revertDocumentResize (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage);

    /** Null: invalidate from this layer and request a whole render; a box:
        invalidate without a request, then request that box. (A caller's
        renderAndRequest (false) is the null box.) */
    virtual void renderAndRequest (const SxRectF* box);

    virtual bool isBackgroundEffect() const { return false; }

    virtual bool isSelected() const { return selected; }
    virtual void setSelected (bool shouldBeSelected) { selected = shouldBeSelected; }

    virtual int getOrderNumber() const { return 0; }

    virtual bool isVisible() const { return visible; }
    virtual void setVisible (bool shouldBeVisible) { visible = shouldBeVisible; }

    virtual bool needsRender() const { return needsRenderFlag; }

    /** Sets the flag here and on every sub-layer. */
    virtual void setNeedsRender (bool needs);

    /** The full work: add-ons render, then prepareImage; layer types then draw into image. */
    virtual void render (RenderContext& context);

    /** The layer's result on top of context.previous: renders only when dirty,
        without an image or with an image of another size, then clears the flag. */
    virtual SxImageRgbaBytes* renderCached (RenderContext& context);

    /** The image renderCached would return now without changing it, when the layer
        can tell that nothing of it changed since its last render (not dirty, nothing
        pending, its images of the size given); null when it cannot tell. A brush move
        on a layer above lets the manager reuse it instead of compositing the box again
        (LayerManager::noteOnlyLayerChangedIn). Null by default: a layer type takes
        part only once it says what its cached result is. */
    virtual SxImageRgbaBytes* getUnchangedResult (int width, int height);

    /** Makes image the size of context.previous (cleared when new; kept when the size matches). */
    virtual void prepareImage (RenderContext& context);

    virtual void freeImage() { image.reset(); }

    /** Rendered even while hidden. */
    virtual bool alwaysRender() const { return false; }

    virtual bool hasOverlayPass() const { return false; }
    virtual SxImageRgbaBytes* renderOverlay (RenderContext& context) { return nullptr; }

    virtual void freeWorkImage() { workImage.reset(); }

    /** Draws over the document view after its image (when exactly one layer is selected). */
    virtual void paintOverlay (juce::Graphics& g, CanvasView& view,
                               juce::Rectangle<float> imageInView, juce::Rectangle<int> viewArea) {}

    virtual bool keyPressed (const juce::KeyPress& key) { return false; }
    virtual bool keyStateChanged (bool isKeyDown) { return false; }

    virtual RenderContext& getRenderContext() { return renderContext; }

    /** Copies what the layer's render reads (its type's settings, its opacity and
        visibility), and its sub-layers' too: the render reads only these copies, so a
        widget may change the settings while the stack renders on another thread.
        Message thread (or the thread that owns a private stack), while no render of
        its stack runs; first hands back what the last render resolved. */
    void takeRenderSettings();

    /** Hands back to the settings what the last render resolved from its copy (a
        texture that was not found, replaced by the default), unless the settings moved
        on meanwhile; the same thread and rule as takeRenderSettings. True when the
        settings (its own or a sub-layer's) now differ from the copy the render read:
        a widget moved while the render ran, and its result is not the layer's now. */
    bool settleRenderSettings();

    /** A synchronous render of the box by the shell. */
    virtual void renderRegion (const SxRectF& box, bool flag);

    /** renderRegion of this layer's whole image; nothing while it has none. */
    virtual void renderAll (bool flag);

    virtual void prepareCacheImage (RenderContext& context);

    /** Appends a sub-layer, which this layer then owns. */
    virtual void addSubLayer (std::unique_ptr<Layer> layer);

    /** Inserts a sub-layer (owned from now on) directly after position index. */
    virtual void insertSubLayer (std::unique_ptr<Layer> layer, int index);

    /** Takes the sub-layer out and hands it to the caller; null when absent. */
    virtual std::unique_ptr<Layer> removeSubLayer (Layer* layer);

    virtual void subLayersDocumentResized (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage);
    virtual void subLayersRevertDocumentResize (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage);

    //==============================================================================
    /** The name under which documents and styles store the layer and the
        manager creates it. Every storable type returns its own; the default is
        the C++ type's name without any "class " prefix. */
    virtual juce::String getClassName() const;

    //==============================================================================
    // Listener hooks: every widget change funnels into controlChanged. The
    // panel's widgets reach them through getWidgetListener.

    /** Passes the widget to every add-on, in registration order. */
    virtual void controlChanged (juce::Component* control);

    virtual void buttonClicked (juce::Button* button) { controlChanged (button); }
    virtual void sliderValueChanged (juce::Slider* slider) { controlChanged (slider); }
    virtual void comboBoxChanged (juce::ComboBox* box) { controlChanged (box); }

    // The layer list's row reports its own widgets through these, so that no
    // layer has to recognise a widget of the list by its name.

    /** The row's opacity slider moved (opacity already holds its new value); by default a change of that control. */
    virtual void listOpacityChanged (juce::Component& slider) { controlChanged (&slider); }
    /** The row's blend list chose the item id (the blend style + 1); by default a change of that control. */
    virtual void listBlendStyleChosen ([[maybe_unused]] int id, juce::Component& list) { controlChanged (&list); }

    /** What a widget of the layer's panel is given as its listener or owner:
        it passes each report on to the hooks above. */
    LayerWidgetListener& getWidgetListener() noexcept { return widgetListener; }

    /** Layer timers are one-shot: the identifier is stopped. */
    virtual void timerCallback (int timerId) { stopTimer (timerId); }

    void startTimer (int timerId, int periodMs) { timers.startTimer (timerId, periodMs); }
    void stopTimer (int timerId) { timers.stopTimer (timerId); }
    bool isTimerRunning (int timerId) const { return timers.isTimerRunning (timerId); }

    /** As prepareImage, for workImage (the overlay pass). */
    void prepareWorkImage (RenderContext& context);

    //==============================================================================
    // Tool bar and tab controller view (kit interfaces).

    juce::Array<SxToolBarItem*> getTools() override
    {
        juce::Array<SxToolBarItem*> items;
        for (auto* tool : tools)
            items.add (tool);
        return items;
    }
    const juce::Array<SxTool*>& getCanvasTools() const noexcept { return tools; }

    void setCurrentTabIndex (int index) override { currentTabIndex = index; }

    /** The recorded tab, or getOrderNumber while none is recorded. */
    int getCurrentTabIndex() const { return currentTabIndex >= 0 ? currentTabIndex : getOrderNumber(); }

    //==============================================================================
    /** The component that receives the add-ons' controls, made on first use. */
    SxComponent* getAddonContainer();

    int getNumSubLayers() const noexcept { return subLayers.size(); }
    Layer* getSubLayer (int index) const noexcept { return subLayers[index]; }
    const juce::OwnedArray<Layer>& getSubLayers() const noexcept { return subLayers; }

    int getNumAddons() const noexcept { return addons.size(); }

    //==============================================================================
    float opacity = 1.0f;
    /** The opacity and visibility the render reads, copied by takeRenderSettings. */
    float renderOpacity = 1.0f;
    bool renderVisible = true;
    bool hasOpacitySliderFlag = false;
    /** Empty means the type name is shown. The layer row writes it directly. */
    juce::String name;

    SxTool* currentTool = nullptr;
    /** The listed tools, owned by the layer (ownedTools). */
    juce::Array<SxTool*> tools;
    juce::Array<AddonCallback*> addons;
    juce::OwnedArray<SxMainTabComponent> tabs;
    /** Further widgets updateControls refreshes; not owned. */
    juce::Array<SxUpdateComponent*> updatables;

    /** The layer's result, the overlay pass's result, and what a type keeps between renders. */
    SxRef<SxImageRgbaBytes> image, workImage, cacheImage;

    LayerCallback* layerCallback = nullptr;
    LayerManager* manager = nullptr;
    RenderContext renderContext;

    bool selected = false;
    bool visible = true;
    /** Set on the message thread (an invalidation) while a render thread may read and clear it. */
    std::atomic<bool> needsRenderFlag { true };
    /** The stack marks the layer dirty when something below it changes. */
    bool dependsOnBelow = true;
    bool subLayersShown = true;

    /** For a sub-layer, the layer that holds it. */
    Layer* parent = nullptr;

    /** The tab the page controller recorded, -1 until one is. */
    int currentTabIndex = -1;

protected:
    /** Layer types copy their settings struct into the one their render reads. */
    virtual void copySettingsForRender() {}
    /** Layer types write back into their settings what their last render resolved. */
    virtual void settleRenderedSettings() {}
    /** Whether the type's settings differ from the copy its render reads. */
    virtual bool settingsDifferFromCopy() const { return false; }

    std::unique_ptr<SxComponent> controlContainer;
    juce::OwnedArray<Layer> subLayers;

private:
    LayerWidgetListener widgetListener { *this };
    LayerTimers timers { *this };

    /** The add-ons handed over by adoptAddon, in the order handed over. */
    std::vector<std::unique_ptr<AddonCallback>> ownedAddons;

    /** The tools handed over by adoptTool, in the order handed over. */
    std::vector<std::unique_ptr<SxTool>> ownedTools;

    bool isOwnSubLayer (std::unique_ptr<Layer>& layer);
    void keepAddon (std::unique_ptr<AddonCallback> addon);
    void keepTool (std::unique_ptr<SxTool> tool);
    void removeOwnControls();
    static void prepareSized (SxRef<SxImageRgbaBytes>& target, const RenderContext& context);

    JUCE_DECLARE_WEAK_REFERENCEABLE (Layer)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Layer)
};

/** The text with every "class " removed, whatever its case. */
juce::String stripClassPrefix (const juce::String& typeName);
