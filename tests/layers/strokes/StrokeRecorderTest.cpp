// The one stroke recorder under both brush add-ons: what a recorded stroke
// stores (the same keys and text the add-ons have always given), a save and
// load that give the same bytes again, and undo back to before the last stroke.
#include "../autopaint/AutoPaintTestSupport.h"
#include "../paint/PaintTestSupport.h"

#include "layers/autopaint/BrushPointListAddonEffectUI.h"

#include <gtest/gtest.h>

namespace
{
/** The stored strokes of a layer's set, key by key: "strokeCount" and every "stroke<i>" record as text. */
juce::String textOf (SxPropertySet& set)
{
    // Keys and values come from two arrays that run in step, so index i pairs them. The set's
    // order is kept in the text, so two sets match only if their stroke keys also come in the same
    // order. A set with no such keys gives an empty text.
    juce::String text;
    const auto& all = set.getAllProperties();
    for (int i = 0; i < all.size(); ++i)
        if (all.getAllKeys()[i].startsWith ("stroke"))
            text << all.getAllKeys()[i] << "=" << all.getAllValues()[i] << "\n";
    return text;
}

// Saves the layer into a fresh set and reduces that to the stroke text, so one string comparison
// covers all its stored strokes. It needs nothing of the layer but saveToPropertySet with a null
// second argument.
template <class LayerType>
juce::String strokesOf (LayerType& layer)
{
    SxPropertySet set;
    layer.saveToPropertySet (set, nullptr);
    return textOf (set);
}

/** A paint layer over a 400 x 300 working image, with its shell. */
struct PaintSetup
{
    // The image is in place before the callback is attached, so the layer cannot meet a callback
    // that has no working image yet.
    PaintSetup()
    {
        host.working = makeSxRef<SxImageRgbaBytes> (400, 300);
        layer.layerCallback = &host;
    }
    CorvellaBrushPointListAddon& addon() { return *layer.getAddon(); }

    // The order of these members matters: held is built from shell, and layer refers into held.
    // Destruction runs the other way, so held goes while the shell and the callback still exist.
    layertest::FakeLayerShell shell;
    painttest::WorkingImageCallback host;
    layertest::ShellHeld<CorvellaPaintLayer> held { shell };
    CorvellaPaintLayer& layer = *held.layer;
};

/** An auto-paint layer over a 100 x 80 working image, with its shell. */
struct MaskSetup
{
    MaskSetup() { layer.layerCallback = &callback; }
    BrushPointListAddonEffectUI& addon() { return layer.getBrushAddon(); }

    // Plays a whole gesture with the paint tool: one brushMoved for each point, then one
    // brushReleased with the full list. The release needs that list because a mask stroke is
    // committed from the points handed over at the end.
    void drag (std::initializer_list<juce::Point<float>> points)
    {
        std::vector<juce::Point<float>> all;
        for (auto p : points)
        {
            // The third argument is the previous point, and the first move passes its own. For
            // 10,10 then 14,10 the second call gets 14,10 with 10,10 behind it.
            addon().brushMoved (addon().getPaintTool(), p, all.empty() ? p : all.back(), nullptr, 0);
            all.push_back (p);
        }
        addon().brushReleased (addon().getPaintTool(), all);
    }

    layertest::FakeLayerShell shell;
    autopainttest::WorkingImageCallback callback { 100, 80 };
    layertest::ShellHeld<CorvellaAutoLayer> held { shell };
    CorvellaAutoLayer& layer = *held.layer;
};
} // namespace

