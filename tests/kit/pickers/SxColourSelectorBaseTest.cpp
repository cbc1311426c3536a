/*
 * Drives a colour selector through its own parts, calling mouse, slider and swatch-menu handlers
 * directly instead of sending real input, then checks geometry, stored colour, painted pixels and
 * change messages. The colour is updated at once, but JUCE delivers change messages from the
 * message loop, so a message count means something only after the loop has been pumped. The
 * fixtures therefore drain the loop before a test starts counting. One subclass adds swatches,
 * whose colours the selector reaches through virtual methods.
 */
#include "KitTestHelpers.h"
#include "kit/pickers/SxColourSelectorBase.h"

#include <gtest/gtest.h>

using kittest::mouseEventOn;
using kittest::pumpMessages;

namespace
{
constexpr int allSections = SxColourSelectorBase::showAlphaChannel | SxColourSelectorBase::showColourAtTop
                            | SxColourSelectorBase::showSliders | SxColourSelectorBase::showColourspace;
// Clears just the alpha bit, so a difference between selectors built from the two masks can only
// come from that flag.
constexpr int noAlpha = allSections & ~SxColourSelectorBase::showAlphaChannel;

// Counts deliveries, not sends: JUCE merges the change messages a broadcaster has pending into one
// callback. Two sends with no pumping between them would count as one, which is why tests pump
// after each step they want to judge.
struct ChangeCounter final : public juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// The counter is declared before the selector so that it is built first and destroyed last. The
// selector keeps it as a listener, so it has to outlive the selector.
struct Selector
{
    explicit Selector (int sections, int edge = 4)
        : selector (sections, 4, edge)
    {
        selector.setSize (240, 300);
        selector.addChangeListener (&changes);
        // Whatever the set-up queued is delivered here and then wiped from the count, so each test
        // starts from 0.
        pumpMessages (5);
        changes.count = 0;
    }

    ChangeCounter changes;
    SxColourSelectorBase selector;
};

// Narrows the ints in one place. Arguments must lie in 0 to 255, since the cast wraps: 256 would
// become 0.
juce::Colour rgba (int r, int g, int b, int a)
{
    return juce::Colour ((juce::uint8) r, (juce::uint8) g, (juce::uint8) b, (juce::uint8) a);
}
} // namespace

TEST (SxColourSelectorBase, LaysOutTheSquareStripAndColourStripAt240By300)
{
    Selector s (allSections);
    auto& sel = s.selector;

    // The parts run across as 0 to 30, 35 to 188 and 200 to 240, so the hue strip ends at the
    // right edge. The preview is inset by 7 at both ends of the 158 height: 7 + 144 + 7.
    EXPECT_EQ (sel.getColourSpace()->getBounds(), juce::Rectangle<int> (35, 0, 153, 158));
    EXPECT_EQ (sel.getHueSelector()->getBounds(), juce::Rectangle<int> (200, 0, 40, 158));
    EXPECT_EQ (sel.getPreviewArea(), juce::Rectangle<int> (0, 7, 30, 144));

    // Slider space min(90, 92) = 90 over four sliders of 22: from y 300 - 4 - 90.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (sel.getSlider (i)->getBounds(), juce::Rectangle<int> (48, 206 + 22 * i, 173, 20)) << i;

    // The temporary selector lives until the whole statement ends, so the slider pointer is still
    // valid when it is asked.
    EXPECT_FALSE (Selector (noAlpha).selector.getSlider (3)->isVisible()) << "alpha shown only with its flag";
    EXPECT_TRUE (sel.getSlider (3)->isVisible());
}

