// The "Remove Selection" button over the picture, used with the pointer as a
// user uses it: the colour selection made with the eye dropper goes, on the
// paint and colourise layers alike.
#include "../StrokeWindowTest.h"
#include "layers/paint/CorvellaBrushPointListAddon.h"
#include "layers/paint/CorvellaPaintLayer.h"

namespace
{
class RemoveSelectionButton : public apptest::StrokeWindowTest,
                              public ::testing::WithParamInterface<apptest::StrokeLayerCase>
{
};

TEST_P (RemoveSelectionButton, ThePointerReachesItOverThePictureAndItClearsTheColourSelection)
{
    auto* layer = dynamic_cast<CorvellaPaintLayer*> (openWithLayer (GetParam().typeIndex));
    ASSERT_NE (layer, nullptr);
    ASSERT_EQ (layer->getTypeName(), juce::String (GetParam().typeName));
    auto* button = layer->getClearSelectionButton();
    ASSERT_NE (button, nullptr);
    auto* view = main->getDocument();
    ASSERT_EQ (button->getParentComponent(), view);

    // A colour picked with the eye dropper on the picture.
    main->setActiveTool (layer->getAddon()->getEyeDropper(), false);
    ASSERT_EQ (main->getCurrentTool(), layer->getAddon()->getEyeDropper());
    testsupport::SyntheticMouse mouse (*view);
    mouse.press (inPicture (0.5f, 0.5f));
    mouse.release();
    settle();
    ASSERT_EQ (layer->selectionColours.size(), 1u);
    ASSERT_NE (layer->getSelectionOverlay(), nullptr);
    ASSERT_TRUE (button->isShowing());

    // The pointer finds the button where it is drawn, over the picture's top
    // left corner, and the button answers it; the strip under the top bar
    // hides neither it nor its label.
    const auto centre = button->getBounds().getCentre().toFloat();
    EXPECT_EQ (view->getTopLevelComponent()->getComponentAt (view->getTopLevelComponent()->getLocalPoint (view, centre.toInt())), button);
    auto* label = layer->getClearSelectionLabel();
    EXPECT_EQ (view->getTopLevelComponent()->getComponentAt (view->getTopLevelComponent()->getLocalPoint (view, label->getBounds().getCentre())), label);
    // The display's own pointer goes there too: the window system reports
    // where its pointer is (entering, leaving, windows placed under it), and a
    // report from elsewhere would take the hover away again.
    juce::Desktop::setMousePosition (view->localPointToGlobal (centre).roundToInt());
    mouse.moveTo (centre);
    EXPECT_TRUE (apptest::pumpUntil ([&] { return button->getState() == juce::Button::buttonOver; }))
        << "the button reacts to the pointer over it";

    mouse.press (centre);
    mouse.release();
    EXPECT_TRUE (apptest::pumpUntil ([&] { return layer->selectionColours.empty(); })) << "a click on the button clears the selection";
    settle();
    EXPECT_TRUE (layer->selectionColours.empty());
    EXPECT_EQ (layer->getSelectionOverlay(), nullptr);
    EXPECT_EQ (layer->getSelectionMask().get(), nullptr);
    EXPECT_FALSE (button->isVisible());
    EXPECT_FALSE (layer->getClearSelectionLabel()->isVisible());
}

INSTANTIATE_TEST_SUITE_P (LayerTypes, RemoveSelectionButton,
                          ::testing::Values (apptest::StrokeLayerCase { 0, "Paint" }, apptest::StrokeLayerCase { 1, "Colorize" }),
                          apptest::strokeLayerName);
} // namespace
