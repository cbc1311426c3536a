// The renders the speed work touches, pinned byte for byte: a six-layer stack
// of the real layers (photograph, background effect, auto-paint, colourise,
// paint in Tone, paint in Multiply) rendered whole, after a slider change of the
// auto-paint layer and of the background effect, and after brush moves on the
// top layer. Every render gives the same bytes on 1, 2 and 4 processors, and the
// bytes the plain loops gave before any of them was made faster.
#include "LayerTestSupport.h"
#include "core/ContentContainer.h"
#include "core/PlatformQueries.h"
#include "core/SxPixelHelpers.h"
#include "imaging/SxRandom.h"
#include "layers/autopaint/BrushPointListAddonEffectUI.h"
#include "layers/autopaint/CorvellaAutoLayer.h"
#include "layers/autopaint/EllipseAddon.h"
#include "layers/effects/CorvellaBaseEffect.h"
#include "layers/paint/CorvellaColorizeLayer.h"
#include "layers/paint/CorvellaPaintLayer.h"
#include "layers/paint/PaintBlend.h"
#include "layers/stack/LayerShell.h"
#include "workspace/tools/SxBrushLineTool.h"

#include <gtest/gtest.h>

namespace
{
using layertest::hashOf;

SxRef<SxImageRgbaBytes> makePhoto (int width, int height)
{
    auto photo = makeSxRef<SxImageRgbaBytes> (width, height);
    juce::Random noise (3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int n = noise.nextInt (24);
            const int edge = x > width / 3 && y > height / 2 ? 90 : 0;
            photo->getLineWords (y)[x] = makeSxColour (255, (juce::uint8) std::min (255, x * 200 / width + n),
                                                       (juce::uint8) std::min (255, y * 180 / height + n + edge / 2),
                                                       (juce::uint8) std::min (255, 60 + edge + n));
        }
    return photo;
}

std::vector<SxCorvellaStroke> makeStrokes (int count, int width, int height, float diameter, int seed)
{
    juce::Random random (seed);
    std::vector<SxCorvellaStroke> strokes;
    for (int i = 0; i < count; ++i)
    {
        SxCorvellaStroke stroke;
        float x = random.nextFloat() * (float) width, y = random.nextFloat() * (float) height;
        float angle = random.nextFloat() * 6.28f;
        for (int j = 0; j < 30; ++j)
        {
            angle += (random.nextFloat() - 0.5f) * 0.4f;
            x = juce::jlimit (0.0f, (float) width - 1.0f, x + diameter / 5.0f * std::cos (angle));
            y = juce::jlimit (0.0f, (float) height - 1.0f, y + diameter / 5.0f * std::sin (angle));
            stroke.mLine.add ({ x, y });
            stroke.brushDiameterList.add (diameter);
        }
        stroke.mDiameter = diameter;
        stroke.mColor = makeSxColour (255, (juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256),
                                      (juce::uint8) random.nextInt (256));
        stroke.mOpacity = 0.6f + 0.4f * random.nextFloat();
        stroke.strokeStyle = i % 7 == 6 ? 1 : 0;
        strokes.push_back (std::move (stroke));
    }
    return strokes;
}

/** The main component's part in a brush move: the touched box renders through the stack at once. */
struct RenderingShell final : LayerShell, LayerCallback
{
    RenderingShell() { LayerShell::install (this); }
    ~RenderingShell() override { LayerShell::install (nullptr); }
    int getMaxLayerCount() const override { return -1; }
    bool showsRenderIndicator() const override { return false; }
    juce::Component* getControlContainer() override { return nullptr; }
    void setActiveTool (SxTool*, bool) override {}
    void forgetTool (SxTool*) override {}
    bool isHostMode (int) const override { return false; }
    void renderRegion (const SxRectF* box, bool) override { last = manager->render (box, false, false); }
    SxImageRgbaBytes* getWorkingImage() override { return photo.get(); }
    SxImageRgbaBytes* getOriginalImage() override { return photo.get(); }
    void repaintDocument() override {}
    void addUndoPoint (int, int) override {}

