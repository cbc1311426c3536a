// Quitting with unsaved edits asks first; a host's quit alert never leaves a
// window that cannot be closed.
#include "../AppTestHelpers.h"
#include "app/GenericAppComponentLayers.h"
#include "kit/alerts/SxPluginAlertComponent.h"
#include "kit/buttons/SxCaptionImageButton.h"
#include "layers/stack/Layer.h"

namespace
{
using Answer = platform::MessageBox::Answer;

struct QuitFixture : apptest::MainWindowTest<GenericAppComponentLayers>
{
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE (MainWindowTest::SetUp());
        auto photo = SxRef<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (64, 48));
        main->setImages (photo, photo->clone());
        project = home.home.file ("kept.cvp");
    }

    void edit()
    {
        main->addUndoPoint (0, 0);
        main->addUndoPoint (0, 0);
        ASSERT_FALSE (main->getUserSettings().getBoolValue ("freshProject", true));
    }

    juce::File project;
    testsupport::RecordingMessageBox messages;
};

TEST_F (QuitFixture, WithoutEditsTheProgramQuitsWithoutAQuestion)
{
    main->getUserSettings().setValue ("freshProject", true);
    EXPECT_TRUE (main->requestQuit());
    EXPECT_TRUE (messages.shown.empty());
}

TEST_F (QuitFixture, UnsavedEditsAskAndEachAnswerDoesWhatItSays)
{
    struct Case
    {
        Answer answer;
        juce::String chosenProject; // what the save chooser answers (empty: cancelled)
        bool quits;
        bool projectWritten;
    };
    const Case cases[] = {
        { Answer::cancel, {}, false, false },
        { Answer::no, {}, true, false },
        { Answer::yes, {}, false, false },   // the save was cancelled: nothing is lost
        { Answer::yes, "kept.cvp", true, true },
    };
    for (const auto& c : cases)
    {
        project.deleteFile();
        messages.shown.clear();
        auto choosers = std::make_unique<apptest::ScriptedChoosers>();
        if (c.chosenProject.isNotEmpty())
            choosers->answers.add (home.home.file (c.chosenProject).getFullPathName());
        main->setFileChoosers (std::move (choosers));
        edit();

        messages.choices = { c.answer };
        EXPECT_EQ (main->requestQuit(), c.quits) << (int) c.answer;
        ASSERT_EQ (messages.shown.size(), 1u);
        EXPECT_EQ (messages.shown[0].title, "Save Image?");
        EXPECT_EQ (messages.shown[0].message, "You have unsaved changes. Would you like to save?");
        EXPECT_EQ (project.existsAsFile(), c.projectWritten) << (int) c.answer;
        if (c.quits)
        {
            EXPECT_TRUE (main->isQuitRequested());
        }
    }
}

TEST_F (QuitFixture, ABatchRunNeverAsks)
{
    edit();
    main->batchMode = true;
    EXPECT_TRUE (main->requestQuit());
    EXPECT_TRUE (messages.shown.empty());
}

TEST_F (QuitFixture, UnderAHostApplyAndCancelLeaveAWindowThatTheNextCloseAsksAgain)
{
    edit();
    main->hostKind = 2;

    for (const char* answer : { "apply", "cancel" })
    {
        messages.shown.clear();
        EXPECT_FALSE (main->requestQuit()) << answer;
        auto* prompt = main->getQuitPrompt();
        ASSERT_NE (prompt, nullptr) << answer;
        EXPECT_TRUE (prompt->isCurrentlyModal (false));
        EXPECT_TRUE (messages.shown.empty()) << "a host is asked through its own alert";

        // The buttons as the user presses them, once the alert has slid in; it
        // reports, slides out and deletes itself.
        ASSERT_TRUE (apptest::pumpUntil ([&] { return ! prompt->animator.isAnimating (prompt); }));
        juce::Component::SafePointer<juce::Component> alive (prompt);
        prompt->buttonClicked (juce::String (answer) == "apply" ? prompt->applyButton.get() : prompt->cancelButton.get());
        ASSERT_TRUE (apptest::pumpUntil ([&] { return alive == nullptr; })) << answer;
        EXPECT_EQ (main->getQuitPrompt(), nullptr) << answer;
        EXPECT_FALSE (main->isQuitRequested()) << answer;
    }

    // The next close asks again rather than being ignored.
    EXPECT_FALSE (main->requestQuit());
    EXPECT_NE (main->getQuitPrompt(), nullptr);
}
} // namespace
