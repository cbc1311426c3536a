#include "LayerTestSupport.h"

#include <gtest/gtest.h>

using namespace layertest;

namespace
{
struct ManagerTest : public ::testing::Test
{
    juce::StringArray classNames() const { return classNamesOf (stack.manager); }

    StandInPrototypes prototypes;
    Stack stack;
};
} // namespace

TEST_F (ManagerTest, SelectedIndexIsZeroForTheBaseAndForNoSelection)
{
    stack.add ("CorvellaPaintLayer");
    // 0 is both the photograph's index and the answer for no selection, so a caller cannot tell
    // the two apart by index.
    EXPECT_EQ (stack.manager.getSelectedIndex(), 0);
    stack.manager.selectLayer (stack.baseLayer, true);
    EXPECT_EQ (stack.manager.getSelectedIndex(), 0);
    EXPECT_EQ (stack.callback.selectionChanges, 1);
}

TEST_F (ManagerTest, AddLayerGoesAboveTheSelectedLayerOrItsParent)
{
    auto* lower = stack.add ("CorvellaPaintLayer");
    auto* upper = stack.add ("CorvellaColorizeLayer");
    auto* sub = addSubLayer (*lower, "CorvellaAutoLayer");

    // The sub-layer belongs to lower at index 1, so the new layer goes in above lower at 2 and
    // pushes upper from 2 to 3.
    stack.manager.selectLayer (sub, true);
    EXPECT_EQ (stack.manager.getSelectedLayer(), sub);
    auto added = makeStandIn ("CorvellaAutoLayer");
    auto* raw = added.get();
    stack.manager.addLayer (std::move (added));
    EXPECT_EQ (stack.manager.findLayer (raw), 2);
    EXPECT_EQ (stack.manager.findLayer (upper), 3);
    EXPECT_EQ (raw->manager, &stack.manager);

    // With nothing selected a new layer goes on top, here at index 4.
    stack.manager.selectLayer (nullptr, true);
    auto top = makeStandIn ("CorvellaAutoLayer");
    auto* topRaw = top.get();
    stack.manager.addLayer (std::move (top));
    EXPECT_EQ (stack.manager.findLayer (topRaw), 4);
}

TEST_F (ManagerTest, BackgroundEffectIsKeptDirectlyAboveThePhotograph)
{
    stack.add ("CorvellaPaintLayer");
    stack.add ("CorvellaBaseEffect");
    stack.add ("CorvellaColorizeLayer");
    stack.manager.keepBackgroundEffectFirst();
    EXPECT_EQ (classNames(), (juce::StringArray { "StaticImageLayer", "CorvellaBaseEffect", "CorvellaPaintLayer", "CorvellaColorizeLayer" }));
    EXPECT_EQ (stack.manager.getBackgroundEffect(), stack.manager.getLayer (1));
}

TEST_F (ManagerTest, InvalidateAboveTheTopFindsNothing)
{
    auto* lower = stack.add ("CorvellaPaintLayer");
    auto* top = stack.add ("CorvellaColorizeLayer");
    stack.manager.render (nullptr, false, false);
    lower->needsRenderFlag = top->needsRenderFlag = false;

    // The layer given is itself left unmarked, and the result tells whether there was a layer
    // above it to mark.
    EXPECT_FALSE (stack.manager.invalidateAbove (top, false));
    EXPECT_FALSE (top->needsRender());
    EXPECT_TRUE (stack.manager.invalidateAbove (lower, false));
    EXPECT_TRUE (top->needsRender());
    EXPECT_TRUE (stack.callback.requests.empty());
}

TEST_F (ManagerTest, InvalidateFromSparesLayersThatDoNotDependOnThoseBelow)
{
    auto* changed = stack.add ("CorvellaBaseEffect");
    auto* independent = stack.add ("CorvellaPaintLayer");
    auto* dependent = stack.add ("CorvellaAutoLayer");
    // A layer with this flag off does not need rendering again when something below it changes, so
    // invalidation passes over it and still marks the dependent layer above it.
    independent->dependsOnBelow = false;
    for (auto* layer : stack.manager.getLayers())
        layer->needsRenderFlag = false;

    // Unlike invalidateAbove, this marks the given layer as well. Passing true also makes one
    // render request, with the indicator on; the photograph below stays unmarked.
    stack.manager.invalidateFrom (changed, true);
    EXPECT_TRUE (changed->needsRender());
    EXPECT_FALSE (independent->needsRender());
    EXPECT_TRUE (dependent->needsRender());
    EXPECT_FALSE (stack.baseLayer->needsRender());
    ASSERT_EQ (stack.callback.requests.size(), 1u);
    EXPECT_TRUE (stack.callback.requests[0].indicator);
}

