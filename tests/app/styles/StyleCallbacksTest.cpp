/*
 * Tests the style browser's callbacks, the style saver and the preview worker, the first two
 * against a StyleHost that counts calls and records timers instead of acting on them. A choice or
 * a save is made directly, and the test then reads which timer was started with which interval,
 * what the host was asked to do and what is on disk. The message loop is pumped only where a
 * result arrives later. The preview test uses the real main component's browser instead, and runs
 * the worker thread to its end.
 */
#include "StyleAppTestSupport.h"
#include "imaging/SxRandom.h"
#include "app/styles/BuiltinContent.h"
#include "app/styles/RenderPresetImagePreviewsThread.h"
#include "workspace/browser/PresetImageList.h"
#include "workspace/browser/StyleFileWriter.h"

using namespace styletest;
using apptest::FreshHome;
using apptest::startedComponent;

namespace
{
// Two stacks exist side by side here: the one of the started main window, and the private one in
// host that the callbacks and the saver work on.
struct StyleFixture : apptest::MainWindowTest<>
{
    // The store belongs to the started main component, yet callbacks built on host write their
    // category there, which is why the tests read it from here.
    SettingsStore& settings() { return main->getUserSettings(); }

    /** Runs the message loop until done says so (or maxSlices of 5 ms pass). */
    static void pumpUntil (const std::function<bool()>& done, int maxSlices = 200)
    {
        // The default limit is 200 slices of 5 ms, about a second. Reaching it is not reported, so
        // a caller has to check its condition again afterwards.
        for (int i = 0; i < maxSlices && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    // Being a member, it is built before SetUp runs and destroyed after TearDown, so it outlives
    // the callbacks and savers made in the test bodies.
    StyleHost host;
};

// Gives the saved form of the whole stack as text, so that comparing two strings finds a change in
// whatever setting a layer saves.
juce::String documentOf (LayerManager& manager)
{
    SxPropertySet set;
    manager.saveDocument (set, nullptr);
    return set.createXml()->toString();
}
} // namespace

//==============================================================================
using StyleBrowserCallbacksTest = StyleFixture;

TEST_F (StyleBrowserCallbacksTest, CategoryByNameIgnoresCaseAndUnknownNamesSelectTheFirst)
{
    StyleBrowserCallbacks callbacks (host);
    // The host's groups are Effects, Paint and Auto Paint, so PAINT matches index 1 once case is
    // ignored. The host records the index together with the flag it was given.
    callbacks.selectCategoryByName ("PAINT", 1, true);
    EXPECT_EQ (callbacks.getCurrentCategory(), 1);
    EXPECT_EQ (host.selections, juce::StringArray ("1 true"));

    callbacks.selectCategoryByName ("no such group", 0, false);
    EXPECT_EQ (callbacks.getCurrentCategory(), 0);
    // The default of -1 is not a valid category, so a key that was never stored cannot pass for
    // the stored 0.
    EXPECT_EQ (settings().getIntValue (StyleBrowserCallbacks::lastCategoryKey, -1), 0);
}

TEST_F (StyleBrowserCallbacksTest, SetCurrentCategoryClampsAndStoresButTheCurrentIndexChangesNothing)
{
    StyleBrowserCallbacks callbacks (host);
    struct Case { int requested, expected; };
    // Three groups allow 0 to 2, so 7 becomes 2 and -3 becomes 0. Each case also lands on another
    // index than the one before it, which matters because choosing the current index stores
    // nothing.
    for (const auto c : { Case { 7, 2 }, Case { -3, 0 }, Case { 1, 1 } })
    {
        callbacks.setCurrentCategory (c.requested, 0, true);
        EXPECT_EQ (callbacks.getCurrentCategory(), c.expected) << c.requested;
        EXPECT_EQ (settings().getIntValue (StyleBrowserCallbacks::lastCategoryKey, -1), c.expected) << c.requested;
    }

    // The loop ended on category 1. With the key and the record cleared, choosing 1 again would
    // leave a trace if it wrote or selected anything.
    settings().removeValue (StyleBrowserCallbacks::lastCategoryKey);
    host.selections.clear();
    callbacks.setCurrentCategory (1, 0, true);
    EXPECT_FALSE (settings().containsKey (StyleBrowserCallbacks::lastCategoryKey));
    EXPECT_TRUE (host.selections.isEmpty());
}

TEST_F (StyleBrowserCallbacksTest, RandomizeChangesOnlyASingleSelectedLayerAndAlwaysAddsAnUndoPoint)
{
    StyleBrowserCallbacks callbacks (host);
    auto& first = host.addLayer();
    auto& second = host.addLayer();
    // Selecting through the layers themselves lets both be selected together; the assertion below
    // makes sure of it.
    first.setSelected (true);
    second.setSelected (true);
    ASSERT_EQ (host.manager.getSelectedLayers().size(), 2);

    // A fixed seed makes the random settings the same on each run, so the comparison further down
    // does not depend on luck.
    seedSharedRandom (5);
    const auto before = documentOf (host.manager);
    callbacks.randomizeSettings();
    EXPECT_EQ (documentOf (host.manager), before);
    // The undo point is added even though nothing was randomized.
    EXPECT_EQ (host.undoPoints, 1);

    // Selecting through the manager drops the first layer from the selection and leaves exactly
    // one, the case in which randomizing takes effect.
    host.manager.selectLayer (&second, true);
    ASSERT_EQ (host.manager.getSelectedLayers().size(), 1);
    callbacks.randomizeSettings();
    EXPECT_NE (documentOf (host.manager), before);
    EXPECT_EQ (host.undoPoints, 2);
}

TEST_F (StyleBrowserCallbacksTest, AClickWhileBusyIsDroppedOtherwiseTheLoadingPanelShowsAndTheStyleIsApplied)
{
    StyleBrowserCallbacks callbacks (host);
    const auto style = home.home.file ("A.pre");
    // The contents need not be a real style: the recording timers never apply it, so the file is
    // not loaded in this test.
    style.replaceWithText ("x");

    host.busy = true;
    callbacks.presetChosen (style.getFullPathName());
    // A click made while busy is dropped rather than kept for later: there is no pending file and
    // no timer, although a render is reported as pending.
    EXPECT_EQ (callbacks.getPendingStyle(), juce::File());
    EXPECT_FALSE (host.timers.isTimerRunning (StyleBrowserCallbacks::applyStyleTimer));
    EXPECT_TRUE (callbacks.isRenderPending());

    host.busy = false;
    // A render thread alone, without the busy flag, is enough to drop the click.
    host.renderThread = true;
    callbacks.presetChosen (style.getFullPathName());
    EXPECT_EQ (callbacks.getPendingStyle(), juce::File());

    host.renderThread = false;
    // Without a working image the choice is remembered, but neither the timer nor the panel is
    // started.
    host.workingImage = false;
    callbacks.presetChosen (style.getFullPathName());
    EXPECT_EQ (callbacks.getPendingStyle(), style);
    EXPECT_FALSE (host.timers.isTimerRunning (StyleBrowserCallbacks::applyStyleTimer));
    EXPECT_EQ (callbacks.getLoadingPanel(), nullptr);

    host.workingImage = true;
    // The size is set before the panel appears because the panel is centred in its parent: 400 by
    // 300 puts the centre at 200, 150.
    host.panelParent.setSize (400, 300);
    callbacks.presetChosen (style.getFullPathName());
    ASSERT_NE (callbacks.getLoadingPanel(), nullptr);
    auto* panel = callbacks.getLoadingPanel();
    EXPECT_EQ (panel->getParentComponent(), &host.panelParent);
    EXPECT_EQ (panel->titleLabel->getText(), "Loading Preset");
    EXPECT_EQ (panel->getBounds().getCentre(), juce::Point<int> (200, 150));
    EXPECT_EQ (host.timers.getTimerInterval (StyleBrowserCallbacks::applyStyleTimer), 100);

    // A second choice before the render replaces the pending style and reuses the panel.
    const auto other = home.home.file ("B.pre");
    callbacks.presetChosen (other.getFullPathName());
    EXPECT_EQ (callbacks.getPendingStyle(), other);
    EXPECT_EQ (callbacks.getLoadingPanel(), panel);

    callbacks.hideLoadingPanel();
    // The panel is read through the pointer taken earlier, so hiding must only detach it from its
    // parent and not delete it.
    EXPECT_EQ (panel->getParentComponent(), nullptr);
}

TEST_F (StyleBrowserCallbacksTest, ListChangesAndGroupChoicesAskForPreviewsLater)
{
    StyleBrowserCallbacks callbacks (host);
    callbacks.presetsChanged();
    // All three requests use the same timer, so a later one replaces the interval of the one
    // before: 1000, then 500, then 2000.
    EXPECT_EQ (host.timers.getTimerInterval (StyleBrowserCallbacks::previewTimer), 1000);
    callbacks.refreshPreviews();
    EXPECT_EQ (host.timers.getTimerInterval (StyleBrowserCallbacks::previewTimer), 500);
    callbacks.layerTypeChosen (2);
    EXPECT_EQ (host.timers.getTimerInterval (StyleBrowserCallbacks::previewTimer), 2000);
    EXPECT_EQ (host.selections, juce::StringArray ("2 true"));
    EXPECT_EQ (host.undoPoints, 1);
    EXPECT_EQ (callbacks.getCategoryNames(), host.groups);
}

//==============================================================================
using StyleSaverTest = StyleFixture;

TEST_F (StyleSaverTest, SavingOverALayerStyleAsksAndOkLeavesOnlyTheNewStyle)
{
    testsupport::RecordingMessageBox box;
    // The single answer accepts the replacement.
    box.answers = { true };
    StyleSaver saver (host);
    host.addLayer();
    const auto folder = saver.getFolder();
    folder.createDirectory();
    // The style in the way is of the other kind. Effect and layer styles differ only in their
    // extension but share one set of names, so saving A.pre has to ask about A.prel.
    folder.getChildFile ("A.prel").replaceWithText ("old layer style");
    folder.getChildFile ("A.jpg").replaceWithText ("stale");

    saver.nameEntered ("A", stylefiles::StyleKind::effect);
    ASSERT_EQ (box.shown.size(), 1u);
    EXPECT_EQ (box.shown[0].title, "Replace Preset?");
    EXPECT_EQ (box.shown[0].message, "You already have a preset named \"A\". Would you like to replace it?");
    EXPECT_EQ (host.viewChanges, 1);
    // Previews and the stack's render are each stopped once, since the save renders the same stack
    // for the style's picture.
    EXPECT_EQ (host.previewStops, 1);
    EXPECT_EQ (host.renderStops, 1);

    EXPECT_TRUE (folder.getChildFile ("A.pre").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("A.prel").exists());
    EXPECT_FALSE (folder.getChildFile ("A.jpg").exists());
    const auto read = stylefiles::readStyleFile (folder.getChildFile ("A.pre"));
    ASSERT_TRUE (read.ok) << read.error;
    EXPECT_EQ (read.set.getValue ("ClassName1"), "CorvellaBaseEffect");

    // These timers are started only after the message loop has run. The recording timers keep
    // their interval even if they fire meanwhile, so both can be read afterwards.
    pumpUntil ([&] { return host.timers.isTimerRunning (StyleSaver::previewTimer); });
    EXPECT_EQ (host.timers.getTimerInterval (StyleSaver::rebuildBrowserTimer), 400);
    EXPECT_EQ (host.timers.getTimerInterval (StyleSaver::previewTimer), 2000);
}

TEST_F (StyleSaverTest, AStyleThatCannotBeWrittenIsAnsweredBeforeTheStackIsRendered)
{
    testsupport::RecordingMessageBox box;
    StyleSaver saver (host);
    host.addLayer();
    // A file stands where the style folder would be made: no style can be written there.
    const auto folder = saver.getFolder();
    // The folder has to go first, since a file cannot take its name while it exists.
    folder.deleteRecursively();
    ASSERT_TRUE (folder.replaceWithText ("in the way"));
    // The counter belongs to the class and not to one saver, so earlier tests may have raised it.
    // Only the difference from this value means something.
    const auto rendersBefore = StyleSaver::stackRendersForStyles();

    saver.nameEntered ("B", stylefiles::StyleKind::effect);
    // The answer may come through the message loop, so the test waits for the box before looking
    // at it.
    pumpUntil ([&] { return ! box.shown.empty(); });

    ASSERT_EQ (box.shown.size(), 1u);
    EXPECT_EQ (box.shown[0].title, "Save Preset");
    EXPECT_EQ (box.shown[0].message, "The style could not be saved: Could not make the folder \"" + folder.getFullPathName()
                                     + "\": a file of that name is in the way.");
    EXPECT_EQ (StyleSaver::stackRendersForStyles(), rendersBefore) << "the stack was rendered for a style that could not be written";
    EXPECT_TRUE (folder.existsAsFile());
    EXPECT_EQ (folder.loadFileAsString(), "in the way");
    // Clears the way, so that the next save can make the folder itself.
    folder.deleteFile();

    // Where it can be written, the stack is rendered once for it.
    saver.nameEntered ("B", stylefiles::StyleKind::effect);
    // Nothing is pumped before this check: the render and the file are both done when nameEntered
    // returns.
    EXPECT_EQ (StyleSaver::stackRendersForStyles(), rendersBefore + 1);
    EXPECT_TRUE (folder.getChildFile ("B.pre").existsAsFile());
}

TEST_F (StyleSaverTest, CancelWritesNothingAndReopensTheDialogOfThatKind)
{
    testsupport::RecordingMessageBox box;
    // One refusal for each of the two saves below.
    box.answers = { false, false };
    host.layered = false;
    StyleSaver saver (host);
    const auto folder = saver.getFolder();
    folder.createDirectory();
    folder.getChildFile ("A.pre").replaceWithText ("old effect style");

    saver.nameEntered ("A", stylefiles::StyleKind::effect);
    EXPECT_EQ (host.timers.getTimerInterval (StyleSaver::reopenEffectDialogTimer), 400);
    // Only A.pre exists, yet saving a layer style of that name is refused in the same way, and the
    // timer is the one for the layer dialog.
    saver.nameEntered ("A", stylefiles::StyleKind::layer);
    EXPECT_EQ (host.timers.getTimerInterval (StyleSaver::reopenLayerDialogTimer), 400);
    EXPECT_EQ (folder.getChildFile ("A.pre").loadFileAsString(), "old effect style");
    EXPECT_FALSE (folder.getChildFile ("A.prel").exists());
    // A declined save must leave running previews and renders alone, so neither was stopped.
    EXPECT_EQ (host.previewStops, 0);
    EXPECT_EQ (host.renderStops, 0);
}

TEST_F (StyleSaverTest, RefusedNamesAndEmptyNamesWriteNothing)
{
    testsupport::RecordingMessageBox box;
    StyleSaver saver (host);
    // An empty name ends quietly, without a message; the refused name below gets one and reopens
    // its dialog.
    saver.nameEntered ({}, stylefiles::StyleKind::effect);
    EXPECT_TRUE (box.shown.empty());

    saver.nameEntered ("../outside", stylefiles::StyleKind::effect);
    ASSERT_EQ (box.shown.size(), 1u);
    EXPECT_EQ (host.timers.getTimerInterval (StyleSaver::reopenEffectDialogTimer), 400);
    // Had the name been taken as a path, its ".." would have put the file beside the style folder,
    // so that is where the test looks.
    EXPECT_FALSE (saver.getFolder().getParentDirectory().getChildFile ("outside.pre").exists());
}

//==============================================================================
using PreviewRendererTest = StyleFixture;

TEST_F (PreviewRendererTest, RendersEveryEffectStyleNotYetPreviewedAndHandsThePicturesToTheBrowser)
{
    ASSERT_TRUE (builtincontent::installEffectPresets (true).ok());
    const auto folder = builtincontent::getEffectPresetFolder();
    // Two files that must yield no picture: one with the right extension but unreadable contents,
    // one of the kind that is not previewed.
    folder.getChildFile ("Broken.pre").replaceWithText ("not a style");
    folder.getChildFile ("Layer.prel").replaceWithText ("layer styles get no preview");

    // The main component's own browser: it knows the product's layer types.
    ASSERT_NE (main->getPresetManager(), nullptr);
    auto& browser = *main->getPresetManager();
    browser.buildPanel();
    auto* list = browser.getImageList();
    ASSERT_NE (list, nullptr);
    ASSERT_FALSE (list->getPresetFiles().isEmpty()) << "the installed effect styles are listed";

    const auto already = folder.getChildFile ("Tone Gold.pre");
    // The 4 by 4 picture serves as a marker: if the worker rendered this style again, an entry of
    // the full preview size would appear for it.
    list->renderedPreviews.add (new PresetRenderedCacheImage (juce::Image (juce::Image::RGB, 4, 4, true), already));

    // Made outside the scope below because the renderer is given the image itself and must be gone
    // before it.
    auto working = bandedPhoto (120, 80);
    {
        RenderPresetImagePreviewsThread renderer (browser, *working, main->getLayerTypes());
        renderer.startThread();
        // Both conditions are needed: when the thread ends, finished pictures may still be waiting
        // for the message loop to hand them over. The limit of 24000 slices of 5 ms allows about
        // two minutes.
        pumpUntil ([&] { return ! renderer.isThreadRunning() && renderer.getNumWaiting() == 0; }, 24000);
        EXPECT_FALSE (renderer.isThreadRunning());
    }

    int previewed = 0;
    for (auto* rendered : list->renderedPreviews)
    {
        EXPECT_FALSE (stylefiles::isLayerStyleFile (rendered->presetFile));
        EXPECT_NE (rendered->presetFile.getFileName(), "Broken.pre");
        if (rendered->presetFile == already)
            EXPECT_EQ (rendered->image.getWidth(), 4);   // already previewed: not rendered again
        else
        {
            ++previewed;
            EXPECT_EQ (rendered->image.getWidth(), RenderPresetImagePreviewsThread::previewSide);
        }
    }
    // Without this check the loop would also pass with nothing in the list but the marker added
    // above.
    EXPECT_GT (previewed, 0);
}
