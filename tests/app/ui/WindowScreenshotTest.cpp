#include "UiTestHelpers.h"
#include "app/ui/SidePanels.h"
#include "layers/stack/Layer.h"
#include "layers/tools/SxTool.h"
#include "platform/WorkingFolder.h"

namespace
{
/** Where the screenshots go: CORVELLA_SCREENSHOT_DIR, else "screenshots" in the working folder. */
juce::File screenshotFolder()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("CORVELLA_SCREENSHOT_DIR", {});
    auto folder = fromEnvironment.isNotEmpty() ? juce::File (fromEnvironment)
                                               : platform::workingFolder().getChildFile ("screenshots");
    folder.createDirectory();
    return folder;
}

juce::Image snapshot (juce::Component& window, const juce::String& name)
{
    auto image = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (testsupport::writePng (image, screenshotFolder().getChildFile (name + ".png")));
    return image;
}

/** A photograph-like test picture: sky gradient, a dark hill and a bright sun. */
SxRef<SxImageRgbaBytes> landscape (int width, int height)
{
    auto image = SxRef<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            int v = 90 + (y * 120) / height;
            const float hill = (float) height * (0.65f + 0.1f * std::sin ((float) x / (float) width * 6.0f));
            if ((float) y > hill)
                v = 40 + ((x * 7 + y * 3) % 23);
            const float dx = (float) x - (float) width * 0.7f, dy = (float) y - (float) height * 0.3f;
            if (dx * dx + dy * dy < (float) (height * height) / 100.0f)
                v = 245;
            const auto g = (juce::uint32) v;
            // Alpha is the first byte in memory, then red, green and blue.
            image->setPixel (0xffu | (g << 8) | (g << 16) | (g << 24), x, y);
        }
    return image;
}

/** Waits (running messages) until no render is under way. */
void settleRenders (GenericAppComponent& main)
{
    for (int i = 0; i < 200 && main.isBusyRendering(); ++i)
        testsupport::pumpMessages (20);
    testsupport::pumpMessages (50);
}

int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); y += 2)
        for (int x = area.getX(); x < area.getRight(); x += 2)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++count;
    return count;
}
} // namespace

TEST (MainWindow, EmptyThenWithAPhotographThenPaintedByMouse)
{
    apptest::FreshHome home;
    QeltMainWindow window (apptest::startedComponent());
    auto& main = *window.getMainComponent();
    window.setSize (1280, 860);
    // Placed and sized by the window manager before the pictures and the mouse strokes.
    ASSERT_TRUE (testsupport::waitUntilSettled (window));

    // Empty: the controls are off, the panels closed.
    const auto empty = snapshot (window, "01-empty-window");
    EXPECT_FALSE (main.areControlsEnabled());
    EXPECT_FALSE (main.findChildWithID ("undoButton")->isEnabled());

    // A photograph with the product's default stack, the panels opened by Tab's command.
    main.setImages (landscape (1200, 800), landscape (900, 600));
    main.startDefaultStack();
    settleRenders (main);
    main.renderAll();
    main.enableControls();
    main.getDocument()->fitInWindow (false);
    main.togglePanels();
    for (int i = 0; i < 40; ++i)
        testsupport::pumpMessages (20);
    const auto withPhoto = snapshot (window, "02-photograph-open");
    EXPECT_TRUE (main.areControlsEnabled());
    EXPECT_FALSE (main.getSidePanels()->isPanelHidden());
    auto* view = main.getDocument();
    ASSERT_NE (view->getImage(), nullptr);
    const auto viewArea = view->getBoundsInParent().translated (0, window.getContentComponent()->getY());
    EXPECT_GT (differingPixels (empty, withPhoto, viewArea), 100) << "the photograph shows";

    // A paint layer, then strokes dragged across the photograph with the mouse.
    main.addLayerOfType (nullptr, 0);
    settleRenders (main);
    auto* layer = main.getLayerManager()->getSelectedLayer();
    ASSERT_NE (layer, nullptr);
    ASSERT_NE (main.getCurrentTool(), nullptr) << "the paint layer brings its brush";
    const auto before = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);

    testsupport::SyntheticMouse mouse (*view);
    const auto box = view->getImageBoundsInView();
    auto at = [&] (float fx, float fy)
    {
        return juce::Point<float> (box.left + (box.right - box.left) * fx, box.top + (box.bottom - box.top) * fy);
    };
    mouse.gesture ({ at (0.2f, 0.3f), at (0.3f, 0.35f), at (0.4f, 0.4f), at (0.5f, 0.45f), at (0.6f, 0.5f) });
    mouse.gesture ({ at (0.2f, 0.7f), at (0.35f, 0.65f), at (0.5f, 0.7f), at (0.65f, 0.75f), at (0.8f, 0.7f) });
    settleRenders (main);
    main.renderAll();
    testsupport::pumpMessages (100);
    const auto painted = snapshot (window, "03-painted-by-mouse");
    EXPECT_GT (differingPixels (before, painted, viewArea), 50) << "the strokes show on the canvas";
}
