/*
 * Runs canvas tools in a real window with synthetic mouse input, to show that the whole path from
 * pointer to screen holds together. The fixture puts a view with a colour gradient into the
 * shell's document area, and a small host plays the layer stack: when a tool asks for a render, it
 * paints the box red in the image and tells the view to refresh it. The tests then look at the
 * owners' records, the display image and the zoom. Messages are pumped after showing the window
 * and after the stroke, before results are read.
 */
#include "CanvasTestHelpers.h"
#include "RecordingKitShell.h"
#include "SteppedKitClock.h"
#include "SyntheticMouse.h"
#include "TestSupport.h"
#include "core/SxPixelHelpers.h"
#include "imaging/SxCompositing.h"
#include "workspace/tools/SxBrushLineTool.h"
#include "workspace/tools/SxEyeDropperTool.h"
#include "workspace/tools/SxPanTool.h"
#include "platform/WorkingFolder.h"

#include <gtest/gtest.h>

using namespace canvastest;

namespace
{
const juce::uint32 paintRed = makeSxColour (255, 230, 20, 20);

/** Plays the main component: a region render paints the box red in the shown
    image (as the layer stack would) and hands the box to the view. */
struct PaintingHost final : LayerShell
{
    PaintingHost() {}
    int getMaxLayerCount() const override { return -1; }
    bool showsRenderIndicator() const override { return false; }
    juce::Component* getControlContainer() override { return nullptr; }
    void forgetTool (SxTool*) override {}
    bool isHostMode (int) const override { return false; }
    // Needs a region, an image and a view; none is checked for null. Painting uses a copy clipped
    // to the image, because a box near the edge may reach past the pixels, while the view and the
    // record get the region as asked.
    void renderRegion (const SxRectF* whole, bool) override
    {
        const auto region = *whole;
        auto box = region;
        box.clipTo (SxRectF::wholeImage (image->width, image->height));
        fillRect (*image, box, paintRed);
        view->repaintImageRegion (region);
        renders.push_back (region);
    }
    // Does not switch off the tool that was current before, so a test that changes tools must do
    // that itself. The tool must not be null.
    void setActiveTool (SxTool* tool, bool = false) override
    {
        tool->document = view;
        view->currentTool = tool;
        tool->setActive (true);
    }
    GenericAppDocument* view = nullptr;
    SxImageRgbaBytes* image = nullptr;
    std::vector<SxRectF> renders;
};

struct StepOwner final : SxBrushLineToolCallback
{
    void brushMoved (SxTool*, juce::Point<float> p, juce::Point<float>, SxBrush*, int) override { steps.push_back (p); }
    void brushReleased (SxTool*, const std::vector<juce::Point<float>>& points) override { released.push_back (points.size()); }
    std::vector<juce::Point<float>> steps;
    std::vector<size_t> released;
};

struct PickOwner final : SxEyeDropperToolCallback
{
    void colourPicked (SxTool*, juce::Point<float> p, bool shift) override { picks.push_back ({ p, shift }); }
    std::vector<std::pair<juce::Point<float>, bool>> picks;
};

struct WindowFixture
{
    WindowFixture()
    {
        image = makeSxRef<SxImageRgbaBytes> (300, 200);
        // A gradient makes each area's colour known. Blue is 128 everywhere, far from the paint's
        // 20, so an unpainted pixel cannot pass for paint. The largest red is 299 x 255 / 300 =
        // 254, which fits a byte.
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                image->setPixel (makeSxColour (255, (juce::uint8) (x * 255 / 300), (juce::uint8) (y * 255 / 200), 128), x, y);

        // The host's pointers are set before the view gets its image and the window opens, since a
        // render request would use them at once.
        host.view = &view;
        host.image = image.get();
        shell.documentView.addAndMakeVisible (view);
        view.setBounds (shell.documentView.getLocalBounds());
        view.setImage (image.get());
        view.actualSize();
        shell.showOnDesktop();
        testsupport::pumpMessages (100);
    }

