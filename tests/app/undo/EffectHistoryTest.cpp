/*
 * Tests undo at two levels: SxUndo, a bounded list of property sets with a current position, and
 * EffectHistory, which fills such sets from a layer stack and restores the stack from them. Undo
 * points are recorded after a change, so the newest snapshot matches the current state and undo
 * goes to the one before it. An empty set means there is nowhere to step, and the stack is then
 * left as it is.
 */
#include "core/SxPropertyValues.h"
#include "../../layers/LayerTestSupport.h"
#include "app/undo/EffectHistory.h"

#include <gtest/gtest.h>

namespace
{
SxPropertySet snapshotNumbered (int n)
{
    SxPropertySet set;
    set.setValue ("n", n);
    return set;
}

// The fallback of -1 sets an empty snapshot apart from the numbered ones, which start at 1.
int numberOf (const SxPropertySet& set) { return set.getIntValue ("n", -1); }

TEST (SxUndoTest, KeepsTheLastFiveSnapshots)
{
    SxUndo undo;
    for (int i = 1; i <= 6; ++i)
        undo.push (snapshotNumbered (i));

    // Four steps back reach the second change; the first was dropped.
    for (int expected : { 5, 4, 3, 2 })
        EXPECT_EQ (numberOf (undo.undo()), expected);
    // The history now holds 2 to 6, with 2 at index 0. A further undo returns an empty set and
    // leaves the index at 0 instead of running below it.
    EXPECT_EQ (undo.undo().getAllProperties().size(), 0);
    EXPECT_EQ (undo.getIndex(), 0);
}

TEST (SxUndoTest, APushAfterAnUndoEndsTheRedoPath)
{
    SxUndo undo;
    undo.push (snapshotNumbered (1));
    undo.push (snapshotNumbered (2));
    EXPECT_EQ (numberOf (undo.undo()), 1);
    // The position is on 1, so this push replaces 2 and the history becomes 1, 3. That is why redo
    // finds nothing at first, and why undo then redo gives 1 and 3.
    undo.push (snapshotNumbered (3));

    EXPECT_EQ (undo.redo().getAllProperties().size(), 0);
    EXPECT_EQ (numberOf (undo.undo()), 1);
    EXPECT_EQ (numberOf (undo.redo()), 3);
}

TEST (SxUndoTest, NothingToStepToGivesAnEmptySet)
{
    SxUndo undo;
    EXPECT_EQ (undo.undo().getAllProperties().size(), 0); // nothing stored yet

    // Resetting a history that is already empty must leave it ready for the next push, which lands
    // at index 0.
    undo.reset();
    undo.push (snapshotNumbered (1));
    // The only snapshot is the current state: undo and redo have nowhere to go.
    EXPECT_EQ (undo.undo().getAllProperties().size(), 0);
    EXPECT_EQ (undo.redo().getAllProperties().size(), 0);
    EXPECT_EQ (undo.getIndex(), 0);
}

TEST (SxUndoTest, RedoAtTheNewestOfAFullHistoryDoesNothing)
{
    SxUndo undo;
    for (int i = 1; i <= 7; ++i)
        undo.push (snapshotNumbered (i));

    // Seven pushes leave 3 to 7, with the position on 7. A refused redo must not move that
    // position, or the undo that follows would not return 6.
    EXPECT_EQ (undo.redo().getAllProperties().size(), 0);
    EXPECT_EQ (numberOf (undo.undo()), 6);
    EXPECT_EQ (numberOf (undo.redo()), 7);
    EXPECT_EQ (undo.redo().getAllProperties().size(), 0);
}

TEST (SxUndoTest, ResetForgetsEverything)
{
    SxUndo undo;
    undo.push (snapshotNumbered (1));
    undo.push (snapshotNumbered (2));
    undo.reset();

    // An index and top of -1 mean empty, as distinct from 0, which means one snapshot is stored.
    EXPECT_EQ (undo.getIndex(), -1);
    EXPECT_EQ (undo.getTop(), -1);
    EXPECT_EQ (undo.undo().getAllProperties().size(), 0);
    EXPECT_EQ (undo.redo().getAllProperties().size(), 0);
}

//==============================================================================
struct EffectHistoryFixture : ::testing::Test
{
    // The manager takes ownership, and the returned reference lets a test change the layer
    // afterwards. After an undo or redo the tests look layers up by index instead of reusing it.
    layertest::StandInLayer& addStandIn (const juce::String& className)
    {
        auto layer = layertest::makeStandIn (className);
        auto& ref = *layer;
        manager.addLayerOnTop (std::move (layer));
        return ref;
    }

    layertest::StandInLayer& standInAt (int index) { return *dynamic_cast<layertest::StandInLayer*> (manager.getLayer (index)); }

