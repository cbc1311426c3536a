/*
 * These tests play a style choice through to its effect on the layer stack without waiting in real
 * time. A chosen file starts the applyStyle timer, the stepped clock brings the tick, MainSide
 * passes it to DeferredWork, and StyleApplication then changes the stack and calls its host. The
 * host writes those calls into a list, so both the calls and their order can be compared. The last
 * test runs DeferredWork on a multi-timer of its own.
 */
#include "../../layers/LayerTestSupport.h"
#include "RecordingKitShell.h"
#include "SteppedKitClock.h"
#include "app/timers/StyleApplication.h"
#include "kit/alerts/SxAlertComponent.h"

#include <gtest/gtest.h>

namespace
{
/** The main component's side: a multi-timer handing its ticks to the dispatcher, and a recording host. */
struct MainSide final : KitMultiTimer, StyleApplicationHost
{
    // The id is noted before the work runs, so fired counts ticks even where the work itself does
    // nothing.
    void timerCallback (int timerId) override { fired.add (timerId); deferred.timerFired (timerId); }

    bool isRenderBusy() override { return renderBusy; }
    void dropActiveTool() override { calls.add ("dropTool"); }
    void stackChanged() override { calls.add ("stackChanged"); }
    void addUndoPoint() override { calls.add ("undoPoint"); }
    void requestFullRender() override { calls.add ("render"); }
    void removeBusyIndicator() override { calls.add ("removeBusy"); }
    SxControlChangedCallback* getAlertCallback() override { return nullptr; }
    bool usesLayerSelection() const override { return true; }

    DeferredWork deferred { *this };
    juce::StringArray calls;
    juce::Array<int> fired;
    bool renderBusy = false;
};

struct StyleApplicationFixture : ::testing::Test
{
    // Deleting a JUCE component takes it out of its parent's child list, so the alerts are
    // gathered first and deleted in a second loop.
    ~StyleApplicationFixture() override
    {
        // An alert left on screen by a test is the test's to remove.
        juce::Array<SxAlertComponent*> alerts;
        for (auto* child : kitShell.mainComponent.getChildren())
            if (auto* alert = dynamic_cast<SxAlertComponent*> (child))
                alerts.add (alert);
        for (auto* alert : alerts)
            delete alert;
    }

    // The last name ends up highest, and classNamesOf lists the stack in this same order, after
    // the StaticImageLayer at the bottom.
    void addLayers (LayerManager& target, const juce::StringArray& classNames)
    {
        for (const auto& name : classNames)
            target.addLayerOnTop (layertest::makeStandIn (name));
    }

    /** A style file of the binary form: "VER2", then the set's stream form. */
    juce::File writeStyle (const juce::String& name, const SxPropertySet& set)
    {
        juce::MemoryOutputStream out;
        // JUCE writes an int with its low byte first, so 0x32524556 goes out as 56 45 52 32, which
        // reads "VER2".
        out.writeInt (0x32524556);
        set.writeToStream (out);
        auto file = folder.file (name);
        EXPECT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
        return file;
    }

    // Saves a whole document, so applying it replaces the layers of the stack. The name must bring
    // its own extension, while layerStyle appends ".prel".
    juce::File effectStyle (const juce::String& name, const juce::StringArray& classNames)
    {
        layertest::Stack sourceStack;
        auto& source = sourceStack.manager;
        addLayers (source, classNames);
        SxPropertySet set;
        EXPECT_TRUE (source.saveDocument (set, nullptr));
        return writeStyle (name, set);
    }

    juce::File layerStyle (const juce::String& name, const juce::StringArray& classNames)
    {
        layertest::Stack sourceStack;
        auto& source = sourceStack.manager;
        addLayers (source, classNames);
        // Starts at 1 to leave the StaticImageLayer at the bottom unselected: the style then
        // carries just the named layers.
        for (int i = 1; i < source.getNumLayers(); ++i)
            source.selectLayer (source.getLayer (i), false);
        SxPropertySet set;
        EXPECT_TRUE (source.saveToPreset (set));
        return writeStyle (name + ".prel", set);
    }

    // Looks at direct children only, and gives null when none bears the name.
    juce::Component* findNamed (const juce::String& name)
    {
        for (auto* child : kitShell.mainComponent.getChildren())
            if (child->getName() == name)
                return child;
        return nullptr;
    }

