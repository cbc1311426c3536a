/*
 * Checks the HSL and Lab conversions and the adjustments made through them: hue shifts, colour
 * selection and hue range changes. The fast whole-image forms, which work on several pixels at
 * once, keep a memo or split the work over processors, are compared with one-pixel functions or
 * with a run on one processor. Those comparisons are exact; tolerances appear only where a value
 * passes through a lossy byte conversion or is compared with a theoretical one.
 */
#include "ImagingTestHelpers.h"

#include "imaging/SxColourSpaces.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxHueRangeLanes.h"

#include <gtest/gtest.h>

using namespace imagingtest;

TEST (SxColourSpaces, GreySurvivesTheHslRoundTrip)
{
    for (int v : { 0, 1, 77, 127, 128, 200, 255 })
    {
        juce::uint8 p[4] = { 9, (juce::uint8) v, (juce::uint8) v, (juce::uint8) v };
        // Converts in place. Byte 0 is alpha and stays as it is, and bytes 1 to 3 turn from red,
        // green and blue into hue, lightness and saturation. Grey has neither hue nor saturation,
        // so bytes 1 and 3 must be 0 and lightness alone must restore the value.
        Pixel::toHsl (p);
        EXPECT_EQ (p[1], 0);
        EXPECT_EQ (p[3], 0);
        Pixel::fromHsl (p);
        EXPECT_EQ (p[0], 9);
        EXPECT_EQ (p[1], v);
        EXPECT_EQ (p[2], v);
        EXPECT_EQ (p[3], v);
    }
}

TEST (SxColourSpaces, HueShiftAddsFiftyAndWraps)
{
    // Hue byte 230 with amount 0.5 becomes 280 & 255 = 24: check through the HSL form.
    juce::uint8 hsl[4] = { 255, 230, 128, 200 };
    Pixel::fromHsl (hsl);
    auto image = imageOf (1, 1, { (juce::uint32) hsl[0] | ((juce::uint32) hsl[1] << 8) | ((juce::uint32) hsl[2] << 16) | ((juce::uint32) hsl[3] << 24) });
    // This copy has to be taken before the shift, because shiftHueInto writes the shifted pixel
    // into its source as well. The hue is also read back from the RGB bytes, since 230 need not
    // survive the trip exactly.
    juce::uint8 before[4];
    std::memcpy (before, image->pixels, 4);
    Pixel::toHsl (before);

    auto target = makeSxRef<SxImageRgbaBytes> (1, 1);
    shiftHueInto (*image, *target, 0.5f);
    EXPECT_EQ (target->getPixel (0, 0), image->getPixel (0, 0)); // both hold the shifted pixel

    juce::uint8 expected[4] = { before[0], (juce::uint8) ((before[1] + 50) & 0xff), before[2], before[3] };
    Pixel::fromHsl (expected);
    juce::uint32 expectedWord;
    std::memcpy (&expectedWord, expected, 4);
    EXPECT_EQ (target->getPixel (0, 0), expectedWord);
    // The wrap starts at 206, as 206 + 50 = 256 becomes 0.
    EXPECT_EQ ((before[1] + 50) & 0xff, before[1] >= 206 ? before[1] + 50 - 256 : before[1] + 50);
}

