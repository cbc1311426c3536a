#include "BenchPictures.h"

#include "imaging/SxRandom.h"
#include "layers/autopaint/CorvellaAutoLayer.h"
#include "layers/autopaint/BrushPointListAddonEffectUI.h"
#include "layers/autopaint/EllipseAddon.h"
#include "layers/stack/LayerCallbacks.h"
#include "layers/stack/LayerManager.h"
#include "layers/stack/StaticImageLayer.h"

#include <benchmark/benchmark.h>

// The auto-paint layer over a photograph-like picture (sky, edges, texture and
// grain): a change of one of its sliders marks it dirty and the whole working
// image renders through the stack (blur, mix, hue shift, saturation, alpha,
// brush mask, blend and composite). Sizes: the 1350 x 900 working image (target
// median <= 50 ms) and a 6000 x 4000 (24 MP) photograph as an output render
// works on. The layer holds 20 brush strokes and one detail ellipse; its
// settings are fixed (softness 0.25, saturation 0.3, hue shift 0.1) instead of
// the random ones of a new layer. No other library renders this layer, so
// there is no peer.
namespace
{
SxRef<SxImageRgbaBytes> makePhoto (int width, int height)
{
    auto photo = makeSxRef<SxImageRgbaBytes> (width, height);

    for (int y = 0; y < height; ++y)
    {
        auto* row = photo->getLine (y);
        for (int x = 0; x < width; ++x)
        {
            const auto rgb = benchpictures::photoLikePixel (x, y, width, height);
            row[4 * x] = 255;
            row[4 * x + 1] = rgb[0];
            row[4 * x + 2] = rgb[1];
            row[4 * x + 3] = rgb[2];
        }
    }

    return photo;
}

class ImageScale final : public LayerManagerCallback
{
public:
    explicit ImageScale (float s) : scale (s) {}
    void requestRender (bool, const SxRectF*) override {}
    void requestAutoRender (bool, const SxRectF*) override {}
    float getImageScale() override { return scale; }
    float scale;
};

class Working final : public LayerCallback
{
public:
    explicit Working (SxImageRgbaBytes* p) : photo (p) {}
    SxImageRgbaBytes* getWorkingImage() override { return photo; }
    SxImageRgbaBytes* getOriginalImage() override { return photo; }
    void repaintDocument() override {}
    void addUndoPoint (int, int) override {}
    void setActiveTool (SxTool*, bool) override {}
    SxImageRgbaBytes* photo;
};

struct AutoPaintStack
{
    AutoPaintStack (int width, int height)
        : photo (makePhoto (width, height)), scale ((float) std::max (width, height) / 1024.0f), working (photo.get())
    {
        manager.callback = &scale;
        auto base = std::make_unique<StaticImageLayer>();
        base->setPhotograph (photo.get());
        manager.addLayerOnTop (std::move (base));

        seedSharedRandom (7);
        auto owned = std::make_unique<CorvellaAutoLayer>();
        layer = owned.get();
        layer->layerCallback = &working;
        layer->settings.softness = 0.25f;
        layer->settings.saturation = 0.3f;
        layer->settings.hueShift = 0.1f;

        // Strokes across the picture in working-image pixels, sized for its scale.
        const float s = scale.scale;
        for (int i = 0; i < 20; ++i)
        {
            SxPointList line;
            const float y = (float) height * (0.05f + 0.045f * (float) i);
            for (int k = 0; k < 40; ++k)
                line.add ({ (float) width * (0.1f + 0.02f * (float) k), y + 20.0f * s * std::sin ((float) k * 0.4f) });
            SxStroke stroke (std::move (line), 0, 1.0f);
            stroke.mDiameter = 60.0f * s;
            stroke.strokeStyle = i % 2;
            layer->getBrushAddon().strokes.add (stroke);
        }

        layer->getEllipseAddon().getEllipses().push_back (EllipseAddon::makeDefaultEllipse (width, height, true));
        manager.addLayerOnTop (std::move (owned));
    }

    /** A slider of the layer changed: it is dirty and the whole image renders. */
    void renderAfterChange()
    {
        manager.invalidateFrom (layer, false);
        benchmark::DoNotOptimize (manager.render (nullptr, false, false));
    }

    SxRef<SxImageRgbaBytes> photo;
    ImageScale scale;
    Working working;
    LayerManager manager;
    CorvellaAutoLayer* layer = nullptr;
};
} // namespace

static void BM_AutoPaintSliderChange (benchmark::State& state)
{
    AutoPaintStack stack ((int) state.range (0), (int) state.range (1));
    stack.renderAfterChange(); // untimed: images and masks are made, pages touched

    for (auto _ : state)
        stack.renderAfterChange();
}
// Wall time, and the CPU time of all the render's threads together (which a
// loaded machine does not inflate).
BENCHMARK (BM_AutoPaintSliderChange)->Args ({ 1350, 900 })->Args ({ 6000, 4000 })
    ->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true)->UseRealTime()->MeasureProcessCPUTime();

// The cached path: a region render as a brush dab below the layer asks for it
// (the effect image is reused; the box is recomposited).
static void BM_AutoPaintRegionRender (benchmark::State& state)
{
    const int width = (int) state.range (0), height = (int) state.range (1);
    AutoPaintStack stack (width, height);
    stack.renderAfterChange();
    constexpr int side = 256;
    float x = 0.0f;
    const float y = (float) (height / 2 - side / 2);

    for (auto _ : state)
    {
        const SxRectF box (x, y, x + side - 1, y + side - 1);
        x = x + 7.0f > (float) (width - side) ? 0.0f : x + 7.0f;
        benchmark::DoNotOptimize (stack.manager.render (&box, false, false));
    }
}
BENCHMARK (BM_AutoPaintRegionRender)->Args ({ 1350, 900 })->Args ({ 6000, 4000 })
    ->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly (true);