    testsupport::RecordingKitShell kitShell;
    testsupport::SteppedKitClock clock;
    testsupport::TempFolder folder;
    layertest::FakeLayerShell layerShell;
    layertest::StandInPrototypes prototypes;
    // Declaration order matters from here on: the stack takes the layer shell's address, manager
    // and layerCallback refer into the stack, and styles, built last and destroyed first, refers
    // to them and to main.
    layertest::Stack stack { nullptr, &layerShell };
    LayerManager& manager = stack.manager;
    layertest::RecordingLayerCallback& layerCallback = stack.layerCallback;
    MainSide main;
    StyleApplication styles { main.deferred, manager, &layerCallback, main };
};

TEST_F (StyleApplicationFixture, OfTwoStylesChosenWithin100MsOnlyTheSecondIsApplied)
{
    const auto first = effectStyle ("first.cvs", { "CorvellaPaintLayer" });
    const auto second = effectStyle ("second.cvs", { "CorvellaColorizeLayer", "CorvellaAutoLayer" });

    styles.presetChosen (first);
    clock.advance (60);
    // This is at 60 ms. The check at 150 ms is past the first choice's 100 ms but only 90 ms after
    // the second; the step to 170 ms, 110 ms after it, lets the timer fire.
    styles.presetChosen (second);
    clock.advance (90);
    EXPECT_EQ (manager.getNumLayers(), 1) << "the second choice restarted the timer";

    clock.advance (20);
    // No CorvellaPaintLayer: the first style was dropped, not applied and then replaced.
    EXPECT_EQ (layertest::classNamesOf (manager),
               juce::StringArray ({ "StaticImageLayer", "CorvellaColorizeLayer", "CorvellaAutoLayer" }));
    EXPECT_EQ (main.fired, juce::Array<int> ({ DeferredWork::applyStyle }));
    // An effect style drops the active tool before anything else; a layer style, which only adds
    // layers, makes no such call.
    EXPECT_EQ (main.calls, juce::StringArray ({ "dropTool", "stackChanged", "undoPoint", "render" }));
    EXPECT_FALSE (main.deferred.isPending (DeferredWork::applyStyle)) << "stopped before its work";

    // A long further step shows that the timer does not repeat.
    clock.advance (1000);
    EXPECT_EQ (main.fired.size(), 1);
}

TEST_F (StyleApplicationFixture, ALayerStylePastTheLayerLimitShowsTheAlert)
{
    // Eight layers on top of the StaticImageLayer make nine, and the style's three would make
    // twelve.
    addLayers (manager, { "CorvellaPaintLayer", "CorvellaPaintLayer", "CorvellaPaintLayer", "CorvellaPaintLayer",
                          "CorvellaPaintLayer", "CorvellaPaintLayer", "CorvellaPaintLayer", "CorvellaPaintLayer" });
    const auto before = layertest::classNamesOf (manager);

    styles.presetChosen (layerStyle ("three", { "CorvellaColorizeLayer", "CorvellaAutoLayer", "CorvellaPaintLayer" }));
    clock.advance (DeferredWork::applyStyleDelayMs);

    auto* alert = dynamic_cast<SxAlertComponent*> (findNamed (StyleApplication::exceededAlertName));
    ASSERT_NE (alert, nullptr);
    // The style is refused as a whole: not even the first of its layers is added.
    EXPECT_EQ (layertest::classNamesOf (manager), before);
    // The stack is reported as changed even on refusal, but there is no undo point and no render.
    EXPECT_EQ (main.calls, juce::StringArray ({ "stackChanged", "removeBusy" }));
}

TEST_F (StyleApplicationFixture, ALayerStyleWithinTheLimitAddsItsLayers)
{
    addLayers (manager, { "CorvellaPaintLayer" });
    styles.presetChosen (layerStyle ("two", { "CorvellaColorizeLayer", "CorvellaAutoLayer" }));
    clock.advance (DeferredWork::applyStyleDelayMs);

    // The StaticImageLayer, the paint layer already there and the style's two.
    EXPECT_EQ (manager.getNumLayers(), 4);
    EXPECT_EQ (findNamed (StyleApplication::exceededAlertName), nullptr);
    EXPECT_EQ (main.calls, juce::StringArray ({ "stackChanged", "undoPoint", "render" }));
}

TEST_F (StyleApplicationFixture, NothingHappensForAFileThatIsNoStyleOrWhileRendering)
{
    addLayers (manager, { "CorvellaPaintLayer" });
    const auto before = layertest::classNamesOf (manager);

    const auto junk = folder.file ("junk.cvs");
    ASSERT_TRUE (junk.replaceWithText ("neither a tag nor XML"));
    auto junkLayer = folder.file ("junk.prel");
    ASSERT_TRUE (junkLayer.replaceWithText ("<plist><dict></dict></plist>"));

    // Plain text, well-formed XML with an empty dictionary, and a file that does not exist. The
    // clock runs the full delay for each, as the next choice would otherwise restart the timer
    // before this file was tried.
    for (const auto& file : { junk, junkLayer, folder.file ("missing.cvs") })
    {
        styles.presetChosen (file);
        clock.advance (DeferredWork::applyStyleDelayMs);
    }

    // The style chosen now is a valid one, so only the busy renderer can be what keeps it from
    // being applied.
    main.renderBusy = true;
    styles.presetChosen (effectStyle ("valid.cvs", { "CorvellaAutoLayer" }));
    clock.advance (DeferredWork::applyStyleDelayMs);

    EXPECT_EQ (layertest::classNamesOf (manager), before);
    EXPECT_TRUE (main.calls.isEmpty()) << main.calls.joinIntoString (",");
}

TEST (DeferredWorkTest, EachTimerStopsBeforeItsWorkSoWorkCanStartItAgain)
{
    testsupport::SteppedKitClock clock;
    struct Timers final : KitMultiTimer
    {
        void timerCallback (int timerId) override { deferred.timerFired (timerId); }
        DeferredWork deferred { *this };
    } timers;

    int repeats = 0;
    // Runs at 100, 200 and 300 ms: the first two runs start the timer again, the third does not.
    // Were the timer stopped after its work, that stop would cancel the new start and repeats
    // would stay at 1.
    timers.deferred.setWork (DeferredWork::refreshPreviews, [&]
    {
        if (++repeats < 3)
            timers.deferred.start (DeferredWork::refreshPreviews, 100);
    });
    timers.deferred.start (DeferredWork::refreshPreviews, 100);
    timers.deferred.start (DeferredWork::focusDocument, 600); // no work: it only stops

    clock.advance (1000);
    EXPECT_EQ (repeats, 3);
    EXPECT_FALSE (timers.deferred.isPending (DeferredWork::refreshPreviews));
    EXPECT_FALSE (timers.deferred.isPending (DeferredWork::focusDocument));
}
} // namespace
