/*
 * Pins, byte by byte, how pixels cross between the Sx images, which keep alpha, red, green, blue
 * with the colours unmultiplied, and framework images, which keep blue, green, red, alpha with the
 * colours premultiplied. Pixels go out as a copy, as a draw into an existing image, or by a
 * conversion in place that shares the memory. Copying and drawing round differently, so each has
 * its own expected values. Some tests read a framework image after the Sx handle has left its
 * scope, which checks who keeps the pixels alive.
 */
#include "core/ImageRGBAPixelData.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxPixelHelpers.h"

#include <gtest/gtest.h>

namespace
{
// Members stand in the order the framework keeps the bytes, so an initialiser such as { 3, 2, 1,
// 255 } reads blue first.
struct Argb { juce::uint8 b, g, r, a; };

// Reads the stored premultiplied bytes directly; asking the image for a colour would undo the
// multiplication and hide the rounding under test.
Argb frameworkBytes (const juce::Image& image, int x, int y)
{
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);
    const auto* p = bitmap.getPixelPointer (x, y);
    return { p[0], p[1], p[2], p[3] };
}

bool operator== (Argb x, Argb y) { return x.b == y.b && x.g == y.g && x.r == y.r && x.a == y.a; }
// GoogleTest calls this for failure messages. The unary plus makes each byte an int, as a uint8
// would be streamed as a character.
void PrintTo (Argb x, std::ostream* os) { *os << "bgra(" << +x.b << ", " << +x.g << ", " << +x.r << ", " << +x.a << ")"; }
} // namespace