// Compares a stroke recorded through the tools with one filled in by hand, then sends the saved
// set through a load and a second save. The first half pins what is stored, the second that
// loading loses nothing.
TEST (StrokeRecorder, ColourStrokeStoresWhatTheAddonAlwaysStoredAndLoadsToTheSameBytes)
{
    PaintSetup recorded;
    recorded.addon().createTools();
    recorded.addon().paintBrush().size = 40.0f;
    recorded.addon().paintBrush().opacity = 0.5f;
    recorded.addon().paintBrush().colourVariance = 0.3f;
    recorded.addon().brushColour = makeSxColour (255, 200, 10, 20);
    // The x of 30.5 checks that a fraction survives both the recording and the text form.
    painttest::drag (recorded.addon(), recorded.addon().getPaintTool(), { { 10, 10 }, { 20, 12 }, { 30.5f, 14 } });
    painttest::drag (recorded.addon(), recorded.addon().getEraseTool(), { { 50, 60 } });
    SxPropertySet saved;
    recorded.layer.saveToPropertySet (saved, nullptr);

    // The same strokes put together field by field, as the add-on built them before it had a recorder.
    PaintSetup expected;
    // Style 0 stands for the paint tool's stroke and 1 for the eraser's. The eraser stroke is
    // expected to carry the same colour, opacity and variance as the painted one.
    for (const auto& [points, style] : { std::pair { std::vector<juce::Point<float>> { { 10, 10 }, { 20, 12 }, { 30.5f, 14 } }, 0 },
                                         std::pair { std::vector<juce::Point<float>> { { 50, 60 } }, 1 } })
    {
        SxCorvellaStroke stroke;
        for (auto p : points)
        {
            stroke.mLine.add (p);
            // A colour stroke keeps one diameter beside each point, so both lists must have the
            // same length.
            stroke.brushDiameterList.add (40.0f);
        }
        stroke.mColor = makeSxColour (255, 200, 10, 20);
        stroke.mOpacity = 0.5f;
        stroke.mDiameter = 40.0f;
        stroke.mSoftness = 1.0f;
        stroke.hueVariance = 0.3f;
        stroke.strokeStyle = style;
        expected.addon().strokes.push_back (stroke);
    }
    // Both layers hold the same brush and colour before the save, so a difference in the text can
    // come only from the strokes.
    expected.addon().paintBrush() = recorded.addon().paintBrush();
    expected.addon().brushColour = recorded.addon().brushColour;
    SxPropertySet built;
    expected.layer.saveToPropertySet (built, nullptr);
    EXPECT_EQ (textOf (saved), textOf (built));
    // Equal texts alone would also pass if both layers had stored nothing, so the count and the
    // second record are checked on their own.
    EXPECT_EQ (saved.getIntValue ("strokeCount"), 2);
    EXPECT_TRUE (saved.containsKey ("stroke1"));

    PaintSetup reloaded;
    reloaded.layer.loadFromPropertySet (saved, nullptr);
    // The stroke count is asserted before the second save, so a load that drops strokes is told
    // apart from a save that writes them differently.
    ASSERT_EQ (reloaded.addon().strokes.size(), 2u);
    SxPropertySet again;
    reloaded.layer.saveToPropertySet (again, nullptr);
    EXPECT_EQ (textOf (again), textOf (saved));
}

TEST (StrokeRecorder, MaskStrokeStoresWhatTheAddonAlwaysStoredAndLoadsToTheSameBytes)
{
    MaskSetup recorded;
    recorded.addon().createTools();
    recorded.addon().maskBrush().size = 30.0f;
    recorded.addon().maskBrush().opacity = 0.6f;
    recorded.drag ({ { 10, 10 }, { 14, 10 }, { 18.5f, 11 } });
    // The drag helper works the paint tool only, so the eraser's single dab is sent by hand: one
    // move, then the release with the same point.
    recorded.addon().brushMoved (recorded.addon().getEraseTool(), { 40, 40 }, { 40, 40 }, nullptr, 1);
    recorded.addon().brushReleased (recorded.addon().getEraseTool(), { { 40, 40 } });
    SxPropertySet saved;
    recorded.layer.saveToPropertySet (saved, nullptr);

    MaskSetup expected;
    for (const auto& [points, style] : { std::pair { std::vector<juce::Point<float>> { { 10, 10 }, { 14, 10 }, { 18.5f, 11 } }, 0 },
                                         std::pair { std::vector<juce::Point<float>> { { 40, 40 } }, 1 } })
    {
        SxPointList line;
        for (auto p : points)
            line.add (p);
        // A mask line carries the size of the working image, here the 100 x 80 of MaskSetup's
        // callback. Without these two values the built text would differ from the recorded one.
        line.documentWidth = 100.0f;
        line.documentHeight = 80.0f;
        SxStroke stroke (std::move (line), recorded.addon().maskBrush().strokeColour, 0.6f);
        stroke.mDiameter = 30.0f;
        stroke.mSoftness = 1.0f;
        stroke.strokeStyle = style;
        expected.addon().strokes.add (stroke);
    }
    expected.addon().maskBrush() = recorded.addon().maskBrush();
    SxPropertySet built;
    expected.layer.saveToPropertySet (built, nullptr);
    EXPECT_EQ (textOf (saved), textOf (built));
    EXPECT_EQ (saved.getIntValue ("strokeCount"), 2);

    MaskSetup reloaded;
    reloaded.layer.loadFromPropertySet (saved, nullptr);
    ASSERT_EQ (reloaded.addon().strokes.size(), 2);
    SxPropertySet again;
    reloaded.layer.saveToPropertySet (again, nullptr);
    EXPECT_EQ (textOf (again), textOf (saved));
}

