#pragma once

// The six-layer stack of the real brush layers that the stack tests pin and the
// benchmarks time: a photograph, the background effect, an auto-paint layer
// with strokes and a detail ellipse, a colourise layer, a paint layer in Tone
// and one in Multiply, each paint-type layer holding strokes across the picture.
#include "core/SxPixelHelpers.h"
#include "layers/autopaint/BrushPointListAddonEffectUI.h"
#include "layers/autopaint/CorvellaAutoLayer.h"
#include "layers/autopaint/EllipseAddon.h"
#include "layers/effects/CorvellaBaseEffect.h"
#include "layers/paint/CorvellaColorizeLayer.h"
#include "layers/paint/CorvellaPaintLayer.h"
#include "layers/paint/PaintBlend.h"
#include "layers/stack/LayerCallbacks.h"
#include "layers/stack/LayerManager.h"
#include "layers/stack/LayerShell.h"
#include "layers/stack/StaticImageLayer.h"
#include "workspace/view/GenericAppDocument.h"

#include <cmath>
#include <memory>
#include <vector>

namespace brushstack
{
/** A random colour and an opacity of 0.6 to 1, drawn in that order. */
inline void giveRandomLook (SxCorvellaStroke& stroke, juce::Random& random)
{
    stroke.mColor = makeSxColour (255, (juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256),
                                  (juce::uint8) random.nextInt (256));
    stroke.mOpacity = 0.6f + 0.4f * random.nextFloat();
}

/** Strokes wandering across the picture in random colours and opacities;
    every seventh one erases. */
inline std::vector<SxCorvellaStroke> wanderingStrokes (int count, int points, int width, int height, float diameter, int seed)
{
    juce::Random random (seed);
    std::vector<SxCorvellaStroke> strokes;
    for (int i = 0; i < count; ++i)
    {
        SxCorvellaStroke stroke;
        float x = random.nextFloat() * (float) width, y = random.nextFloat() * (float) height;
        float angle = random.nextFloat() * 6.28f;
        for (int j = 0; j < points; ++j)
        {
            angle += (random.nextFloat() - 0.5f) * 0.4f;
            x = juce::jlimit (0.0f, (float) width - 1.0f, x + diameter / 5.0f * std::cos (angle));
            y = juce::jlimit (0.0f, (float) height - 1.0f, y + diameter / 5.0f * std::sin (angle));
            stroke.mLine.add ({ x, y });
            stroke.brushDiameterList.add (diameter);
        }
        stroke.mDiameter = diameter;
        giveRandomLook (stroke, random);
        stroke.strokeStyle = i % 7 == 6 ? 1 : 0;
        strokes.push_back (std::move (stroke));
    }
    return strokes;
}

/** What the layers ask of the application, answered quietly: no layer limit,
    no indicator, no tools, no host. Handed to the stacks that ask for it. */
struct QuietShell : LayerShell, LayerCallback
{
    int getMaxLayerCount() const override { return -1; }
    bool showsRenderIndicator() const override { return false; }
    juce::Component* getControlContainer() override { return nullptr; }
    void setActiveTool (SxTool*, bool) override {}
    void forgetTool (SxTool*) override {}
    bool isHostMode (int) const override { return false; }
    void repaintDocument() override {}
    void addUndoPoint (int, int) override {}
};

/** The main component's part in a brush move: the touched box renders through
    the stack at once; the last result is kept. */
struct RenderingShell final : QuietShell
{
    void renderRegion (const SxRectF* box, bool) override { last = manager->render (box, false, false); }
    SxImageRgbaBytes* getWorkingImage() override { return photo.get(); }
    SxImageRgbaBytes* getOriginalImage() override { return photo.get(); }