TEST (ImageHandOff, CopiesAndDrawsUseTheirOwnRounding)
{
    struct Case { const char* what; juce::uint32 sx; Argb copy, drawn; };
    // White at alpha 128 tells the two roundings apart: the copy rounds 255 * (128 / 255.0f) to
    // 128, the draw takes (255 * 128 + 127) >> 8 = 32767 >> 8 = 127.
    const Case cases[] = {
        { "white at alpha 128", makeSxColour (128, 255, 255, 255), { 128, 128, 128, 128 }, { 127, 127, 127, 128 } },
        { "alpha 0 is all zero", makeSxColour (0, 200, 100, 50), { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
        { "opaque keeps colours", makeSxColour (255, 1, 2, 3), { 3, 2, 1, 255 }, { 3, 2, 1, 255 } },
        // 100 * (77 / 255.0f) = 30.19 -> 30; (100 * 77 + 127) >> 8 = 30; 250 -> 75.49 / 75
        { "partial", makeSxColour (77, 250, 100, 10), { 3, 30, 75, 77 }, { 3, 30, 75, 77 } },
    };
    for (const auto& c : cases)
    {
        SxImageRgbaBytes image (1, 1);
        image.setPixel (c.sx, 0, 0);
        EXPECT_EQ (frameworkBytes (image.toJuceImage(), 0, 0), c.copy) << c.what;

        juce::Image target (juce::Image::ARGB, 1, 1, true);
        image.drawIntoJuceImage (target, SxRectF(), false);
        EXPECT_EQ (frameworkBytes (target, 0, 0), c.drawn) << c.what;
    }
}

TEST (ImageHandOff, WholeImageDrawWithTheEmptyBoxStaysInside)
{
    SxImageRgbaBytes image (7, 5);
    // Red holds the pixel's index, so one byte tells which source pixel arrived: column 6 of row 4
    // is 4 * 7 + 6 = 34.
    for (int i = 0; i < 35; ++i)
        image.pixels[i] = makeSxColour (255, (juce::uint8) i, 0, 0);
    juce::Image target (juce::Image::ARGB, 7, 5, true);
    image.drawIntoJuceImage (target, SxRectF(), true); // the empty box: the whole image, no column past the end
    EXPECT_EQ (frameworkBytes (target, 6, 4).r, 34);

    juce::Image smaller (juce::Image::ARGB, 3, 2, true);
    // The negative origin must not shift the picture: target (2, 1) still shows source pixel 1 * 7
    // + 2 = 9.
    image.drawIntoJuceImage (smaller, { -10, -10, 100, 100 }, false); // clipped to the smaller target too
    EXPECT_EQ (frameworkBytes (smaller, 2, 1).r, 9);

    juce::Image partial (juce::Image::ARGB, 7, 5, true);
    // The box gives left, top, right and bottom with the last two included, so columns 2 and 3 of
    // row 1 are drawn and column 4 keeps the cleared target's zero.
    image.drawIntoJuceImage (partial, { 2, 1, 3, 1 }, false);
    EXPECT_EQ (frameworkBytes (partial, 3, 1).r, 10);
    EXPECT_EQ (frameworkBytes (partial, 4, 1).a, 0);
}

TEST (ImageHandOff, DrawGivesThePlainPremultiplyForEveryAlphaAndColour)
{
    // Every alpha against every colour byte, in rows of 259 (the vector loop's tail
    // too), and a region starting at an odd column.
    constexpr int width = 259, height = 256;
    SxImageRgbaBytes image (width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            auto* p = image.getLine (y) + 4 * x;
            p[0] = (juce::uint8) y;
            p[1] = (juce::uint8) x;
            p[2] = (juce::uint8) (255 - x);
            // 7 is odd, so this byte takes all 256 values within any 256 neighbouring columns, in
            // another order than the other two colours.
            p[3] = (juce::uint8) (x * 7 + y);
        }
    for (const SxRectF region : { SxRectF(), SxRectF (3, 5, 200, 250) })
    {
        juce::Image target (juce::Image::ARGB, width, height, true);
        image.drawIntoJuceImage (target, region, false);
        const bool whole = region.isEmpty();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto* p = image.getLine (y) + 4 * x;
                const bool inside = whole || (x >= 3 && x <= 200 && y >= 5 && y <= 250);
                const int a = inside ? p[0] : 0;
                // The expected value holds for full alpha too: 255 at alpha 255 gives (65025 +
                // 127) >> 8 = 254. Outside the region the cleared target stays zero.
                const auto plain = [&] (int c) { return (juce::uint8) (inside ? (c * a + 127) >> 8 : 0); };
                ASSERT_EQ (frameworkBytes (target, x, y), (Argb { plain (p[3]), plain (p[2]), plain (p[1]), (juce::uint8) a })) << x << "," << y;
            }
    }
}

TEST (ImageHandOff, FrameworkCopiesOutliveTheirSourceAndCloneTheirOwnPixels)
{
    juce::Image framework;
    {
        auto image = makeSxRef<SxImageRgbaBytes> (4, 3);
        image->setPixel (makeSxColour (255, 9, 8, 7), 3, 2);
        framework = image->toJuceImage();
    }
    const auto copy = framework.createCopy(); // clones after the source is gone
    EXPECT_EQ (frameworkBytes (copy, 3, 2), (Argb { 7, 8, 9, 255 }));

    // A window starting at (1, 1) skips one row of 16 bytes and one pixel of 4, so 48 - 20 = 28
    // bytes are left.
    const juce::Image::BitmapData bitmap (framework, 1, 1, 2, 2);
    EXPECT_EQ (bitmap.size, (size_t) (4 * 4 * 3 - (4 + 16)));
    EXPECT_EQ (bitmap.lineStride, 16);

    juce::Graphics g (framework); // drawing goes into the copy's own pixels
    g.fillAll (juce::Colours::red);
    EXPECT_EQ (frameworkBytes (framework, 0, 0), (Argb { 0, 0, 255, 255 }));
}

TEST (ImageHandOff, TheNoCopyFormKeepsItsSourceAlive)
{
    juce::Image framework;
    {
        auto image = makeSxRef<SxImageRgbaBytes> (2, 2);
        image->setPixel (makeSxColour (128, 255, 255, 255), 1, 1);
        framework = image->toJuceImageInPlace();
        EXPECT_EQ (image->getLine (1)[4], 128) << "the Sx image now holds framework bytes";
        // One reference is the local handle, the other belongs to the framework image and keeps
        // the pixels after this scope ends.
        EXPECT_EQ (image->getReferenceCount(), 2);
    }
    EXPECT_EQ (frameworkBytes (framework, 1, 1), (Argb { 128, 128, 128, 128 }));
    const juce::Image clone = framework.createCopy();
    EXPECT_EQ (frameworkBytes (clone, 1, 1), (Argb { 128, 128, 128, 128 }));
}

TEST (ImageHandOff, ReadingBackAndInPlaceConversions)
{
    juce::Image framework (juce::Image::ARGB, 2, 1, true);
    {
        const juce::Image::BitmapData bitmap (framework, juce::Image::BitmapData::writeOnly);
        const juce::uint8 bytes[] = { 10, 20, 64, 128, 5, 5, 5, 0 };
        std::memcpy (bitmap.data, bytes, sizeof (bytes));
    }
    SxImageRgbaBytes image (2, 1);
    // Starts as opaque white so that the zero expected below proves the transparent pixel was
    // written, not skipped.
    image.setPixel (0xffffffffu, 1, 0);
    image.copyFromJuceImage (framework, SxRectF());
    // Undoing the multiplication truncates: 64 * 255 / 128 = 127.5 gives 127, and 20 gives 39.
    EXPECT_EQ (image.getPixel (0, 0), makeSxColour (128, 127, 39, 19));
    EXPECT_EQ (image.getPixel (1, 0), 0u);

    SxImageRgbaBytes one (1, 1);
    one.setPixel (makeSxColour (128, 255, 100, 0), 0, 0);
    one.premultiplyInPlace();
    EXPECT_EQ (one.getPixel (0, 0), makeSxColour (128, 128, 50, 0));
    one.unpremultiplyInPlace();
    // The round trip loses a step: 100 became 50 above, and 50 * 255 / 128 = 99.6 comes back as
    // 99.
    EXPECT_EQ (one.getPixel (0, 0), makeSxColour (128, 255, 99, 0));

    one.setPixel (makeSxColour (128, 10, 20, 64), 0, 0);
    one.unpremultiplyAndSwapRedBlue();
    EXPECT_EQ (one.getPixel (0, 0), makeSxColour (128, 127, 39, 19));

    one.setPixel (makeSxColour (1, 2, 3, 4), 0, 0);
    one.toRgbaByteOrder();
    const juce::uint8 rgba[] = { 2, 3, 4, 1 };
    EXPECT_EQ (std::memcmp (one.getLine (0), rgba, 4), 0);
    one.fromRgbaByteOrder();
    EXPECT_EQ (one.getPixel (0, 0), makeSxColour (1, 2, 3, 4));

    SxImageAlphaByte mask (1, 1);
    mask.pixels[0] = 99;
    EXPECT_EQ (frameworkBytes (mask.toJuceImage(), 0, 0), (Argb { 99, 99, 99, 255 }));
    EXPECT_FALSE (SxImageRgbaBytes().toJuceImage().isValid());
}