TEST_F (ManagerTest, DeletingALayerMarksOnlyDependentLayersAbove)
{
    auto* doomed = stack.add ("CorvellaBaseEffect");
    auto* paint = stack.add ("CorvellaPaintLayer");
    auto* autoPaint = stack.add ("CorvellaAutoLayer");
    paint->dependsOnBelow = false;
    paint->needsRenderFlag = autoPaint->needsRenderFlag = false;

    stack.manager.deleteLayer (doomed);
    EXPECT_EQ (stack.manager.getNumLayers(), 3);
    EXPECT_FALSE (paint->needsRender());
    EXPECT_TRUE (autoPaint->needsRender());
}

TEST_F (ManagerTest, RemoveAllLayersKeepsTheBaseOrHandsLayersBack)
{
    stack.add ("CorvellaPaintLayer");
    stack.add ("CorvellaColorizeLayer");
    stack.add ("CorvellaAutoLayer");
    // The first argument says whether the photograph goes too, the second whether removed layers
    // are deleted. Deleted layers leave nothing to return, so the result is empty.
    EXPECT_TRUE (stack.manager.removeAllLayers (false, true).empty());
    EXPECT_EQ (classNames(), (juce::StringArray { "StaticImageLayer" }));

    auto* paint = stack.add ("CorvellaPaintLayer");
    // Taking everything without deleting hands the layers back from the bottom up, the photograph
    // first, and leaves a stack of no layers.
    auto removed = stack.manager.removeAllLayers (true, false);
    EXPECT_EQ (stack.manager.getNumLayers(), 0);
    ASSERT_EQ (removed.size(), 2u);
    EXPECT_EQ (removed[0].get(), stack.baseLayer);
    EXPECT_EQ (removed[1].get(), paint);
}

TEST_F (ManagerTest, ReplaceFirstUserLayerHandsBackOrDeletesTheOldOne)
{
    auto* old = stack.add ("CorvellaPaintLayer");
    auto fresh = makeStandIn ("CorvellaColorizeLayer");
    auto* freshRaw = fresh.get();
    freshRaw->needsRenderFlag = false;
    // release() gives up ownership and the manager takes the bare pointer. With false the old
    // layer comes back to the caller; with true, as below, it is deleted and null is returned.
    auto returned = stack.manager.replaceFirstUserLayer (fresh.release(), false);
    EXPECT_EQ (returned.get(), old);
    EXPECT_EQ (stack.manager.getFirstUserLayer(), freshRaw);
    EXPECT_TRUE (freshRaw->needsRender());

    EXPECT_EQ (stack.manager.replaceFirstUserLayer (makeStandIn ("CorvellaAutoLayer").release(), true), nullptr);
    EXPECT_EQ (classNames(), (juce::StringArray { "StaticImageLayer", "CorvellaAutoLayer" }));
}

TEST_F (ManagerTest, InsertBelowALayerOutsideTheStackHandsTheLayerBack)
{
    auto* top = stack.add ("CorvellaPaintLayer");
    auto stranger = makeStandIn ("CorvellaAutoLayer");
    auto below = makeStandIn ("CorvellaColorizeLayer");
    auto* belowRaw = below.get();
    // Null means the stack took the layer. It gets index 1, the place of top, which moves up to 2.
    EXPECT_EQ (stack.manager.insertLayerBelow (std::move (below), top), nullptr);
    EXPECT_EQ (stack.manager.findLayer (belowRaw), 1);

    auto homeless = makeStandIn ("CorvellaColorizeLayer");
    auto* homelessRaw = homeless.get();
    // stranger is in no stack, so there is no place to insert at; the layer comes back instead of
    // being destroyed, and the caller owns it again.
    auto back = stack.manager.insertLayerBelow (std::move (homeless), stranger.get());
    EXPECT_EQ (back.get(), homelessRaw);
    EXPECT_EQ (stack.manager.getNumLayers(), 3);
}

