#pragma once

#include "core/SxPropertySet.h"
#include "layers/stack/LayerCallbacks.h"
#include "layers/stack/LayerSaveOptions.h"
#include "layers/stack/RenderContext.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class Layer;
class LayerShell;
class LayerTypeRegistry;

/** The layer stack of one document: index 0 holds the base image layer, the
    user's layers follow bottom to top. The manager owns its layers, keeps the
    background effect directly above the photograph, marks layers dirty when
    something below them changes, forwards render requests to its owner,
    renders the stack and stores it as a document or a style.

    Threads: stack changes, selection and invalidation run on the message
    thread; render may run on a render thread. Every structural change
    (insert, detach, reorder, delete, remove-all, replace, restore) first calls
    the structural gate the owner installs, which waits until the owner's render
    thread has finished: one place keeps list, drag, undo and styles from
    changing a stack that is being rendered. The manager takes no lock.

    Names used elsewhere for the same operations: removeLayer is
    replaceFirstUserLayer; render's copy flag is takeResult; a keep-base flag
    of removeAllLayers is the negation of includeBase.
*/
class LayerManager
{
public:
    /** A stack that makes no layers from stored class names (it only renders
        the layers it is given). shell: the application's services for this
        stack (not owned; it must outlive the stack); null makes a stack
        without an application. */
    explicit LayerManager (LayerShell* shell = nullptr);
    /** A stack that restores documents and styles with the registry's layer
        types; the registry must outlive it. */
    explicit LayerManager (const LayerTypeRegistry& types, LayerShell* shell = nullptr);
    virtual ~LayerManager();

    /** The shell this stack was given, or null. */
    LayerShell* getShell() const noexcept { return shell; }
    /** Gives the stack its shell (not owned); null leaves it without one. */
    void setShell (LayerShell* newShell) noexcept { shell = newShell; }

    //==============================================================================
    virtual void resetAll();
    virtual void randomizeAll();
    virtual void documentResized (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage);
    virtual void revertDocumentResize (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage);

    /** Appends at the top when nothing is selected, else directly above the
        selected layer (or above its parent for a selected sub-layer). */
    virtual void addLayer (std::unique_ptr<Layer> layer);

    virtual juce::Array<Layer*> getLayers() const;

    /** The layer's index, or getNumLayers() when absent; 0 for null. */
    virtual int findLayer (const Layer* layer) const;

    /** Selects the layer (or sub-layer), the others deselected when asked; then tells the callback. */
    virtual void selectLayer (Layer* layer, bool deselectOthers);

    /** false: deselects the layer; true: deselects every other top-level layer (not the layer itself). */
    virtual void setLayerSelected (Layer* layer, bool flag);

    /** The first selected layer or sub-layer, bottom first (a layer before its sub-layers); null when none. */
    virtual Layer* getSelectedLayer() const;

    /** The index of the lowest selected top-level layer; 0 when none. */
    virtual int getSelectedIndex() const;

    /** Every selected top-level layer, bottom first. */
    virtual juce::Array<Layer*> getSelectedLayers() const;

    /** The lowest background effect from index 1 on, or null. */
    virtual Layer* getBackgroundEffect() const;

    /** Moves the lowest background effect to index 1, keeping the others' order. */
    virtual void keepBackgroundEffectFirst();

    /** Whether any layer above the layer (above its parent, for a sub-layer) is visible. */
    virtual bool hasVisibleLayerAbove (Layer* layer);

    virtual void markAllNeedRender();

    /** Marks the layer and every layer above it that depends on those below; with request, asks for a render. */
    virtual void invalidateFrom (Layer* layer, bool request);

    /** Marks the dependent layers above; true when any layer above needs a render. */
    virtual bool invalidateAbove (Layer* layer, bool request);

    /** Asks the callback for a threaded render of the box (null: whole image), with the indicator. */
    virtual void requestRender (const SxRectF* box);

