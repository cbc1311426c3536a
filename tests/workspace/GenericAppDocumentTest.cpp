/*
 * Checks how the document view places an image in its window: zoom steps, offset, panning, fitting
 * and the display copy it draws, plus the tracker of held pointers. Tests built on the fixture
 * start from a view of 400 by 300 pixels and an image of 200 by 100, and the expected numbers
 * follow from those sizes. Calls without animation take effect at once, while the animated zoom
 * needs a stepped clock and a setter called from a worker thread needs the message loop pumped.
 */
#include "CanvasTestHelpers.h"
#include "SteppedKitClock.h"
#include "TestSupport.h"
#include "SyntheticMouse.h"
#include "core/SxPixelHelpers.h"

#include <gtest/gtest.h>

#include <thread>

using namespace canvastest;

TEST (DocumentView, ZoomTables)
{
    // Each case gives a zoom and the steps expected below and above it. A zoom between two steps
    // goes to the neighbour on that side, so 0.3 gives 0.25 and 0.5. The ends clamp: 0.125 has
    // nothing lower, and stepping up stops at 8, so 20 gives 8 going up although it gives 16 going
    // down.
    struct Case { float z, out, in; };
    const Case cases[] = {
        { 0.1f, 0.125f, 0.125f }, { 0.125f, 0.125f, 0.25f }, { 0.3f, 0.25f, 0.5f }, { 0.5f, 0.25f, 0.75f },
        { 0.75f, 0.5f, 1.0f }, { 1.0f, 0.75f, 2.0f }, { 1.5f, 1.0f, 2.0f }, { 2.0f, 1.0f, 4.0f },
        { 4.0f, 2.0f, 8.0f }, { 8.0f, 4.0f, 8.0f }, { 16.0f, 8.0f, 8.0f }, { 20.0f, 16.0f, 8.0f },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (GenericAppDocument::zoomStepBelow (c.z), c.out) << c.z;
        EXPECT_EQ (GenericAppDocument::zoomStepAbove (c.z), c.in) << c.z;
    }
}

TEST (DocumentView, SetZoomSnapsUpAndKeepsTheViewCentre)
{
    ViewFixture f;
    f.view.setOffset ({ 100.0f, 100.0f });
    // The request is stepped up even when it is itself a step, so 1 becomes 2; 0.6 further down
    // becomes 0.75.
    f.view.setZoom (1.0f, false);
    EXPECT_EQ (f.view.getZoom(), 2.0f);
    // Centre (200, 150) stays: (100 - 200) * 2 + 200 = 0, (100 - 150) * 2 + 150 = 50.
    EXPECT_EQ (f.view.getOffset(), juce::Point<float> (0.0f, 50.0f));

    f.view.setZoom (0.6f, false);
    EXPECT_EQ (f.view.getZoom(), 0.75f);
}

TEST (DocumentView, PanKeepsFortyFivePixelsInsideEachAxisOnItsOwn)
{
    ViewFixture f;
    f.view.setOffset ({ 100.0f, 100.0f });
    juce::Point<float> delta (400.0f, 10.0f);
    // panBy changes its argument. On x, 100 + 400 would pass the limit 400 - 45 = 355, so the
    // offset stops there and the x of the delta becomes 0; y stays within its range and keeps its
    // 10.
    f.view.panBy (delta);
    EXPECT_EQ (delta, juce::Point<float> (0.0f, 10.0f));
    EXPECT_EQ (f.view.getOffset(), juce::Point<float> (355.0f, 110.0f));

    juce::Point<float> back (0.0f, -1000.0f);
    f.view.panBy (back);
    EXPECT_EQ (back.y, 0.0f);
    // 110 - 1000 stops at -55, where 45 of the image's 100 rows are still inside the view.
    EXPECT_EQ (f.view.getOffset().y, 45.0f - 100.0f);
}

TEST (DocumentView, FirstResizeRemembersLaterOnesMoveByHalf)
{
    GenericAppDocument view;
    view.setSize (400, 300);
    EXPECT_EQ (view.getOffset(), juce::Point<float>());
    // The offset moves by half the change in size: (500 - 400) / 2 = 50 and (260 - 300) / 2 = -20.
    view.setSize (500, 260);
    EXPECT_EQ (view.getOffset(), juce::Point<float> (50.0f, -20.0f));
}

