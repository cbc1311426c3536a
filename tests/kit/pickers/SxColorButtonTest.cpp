/*
 * Checks how colours are packed into 32-bit words and how the colour button paints them in its
 * normal, hover and pressed states. The packing and the highlight rule are tested as plain
 * functions. The painting is tested by rendering a small button into a cleared image and sampling
 * the frame columns at x 0 and 1 and the interior at (5, 5).
 */
#include "kit/pickers/SxColorButton.h"
#include "kit/pickers/SxColorWord.h"

#include <gtest/gtest.h>

namespace
{
// The casts select the constructor that takes four bytes; colour constructors with float arguments
// exist too.
juce::Colour rgba (int r, int g, int b, int a)
{
    return juce::Colour ((juce::uint8) r, (juce::uint8) g, (juce::uint8) b, (juce::uint8) a);
}

// Forces the given state without a mouse and paints at once. The image starts out fully
// transparent, so a sampled alpha of 0 means that nothing was drawn there.
juce::Image paint (SxColorButton& b, juce::Button::ButtonState state)
{
    b.setSize (20, 12);
    b.setState (state);
    juce::Image image (juce::Image::ARGB, 20, 12, true);
    juce::Graphics g (image);
    b.paintEntireComponent (g, true);
    return image;
}
} // namespace

TEST (SxColorWord, OpaqueRedIsTheLowTwoBytesBothWays)
{
    // From the highest byte to the lowest a word holds blue, green, red and alpha. 0xFACE87FF
    // therefore unpacks to red 0x87 = 135, green 0xCE = 206, blue 0xFA = 250 and alpha 255.
    EXPECT_EQ (sxWordFromColour (juce::Colours::red), 0x0000FFFFu);
    EXPECT_EQ (colourFromPackedWord (0x0000FFFFu), rgba (255, 0, 0, 255));
    EXPECT_EQ (sxWordFromColour (juce::Colours::white), 0xFFFFFFFFu);
    EXPECT_EQ (colourFromPackedWord (0xFACE87FFu), rgba (135, 206, 250, 255));
    EXPECT_EQ (colourFromPackedWord (0x0000FF00u).getAlpha(), 0) << "a zero low byte is transparent";
}

TEST (SxColorButton, PressedAndHoverFillsFollowTheChannelRule)
{
    struct Case { juce::Colour in; bool down; juce::Colour out; };
    // Pressed takes 200 down by 90 and 60 up by 90 but leaves 90 and 91 alone. Hover takes 200
    // down by 40 and raises 41, 60 and 90 by 50, yet 0 by 90. Alpha 0 becomes 40 in both states,
    // and 255 stays.
    const Case cases[] = {
        { rgba (200, 60, 90, 255), true, rgba (110, 150, 90, 255) },
        { rgba (200, 60, 90, 255), false, rgba (160, 110, 140, 255) },
        { rgba (0, 91, 255, 0), true, rgba (90, 91, 165, 40) },
        { rgba (0, 41, 255, 0), false, rgba (90, 91, 215, 40) },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SxColorButton::highlightFill (c.in, c.down).getARGB(), c.out.getARGB()) << c.in.toString() << " down " << c.down;
}

TEST (SxColorButton, PaintsTheLooksAndFramesOfThePart)
{
    const auto swatch = rgba (200, 60, 90, 255);

    SxColorButton framed ("colorButton1", swatch, juce::Colours::white, true);
    auto down = paint (framed, juce::Button::buttonDown);
    EXPECT_EQ (down.getPixelAt (5, 5), rgba (110, 150, 90, 255));
    EXPECT_EQ (down.getPixelAt (0, 5), juce::Colours::white) << "outer white frame";
    EXPECT_EQ (down.getPixelAt (1, 5), juce::Colours::black) << "inner black frame";

    auto normal = paint (framed, juce::Button::buttonNormal);
    EXPECT_EQ (normal.getPixelAt (5, 5), swatch);
    // The frame looks the same in both states; only the interior follows the press.
    EXPECT_EQ (normal.getPixelAt (0, 5), juce::Colours::white);

    SxColorButton blackFramed ("black", swatch, juce::Colours::black, true);
    auto single = paint (blackFramed, juce::Button::buttonNormal);
    EXPECT_EQ (single.getPixelAt (0, 5), juce::Colours::black);
    EXPECT_EQ (single.getPixelAt (1, 5), swatch) << "a black frame colour gives one line only";

    // A transparent frame colour changes more than the frame: hover and press then draw nothing at
    // all, while the normal state fills the button right to its edge.
    SxColorButton see ("clear", swatch, juce::Colours::transparentBlack, true);
    EXPECT_EQ (paint (see, juce::Button::buttonOver).getPixelAt (5, 5).getAlpha(), 0) << "hover paints nothing";
    EXPECT_EQ (paint (see, juce::Button::buttonDown).getPixelAt (5, 5).getAlpha(), 0) << "press paints nothing";
    auto plain = paint (see, juce::Button::buttonNormal);
    EXPECT_EQ (plain.getPixelAt (0, 5), swatch) << "no frame";
}
