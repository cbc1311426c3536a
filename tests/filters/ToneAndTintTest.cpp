/*
 * Checks toning, tinting, masked multiplying and glow on photo-like and one-colour pictures,
 * against a second call, a snapshot or a result built by hand. The arguments of toneAndTint after
 * the two images are brightness, contrast, tint colour, tint strength and hue shift, so two calls
 * that differ in one argument show how it is limited. Snapshots and clones are taken before the
 * in-place calls, which overwrite their input.
 */
#include "FilterTestHelpers.h"
#include "FilterTestImages.h"
#include "core/SxPixelHelpers.h"
#include "filters/tint/SxGlowTone.h"
#include "filters/tint/SxToneAndTint.h"
#include "imaging/SxToneBlend.h"

#include <gtest/gtest.h>

namespace
{
using filterstest::fillPhotoLike;
using filterstest::tinySizes;
using imagingtest::wordsOf;
using imagingtest::uniformImage;

SxRef<SxImageRgbaBytes> photo (int w, int h, int seed = 5)
{
    auto image = makeSxRef<SxImageRgbaBytes> (w, h);
    fillPhotoLike (*image, seed);
    return image;
}

TEST (ToneAndTint, NeutralSettingsCopy)
{
    auto source = photo (33, 17);
    auto target = makeSxRef<SxImageRgbaBytes> (40, 20);
    // The tint strength is 1 but the colour's alpha is 0, so the tint still has no effect. The
    // target is larger than the source, and the pixel checked at column 35 lies past the source's
    // 33 columns.
    toneAndTint (*target, *source, 0.0f, 0.0f, makeSxColour (0, 200, 10, 10), 1.0f, 0.0f);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 33; ++x)
            ASSERT_EQ (target->getPixel (x, y), source->getPixel (x, y));
    EXPECT_EQ (target->getPixel (35, 5), 0u);
}

TEST (ToneAndTint, ContrastBeyondOneActsAsTheLargestCurve)
{
    auto source = photo (24, 24);
    auto a = makeSxRef<SxImageRgbaBytes> (24, 24);
    auto b = makeSxRef<SxImageRgbaBytes> (24, 24);
    toneAndTint (*a, *source, 0.2f, 0.99f, 0u, 0.0f, 0.0f);
    toneAndTint (*b, *source, 0.2f, 1.5f, 0u, 0.0f, 0.0f);
    EXPECT_EQ (wordsOf (*a), wordsOf (*b));
    // Brightness beyond -1..1 would wrap the byte table: it is kept to the range.
    toneAndTint (*a, *source, 1.0f, 0.0f, 0u, 0.0f, 0.0f);
    toneAndTint (*b, *source, 6.0f, 0.0f, 0u, 0.0f, 0.0f);
    EXPECT_EQ (wordsOf (*a), wordsOf (*b));
    toneAndTint (*a, *source, -1.0f, 0.0f, 0u, 0.0f, 0.0f);
    toneAndTint (*b, *source, -6.0f, 0.0f, 0u, 0.0f, 0.0f);
    EXPECT_EQ (wordsOf (*a), wordsOf (*b));
    toneAndTint (*b, *source, 0.2f, -7.0f, 0u, 0.0f, 0.0f);
    toneAndTint (*a, *source, 0.2f, -0.99f, 0u, 0.0f, 0.0f);
    EXPECT_EQ (wordsOf (*a), wordsOf (*b));
}