TEST (SxColourSpaces, LabOfWhiteAndColourSelection)
{
    float l, a, b, x, y, z;
    rgbToXyz (1.0f, 1.0f, 1.0f, x, y, z);
    xyzToLab (x, y, z, l, a, b);
    EXPECT_NEAR (l, 100.0f, 0.01f);
    EXPECT_NEAR (a, 0.0f, 0.01f);
    EXPECT_NEAR (b, 0.0f, 0.05f); // the Lab white and the matrix white differ in the fifth digit

    const auto image = imageOf (3, 1, { 0xffffffffu, makeSxColour (255, 200, 30, 40), makeSxColour (255, 10, 10, 10) });
    SxImageRgbaFloat lab (3, 1);
    toLab (*image, lab);
    // Channel 0 of the float image carries alpha on its 0 to 255 scale; the Lab values follow in
    // channels 1 to 3.
    EXPECT_EQ (lab.getLine (0)[0], 255.0f);
    EXPECT_NEAR (lab.getLine (0)[1], 100.0f, 0.01f);

    SxImageAlphaByte none (3, 1), some (3, 1);
    // Even the pixel of exactly the chosen colour is left out at tolerance 0, so a distance must
    // lie strictly below the tolerance. At 0.001 that pixel alone is selected.
    selectColourRangeLab (lab, none, { makeSxColour (255, 200, 30, 40) }, 0.0f);
    EXPECT_EQ (bytesOf (none), std::vector<juce::uint8> (3, 0));
    selectColourRangeLab (lab, some, { makeSxColour (255, 200, 30, 40) }, 0.001f);
    EXPECT_EQ (bytesOf (some), (std::vector<juce::uint8> { 0, 255, 0 }));
}

TEST (SxColourSpaces, LabIsTheSameOnAnyProcessorCount)
{
    const auto image = noiseImage (64, 70);
    std::vector<float> first;
    for (int cpus : { 1, 2, 4 })
    {
        ScopedCpuCount scope (cpus);
        SxImageRgbaFloat lab (64, 70);
        toLab (*image, lab);
        std::vector<float> values (lab.pixels, lab.pixels + 64 * 70 * 4);
        // The pass on one processor becomes the reference for the passes on 2 and 4.
        if (first.empty())
            first = values;
        EXPECT_EQ (values, first);
    }
    // The memo gives exactly the direct conversion.
    float l, a, b, x, y, z;
    const auto p = image->getPixel (5, 6);
    rgbToXyz ((float) sxRed (p) / 255.0f, (float) sxGreen (p) / 255.0f, (float) sxBlue (p) / 255.0f, x, y, z);
    xyzToLab (x, y, z, l, a, b);
    // Pixel (5, 6) is number 6 * 64 + 5 = 389 in row order, with four floats per pixel. Exact
    // equality holds only while both ways run the same float steps.
    EXPECT_EQ (first[(size_t) (6 * 64 + 5) * 4 + 1], l);
    EXPECT_EQ (first[(size_t) (6 * 64 + 5) * 4 + 3], b);
}

TEST (SxColourSpaces, HueShiftAndRangeAdjustmentAreTheSameOnAnyProcessorCount)
{
    // (The auto-paint effect runs these after mixWith, which is checked here too.)
    const auto image = noiseImage (64, 70);
    std::vector<juce::uint32> firstShift, firstAdjust, firstMix;
    for (int cpus : { 1, 2, 4 })
    {
        ScopedCpuCount scope (cpus);
        // A clone is needed because the source is overwritten too; the check on shifted below
        // relies on that.
        auto shifted = image->clone(), target = makeSxRef<SxImageRgbaBytes> (64, 70);
        shiftHueInto (*shifted, *target, 0.3f);
        auto adjusted = image->clone();
        // Source and target are the same image, so this also covers adjusting in place.
        adjustHueRanges (*adjusted, *adjusted, 0.4f);

        std::vector<juce::uint32> shift (target->pixels, target->pixels + 64 * 70), adjust (adjusted->pixels, adjusted->pixels + 64 * 70);
        EXPECT_EQ (std::vector<juce::uint32> (shifted->pixels, shifted->pixels + 64 * 70), shift) << cpus;
        if (firstShift.empty())
        {
            firstShift = shift;
            firstAdjust = adjust;
        }
        auto mixed = image->clone();
        mixWith (*mixed, *target, 0.15f);
        std::vector<juce::uint32> mix (mixed->pixels, mixed->pixels + 64 * 70);
        if (firstMix.empty())
            firstMix = mix;
        EXPECT_EQ (shift, firstShift) << cpus;
        EXPECT_EQ (adjust, firstAdjust) << cpus;
        EXPECT_EQ (mix, firstMix) << cpus;
    }
}

