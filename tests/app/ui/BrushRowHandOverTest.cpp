// The brush row's tools handed to the view as a user hands them over: a click
// on a tool's button in the panel, then at once a drag on the picture. From the
// click on, the tool the row shows pressed is the one the view gives the drag
// to, on every layer type that takes strokes, and the drag becomes a stroke of
// that tool's kind (painting or erasing).
#include "../StrokeWindowTest.h"
#include "app/ui/SidePanels.h"
#include "layers/autopaint/BrushPointListAddonEffectUI.h"
#include "layers/autopaint/CorvellaAutoLayer.h"
#include "layers/paint/CorvellaBrushPointListAddon.h"
#include "layers/paint/CorvellaPaintLayer.h"
#include "layers/stack/Layer.h"
#include "workspace/view/GenericAppDocument.h"

namespace
{
/** The layer's brush and eraser, and the kinds (SxStroke::strokeStyle) of the
    strokes it holds: an erasing stroke is of kind 1, a painting one of 0 or,
    on a colourise layer, 2 (the photograph's own colour). */
struct RowTools
{
    SxTool* brush = nullptr;
    SxTool* eraser = nullptr;
    std::function<std::vector<int>()> strokeKinds;
};

RowTools rowToolsOf (Layer& layer)
{
    if (auto* autoPaint = dynamic_cast<CorvellaAutoLayer*> (&layer))
    {
        auto& addon = autoPaint->getBrushAddon();
        return { addon.getPaintTool(), addon.getEraseTool(), [&addon]
                 {
                     std::vector<int> kinds;
                     for (const auto& stroke : addon.strokes)
                         kinds.push_back (stroke.strokeStyle);
                     return kinds;
                 } };
    }
    if (auto* paint = dynamic_cast<CorvellaPaintLayer*> (&layer); paint != nullptr && paint->getAddon() != nullptr)
    {
        auto* addon = paint->getAddon();
        return { addon->getPaintTool(), addon->getEraseTool(), [addon]
                 {
                     std::vector<int> kinds;
                     for (const auto& stroke : addon->strokes)
                         kinds.push_back (stroke.strokeStyle);
                     return kinds;
                 } };
    }
    return {};
}

class BrushRowHandOver : public apptest::StrokeWindowTest, public ::testing::WithParamInterface<apptest::StrokeLayerCase>
{
protected:
    /** Which of the row's tools show pressed, and which one the view uses. */
    juce::String describe (const RowTools& row) const
    {
        const auto state = [] (SxTool* tool) { return tool->getName() + (tool->isActive() ? " pressed" : " up"); };
        auto* used = main->getDocument()->currentTool;
        return state (row.brush) + ", " + state (row.eraser) + "; the view uses "
               + (used != nullptr ? used->getName() : juce::String ("none"));
    }
};

TEST_P (BrushRowHandOver, AClickedToolIsAtOnceTheOneShownPressedAndTheOneADragUses)
{
    auto* layer = openWithLayer (GetParam().typeIndex);
    ASSERT_NE (layer, nullptr);
    ASSERT_EQ (layer->getTypeName(), juce::String (GetParam().typeName));
    const auto row = rowToolsOf (*layer);
    ASSERT_NE (row.brush, nullptr);
    ASSERT_NE (row.eraser, nullptr);

    // The adjust panel, which holds the row, slid in where a user clicks it.
    auto* panels = main->getSidePanels();
    ASSERT_NE (panels, nullptr);
    if (panels->isPanelHidden())
        panels->showPanel();
    auto* top = main->getTopLevelComponent();
    const auto reachable = [top] (SxTool* tool)
    {
        const auto centre = top->getLocalPoint (tool, tool->getLocalBounds().getCentre());
        return tool->isShowing() && top->getComponentAt (centre) == tool;
    };
    ASSERT_TRUE (apptest::pumpUntil ([&] { return ! panels->isPanelMoving() && reachable (row.brush) && reachable (row.eraser); }))
        << "the row's buttons never came where the pointer reaches them";

    // Eraser, brush, eraser: each click hands its tool over, then a drag at once.
    int strokes = 0;
    for (auto* tool : { row.eraser, row.brush, row.eraser })
    {
        testsupport::SyntheticMouse onButton (*tool);
        onButton.press (tool->getLocalBounds().getCentre().toFloat());
        onButton.release();

        // Nothing posted runs between the click and the checks.
        EXPECT_TRUE (tool->isActive()) << describe (row);
        EXPECT_FALSE ((tool == row.eraser ? row.brush : row.eraser)->isActive()) << describe (row);
        EXPECT_EQ (main->getDocument()->currentTool, tool) << describe (row);
        EXPECT_EQ (main->getCurrentTool(), tool) << describe (row);

        testsupport::SyntheticMouse onPicture (*main->getDocument());
        const float y = 0.2f + 0.25f * (float) strokes;
        onPicture.gesture ({ inPicture (0.2f, y), inPicture (0.5f, y), inPicture (0.8f, y) });
        settle();
        ++strokes;
        const auto kinds = row.strokeKinds();
        ASSERT_EQ ((int) kinds.size(), strokes) << "the drag after the click on " << tool->getName() << " made no stroke; " << describe (row);
        constexpr int erasing = 1;
        EXPECT_EQ (kinds.back() == erasing, tool == row.eraser)
            << "the drag after the click on " << tool->getName() << " went to the other tool";
    }
}

INSTANTIATE_TEST_SUITE_P (LayerTypes, BrushRowHandOver, apptest::strokeLayerCases(), apptest::strokeLayerName);
} // namespace
