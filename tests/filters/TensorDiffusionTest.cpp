/*
 * Checks smoothing along tensor fields, for masks and for colour images, and the painting of
 * strokes that walk along such a field. A field is an image with three floats per pixel; callers
 * can pass their own or null. Bad input must give false and leave the pixels untouched, while
 * valid calls give true and keep the alpha of colour images. Results also have to be the same for
 * any CPU count, and the last test ties the stroke output to a single pinned hash.
 */
#include "ColourPhotoHelpers.h"
#include "filters/diffusion/SxTensorDiffusion.h"

#include <gtest/gtest.h>

using cimg_library::CImg;
using namespace filterstest;

TEST (TensorDiffusion, FlatImagesAndNegativeSweepCountsStayUnchanged)
{
    SxImageAlphaByte flat (40, 30);
    std::fill (flat.pixels, flat.pixels + 40 * 30, (juce::uint8) 93);
    ASSERT_TRUE (diffuseAlongTensors (flat, 2.0f, nullptr));
    for (auto v : bytesOf (flat))
        ASSERT_EQ (v, 93);

    SxImageAlphaByte mask (40, 30);
    fillPhotoLike (mask, 2);
    const auto before = bytesOf (mask);
    ASSERT_TRUE (diffuseAlongTensors (mask, -10.0f, nullptr)); // 12 s strength below -1
    EXPECT_EQ (bytesOf (mask), before);

    CImg<float> tensors;
    // Builds the field from the mask while it is still unchanged, with three values per pixel, the
    // form diffuseAlongTensors accepts.
    ASSERT_TRUE (greyDiffusionTensors (tensors, mask));
    EXPECT_EQ (tensors.width(), 40);
    EXPECT_EQ (tensors.spectrum(), 3);
    // A strength of 0 still alters the mask, so it does not serve as an off switch.
    ASSERT_TRUE (diffuseAlongTensors (mask, 0.0f, &tensors)); // one sweep
    EXPECT_NE (bytesOf (mask), before);
}

TEST (TensorDiffusion, MismatchedFieldOrMaskChangesNothing)
{
    SxImageAlphaByte mask (30, 20);
    fillPhotoLike (mask, 3);
    const auto before = bytesOf (mask);
    // Each field breaks one condition only: the first is one column too narrow, the second has the
    // right size but two channels.
    CImg<float> small (29, 20, 1, 3, 1.0f), twoChannels (30, 20, 1, 2, 1.0f);
    EXPECT_FALSE (diffuseAlongTensors (mask, 1.0f, &small));
    EXPECT_FALSE (diffuseAlongTensors (mask, 1.0f, &twoChannels));
    // Comparisons with NaN are false, so a plain range check can let it through; it has to be
    // refused explicitly.
    EXPECT_FALSE (diffuseAlongTensors (mask, NAN, nullptr));
    EXPECT_EQ (bytesOf (mask), before);

    auto image = photo (30, 20);
    const auto words = wordsOf (*image);
    SxImageAlphaByte wrongMask (10, 10);
    // A field without pixels is not the same as a null pointer: it must be refused, whereas null
    // is a valid argument.
    CImg<float> empty;
    EXPECT_FALSE (paintStrokesRgba (*image, 10.0f, 0.5f, 30.0f, 1.0f, nullptr, &wrongMask));
    EXPECT_FALSE (paintStrokesRgba (*image, 10.0f, 0.5f, 30.0f, 1.0f, &empty, nullptr));
    EXPECT_FALSE (paintStrokesRgba (*image, INFINITY, 0.5f, 30.0f, 1.0f, nullptr, nullptr));
    EXPECT_EQ (wordsOf (*image), words);
}

