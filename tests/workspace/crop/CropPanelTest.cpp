/*
 * Drives a crop panel through direct calls and made-up mouse events and checks the crop it
 * reports. The fixture fills a photograph with one flat grey, hands it to a panel and builds that
 * panel inside a plain holder. Crops are read in two spaces: getCropRect gives fractions of the
 * image, 0 to 1, and getCropRectInComponent gives pixels of the preview. Recording doubles stand
 * in for the message box, the owner and the services, so a test sets an answer beforehand and
 * inspects afterwards what was reported.
 */
#include "RecordingKitShell.h"
#include "SteppedKitClock.h"
#include "StyleBrowserTestSupport.h"
#include "SyntheticMouse.h"
#include "core/SxImageRgbaBytes.h"
#include "kit/segments/SxScrollingSegmentController.h"
#include "kit/buttons/SxImageComponent.h"
#include "workspace/crop/CropController.h"
#include "workspace/crop/CropInsideComponent.h"

#include <gtest/gtest.h>

using namespace browsertest;

namespace
{
class CropPanel : public ::testing::Test
{
protected:
    // Image, owner and size are all set before buildPanel runs. A test may call this again: the
    // photograph and the panel are then both replaced.
    CropController& openPanel (int imageWidth, int imageHeight, int side = 420)
    {
        photo = makeSxRef<SxImageRgbaBytes> (imageWidth, imageHeight);
        for (int y = 0; y < imageHeight; ++y)
            for (int x = 0; x < imageWidth; ++x)
                photo->getLineWords (y)[x] = packedGrey;
        panel = std::make_unique<CropController> (&services);
        panel->owner = &owner;
        panel->uneditedImage = photo.get();
        panel->setSize (side, side);
        holder.addAndMakeVisible (*panel);
        panel->buildPanel();
        return *panel;
    }

    static constexpr juce::uint32 packedGrey = 0xc8c8c8ffu;   // opaque grey 200 (alpha in the low byte)

    CropInsideComponent& inside() { return *panel->getInsideComponent(); }

    // Both points are in the preview's own coordinates. No mouseUp follows, so a test reads
    // getDragMode while the drag is still open.
    void drag (juce::Point<float> from, juce::Point<float> to)
    {
        inside().mouseDown (mouseEvent (inside(), from, from));
        inside().mouseDrag (mouseEvent (inside(), to, from, true));
    }

    testsupport::SteppedKitClock clock;
    testsupport::RecordingKitShell shell;
    testsupport::RecordingMessageBox boxes;
    RecordingStyleBrowserServices services;
    RecordingControlOwner owner;
    juce::Component holder;
    SxRef<SxImageRgbaBytes> photo;
    // Declared last so that it is destroyed first, while the services, owner, holder and
    // photograph it was given still exist.
    std::unique_ptr<CropController> panel;
};

void expectRect (const SxRectF& r, float l, float t, float rr, float b, float tolerance = 1e-4f)
{
    EXPECT_NEAR (r.left, l, tolerance);
    EXPECT_NEAR (r.top, t, tolerance);
    EXPECT_NEAR (r.right, rr, tolerance);
    EXPECT_NEAR (r.bottom, b, tolerance);
}
} // namespace

TEST_F (CropPanel, FreshPanelIsCustomOverTheWholeImage)
{
    openPanel (300, 200);
    // Starts at a value that is no valid choice, so reading 0 afterwards proves that getCropRect
    // wrote it.
    int aspect = -1;
    expectRect (panel->getCropRect (&aspect), 0, 0, 1, 1);
    EXPECT_EQ (aspect, 0);
    EXPECT_EQ (panel->getAspectChoice()->getSelectedIndex(), 0);
    // Right and bottom name the last pixel, hence the + 1 in the ratio below. 300 by 200 should
    // give 1.5, and 0.03 leaves room for rounding to whole pixels.
    const auto image = inside().getImageRect();
    EXPECT_LT (image.left, image.right);
    // Landscape: the preview keeps the photograph's proportions.
    EXPECT_NEAR ((image.right - image.left + 1) / (image.bottom - image.top + 1), 1.5f, 0.03f);
}

