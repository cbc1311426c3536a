/*
 * Checks the auto-paint layer from its settings and stored values to the rendered bytes. A full
 * render makes an effect image, kept in cacheImage, and blends it over the picture below where
 * both the stroke mask and the ellipse mask let it through. The tests use an AutoStack, which puts
 * the layer above a photograph, change strokes, ellipses or settings directly, render, and then
 * compare pixels, masks or the calls recorded by the callbacks. Where bytes from several renders
 * with strokes and ellipses are compared, the random generators are seeded again before each one,
 * because the strokes' grain draws from them.
 */
#include "AutoPaintTestSupport.h"
#include "TestSupport.h"

#include "core/PlatformQueries.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxRandom.h"
#include "layers/autopaint/BrushPointListAddonEffectUI.h"
#include "layers/autopaint/EllipseAddon.h"
#include "layers/paint/PaintBlend.h"

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using namespace autopainttest;

namespace
{
bool samePixel (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, int x, int y)
{
    return a.getPixel (x, y) == b.getPixel (x, y);
}

// Both images must have the same size: the loop runs over a's pixels and reads b at the same
// index. Whole 32-bit words are compared, so a difference in alpha alone counts too.
int countDiffering (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    int n = 0;
    for (int i = 0; i < a.width * a.height; ++i)
        n += a.pixels[i] != b.pixels[i] ? 1 : 0;
    return n;
}

// Points keep the order given, which the loading test relies on when it reads points[1]. Diameter
// and style are set after construction.
SxStroke makeStroke (std::initializer_list<juce::Point<float>> points, float diameter, int style)
{
    SxPointList line;
    for (auto p : points)
        line.add (p);
    SxStroke stroke (std::move (line), 0, 1.0f);
    stroke.mDiameter = diameter;
    stroke.strokeStyle = style;
    return stroke;
}
} // namespace

TEST (AutoPaintLayer, EffectIsBlendedAtThreeQuartersOfTheOpacity)
{
    struct Case
    {
        int style;
        float opacity;
    };

    const Case cases[] = { { 0, 1.0f }, { 1, 1.0f }, { 2, 1.0f }, { 1, 0.6f }, { 2, 0.2f } };

    for (const auto& c : cases)
    {
        AutoStack t;
        t.layer->settings.brushStyle = c.style;
        t.layer->opacity = c.opacity;
        t.layer->settings.saturation = 0.4f;
        auto result = t.renderAll();
        ASSERT_NE (result, nullptr);
        ASSERT_NE (t.layer->cacheImage, nullptr);

        // No ellipse and a full effect mask: the whole picture takes the effect.
        auto expected = t.photo->clone();
        blendStrokes (*expected, *t.layer->cacheImage, c.style, c.opacity * 0.75f);
        EXPECT_EQ (countDiffering (*result, *expected), 0) << c.style << " " << c.opacity;
        EXPECT_GT (countDiffering (*result, *t.photo), 0) << c.style;
    }
}

// Softness must fall in [0, 0.5) and saturation in [0.05, 0.40), for new and randomised layers
// alike. The fixed seed gives every run the same 200 layers.
TEST (AutoPaintLayer, NewAndResetLayersDrawRandomSoftnessAndSaturationButNoHueShift)
{
    seedSharedRandom (1234);

    for (int i = 0; i < 200; ++i)
    {
        CorvellaAutoLayer layer;
        EXPECT_GE (layer.settings.softness, 0.0f);
        EXPECT_LT (layer.settings.softness, 0.5f);
        EXPECT_GE (layer.settings.saturation, 0.05f);
        EXPECT_LT (layer.settings.saturation, 0.40f);
        EXPECT_EQ (layer.settings.hueShift, 0.0f);
        EXPECT_EQ (layer.settings.brushStyle, 1);
        EXPECT_TRUE (layer.hasOpacitySlider());
        EXPECT_FALSE (layer.dependsOnBelow);

        // Values away from the defaults, so that the checks below can see reset put them back.
        layer.settings.hueShift = 0.7f;
        layer.settings.brushStyle = 2;
        layer.opacity = 0.3f;
        layer.reset();
        EXPECT_EQ (layer.settings.hueShift, 0.0f);
        EXPECT_EQ (layer.settings.brushStyle, 1);
        EXPECT_EQ (layer.opacity, 1.0f);
        EXPECT_TRUE (layer.getEllipseAddon().getMode());

        layer.settings.hueShift = 0.5f;
        layer.randomize();
        EXPECT_EQ (layer.settings.hueShift, 0.5f); // randomize leaves the hue shift alone
    }

    // The two draws, in order: softness from the first, saturation from the second.
    seedSharedRandom (99);
    // Separate declarators are evaluated from left to right, so r1 is the first draw. Seeding
    // again lets the constructor repeat both: draws of 0.5 and 0.5 would give softness 0.25 and
    // saturation 0.05 + 0.175 = 0.225. Another draw from the shared generator in between would
    // shift the pair and fail the test.
    const float r1 = sharedRandomFloat(), r2 = sharedRandomFloat();
    seedSharedRandom (99);
    CorvellaAutoLayer seeded;
    EXPECT_FLOAT_EQ (seeded.settings.softness, 0.5f * r1);
    EXPECT_FLOAT_EQ (seeded.settings.saturation, 0.05f + 0.35f * r2);
    EXPECT_EQ (seeded.getTypeName(), "Auto Paint");
    EXPECT_EQ (seeded.getName(), "Auto Paint");
}

