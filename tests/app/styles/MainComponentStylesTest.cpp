/*
 * Runs the styles work inside a started main component, where the saver, the dialogs, the timers
 * and the render thread meet. The first test holds a threaded render inside a probe layer and
 * saves a style meanwhile, to show that the two never render the stack at once. The others follow
 * the install over several starts on one home folder, and the way from a dialog's name through a
 * refusal or a declined replacement to the timer that reopens the dialog. Timer callbacks are
 * called directly where waiting for them would only slow the test.
 */
#include "AppTestHelpers.h"
#include "app/styles/BuiltinContent.h"
#include "app/styles/MainComponentStyles.h"
#include "app/styles/StyleSaver.h"
#include "app/render/RenderThread.h"
#include "layers/stack/Layer.h"
#include "layers/stack/LayerManager.h"

#include <algorithm>
#include <atomic>

using apptest::FreshHome;
using apptest::pumpUntil;
using apptest::startedComponent;

namespace
{
int countStyles()
{
    return builtincontent::getEffectPresetFolder().getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*");
}

// Looks through direct children only and returns the first match, or null. A test that expects a
// new dialog must therefore delete the old one of that name first.
SxNamingDialog* findDialog (juce::Component& main, const juce::String& name)
{
    for (auto* child : main.getChildren())
        if (auto* dialog = dynamic_cast<SxNamingDialog*> (child); dialog != nullptr && dialog->getName() == name)
            return dialog;
    return nullptr;
}
/** Passes the picture below on unchanged, staying a while inside each render
    so that another render of the stack meanwhile would meet it there. */
struct OverlapProbe final : Layer
{
    std::unique_ptr<Layer> createInstance() const override { return std::make_unique<OverlapProbe>(); }

    SxImageRgbaBytes* renderCached (RenderContext& context) override
    {
        // Cleared before the wait rather than after it, so a request set during the sleep is not
        // wiped out.
        needsRenderFlag = false;
        // fetch_add returns the value before the addition: a lone render gets 0, while a second
        // one entering during the hold gets 1 and marks the overlap.
        if (inside.fetch_add (1) > 0)
            overlapped = true;
        // Set before the sleep, so whoever waits for it knows that the render is still being held
        // in here.
        reached = true;
        juce::Thread::sleep (holdMs);
        inside.fetch_sub (1);
        return context.previous;
    }

    // Atomic because the render thread and the test's thread both use them.
    std::atomic<int> inside { 0 }, holdMs { 0 };
    std::atomic<bool> overlapped { false }, reached { false };
};

SxRef<SxImageRgbaBytes> greyPicture (int width, int height)
{
    auto picture = SxRef<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (width, height));
    for (int y = 0; y < height; ++y)
        std::fill_n (picture->getLineWords (y), width, 0xff808080u);
    return picture;
}
} // namespace

// A style is saved with its picture, which renders the stack: a threaded render
// of the same stack still running must end first, or two threads render the
// same layers into the same images.
TEST (MainComponentStyles, SavingAStyleWhileAThreadedRenderRunsLetsItFinishBeforeRenderingTheStack)
{
    // Declared first and so destroyed last, after the window that works in this home.
    FreshHome home;
    testsupport::RecordingMessageBox box;
    auto window = std::make_unique<QeltMainWindow> (startedComponent());
    auto* main = window->getMainComponent();
    main->setImages (greyPicture (120, 80), greyPicture (60, 40));
    auto made = std::make_unique<OverlapProbe>();
    // The stack takes over the layer below, so this plain pointer is good only while the layer
    // stays in it.
    auto* probe = made.get();
    probe->layerCallback = main;
    main->getLayerManager()->addLayerOnTop (std::move (made));
    const auto settled = [] { return RenderThread::getCurrent() == nullptr; };
    main->renderAll();
    // The first render runs with holdMs at 0 and must be over before the overlap is staged.
    ASSERT_TRUE (pumpUntil (settled));

    // Both values are set before the new render is requested. A reached left true by the earlier
    // render would end the wait below at once, before the probe is entered again.
    probe->holdMs = 300;
    probe->reached = false;
    main->getLayerManager()->invalidateFrom (probe, false);
    main->requestRender (true, nullptr);
    ASSERT_NE (RenderThread::getCurrent(), nullptr);
    ASSERT_TRUE (pumpUntil ([probe] { return probe->reached.load(); }));

    // The render thread has just entered its 300 ms hold, so a save that did not wait for it would
    // meet it in the probe.
    main->getStyles()->getSaver().nameEntered ("While Rendering", stylefiles::StyleKind::effect);
    const auto saved = builtincontent::getEffectPresetFolder().getChildFile ("While Rendering.pre");
    // Waits for the file and for the end of threaded rendering, so that overlapped is read only
    // when no such render can still set it.
    ASSERT_TRUE (pumpUntil ([&] { return saved.existsAsFile() && settled(); }));
    EXPECT_FALSE (probe->overlapped.load()) << "the save rendered the stack beside the render thread";
    EXPECT_TRUE (box.shown.empty());
}