TEST (ToneAndTint, WorksInPlaceHueShiftsAndTintsMakeOpaque)
{
    auto image = uniformImage (4, 4, makeSxColour (90, 200, 40, 40));
    toneAndTint (*image, *image, 0.0f, 0.0f, 0u, 0.0f, 0.5f);
    juce::uint8 expected[4] = { 90, 200, 40, 40 };
    shiftPixelHue (expected, 0.5f);
    EXPECT_EQ (image->getPixel (2, 2), makeSxColour (expected[0], expected[1], expected[2], expected[3]));

    // The picture's alpha is 90 before this call. Mixing half way towards 255 would give about
    // 172, so the expected 255 shows that tinting sets alpha outright.
    toneAndTint (*image, *image, 0.0f, 0.0f, makeSxColour (255, 0, 0, 255), 0.5f, 0.0f);
    EXPECT_EQ (sxAlpha (image->getPixel (1, 1)), 255);
    // Amounts beyond any byte and NaN still give a defined strength.
    toneAndTint (*image, *image, 5.0f, std::nanf (""), makeSxColour (255, 0, 0, 255), 1.0e30f, std::nanf (""));
}

TEST (ToneAndTint, MultiplyColourMaskedFullAndEmptyMasks)
{
    auto image = uniformImage (5, 3, makeSxColour (77, 255, 255, 255));
    auto full = makeSxRef<SxImageAlphaByte> (5, 3);
    std::fill (full->pixels, full->pixels + 15, (juce::uint8) 255);
    // White under a full mask still costs one level, as 255 * 255 >> 8 = 254 does, while alpha
    // stays 77.
    multiplyColourMasked (*image, *full, makeSxColour (255, 255, 255, 255));
    EXPECT_EQ (image->getPixel (4, 2), makeSxColour (77, 254, 254, 254));

    auto picture = photo (9, 9);
    const auto before = wordsOf (*picture);
    // The new mask is all zeros, so even this dark colour must leave the picture as it was.
    multiplyColourMasked (*picture, *makeSxRef<SxImageAlphaByte> (9, 9), makeSxColour (255, 10, 20, 30));
    EXPECT_EQ (wordsOf (*picture), before);

    // A smaller mask limits the area; nothing beyond it is touched.
    auto small = makeSxRef<SxImageAlphaByte> (2, 2);
    std::fill (small->pixels, small->pixels + 4, (juce::uint8) 255);
    multiplyColourMasked (*picture, *small, makeSxColour (255, 0, 0, 0));
    const auto dark = picture->getPixel (1, 1);
    EXPECT_LE (std::max ({ sxRed (dark), sxGreen (dark), sxBlue (dark) }), 1);
    // The 2 x 2 mask ends at (1, 1), so (2, 2) is the first pixel past its corner; in the
    // snapshot, nine to a row, it is word 20.
    EXPECT_EQ (picture->getPixel (2, 2), before[2 * 9 + 2]);
}

TEST (ToneAndTint, GlowBelowRadiusOneUsesTheSharpCopy)
{
    auto image = photo (20, 14);
    auto expected = image->clone();
    brightnessContrast (*expected, *expected, 0.5f * 0.25f, 0.5f * 0.45f);
    // The clone has to follow the brightness and contrast step (0.125 and 0.225), because the glow
    // layer is the toned picture. With no blur in between, both inputs of the blend below are
    // equal.
    auto glow = expected->clone();
    blendGlowTint (*expected, *glow, 1.0f - 0.3f, makeSxColour (255, 200, 120, 40), 0.4f);

    applyGlow (*image, makeSxColour (255, 200, 120, 40), 0.4f, 0.5f, 0.3f, 0.5f);
    EXPECT_EQ (wordsOf (*image), wordsOf (*expected));
}

TEST (ToneAndTint, TinySizesRunClean)
{
    for (auto [w, h] : tinySizes())
    {
        auto image = photo (w, h);
        auto mask = makeSxRef<SxImageAlphaByte> (w, h);
        // The calls run one after another on the same image and nothing is compared; the test
        // passes if they all return.
        applyGlow (*image, 0xffffffffu, 0.5f, 3.0f, 0.5f, 1.0f);
        toneAndTint (*image, *image, 0.3f, 0.4f, 0xff00ffffu, 1.0f, 0.2f);
        multiplyColourMasked (*image, *mask, 0xffffffffu);
    }
}
} // namespace