TEST (StrokeRecorder, UndoTakesThePaintStackBackToBeforeTheLastStroke)
{
    painttest::PaintPrototypes prototypes;
    layertest::FakeLayerShell shell;
    painttest::PaintStack stack (layertest::makePhotograph (200, 150), prototypes.registry, &shell);
    auto* layer = stack.add();
    auto& addon = *layer->getAddon();
    addon.createTools();
    painttest::drag (addon, addon.getPaintTool(), { { 20, 20 }, { 40, 30 } });

    // Every stroke is one undo step: the document as it stood after the first stroke.
    const int undoPointsAfterFirst = stack.host.undoPoints;
    // The exact number is left open here because adding the layer may count as well; what matters
    // below is the difference of one.
    EXPECT_GE (undoPointsAfterFirst, 1);
    SxPropertySet beforeLast;
    stack.save (beforeLast);
    // The text is taken now because the layer is about to get a second stroke.
    const auto strokesBeforeLast = strokesOf (*layer);

    painttest::drag (addon, addon.getEraseTool(), { { 30, 30 }, { 35, 30 } });
    EXPECT_EQ (stack.host.undoPoints, undoPointsAfterFirst + 1);
    ASSERT_EQ (addon.strokes.size(), 2u);

    stack.restore (beforeLast);
    // The layer is looked up again after the restore, as the old pointers may no longer belong to
    // the stack. It is the last in the manager's list, and the cast yields null if that is another
    // kind of layer.
    auto* restored = dynamic_cast<CorvellaPaintLayer*> (stack.stack.manager.getLayers()[stack.stack.manager.getNumLayers() - 1]);
    ASSERT_NE (restored, nullptr);
    ASSERT_EQ (restored->getAddon()->strokes.size(), 1u);
    // The remaining stroke must be the painted one, style 0, and not the eraser's.
    EXPECT_EQ (restored->getAddon()->strokes[0].strokeStyle, 0);
    EXPECT_EQ (strokesOf (*restored), strokesBeforeLast);
    EXPECT_TRUE (strokesBeforeLast.contains ("stroke0="));

    // Recording goes on over the restored list.
    restored->getAddon()->createTools();
    painttest::drag (*restored->getAddon(), restored->getAddon()->getPaintTool(), { { 60, 60 } });
    EXPECT_EQ (restored->getAddon()->strokes.size(), 2u);
}

TEST (StrokeRecorder, UndoTakesTheMaskBackToBeforeTheLastStroke)
{
    MaskSetup setup;
    setup.addon().createTools();
    setup.drag ({ { 10, 10 }, { 20, 10 } });
    SxPropertySet beforeLast;
    setup.layer.saveToPropertySet (beforeLast, nullptr);
    const int undoPointsAfterFirst = setup.callback.undoPoints;

    // The second stroke lies well away from the first, and its two points must not show up in the
    // text after the reload.
    setup.drag ({ { 50, 50 }, { 60, 50 } });
    EXPECT_EQ (setup.callback.undoPoints, undoPointsAfterFirst + 1) << "each stroke is one undo step";
    ASSERT_EQ (setup.addon().strokes.size(), 2);

    // Here undo is a load into the same layer, which must replace the stroke list: adding to it
    // would give three strokes instead of one.
    setup.layer.loadFromPropertySet (beforeLast, nullptr);
    ASSERT_EQ (setup.addon().strokes.size(), 1);
    SxPropertySet afterUndo;
    setup.layer.saveToPropertySet (afterUndo, nullptr);
    EXPECT_EQ (textOf (afterUndo), textOf (beforeLast));
}