    // Declared first, so the view, a child of its document area, is destroyed before it.
    testsupport::RecordingKitShell shell;
    PaintingHost host;
    GenericAppDocument view { &host };
    SxRef<SxImageRgbaBytes> image;
};
} // namespace

TEST (CanvasWindow, LineStrokeReachesTheOwnerAndTheScreen)
{
    WindowFixture f;
    StepOwner owner;
    SxBrushLineTool tool ("brushOnTool", {}, {}, {}, 0);
    tool.lineCallback = &owner;
    f.host.setActiveTool (&tool);

    // The window decides where the image lies in the view, so the start is converted from an image
    // point instead of being written as a view point.
    const auto start = f.view.imageToView ({ 50.0f, 100.0f });
    testsupport::SyntheticMouse mouse (f.view);
    mouse.press (start);
    mouse.dragTo (start + juce::Point<float> (100.0f, 0.0f));
    mouse.release();
    testsupport::pumpMessages (50);

    // At actual size, 100 view pixels are 100 image pixels: the press and 12 steps of 8, ending at
    // 50 + 96 = 146. The release hands over the same 13 points.
    ASSERT_EQ (owner.steps.size(), 13u);
    EXPECT_FLOAT_EQ (owner.steps.back().x, 146.0f);
    ASSERT_EQ (owner.released.size(), 1u);
    EXPECT_EQ (owner.released[0], 13u);
    EXPECT_TRUE (f.view.getActiveMouseEvents().isEmpty());

    // The touched box reached the display image: red along the stroke, untouched far away.
    const juce::Image::BitmapData shown (f.view.getDisplayImage(), juce::Image::BitmapData::readOnly);
    // Allows one level of difference per channel, for rounding on the way to the display image.
    const auto isPaint = [] (juce::Colour c) { return std::abs (c.getRed() - 230) <= 1 && c.getGreen() <= 21 && c.getBlue() <= 21; };
    EXPECT_TRUE (isPaint (shown.getPixelColour (100, 100)));
    EXPECT_FALSE (isPaint (shown.getPixelColour (250, 20)));

    const auto shot = f.shell.getMainComponent().createComponentSnapshot (f.shell.getMainComponent().getLocalBounds());
    EXPECT_TRUE (testsupport::writePng (shot, platform::workingFolder().getChildFile ("canvas-line-stroke.png")));
}

TEST (CanvasWindow, EyeDropperReportsShiftAndPanToolDoubleClickFits)
{
    WindowFixture f;
    PickOwner picker;
    SxEyeDropperTool dropper ("eyeDropperTool", {}, {}, {}, &picker);
    f.host.setActiveTool (&dropper);

    testsupport::SyntheticMouse mouse (f.view);
    // The keys are held until after the release, because the pick is reported then and reads shift
    // from that event.
    mouse.holdKeys (juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    mouse.press (f.view.imageToView ({ 20.0f, 30.0f }));
    mouse.release();
    mouse.holdKeys ({});
    ASSERT_EQ (picker.picks.size(), 1u);
    EXPECT_EQ (picker.picks[0].first, juce::Point<float> (20.0f, 30.0f));
    EXPECT_TRUE (picker.picks[0].second);
    // This host leaves the previous tool active, so the dropper is switched off by hand before the
    // pan tool takes over.
    dropper.setActive (false);

    testsupport::SteppedKitClock clock;
    SxPanTool pan ("panTool", {}, {}, {});
    f.host.setActiveTool (&pan);
    mouse.doubleClick (f.view.imageToView ({ 100.0f, 100.0f }));
    for (int i = 0; i < 20 && f.view.isAnimatingZoom(); ++i)
        clock.advance (30);
    const auto size = f.view.getImageSize();
    // Computed from the view's actual size, which the shell sets; the smaller ratio keeps the
    // whole image visible with a margin of 5 %.
    EXPECT_FLOAT_EQ (f.view.getZoom(), juce::jmin (0.95f * (float) f.view.getWidth() / size.x,
                                                   0.95f * (float) f.view.getHeight() / size.y));
}