TEST (SxColourSelectorBase, ADragSendsNoChangeUntilTheReleaseAndThenExactlyOne)
{
    Selector s (allSections);
    auto& sel = s.selector;
    auto& square = *sel.getColourSpace();

    const juce::Point<float> steps[] = { { 40.0f, 40.0f }, { 80.0f, 60.0f }, { 120.0f, 100.0f }, { 140.0f, 20.0f } };
    // Passing false keeps this change out of the count, which must still be 0 after the press.
    sel.setHue (0.6f, false);
    pumpMessages (5);
    square.mouseDown (mouseEventOn (square, { 20.0f, 130.0f }));
    pumpMessages (5);
    EXPECT_EQ (s.changes.count, 0) << "not on the press either";
    auto previous = sel.getCurrentColour();

    // Pumping inside the loop pins a stray message on the step that sent it. Each step moves both
    // across and down, so neighbouring colours must differ.
    for (const auto& p : steps)
    {
        square.mouseDrag (mouseEventOn (square, p));
        pumpMessages (5);
        EXPECT_EQ (s.changes.count, 0) << "no change message during the drag";

        const auto now = sel.getCurrentColour();
        EXPECT_NE (now, previous) << "the colour follows every step";
        EXPECT_EQ ((int) sel.getSlider (0)->getValue(), now.getRed()) << "the sliders follow too";
        EXPECT_EQ ((int) sel.getSlider (2)->getValue(), now.getBlue());
        previous = now;
    }

    // (140 - 4) / (153 - 8) across, 1 - (20 - 4) / (158 - 8) down.
    EXPECT_NEAR (sel.getSaturation(), 136.0f / 145.0f, 1e-5f);
    // Brightness is 1 at the top and falls downwards: 16 of 150 usable pixels down gives about
    // 0.893.
    EXPECT_NEAR (sel.getBrightness(), 1.0f - 16.0f / 150.0f, 1e-5f);

    // The release is at the last drag position, so the message reports a colour that is already
    // set, not a new move.
    square.mouseUp (mouseEventOn (square, steps[3]));
    pumpMessages (5);
    EXPECT_EQ (s.changes.count, 1) << "exactly one, on release";
    pumpMessages (20);
    EXPECT_EQ (s.changes.count, 1) << "the sliders' late announcements change nothing";

    auto& strip = *sel.getHueSelector();
    strip.mouseDown (mouseEventOn (strip, { 20.0f, 50.0f }));
    strip.mouseDrag (mouseEventOn (strip, { 20.0f, 80.0f }));
    pumpMessages (5);
    EXPECT_EQ (s.changes.count, 1);
    // Hue grows downwards, unlike brightness: y 80 less the edge of 4 is 76 of 150 usable pixels,
    // about 0.507.
    EXPECT_NEAR (sel.getHue(), 76.0f / 150.0f, 1e-5f);
    strip.mouseUp (mouseEventOn (strip, { 20.0f, 80.0f }));
    pumpMessages (5);
    // The count is not reset between the two drags: one message from the square and one from the
    // strip make 2.
    EXPECT_EQ (s.changes.count, 2);
}

TEST (SxColourSelectorBase, SliderDragReportsOnceAtItsEnd)
{
    Selector s (allSections);
    auto& sel = s.selector;
    auto* red = sel.getSlider (0);

    sel.setCurrentColour (rgba (10, 20, 30, 255), false);
    // The synchronous notification runs the slider's listeners before setValue returns. It stands
    // for movement within a drag, so the colour changes but nothing is broadcast.
    red->setValue (171.0, juce::sendNotificationSync);
    pumpMessages (5);
    EXPECT_EQ (sel.getCurrentColour(), rgba (171, 20, 30, 255));
    EXPECT_EQ (s.changes.count, 0);

    // No mouse gesture took place, so the end of the drag is reported by hand.
    sel.sliderDragEnded (red);
    pumpMessages (5);
    EXPECT_EQ (s.changes.count, 1);
}

TEST (SxColourSelectorBase, WithoutTheAlphaFlagColoursAreStoredOpaque)
{
    Selector opaque (noAlpha);
    opaque.selector.setCurrentColour (rgba (200, 100, 50, 128), true);
    EXPECT_EQ (opaque.selector.getCurrentColour(), rgba (200, 100, 50, 255));
    pumpMessages (5);
    EXPECT_EQ (opaque.changes.count, 1);

    Selector withAlpha (allSections);
    withAlpha.selector.setCurrentColour (rgba (200, 100, 50, 128), false);
    EXPECT_EQ (withAlpha.selector.getCurrentColour(), rgba (200, 100, 50, 128));
    pumpMessages (5);
    EXPECT_EQ ((int) withAlpha.selector.getSlider (3)->getValue(), 128);
    EXPECT_EQ (withAlpha.changes.count, 0) << "no notify asked";
}

TEST (SxColourSelectorBase, SettingTheCurrentColourAgainDoesNothing)
{
    Selector s (allSections);
    auto& sel = s.selector;
    sel.setCurrentColour (rgba (1, 2, 3, 255), false);

    auto* square = dynamic_cast<SxColourSelectorBase::ColourSpaceView*> (sel.getColourSpace());
    ASSERT_NE (square, nullptr);
    juce::Image image (juce::Image::ARGB, 240, 300, true);
    juce::Graphics g (image);
    // Painting fills the square's cached picture. Without it there would be nothing to keep or
    // drop in the checks below.
    sel.paintEntireComponent (g, true);
    ASSERT_TRUE (square->hasCachedImage());

    // Notification is asked for here, yet none may come: an equal colour ends the call before the
    // flag matters.
    sel.setCurrentColour (rgba (1, 2, 3, 255), true);
    pumpMessages (5);
    EXPECT_EQ (s.changes.count, 0);
    EXPECT_TRUE (square->hasCachedImage()) << "the square was not redrawn";

    // The colour (1, 2, 3) has a hue of 210 degrees, about 0.583, so 0.25 is a real change.
    sel.setHue (0.25f, false);
    EXPECT_FALSE (square->hasCachedImage()) << "a new hue drops the picture";
}

