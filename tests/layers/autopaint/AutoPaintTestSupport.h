#pragma once

#include "../LayerTestSupport.h"
#include "layers/autopaint/CorvellaAutoLayer.h"

namespace autopainttest
{
/** The layers' owner with a working image of a chosen size, counting undo points. */
class WorkingImageCallback final : public LayerCallback
{
public:
    explicit WorkingImageCallback (int width = 0, int height = 0) { setSize (width, height); }

    void setSize (int width, int height)
    {
        working = width > 0 && height > 0 ? layertest::makePhotograph (width, height) : SxRef<SxImageRgbaBytes>();
    }

    SxImageRgbaBytes* getWorkingImage() override { return working.get(); }
    SxImageRgbaBytes* getOriginalImage() override { return working.get(); }
    void repaintDocument() override {}
    void addUndoPoint (int, int) override { ++undoPoints; }
    void setActiveTool (SxTool*, bool) override {}

    SxRef<SxImageRgbaBytes> working;
    int undoPoints = 0;
};

/** A photograph with texture and strong colours, so blur, saturation and blends all show. */
inline SxRef<SxImageRgbaBytes> makeColourfulPhoto (int width, int height)
{
    auto photo = makeSxRef<SxImageRgbaBytes> (width, height);

    for (int y = 0; y < height; ++y)
    {
        auto* row = photo->getLine (y);
        for (int x = 0; x < width; ++x)
        {
            auto* p = row + 4 * x; // alpha, red, green, blue
            p[0] = 255;
            p[1] = (juce::uint8) ((x * 7 + y * 3) & 0xff);
            p[2] = (juce::uint8) ((x * x / 5 + y * 11) & 0xff);
            p[3] = (juce::uint8) (((x ^ y) * 13) & 0xff);
        }
    }

    return photo;
}

/** A stack of photograph and one auto-paint layer, with a working image of the photograph's size. */
struct AutoStack
{
    explicit AutoStack (int width = 64, int height = 48, const LayerTypeRegistry& layerTypes = layertest::standInLayerTypes())
        : photo (makeColourfulPhoto (width, height)), callback (width, height), stack (photo.get(), layerTypes, &shell)
    {
        auto owned = std::make_unique<CorvellaAutoLayer>();
        layer = owned.get();
        layer->layerCallback = &callback;
        stack.manager.addLayerOnTop (std::move (owned));
    }

    SxRef<SxImageRgbaBytes> renderAll() { return stack.manager.render (nullptr, false, true); }

    layertest::FakeLayerShell shell;
    SxRef<SxImageRgbaBytes> photo;
    WorkingImageCallback callback;
    layertest::Stack stack;
    CorvellaAutoLayer* layer = nullptr;
};
} // namespace autopainttest