// The ellipse spans x 8 to 32 and y 18 to 42; the erase stroke runs along y 22 with a radius of 5.
// So (20, 32) is in the ellipse and 10 pixels from the stroke's line, (20, 22) is in the ellipse
// but on the stroke, and the other points are beyond the ellipse.
TEST (AutoPaintLayer, EffectShowsOnlyWhereBothMasksAreHigh)
{
    AutoStack t (80, 60);
    t.layer->settings.saturation = 0.4f;
    FalloffShape ellipse;
    ellipse.centre = { 20.0f, 30.0f };
    ellipse.radius = { 12.0f, 12.0f };
    ellipse.inner = 0.6;
    t.layer->getEllipseAddon().getEllipses().push_back (ellipse);
    // An erase stroke across the top of the ellipse takes the effect away there.
    t.layer->getBrushAddon().strokes.add (makeStroke ({ { 5.0f, 22.0f }, { 10.0f, 22.0f }, { 15.0f, 22.0f }, { 20.0f, 22.0f },
                                                        { 25.0f, 22.0f }, { 30.0f, 22.0f }, { 35.0f, 22.0f } },
                                                      10.0f, BrushPointListAddon::eraseStyle));
    auto result = t.renderAll();
    ASSERT_NE (result, nullptr);

    // Ellipse core and no stroke: the effect.
    EXPECT_FALSE (samePixel (*result, *t.photo, 20, 32));
    // Under the erase stroke, inside the ellipse: the picture below.
    EXPECT_TRUE (samePixel (*result, *t.photo, 20, 22));
    // Outside the ellipse: the picture below.
    for (auto [x, y] : { std::pair { 60, 30 }, { 75, 5 }, { 45, 55 } })
        EXPECT_TRUE (samePixel (*result, *t.photo, x, y)) << x << "," << y;

    // The combined mask is read at the same places, with a few levels of tolerance: close to 255
    // where the effect shows, close to 0 where either mask takes it away.
    const auto* combined = t.layer->getCombinedMask();
    ASSERT_NE (combined, nullptr);
    EXPECT_GE (combined->getLine (32)[20], 250);
    EXPECT_LE (combined->getLine (22)[20], 5);
    EXPECT_LE (combined->getLine (30)[60], 1); // the ellipse mask's dither
}

// An unchanged cacheImage pointer tells a mere recomposite from a full render. The sampled pixel
// (15, 15) lies inside the box, so the recomposite covers it.
TEST (AutoPaintLayer, RegionRendersRecompositeTheCachedEffectWithTheImageBelow)
{
    AutoStack t (64, 48);
    auto whole = t.renderAll();
    ASSERT_NE (whole, nullptr);
    auto* effect = t.layer->cacheImage.get();

    const SxRectF box { 10.0f, 10.0f, 20.0f, 20.0f };
    auto region = t.stack.manager.render (&box, false, false);
    ASSERT_NE (region, nullptr);
    EXPECT_EQ (t.layer->cacheImage.get(), effect); // no new full render
    EXPECT_EQ (region->getPixel (15, 15), whole->getPixel (15, 15));
}