TEST (TensorDiffusion, AngleStepsGiveTheirDirections)
{
    const auto thirty = strokeAngles (30.0f);
    ASSERT_EQ (thirty.size(), 12u);
    EXPECT_EQ (thirty.front(), 0.0f); // 360 is a multiple of 30: no half remainder
    EXPECT_EQ (thirty.back(), 330.0f);
    // 360 divided by 7 leaves 3, and the angles start at half of that, 1.5. The 52nd angle is 1.5
    // + 51 * 7 = 358.5, still below a full turn.
    const auto seven = strokeAngles (7.0f);
    EXPECT_EQ (seven.size(), 52u);
    EXPECT_EQ (seven.front(), 1.5f);
    // Zero and negative steps fall back to 360 angles, so the count stays finite; a step wider
    // than the circle still leaves one angle.
    EXPECT_EQ (strokeAngles (0.0f).size(), 360u);
    EXPECT_EQ (strokeAngles (-4.0f).size(), 360u);
    EXPECT_EQ (strokeAngles (1000.0f).size(), 1u);
}

TEST (TensorDiffusion, StrokesOnAZeroFieldKeepThePixelAndMaskedPixelsTurnBlack)
{
    // A zero field points nowhere: every walk stays on its pixel, so each of the 12
    // directions adds a twelfth of the value (multiples of 12, so no fraction is lost).
    auto image = imagingtest::uniformImage (16, 9, 0x5478903Cu);
    CImg<float> zero (16, 9, 1, 3, 0.0f);
    SxImageAlphaByte mask (16, 9);
    // A mask value of 1 is enough to paint a pixel in full; only 0 blocks it.
    std::fill (mask.pixels, mask.pixels + 16 * 9, (juce::uint8) 1);
    mask.getLine (4)[5] = 0;
    ASSERT_TRUE (paintStrokesRgba (*image, 50.0f, 0.001f, 30.0f, 4.0f, &zero, &mask));
    // The three upper bytes are 84, 120 and 144, so twelve shares of 7, 10 and 12 add up exactly.
    // The masked pixel loses those three bytes but keeps the lowest one, its alpha.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ (image->getPixel (x, y), (x == 5 && y == 4) ? 0x0000003Cu : 0x5478903Cu) << x << "," << y;
}

TEST (TensorDiffusion, StrokeSmoothingSmoothsKeepsAlphaAndIgnoresCpuCount)
{
    auto source = photo (120, 90);
    EXPECT_TRUE (sameOnAnyCpuCount ([&] {
        // Painting happens in place, so each run takes a fresh copy; otherwise later runs would
        // paint over earlier strokes.
        auto image = makeSxRef<SxImageRgbaBytes> (*source);
        EXPECT_TRUE (paintStrokesRgba (*image, 30.0f, 0.5f, 30.0f, 1.0f, nullptr, nullptr));
        EXPECT_EQ (alphaBytesOf (*image), alphaBytesOf (*source));
        // Makes sure the strokes did something, since an untouched image would pass the other
        // checks.
        EXPECT_NE (wordsOf (*image), wordsOf (*source));
        return wordsOf (*image);
    }));

    // Steps of 0 or less still end the walk.
    auto image = photo (20, 12);
    EXPECT_TRUE (paintStrokesRgba (*image, 30.0f, 0.0f, 45.0f, 1.0f, nullptr, nullptr));
    EXPECT_TRUE (paintStrokesRgba (*image, 30.0f, -2.0f, 45.0f, 1.0f, nullptr, nullptr));
}

TEST (TensorDiffusion, ChannelDiffusionKeepsAlpha)
{
    auto image = photo (64, 48);
    const auto before = wordsOf (*image);
    ASSERT_TRUE (smoothRgbaAlongTensors (*image, 4.0f));
    // The image has been overwritten by now, so the photo is made again; this relies on photo
    // giving the same pixels for the same size.
    EXPECT_EQ (alphaBytesOf (*image), [&] { auto p = photo (64, 48); return alphaBytesOf (*p); }());
    EXPECT_NE (wordsOf (*image), before);
}