    /** The next render starts from a copy of this context instead of a fresh one. */
    virtual void setPendingRenderContext (const RenderContext& context);

    /** Renders the stack for the box (null: the whole image).

        Without takeResult the image still belongs to a layer (held here by an
        extra reference); while the stack's size is unchanged, a later region
        render writes into the same image object. With takeResult the caller
        gets an image no layer keeps: a copy where the result is the base
        photograph or an overlay pass's image, else the top layer's own image,
        which that layer then forgets (it renders again next time).

        Null when the stack is empty or the base layer holds no photograph.
        Allocates nothing when no layer is dirty and no size changed. */
    virtual SxRef<SxImageRgbaBytes> render (const SxRectF* box, bool flag, bool takeResult);

    /** A brush move changed this layer inside box and nothing else: the next render of
        exactly that box starts at this layer, on the unchanged results of the layers
        below (Layer::getUnchangedResult), instead of compositing each of them again.
        Any other render, or a layer below that cannot vouch for its result, renders
        the whole stack as before. The note is used once; safe from any thread. */
    void noteOnlyLayerChangedIn (const Layer* layer, const SxRectF& box);

    //==============================================================================
    /** The brush settings of this stack's layers, read and written on the message
        thread: the document's once installed, else the stack's own (a private
        stack such as a style preview's never touches the document's). */
    BrushSettings& getBrushSettings() noexcept { return *brushSettings; }
    /** Installs the document's brush settings, which outlive the stack; not owned. */
    void useBrushSettings (BrushSettings& settings) noexcept { brushSettings = &settings; }
    /** The next render works from this copy of the brush settings. A render on
        another thread is given the copy its requester took on the message thread;
        a render without one copies the settings as it starts. */
    void setRenderBrush (const BrushSettings& copy) { renderBrush = copy; }

    /** Every layer copies the settings its render reads (Layer::takeRenderSettings)
        for the next render. The requester of a render on another thread calls it on
        the message thread, while no render of this stack runs, so that widgets may
        change the settings while that render runs; a render for which nobody took
        them copies them itself as it starts (a render on the thread that owns the
        settings), and hands back what it resolved as it ends. */
    void takeRenderSettings();
    /** The next render reads the copies the last one read (a worker that renders
        twice for one request); its thread is the one that renders the stack. */
    void reuseRenderSettings() noexcept { renderSettingsTaken = true; }
    /** Once a render on another thread has finished (message thread): every layer
        hands back what it resolved from its copy (Layer::settleRenderSettings). */
    void settleRenderSettings();

    //==============================================================================
    /** Sets the layer's manager and appends it at the top. */
    void addLayerOnTop (std::unique_ptr<Layer> layer);

    /** Inserts directly above the layer at index (at index + 1). */
    void insertLayerAt (std::unique_ptr<Layer> layer, int index);

    /** Inserts directly below other; when other is not in the stack the layer is
        not inserted and is handed back to the caller. */
    std::unique_ptr<Layer> insertLayerBelow (std::unique_ptr<Layer> layer, Layer* other);

    /** Takes (or, with deleteOld, deletes) the layer at index 1, then appends the
        given layer on top, dirty. Returns the old layer when not deleted. The stack
        owns the given layer from then on, unless its caller lends it (the main
        component lends its prototypes and releases them when they come back). */
    std::unique_ptr<Layer> replaceFirstUserLayer (Layer* layer, bool deleteOld);

    /** Deletes the layer (removing its controls first) and marks the dependent layers that were above it. */
    void deleteLayer (Layer* layer);

    /** Puts layer in old's place and deletes old (insertLayerBelow, then
        deleteLayer): the layers around it keep their order. When old is not in
        the stack nothing changes and the layer is handed back. */
    std::unique_ptr<Layer> replaceLayer (std::unique_ptr<Layer> layer, Layer* old);

