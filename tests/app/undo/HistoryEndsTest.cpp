// Undo at the oldest snapshot and redo at the newest change nothing: the stack,
// the selected layer and the canvas tool stay the same objects, and the next
// drag through the canvas tool still paints, on every layer type that takes strokes.
#include "../StrokeWindowTest.h"
#include "app/undo/EffectHistory.h"
#include "layers/stack/Layer.h"
#include "layers/tools/SxTool.h"
#include "workspace/view/GenericAppDocument.h"

namespace
{
struct HistoryEndsFixture : apptest::StrokeWindowTest
{
    /** A drag across the picture through the document view, as the mouse makes it. */
    void stroke (float row)
    {
        testsupport::SyntheticMouse mouse (*main->getDocument());
        mouse.gesture ({ inPicture (0.2f, row), inPicture (0.35f, row), inPicture (0.5f, row), inPicture (0.65f, row), inPicture (0.8f, row) });
        settle();
    }

    int strokesOf (Layer& layer) const
    {
        SxPropertySet settings;
        layer.saveToPropertySet (settings, nullptr);
        return settings.getIntValue ("strokeCount", 0);
    }

    /** What must not change at an end of the history. */
    struct Objects
    {
        juce::Array<Layer*> stack;
        Layer* selected = nullptr;
        SxTool* tool = nullptr;
        SxTool* viewTool = nullptr;
        bool operator== (const Objects& o) const
        {
            return stack == o.stack && selected == o.selected && tool == o.tool && viewTool == o.viewTool;
        }
    };
    Objects objects() const
    {
        auto& manager = *main->getLayerManager();
        return { manager.getLayers(), manager.getSelectedLayer(), main->getCurrentTool(), main->getDocument()->currentTool };
    }

};

class HistoryEnds : public HistoryEndsFixture, public ::testing::WithParamInterface<apptest::StrokeLayerCase>
{
};

TEST_P (HistoryEnds, UndoAtTheOldestAndRedoAtTheNewestKeepTheLayerAndItsToolPainting)
{
    auto* layer = openWithLayer (GetParam().typeIndex);
    ASSERT_NE (main->getWorkingImage(), nullptr);
    auto& undo = main->getEffectHistory()->getUndo();

    ASSERT_NE (layer, nullptr);
    ASSERT_EQ (layer->getTypeName(), juce::String (GetParam().typeName));
    ASSERT_NE (main->getCurrentTool(), nullptr) << "the new layer brings its brush";

    // Enough strokes that every snapshot the history keeps holds the layer.
    for (int i = 0; i < 5; ++i)
        stroke (0.2f + 0.12f * (float) i);
    ASSERT_EQ (strokesOf (*layer), 5);

    // Back to the oldest snapshot the history holds, then once more.
    while (undo.getIndex() > 0)
    {
        main->undoEffect();
        settle();
    }
    layer = main->getLayerManager()->getSelectedLayer();
    ASSERT_NE (layer, nullptr);
    ASSERT_EQ (layer->getTypeName(), juce::String (GetParam().typeName));
    ASSERT_NE (main->getCurrentTool(), nullptr) << "the restored layer brings its tool";
    const int atOldest = strokesOf (*layer);
    EXPECT_EQ (atOldest, 1) << "four steps back from the fifth stroke";

    const auto beforeOldest = objects();
    for (int i = 0; i < 3; ++i)
        main->undoEffect();
    settle();
    EXPECT_TRUE (objects() == beforeOldest) << "undo at the oldest snapshot replaced the stack, the layer or the tool";
    ASSERT_NE (main->getCurrentTool(), nullptr) << "undo at the oldest snapshot dropped the brush";
    EXPECT_TRUE (main->getCurrentTool()->isActive());
    stroke (0.9f);
    EXPECT_EQ (strokesOf (*layer), atOldest + 1) << "the stroke after undo at the oldest was not recorded";

    // That stroke ended the redo path: redo has nothing to do, however often it is asked.
    const auto beforeNewest = objects();
    for (int i = 0; i < 3; ++i)
        main->redoEffect();
    settle();
    EXPECT_TRUE (objects() == beforeNewest) << "redo at the newest snapshot replaced the stack, the layer or the tool";
    stroke (0.5f);
    EXPECT_EQ (strokesOf (*layer), atOldest + 2) << "the stroke after redo at the newest was not recorded";
}

TEST_P (HistoryEnds, UndoAndRedoStepThroughTheFiveSnapshots)
{
    openWithLayer (GetParam().typeIndex);
    auto& undo = main->getEffectHistory()->getUndo();
    for (int i = 0; i < 6; ++i)
        stroke (0.2f + 0.1f * (float) i);
    ASSERT_EQ (undo.getIndex(), 4) << "the history is full";

    // Four steps back reach the second stroke's snapshot; a fifth changes nothing.
    for (int expected : { 5, 4, 3, 2 })
    {
        main->undoEffect();
        settle();
        auto* layer = main->getLayerManager()->getSelectedLayer();
        ASSERT_NE (layer, nullptr);
        EXPECT_EQ (strokesOf (*layer), expected);
    }
    const auto atOldest = objects();
    main->undoEffect();
    settle();
    EXPECT_TRUE (objects() == atOldest);

    for (int expected : { 3, 4, 5, 6 })
    {
        main->redoEffect();
        settle();
        auto* layer = main->getLayerManager()->getSelectedLayer();
        ASSERT_NE (layer, nullptr);
        EXPECT_EQ (strokesOf (*layer), expected);
    }
    const auto atNewest = objects();
    main->redoEffect();
    settle();
    EXPECT_TRUE (objects() == atNewest);
    ASSERT_NE (main->getCurrentTool(), nullptr);
    stroke (0.85f);
    EXPECT_EQ (strokesOf (*main->getLayerManager()->getSelectedLayer()), 7);
}

INSTANTIATE_TEST_SUITE_P (LayerTypes, HistoryEnds,
                          apptest::strokeLayerCases(), apptest::strokeLayerName);
} // namespace