TEST (TensorDiffusion, TinyImagesAreClean)
{
    for (auto [w, h] : tinySizes())
    {
        auto image = photo (w, h);
        SxImageAlphaByte mask (w, h);
        fillPhotoLike (mask, 1);
        // Success is expected at every tiny size, so an image too small to smooth must not be
        // reported as bad input.
        EXPECT_TRUE (diffuseAlongTensors (mask, 3.0f, nullptr));
        EXPECT_TRUE (smoothRgbaAlongTensors (*image, 3.0f));
        EXPECT_TRUE (paintStrokesRgba (*image, 20.0f, 0.5f, 30.0f, 1.0f, nullptr, &mask));
    }
}

TEST (TensorDiffusion, StrokeSmoothingKeepsItsPinnedBytesAtEveryWidthAndCpuCount)
{
    // Fields of the image's size and of other sizes (read at scaled positions), with
    // and without a mask, on odd sizes and single rows or columns; every vector width
    // and CPU count gives the bytes of the one-pixel-at-a-time walk pinned below.
    struct Case
    {
        int width, height, fieldWidth, fieldHeight;
        float amplitude, step, angleStep, lengthFactor;
        bool masked;
    };
    const auto fieldOf = [] (int w, int h, juce::uint32 seed)
    {
        // The seed wraps at 32 bits by design. Its upper 24 bits, which a float holds exactly, are
        // divided by 2 to the 24th and scaled, giving values from -1.5 up to but not including
        // 1.5, the same on every run.
        CImg<float> field (w, h, 1, 3);
        for (auto& v : field)
        {
            seed = seed * 1664525u + 1013904223u;
            v = (float) (seed >> 8) / 16777216.0f * 3.0f - 1.5f;
        }
        return field;
    };
    // Starting value of a running hash that depends on order: adding, removing or reordering cases
    // changes the final number even when the strokes are the same.
    juce::uint64 pin = 1469598103934665603ull;
    for (const auto& c : { Case { 61, 47, 61, 47, 30.0f, 0.5f, 30.0f, 1.0f, false },
                           Case { 61, 47, 61, 47, 8.0f, 0.3f, 45.0f, 2.0f, true },
                           Case { 37, 29, 19, 15, 30.0f, 0.5f, 30.0f, 1.0f, true },
                           Case { 23, 17, 40, 33, 12.0f, 0.7f, 60.0f, 1.5f, false },
                           Case { 1, 1, 1, 1, 30.0f, 0.5f, 30.0f, 1.0f, false },
                           Case { 1, 13, 1, 13, 30.0f, 0.5f, 30.0f, 1.0f, true },
                           Case { 13, 1, 13, 1, 30.0f, 0.5f, 30.0f, 1.0f, false },
                           Case { 8, 8, 8, 8, 50.0f, 0.25f, 90.0f, 1.0f, false },
                           Case { 9, 5, 9, 5, 30.0f, 0.5f, 30.0f, 1.0f, true } })
    {
        const auto source = photo (c.width, c.height);
        // The seed depends on the case's sizes alone. The first two cases both get 61 * 131 + 47 =
        // 8038 and so share one field, differing only in stroke settings and mask.
        const auto field = fieldOf (c.fieldWidth, c.fieldHeight, (juce::uint32) (c.width * 131 + c.fieldHeight));
        SxImageAlphaByte mask (c.width, c.height);
        fillPhotoLike (mask, 4);
        const auto run = [&]
        {
            auto image = makeSxRef<SxImageRgbaBytes> (*source);
            EXPECT_TRUE (paintStrokesRgba (*image, c.amplitude, c.step, c.angleStep, c.lengthFactor, &field, c.masked ? &mask : nullptr));
            return wordsOf (*image);
        };
        // Widths and CPU counts are compared with each other first, so a mismatch there is
        // reported under the case's size before the hash is checked.
        const auto plain = sameAtEveryWidthAndCpuCount (run, std::to_string (c.width) + "x" + std::to_string (c.height));
        for (auto w : plain)
            pin = (pin ^ w) * 1099511628211ull;
    }
    // A mismatch here alone means that the output changed in the same way for every width and CPU
    // count.
    EXPECT_EQ (pin, 9731464637979086006ull);
}