// Strokes scale by the current document width over the stored one, here 1000 / 2000 = 0.5: the
// point (1200, 900) becomes (600, 450) and the diameters 60 and 20 become 30 and 10. The widths
// come from the callback's size, not from the 64 by 48 photograph. The other settings must load
// unscaled.
TEST (AutoPaintLayer, StrokesSavedAtOneSizeLoadScaledToTheWorkingImage)
{
    AutoStack saver (64, 48);
    saver.callback.setSize (2000, 1000);
    saver.layer->getBrushAddon().strokes.add (makeStroke ({ { 400.0f, 300.0f }, { 1200.0f, 900.0f } }, 60.0f, 0));
    saver.layer->getBrushAddon().strokes.add (makeStroke ({ { 100.0f, 100.0f } }, 20.0f, 1));
    saver.layer->settings.saturation = 0.3f;
    saver.layer->settings.softness = 0.2f;
    saver.layer->settings.hueShift = -0.4f;
    saver.layer->settings.brushStyle = 2;
    saver.layer->opacity = 0.8f;

    SxPropertySet set;
    saver.layer->saveToPropertySet (set, nullptr);
    EXPECT_EQ (set.getIntValue ("strokeCount", 0), 2);
    EXPECT_DOUBLE_EQ (set.getDoubleValue ("docSize.x", 0), 2000.0);

    AutoStack loader (64, 48);
    loader.callback.setSize (1000, 500);
    loader.layer->loadFromPropertySet (set, nullptr);
    const auto& strokes = loader.layer->getBrushAddon().strokes;
    ASSERT_EQ (strokes.size(), 2);
    EXPECT_FLOAT_EQ (strokes.getReference (0).mLine.points[1].x, 600.0f);
    EXPECT_FLOAT_EQ (strokes.getReference (0).mLine.points[1].y, 450.0f);
    EXPECT_FLOAT_EQ (strokes.getReference (0).mDiameter, 30.0f);
    EXPECT_FLOAT_EQ (strokes.getReference (1).mDiameter, 10.0f);
    EXPECT_EQ (strokes.getReference (1).strokeStyle, 1);
    EXPECT_FLOAT_EQ (loader.layer->settings.saturation, 0.3f);
    EXPECT_FLOAT_EQ (loader.layer->settings.softness, 0.2f);
    EXPECT_FLOAT_EQ (loader.layer->settings.hueShift, -0.4f);
    EXPECT_EQ (loader.layer->settings.brushStyle, 2);
    EXPECT_FLOAT_EQ (loader.layer->opacity, 0.8f);

    // The same size loads unscaled; so does a stored size of 0.
    for (const char* size : { "2000", "0" })
    {
        AutoStack same (64, 48);
        same.callback.setSize (2000, 1000);
        auto copy = set;
        copy.setValue ("docSize.x", size);
        same.layer->loadFromPropertySet (copy, nullptr);
        EXPECT_FLOAT_EQ (same.layer->getBrushAddon().strokes.getReference (0).mDiameter, 60.0f) << size;
    }
}

// Loading a set without the key must empty the stroke list: the layer starts with one stroke, and
// keeping it would mix old strokes into the loaded document.
TEST (AutoPaintLayer, ALayerWithoutStrokesWritesNoStrokeCount)
{
    AutoStack t;
    t.layer->getBrushAddon().strokes.add (makeStroke ({ { 1.0f, 1.0f } }, 10.0f, 0));
    SxPropertySet set;
    AutoStack().layer->saveToPropertySet (set, nullptr);
    EXPECT_FALSE (set.containsKey ("strokeCount"));
    t.layer->loadFromPropertySet (set, nullptr);
    EXPECT_TRUE (t.layer->getBrushAddon().strokes.isEmpty());
}