TEST (StrokeRecorder, BothAddonsStartEachDragFromTheBrushAsItWasAtThePress)
{
    PaintSetup paint;
    paint.addon().createTools();
    paint.addon().paintBrush().size = 40.0f;
    // The first move acts as the press: it starts the drag and fixes the brush at size 40.
    paint.addon().brushMoved (paint.addon().getPaintTool(), { 100, 100 }, { 100, 100 }, nullptr, 0);
    // Something other than the add-on's own keys writes the document's brush mid-drag.
    paint.addon().paintBrush().size = 200.0f;
    paint.addon().paintBrush().opacity = 0.2f;
    // The press has reported a region of its own; clearing the list leaves just the second dab's
    // to check.
    paint.shell.regions.clear();
    paint.addon().brushMoved (paint.addon().getPaintTool(), { 110, 100 }, { 100, 100 }, nullptr, 0);
    ASSERT_EQ (paint.shell.regions.size(), 1u);
    // Size 40 reaches 40 / 2 + 1 = 21 pixels, so 110 gives 89 to 131 and 100 gives 79 to 121. The
    // size of 200 written mid-drag would have reached 101 pixels.
    EXPECT_EQ (*paint.shell.regions[0], SxRectF (89, 79, 131, 121));
    EXPECT_EQ (paint.addon().touchedBox ({ 110, 100 }), SxRectF (89, 79, 131, 121)) << "the layer's live dab box agrees";
    // An empty list is enough here because a colour stroke is made of the points recorded during
    // the drag.
    paint.addon().brushReleased (paint.addon().getPaintTool(), {});
    ASSERT_EQ (paint.addon().strokes.size(), 1u);
    EXPECT_EQ (paint.addon().strokes[0].mDiameter, 40.0f);
    EXPECT_EQ (paint.addon().strokes[0].brushDiameterList[1], 40.0f);
    // 1.0 is the opacity at the press, which this test had not touched, and not the 0.2 written
    // later.
    EXPECT_EQ (paint.addon().strokes[0].mOpacity, 1.0f);

    // The size keys during a drag are the user's own: the later dabs take them.
    paint.addon().paintBrush().size = 40.0f;
    paint.addon().brushMoved (paint.addon().getPaintTool(), { 100, 100 }, { 100, 100 }, nullptr, 0);
    // One press of this key takes the paint brush from 40 to 46. The first dab keeps 40, the
    // second gets 46, and the stroke's own diameter is the latest size.
    EXPECT_TRUE (paint.addon().keyPressed (juce::KeyPress (']'), false));
    paint.addon().brushMoved (paint.addon().getPaintTool(), { 110, 100 }, { 100, 100 }, nullptr, 0);
    paint.addon().brushReleased (paint.addon().getPaintTool(), {});
    EXPECT_EQ (paint.addon().strokes[1].brushDiameterList[0], 40.0f);
    EXPECT_EQ (paint.addon().strokes[1].brushDiameterList[1], 46.0f);
    EXPECT_EQ (paint.addon().strokes[1].mDiameter, 46.0f);

    MaskSetup mask;
    mask.addon().createTools();
    mask.addon().maskBrush().size = 30.0f;
    mask.addon().brushMoved (mask.addon().getPaintTool(), { 50, 40 }, { 50, 40 }, nullptr, 0);
    mask.addon().maskBrush().size = 100.0f;
    // The mask drag was pressed at size 30, so the 100 written before the release must not reach
    // the stroke.
    mask.addon().brushReleased (mask.addon().getPaintTool(), { { 50, 40 } });
    ASSERT_EQ (mask.addon().strokes.size(), 1);
    EXPECT_EQ (mask.addon().strokes[0].mDiameter, 30.0f);

    mask.addon().maskBrush().size = 30.0f;
    mask.addon().brushMoved (mask.addon().getPaintTool(), { 50, 40 }, { 50, 40 }, nullptr, 0);
    EXPECT_TRUE (mask.addon().keyPressed (juce::KeyPress (']'), false));
    mask.addon().brushReleased (mask.addon().getPaintTool(), { { 50, 40 } });
    // The key takes the mask brush from 30 to 55. With one diameter for the whole stroke, the new
    // size applies even to the dab made before the key.
    EXPECT_EQ (mask.addon().strokes[1].mDiameter, 55.0f);
}
