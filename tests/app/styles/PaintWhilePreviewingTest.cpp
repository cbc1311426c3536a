// The style-preview worker renders every built-in style (and one holding paint
// and auto-paint layers, whose loading reads and writes brush settings) on its
// own stack while the user paints on the document's, through the brush tool's
// callbacks on the message thread. The worker works from brush settings of its
// own: the user's brush stays as set, and the strokes come out as they would
// without the worker. Run under ThreadSanitizer this also shows the two never
// touch the same data unguarded.
#include "AppTestHelpers.h"
#include "app/styles/BuiltinContent.h"
#include "app/styles/RenderPresetImagePreviewsThread.h"
#include "core/SxPixelHelpers.h"
#include "layers/autopaint/CorvellaAutoLayer.h"
#include "layers/paint/CorvellaPaintLayer.h"
#include "layers/stack/Layer.h"
#include "workspace/browser/PresetImageList.h"
#include "workspace/browser/StyleFileWriter.h"
#include "workspace/tools/SxBrushLineTool.h"

namespace
{
SxRef<SxImageRgbaBytes> makePhotograph (int width, int height)
{
    auto photo = makeSxRef<SxImageRgbaBytes> (width, height);
    juce::Random noise (9);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto grey = (juce::uint8) juce::jlimit (0, 255, 40 + x * 150 / width + noise.nextInt (20));
            photo->getLineWords (y)[x] = makeSxColour (255, grey, grey, grey);
        }
    return photo;
}

/** A drag of the paint tool, reported as the tool reports it. */
void paintDrag (SxBrushLineTool& tool, juce::Point<float> from, juce::Point<float> step, int moves)
{
    auto previous = from;
    for (int i = 0; i < moves; ++i)
    {
        const auto point = from + step * (float) i;
        tool.lineCallback->brushMoved (&tool, point, previous, nullptr, 0);
        previous = point;
        // The message loop runs between moves, as it does between mouse events.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    tool.lineCallback->brushReleased (&tool, {});
}

struct PaintWhilePreviewing : apptest::MainWindowTest<>
{
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE (MainWindowTest::SetUp());
        auto photo = makePhotograph (240, 160);
        main->setImages (photo, photo->clone());
        const auto& prototypes = main->getLayerGroups()[0].prototypes;
        paint = dynamic_cast<CorvellaPaintLayer*> (main->addLayerFromPrototype (prototypes[0], false));
        ASSERT_NE (paint, nullptr);
        ASSERT_NE (main->addLayerFromPrototype (prototypes[2], false), nullptr);
        main->getLayerManager()->selectLayer (paint, true);
        paint->getAddon()->createTools();
    }
    void TearDown() override
    {
        for (auto* layer : main->getLayerManager()->getLayers())
            layer->removeControls();
        MainWindowTest::TearDown();
    }

    CorvellaPaintLayer* paint = nullptr;
};
} // namespace

TEST_F (PaintWhilePreviewing, TheWorkerRendersEveryStyleFromItsOwnBrushAndTheUsersBrushAndStrokesStay)
{
    ASSERT_TRUE (builtincontent::installEffectPresets (true).ok());
    // A style of the document's own stack: the worker creates and loads a paint and an auto-paint layer.
    {
        SxPropertySet set;
        main->getLayerManager()->saveDocument (set, nullptr);
        ASSERT_TRUE (stylefiles::writeStyleFile (builtincontent::getEffectPresetFolder(), "Painted",
                                                 stylefiles::StyleKind::effect, set, nullptr).ok);
    }

    auto& brush = main->getLayerManager()->getBrushSettings();
    brush.paint.size = 37.0f;
    brush.paint.opacity = 0.75f;
    brush.paint.colourVariance = 0.2f;
    brush.paint.tool = 0;
    brush.mask.size = 44.0f;
    brush.mask.opacity = 0.5f;
    brush.mask.paintToolWasActive = false;
    brush.mask.eraseToolWasActive = false;
    brush.mask.ellipseToolWasActive = true;
    const auto usersBrush = brush;

    auto& browser = *main->getPresetManager();
    browser.buildPanel();
    auto* list = browser.getImageList();
    ASSERT_NE (list, nullptr);
    const int styles = list->getPresetFiles().size();
    ASSERT_GT (styles, 15); // the built-in styles and the one above

    auto& addon = *paint->getAddon();
    auto& tool = dynamic_cast<SxBrushLineTool&> (*addon.getPaintTool());
    addon.brushColour = makeSxColour (255, 200, 60, 30);
    int drags = 0;
    {
        RenderPresetImagePreviewsThread renderer (browser, *main->getWorkingImage(), main->getLayerTypes());
        renderer.startThread();
        while (renderer.isThreadRunning() || renderer.getNumWaiting() > 0)
        {
            paintDrag (tool, { 20.0f + (float) (drags % 5) * 30.0f, 20.0f }, { 3.0f, 4.0f }, 25);
            ++drags;
            ASSERT_LT (drags, 2000) << "the worker did not finish";
        }
    }
    EXPECT_GT (drags, 0);
    EXPECT_EQ (list->renderedPreviews.size(), styles) << "every style got its picture";

    // The worker's loading and rendering left the user's brush as it was.
    EXPECT_EQ (brush.paint.size, usersBrush.paint.size);
    EXPECT_EQ (brush.paint.opacity, usersBrush.paint.opacity);
    EXPECT_EQ (brush.paint.hardness, usersBrush.paint.hardness);
    EXPECT_EQ (brush.paint.colourVariance, usersBrush.paint.colourVariance);
    EXPECT_EQ (brush.paint.tool, usersBrush.paint.tool);
    EXPECT_EQ (brush.mask.size, usersBrush.mask.size);
    EXPECT_EQ (brush.mask.opacity, usersBrush.mask.opacity);
    EXPECT_EQ (brush.mask.paintToolWasActive, usersBrush.mask.paintToolWasActive);
    EXPECT_EQ (brush.mask.eraseToolWasActive, usersBrush.mask.eraseToolWasActive);
    EXPECT_EQ (brush.mask.ellipseToolWasActive, usersBrush.mask.ellipseToolWasActive);

    // Every stroke was recorded with the user's brush, and the stack renders them.
    ASSERT_EQ ((int) addon.strokes.size(), drags);
    for (const auto& stroke : addon.strokes)
    {
        EXPECT_EQ (stroke.mDiameter, 37.0f);
        EXPECT_EQ (stroke.mOpacity, 0.75f);
        EXPECT_EQ (stroke.hueVariance, 0.2f);
    }
    auto rendered = main->getLayerManager()->render (nullptr, false, true);
    ASSERT_NE (rendered, nullptr);
    EXPECT_NE (rendered->getPixel (50, 60), main->getWorkingImage()->getPixel (50, 60)) << "painted";
}
