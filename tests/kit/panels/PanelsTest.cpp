/*
 * Builds panels and buttons in memory and compares their child bounds, flags and rendered pixels
 * with fixed numbers. The panel tests go through builtPanel, which sizes a panel before building
 * it, and then look children up by component name. The button tests construct their button
 * directly and query it or paint it into an image. No test here pumps messages, so the results
 * compared are those present as soon as the calls return.
 */
#include "KitTestHelpers.h"
#include "RecordingKitShell.h"
#include "kit/panels/SxPanelComponent.h"
#include "kit/buttons/SxRoundRectangleButton.h"
#include "kit/buttons/SxThreeImageButton.h"
#include "kit/looks/SxColorComponent.h"

#include <gtest/gtest.h>

using kittest::findNamed;

namespace
{
// The bounds are set before buildPanel, and the rectangles expected below are worked out for this
// 300 by 200 size. Changing the size here means recalculating them.
std::unique_ptr<SxPanelComponent> builtPanel (bool noTitleBar, bool extendedBottom)
{
    auto panel = std::make_unique<SxPanelComponent> (noTitleBar, extendedBottom);
    panel->setBounds (0, 0, 300, 200);
    panel->buildPanel();
    return panel;
}

// The fill is found by type, as the first ColorComponent among the container's direct children.
// When there is none the result is an empty rectangle, so the comparison in the caller fails with
// a readable message.
juce::Rectangle<int> boundsOfFill (SxPanelComponent& panel)
{
    auto* container = findNamed (panel, "mainContainer");

    for (auto* c : container->getChildren())
        if (auto* fill = dynamic_cast<ColorComponent*> (c))
            return fill->getBounds();

    return {};
}
} // namespace

TEST (SxPanelComponent, WithoutTitleBarNoTitleLabelIsShownEvenAfterSetTitle)
{
    auto panel = builtPanel (true, false);
    panel->setTitle ("Layers");

    // The label object exists and keeps its text even without a title bar; what the flag changes
    // is that it has no parent and so cannot be found in the panel.
    ASSERT_NE (panel->titleLabel, nullptr);
    EXPECT_EQ (panel->titleLabel->getText(), "Layers");
    EXPECT_EQ (panel->titleLabel->getParentComponent(), nullptr);
    EXPECT_EQ (findNamed (*panel, "SxPanelComponentTitleLabel"), nullptr);
}

TEST (SxPanelComponent, WithTitleBarTheLabelIsCentredNearTheTop)
{
    auto panel = builtPanel (false, false);
    panel->setTitle ("Adjust");

    ASSERT_EQ (panel->titleLabel->getParentComponent(), panel.get());
    // Centred horizontally: (300 - 190) / 2 = 55.
    EXPECT_EQ (panel->titleLabel->getBounds(), juce::Rectangle<int> (55, 3, 190, 23));
    EXPECT_EQ (panel->titleLabel->getText(), "Adjust");
}

TEST (SxPanelComponent, InsetAndDarkFillFollowTheTitleAndExtendedBottomRules)
{
    struct Case { bool noTitleBar, extendedBottom; juce::Rectangle<int> inset, fill; };
    // The fill has the inset's top and height but starts 2 pixels further in on both sides: 3 + 2
    // = 5 and 294 - 4 = 290. Below the inset, 27 pixels remain with a title bar (200 - 27 - 146),
    // 4 without one, and 37 with the extended bottom.
    const Case cases[] = {
        { false, false, { 3, 27, 294, 146 }, { 5, 27, 290, 146 } },
        { true, false, { 3, 23, 294, 173 }, { 5, 23, 290, 173 } },
        { false, true, { 3, 27, 294, 136 }, { 5, 27, 290, 136 } },
        { true, true, { 3, 27, 294, 136 }, { 5, 27, 290, 136 } }, // extended bottom wins
    };

    for (const auto& c : cases)
    {
        auto panel = builtPanel (c.noTitleBar, c.extendedBottom);
        SCOPED_TRACE (juce::String ((int) c.noTitleBar) + " " + juce::String ((int) c.extendedBottom));
        EXPECT_EQ (findNamed (*panel, "centerInsetImgComp")->getBounds(), c.inset);
        EXPECT_EQ (boundsOfFill (*panel), c.fill);
    }
}

TEST (SxThreeImageButton, TheThreeSlicesTileExactlyForEveryWidthFrom12To400)
{
    SxThreeImageButton button ("b", "Close", false);

    // Each slice has to begin exactly where the previous one ends and the last has to end at the
    // button's width, so rounding at an odd width can leave neither a gap nor an overlap.
    for (int w = 12; w <= 400; ++w)
    {
        button.setSize (w, 23);
        const auto a = button.getSliceAreas();
        ASSERT_EQ (a.left.getX(), 0) << w;
        ASSERT_EQ (a.left.getRight(), a.centre.getX()) << w;
        ASSERT_EQ (a.centre.getRight(), a.right.getX()) << w;
        ASSERT_EQ (a.right.getRight(), w) << w;
    }
}

TEST (SxThreeImageButton, AlwaysActiveShowsActiveSlicesOnlyWhileEnabled)
{
    SxThreeImageButton button ("b", "Go", true);
    EXPECT_TRUE (button.showsActiveSlices());

    button.setEnabled (false);
    EXPECT_FALSE (button.isEnabled());
    EXPECT_FALSE (button.showsActiveSlices());

    button.setEnabled (true);
    EXPECT_TRUE (button.showsActiveSlices());
}

TEST (SxThreeImageButton, EmptyCaptionsMakeNoLabel)
{
    SxThreeImageButton plain ("b", {}, false);
    EXPECT_EQ (plain.getLabel(), nullptr);
    EXPECT_EQ (plain.getNumChildComponents(), 0);

    SxRoundRectangleButton round ("r", {}, {}, 3, 0, 0, 0, 0);
    EXPECT_EQ (round.captionLabel, nullptr);

    SxThreeImageButton captioned ("close", "Close", false);
    ASSERT_NE (captioned.getLabel(), nullptr);
    // The label's name is the button's name with "label" appended, not the caption: "close" gives
    // "closelabel".
    EXPECT_EQ (captioned.getLabel()->getName(), "closelabel");
}

TEST (SxRoundRectangleButton, PressedDrawsInTheDownColoursAndHoverChangesNothing)
{
    const auto red = packedColour (200, 0, 0), blue = packedColour (0, 0, 200);
    // Red is passed first and third, blue second and fourth. With both captions empty no text can
    // cover the sampled pixel.
    SxRoundRectangleButton button ("ok", {}, {}, 3, red, blue, red, blue);
    button.setSize (40, 20);

    const auto render = [&button] (bool over, bool down)
    {
        juce::Image image (juce::Image::ARGB, 40, 20, true);
        juce::Graphics g (image);
        button.paintButton (g, over, down);
        // The centre of the 40 by 20 button, well away from the rounded corners and the edge.
        return image.getPixelAt (20, 10);
    };

    EXPECT_EQ (render (false, false), juce::Colour (200, 0, 0));
    EXPECT_EQ (render (true, false), juce::Colour (200, 0, 0));
    EXPECT_EQ (render (false, true), juce::Colour (0, 0, 200));
}