TEST_F (CropPanel, SquareOnLandscapeIsCentredAndEightyPercentOfTheHeightCustomKeepsIt)
{
    openPanel (300, 200);
    panel->segmentChanged (1, panel->getAspectChoice());
    const auto image = inside().getImageRect();
    const auto crop = inside().getCropRectInComponent();
    const float imageHeight = image.bottom - image.top;
    EXPECT_NEAR (crop.bottom - crop.top, 0.8f * imageHeight, 1.0f);
    EXPECT_NEAR (crop.right - crop.left, crop.bottom - crop.top, 1.5f);
    EXPECT_NEAR ((crop.left + crop.right) / 2, (image.left + image.right) / 2, 1.0f);
    EXPECT_NEAR ((crop.top + crop.bottom) / 2, (image.top + image.bottom) / 2, 1.0f);

    // Outside the crop the photograph shows darkened, inside it shows clear.
    const auto shot = inside().createComponentSnapshot (inside().getLocalBounds());
    // Three pixels in from the left edge at mid height. The centred square is 0.8 / 1.5, about
    // 0.53, of the image's width, so some 23 percent of the width lies free on each side and this
    // point is outside the crop.
    const auto outside = shot.getPixelAt ((int) image.left + 3, (int) ((image.top + image.bottom) / 2));
    const auto clear = shot.getPixelAt ((int) ((crop.left + crop.right) / 2), (int) ((crop.top + crop.bottom) / 2));
    // The photograph is one flat grey, so a difference in brightness can only come from the
    // shading.
    EXPECT_GT (clear.getBrightness(), outside.getBrightness() + 0.1f) << clear.toString() << " " << outside.toString();

    const auto before = panel->getCropRect (nullptr);
    panel->segmentChanged (0, panel->getAspectChoice());
    expectRect (panel->getCropRect (nullptr), before.left, before.top, before.right, before.bottom);

    // Restoring a remembered crop selects its aspect too.
    panel->setCropRect ({ 0.2f, 0.25f, 0.6f, 0.75f }, 1);
    int aspect = -1;
    expectRect (panel->getCropRect (&aspect), 0.2f, 0.25f, 0.6f, 0.75f, 0.01f);
    EXPECT_EQ (aspect, 1);
    EXPECT_EQ (panel->getAspectChoice()->getSelectedIndex(), 1);
}

TEST_F (CropPanel, CornersStayTwentyPixelsApartAndEdgesInsideTheImage)
{
    openPanel (300, 200);
    const auto image = inside().getImageRect();
    // A fresh crop covers the whole image, so its top-left corner is also the image's.
    const auto crop = inside().getCropRectInComponent();

    // Top-left corner dragged far past the bottom-right one.
    drag ({ crop.left + 2, crop.top + 2 }, { image.right + 200, image.bottom + 200 });
    EXPECT_EQ (inside().getDragMode(), 1);
    auto now = inside().getCropRectInComponent();
    // The dragged corner is held at exactly cornerReach from the opposite one on both axes,
    // instead of crossing it and turning the rectangle inside out.
    EXPECT_FLOAT_EQ (now.right - now.left, CropInsideComponent::cornerReach);
    EXPECT_FLOAT_EQ (now.bottom - now.top, CropInsideComponent::cornerReach);

    // Bottom-right corner dragged far outside: stops at the image's last pixel.
    drag ({ now.right + 3, now.bottom + 3 }, { image.right + 500, image.bottom + 500 });
    // The press was 3 pixels beyond the small crop left by the first drag, so a corner can also be
    // caught from just outside.
    EXPECT_EQ (inside().getDragMode(), 4);
    now = inside().getCropRectInComponent();
    EXPECT_LE (now.right, image.right + 1);
    EXPECT_LE (now.bottom, image.bottom + 1);
    EXPECT_GE (now.left, image.left);
}

