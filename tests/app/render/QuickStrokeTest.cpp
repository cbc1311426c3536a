// A drag released before the view's next frame: the picture shown afterwards
// holds every dab the stroke recorded, the same picture a render of the layer
// from its stored strokes gives, on every layer type that takes strokes.
#include "../StrokeWindowTest.h"
#include "layers/autopaint/BrushPointListAddonEffectUI.h"
#include "layers/autopaint/CorvellaAutoLayer.h"
#include "layers/stack/Layer.h"
#include "workspace/view/GenericAppDocument.h"

#include <vector>

namespace
{
class QuickStroke : public apptest::StrokeWindowTest, public ::testing::WithParamInterface<apptest::StrokeLayerCase>
{
protected:
    /** The pixels the view shows. */
    std::vector<juce::uint32> shown() const
    {
        const auto* image = main->getDocument()->getImage();
        std::vector<juce::uint32> pixels;
        if (image == nullptr)
            return pixels;
        for (int y = 0; y < image->height; ++y)
            pixels.insert (pixels.end(), image->getLineWords (y), image->getLineWords (y) + image->width);
        return pixels;
    }
};

TEST_P (QuickStroke, ShowsEveryDabTheStrokeRecorded)
{
    auto* layer = openWithLayer (GetParam().typeIndex);
    ASSERT_NE (main->getWorkingImage(), nullptr);
    ASSERT_NE (layer, nullptr);
    ASSERT_EQ (layer->getTypeName(), juce::String (GetParam().typeName));
    ASSERT_NE (main->getCurrentTool(), nullptr);
    // An auto-paint layer's colour covers the whole picture: there the eraser
    // is the tool that changes it.
    if (auto* autoPaint = dynamic_cast<CorvellaAutoLayer*> (layer))
    {
        main->setActiveTool (autoPaint->getBrushAddon().getEraseTool(), false);
        ASSERT_EQ (main->getCurrentTool(), autoPaint->getBrushAddon().getEraseTool());
    }
    const auto before = shown();

    // Two drags: one whose every event comes before a frame, and one whose
    // frames run between its moves but whose release comes right after the last.
    testsupport::SyntheticMouse mouse (*main->getDocument());
    mouse.gesture ({ inPicture (0.15f, 0.3f), inPicture (0.4f, 0.3f), inPicture (0.6f, 0.35f), inPicture (0.85f, 0.35f) });
    settle();
    mouse.press (inPicture (0.15f, 0.7f));
    for (const float fx : { 0.3f, 0.45f, 0.6f })
    {
        mouse.dragTo (inPicture (fx, 0.7f));
        testsupport::pumpMessages (40);
    }
    mouse.dragTo (inPicture (0.85f, 0.7f));
    mouse.release();
    settle();
    const auto afterStrokes = shown();
    EXPECT_NE (afterStrokes, before) << "the strokes show";

    // The layer rendered anew from what it holds gives the same picture.
    layer->renderAndRequest (nullptr);
    settle();
    const auto fromStoredStrokes = shown();
    ASSERT_EQ (fromStoredStrokes.size(), afterStrokes.size());
    size_t differing = 0;
    for (size_t i = 0; i < afterStrokes.size(); ++i)
        differing += afterStrokes[i] != fromStoredStrokes[i] ? 1 : 0;
    EXPECT_EQ (differing, 0u) << "of " << afterStrokes.size() << " pixels, these were not shown after the strokes";
}

INSTANTIATE_TEST_SUITE_P (LayerTypes, QuickStroke, apptest::strokeLayerCases(), apptest::strokeLayerName);
} // namespace