// Each case overwrites one key of a good saved set and loads it into a new layer. Saturation and
// softness are held to 0 to 1, hue shift to -1 to 1 and brush style to 0 to 2.
TEST (AutoPaintLayer, StoredValuesLoadKeptInRange)
{
    struct Case
    {
        const char* key;
        const char* value;
        std::function<bool (const CorvellaAutoLayer&)> holds;
    };

    // A NaN fails both comparisons of a plain clamp and would pass through it, so it needs a
    // fallback of its own: 0 for saturation, but 1 for opacity, which leaves the layer visible.
    // For docSize.x the fallback is no scaling, so the diameter stays at the saved 40.
    const Case cases[] = {
        { "saturation", "nan", [] (const CorvellaAutoLayer& l) { return l.settings.saturation == 0.0f; } },
        { "saturation", "1e30", [] (const CorvellaAutoLayer& l) { return l.settings.saturation == 1.0f; } },
        { "softness", "-7", [] (const CorvellaAutoLayer& l) { return l.settings.softness == 0.0f; } },
        { "softness", "1e30", [] (const CorvellaAutoLayer& l) { return l.settings.softness == 1.0f; } },
        { "hueShift", "-1e30", [] (const CorvellaAutoLayer& l) { return l.settings.hueShift == -1.0f; } },
        { "brushStyle", "99", [] (const CorvellaAutoLayer& l) { return l.settings.brushStyle == 2; } },
        { "brushStyle", "-4", [] (const CorvellaAutoLayer& l) { return l.settings.brushStyle == 0; } },
        { "layerOpacity", "nan", [] (const CorvellaAutoLayer& l) { return l.opacity == 1.0f; } },
        { "layerOpacity", "5", [] (const CorvellaAutoLayer& l) { return l.opacity == 1.0f; } },
        { "docSize.x", "nan", [] (const CorvellaAutoLayer& l) { return l.getBrushAddon().strokes.getReference (0).mDiameter == 40.0f; } },
        // A stored size below a pixel would blow the strokes up to the largest brush: kept unscaled.
        { "docSize.x", "1e-30", [] (const CorvellaAutoLayer& l) { return l.getBrushAddon().strokes.getReference (0).mDiameter == 40.0f; } },
        // A count far beyond the strokes stored reads those present.
        { "strokeCount", "2000000000", [] (const CorvellaAutoLayer& l) { return l.getBrushAddon().strokes.size() == 2; } },
        { "strokeCount", "-3", [] (const CorvellaAutoLayer& l) { return l.getBrushAddon().strokes.isEmpty(); } },
    };

    AutoStack saver (64, 48);
    saver.layer->getBrushAddon().strokes.add (makeStroke ({ { 10.0f, 10.0f } }, 40.0f, 0));
    saver.layer->getBrushAddon().strokes.add (makeStroke ({ { 20.0f, 10.0f } }, 40.0f, 0));
    SxPropertySet saved;
    saver.layer->saveToPropertySet (saved, nullptr);

    for (const auto& c : cases)
    {
        AutoStack t (64, 48);
        auto set = saved;
        set.setValue (c.key, c.value);
        t.layer->loadFromPropertySet (set, nullptr);
        EXPECT_TRUE (c.holds (*t.layer)) << c.key << "=" << c.value;
        // Whatever was stored, the stack renders.
        EXPECT_NE (t.renderAll(), nullptr) << c.key << "=" << c.value;
    }
}

// Passes plain components, which share only a name with the panel's widgets, to the layer and
// counts what follows. Each leaves one undo point and one render request, but the opacity reported
// by the list row renders a region at once instead of requesting a render.
TEST (AutoPaintLayer, ControlsOfThePanelRecordAndRender)
{
    struct Case
    {
        const char* control;
        int undoPoints;
        size_t renderRequests;
        size_t regionRenders;
        /** Reported by the layer list's row through its hook instead of as a control. */
        bool rowOpacity = false;
    };

    // Controls are told by identity: namesakes of the widgets (none of the panel
    // is named "resetButton") are any other control.
    const Case cases[] = {
        { "resetButton", 1, 1, 0 },
        { "hueVarianceSlider", 1, 1, 0 },
        { "softnessSlider", 1, 1, 0 },
        { "applyButton", 1, 1, 0 },
        { "invertButton1", 1, 1, 0 },
        { "resetToolButton", 1, 1, 0 },
        { "layerOpacitySlider", 1, 1, 0 },
        { "layerOpacitySlider", 1, 0, 1, true },
    };

    for (const auto& c : cases)
    {
        AutoStack t;
        t.renderAll();
        // The tuple holds copies of the values, so it still shows the state before the call. A
        // namesake of the reset button must not reset anything.
        const auto before = std::make_tuple (t.layer->settings.saturation, t.layer->settings.softness, t.layer->settings.hueShift, t.layer->opacity);
        // Drops what the first render may have requested, so that only the control's requests are
        // counted. The undo points and regions are not cleared, so their expected counts also
        // cover that render.
        t.stack.callback.requests.clear();

        juce::Component control (c.control);
        if (c.rowOpacity)
            t.layer->listOpacityChanged (control);
        else
            t.layer->controlChanged (&control);

        EXPECT_EQ (t.callback.undoPoints, c.undoPoints) << c.control;
        EXPECT_EQ (t.stack.callback.requests.size(), c.renderRequests) << c.control;
        EXPECT_EQ (t.shell.regions.size(), c.regionRenders) << c.control;
        EXPECT_EQ (std::make_tuple (t.layer->settings.saturation, t.layer->settings.softness, t.layer->settings.hueShift, t.layer->opacity), before)
            << c.control << (c.rowOpacity ? " (the row's)" : "");
    }
}

