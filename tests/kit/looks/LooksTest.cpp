/*
 * These tests check the kit's slider, combo box and colour selector in two ways: by the geometry,
 * fonts and colours their methods return, and by the alpha or colour of pixels painted into images
 * in memory. The first two slider tests install thumb pictures under fixed names before asking the
 * look for sizes and clear them at the end. The combo box tests drive a box through its selection
 * and layout calls and then read its text, fonts and notification count. The colour selector tests
 * read its channel sliders and search a snapshot for the ink of a caption.
 */
#include "KitTestHelpers.h"
#include "RecordingKitShell.h"
#include "TestSupport.h"
#include "kit/looks/KitImages.h"
#include "kit/pickers/SxColorSelector.h"
#include "kit/selectors/SxComboBox.h"
#include "kit/looks/SxSliderLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Counts callbacks. The tests select with sendNotificationSync, so the count is up to date as soon
// as the call returns and no message loop has to run.
struct CountingListener final : public juce::ComboBox::Listener
{
    void comboBoxChanged (juce::ComboBox*) override { ++changes; }
    int changes = 0;
};
} // namespace

TEST (SxSliderLookAndFeel, AKitSliderOf200By34HasTheThumbRadiusAndTrackPlace)
{
    // The picture must be in place before the look is asked for geometry: the 19 pixel thumb
    // expected below is half of its 38.
    kitimages::setForTesting ("ui_slider_thumb_phone", kittest::solidImage (38, 38, juce::Colours::white));
    juce::Slider slider;
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setBounds (0, 0, 200, 34);
    auto& look = *getSliderLookAndFeel();

    // This radius is 2 more than the 7 that the track geometry reports for the same slider.
    EXPECT_EQ (look.getSliderThumbRadius (slider), 9);
    const auto t = look.getTrackGeometry (0, 0, 200, 34, 100.0f, slider);
    EXPECT_EQ (t.radius, 7.0f);
    // The track is 2 pixels high and ends on the slider's middle line, 34 / 2 = 17, so it fills
    // rows 15 and 16.
    EXPECT_EQ (t.filled.getY(), 15.0f);
    EXPECT_EQ (t.filled.getBottom(), 17.0f);
    // Both ends are set off by half the track radius, 3.5: the filled part starts at 0 - 3.5, and
    // the empty part at the value position plus it, 100 + 3.5.
    EXPECT_EQ (t.filled.getX(), -3.5f);
    EXPECT_EQ (t.empty.getX(), 103.5f);
    EXPECT_EQ (t.thumb.getWidth(), 19);
    EXPECT_EQ (t.thumb.getHeight(), 19);
    // A 19 pixel high rectangle on whole pixels has its centre on a half, 16.5 or 17.5, so 17 can
    // only be met within 0.5.
    EXPECT_NEAR (t.thumb.toFloat().getCentreY(), 17.0f, 0.5f);
    EXPECT_EQ (t.filledColour, juce::Colour (79, 195, 212));
    EXPECT_EQ (t.thumbOpacity, 1.0f);

    // The enabled state is read when the geometry is computed, so it takes a second call to see
    // the disabled colours and the halved opacity.
    slider.setEnabled (false);
    const auto d = look.getTrackGeometry (0, 0, 200, 34, 100.0f, slider);
    EXPECT_EQ (d.filledColour, juce::Colour (28, 112, 131));
    EXPECT_EQ (d.emptyColour, juce::Colour (115, 120, 122));
    EXPECT_EQ (d.thumbOpacity, 0.5f);

    // On a slider only 10 wide, half the width is 5, which is below the usual 7, and the same 2 on
    // top gives 7.
    slider.setBounds (0, 0, 10, 34);
    EXPECT_EQ (look.getSliderThumbRadius (slider), 7);
    // 15 is the sum of JUCE's four bubble placement bits, 1, 2, 4 and 8, so the popup may appear
    // on any side.
    EXPECT_EQ (look.getSliderPopupPlacement (slider), 15);
    // Without this the picture would still be installed for later tests in the same process.
    kitimages::clearForTesting();
}

