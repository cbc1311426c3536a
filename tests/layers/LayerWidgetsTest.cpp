// Layers make their list rows, canvas tools and colour picker only through the
// installed LayerWidgets: with the workspace's installed each kind answers its
// own operations, and with none installed the model still records strokes and
// makes no widget at all.
#include "paint/PaintTestSupport.h"

#include "layers/autopaint/CorvellaAutoLayer.h"
#include "layers/autopaint/EllipseAddon.h"
#include "layers/tools/CanvasToolKinds.h"
#include "layers/tools/LayerWidgets.h"
#include "workspace/layerlist/LayerItem.h"

#include <gtest/gtest.h>

using namespace layertest;
using namespace painttest;

namespace
{
/** Takes the installed widgets away for the test's length. */
struct NoWidgets
{
    NoWidgets() { LayerWidgets::install (nullptr); }
    ~NoWidgets() { LayerWidgets::install (previous); }
    // The initialiser runs before the constructor's body, so this holds the widgets that were
    // installed before they are replaced with null. The destructor puts them back for later tests.
    LayerWidgets* previous = LayerWidgets::installed();
};

// A paint layer outside any stack, with a host that supplies a 64 by 48 working image. The layer
// is declared last and so destroyed first, while the host it points to still exists.
struct PaintFixture
{
    PaintFixture()
    {
        host.working = makeSxRef<SxImageRgbaBytes> (64, 48);
        layer.layerCallback = &host;
    }

    FakeLayerShell shell;
    WorkingImageCallback host;
    CorvellaPaintLayer layer;
};
} // namespace

TEST (LayerWidgets, WithoutAWorkspaceALayerMakesNoRowAndNoToolButStillRecords)
{
    NoWidgets none;
    PaintFixture f;
    auto& addon = *f.layer.getAddon();

    EXPECT_EQ (f.layer.createLayerItem(), nullptr);
    // Creating controls without widgets must be harmless: it leaves the tool pointers null.
    addon.createControls (&f.layer);
    EXPECT_EQ (addon.getPaintTool(), nullptr);
    EXPECT_EQ (addon.getEyeDropper(), nullptr);
    EXPECT_FALSE (f.layer.hasTools());

    // One move and its release make exactly one stroke, with no tool involved.
    addon.brushMoved (nullptr, { 10, 10 }, { 10, 10 }, nullptr, 0);
    addon.brushReleased (nullptr, {});
    EXPECT_EQ (addon.strokes.size(), 1u);
    // Removal must also cope with controls that were never made.
    addon.removeControls();

    CorvellaAutoLayer autoLayer;
    EXPECT_EQ (autoLayer.createLayerItem(), nullptr);
    autoLayer.getEllipseAddon().createControls (&autoLayer);
    EXPECT_EQ (autoLayer.getEllipseAddon().getTool(), nullptr);
}

TEST (LayerWidgets, TheWorkspaceWidgetsGiveEachToolItsKind)
{
    ASSERT_NE (LayerWidgets::installed(), nullptr);
    PaintFixture f;
    auto& addon = *f.layer.getAddon();

    // Declared after the fixture, so the row is destroyed before the layer it refers to.
    const std::unique_ptr<LayerItem> row (f.layer.createLayerItem());
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getLayer(), &f.layer);

    addon.createControls (&f.layer);
    // The cast gives null for a missing tool and for one of another kind, so one check covers
    // both.
    auto* paint = dynamic_cast<BrushCanvasTool*> (addon.getPaintTool());
    ASSERT_NE (paint, nullptr);
    EXPECT_EQ (paint->getBrushSize(), addon.paintBrush().size);
    EXPECT_NE (dynamic_cast<BrushCanvasTool*> (addon.getEraseTool()), nullptr);
    EXPECT_NE (dynamic_cast<EyeDropperCanvasTool*> (addon.getEyeDropper()), nullptr);
    // The three are the paint, erase and eye dropper tools; after removeControls the layer reports
    // none.
    EXPECT_EQ (f.layer.getCanvasTools().size(), 3);
    addon.removeControls();
    EXPECT_FALSE (f.layer.hasTools());

    CorvellaAutoLayer autoLayer;
    // The ellipse tool belongs to the add-on, so its controls are created there directly, without
    // going through the layer.
    autoLayer.getEllipseAddon().createControls (&autoLayer);
    EXPECT_NE (dynamic_cast<EllipseCanvasTool*> (autoLayer.getEllipseAddon().getTool()), nullptr);
}