TEST (SxColourSpaces, SectorAdjustment)
{
    const auto image = noiseImage (16, 16);
    auto same = makeSxRef<SxImageRgbaBytes> (16, 16), doubled = makeSxRef<SxImageRgbaBytes> (16, 16);
    adjustHueRanges (*image, *same, 0.0f);
    adjustHueRanges (*image, *doubled, 1.0f);
    for (int i = 0; i < 256; ++i)
    {
        int h = sxRed (image->pixels[i]), s = sxGreen (image->pixels[i]), l = sxBlue (image->pixels[i]);
        rgbToHsl255 (h, s, l);
        int h0 = sxRed (same->pixels[i]), s0 = sxGreen (same->pixels[i]), l0 = sxBlue (same->pixels[i]);
        rgbToHsl255 (h0, s0, l0);
        int h1 = sxRed (doubled->pixels[i]), s1 = sxGreen (doubled->pixels[i]), l1 = sxBlue (doubled->pixels[i]);
        rgbToHsl255 (h1, s1, l1);
        EXPECT_NEAR (s0, s, 8) << i; // the byte round trip through RGB loses a little
        // An amount of 1 doubles the saturation up to the ceiling of 255, with 8 allowed for byte
        // loss: 100 must reach at least 192, and 200 at least 247.
        EXPECT_GE (s1 + 8, std::min (2 * s, 255)) << i;
        EXPECT_EQ (sxAlpha (doubled->pixels[i]), sxAlpha (image->pixels[i]));
    }

    // The shifts are many full turns, and 1e12 does not even fit an int. buildTables must still
    // bring each hue entry of all six sectors into 0 to 255.
    HueRangeAdjust extreme;
    extreme.hueShift = 1e12;
    extreme.sectorHueShift[2] = -7300.0;
    extreme.lightnessAmount = -1e30;
    extreme.blendWidth = 80.0;
    extreme.buildTables();
    for (int n = 0; n < 6; ++n)
        for (int i = 0; i < 256; ++i)
        {
            ASSERT_GE (extreme.hue[n][i], 0);
            ASSERT_LE (extreme.hue[n][i], 255);
        }
    auto target = makeSxRef<SxImageRgbaBytes> (16, 16);
    // No result is compared here; the call only has to get through an image with these settings.
    extreme.apply (*image, *target);
}