    /** Takes the layer out of the stack and hands it to the caller, no longer
        pointing at this manager; null when absent. */
    std::unique_ptr<Layer> detachLayer (Layer* layer);

    /** Empties the stack (includeBase) or keeps only the base layer; without
        deleteThem the removed layers are handed to the caller, bottom first. */
    std::vector<std::unique_ptr<Layer>> removeAllLayers (bool includeBase, bool deleteThem);

    /** The layer at index 1, or null. */
    Layer* getFirstUserLayer() const;

    int getNumLayers() const noexcept { return (int) layers.size(); }
    Layer* getLayer (int index) const noexcept;

    //==============================================================================
    // Document and style forms.

    /** Writes the whole stack; false (the set partly written) when a layer's
        settings have no XML form. */
    bool saveDocument (SxPropertySet& set, const LayerSaveOptions* options);

    /** Rebuilds the stack from a document, or reloads one layer in place for an
        undo snapshot of an unchanged stack. Loads what it can of a damaged set. */
    void restoreDocument (const SxPropertySet& set, LayerCallback* layerCallback, const LayerSaveOptions* options);

    /** Writes the selected layers as a style; false when a layer's settings have no XML form. */
    bool saveToPreset (SxPropertySet& set);

    /** Appends the style's layers and selects the top; false (nothing changed)
        when they would exceed the shell's layer limit. */
    bool restoreFromPreset (const SxPropertySet& set, LayerCallback* layerCallback);

    //==============================================================================
    /** A new layer of the registry's type of that class name, or null (also
        without a registry). It has no manager and no layer callback yet. */
    std::unique_ptr<Layer> createLayerByClassName (const juce::String& name) const;

    /** The layer types given at construction, or null. */
    const LayerTypeRegistry* getLayerTypes() const { return layerTypes; }

    //==============================================================================
    /** Called before every structural change; waits for the owner's render thread. */
    std::function<void()> structuralGate;

    /** A memory-saving render frees the images of lower layers as it goes. */
    bool freeIntermediateImages = false;

    /** The owner; set before the first render. Not owned. */
    LayerManagerCallback* callback = nullptr;

private:
    void passGate();
    void adopt (std::unique_ptr<Layer> layer, int index);
    std::unique_ptr<Layer> takeAt (int index);
    /** Clears the manager of a layer handed to a caller. */
    std::unique_ptr<Layer> handOut (std::unique_ptr<Layer> layer);
    void markDependentsFrom (int lowestIndex);
    std::unique_ptr<Layer> createStoredLayer (const juce::String& className, LayerCallback* layerCallback);
    void readSubLayers (Layer& layer, const SxPropertySet& set, const juce::String& index,
                        LayerCallback* layerCallback, const LayerSaveOptions* options);
    /** Creates the stored layers first..last in turn (stopping at the first
        missing class name), has load read each one's settings, and appends it. */
    void appendStoredLayers (const SxPropertySet& set, int first, int last, LayerCallback* layerCallback,
                             const std::function<void (Layer&, const juce::String&)>& load);
    bool writeLayer (SxPropertySet& set, Layer& layer, const juce::String& index, const LayerSaveOptions* options);
    bool reloadInPlace (const SxPropertySet& set, int count, const LayerSaveOptions* options);

    /** The index of the noted layer when the box is the noted one and every layer
        below can give its unchanged result; 0 otherwise. Takes the note. */
    int takeFirstChangedLayer (const SxRectF* box);

    LayerShell* shell = nullptr;
    const LayerTypeRegistry* layerTypes = nullptr;
    std::unique_ptr<RenderContext> pendingContext;
    BrushSettings ownBrushSettings;
    BrushSettings* brushSettings = &ownBrushSettings;
    std::optional<BrushSettings> renderBrush;
    bool renderSettingsTaken = false;
    std::vector<std::unique_ptr<Layer>> layers;

    std::mutex changeNoteLock;
    const Layer* changedLayer = nullptr;
    SxRectF changedBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerManager)
};
