#pragma once

#include "../LayerTestSupport.h"
#include "core/SxPixelHelpers.h"
#include "imaging/SxCompositing.h"
#include "layers/paint/CorvellaColorizeLayer.h"
#include "layers/paint/CorvellaPaintLayer.h"

namespace painttest
{
/** The owner of a stack: hands out the working image and counts undo points. */
struct WorkingImageCallback final : LayerCallback
{
    SxImageRgbaBytes* getWorkingImage() override { return working.get(); }
    SxImageRgbaBytes* getOriginalImage() override { return working.get(); }
    void repaintDocument() override {}
    void addUndoPoint (int, int) override { ++undoPoints; }
    void setActiveTool (SxTool* tool, bool) override { activeTools.push_back (tool); }

    SxRef<SxImageRgbaBytes> working;
    int undoPoints = 0;
    std::vector<SxTool*> activeTools;
};

/** The real paint and colourise layers with stand-ins for the others, in
    the application's order: the layer types of a paint test's stack. */
struct PaintPrototypes
{
    PaintPrototypes()
    {
        registry.add (std::make_unique<layertest::StandInLayer> ("CorvellaBaseEffect", "Background Effect", 0xff406080u, true));
        registry.add (std::make_unique<CorvellaPaintLayer>());
        registry.add (std::make_unique<CorvellaColorizeLayer>());
        registry.add (std::make_unique<layertest::StandInLayer> ("CorvellaAutoLayer", "Auto Paint", 0xff20c040u));
    }

    LayerTypeRegistry registry;
};

/** A stack over a photograph whose layers get the working-image callback. */
struct PaintStack
{
    /** The layer types must outlive the stack. */
    explicit PaintStack (SxRef<SxImageRgbaBytes> photo, const LayerTypeRegistry& layerTypes = layertest::standInLayerTypes(),
                         LayerShell* shell = nullptr)
        : stack (photo.get(), layerTypes, shell)
    {
        host.working = std::move (photo);
    }

    template <class LayerType = CorvellaPaintLayer>
    LayerType* add()
    {
        auto layer = std::make_unique<LayerType>();
        auto* raw = layer.get();
        raw->layerCallback = &host;
        stack.manager.addLayerOnTop (std::move (layer));
        return raw;
    }

    /** A whole render of the stack, as the shell's render thread makes it. */
    SxRef<SxImageRgbaBytes> render() { return stack.manager.render (nullptr, false, true); }

    void save (SxPropertySet& document) { stack.manager.saveDocument (document, nullptr); }
    void restore (const SxPropertySet& document) { stack.manager.restoreDocument (document, &host, nullptr); }

    WorkingImageCallback host;
    layertest::Stack stack;
};

/** Left half green, right half blue: a colour selection of green keeps strokes to the left. */
inline SxRef<SxImageRgbaBytes> makeTwoColourPhoto (int width, int height)
{
    auto photo = makeSxRef<SxImageRgbaBytes> (width, height);
    fill (*photo, makeSxColour (255, 0, 0, 255));
    fillRect (*photo, SxRectF (0.0f, 0.0f, (float) width / 2.0f - 1.0f, (float) height - 1.0f), makeSxColour (255, 0, 200, 0));
    return photo;
}

/** A recorded drag through the add-on, as the line tool reports it. */
inline void drag (CorvellaBrushPointListAddon& addon, SxTool* tool, std::initializer_list<juce::Point<float>> points)
{
    for (auto p : points)
        addon.brushMoved (tool, p, p, nullptr, 0);
    addon.brushReleased (tool, {});
}
} // namespace painttest
