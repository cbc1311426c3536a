// A picture's own transparency through every kind of layer: over a picture of
// six bands of alpha 255, 192, 128, 64, 32 and 0, each layer kind and style
// renders, and every pixel well inside a band keeps that band's alpha. A layer
// whose effect image is made from the picture must not take the picture's
// coverage a second time (which gives a * a / 255 for every pixel).
#include "BrushStack.h"
#include "LayerTestSupport.h"
#include "core/ContentContainer.h"
#include "core/SxPixelHelpers.h"
#include "imaging/SxRandom.h"
#include "layers/effects/MonochromeEffect.h"
#include "layers/effects/Vintage.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace
{
constexpr std::array<int, 6> bandAlphas { 255, 192, 128, 64, 32, 0 };
constexpr int bandWidth = 150, pictureWidth = bandWidth * 6, pictureHeight = 200;
// The effects' sharpening at this scale reaches about 50 pixels across a band's
// edge (an effect may lower the alpha it sharpens); the band's inside is its own.
constexpr float imageScale = 0.3f;
constexpr int edgeMargin = 55;
constexpr int tolerance = 2;

SxRef<SxImageRgbaBytes> bandPicture()
{
    auto picture = makeSxRef<SxImageRgbaBytes> (pictureWidth, pictureHeight);
    for (int y = 0; y < pictureHeight; ++y)
        for (int x = 0; x < pictureWidth; ++x)
            picture->getLineWords (y)[x] = makeSxColour ((juce::uint8) bandAlphas[(size_t) (x / bandWidth)], 200, 120, 60);
    return picture;
}

/** The pixels of the rows given whose alpha is more than the tolerance away from
    their band's, as "band alpha -> found" for the first of each band. */
std::string alphaDepartures (const SxImageRgbaBytes& render, int firstRow, int endRow)
{
    std::string found;
    for (int band = 0; band < 6; ++band)
    {
        int worst = bandAlphas[(size_t) band], count = 0;
        for (int y = firstRow; y < endRow; ++y)
            for (int x = band * bandWidth + edgeMargin; x < (band + 1) * bandWidth - edgeMargin; ++x)
            {
                const int a = render.getLine (y)[4 * x];
                if (std::abs (a - bandAlphas[(size_t) band]) > tolerance)
                {
                    if (count++ == 0 || std::abs (a - bandAlphas[(size_t) band]) > std::abs (worst - bandAlphas[(size_t) band]))
                        worst = a;
                }
            }
        if (count > 0)
            found += " band " + std::to_string (bandAlphas[(size_t) band]) + " -> " + std::to_string (worst) + " ("
                     + std::to_string (count) + " pixels)";
    }
    return found;
}

/** Strokes across the picture's rows from top to bottom of the rows given. */
std::vector<SxCorvellaStroke> strokesOver (int firstRow, int endRow, int seed)
{
    auto strokes = brushstack::wanderingStrokes (8, 40, pictureWidth, endRow - firstRow, 30.0f, seed);
    for (auto& stroke : strokes)
        for (auto& point : stroke.mLine.points)
            point.y += (float) firstRow;
    return strokes;
}

struct Stack
{
    Stack()
    {
        shell.photo = bandPicture();
        shell.manager = &manager;
        manager.setShell (&shell);
        manager.callback = &scale;
        auto base = std::make_unique<StaticImageLayer>();
        base->setPhotograph (shell.photo.get());
        manager.addLayerOnTop (std::move (base));
    }

    template <class LayerType>
    LayerType& add()
    {
        auto* layer = new LayerType();
        layer->layerCallback = &shell;
        manager.addLayerOnTop (std::unique_ptr<Layer> (layer));
        return *layer;
    }

    CorvellaBaseEffect& addEffect (int index)
    {
        auto& effect = add<CorvellaBaseEffect>();
        effect.settings.currentEffectIndex = index;
        effect.invalidateImages();
        return effect;
    }

    CorvellaPaintLayer& addPaint (PaintBlendMode mode, int firstRow, int endRow, int seed)
    {
        auto& layer = add<CorvellaPaintLayer>();
        layer.settings.brushStyle = (int) mode;
        layer.getAddon()->strokes = strokesOver (firstRow, endRow, seed);
        layer.strokesDirty = true;
        return layer;
    }

    CorvellaAutoLayer& addAutoPaint (bool maskOn, bool withEllipse)
    {
        auto& layer = add<CorvellaAutoLayer>();
        layer.settings.softness = 0.4f;
        layer.settings.saturation = 0.35f;
        layer.settings.hueShift = 0.2f;
        layer.getBrushAddon().maskMode = maskOn;
        for (const auto& stroke : strokesOver (0, pictureHeight, 11))
        {
            SxStroke s (SxPointList (stroke.mLine), 0, 1.0f);
            s.mDiameter = stroke.mDiameter;
            layer.getBrushAddon().strokes.add (s);
        }
        if (withEllipse)
            layer.getEllipseAddon().getEllipses().push_back (EllipseAddon::makeDefaultEllipse (pictureWidth, pictureHeight, true));
        return layer;
    }

    brushstack::RenderingShell shell;
    brushstack::FixedScale scale { imageScale };
    LayerManager manager;
};
} // namespace

