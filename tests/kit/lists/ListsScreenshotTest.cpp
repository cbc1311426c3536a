/*
 * Builds one scene in a recording shell: an image list filled from test content, a segment control
 * and a spinning busy panel, then slides the list open and takes a snapshot. Time comes from a
 * stepped clock, so the panel's position at the moment of the snapshot doesn't depend on the
 * machine's speed. One pixel is checked against the known colour of a thumbnail; the picture
 * itself is saved only on request.
 */
#include "TestSupport.h"
#include "KitTestHelpers.h"
#include "ListTestContent.h"
#include "RecordingKitShell.h"
#include "SteppedKitClock.h"
#include "kit/looks/SxColorComponent.h"
#include "kit/caches/KeyedImageCache.h"
#include "kit/lists/GenericImageList.h"
#include "kit/segments/SxLabelSegmentController.h"
#include "kit/activity/SxActivityContainer.h"

#include <gtest/gtest.h>

// Renders an opened image list, a labelled segment control and the busy panel
// on the display; with CORVELLA_SCREENSHOT set, the picture is written there as PNG.
TEST (ListsScreenshot, OpenImageListSegmentsAndBusyPanel)
{
    ContentContainerWriter writer;
    const juce::Colour colours[] = { juce::Colours::orange, juce::Colours::teal, juce::Colours::crimson, juce::Colours::gold,
                                     juce::Colours::slateblue, juce::Colours::olive, juce::Colours::pink, juce::Colours::skyblue };
    for (int i = 0; i < 8; ++i)
        writer.addItem ("Overlays", "overlay" + juce::String (i + 1) + ".png", kittest::pngOf (colours[i], 64));
    // The content must be in place before list.refresh(), which fills the grid from the group
    // "Overlays".
    kittest::ScopedContent content (writer);
    ASSERT_TRUE (content.ok);

    testsupport::SteppedKitClock clock;
    testsupport::RecordingKitShell shell;
    auto background = std::make_unique<ColorComponent>();
    background->colour = juce::Colour (40, 40, 40);
    shell.documentView.addAndMakeVisible (*background);
    background->setBounds (shell.documentView.getLocalBounds());

    GenericImageList list (false, false, {}, false);
    list.ownsPanel = true;
    list.columns = 3;
    list.title = "Overlays";
    list.setContentGroup ("Overlays");
    shell.effectControlComponent.addAndMakeVisible (list);
    list.setBounds (190, 20, 50, 50);
    list.refresh();

    int paper = 2;
    SxLabelSegmentController segments ("canvasStyleSegment", "Paper Surface", &paper, false, false);
    shell.documentView.addAndMakeVisible (segments);
    segments.setBounds (40, 40, 300, 53);
    for (int i = 1; i <= 6; ++i)
        segments.addSegments (juce::String (i), 1);
    segments.layoutSegments();
    segments.update();

    SxActivityContainer busy;
    shell.documentView.addAndMakeVisible (busy);
    busy.setTopLeftPosition (260, 200);
    busy.setTitle ("Rendering...");
    busy.setStill (false);
    busy.startSpinner();

    shell.showOnDesktop();
    list.toggle();
    list.setSelectedIndex (4);
    // Two things have to move: the stepped clock carries the slide on, and the message loop
    // delivers what was posted meanwhile.
    clock.advance (400);
    kittest::pumpMessages (100);

    const auto shot = shell.mainComponent.createComponentSnapshot (shell.mainComponent.getLocalBounds());
    // The grid's fifth thumbnail is where the layout puts it and shows its colour.
    const auto thumb = list.getItemButtons()[4]->getScreenBounds().getCentre() - shell.mainComponent.getScreenPosition();
    // Index 4 is slateblue. The comparison is exact, so it fails if the items change order or if
    // anything is blended over this point, 8 pixels right of and 12 above the centre.
    EXPECT_EQ (shot.getPixelAt (thumb.x + 8, thumb.y - 12).getARGB(), colours[4].getARGB());

    if (const auto path = juce::SystemStats::getEnvironmentVariable ("CORVELLA_SCREENSHOT", {}); path.isNotEmpty())

    {
        EXPECT_TRUE (testsupport::writePng (shot, juce::File (path)));

    }

    // The cache is shared by the whole process, so it is deleted last, after the list has been
    // cleared, and the next test starts without these pictures.
    busy.stopSpinner();
    list.clearList();
    KeyedImageCache::deleteInstance();
}
