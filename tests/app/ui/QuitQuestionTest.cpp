// Quitting with unsaved edits asks first; a host's quit alert never leaves a
// window that cannot be closed.
#include "../AppTestHelpers.h"
#include "app/GenericAppComponentLayers.h"
#include "kit/alerts/SxPluginAlertComponent.h"
#include "kit/buttons/SxCaptionImageButton.h"
#include "layers/stack/Layer.h"
#include "app/document/ImageDocument.h"
#include "app/files/FileChoosers.h"
#include "platform/SpecialFolders.h"

namespace
{
using Answer = platform::MessageBox::Answer;

// A main window holding a 64 by 48 picture set directly, so no photo file stands behind the
// document unless a test names one. The message box is replaced by one that records each question
// and gives the answers queued in choices.
struct QuitFixture : apptest::MainWindowTest<GenericAppComponentLayers>
{
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE (MainWindowTest::SetUp());
        auto photo = SxRef<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (64, 48));
        main->setImages (photo, photo->clone());
        // Only the path is set here. The file appears when a save writes it, which is how the
        // tests tell whether a save took place.
        project = home.home.file ("kept.cvp");
    }

    // Makes the document count as changed. The default of true in the check means that a missing
    // setting fails too, so a test cannot go on to ask about edits that were never noted.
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
    // This setting is what marks a document as having no edits to lose; edit() has to turn it
    // false before a question is expected.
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
    // In the third case Yes opens the chooser, which has no answer queued and so counts as
    // cancelled: requestQuit() returns false, no file is written and the edits stay open. The
    // fourth queues kept.cvp, so the file is written and the quit goes ahead.
    const Case cases[] = {
        { Answer::cancel, {}, false, false },
        { Answer::no, {}, true, false },
        { Answer::yes, {}, false, false },   // the save was cancelled: nothing is lost
        { Answer::yes, "kept.cvp", true, true },
    };
    for (const auto& c : cases)
    {
        // The cases share one window and one home folder, so the file and the recorded questions
        // of the previous case are cleared first; otherwise they would be counted for this one.
        project.deleteFile();
        messages.shown.clear();
        auto choosers = std::make_unique<apptest::ScriptedChoosers>();
        if (c.chosenProject.isNotEmpty())
            choosers->answers.add (home.home.file (c.chosenProject).getFullPathName());
        main->setFileChoosers (std::move (choosers));
        // Repeated for each case, because an earlier answer may have left the document with
        // nothing unsaved.
        edit();

        messages.choices = { c.answer };
        EXPECT_EQ (main->requestQuit(), c.quits) << (int) c.answer;
        ASSERT_EQ (messages.shown.size(), 1u);
        EXPECT_EQ (messages.shown[0].title, "Save Project?");
        EXPECT_EQ (messages.shown[0].message,
                   "You have unsaved changes. Would you like to save them as a project before quitting?");
        EXPECT_EQ (project.existsAsFile(), c.projectWritten) << (int) c.answer;
        // Only the quitting cases look at this flag. The window is shared, so a quit accepted in
        // the second case may still be on record during the third.
        if (c.quits)
        {
            EXPECT_TRUE (main->isQuitRequested());
        }
    }
}

TEST_F (QuitFixture, YesOnWorkFromAPhotoSuggestsAProjectNamedAfterThePhotoBesideIt)
{
    const auto photo = home.home.file ("pictures/harbour.jpg");
    ASSERT_TRUE (photo.getParentDirectory().createDirectory());
    // Known text in place of picture data lets the last check notice if the save wrote over the
    // photo.
    ASSERT_TRUE (photo.replaceWithText ("stands for the photo"));
    main->getImageDocument().getPicture().file = photo;
    // ImagePath names the photo here and not a project, so Yes has to go through the chooser
    // instead of saving in place.
    main->getUserSettings().setValue ("ImagePath", photo.getFullPathName());
    auto choosers = std::make_unique<apptest::ScriptedChoosers>();
    // The window takes ownership of the choosers below; this plain pointer stays good only until
    // they are replaced or the window goes.
    auto* asked = choosers.get();
    const auto target = photo.getSiblingFile ("harbour.cvp");
    asked->answers.add (target.getFullPathName());
    main->setFileChoosers (std::move (choosers));
    edit();

    messages.choices = { Answer::yes };
    EXPECT_TRUE (main->requestQuit());
    ASSERT_EQ (asked->suggestedProjects.size(), 1);
    EXPECT_EQ (asked->suggestedProjects[0], target.getFullPathName());
    EXPECT_TRUE (target.existsAsFile()) << "Yes saved the project the question spoke of";
    EXPECT_TRUE (photo.loadFileAsString() == "stands for the photo") << "the photo itself is never written";
}