TEST_F (ManagerTest, ReplaceLayerPutsTheNewLayerInTheOldOnesPlaceAndDeletesTheOldOne)
{
    stack.add ("CorvellaPaintLayer");
    auto* middle = stack.add ("CorvellaColorizeLayer");
    stack.add ("CorvellaBaseEffect");
    juce::StringArray log;
    // The addon writes to log, a local that ends before the fixture's stack does, so the layer
    // holding the addon has to be deleted within the test; replaceLayer does that.
    middle->adoptAddon (std::make_unique<RecordingAddon> (middle, "brush", log));

    auto fresh = makeStandIn ("CorvellaAutoLayer");
    auto* freshRaw = fresh.get();
    EXPECT_EQ (stack.manager.replaceLayer (std::move (fresh), middle), nullptr);
    EXPECT_EQ (classNames(), (juce::StringArray { "StaticImageLayer", "CorvellaPaintLayer", "CorvellaAutoLayer", "CorvellaBaseEffect" }));
    EXPECT_EQ (stack.manager.findLayer (freshRaw), 2);
    EXPECT_TRUE (log.contains ("brush:remove")) << "the old layer went, its controls first";

    // A layer outside the stack cannot be replaced: the new one comes back and nothing changes.
    auto stranger = makeStandIn ("CorvellaPaintLayer");
    auto other = makeStandIn ("CorvellaColorizeLayer");
    auto* otherRaw = other.get();
    EXPECT_EQ (stack.manager.replaceLayer (std::move (other), stranger.get()).get(), otherRaw);
    EXPECT_EQ (stack.manager.getNumLayers(), 4);
}

TEST_F (ManagerTest, HasVisibleLayerAboveLooksAboveTheParentOfASubLayer)
{
    auto* lower = stack.add ("CorvellaPaintLayer");
    auto* upper = stack.add ("CorvellaColorizeLayer");
    auto* sub = addSubLayer (*lower, "CorvellaAutoLayer");

    // A sub-layer is judged from its parent's place: sub sits under lower at index 1, and upper at
    // 2 is visible.
    EXPECT_TRUE (stack.manager.hasVisibleLayerAbove (sub));
    upper->visible = false;
    EXPECT_FALSE (stack.manager.hasVisibleLayerAbove (lower));
    EXPECT_FALSE (stack.manager.hasVisibleLayerAbove (upper));
}

TEST_F (ManagerTest, PrototypesAreFoundByExactClassName)
{
    auto paint = stack.manager.createLayerByClassName ("CorvellaPaintLayer");
    ASSERT_NE (paint, nullptr);
    EXPECT_EQ (paint->getTypeName(), "Paint");
    EXPECT_EQ (paint->manager, nullptr);
    // The result is an object of its own, not the prototype, and belongs to no stack until it is
    // added.
    EXPECT_NE (paint.get(), &prototypes.paint);
    EXPECT_EQ (stack.manager.createLayerByClassName ("Vintage"), nullptr);
    EXPECT_EQ (stack.manager.createLayerByClassName ("corvellapaintlayer"), nullptr);
    // A stack given no layer types makes none.
    EXPECT_EQ (LayerManager().createLayerByClassName ("CorvellaPaintLayer"), nullptr);
}

TEST_F (ManagerTest, SelectionWalksLayersBeforeTheirSubLayers)
{
    auto* lower = stack.add ("CorvellaPaintLayer");
    auto* upper = stack.add ("CorvellaColorizeLayer");
    auto* sub = addSubLayer (*lower, "CorvellaAutoLayer");
    // The walk visits lower, then its sub-layer, then upper, so sub is the first selected one
    // found. getSelectedLayers lists top-level layers alone and so leaves sub out.
    sub->selected = upper->selected = true;
    EXPECT_EQ (stack.manager.getSelectedLayer(), sub);
    EXPECT_EQ (stack.manager.getSelectedLayers(), (juce::Array<Layer*> { upper }));

    stack.manager.setLayerSelected (lower, true);
    EXPECT_FALSE (upper->isSelected());
    EXPECT_FALSE (lower->isSelected());
}

