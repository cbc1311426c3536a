/*
 * Takes the main component through saving, opening, cancelling, undoing and failing, as a user
 * would meet them. The fixture builds one document of a photograph and two paint layers, and tests
 * steer it mainly through two settings: ImagePath, which decides where a save goes, and
 * freshProject, which is false while there is unsaved work. Outcomes are read back from the layer
 * stack, the settings, the files in the temporary home and the recorded message boxes.
 */
#include "AppTestHelpers.h"
#include "app/GenericAppComponentLayers.h"
#include "app/document/ProjectFiles.h"
#include "layers/stack/Layer.h"

namespace
{
using apptest::FreshHome;

// Two stacks compare equal here when their class names match in order. That catches a lost or
// added layer, but not a change inside a layer or a swap of two layers of the same class.
juce::StringArray classNamesOf (LayerManager& manager)
{
    juce::StringArray names;
    for (auto* layer : manager.getLayers())
        names.add (layer->getClassName());
    return names;
}

/** The product's main component in its window, with a photograph and two paint layers. */
struct ProjectFlowFixture : apptest::MainWindowTest<GenericAppComponentLayers>
{
    void SetUp() override
    {
        // A fatal failure in the base returns from the base's SetUp alone. The wrapper makes this
        // one return too, before main is used.
        ASSERT_NO_FATAL_FAILURE (MainWindowTest::SetUp());
        auto photo = SxRef<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (64, 48));
        main->setImages (photo, photo->clone());
        addPaintLayer();
        addPaintLayer();
        main->setImageResolution ({ 240.0, 120.0 });
    }
    void TearDown() override
    {
        // A paint layer's canvas buttons sit in the document view, which deletes its
        // children before the stack goes: the layers let go of them first.
        for (auto* layer : main->getLayerManager()->getLayers())
            layer->removeControls();
        MainWindowTest::TearDown();
    }

    void addPaintLayer()
    {
        auto layer = main->getLayerTypes().createLayer ("CorvellaPaintLayer");
        ASSERT_NE (layer, nullptr);
        // The callback goes in while the local pointer still holds the layer, since the move on
        // the next line empties it.
        layer->layerCallback = main;
        main->getLayerManager()->addLayerOnTop (std::move (layer));
    }

    SettingsStore& settings() { return main->getUserSettings(); }
    // A missing key reads as true, so a test that expects a save to set the flag first stores
    // false.
    bool isFresh() { return settings().getBoolValue ("freshProject", true); }

    // Scripted replies go into answers, and the boxes the component raised are read from shown.
    testsupport::RecordingMessageBox messages;
};

TEST_F (ProjectFlowFixture, ASaveInPlaceThenAnOpenRestoresTheDocument)
{
    const auto project = home.home.file ("work.cvp");
    settings().setValue ("ImagePath", project.getFullPathName());
    settings().setValue ("freshProject", false);

    main->saveProject (false);
    ASSERT_TRUE (project.existsAsFile());
    EXPECT_TRUE (isFresh()) << "marked saved after the write";
    const auto saved = classNamesOf (*main->getLayerManager());

    // The extra layer and the cleared resolution make the document differ from the file. Without
    // them the checks below would pass even if the open did nothing.
    addPaintLayer();
    main->setImageResolution ({});
    main->openProject (project);

    EXPECT_TRUE (messages.shown.empty());
    EXPECT_EQ (classNamesOf (*main->getLayerManager()), saved);
    EXPECT_DOUBLE_EQ (main->getImageResolution().horizontal, 240.0);
    EXPECT_DOUBLE_EQ (main->getImageResolution().vertical, 120.0);
    ASSERT_NE (main->getOriginalImage(), nullptr);
    EXPECT_EQ (main->getOriginalImage()->width, 64);
    EXPECT_EQ (main->getEffectHistory()->getUndo().getIndex(), 0) << "the opened project is the history's first point";
}

TEST_F (ProjectFlowFixture, TheWindowTitleNamesWhatWasOpenedLast)
{
    const auto project = home.home.file ("evening walk.cvp");
    settings().setValue ("ImagePath", project.getFullPathName());
    main->saveProject (false);
    ASSERT_TRUE (project.existsAsFile());

    const auto photo = home.home.file ("harbour.png");
    {
        // The block closes the stream, which flushes the PNG to disk before the component opens
        // it.
        juce::Image grey (juce::Image::RGB, 40, 30, true);
        juce::FileOutputStream out (photo);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (grey, out));
    }

    // Photo, project, photo, project again: each open renames the window.
    for (int round = 0; round < 2; ++round)
    {
        main->openImage (photo, false);
        // In round 1 this open follows a project, so the title has to go from "evening walk.cvp"
        // back to "harbour.png".
        EXPECT_EQ (window->getName(), "harbour.png") << round;
        main->openProject (project);
        EXPECT_EQ (window->getName(), "evening walk.cvp") << round;
    }
    EXPECT_TRUE (messages.shown.empty());
}