// Filling or clearing the stroke mask must also remove the ellipses, since these would go on
// limiting the effect. It has to work before the first render too, when there is no mask to write
// to.
TEST (AutoPaintLayer, FillAndClearDropTheEllipsesAndSkipAMissingMask)
{
    for (const char* name : { "fillButton1", "clearButton2" })
    {
        AutoStack t;
        t.layer->getEllipseAddon().getEllipses().push_back (EllipseAddon::makeDefaultEllipse (64, 48, true));

        // A foreign control that only shares a Fill or Clear button's name keeps the ellipses.
        juce::Component foreign (name);
        t.layer->controlChanged (&foreign);
        EXPECT_EQ (t.layer->getEllipseAddon().getNumEllipses(), 1) << name;

        // Before any render the masks do not exist yet.
        ASSERT_EQ (t.layer->getEffectMask(), nullptr);
        t.layer->strokeMaskFilledOrCleared();
        EXPECT_EQ (t.layer->getEllipseAddon().getNumEllipses(), 0) << name;

        t.renderAll();
        t.layer->getEllipseAddon().getEllipses().push_back (EllipseAddon::makeDefaultEllipse (64, 48, true));
        t.layer->strokeMaskFilledOrCleared();
        EXPECT_EQ (t.layer->getEllipseAddon().getNumEllipses(), 0) << name;
        EXPECT_EQ (t.layer->getEffectMask()->getLine (20)[30], 255) << name;
    }
}

// Item ids start at 1 and brush styles at 0, so style 2 is item 3. The box has no listener, so the
// layer hears of a choice only through the direct calls to comboBoxChanged.
TEST (AutoPaintLayer, ChoosingTheSelectedBlendItemAddsNoUndoPointAndRendersNothing)
{
    AutoStack t;
    t.renderAll();
    juce::ComboBox box ("paintComboBox");
    for (int id = 1; id <= 3; ++id)
        box.addItem (juce::String (id), id);

    box.setSelectedId (t.layer->settings.brushStyle + 1, juce::dontSendNotification);
    t.layer->comboBoxChanged (&box);
    EXPECT_EQ (t.callback.undoPoints, 0);
    EXPECT_TRUE (t.shell.regions.empty());

    box.setSelectedId (3, juce::dontSendNotification);
    t.layer->comboBoxChanged (&box);
    EXPECT_EQ (t.layer->settings.brushStyle, 2);
    EXPECT_EQ (t.callback.undoPoints, 1);
    ASSERT_EQ (t.shell.regions.size(), 1u);
    // The whole 64 by 48 picture as a box with inclusive edges, hence 63 and 47.
    EXPECT_EQ (*t.shell.regions[0], SxRectF (0.0f, 0.0f, 63.0f, 47.0f));
}

// Masks belong to the size of the image they were made for, so they go together with the layer's
// image when the source changes, and the layer must be able to render from that empty state.
TEST (AutoPaintLayer, NewSourceImageDropsBothMasksAndTheyComeBackAtTheNextRender)
{
    AutoStack t;
    t.renderAll();
    ASSERT_NE (t.layer->getEffectMask(), nullptr);
    t.layer->setSourceImage (nullptr, false);
    EXPECT_EQ (t.layer->getEffectMask(), nullptr);
    EXPECT_EQ (t.layer->getCombinedMask(), nullptr);
    EXPECT_EQ (t.layer->image, nullptr);
    t.layer->markNeedsRender();
    EXPECT_NE (t.renderAll(), nullptr);
    EXPECT_NE (t.layer->getEffectMask(), nullptr);
}