TEST (SxSliderLookAndFeel, TheAlternativeThumbsAndTheGreyTrackDrawWhereTheyAreMeant)
{
    // Both pictures are solid and opaque, so alpha alone tells where a thumb was drawn: 255 inside
    // its bounds and 0 outside.
    kitimages::setForTesting ("ui_slider_thumb_phone", kittest::solidImage (38, 38, juce::Colours::white));
    kitimages::setForTesting ("ui_slider-thumb", kittest::solidImage (46, 46, juce::Colours::white));
    juce::Slider slider;
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setBounds (0, 0, 200, 34);
    auto& look = *getSliderLookAndFeel();
    // Each call starts from a fresh, cleared image, so a pixel's alpha shows only what that one
    // draw call painted.
    const auto render = [&] (auto draw)
    {
        juce::Image image (juce::Image::ARGB, 200, 34, true);
        juce::Graphics g (image);
        draw (g);
        return image;
    };

    // A third of 38 is 12, centred on the value at the slider's middle line (100, 17).
    EXPECT_EQ (look.getThirdSizeThumbBounds (0, 0, 200, 34, 100.0f, slider), juce::Rectangle<int> (94, 11, 12, 12));
    const auto third = render ([&] (juce::Graphics& g) { look.drawThirdSizeThumb (g, 0, 0, 200, 34, 100.0f, slider); });
    EXPECT_EQ (third.getPixelAt (100, 17).getAlpha(), 255);
    // The thumb covers columns 94 to 105 and rows 11 to 22, so these four points lie one pixel
    // beyond its left, right, top and bottom edges.
    for (auto [x, y] : { std::pair { 93, 17 }, { 106, 17 }, { 100, 10 }, { 100, 23 } })
        EXPECT_EQ (third.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;

    // The large picture at half size (23 x 23), from the centre less r + 4 across and r + 6 down (r = 7).
    EXPECT_EQ (look.getLargeImageThumbBounds (0, 0, 200, 34, 100.0f, slider), juce::Rectangle<int> (89, 4, 23, 23));
    const auto large = render ([&] (juce::Graphics& g) { look.drawLargeImageThumb (g, 0, 0, 200, 34, 100.0f, slider); });
    // With r = 7 the corner is 100 - 11 = 89 across and 17 - 13 = 4 down. The picture then covers
    // columns 89 to 111 and rows 4 to 26, so the first two points are opposite corners and the
    // next two lie just past the right and bottom edges.
    EXPECT_EQ (large.getPixelAt (89, 4).getAlpha(), 255);
    EXPECT_EQ (large.getPixelAt (111, 26).getAlpha(), 255);
    EXPECT_EQ (large.getPixelAt (112, 17).getAlpha(), 0);
    EXPECT_EQ (large.getPixelAt (100, 27).getAlpha(), 0);

    // Light grey left of the value, dark grey right of it, on the usual track's rows.
    const auto track = render ([&] (juce::Graphics& g) { look.drawGreyGradientTrack (g, 0, 0, 200, 34, 100.0f, slider); });
    // Row 16 is inside the track, and columns 50 and 150 are far enough from the value at 100 to
    // miss the gap between the two parts.
    const auto filled = track.getPixelAt (50, 16), empty = track.getPixelAt (150, 16);
    EXPECT_EQ (filled.getRed(), filled.getGreen());
    EXPECT_EQ (filled.getGreen(), filled.getBlue());
    EXPECT_GT (filled.getRed(), 80);
    EXPECT_LE (filled.getRed(), 200);
    EXPECT_EQ (empty.getRed(), empty.getBlue());
    EXPECT_GT (empty.getRed(), 20);
    EXPECT_LT (empty.getRed(), 60);
    // Rows 12 and 20 lie above and below the track, so they must stay as transparent as the
    // cleared image.
    EXPECT_EQ (track.getPixelAt (50, 12).getAlpha(), 0);
    EXPECT_EQ (track.getPixelAt (150, 20).getAlpha(), 0);

    // A disabled slider's thumbs are half transparent.
    slider.setEnabled (false);
    const auto faded = render ([&] (juce::Graphics& g) { look.drawThirdSizeThumb (g, 0, 0, 200, 34, 100.0f, slider); });
    // Half of 255 is 127.5, and the tolerance of 2 leaves room for rounding while blending.
    EXPECT_NEAR (faded.getPixelAt (100, 17).getAlpha(), 128, 2);
    kitimages::clearForTesting();
}

TEST (SxSliderLookAndFeel, ABarSliderFillsFromTheLeftEdgeToItsValue)
{
    juce::Slider slider;
    slider.setSliderStyle (juce::Slider::LinearBar);
    slider.setColour (juce::Slider::thumbColourId, juce::Colours::red);
    // A transparent background leaves alpha 0 wherever the bar is not filled, so the red fill can
    // be told from the rest by alpha alone.
    slider.setColour (juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
    slider.setBounds (0, 0, 100, 10);

    // The bar is 100 pixels wide and starts at 0, so the position passed in is also the column at
    // which the fill ends.
    const auto render = [&slider] (float pos)
    {
        juce::Image image (juce::Image::ARGB, 100, 10, true);
        juce::Graphics g (image);
        getSliderLookAndFeel()->drawLinearSlider (g, 0, 0, 100, 10, pos, 0.0f, 100.0f, juce::Slider::LinearBar, slider);
        return image;
    };

    EXPECT_EQ (render (0.0f).getPixelAt (1, 5).getAlpha(), 0);
    const auto full = render (100.0f);
    EXPECT_EQ (full.getPixelAt (0, 5).getAlpha(), 255);
    EXPECT_EQ (full.getPixelAt (99, 5).getAlpha(), 255);
}

TEST (SxComboBox, SameIdDoesNotNotifyAgainAndAnUnknownIdClearsTheText)
{
    SxComboBox box ("paintComboBox", 120, false);
    box.addItem ("Color", 1);
    box.addItem ("Tint", 2);
    CountingListener listener;
    box.addListener (&listener);

    // Moving from no selection to item 2 counts as one change; selecting 2 again below must add
    // none.
    box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (box.getText(), "Tint");
    EXPECT_EQ (listener.changes, 1);
    EXPECT_EQ (box.getItemFont().getHeight(), SxComboBox::itemFontHeight);

    box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (listener.changes, 1);

    box.setSelectedId (7, juce::sendNotificationSync);
    EXPECT_EQ (box.getText(), "");
    // JUCE reports 0 for an id without an item, but keeps the id itself.
    EXPECT_EQ ((int) box.getSelectedIdAsValue().getValue(), 7);
    // Going from "Tint" to an empty text is a change and is reported once. The box remembers 7
    // although no item has it, so asking for 7 again finds nothing new and the count stays at 2.
    EXPECT_EQ (listener.changes, 2);
    box.setSelectedId (7, juce::sendNotificationSync);
    EXPECT_EQ (listener.changes, 2);

    // A layout keeps the item font (the framework would reset it).
    box.setBounds (0, 0, 150, 24);
    // The new size has already caused one layout; this direct call runs another, so the font has
    // to survive repeated passes.
    box.resized();
    EXPECT_EQ (box.getItemFont().getHeight(), SxComboBox::itemFontHeight);
    // The listener is declared after the box and is destroyed before it, so it must be taken off
    // while both still exist.
    box.removeListener (&listener);
}

TEST (SxComboBoxLookAndFeel, BaseColourFollowsFocusHoverAndPress)
{
    const auto c = juce::Colour (40, 120, 200);
    // The three flags are focus, hover and press, in that order. Each colour below differs from
    // this one in a single flag, so any difference comes from that state alone.
    const auto plain = SxComboBoxLookAndFeel::createBaseColour (c, false, false, false);
    const auto focused = SxComboBoxLookAndFeel::createBaseColour (c, true, false, false);
    const auto hovered = SxComboBoxLookAndFeel::createBaseColour (c, false, true, false);
    const auto pressed = SxComboBoxLookAndFeel::createBaseColour (c, false, false, true);

    // Unfocused boxes are a little greyer than their colour, focused ones more vivid, both of its hue.
    EXPECT_NEAR (plain.getHue(), c.getHue(), 0.01f);
    EXPECT_LT (plain.getSaturation(), c.getSaturation());
    EXPECT_GT (focused.getSaturation(), c.getSaturation());
    // Hover and press stand out from the plain box, a press twice as far as hover.
    const auto step = [&plain] (juce::Colour x)
    { return std::abs (x.getFloatRed() - plain.getFloatRed()) + std::abs (x.getFloatGreen() - plain.getFloatGreen())
             + std::abs (x.getFloatBlue() - plain.getFloatBlue()); };
    EXPECT_GT (step (hovered), 0.05f);
    EXPECT_NEAR (step (pressed), 2.0f * step (hovered), 0.05f);
    EXPECT_EQ (SxComboBoxLookAndFeel::createBaseColour (c, false, true, true), pressed) << "a press wins over hover";
}

TEST (SxComboBoxLookAndFeel, ADisabledBoxShowsOnlyItsBackground)
{
    SxComboBox box ("b", -1, false);
    box.setEnabled (false);
    juce::Image image (juce::Image::ARGB, 100, 20, true);
    juce::Graphics g (image);
    // The button area passed in is x 80 to 100. Column 5 is in the text part and column 90 in the
    // middle of the button, where an arrow would show, and both must have the same opaque grey.
    box.getLookAndFeel().drawComboBox (g, 100, 20, false, 80, 0, 20, 20, box);

    for (int x : { 5, 90 })
        EXPECT_EQ (image.getPixelAt (x, 10), juce::Colour (65, 65, 65));
}

TEST (SxColorSelector, ChannelSlidersAreNamedAndSectionsCanBeRebuilt)
{
    // The alpha channel is left out on purpose of the check below: the fourth slider must still
    // exist and have its name, but stay hidden.
    const int sections = juce::ColourSelector::showColourAtTop | juce::ColourSelector::showSliders
                       | juce::ColourSelector::showColourspace;
    SxColorSelector selector (sections, 4, 7);
    const char* names[] = { "Red", "Green", "Blue", "Alpha" };

    for (int i = 0; i < 4; ++i)
    {
        auto* s = selector.getChannelSlider (i);
        // Stops the test here if a slider is absent, since the next lines use the pointer.
        ASSERT_NE (s, nullptr);
        EXPECT_EQ (s->getName(), names[i]);
        EXPECT_EQ (s->getTextBoxPosition(), juce::Slider::TextBoxLeft);
    }

    EXPECT_FALSE (selector.getChannelSlider (3)->isVisible());
    selector.setCurrentColour (juce::Colour (0xff102030));
    // The returned selector has to show the alpha slider and also carry over the colour set just
    // before.
    auto withAlpha = selector.withSections (sections | juce::ColourSelector::showAlphaChannel);
    EXPECT_TRUE (withAlpha->getChannelSlider (3)->isVisible());
    EXPECT_EQ (withAlpha->getCurrentColour(), juce::Colour (0xff102030));
}

TEST (SxColorSelector, ChannelCaptionsStandOutFromTheSelectorsOwnBackground)
{
    SxColorSelector selector (juce::ColourSelector::showSliders | juce::ColourSelector::showColourspace
                                  | juce::ColourSelector::showColourAtTop,
                              4, 7);
    selector.setLookAndFeel (getSliderLookAndFeel());
    selector.setSize (300, 320);
    selector.setCurrentColour (juce::Colour (200, 90, 40));

    const auto background = selector.findColour (juce::ColourSelector::backgroundColourId);
    const auto caption = selector.findColour (juce::ColourSelector::labelTextColourId);
    // Perceived brightness runs from 0 to 1, so a background at 0.25 would need a caption brighter
    // than 0.85.
    EXPECT_GT (std::abs (background.getPerceivedBrightness() - caption.getPerceivedBrightness()), 0.6f)
        << background.toDisplayString (true) << " / " << caption.toDisplayString (true);

    auto picture = selector.createComponentSnapshot (selector.getLocalBounds());
    testsupport::saveScreenshot (picture, "colour-picker");
    // The "Red:" caption left of the first slider holds ink of the caption's colour.
    auto* red = selector.getChannelSlider (0);
    ASSERT_NE (red, nullptr);
    int ink = 0;
    // Scans the rows of the red slider from the left edge to 8 pixels short of the slider. The
    // background is more than 0.6 away from the caption's brightness, so a tolerance of 0.25
    // cannot count bare background as ink.
    for (int y = red->getY(); y < red->getBottom(); ++y)
        for (int x = 0; x < red->getX() - 8; ++x)
            if (std::abs (picture.getPixelAt (x, y).getPerceivedBrightness() - caption.getPerceivedBrightness()) < 0.25f)
                ++ink;
    EXPECT_GT (ink, 10);
    // The look is shared and not owned by the selector, so the selector lets go of it before it is
    // destroyed.
    selector.setLookAndFeel (nullptr);
}

TEST (SxComboBox, TheBlendBoxOfALayerRowShowsItsTextWhole)
{
    // The layer row's blend box: 100 x 17, dark text on white.
    SxComboBox box ("paintComboBox", 120, false);
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::white);
    box.setColour (juce::ComboBox::textColourId, juce::Colours::black);
    box.addItem ("Soft Paint", 4);
    box.setBounds (0, 0, 100, 17);
    box.setSelectedId (4, juce::dontSendNotification);
    box.resized();

    juce::Label* label = nullptr;
    // The box gives no access to its text label, so it is looked up among the children by type.
    for (auto* child : box.getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (child))
            label = l;
    ASSERT_NE (label, nullptr);
    // Only the height inside the label's border is free for text; the width check below subtracts
    // the left and right borders in the same way.
    const auto room = label->getHeight() - label->getBorderSize().getTopAndBottom();
    EXPECT_LE (label->getFont().getHeight(), (float) room);
    EXPECT_LE (label->getFont().getStringWidth ("Soft Paint"), label->getWidth() - label->getBorderSize().getLeftAndRight());
    EXPECT_EQ (box.getItemFont().getHeight(), SxComboBox::itemFontHeight) << "the item's own font is kept";

    // A box of the usual height keeps the item font as it is.
    box.setBounds (0, 0, 150, 30);
    box.resized();
    // The same label was shrunk to fit 17 pixels a moment ago, so this also shows that the
    // reduction does not outlast the small size.
    EXPECT_EQ (label->getFont().getHeight(), SxComboBox::itemFontHeight);

    box.setBounds (0, 0, 100, 17);
    box.resized();
    testsupport::saveScreenshot (box, "blend-combo");
}
