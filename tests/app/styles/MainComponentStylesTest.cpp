#include "AppTestHelpers.h"
#include "app/styles/BuiltinContent.h"
#include "app/styles/MainComponentStyles.h"

using apptest::FreshHome;
using apptest::startedComponent;

namespace
{
int countStyles()
{
    return builtincontent::getEffectPresetFolder().getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*");
}

SxNamingDialog* findDialog (juce::Component& main, const juce::String& name)
{
    for (auto* child : main.getChildren())
        if (auto* dialog = dynamic_cast<SxNamingDialog*> (child); dialog != nullptr && dialog->getName() == name)
            return dialog;
    return nullptr;
}
} // namespace

TEST (MainComponentStyles, TheFirstStartInstallsTheBuiltInsLaterStartsLeaveThemAndRebuildRestores)
{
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
    styles->nameEntered ("Tone Blue", layerDialog);
    EXPECT_TRUE (box.shown.empty());

    box.answers = { false };
    styles->nameEntered ("Tone Blue", effectDialog);
    ASSERT_EQ (box.shown.size(), 1u);
    EXPECT_EQ (box.shown[0].title, "Replace Preset?");
    ASSERT_TRUE (main->isTimerRunning (MainComponentStyles::reopenEffectDialogTimer));
    EXPECT_EQ (main->getTimerInterval (MainComponentStyles::reopenEffectDialogTimer), 400);

    delete layerDialog;
    delete effectDialog;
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
    main->stopTimer (MainComponentStyles::reopenLayerDialogTimer);
    delete layerDialog;
}