    LayerManager* manager = nullptr;
    SxRef<SxImageRgbaBytes> photo, last;
};

/** The main component's part in a brush move, as in the application: the touched
    box renders through the stack and the view copies it to its screen image. */
struct ViewShell final : QuietShell
{
    void renderRegion (const SxRectF* box, bool flag) override
    {
        last = manager->render (box, flag, false);
        if (last == nullptr || box == nullptr)
            return;
        if (view.getImage() != last.get())
            view.setImage (last.get());
        view.repaintImageRegion (*box);
    }
    SxImageRgbaBytes* getWorkingImage() override { return photo; }
    SxImageRgbaBytes* getOriginalImage() override { return photo; }

    LayerManager* manager = nullptr;
    SxImageRgbaBytes* photo = nullptr;
    SxRef<SxImageRgbaBytes> last;
    GenericAppDocument view;
};

/** A fixed image scale for the layers' pixel settings. */
struct FixedScale final : LayerManagerCallback
{
    explicit FixedScale (float s) : scale (s) {}
    void requestRender (bool, const SxRectF*) override {}
    void requestAutoRender (bool, const SxRectF*) override {}
    float getImageScale() override { return scale; }

    float scale;
};

/** How many strokes of how many points each layer holds, and how wide. */
struct StrokeSetup
{
    int autoCount, autoPoints;
    float autoDiameter;
    int autoSeed;
    int paintCount, paintPoints;
    float paintDiameter;
};

struct StackLayers
{
    CorvellaBaseEffect* effect = nullptr;
    CorvellaAutoLayer* autoPaint = nullptr;
    CorvellaPaintLayer* top = nullptr; // the Multiply paint layer
};

/** Builds the stack on the shell's photograph into manager (which the shell renders). */
inline StackLayers buildStack (LayerManager& manager, RenderingShell& shell, const StrokeSetup& setup)
{
    const int width = shell.photo->width, height = shell.photo->height;
    shell.manager = &manager;
    manager.setShell (&shell);
    StackLayers layers;

    auto base = std::make_unique<StaticImageLayer>();
    base->setPhotograph (shell.photo.get());
    manager.addLayerOnTop (std::move (base));

    layers.effect = new CorvellaBaseEffect();
    layers.effect->layerCallback = &shell;
    manager.addLayerOnTop (std::unique_ptr<Layer> (layers.effect));

    auto* autoPaint = layers.autoPaint = new CorvellaAutoLayer();
    autoPaint->layerCallback = &shell;
    autoPaint->settings.softness = 0.25f;
    autoPaint->settings.saturation = 0.3f;
    autoPaint->settings.hueShift = 0.1f;
    for (const auto& stroke : wanderingStrokes (setup.autoCount, setup.autoPoints, width, height, setup.autoDiameter, setup.autoSeed))
    {
        SxStroke s (SxPointList (stroke.mLine), stroke.strokeStyle, 1.0f);
        s.mDiameter = stroke.mDiameter;
        autoPaint->getBrushAddon().strokes.add (s);
    }
    autoPaint->getEllipseAddon().getEllipses().push_back (EllipseAddon::makeDefaultEllipse (width, height, true));
    manager.addLayerOnTop (std::unique_ptr<Layer> (autoPaint));

    int seed = 1;
    for (int style : { (int) PaintBlendMode::tint, (int) PaintBlendMode::tone, (int) PaintBlendMode::multiply })
    {
        auto* layer = style == (int) PaintBlendMode::tint ? new CorvellaColorizeLayer() : new CorvellaPaintLayer();
        layer->layerCallback = &shell;
        layer->settings.brushStyle = style;
        layer->getAddon()->strokes = wanderingStrokes (setup.paintCount, setup.paintPoints, width, height, setup.paintDiameter, seed++);
        if (style == (int) PaintBlendMode::tint)
            for (auto& stroke : layer->getAddon()->strokes)
                stroke.strokeStyle = stroke.strokeStyle == 1 ? 1 : 2;
        layer->strokesDirty = true;
        manager.addLayerOnTop (std::unique_ptr<Layer> (layer));
        layers.top = layer;
    }
    return layers;
}
} // namespace brushstack
