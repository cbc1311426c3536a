// The layer list and the adjust panel follow the stack through every path that
// replaces or changes it: an opened photo, a crop, a project, undo, a new layer.
#include "../AppTestHelpers.h"
#include "app/GenericAppComponentLayers.h"
#include "app/layers/AdjustPanel.h"
#include "layers/stack/Layer.h"
#include "workspace/layerlist/LayerController.h"
#include "workspace/layerlist/LayerItem.h"

namespace
{
using apptest::FreshHome;

void collectRows (juce::Component& parent, juce::Array<LayerItem*>& rows)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* row = dynamic_cast<LayerItem*> (child))
            rows.add (row);
        collectRows (*child, rows);
    }
}

/** What the two panels show against what the stack holds. */
struct PanelState
{
    int rows = 0;                // rows in the layer list
    int rowsOfGoneLayers = 0;    // rows whose layer is no longer in the stack
    int selectedRows = 0;        // rows whose layer is selected
    int layersAboveBase = 0;     // the stack's layers above the photograph
    int adjustTabs = 0;          // pages in the adjust panel
    juce::String selectedType;   // the selected layer's type
};

PanelState panelStateOf (GenericAppComponent& main)
{
    PanelState state;
    auto& manager = *main.getLayerManager();
    state.layersAboveBase = juce::jmax (0, manager.getNumLayers() - 1);
    juce::Array<LayerItem*> rows;
    if (auto* list = main.getLayerController())
        collectRows (*list, rows);
    for (auto* row : rows)
    {
        if (! row->isVisible())
            continue;
        ++state.rows;
        auto* layer = row->getLayer();
        if (layer == nullptr || ! manager.getLayers().contains (layer))
            ++state.rowsOfGoneLayers;
        else if (layer->isSelected())
            ++state.selectedRows;
    }
    if (auto* tabs = main.getAdjustPanel().getTabController())
        state.adjustTabs = tabs->getNumTabs();
    if (auto* selected = manager.getSelectedLayer())
        state.selectedType = selected->getTypeName();
    return state;
}

/** The product's window with a photograph file on disk to open. */
struct PanelsFixture : apptest::PhotoWindowTest<GenericAppComponentLayers>
{
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE (PhotoWindowTest::SetUp());
        juce::Image picture (juce::Image::RGB, 96, 64, false);
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                picture.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 2), (juce::uint8) (y * 3), (juce::uint8) 90));
        ASSERT_TRUE (writePhoto (picture));
    }

    /** Every row stands for a layer of the stack, each layer has its row, and
        exactly one is selected, with its pages in the adjust panel. */
    void expectInStep (const char* after)
    {
        const auto s = panelStateOf (*main);
        EXPECT_EQ (s.rowsOfGoneLayers, 0) << after;
        EXPECT_EQ (s.rows, s.layersAboveBase) << after;
        EXPECT_EQ (s.selectedRows, 1) << after;
        EXPECT_GT (s.adjustTabs, 0) << after;
    }

    testsupport::RecordingMessageBox messages;
};

TEST_F (PanelsFixture, AnOpenedPhotoACropANewLayerAndUndoLeaveOneRowPerLayerAndOneSelected)
{
    main->openImage (photo, false);
    ASSERT_NE (main->getWorkingImage(), nullptr);
    ASSERT_GE (main->getLayerManager()->getNumLayers(), 2);
    expectInStep ("the open");
    EXPECT_EQ (panelStateOf (*main).selectedType, main->getLayerManager()->getLayer (1)->getTypeName());

    main->addLayerOfType (nullptr, 0);
    expectInStep ("a new layer");
    const int withNewLayer = panelStateOf (*main).layersAboveBase;
    ASSERT_GE (withNewLayer, 2);

    // A crop starts the document afresh on the cut picture: the new layer's row goes with it.
    auto cropped = SxRef<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (40, 30));
    main->replaceOriginalAfterCrop (cropped);
    ASSERT_EQ (main->getOriginalImage()->width, 40);
    expectInStep ("the crop");
    EXPECT_LT (panelStateOf (*main).layersAboveBase, withNewLayer);

    main->addLayerOfType (nullptr, 0);
    expectInStep ("a layer added after the crop");
    main->addUndoPoint (0, 0);
    main->undoEffect();
    expectInStep ("undo");
}