TEST_F (QuitFixture, WithAnOpenProjectTheQuestionNamesItAndYesSavesItInPlace)
{
    // A project path in ImagePath is what makes the document an open project: the question then
    // names the file, and Yes writes to that path.
    main->getUserSettings().setValue ("ImagePath", project.getFullPathName());
    auto choosers = std::make_unique<apptest::ScriptedChoosers>();
    auto* asked = choosers.get();
    main->setFileChoosers (std::move (choosers));

    // No comes first and leaves no file behind; Yes then has to ask again in the same window and
    // write it.
    for (auto answer : { Answer::no, Answer::yes })
    {
        project.deleteFile();
        messages.shown.clear();
        edit();
        messages.choices = { answer };
        EXPECT_TRUE (main->requestQuit());
        ASSERT_EQ (messages.shown.size(), 1u);
        EXPECT_EQ (messages.shown[0].title, "Save Project?");
        EXPECT_EQ (messages.shown[0].message, "Save your changes to the project \"kept.cvp\" before quitting?");
        EXPECT_EQ (project.existsAsFile(), answer == Answer::yes);
    }
    // The count covers both passes, so neither answer may bring up a chooser.
    EXPECT_EQ (asked->asked, 0) << "the project's own file, no chooser";
}

TEST_F (QuitFixture, ASuggestedProjectComesFromThePhotoOrTheLastProjectFolder)
{
    const auto photos = home.home.file ("photos"), projects = home.home.file ("projects");
    ASSERT_TRUE (photos.createDirectory());
    ASSERT_TRUE (projects.createDirectory());
    struct Case { juce::File photo, lastFolder, expected; };
    // The last project folder wins when there is one, as in the second row. Without it the photo's
    // folder is used if it exists; "gone" is never created, so the third row falls back to the
    // documents folder. With no photo the name becomes "project".
    const Case cases[] = {
        { photos.getChildFile ("boat.tif"), {}, photos.getChildFile ("boat.cvp") },
        { photos.getChildFile ("boat.tif"), projects, projects.getChildFile ("boat.cvp") },
        { home.home.file ("gone/boat.tif"), {}, platform::SpecialFolders::documents().getChildFile ("boat.cvp") },
        { {}, projects, projects.getChildFile ("project.cvp") },
    };
    for (const auto& c : cases)
        EXPECT_EQ (FileChoosers::suggestedProjectFile (c.photo, c.lastFolder, "cvp"), c.expected) << c.photo.getFullPathName();
}

TEST_F (QuitFixture, ABatchRunNeverAsks)
{
    edit();
    // The edits are still unsaved here, so it is batch mode alone that lets the quit through
    // without a question.
    main->batchMode = true;
    EXPECT_TRUE (main->requestQuit());
    EXPECT_TRUE (messages.shown.empty());
}

TEST_F (QuitFixture, UnderAHostApplyAndCancelLeaveAWindowThatTheNextCloseAsksAgain)
{
    edit();
    // With this value requestQuit() returns false at once and leaves a prompt open; the answer
    // arrives later through the prompt's buttons.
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
        // The prompt deletes itself after the click, so the plain pointer must not be used once
        // the wait below begins. The safe pointer turns null on deletion, which is what the wait
        // looks for.
        juce::Component::SafePointer<juce::Component> alive (prompt);
        prompt->buttonClicked (juce::String (answer) == "apply" ? prompt->applyButton.get() : prompt->cancelButton.get());
        ASSERT_TRUE (apptest::pumpUntil ([&] { return alive == nullptr; })) << answer;
        // The window has to forget the deleted prompt, or the next pass could not open a new one.
        EXPECT_EQ (main->getQuitPrompt(), nullptr) << answer;
        EXPECT_FALSE (main->isQuitRequested()) << answer;
    }

    // The next close asks again rather than being ignored.
    EXPECT_FALSE (main->requestQuit());
    EXPECT_NE (main->getQuitPrompt(), nullptr);
}
} // namespace