    // Members are built in the order declared: the stack takes the shell's address, the two
    // references point into the stack, and the history keeps its data with the settings. Keep each
    // one after what it uses.
    layertest::FakeLayerShell shell;
    layertest::StandInPrototypes prototypes;
    layertest::Stack stack { nullptr, &shell };
    LayerManager& manager = stack.manager;
    layertest::RecordingLayerCallback& layerCallback = stack.layerCallback;
    SxPropertyValues settings;
    EffectHistory history { settings };
};

TEST_F (EffectHistoryFixture, UndoAndRedoRestoreTheStackAndItsSettings)
{
    addStandIn ("CorvellaPaintLayer").amount = 0.25f;
    history.addUndoPoint (manager);

    addStandIn ("CorvellaColorizeLayer");
    // The older layer changes in the same step that adds a new one, so a single undo has to bring
    // back both the layer count and the amount: from 0.75 with three layers to 0.25 with two.
    standInAt (1).amount = 0.75f;
    history.addUndoPoint (manager);

    ASSERT_TRUE (history.undoEffect (manager, &layerCallback));
    EXPECT_EQ (layertest::classNamesOf (manager), juce::StringArray ({ "StaticImageLayer", "CorvellaPaintLayer" }));
    EXPECT_FLOAT_EQ (standInAt (1).amount, 0.25f);

    ASSERT_TRUE (history.redoEffect (manager, &layerCallback));
    EXPECT_EQ (manager.getNumLayers(), 3);
    EXPECT_FLOAT_EQ (standInAt (1).amount, 0.75f);
    EXPECT_EQ (standInAt (2).getClassName(), "CorvellaColorizeLayer");

    EXPECT_FALSE (history.redoEffect (manager, &layerCallback)) << "the newest snapshot is the current state";
    EXPECT_EQ (manager.getNumLayers(), 3);
}

TEST_F (EffectHistoryFixture, TheActiveLayerIsStoredOnlyForASingleSelection)
{
    auto& lower = addStandIn ("CorvellaPaintLayer");
    auto& upper = addStandIn ("CorvellaColorizeLayer");

    manager.selectLayer (&upper, true);
    auto single = EffectHistory::takeSnapshot (manager);
    EXPECT_EQ (single.getIntValue (EffectHistory::activeLayerKey, -1), 2);

    // Passing false adds to the selection instead of replacing it, which gives the two selected
    // layers needed here.
    manager.selectLayer (&lower, false);
    ASSERT_EQ (manager.getSelectedLayers().size(), 2);
    // The key must be absent, not merely hold some special number, both for several selected
    // layers and for none.
    EXPECT_FALSE (EffectHistory::takeSnapshot (manager).containsKey (EffectHistory::activeLayerKey));

    manager.setLayerSelected (&lower, false);
    manager.setLayerSelected (&upper, false);
    EXPECT_FALSE (EffectHistory::takeSnapshot (manager).containsKey (EffectHistory::activeLayerKey));
}

TEST_F (EffectHistoryFixture, UndoWithOneSelectedLayerReselectsIt)
{
    addStandIn ("CorvellaPaintLayer");
    auto& upper = addStandIn ("CorvellaColorizeLayer");
    manager.selectLayer (&upper, true);
    upper.amount = 0.1f;
    history.addUndoPoint (manager);
    upper.amount = 0.9f;
    history.addUndoPoint (manager);

    ASSERT_TRUE (history.undoEffect (manager, &layerCallback));
    // Compared with the layer now at index 2 rather than with the earlier reference, because undo
    // may have put a different object there.
    EXPECT_EQ (manager.getSelectedLayer(), manager.getLayer (2));
    EXPECT_FLOAT_EQ (standInAt (2).amount, 0.1f);
}

TEST_F (EffectHistoryFixture, TheSecondUndoPointMarksTheDocumentChanged)
{
    settings.setValue (EffectHistory::freshProjectKey, true);
    addStandIn ("CorvellaPaintLayer");

    // The first point only records the starting state, so the count becomes 1 and the project
    // still reads as fresh. Only the next one stands for an edit.
    history.addUndoPoint (manager); // the document as opened
    EXPECT_TRUE (settings.getBoolValue (EffectHistory::freshProjectKey, true));
    EXPECT_EQ (settings.getIntValue (EffectHistory::undoCountKey), 1);

    history.addUndoPoint (manager);
    ASSERT_TRUE (settings.containsKey (EffectHistory::freshProjectKey)) << "a missing key would read as fresh";
    EXPECT_FALSE (settings.getBoolValue (EffectHistory::freshProjectKey, true));
    EXPECT_EQ (settings.getIntValue (EffectHistory::undoCountKey), 2);
}

TEST_F (EffectHistoryFixture, AnEmptySnapshotLeavesTheStackAlone)
{
    addStandIn ("CorvellaPaintLayer");
    history.addUndoPoint (manager);
    // With a single snapshot undo yields an empty set, and undoEffect reports false without
    // applying it. The static image and the paint layer both remain, hence the count of 2.
    EXPECT_FALSE (history.undoEffect (manager, &layerCallback));
    EXPECT_EQ (manager.getNumLayers(), 2);

    // After a reset there is no snapshot at all, and redo has to refuse in the same way.
    history.reset();
    EXPECT_FALSE (history.redoEffect (manager, &layerCallback));
    EXPECT_EQ (manager.getNumLayers(), 2);
}
} // namespace