TEST_F (ProjectFlowFixture, AnOpenAfterEditsAsksAndCancelKeepsEverything)
{
    const auto project = home.home.file ("other.cvp");
    settings().setValue ("ImagePath", project.getFullPathName());
    main->saveProject (false);
    ASSERT_TRUE (project.existsAsFile());

    main->addUndoPoint (0, 0);
    main->addUndoPoint (0, 0);
    // The save left the project fresh. The undo points have to clear that, or the open below would
    // have no reason to ask.
    ASSERT_FALSE (isFresh());
    // Added after the save, so the stack holds four layers and the file three. An open that
    // ignored the cancel would show up in the names.
    addPaintLayer();
    const auto before = classNamesOf (*main->getLayerManager());

    messages.answers = { false };
    main->openProject (project);
    ASSERT_EQ (messages.shown.size(), 1u);
    EXPECT_EQ (messages.shown[0].title, "Save Image?");
    EXPECT_EQ (classNamesOf (*main->getLayerManager()), before);
}

TEST_F (ProjectFlowFixture, AnIncompleteProjectIsReportedAndTheDocumentStays)
{
    const auto project = home.home.file ("cut.cvp");
    settings().setValue ("ImagePath", project.getFullPathName());
    main->saveProject (false);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (project.loadFileAsData (bytes));
    // Keeps the first half of the bytes, rounded down: a file of 1001 bytes is cut to 500.
    ASSERT_TRUE (project.replaceWithData (bytes.getData(), bytes.getSize() / 2));

    // Moves the path away from cut.cvp, so that a failed open which stored its own path would be
    // noticed.
    settings().setValue ("ImagePath", "/somewhere/photo.jpg");
    const auto before = classNamesOf (*main->getLayerManager());
    auto* originalBefore = main->getOriginalImage();

    main->openProject (project);
    ASSERT_EQ (messages.shown.size(), 1u);
    EXPECT_EQ (messages.shown[0].icon, platform::MessageBox::Icon::error);
    EXPECT_EQ (classNamesOf (*main->getLayerManager()), before);
    // Compares pointers: the same image object must still be in place, not an equal copy.
    EXPECT_EQ (main->getOriginalImage(), originalBefore);
    EXPECT_EQ (settings().getValue ("ImagePath"), "/somewhere/photo.jpg");
}

TEST_F (ProjectFlowFixture, UndoAndRedoGoThroughTheMainComponent)
{
    // One point before the new layer and one after it: the first records three layers and the
    // second four, which are the counts undo and redo must bring back.
    main->addUndoPoint (0, 0);
    addPaintLayer();
    main->addUndoPoint (0, 0);
    ASSERT_EQ (main->getLayerManager()->getNumLayers(), 4);

    main->undoEffect();
    EXPECT_EQ (main->getLayerManager()->getNumLayers(), 3);
    main->redoEffect();
    EXPECT_EQ (main->getLayerManager()->getNumLayers(), 4);
}

TEST_F (ProjectFlowFixture, AChosenLocationIsSavedByTheDeferredTimer)
{
    auto choosers = std::make_unique<apptest::ScriptedChoosers>();
    // The answer ends in .txt while the file expected below is chosen.cvp, so the save has to
    // replace the extension.
    choosers->answers.add (home.home.file ("chosen.txt").getFullPathName());
    main->setFileChoosers (std::move (choosers));
    settings().setValue ("ImagePath", "/somewhere/photo.jpg");
    settings().setValue ("freshProject", false);

    main->saveProject (false);
    EXPECT_TRUE (main->isTimerRunning (DeferredWork::saveProjectNow));
    EXPECT_FALSE (isFresh()) << "nothing written yet";

    // Calls the timer's work directly, so the test does not wait for the timer to fire.
    main->timerCallback (DeferredWork::saveProjectNow);
    EXPECT_TRUE (home.home.file ("chosen.cvp").existsAsFile());
    EXPECT_TRUE (isFresh());
    EXPECT_EQ (settings().getValue ("ImagePath"), "/somewhere/photo.jpg");
}
} // namespace

TEST_F (ProjectFlowFixture, ASaveWhereTheFileCannotGoIsOneAlertWithTheReasonBeforeTheProjectIsMade)
{
    // A plain file takes the name that the project's folder would need, so making the folder must
    // fail.
    ASSERT_TRUE (home.home.file ("plain").replaceWithText ("not a folder"));
    const auto project = home.home.file ("plain").getChildFile ("work.cvp");
    settings().setValue ("ImagePath", project.getFullPathName());
    settings().setValue ("freshProject", false);
    // Read just before the save and compared afterwards, so sets built earlier do not matter.
    const auto built = projectfiles::projectSetsBuilt();

    main->saveProject (false);

    ASSERT_EQ (messages.shown.size(), 1u);
    EXPECT_EQ (messages.shown[0].message, "The project \"work.cvp\" could not be saved: Could not make the folder \""
                                              + home.home.file ("plain").getFullPathName() + "\": a file of that name is in the way.");
    EXPECT_EQ (projectfiles::projectSetsBuilt(), built) << "nothing was compressed or stored";
    EXPECT_FALSE (isFresh()) << "still unsaved";
}