TEST (SxColourSpaces, RangeAdjustmentOfAnImageEqualsAdjustPixel)
{
    // The whole-image form (four pixels at a time) against the one-pixel form, over
    // settings with and without blend zones; widths that are no multiple of 4 leave a tail.
    const int width = 4099, height = (1 << 24) / width + 1;
    // The height comes to 4094, and 4099 * 4094 = 16,781,306 pixels is just above 2^24 =
    // 16,777,216, so each 24-bit colour occurs at least once. A width of 4099 leaves 3 pixels
    // after the groups of four.
    SxImageRgbaBytes colours (width, height), adjusted (width, height);
    // The colour fills the upper three bytes, and the low byte, alpha, runs through 0 to 250 so
    // that a changed alpha is noticed too.
    for (int i = 0; i < width * height; ++i)
        colours.pixels[i] = (juce::uint32) (i % (1 << 24)) << 8 | (juce::uint32) (i % 251);

    struct Settings { double hue, sectorHue, lightness, sectorLightness, saturation, sectorSaturation, blend; };
    for (auto settings : { Settings { 0, 0, 0, 0, 0, 0, 0 }, Settings { 0, 30, 0, 0, 0, 0, 0 },
                           Settings { 40, -90, -30, 45, 60, -20, 60 }, Settings { 200, 0, 50, 0, -100, 0, 100 },
                           Settings { 0, 0, 0, 0, 40, 0, 4.7 } })
    {
        HueRangeAdjust adjust;
        adjust.hueShift = settings.hue;
        // Sectors 2 and 5 turn in opposite directions, so mixing up sectors gives a different
        // picture.
        adjust.sectorHueShift[2] = settings.sectorHue;
        adjust.sectorHueShift[5] = -settings.sectorHue;
        adjust.lightnessAmount = settings.lightness;
        adjust.sectorLightnessAmount[0] = settings.sectorLightness;
        adjust.saturationAmount = settings.saturation;
        adjust.sectorSaturationAmount[3] = settings.sectorSaturation;
        adjust.blendWidth = settings.blend;
        // Unpacks each word with alpha in the lowest byte, the order adjustPixel expects, and
        // packs it again for the comparison. ASSERT_EQ leaves only this lambda, so a bad setting
        // reports its first wrong pixel and the loop over settings goes on.
        const auto expectEachPixel = [&] (const SxImageRgbaBytes& in, const SxImageRgbaBytes& out)
        {
            for (int i = 0; i < in.width * in.height; ++i)
            {
                const auto word = in.pixels[i];
                juce::uint8 pixel[4] = { (juce::uint8) word, (juce::uint8) (word >> 8), (juce::uint8) (word >> 16), (juce::uint8) (word >> 24) };
                adjust.adjustPixel (pixel);
                const auto expected = (juce::uint32) pixel[0] | (juce::uint32) pixel[1] << 8 | (juce::uint32) pixel[2] << 16 | (juce::uint32) pixel[3] << 24;
                ASSERT_EQ (out.pixels[i], expected) << i << " of " << in.width << " blend " << settings.blend;
            }
        };
        // Every colour through blend zones and through the eight-pixel path (no blend
        // zones), the rest on a sample.
        if (settings.blend >= 60.0)
        {
            adjust.apply (colours, adjusted);
            expectEachPixel (colours, adjusted);
        }
        // Picks the second setting, a sector shift of 30 without blending, and repeats it under
        // each of the two vector limits.
        if (settings.sectorHue == 30)
            for (auto vectors : { SxVectorWidth::avx2, SxVectorWidth::avx512 })
            {
                const ScopedVectorWidth limit (vectors);
                adjust.apply (colours, adjusted);
                expectEachPixel (colours, adjusted);
            }
        SxImageRgbaBytes small (301, 211), smallAdjusted (301, 211);
        // Steps of 257 spread the 63,511 samples over nearly the whole colour range: the last
        // index is 63,510 * 257 = 16,322,070. The setting with a blend of 4.7 is checked only on
        // this sample.
        for (int i = 0; i < 301 * 211; ++i)
            small.pixels[i] = colours.pixels[(size_t) i * 257 % (size_t) (width * height)];
        adjust.apply (small, smallAdjusted);
        expectEachPixel (small, smallAdjusted);
    }
}

TEST (SxColourSpaces, VectorStepBackToRgbEqualsTheDoubleStepsOnEveryTriple)
{
    // Every adjusted hue and lightness with every saturation above 0 (grey takes no such step).
    constexpr int n = 256 * 255 + 3; // a tail past the groups of four
    // For one hue, the first 256 * 255 = 65,280 entries hold each pair of lightness 0 to 255 and
    // saturation 1 to 255 once. The last three start again at lightness 0 and form the tail.
    std::vector<int> hue (n), lightness (n), saturation (n);
    std::vector<juce::uint8> rgb (3 * n), expected (3 * n);
    for (int h = 0; h < 256; ++h)
    {
        for (int i = 0; i < n; ++i)
        {
            hue[(size_t) i] = h;
            lightness[(size_t) i] = (i / 255) % 256;
            saturation[(size_t) i] = 1 + i % 255;
            // The expected bytes are computed once per hue, three per colour without alpha, and
            // serve all three vector widths below.
            hslToRgbBytes255 (h, lightness[(size_t) i], saturation[(size_t) i], expected.data() + 3 * i);
        }
        for (auto width : { SxVectorWidth::baseline, SxVectorWidth::avx2, SxVectorWidth::avx512 })
        {
            // The limit lasts for one pass of the loop, so each width converts the same input and
            // must give the same bytes.
            const ScopedVectorWidth limit (width);
            rgbOfAdjustedHslLanes (hue.data(), lightness.data(), saturation.data(), rgb.data(), n);
            ASSERT_EQ (rgb, expected) << "hue " << h << " vectors " << (int) width;
        }
    }
}