TEST (AutoPaintLayer, FinalRenderDrawsTheSameStrokesAsTheInteractiveOne)
{
    AutoStack t (64, 48);
    t.layer->getBrushAddon().strokes.add (makeStroke ({ { 10.0f, 10.0f }, { 30.0f, 20.0f } }, 12.0f, 1));
    auto interactive = t.renderAll();
    SxImageAlphaByte maskBefore (*t.layer->getEffectMask());

    t.layer->markNeedsRender();
    // Built by hand because the layer is called directly, without the manager. The layer lies
    // right above the photograph, so the image below and the base image are the same one.
    RenderContext context;
    context.previous = t.photo.get();
    context.base = t.photo.get();
    context.finalRender = true;
    t.layer->renderCached (context);
    EXPECT_EQ (std::memcmp (maskBefore.pixels, t.layer->getEffectMask()->pixels, 64 * 48), 0);
}

// The loader creates layers from the registry it is given, so that must hold the real auto-paint
// type and outlive the loader; it is declared first for that reason. The restored layer is found
// as the last of the list, which is the top of the stack.
TEST (AutoPaintLayer, DocumentRoundTripRestoresTheLayerWithStrokesAndEllipses)
{
    LayerTypeRegistry types;
    types.add (std::make_unique<CorvellaAutoLayer>());

    AutoStack saver (64, 48);
    saver.layer->getBrushAddon().strokes.add (makeStroke ({ { 10.0f, 10.0f }, { 40.0f, 30.0f } }, 12.0f, 1));
    saver.layer->getEllipseAddon().getEllipses().push_back (EllipseAddon::makeDefaultEllipse (64, 48, true));
    saver.layer->settings.brushStyle = 0;
    saver.renderAll();
    SxPropertySet set;
    ASSERT_TRUE (saver.stack.manager.saveDocument (set, nullptr));

    // Also stores the saved document as a seed file for the fuzz test; each run replaces the file.
    auto seeds = testsupport::fuzzSeedFolder ("LayerDocumentFuzz");
    const auto bytes = set.writeToMemory();
    EXPECT_TRUE (seeds.getChildFile ("auto-paint-layer").replaceWithData (bytes.getData(), bytes.getSize()));

    AutoStack loader (64, 48, types);
    loader.stack.manager.restoreDocument (set, &loader.callback, nullptr);
    auto* restored = dynamic_cast<CorvellaAutoLayer*> (loader.stack.manager.getLayers().getLast());
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getBrushAddon().strokes.size(), 1);
    EXPECT_EQ (restored->getEllipseAddon().getNumEllipses(), 1);
    EXPECT_EQ (restored->settings.brushStyle, 0);
    EXPECT_NE (loader.stack.manager.render (nullptr, false, true), nullptr);
}

TEST (AutoPaintLayer, WholeImageRenderGivesTheSameBytesOnAnyProcessorCount)
{
    // Large enough that the whole-image steps run in bands of rows on several threads.
    std::vector<juce::uint32> first;

    for (int cpus : { 1, 2, 4 })
    {
        // The count is captured by value because the source stays installed after the loop
        // variable is gone, until the reset at the end.
        setCpuCountSourceForTesting ([cpus] { return cpus; });
        AutoStack t (700, 500);
        t.layer->settings.saturation = 0.3f;
        t.layer->settings.softness = 0.1f;
        t.layer->settings.hueShift = 0.2f;
        t.layer->getBrushAddon().strokes.add (makeStroke ({ { 100.0f, 100.0f }, { 400.0f, 300.0f } }, 40.0f, 1));
        auto result = t.renderAll();
        ASSERT_NE (result, nullptr);
        std::vector<juce::uint32> pixels (result->pixels, result->pixels + 700 * 500);
        if (first.empty())
            first = pixels;
        EXPECT_EQ (pixels, first) << cpus;
    }

    // Without this, later tests in the same process would go on seeing 4 processors.
    setCpuCountSourceForTesting (nullptr);
}