TEST (DocumentView, RepaintingABoxWritesOnlyThatBox)
{
    ViewFixture f;
    // A plain juce::Image copy would share its pixels with the display image, and nothing would
    // appear to change.
    const auto before = f.view.getDisplayImage().createCopy();
    for (int y = 0; y < f.image->height; ++y)
        for (int x = 0; x < f.image->width; ++x)
            f.image->setPixel (makeSxColour (255, 255, 0, 0), x, y);

    // The far edges belong to the box: columns 10 to 29 and rows 20 to 24, hence 20 * 5 pixels.
    f.view.repaintImageRegion ({ 10.0f, 20.0f, 29.0f, 24.0f });

    const juce::Image::BitmapData shown (f.view.getDisplayImage(), juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData old (before, juce::Image::BitmapData::readOnly);
    int changed = 0;
    for (int y = 0; y < f.image->height; ++y)
        for (int x = 0; x < f.image->width; ++x)
        {
            const bool inside = x >= 10 && x <= 29 && y >= 20 && y <= 24;
            const bool differs = shown.getPixelColour (x, y) != old.getPixelColour (x, y);
            EXPECT_EQ (differs, inside) << x << "," << y;
            changed += differs ? 1 : 0;
        }
    EXPECT_EQ (changed, 20 * 5);
    // The framework copy is premultiplied: one step of rounding is allowed.
    EXPECT_GE (shown.getPixelColour (10, 20).getRed(), 253);
    EXPECT_EQ (shown.getPixelColour (10, 20).getGreen(), 0);
}

TEST (DocumentView, WithoutAnImage)
{
    RecordingCanvasHost host;
    GenericAppDocument view;
    view.setSize (400, 300);
    EXPECT_EQ (view.getImageBounds(), SxRectF (0, 0, 0, 0));
    EXPECT_EQ (view.getImageBoundsInView(), SxRectF (0, 0, 0, 0));
    EXPECT_EQ (view.getImageSize(), juce::Point<float>());
    EXPECT_EQ (view.getImageScaleFactor(), 1.0f);
    // With no image size to divide by, fitting leaves the zoom at 1.
    view.fitInWindow (false);
    EXPECT_EQ (view.getZoom(), 1.0f);
    view.repaintImageRegion ({ 0, 0, 10, 10 });

    view.mouseDown (eventAt (view, { 5, 5 }));
    EXPECT_EQ (view.getActiveMouseEvents().size(), 1);
    view.mouseUp (eventAt (view, { 5, 5 }));
    EXPECT_TRUE (view.getActiveMouseEvents().isEmpty());
}

TEST (DocumentView, FitInWindowOfAZeroSizeViewKeepsAPositiveZoom)
{
    ViewFixture f;
    f.view.setSize (0, 0);
    f.view.fitInWindow (false);
    EXPECT_GT (f.view.getZoom(), 0.0f);

    f.view.setSize (400, 300);
    f.view.fitInWindow (false);
    // Width limits the fit: 0.95 * 400 / 200 = 1.9 against 0.95 * 300 / 100 = 2.85. The fitted
    // zoom is not rounded to a step.
    EXPECT_FLOAT_EQ (f.view.getZoom(), 0.95f * 400.0f / 200.0f);
    EXPECT_FLOAT_EQ (f.view.getOffset().x, (400.0f - 200.0f * f.view.getZoom()) * 0.5f);
}

TEST (DocumentView, ZoomAnimationEndsAfterSixTicks)
{
    testsupport::SteppedKitClock clock;
    ViewFixture f;
    f.view.setZoom (3.0f, true); // snaps to 4, centred
    int ticks = 0;
    while (f.view.isAnimatingZoom() && ticks < 20)
    {
        clock.advance (GenericAppDocument::animationTickMs);
        ++ticks;
    }
    EXPECT_EQ (ticks, 6);
    EXPECT_FLOAT_EQ (f.view.getZoom(), 4.0f);
    EXPECT_EQ (f.view.getOffset(), juce::Point<float> ((400.0f - 800.0f) * 0.5f, (300.0f - 400.0f) * 0.5f));
}

TEST (DocumentView, MaskTintFollowsTheMaskSize)
{
    ViewFixture f;
    auto small = makeSxRef<SxImageAlphaByte> (20, 10);
    auto large = makeSxRef<SxImageAlphaByte> (40, 30);
    f.view.setMaskOverlay (small.get());
    EXPECT_EQ (f.view.getMaskDisplayImage().getWidth(), 20);
    f.view.setMaskOverlay (large.get());
    EXPECT_EQ (f.view.getMaskDisplayImage().getWidth(), 40);
    EXPECT_EQ (f.view.getMaskDisplayImage().getHeight(), 30);
    f.view.setMaskOverlay (nullptr);
    EXPECT_FALSE (f.view.getMaskDisplayImage().isValid());
}

TEST (DocumentView, SettersFromAnotherThreadArePostedAndHoldTheImage)
{
    ViewFixture f;
    auto next = makeSxRef<SxImageRgbaBytes> (30, 40);
    std::thread worker ([&] { f.view.setImage (next.get()); });
    worker.join();
    EXPECT_EQ (f.view.getImage(), f.image.get()); // not yet: posted
    // One reference is held here and at least one by the pending call, which keeps the image alive
    // until the message runs.
    const auto countWhilePosted = next->getReferenceCount();
    EXPECT_GE (countWhilePosted, 2);
    testsupport::pumpMessages (50);
    EXPECT_EQ (f.view.getImage(), next.get());
    EXPECT_EQ (f.view.getDisplayImage().getWidth(), 30);
}

TEST (DocumentView, ReplacingTheImageKeepsTheDisplayCopyWhenTheSizeMatches)
{
    ViewFixture f;
    // Equal pixel addresses show that the buffer was reused rather than allocated again.
    const auto* pixelsBefore = f.view.getDisplayImage().getPixelData();
    auto same = makeSxRef<SxImageRgbaBytes> (200, 100);
    f.view.setImage (same.get());
    EXPECT_EQ (f.view.getDisplayImage().getPixelData(), pixelsBefore);
}

//==============================================================================
TEST (PointerTracker, ReleasesFollowTheRules)
{
    PointerTracker t;
    t.press (0, { 1, 1 });
    t.press (1, { 5, 5 });
    t.drag (1, { 6, 7 });
    EXPECT_EQ (t[1].position, juce::Point<float> (6, 7));
    EXPECT_EQ (t[1].pressPosition, juce::Point<float> (5, 5));
    t.release (0);
    ASSERT_EQ (t.size(), 1);
    // Indexing is by place in the list, not by source: once source 0 is gone, source 1 moves to
    // place 0.
    EXPECT_EQ (t[0].source, 1);
    t.release (1);
    EXPECT_TRUE (t.isEmpty());

    t.press (3, {});
    t.press (4, {});
    t.press (5, {});
    // The predicate tells which sources are still held; the others, here 3 and 5, are dropped and
    // counted.
    EXPECT_EQ (t.dropReleased ([] (int s) { return s == 4; }), 2);
    ASSERT_EQ (t.size(), 1);
    EXPECT_EQ (t[0].source, 4);
}

TEST (DocumentView, AFittedPictureStaysFittedWhenThePanelsResizeTheViewAndAChosenZoomStays)
{
    ViewFixture f;
    f.view.setSize (400, 300);
    f.view.fitInWindow (false);

    // A panel slides in: the view narrows and the picture is fitted to what is left.
    f.view.setSize (300, 300);
    EXPECT_FLOAT_EQ (f.view.getZoom(), 0.95f * 300.0f / 200.0f);
    EXPECT_FLOAT_EQ (f.view.getOffset().x, (300.0f - 200.0f * f.view.getZoom()) * 0.5f);
    f.view.setSize (300, 200);
    const float fitted = juce::jmin (0.95f * 300.0f / 200.0f, 0.95f * 200.0f / f.view.getImageSize().y);
    EXPECT_FLOAT_EQ (f.view.getZoom(), fitted);

    // Zoomed in by the user: a resize keeps the zoom and only moves by half.
    f.view.setZoom (1.5f, false);
    const float chosen = f.view.getZoom();
    // Were the two zooms equal, the resize below could not tell a kept zoom from a fitted one.
    // Here 1.5 steps up to 2 while the fit is 1.425.
    ASSERT_NE (chosen, fitted);
    const auto offset = f.view.getOffset();
    f.view.setSize (400, 200);
    EXPECT_EQ (f.view.getZoom(), chosen);
    EXPECT_EQ (f.view.getOffset(), offset + juce::Point<float> (50.0f, 0.0f));
}