TEST_F (ManagerTest, StructuralOperationsPassTheGateFirst)
{
    auto* first = stack.add ("CorvellaPaintLayer");
    auto* second = stack.add ("CorvellaBaseEffect");
    int calls = 0;
    int layersSeenByGate = -1;
    // An operation may pass the gate more than once, so the layer count is recorded on the first
    // call; later calls could see a stack already changed.
    stack.manager.structuralGate = [&]
    {
        // The gate runs before the stack changes.
        if (calls++ == 0)
            layersSeenByGate = stack.manager.getNumLayers();
    };

    struct Case { const char* name; std::function<void()> operation; };
    // The cases share one stack and run in this order: first and second must still be in it when
    // they are used, and removeAllLayers comes last as it takes the photograph too.
    std::vector<Case> cases {
        { "addLayer", [&] { stack.manager.addLayer (makeStandIn ("CorvellaAutoLayer")); } },
        { "addLayerOnTop", [&] { stack.manager.addLayerOnTop (makeStandIn ("CorvellaAutoLayer")); } },
        { "insertLayerAt", [&] { stack.manager.insertLayerAt (makeStandIn ("CorvellaAutoLayer"), 0); } },
        { "insertLayerBelow", [&] { stack.manager.insertLayerBelow (makeStandIn ("CorvellaAutoLayer"), first); } },
        { "keepBackgroundEffectFirst", [&] { stack.manager.keepBackgroundEffectFirst(); } },
        { "detachLayer", [&] { stack.manager.detachLayer (second); } },
        { "replaceLayer", [&] { stack.manager.replaceLayer (makeStandIn ("CorvellaAutoLayer"),
                                                            stack.manager.getLayer (stack.manager.getNumLayers() - 1)); } },
        { "deleteLayer", [&] { stack.manager.deleteLayer (first); } },
        { "replaceFirstUserLayer", [&] { stack.manager.replaceFirstUserLayer (makeStandIn ("CorvellaAutoLayer").release(), true); } },
        { "restoreDocument", [&] { stack.manager.restoreDocument (SxPropertySet(), nullptr, nullptr); } },
        { "restoreFromPreset", [&] { stack.manager.restoreFromPreset (SxPropertySet(), nullptr); } },
        { "removeAllLayers", [&] { stack.manager.removeAllLayers (true, true); } },
    };

    for (auto& c : cases)
    {
        calls = 0;
        layersSeenByGate = -1;
        const int before = stack.manager.getNumLayers();
        c.operation();
        EXPECT_GE (calls, 1) << c.name;
        EXPECT_EQ (layersSeenByGate, before) << c.name;
    }
}

TEST_F (ManagerTest, DeletingALayerRemovesItsControlsFirst)
{
    juce::StringArray log;
    auto* layer = stack.add ("CorvellaPaintLayer");
    layer->adoptAddon (std::make_unique<RecordingAddon> (layer, "brush", log));
    stack.manager.deleteLayer (layer);
    // The log is matched exactly: deleting the layer asks the addon twice to remove its controls,
    // so an addon's removal has to bear being repeated.
    EXPECT_EQ (log.joinIntoString (" "), "brush:remove brush:remove");
}

TEST_F (ManagerTest, RandomizeDrawsFromTheSharedGenerator)
{
    auto* a = stack.add ("CorvellaPaintLayer");
    auto* b = stack.add ("CorvellaAutoLayer");
    seedSharedRandom (7);
    // Seed 7 is set before both runs, so equal amounts show that the draws come from the shared
    // generator. The two layers take separate draws and must differ.
    stack.manager.randomizeAll();
    const float first[] = { a->amount, b->amount };
    seedSharedRandom (7);
    stack.manager.randomizeAll();
    EXPECT_FLOAT_EQ (a->amount, first[0]);
    EXPECT_FLOAT_EQ (b->amount, first[1]);
    EXPECT_NE (a->amount, b->amount);
}

TEST_F (ManagerTest, LayersHandedOutOfTheStackNoLongerPointAtIt)
{
    auto* detachedOne = stack.add ("CorvellaPaintLayer");
    stack.add ("CorvellaAutoLayer");
    stack.add ("CorvellaColorizeLayer");

    auto detached = stack.manager.detachLayer (detachedOne);
    ASSERT_EQ (detached.get(), detachedOne);
    EXPECT_EQ (detached->manager, nullptr);

    // Back in a stack, it points at that stack again.
    stack.manager.addLayerOnTop (std::move (detached));
    EXPECT_EQ (detachedOne->manager, &stack.manager);

    // Handed out by a removal, with or without the base layer.
    auto aboveBase = stack.manager.removeAllLayers (false, false);
    // The re-added layer and the two others make three; the photograph stays behind, and the next
    // removal returns it as the one layer left.
    ASSERT_EQ (aboveBase.size(), 3u);
    for (auto& layer : aboveBase)
        EXPECT_EQ (layer->manager, nullptr) << layer->getClassName();

    auto all = stack.manager.removeAllLayers (true, false);
    ASSERT_EQ (all.size(), 1u);
    EXPECT_EQ (all[0]->manager, nullptr);
}
