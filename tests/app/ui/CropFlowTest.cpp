/*
 * These tests take a crop from its arithmetic to the window. First a rectangle in fractions of the
 * image is turned into whole pixels and the pixels are copied; then the crop button opens the
 * panel, and Apply or Escape ends the flow. Applying replaces the main component's original image,
 * so its size afterwards shows what was cut.
 */
#include "UiTestHelpers.h"
#include "app/ui/CropFlow.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/dialogs/SxCallOutBox.h"
#include "kit/segments/SxScrollingSegmentController.h"
#include "workspace/crop/CropController.h"

using uitest::UiWindow;

TEST (CropFlow, TheRectangleIsClampedFirstAndEmptyOrInvertedOnesAreRefused)
{
    struct Case { SxRectF r; std::optional<juce::Rectangle<int>> expected; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Rectangles are left, top, right, bottom as fractions of 4000 by 3000: 0.25 to 0.75 gives x
    // 1000, y 750 and a size of 2000 by 1500. Clamping to 0..1 comes first, so -0.5 to 1.5 becomes
    // the full width, while 1.2 to 1.5 collapses to an empty strip at the right edge and is
    // refused.
    const Case cases[] = {
        { { 0.25f, 0.25f, 0.75f, 0.75f }, juce::Rectangle<int> (1000, 750, 2000, 1500) },
        { { -0.5f, 0.5f, 1.5f, 1.0f }, juce::Rectangle<int> (0, 1500, 4000, 1500) },
        { { 0.0f, 0.0f, 1.0f, 1.0f }, juce::Rectangle<int> (0, 0, 4000, 3000) },
        { { 0.5f, 0.2f, 0.5f, 0.9f }, std::nullopt },
        { { 0.7f, 0.2f, 0.3f, 0.9f }, std::nullopt },
        { { 1.2f, 0.2f, 1.5f, 0.9f }, std::nullopt },
        { { nan, 0.2f, 0.5f, 0.9f }, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (CropFlow::pixelRectangle (4000, 3000, c.r), c.expected)
            << c.r.left << " " << c.r.top << " " << c.r.right << " " << c.r.bottom;
    // A square keeps its shorter side in both directions, also where the copy stops at the edge.
    EXPECT_EQ (CropFlow::pixelRectangle (4000, 3000, { 0.1f, 0.1f, 0.4f, 0.5f }, true), juce::Rectangle<int> (400, 300, 1200, 1200));
    // The right side is clamped to 1, leaving 400 by 3000 pixels; the shorter side then sets both,
    // hence 400 by 400.
    EXPECT_EQ (CropFlow::pixelRectangle (4000, 3000, { 0.9f, 0.0f, 1.5f, 1.0f }, true), juce::Rectangle<int> (3600, 0, 400, 400));
    EXPECT_EQ (CropFlow::pixelRectangle (0, 0, { 0, 0, 1, 1 }), std::nullopt);
}

TEST (CropFlow, ACropOfTheOriginalCopiesTheSelectedPixels)
{
    SxImageRgbaBytes source (4000, 3000);
    ASSERT_EQ (source.width, 4000);
    // Each pixel holds its own position: x stays below 4096 and so fits the low 12 bits, with y
    // above them. A copied pixel thus tells where it came from.
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
            source.setPixel ((juce::uint32) (x | (y << 12)), x, y);

    auto cropped = CropFlow::cropImage (source, { 0.25f, 0.25f, 0.75f, 0.75f });
    ASSERT_NE (cropped, nullptr);
    EXPECT_EQ (cropped->width, 2000);
    EXPECT_EQ (cropped->height, 1500);
    EXPECT_EQ (cropped->getPixel (0, 0), (juce::uint32) (1000 | (750 << 12)));
    // The last pixel lies at 1000 + 1999 and 750 + 1499 in the source, so an offset or a size
    // wrong by one would show.
    EXPECT_EQ (cropped->getPixel (1999, 1499), (juce::uint32) (2999 | (2249 << 12)));

    EXPECT_EQ (CropFlow::cropImage (source, { 0.6f, 0.1f, 0.2f, 0.9f }), nullptr);
}

TEST (CropFlow, ApplyReplacesTheOriginalAndRemembersTheRectangleWhileCancelKeepsIt)
{
    UiWindow w;
    w.giveImage (400, 300);
    auto& main = *w.main;
    auto* flow = main.getCropFlow();
    // Without the modal loop the click returns while the flow is still running, and the test can
    // work the panel itself.
    flow->runsModalLoop = false;

    apptest::click (w.widget ("cropButton"));
    ASSERT_TRUE (flow->isRunning());
    ASSERT_NE (flow->getPanel(), nullptr);
    EXPECT_TRUE (flow->getCallOut()->isCurrentlyModal (false));
    EXPECT_FALSE (main.areControlsEnabled()) << "an overlay is up";
    // Two thirds of the window's shorter side, with the fraction cut off.
    const int side = (int) juce::jmin (main.getMainWindow().getWidth() / 1.5f, main.getMainWindow().getHeight() / 1.5f);
    EXPECT_EQ (flow->getPanel()->getWidth(), side);

    // Escape in the panel: nothing changes but the flow ends, once the key event is over.
    EXPECT_TRUE (flow->getPanel()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (flow->isRunning());
    testsupport::pumpMessages();
    EXPECT_FALSE (flow->isRunning());
    EXPECT_EQ (main.getOriginalImage()->width, 400);
    EXPECT_TRUE (main.areControlsEnabled());
    testsupport::pumpMessages();

    apptest::click (w.widget ("cropButton"));
    ASSERT_TRUE (flow->isRunning());
    // Aspect 0 is the choice other than "Square", so half of 400 by 300 stays 200 by 150.
    flow->getPanel()->setCropRect ({ 0.25f, 0.25f, 0.75f, 0.75f }, 0);
    auto* apply = flow->getPanel()->getApplyButton();
    EXPECT_EQ (apply->getName(), "applyButton");
    // Apply ends the flow within this call, whereas Escape ends it only once messages are pumped.
    flow->controlChanged (apply);
    EXPECT_FALSE (flow->isRunning());
    ASSERT_NE (main.getOriginalImage(), nullptr);
    EXPECT_EQ (main.getOriginalImage()->width, 200);
    EXPECT_EQ (main.getOriginalImage()->height, 150);
    EXPECT_EQ (flow->getLastRectangle(), SxRectF (0.25f, 0.25f, 0.75f, 0.75f));
    testsupport::pumpMessages();
}

// "Square" chosen in the panel, as a user clicks it, and applied: the panel's
// square is square on its preview, and the photograph's crop is square in pixels.
TEST (CropFlow, ASquareCropIsSquareInThePhotographsPixels)
{
    // Both sizes are 3:2, so a square in fractions would not be one in pixels: 0.8 by 0.8 of 600
    // by 400 is 480 by 320.
    struct Case { int width, height; };
    for (const auto c : { Case { 600, 400 }, Case { 6000, 4000 } })
    {
        UiWindow w;
        w.giveImage (c.width, c.height);
        auto& main = *w.main;
        auto* flow = main.getCropFlow();
        flow->runsModalLoop = false;
        apptest::click (w.widget ("cropButton"));
        ASSERT_TRUE (flow->isRunning());
        const auto& segments = flow->getPanel()->getAspectChoice()->getButtons();
        ASSERT_EQ (segments.size(), 2);
        // What the "Square" segment's click tells its controller.
        flow->getPanel()->getAspectChoice()->buttonClicked (segments[1]);
        // Starts at a value that is no segment's index, so the check fails if getCropRect leaves
        // it unset.
        int aspect = -1;
        flow->getPanel()->getCropRect (&aspect);
        ASSERT_EQ (aspect, 1) << c.width;

        flow->controlChanged (flow->getPanel()->getApplyButton());
        ASSERT_FALSE (flow->isRunning());
        const auto* cropped = main.getOriginalImage();
        ASSERT_NE (cropped, nullptr);
        EXPECT_EQ (cropped->width, cropped->height) << c.width << "x" << c.height;
        // 80 % of the shorter side, give or take the preview's rounding.
        EXPECT_NEAR (cropped->height, c.height * 0.8, c.height * 0.02) << c.width << "x" << c.height;
        testsupport::pumpMessages();
    }
}