// The list's "+" follows the number of rows however the stack changes behind the
// list: a new photo, undo, redo and a reset all rebuild the rows.
TEST_F (PanelsFixture, TheAddButtonFollowsTheLimitThroughANewPhotoUndoRedoAndAReset)
{
    main->openImage (photo, false);
    auto* list = main->getLayerController();
    ASSERT_NE (list, nullptr);
    ASSERT_GT (list->maxLayerCount, 1);
    ASSERT_NE (list->addLayerButton, nullptr);
    const auto addEnabled = [list] { return list->addLayerButton->isEnabled(); };
    const auto fillToTheLimit = [&]
    {
        for (int i = 0; i < 2 * list->maxLayerCount && panelStateOf (*main).layersAboveBase < list->maxLayerCount; ++i)
            main->addLayerOfType (nullptr, 0);
        ASSERT_EQ (panelStateOf (*main).layersAboveBase, list->maxLayerCount);
        ASSERT_FALSE (addEnabled()) << "at the limit";
    };

    ASSERT_NO_FATAL_FAILURE (fillToTheLimit());
    messages.choices.assign (4, platform::MessageBox::Answer::no);
    main->openImage (photo, false);
    ASSERT_LT (panelStateOf (*main).layersAboveBase, list->maxLayerCount);
    EXPECT_TRUE (addEnabled()) << "a new photo";
    const int fresh = panelStateOf (*main).layersAboveBase;
    main->addLayerOfType (nullptr, 0);
    EXPECT_EQ (panelStateOf (*main).layersAboveBase, fresh + 1);

    ASSERT_NO_FATAL_FAILURE (fillToTheLimit());
    main->undoEffect();
    ASSERT_EQ (panelStateOf (*main).layersAboveBase, list->maxLayerCount - 1);
    EXPECT_TRUE (addEnabled()) << "undo";
    main->redoEffect();
    ASSERT_EQ (panelStateOf (*main).layersAboveBase, list->maxLayerCount);
    EXPECT_FALSE (addEnabled()) << "redo";

    main->resetProjectForNewImage (true);
    ASSERT_LT (panelStateOf (*main).layersAboveBase, list->maxLayerCount);
    EXPECT_TRUE (addEnabled()) << "a reset";
    expectInStep ("the reset");
}

TEST_F (PanelsFixture, AProjectOpenedOverAnotherDocumentListsItsOwnLayers)
{
    main->openImage (photo, false);
    main->addLayerOfType (nullptr, 0);
    main->addLayerOfType (nullptr, 1);
    const auto project = home.home.file ("three.cvp");
    main->getUserSettings().setValue ("ImagePath", project.getFullPathName());
    main->saveProject (false);
    ASSERT_TRUE (project.existsAsFile());
    const int saved = panelStateOf (*main).layersAboveBase;

    main->openImage (photo, false);
    ASSERT_LT (panelStateOf (*main).layersAboveBase, saved);

    main->openProject (project);
    EXPECT_TRUE (messages.shown.empty());
    expectInStep ("the project");
    EXPECT_EQ (panelStateOf (*main).layersAboveBase, saved);
}

TEST_F (PanelsFixture, TheProjectChooserOpensTheChosenProjectAndACancelChangesNothing)
{
    main->openImage (photo, false);
    main->addLayerOfType (nullptr, 0);
    const auto project = home.home.file ("chosen.cvp");
    main->getUserSettings().setValue ("ImagePath", project.getFullPathName());
    main->saveProject (false);
    ASSERT_TRUE (project.existsAsFile());
    const int saved = panelStateOf (*main).layersAboveBase;

    main->openImage (photo, false);
    const int fresh = panelStateOf (*main).layersAboveBase;
    auto choosers = std::make_unique<apptest::ScriptedChoosers>();
    auto* script = choosers.get();
    main->setFileChoosers (std::move (choosers));

    main->openProjectDialog(); // cancelled
    EXPECT_EQ (script->asked, 1);
    EXPECT_EQ (panelStateOf (*main).layersAboveBase, fresh);

    script->answers.add (home.home.file ("missing.cvp").getFullPathName());
    main->openProjectDialog();
    EXPECT_EQ (panelStateOf (*main).layersAboveBase, fresh) << "a file that is not there opens nothing";

    script->answers.add (project.getFullPathName());
    main->openProjectDialog();
    EXPECT_EQ (script->asked, 3);
    EXPECT_EQ (main->getUserSettings().getValue ("ImagePath"), project.getFullPathName());
    EXPECT_EQ (panelStateOf (*main).layersAboveBase, saved);
    expectInStep ("the chosen project");
}
} // namespace