TEST (PictureAlpha, EveryLayerKindAndStyleKeepsThePicturesOwnAlpha)
{
    setContentContainerFolder (juce::File (CORVELLA_CONTENT_FOLDER));
    juce::ScopedJuceInitialiser_GUI gui;

    struct Case
    {
        const char* name;
        std::function<void (Stack&)> build;
        // Rows a painting mode lays new colour over (adding coverage is what it is for)
        // are left out of the check: they end at this row.
        int paintedRows = 0;
    };
    const auto monochrome = [] (int index, float contrast, float softness)
    {
        return [=] (Stack& s)
        {
            auto& effect = s.addEffect (index);
            auto& sub = static_cast<MonochromeEffect&> (effect.getCurrentEffect());
            sub.settings.contrast = contrast;
            sub.settings.softness = softness;
            sub.settings.toneStrength = 0.5f;
        };
    };
    const auto vintage = [] (int merge)
    {
        return [=] (Stack& s)
        {
            auto& effect = s.addEffect (2);
            auto& sub = static_cast<Vintage&> (effect.getCurrentEffect());
            sub.settings.mergeStyle = merge;
            sub.settings.contrast = 0.5f;
            sub.settings.softness = 0.4f;
        };
    };
    const Case cases[] = {
        { "base alone", [] (Stack&) {} },
        { "black and white, sharpened", monochrome (0, 0.6f, 0.5f) },
        { "black and white, contrast curve", monochrome (0, -0.5f, 0.0f) },
        { "luminescent", monochrome (1, 0.3f, 0.6f) },
        { "vintage, merged", vintage (1) },
        { "vintage, laid over", vintage (0) },
        { "auto paint everywhere", [] (Stack& s) { s.addAutoPaint (true, false); } },
        { "auto paint in a detail ellipse", [] (Stack& s) { s.addAutoPaint (true, true); } },
        { "auto paint painted in where the mask was off", [] (Stack& s) { s.addAutoPaint (false, false); } },
        { "auto paint over black and white", [monochrome] (Stack& s)
          {
              monochrome (0, 0.2f, 0.2f) (s);
              s.addAutoPaint (true, false);
          } },
        { "colourise", [] (Stack& s)
          {
              auto& layer = s.add<CorvellaColorizeLayer>();
              layer.getAddon()->strokes = strokesOver (0, pictureHeight, 3);
              for (auto& stroke : layer.getAddon()->strokes)
                  stroke.strokeStyle = 2;
              layer.strokesDirty = true;
          } },
        { "paint in Color", [] (Stack& s) { s.addPaint (PaintBlendMode::color, 0, pictureHeight, 4); } },
        { "paint in Tint", [] (Stack& s) { s.addPaint (PaintBlendMode::tint, 0, pictureHeight, 5); } },
        { "paint in Tone", [] (Stack& s) { s.addPaint (PaintBlendMode::tone, 0, pictureHeight, 6); } },
        { "paint in Multiply", [] (Stack& s) { s.addPaint (PaintBlendMode::multiply, 0, pictureHeight, 7); } },
        { "paint in Paint, below its strokes", [] (Stack& s) { s.addPaint (PaintBlendMode::paint, 0, 50, 8); }, 90 },
        { "paint in Soft Paint, below its strokes", [] (Stack& s) { s.addPaint (PaintBlendMode::softPaint, 0, 50, 9); }, 90 },
        { "the six-layer brush stack", [] (Stack& s)
          {
              s.manager.removeAllLayers (true, true);
              brushstack::buildStack (s.manager, s.shell, { 6, 30, 40.0f, 9, 6, 30, 40.0f });
          } },
    };

    for (const auto& c : cases)
    {
        seedSharedRandom (13);
        seedThreadRandom (13);
        Stack stack;
        c.build (stack);
        const int firstRow = std::max (edgeMargin, c.paintedRows), endRow = pictureHeight - edgeMargin;

        // The view's render, a region of it, and the output's (images freed as it goes).
        auto shown = stack.manager.render (nullptr, false, false);
        ASSERT_NE (shown, nullptr) << c.name;
        EXPECT_EQ (alphaDepartures (*shown, firstRow, endRow), "") << c.name << ", whole render";

        const auto box = SxRectF::wholeImage (pictureWidth, pictureHeight);
        auto region = stack.manager.render (&box, false, false);
        ASSERT_NE (region, nullptr) << c.name;
        EXPECT_EQ (alphaDepartures (*region, firstRow, endRow), "") << c.name << ", region render";

        stack.manager.freeIntermediateImages = true;
        stack.manager.markAllNeedRender();
        auto output = stack.manager.render (nullptr, false, true);
        ASSERT_NE (output, nullptr) << c.name;
        EXPECT_EQ (alphaDepartures (*output, firstRow, endRow), "") << c.name << ", output render";

        for (auto* layer : stack.manager.getLayers())
            layer->removeControls();
    }
    setContentContainerFolder ({});
}