    LayerManager* manager = nullptr;
    SxRef<SxImageRgbaBytes> photo, last;
};

struct Scale final : LayerManagerCallback
{
    void requestRender (bool, const SxRectF*) override {}
    void requestAutoRender (bool, const SxRectF*) override {}
    float getImageScale() override { return 0.6f; }
};

/** Every picture of the session, in order. */
std::vector<juce::uint64> renderSession (int cpus)
{
    setCpuCountSourceForTesting ([cpus] { return cpus; });
    setContentContainerFolder (juce::File (CORVELLA_CONTENT_FOLDER));
    seedSharedRandom (5);
    seedThreadRandom (5);
    constexpr int width = 640, height = 420;

    juce::ScopedJuceInitialiser_GUI gui;
    RenderingShell shell;
    Scale scale;
    LayerManager manager;
    shell.photo = makePhoto (width, height);
    shell.manager = &manager;
    manager.callback = &scale;

    auto base = std::make_unique<StaticImageLayer>();
    base->setPhotograph (shell.photo.get());
    manager.addLayerOnTop (base.release());

    auto* effect = new CorvellaBaseEffect();
    effect->layerCallback = &shell;
    manager.addLayerOnTop (effect);

    auto* autoPaint = new CorvellaAutoLayer();
    autoPaint->layerCallback = &shell;
    autoPaint->softness = 0.25f;
    autoPaint->saturation = 0.3f;
    autoPaint->hueShift = 0.1f;
    for (const auto& stroke : makeStrokes (6, width, height, 50.0f, 9))
    {
        SxStroke s (SxPointList (stroke.mLine), stroke.strokeStyle, 1.0f);
        s.mDiameter = stroke.mDiameter;
        autoPaint->getBrushAddon().strokes.add (s);
    }
    autoPaint->getEllipseAddon().getEllipses().push_back (EllipseAddon::makeDefaultEllipse (width, height, true));
    manager.addLayerOnTop (autoPaint);

    CorvellaPaintLayer* top = nullptr;
    int seed = 1;
    for (int style : { (int) PaintBlendMode::tint, (int) PaintBlendMode::tone, (int) PaintBlendMode::multiply })
    {
        auto* layer = style == (int) PaintBlendMode::tint ? new CorvellaColorizeLayer() : new CorvellaPaintLayer();
        layer->layerCallback = &shell;
        layer->brushStyle = style;
        layer->getAddon()->strokes = makeStrokes (12, width, height, 60.0f, seed++);
        if (style == (int) PaintBlendMode::tint)
            for (auto& stroke : layer->getAddon()->strokes)
                stroke.strokeStyle = stroke.strokeStyle == 1 ? 1 : 2;
        layer->strokesDirty = true;
        manager.addLayerOnTop (layer);
        top = layer;
    }

    std::vector<juce::uint64> hashes;
    const auto renderWhole = [&] { hashes.push_back (hashOf (*manager.render (nullptr, false, false))); };
    renderWhole();

    autoPaint->saturation = 0.6f;
    manager.invalidateFrom (autoPaint, false);
    renderWhole();

    effect->grainStrength = 0.3f;
    effect->renderAndRequest (nullptr);
    renderWhole();

    // A drag on the top layer, the touched box rendered at every move; then one across the
    // auto-paint layer's effect mask.
    const auto savedSize = CorvellaBrushPointListAddon::brushSize;
    CorvellaBrushPointListAddon::brushSize = 250.0f;
    auto& addon = *top->getAddon();
    addon.createTools();
    CorvellaBrushPointListAddon::selectedTool = 0;
    addon.brushColour = makeSxColour (255, 200, 40, 90);
    for (int i = 0; i < 12; ++i)
    {
        const juce::Point<float> p (40.0f + 45.0f * (float) i, 150.0f + 8.0f * (float) (i % 3));
        addon.brushMoved (addon.getPaintTool(), p, p, nullptr, 0);
        hashes.push_back (shell.last != nullptr ? hashOf (*shell.last) : 0);
        if (i % 4 == 3)
            hashes.push_back (hashOf (*manager.render (nullptr, false, false)));
    }
    addon.brushReleased (addon.getPaintTool(), {});
    renderWhole();

    // The output render's path: strokes replayed into images of its own.
    manager.freeIntermediateImages = true;
    manager.markAllNeedRender();
    renderWhole();
    manager.freeIntermediateImages = false;
    addon.removeControls();
    CorvellaBrushPointListAddon::brushSize = savedSize;

    setCpuCountSourceForTesting (nullptr);
    setContentContainerFolder ({});
    return hashes;
}
} // namespace

TEST (StackBytes, SameBytesOnAnyProcessorCountAndAsPinned)
{
    const auto one = renderSession (1);
    EXPECT_EQ (one, renderSession (2));
    EXPECT_EQ (one, renderSession (4));

    // The bytes of the plain per-pixel loops, taken before the faster paths existed.
    const std::vector<juce::uint64> pinned {
        0x15ac386156cfe942ull, 0x5e8145a007b2b6cdull, 0x1755d569623d2f9cull, 0xb1c42ff8c359beccull,
        0x6a41be98d6f79896ull, 0x288d6934a478ea92ull, 0x0dbdaab13446d303ull, 0x0dbdaab13446d303ull,
        0x44066e8f6267ee59ull, 0xdf06dc65cc19fe78ull, 0x8be8749a0a1470fcull, 0x44e678f52daf4ea9ull,
        0x44e678f52daf4ea9ull, 0x4a13367a23bc782eull, 0xb288462f605dd80dull, 0xb292c669e9bc2696ull,
        0x715c75797fbbbb0full, 0x715c75797fbbbb0full, 0x715c75797fbbbb0full, 0x3c6893a4c2f2b0e0ull
    };
    EXPECT_EQ (one, pinned);
}