TEST_F (CropPanel, DraggingInsideMovesWithoutResizingAndStopsAtTheBorder)
{
    openPanel (300, 200);
    // A crop of 0.3 by 0.3 away from the borders leaves room to move in every direction.
    panel->setCropRect ({ 0.3f, 0.3f, 0.6f, 0.6f }, 0);
    const auto image = inside().getImageRect();
    const auto start = inside().getCropRectInComponent();
    const juce::Point<float> middle ((start.left + start.right) / 2, (start.top + start.bottom) / 2);

    // 1000 pixels is more than the 420-pixel panel measures, so the move must meet the border on
    // both axes.
    drag (middle, middle.translated (-1000, -1000));
    EXPECT_EQ (inside().getDragMode(), 5);
    const auto moved = inside().getCropRectInComponent();
    EXPECT_FLOAT_EQ (moved.left, image.left);
    EXPECT_FLOAT_EQ (moved.top, image.top);
    // Size is checked along with position, because limiting each edge separately would put the
    // crop in the right place but shrink it.
    EXPECT_FLOAT_EQ (moved.right - moved.left, start.right - start.left);
    EXPECT_FLOAT_EQ (moved.bottom - moved.top, start.bottom - start.top);
}

TEST_F (CropPanel, EscapeClosesAndCallsTheCancelOnceMessagesRun)
{
    int cancels = 0;
    openPanel (300, 200);
    panel->onCancel = [&cancels] { ++cancels; };
    EXPECT_TRUE (panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (panel->getParentComponent(), nullptr);
    // The panel has already left its parent, but the callback travels through the message queue
    // and has not run yet.
    EXPECT_EQ (cancels, 0);
    testsupport::pumpMessages();
    EXPECT_EQ (cancels, 1);
    EXPECT_TRUE (owner.names.isEmpty()) << "Escape is no Apply";
    EXPECT_EQ (panel->getApplyButton()->getName(), "applyButton");
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress ('a')));

    // A panel deleted before the report arrives reports nothing.
    openPanel (300, 200);
    // The new panel needs its own callback, otherwise an unchanged count would prove nothing.
    panel->onCancel = [&cancels] { ++cancels; };
    panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    panel.reset();
    testsupport::pumpMessages();
    // Still the single cancel from the first panel.
    EXPECT_EQ (cancels, 1);
}

TEST_F (CropPanel, ApplyAsksFirstAndCancelKeepsThePanel)
{
    openPanel (300, 200);
    boxes.answers = { false };
    panel->buttonClicked (panel->getApplyButton());
    // An ASSERT, because the next lines index shown[0] and must not run on an empty list.
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].title, "Crop Image?");
    EXPECT_EQ (boxes.shown[0].message, "This will clear your layers back to the defaults");
    EXPECT_TRUE (owner.names.isEmpty());
    EXPECT_EQ (services.cropPendingCleared, 1);
    EXPECT_EQ (panel->getParentComponent(), &holder);

    boxes.answers = { true };
    panel->buttonClicked (panel->getApplyButton());
    // The owner hears of the button only after the yes; the refused click above left its list
    // empty.
    EXPECT_EQ (owner.names, juce::StringArray ({ "applyButton" }));
}

TEST_F (CropPanel, NoImageOrNoRoomGivesTheWholeImageWithoutFaults)
{
    // Bypasses openPanel on purpose: this panel has no image, no parent and no area.
    panel = std::make_unique<CropController> (&services);
    panel->owner = &owner;
    panel->setSize (0, 0);
    panel->buildPanel();
    expectRect (panel->getCropRect (nullptr), 0, 0, 1, 1);
    panel->segmentChanged (1, nullptr);
    drag ({ 1, 1 }, { 50, 50 });
    expectRect (panel->getCropRect (nullptr), 0, 0, 1, 1);

    openPanel (1, 1, 40);    // a single pixel in a tiny panel
    panel->segmentChanged (1, nullptr);
    drag ({ 20, 20 }, { 0, 0 });
    const auto r = panel->getCropRect (nullptr);
    // A one-pixel image leaves almost nothing to divide by, and a 0 / 0 on the way would show up
    // here as NaN.
    EXPECT_TRUE (std::isfinite (r.left) && std::isfinite (r.right));
}