TEST (AutoPaintLayer, EffectMaskFollowsEveryChangeOfTheStrokesBetweenRenders)
{
    // A render with unchanged strokes reuses the mask they drew; each change below must
    // give the mask a new layer draws from the same strokes.
    AutoStack t (80, 60);
    auto& strokes = t.layer->getBrushAddon().strokes;
    strokes.add (makeStroke ({ { 10.0f, 10.0f }, { 40.0f, 30.0f } }, 14.0f, 0));
    strokes.add (makeStroke ({ { 30.0f, 20.0f }, { 35.0f, 25.0f } }, 9.0f, 1));

    // The changes add up, so their order counts: the style change needs the third stroke, index 2,
    // that an earlier entry added. Moving a point or setting a diameter, opacity or style edits a
    // stroke in place and leaves the number of strokes as it was, so a reuse check by count alone
    // would miss them.
    const std::vector<std::pair<const char*, std::function<void()>>> changes {
        { "unchanged", [] {} },
        { "slider", [&] { t.layer->settings.saturation = 0.9f; } },
        { "stroke added", [&] { strokes.add (makeStroke ({ { 60.0f, 40.0f } }, 20.0f, 0)); } },
        { "point moved", [&] { strokes.getReference (0).mLine.points.getReference (1).x += 3.0f; } },
        { "diameter", [&] { strokes.getReference (1).mDiameter = 17.0f; } },
        { "opacity", [&] { strokes.getReference (0).mOpacity = 0.4f; } },
        { "style", [&] { strokes.getReference (2).strokeStyle = 1; } },
        { "mask mode", [&] { t.layer->getBrushAddon().maskMode = ! t.layer->getBrushAddon().maskMode; } },
        { "stroke removed", [&] { strokes.remove (0); } },
    };
    for (const auto& [name, change] : changes)
    {
        change();
        t.layer->markNeedsRender();
        t.renderAll();
        ASSERT_NE (t.layer->getEffectMask(), nullptr);

        // This layer has drawn no mask yet, so it cannot reuse one; its mask is the reference for
        // the same strokes and mask mode.
        AutoStack fresh (80, 60);
        fresh.layer->getBrushAddon().strokes = strokes;
        fresh.layer->getBrushAddon().maskMode = t.layer->getBrushAddon().maskMode;
        fresh.renderAll();
        EXPECT_EQ (std::memcmp (t.layer->getEffectMask()->pixels, fresh.layer->getEffectMask()->pixels, 80 * 60), 0) << name;
    }
}

namespace
{
/** Every render starts from the same seed: the strokes' grain draws from it. */
void seeded()
{
    seedSharedRandom (31);
    seedThreadRandom (31);
}

/** A whole render at the working size, the layer keeping its image. */
SxRef<SxImageRgbaBytes> renderWorking (AutoStack& t)
{
    // Returns a copy because the layer keeps its image and a later render can draw into it. A
    // failed render gives a null reference, which the callers check.
    seeded();
    const auto shared = t.stack.manager.render (nullptr, false, false);
    return shared != nullptr ? shared->clone() : SxRef<SxImageRgbaBytes>();
}

/** What a full-size render does to the stack: at the photograph's size with
    the images given back as it goes, then back to the working size. */
SxRef<SxImageRgbaBytes> renderAtSize (AutoStack& t, SxImageRgbaBytes& full)
{
    // The order matters: the photograph is swapped and the layers resized before the render, and
    // the result is copied before the resize is reverted, while the full-size images are still in
    // place. Both resize calls take the working image first and the full one second. Last, the
    // flag and the working photograph are put back, so the next render is an ordinary one.
    seeded();
    auto& manager = t.stack.manager;
    manager.freeIntermediateImages = true;
    t.stack.baseLayer->setPhotograph (&full);
    manager.documentResized (t.photo.get(), &full);
    // Shared, not taken: the layer keeps its full-size image, as under an overlay pass.
    const auto shared = manager.render (nullptr, false, false);
    auto result = shared != nullptr ? shared->clone() : SxRef<SxImageRgbaBytes>();
    manager.revertDocumentResize (t.photo.get(), &full);
    manager.freeIntermediateImages = false;
    t.stack.baseLayer->setPhotograph (t.photo.get());
    return result;
}

// Gives both masks some content: the ellipse spans x 10 to 50 and y 10 to 38, and the erase stroke
// cuts across it. A mask rebuilt differently then shows in the bytes compared.
void addStrokeAndEllipse (CorvellaAutoLayer& layer)
{
    layer.settings.saturation = 0.4f;
    layer.settings.softness = 0.3f;
    FalloffShape ellipse;
    ellipse.centre = { 30.0f, 24.0f };
    ellipse.radius = { 20.0f, 14.0f };
    ellipse.inner = 0.5;
    layer.getEllipseAddon().getEllipses().push_back (ellipse);
    layer.getBrushAddon().strokes.add (makeStroke ({ { 5.0f, 20.0f }, { 25.0f, 22.0f }, { 45.0f, 30.0f } }, 10.0f,
                                                   BrushPointListAddon::eraseStyle));
}

// Copies the pixels out, so that they can be compared after the image has changed. The image must
// exist, and its rows must follow each other without gaps.
std::vector<juce::uint32> pixelsOf (const SxImageRgbaBytes& image)
{
    return { image.pixels, image.pixels + (size_t) image.width * (size_t) image.height };
}
} // namespace

