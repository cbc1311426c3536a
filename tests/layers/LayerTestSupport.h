#pragma once

#include "StandInLayers.h"
#include "layers/stack/AddonCallback.h"
#include "layers/stack/LayerCallbacks.h"
#include "layers/stack/LayerShell.h"
#include "layers/stack/StaticImageLayer.h"

#include <functional>
#include <optional>
#include <vector>

namespace layertest
{
/** FNV-1a over the pixel bytes: a short name for a whole picture. */
inline juce::uint64 hashOf (const SxImageRgbaBytes& image)
{
    juce::uint64 h = 1469598103934665603ull;
    for (int y = 0; y < image.height; ++y)
    {
        const auto* row = image.getLine (y);
        for (int i = 0; i < 4 * image.width; ++i)
            h = (h ^ row[i]) * 1099511628211ull;
    }
    return h;
}

/** The shell as the layers see it, recording what they ask; handed to the stack under test. */
class FakeLayerShell final : public LayerShell
{
public:
    int getMaxLayerCount() const override { return maxLayerCount; }
    bool showsRenderIndicator() const override { return indicator; }
    void renderRegion (const SxRectF* box, bool) override { regions.push_back (box != nullptr ? std::optional<SxRectF> (*box) : std::nullopt); }
    juce::Component* getControlContainer() override { return &controlContainer; }
    void setActiveTool (SxTool* tool, bool) override { activeTools.push_back (tool); }
    void forgetTool (SxTool* tool) override { forgottenTools.push_back (tool); }
    bool isHostMode (int) const override { return false; }
    void suppressRenderIndicatorOnce() override { ++quietRenders; }

    int maxLayerCount = 10;
    int quietRenders = 0;
    bool indicator = false;
    std::vector<std::optional<SxRectF>> regions;
    std::vector<SxTool*> activeTools, forgottenTools;
    juce::Component controlContainer;
};

/** The manager's owner, recording its render requests. */
class RecordingManagerCallback final : public LayerManagerCallback
{
public:
    struct Request { bool indicator; std::optional<SxRectF> box; };

    void requestRender (bool showIndicator, const SxRectF* box) override
    {
        requests.push_back ({ showIndicator, box != nullptr ? std::optional<SxRectF> (*box) : std::nullopt });
    }
    void requestAutoRender (bool showIndicator, const SxRectF* box) override { requestRender (showIndicator, box); }
    float getImageScale() override { return scale; }
    void selectionChanged() override { ++selectionChanges; }

    std::vector<Request> requests;
    float scale = 1.0f;
    int selectionChanges = 0;
};

/** The layers' owner, recording undo points. */
class RecordingLayerCallback final : public LayerCallback
{
public:
    SxImageRgbaBytes* getWorkingImage() override { return nullptr; }
    SxImageRgbaBytes* getOriginalImage() override { return nullptr; }
    void repaintDocument() override {}
    void addUndoPoint (int, int) override { ++undoPoints; }
    void setActiveTool (SxTool*, bool) override {}

    int undoPoints = 0;
};

/** An add-on that writes one key and logs each call into a shared log. */
class RecordingAddon final : public AddonCallback
{
public:
    RecordingAddon (Layer* owner, juce::String tagToUse, juce::StringArray& logToUse)
        : AddonCallback (owner), tag (std::move (tagToUse)), log (logToUse)
    {
    }

    bool controlChanged (juce::Component*) override { log.add (tag + ":changed"); return false; }
    void createControls (Layer*) override { log.add (tag + ":create"); }
    void loadFromPropertySet (SxPropertySet& set, const LayerSaveOptions*) override
    {
        log.add (tag + ":load:" + set.getValue (tag, "-"));
    }
    void saveToPropertySet (SxPropertySet& set, const LayerSaveOptions*) override
    {
        log.add (tag + ":save:" + juce::String (set.getAllProperties().size()));
        setStringProperty (set, tag, "value of " + tag);
    }
    void sourceImageChanged (SxImageRgbaBytes*, bool) override { log.add (tag + ":source"); }
    void removeControls() override { log.add (tag + ":remove"); }
    void documentResized (SxImageRgbaBytes*, SxImageRgbaBytes*) override { log.add (tag + ":resized"); }
    void revertDocumentResize (SxImageRgbaBytes*, SxImageRgbaBytes*) override { log.add (tag + ":reverted"); }
    void updateControls() override { log.add (tag + ":update"); }

    ~RecordingAddon() override
    {
        if (onDelete != nullptr)
            onDelete();
    }

    juce::String tag;
    juce::StringArray& log;
    /** Called from the destructor, when set. */
    std::function<void()> onDelete;
};

/** A photograph with a gradient, so that copies and pass-throughs can be told apart. */
inline SxRef<SxImageRgbaBytes> makePhotograph (int width, int height)
{
    auto photo = makeSxRef<SxImageRgbaBytes> (width, height);

    for (int y = 0; y < height; ++y)
    {
        auto* row = photo->getLineWords (y);
        for (int x = 0; x < width; ++x)
            row[x] = 0xffu | ((juce::uint32) (x * 255 / juce::jmax (1, width - 1)) << 8)
                     | ((juce::uint32) (y * 255 / juce::jmax (1, height - 1)) << 16) | (0x80u << 24);
    }

    return photo;
}

/** The class names of the stack, bottom first. */
inline juce::StringArray classNamesOf (const LayerManager& manager)
{
    juce::StringArray names;
    for (auto* layer : manager.getLayers())
        names.add (layer->getClassName());
    return names;
}

/** Gives parent a new stand-in sub-layer of that class and returns it. */
inline StandInLayer* addSubLayer (Layer& parent, const juce::String& className)
{
    auto owned = makeStandIn (className);
    auto* sub = owned.get();
    sub->parent = &parent;
    parent.addSubLayer (std::move (owned));
    return sub;
}

/** A layer of type L alone in a stack of its own, which hands it the shell:
    a layer reaches its shell only through the stack it is in. */
template <class L>
struct ShellHeld
{
    explicit ShellHeld (LayerShell& shell) : stack (&shell)
    {
        auto made = std::make_unique<L>();
        layer = made.get();
        stack.addLayerOnTop (std::move (made));
    }

    LayerManager stack;
    L* layer = nullptr;
};

/** A manager with its callback, its shell (when given) and a base layer showing photo (when given). */
struct Stack
{
    explicit Stack (SxImageRgbaBytes* photo = nullptr, LayerShell* shell = nullptr) : Stack (photo, standInLayerTypes(), shell) {}

    /** The same over the given layer types (the registry must outlive the stack). */
    Stack (SxImageRgbaBytes* photo, const LayerTypeRegistry& layerTypes, LayerShell* shell = nullptr) : manager (layerTypes, shell)
    {
        manager.callback = &callback;
        auto base = std::make_unique<StaticImageLayer>();
        base->setPhotograph (photo);
        baseLayer = base.get();
        manager.addLayerOnTop (std::move (base));
    }

    /** Adds a stand-in of that class on top and returns it. */
    StandInLayer* add (const juce::String& className)
    {
        auto layer = makeStandIn (className);
        auto* raw = layer.get();
        layer->layerCallback = &layerCallback;
        manager.addLayerOnTop (std::move (layer));
        return raw;
    }

    RecordingManagerCallback callback;
    RecordingLayerCallback layerCallback;
    LayerManager manager;
    StaticImageLayer* baseLayer = nullptr;
};
} // namespace layertest