TEST (SxColourSelectorBase, SliderTextIsPlainDecimal)
{
    Selector s (allSections);
    auto* red = s.selector.getSlider (0);
    EXPECT_EQ (red->getTextFromValue (171.0), "171");
    EXPECT_EQ (red->getValueFromText ("171"), 171.0);
    EXPECT_EQ (red->getValueFromText (" 9 "), 9.0);
    EXPECT_EQ (red->getName(), "red");
    EXPECT_EQ (s.selector.getSlider (3)->getName(), "alpha");
}

TEST (SxColourSelectorBase, PartsNarrowerThanTheirEdgesNeitherDivideByZeroNorLeaveRange)
{
    // The square and the strip are as wide as their two edges together.
    Selector s (allSections, 79);
    auto& sel = s.selector;
    auto& square = *sel.getColourSpace();
    auto& strip = *sel.getHueSelector();

    // Two edges of 79 take 158 pixels. The drag formula divides by a side less both edges, so a
    // side of 158 gives 0 and a shorter one a negative divisor.
    square.mouseDown (mouseEventOn (square, { 100.0f, 100.0f }));
    strip.mouseDown (mouseEventOn (strip, { 10.0f, 100.0f }));
    EXPECT_TRUE (std::isfinite (sel.getSaturation()) && std::isfinite (sel.getBrightness()) && std::isfinite (sel.getHue()));
    EXPECT_GE (sel.getSaturation(), 0.0f);
    EXPECT_LE (sel.getBrightness(), 1.0f);
    EXPECT_GE (sel.getHue(), 0.0f);
}

TEST (SxColourSelectorBase, PaintsTheColourStripAndTheSquaresHue)
{
    Selector s (allSections);
    auto& sel = s.selector;
    sel.setCurrentColour (juce::Colours::red, false);

    juce::Image image (juce::Image::ARGB, 240, 300, true);
    juce::Graphics g (image);
    sel.paintEntireComponent (g, true);

    // The point lies inside the preview area, x 0 to 30 and y 7 to 151. The next one lies below it
    // and above the sliders, which start at y 206.
    EXPECT_EQ (image.getPixelAt (15, 80).getARGB(), juce::Colours::red.getARGB()) << "the colour strip";
    EXPECT_EQ (image.getPixelAt (15, 200).getARGB(), juce::Colour (52, 52, 52).getARGB()) << "the background";
    // Full saturation is at the right and full brightness at the top, so the top right corner
    // shows the pure hue. The square ends at x 188, and this patch covers x 180 to 186.
    EXPECT_TRUE (kittest::showsColour (image, { 180, 5, 6, 6 }, juce::Colours::red, 12)) << "the square's saturated corner";
}

namespace
{
// Ten swatches are two more than a row of eight, which forces a second row. The array is public,
// so a test can plant a colour or read back what a menu item stored. Indexes are not checked, so
// getNumSwatches must match the array's size.
struct WithSwatches final : public SxColourSelectorBase
{
    WithSwatches() : SxColourSelectorBase (noAlpha, 4, 4) {}
    int getNumSwatches() const override { return 10; }
    juce::Colour getSwatchColour (int i) const override { return colours[(size_t) i]; }
    void setSwatchColour (int i, const juce::Colour& c) override { colours[(size_t) i] = c; }
    std::array<juce::Colour, 10> colours {};
};
} // namespace

TEST (SxColourSelectorBase, SwatchesRowOfEightAndTheirMenuItems)
{
    WithSwatches sel;
    sel.setSize (240, 300);

    ASSERT_NE (sel.getSwatch (9), nullptr);
    EXPECT_EQ (sel.getSwatch (10), nullptr);
    // Step (240 - 16) / 8 = 28: swatches sit 2 in from each cell, the ninth starts a new row.
    EXPECT_EQ (sel.getSwatch (0)->getX(), 10);
    // One step further on: a margin of 8, a cell of 28 and the inset of 2 make 38. The inset on
    // both sides leaves 28 - 4 = 24 for the width.
    EXPECT_EQ (sel.getSwatch (1)->getX(), 38);
    EXPECT_EQ (sel.getSwatch (0)->getWidth(), 24);
    EXPECT_EQ (sel.getSwatch (8)->getX(), 10);
    EXPECT_EQ (sel.getSwatch (8)->getY() - sel.getSwatch (0)->getY(), 22);

    auto* swatch = dynamic_cast<SxColourSelectorBase::SwatchComponent*> (sel.getSwatch (3));
    ASSERT_NE (swatch, nullptr);
    sel.colours[3] = juce::Colours::blue;
    // Item 1 copies the swatch into the current colour; item 2 below copies the other way. The
    // current colour is changed in between, so a swatch that merely kept its blue would fail.
    swatch->menuItemChosen (1);
    EXPECT_EQ (sel.getCurrentColour(), juce::Colours::blue);

    sel.setCurrentColour (juce::Colours::green, false);
    swatch->menuItemChosen (2);
    EXPECT_EQ (sel.colours[3], juce::Colours::green);
}