TEST (MainComponentStyles, TheFirstStartInstallsTheBuiltInsLaterStartsLeaveThemAndRebuildRestores)
{
    // Both components below work in this one home. Each scope ends its component before the next
    // start, as quitting the program would.
    FreshHome home;
    {
        auto main = startedComponent();
        ASSERT_NE (main->getStyles(), nullptr);
        EXPECT_EQ (main->getPresetManager()->callback, &main->getStyles()->getCallbacks());
        EXPECT_EQ (countStyles(), 36);
        EXPECT_EQ (builtincontent::getColorPaletteFolder().getNumberOfChildFiles (juce::File::findFiles, "*"), 54);
    }
    ASSERT_TRUE (builtincontent::getEffectPresetFolder().getChildFile ("Tone Blue.pre").deleteFile());
    {
        auto main = startedComponent();
        // The second start finds the style folder and leaves the gap; only the rebuild brings the
        // count from 35 back to 36.
        EXPECT_EQ (countStyles(), 35);
        main->rebuildDefaultPresets();
        EXPECT_EQ (countStyles(), 36);
    }
}

TEST (MainComponentStyles, DeclinedReplacementReopensTheSameDialogThroughTheMainTimers)
{
    FreshHome home;
    testsupport::RecordingMessageBox box;
    auto window = std::make_unique<QeltMainWindow> (startedComponent());
    auto* main = window->getMainComponent();
    auto* styles = main->getStyles();

    auto* layerDialog = main->saveSelectedLayersAsPreset();
    ASSERT_NE (layerDialog, nullptr);
    EXPECT_EQ (layerDialog->getName(), "PresetLayersSaveDialog");

    // A name from a dialog that is no longer the current one is ignored.
    main->showSavePresetDialog();
    auto* effectDialog = findDialog (*main, "PresetSaveDialog");
    ASSERT_NE (effectDialog, nullptr);
    // Tone Blue is an installed style, so accepting this name would have raised the replacement
    // question. The empty box shows that the outdated dialog was turned away before that.
    styles->nameEntered ("Tone Blue", layerDialog);
    EXPECT_TRUE (box.shown.empty());

    // The one answer waiting declines the replacement.
    box.answers = { false };
    styles->nameEntered ("Tone Blue", effectDialog);
    ASSERT_EQ (box.shown.size(), 1u);
    EXPECT_EQ (box.shown[0].title, "Replace Preset?");
    ASSERT_TRUE (main->isTimerRunning (MainComponentStyles::reopenEffectDialogTimer));
    EXPECT_EQ (main->getTimerInterval (MainComponentStyles::reopenEffectDialogTimer), 400);

    // With both dialogs gone, the search after the timer call can only find a newly made one.
    delete layerDialog;
    delete effectDialog;
    // Called directly instead of waiting 400 ms. The callback has to stop its own timer, or the
    // dialog would be opened again and again.
    main->timerCallback (MainComponentStyles::reopenEffectDialogTimer);
    EXPECT_FALSE (main->isTimerRunning (MainComponentStyles::reopenEffectDialogTimer));
    auto* reopened = findDialog (*main, "PresetSaveDialog");
    ASSERT_NE (reopened, nullptr);
    delete reopened;

    // With this product's settings a request for previews ends in a timer that does nothing.
    main->startTimer (MainComponentStyles::previewTimer, 2000);
    main->timerCallback (MainComponentStyles::previewTimer);
    EXPECT_FALSE (main->isTimerRunning (MainComponentStyles::previewTimer));
    EXPECT_EQ (styles->getCallbacks().getPreviewRenderer(), nullptr);
}

TEST (MainComponentStyles, TheSavedKindIsTheOneTheDialogWasOpenedForWhateverItsName)
{
    FreshHome home;
    testsupport::RecordingMessageBox box;
    auto window = std::make_unique<QeltMainWindow> (startedComponent());
    auto* main = window->getMainComponent();
    auto* styles = main->getStyles();

    // A layer dialog renamed as the effect dialog still answers for layers: a refused
    // name reopens the layer dialog, not the effect one.
    auto* layerDialog = main->saveSelectedLayersAsPreset();
    ASSERT_NE (layerDialog, nullptr);
    layerDialog->setName ("PresetSaveDialog");
    styles->nameEntered ("../x", layerDialog);
    ASSERT_EQ (box.shown.size(), 1u);
    EXPECT_TRUE (main->isTimerRunning (MainComponentStyles::reopenLayerDialogTimer));
    EXPECT_FALSE (main->isTimerRunning (MainComponentStyles::reopenEffectDialogTimer));
    // Stopped here so that it cannot open another dialog while the test is ending.
    main->stopTimer (MainComponentStyles::reopenLayerDialogTimer);
    delete layerDialog;
}