// The full size is twice the working size, 128 by 96 against 64 by 48. Working, full-size, region
// and repeated full-size renders follow each other on one stack, so something left behind by one
// of them would show in the bytes of the next.
TEST (AutoPaintLayer, AFullSizeRenderAtAnotherSizeGivesItsImagesBackAndEveryRenderKeepsItsBytes)
{
    AutoStack t (64, 48);
    addStrokeAndEllipse (*t.layer);
    const auto full = makeColourfulPhoto (128, 96);
    const auto working = renderWorking (t);
    ASSERT_NE (working, nullptr);
    const auto workingBefore = pixelsOf (*working);

    const auto first = renderAtSize (t, *full);
    ASSERT_NE (first, nullptr);
    ASSERT_EQ (first->width, 128);
    // Of no use at the working size: the effect image and the masks went back.
    EXPECT_EQ (t.layer->cacheImage, nullptr);
    EXPECT_EQ (t.layer->getEffectMask(), nullptr);
    EXPECT_EQ (t.layer->getCombinedMask(), nullptr);
    EXPECT_EQ (t.layer->getEllipseAddon().getMask(), nullptr);

    // The next working-size render makes them again, to the same bytes as before.
    const auto workingAfter = renderWorking (t);
    ASSERT_NE (workingAfter, nullptr);
    EXPECT_EQ (pixelsOf (*workingAfter), workingBefore);
    ASSERT_NE (t.layer->getEffectMask(), nullptr);

    // So do a region render and a second full-size render (a second save, here
    // straight after the first, when the layer still holds its full-size image).
    const SxRectF box { 8.0f, 8.0f, 40.0f, 30.0f };
    // The whole picture is compared, not just the box: inside it the region render must give the
    // earlier bytes again, and outside it they must have stayed.
    seeded();
    const auto region = t.stack.manager.render (&box, false, false);
    ASSERT_NE (region, nullptr);
    EXPECT_EQ (pixelsOf (*region), workingBefore);
    ASSERT_NE (renderAtSize (t, *full), nullptr);
    const auto second = renderAtSize (t, *full);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (pixelsOf (*second), pixelsOf (*first));
}

// The photograph itself serves as the full-size image, so the size does not change. The effect
// image and the masks still fit the working picture and must survive the revert, even though the
// render ran with freeIntermediateImages set.
TEST (AutoPaintLayer, AFullSizeRenderAtTheWorkingSizeKeepsItsImagesForTheNextRender)
{
    AutoStack t (64, 48);
    addStrokeAndEllipse (*t.layer);
    const auto working = renderWorking (t);
    ASSERT_NE (working, nullptr);
    const auto workingBefore = pixelsOf (*working);

    const auto output = renderAtSize (t, *t.photo);
    ASSERT_NE (output, nullptr);
    EXPECT_EQ (pixelsOf (*output), workingBefore);
    EXPECT_NE (t.layer->cacheImage, nullptr);
    EXPECT_NE (t.layer->getEffectMask(), nullptr);
    EXPECT_NE (t.layer->getCombinedMask(), nullptr);
    EXPECT_NE (t.layer->getEllipseAddon().getMask(), nullptr);
    const auto again = renderWorking (t);
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (pixelsOf (*again), workingBefore);
}
