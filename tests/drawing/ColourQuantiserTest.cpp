/*
 * Checks palette reduction on synthetic pictures: how many colours remain, that alpha survives,
 * that index maps agree with the recoloured pixels, and how awkward input is handled. The
 * quantising and remapping calls change their image in place, so the tests take a copy of the
 * pixels first and compare against it afterwards. Palette entries are opaque while picture pixels
 * keep their own alpha, so pixels have their alpha byte filled before they are matched with
 * entries. One test runs libimagequant directly on the full picture and uses its error as the
 * yardstick.
 */
#include "core/SxPixelHelpers.h"
#include "drawing/quantise/SxColourQuantiser.h"

#include <gtest/gtest.h>

#include <libimagequant.h>

#include <set>

namespace
{
/** Shapes over gradients with noise, alpha varying. */
void fillStructured (SxImageRgbaBytes& image, juce::uint32 seed = 11, bool opaque = false)
{
    // The sequence depends only on seed, and unsigned arithmetic wraps by definition, so a seed
    // gives the same picture on every run.
    juce::uint32 state = seed;
    for (int y = 0; y < image.height; ++y)
    {
        auto* p = image.getLine (y);
        for (int x = 0; x < image.width; ++x, p += 4)
        {
            state = state * 1664525u + 1013904223u;
            // The top four bits give 0 to 15, so noise runs from -8 to 7; the clamps below keep
            // the sums inside a byte.
            const int noise = (int) (state >> 28) - 8;
            const bool shape = ((x / 37) + (y / 23)) % 3 == 0;
            const bool disc = (x - image.width / 2) * (x - image.width / 2) + (y - image.height / 2) * (y - image.height / 2)
                              < image.width * image.height / 16;
            // Byte 0 is alpha: a ramp from 0 at the left column to 255 at the right, or 255
            // throughout when opaque. The max guards against dividing by zero in an image one
            // pixel wide.
            p[0] = opaque ? 255 : (juce::uint8) (x * 255 / std::max (1, image.width - 1));
            p[1] = (juce::uint8) juce::jlimit (0, 255, (shape ? 210 : x * 200 / std::max (1, image.width)) + noise);
            p[2] = (juce::uint8) juce::jlimit (0, 255, (disc ? 30 : y * 220 / std::max (1, image.height)) + noise);
            p[3] = (juce::uint8) juce::jlimit (0, 255, ((x + y) * 150 / std::max (1, image.width + image.height)) + 50 + noise);
        }
    }
}

std::vector<juce::uint32> wordsOf (const SxImageRgbaBytes& image)
{
    // Copies the pixels out, so the result stays as a snapshot when the image is later changed in
    // place.
    return { image.pixels, image.pixels + (size_t) image.width * (size_t) image.height };
}

double meanSquaredError (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    double sum = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width * 4; ++x)
        {
            // Byte 0 of each pixel is alpha and is left out, which is why the sum is divided by
            // three channels per pixel.
            if (x % 4 == 0)
                continue;
            const double d = a.getLine (y)[x] - b.getLine (y)[x];
            sum += d * d;
        }
    return sum / ((double) a.width * a.height * 3);
}

TEST (ColourQuantiser, AtMostNColoursAlphaKeptIndexMapConsistent)
{
    for (auto [w, h, n, dither] : { std::tuple { 120, 90, 16, false }, { 120, 90, 16, true }, { 640, 40, 8, true }, { 64, 64, 2, false } })
    {
        SxImageRgbaBytes image (w, h);
        fillStructured (image);
        const auto before = wordsOf (image);
        SxImageAlphaByte indices (w, h);
        const auto palette = quantiseColours (image, n, dither, &indices);
        ASSERT_FALSE (palette.empty());
        EXPECT_LE ((int) palette.size(), n);

        std::set<juce::uint32> colours;
        for (size_t i = 0; i < before.size(); ++i)
        {
            const auto now = image.pixels[i];
            EXPECT_EQ (sxAlpha (now), sxAlpha (before[i]));
            // Stops the test here on a bad index, because the next check uses it to read the
            // palette.
            ASSERT_LT (indices.pixels[i], palette.size());
            // Filling the low byte makes the pixel opaque like the palette entries, so only the
            // colour is compared.
            EXPECT_EQ (palette[indices.pixels[i]], (now | 0xffu)) << i;
            colours.insert (now | 0xffu);
        }
        EXPECT_LE ((int) colours.size(), n);
    }
}

TEST (ColourQuantiser, FewColoursKeptAndCountsClamped)
{
    const juce::uint32 four[] = { makeSxColour (255, 10, 200, 30), makeSxColour (255, 250, 250, 250), makeSxColour (255, 0, 0, 0),
                                  makeSxColour (255, 128, 64, 192) };
    SxImageRgbaBytes image (30, 20);
    // Runs of seven equal pixels: 0 to 6 take the first colour, 7 to 13 the second, and pixel 28
    // starts the first again.
    for (int i = 0; i < 600; ++i)
        image.pixels[i] = four[(i / 7) % 4];
    const auto original = wordsOf (image);

    for (int n : { 256, 1000 })
    {
        SxImageRgbaBytes copy (image);
        const auto palette = quantiseColours (copy, n, false);
        EXPECT_LE (palette.size(), 4u);
        // The shifts pick the three colour channels and skip alpha in the low byte. Each may be
        // off by 1 from rounding.
        for (int i = 0; i < 600; ++i)
            for (int shift : { 8, 16, 24 })
                EXPECT_NEAR ((int) ((copy.pixels[i] >> shift) & 0xff), (int) ((original[(size_t) i] >> shift) & 0xff), 1);
    }
    SxImageRgbaBytes two (image);
    // A negative count must still work and give no more than two colours.
    EXPECT_LE (quantiseColours (two, -5, false).size(), 2u);
}

TEST (ColourQuantiser, PaletteOnlyAndSorting)
{
    SxImageRgbaBytes image (499, 499);
    fillStructured (image, 3, true);
    const auto before = wordsOf (image);
    const auto palette = computeQuantisedPalette (image, 32, true, 6);
    // Computing a palette alone must leave the picture untouched.
    EXPECT_EQ (wordsOf (image), before);
    ASSERT_FALSE (palette.empty());
    EXPECT_LE (palette.size(), 32u);
    auto sum = [] (juce::uint32 c) { return sxRed (c) + sxGreen (c) + sxBlue (c); };
    // Entries must rise, or stay equal, in the sum of their channels.
    for (size_t i = 1; i < palette.size(); ++i)
        EXPECT_LE (sum (palette[i - 1]), sum (palette[i]));

    SxImageRgbaBytes blackWhite (600, 3);
    for (int i = 0; i < 1800; ++i)
        blackWhite.pixels[i] = (i % 2) ? makeSxColour (255, 255, 255, 255) : makeSxColour (255, 0, 0, 0);
    const auto bw = computeQuantisedPalette (blackWhite, 8, true, 10);
    ASSERT_FALSE (bw.empty());
    // Sorting puts black, with a sum of 0, ahead of white with 765.
    EXPECT_EQ (bw.front(), makeSxColour (255, 0, 0, 0));
}

TEST (ColourQuantiser, SmallImageAnalysedWhole)
{
    // A 499 x 499 picture with a 1-pixel-wide rare colour: analysed whole it is
    // seen; a 250 x 250 drawing would mostly lose it.
    SxImageRgbaBytes image (499, 499);
    std::fill_n (image.pixels, 499 * 499, makeSxColour (255, 40, 40, 40));
    // The rare colour fills one column, so it is one pixel in 499.
    for (int y = 0; y < 499; ++y)
        image.pixels[y * 499 + 101] = makeSxColour (255, 250, 20, 20);
    const auto palette = computeQuantisedPalette (image, 4, false, 6);
    bool red = false;
    // The grey background has red 40 and fails the first test, so only an entry close to the rare
    // colour counts.
    for (auto c : palette)
        red = red || (sxRed (c) > 200 && sxGreen (c) < 60);
    EXPECT_TRUE (red);
}

TEST (ColourQuantiser, ErrorNearQuantisingTheFullImage)
{
    SxImageRgbaBytes original (600, 400);
    fillStructured (original, 21, true);

    SxImageRgbaBytes ours (original);
    quantiseColours (ours, 64, false);

    // The quantiser on the whole picture at the same settings.
    SxImageRgbaBytes reference (original);
    // libimagequant expects bytes in R, G, B, A order, while the image keeps alpha first. The
    // buffer must outlive img, which refers to it rather than copying it.
    std::vector<unsigned char> rgba ((size_t) 600 * 400 * 4);
    for (size_t i = 0; i < (size_t) 600 * 400; ++i)
    {
        const auto c = original.pixels[i];
        rgba[4 * i] = sxRed (c), rgba[4 * i + 1] = sxGreen (c), rgba[4 * i + 2] = sxBlue (c), rgba[4 * i + 3] = sxAlpha (c);
    }
    liq_attr* attr = liq_attr_create();
    liq_set_max_colors (attr, 64);
    liq_set_speed (attr, 6);
    liq_image* img = liq_image_create_rgba (attr, rgba.data(), 600, 400, 0.45455);
    liq_result* result = nullptr;
    ASSERT_EQ (liq_image_quantize (img, attr, &result), LIQ_OK);
    // No dithering, to match the false passed to quantiseColours above.
    liq_set_dithering_level (result, 0.0f);
    std::vector<unsigned char> indices ((size_t) 600 * 400);
    liq_write_remapped_image (result, img, indices.data(), indices.size());
    // Fetched after remapping, since that step can still adjust the palette. The result owns it,
    // so it is read before liq_result_destroy.
    const liq_palette* palette = liq_get_palette (result);
    for (size_t i = 0; i < indices.size(); ++i)
    {
        const auto& e = palette->entries[indices[i]];
        reference.pixels[i] = makeSxColour (sxAlpha (original.pixels[i]), e.r, e.g, e.b);
    }
    liq_result_destroy (result);
    liq_image_destroy (img);
    liq_attr_destroy (attr);

    // Allows a quarter more error than the full-picture run: a reference error of 8 would permit
    // up to 10.
    EXPECT_LE (meanSquaredError (original, ours), 1.25 * meanSquaredError (original, reference));
}

TEST (ColourQuantiser, FromAnotherImageAlphaAndRemap)
{
    SxImageRgbaBytes source (80, 60), target (80, 60);
    fillStructured (source, 5);
    fillStructured (target, 6);
    const auto palette = quantiseColoursFrom (target, 6, true, source);
    EXPECT_LE (palette.size(), 6u);

    SxImageAlphaByte mask (50, 40);
    // Covers all values from 0 to 250, so the mask starts with 251 distinct levels to be cut to
    // four.
    for (int i = 0; i < 2000; ++i)
        mask.pixels[i] = (juce::uint8) (i % 251);
    quantiseAlphaColours (mask, 4, false);
    std::set<int> values (mask.pixels, mask.pixels + 2000);
    EXPECT_LE (values.size(), 4u);

    const std::vector<juce::uint32> given { makeSxColour (255, 255, 0, 0), makeSxColour (255, 0, 0, 255), makeSxColour (255, 0, 255, 0) };
    SxImageRgbaBytes picture (40, 30);
    fillStructured (picture, 8);
    const auto alphaBefore = wordsOf (picture);
    remapToPalette (picture, given, false);
    for (size_t i = 0; i < 1200; ++i)
    {
        const auto c = picture.pixels[i];
        EXPECT_EQ (sxAlpha (c), sxAlpha (alphaBefore[i]));
        // The picture's alpha varies, so it is filled before looking the colour up among the
        // opaque entries.
        EXPECT_TRUE (std::find (given.begin(), given.end(), c | 0xffu) != given.end()) << std::hex << c;
    }

    const auto unchanged = wordsOf (picture);
    // An empty palette leaves nothing to map to, and the picture must stay as it was.
    remapToPalette (picture, {}, true);
    EXPECT_EQ (wordsOf (picture), unchanged);
    // With a single entry every colour has just one possible target, so checking one pixel gives a
    // fair sample.
    remapToPalette (picture, { makeSxColour (255, 9, 9, 9) }, false);
    EXPECT_EQ (picture.pixels[17] | 0xffu, makeSxColour (255, 9, 9, 9));
}

TEST (ColourQuantiser, AwkwardSizesAndWrongIndexMap)
{
    for (auto [w, h] : std::vector<std::pair<int, int>> { { 0, 0 }, { 1, 1 }, { 1, 9 }, { 9, 1 }, { 3, 2 } })
    {
        SxImageRgbaBytes image (w, h);
        fillStructured (image);
        SxImageAlphaByte indices (w, h);
        const auto before = wordsOf (image);
        const auto palette = quantiseColours (image, 4, true, &indices);
        if (w == 0)
        {
            EXPECT_TRUE (palette.empty());
        }
        // The results of these calls are not checked; what counts is that they return for empty,
        // single-pixel and one-wide images.
        computeQuantisedPalette (image, 4, true, 1);
        // The entry 0xff has only the alpha byte set, making it opaque black.
        remapToPalette (image, { 0xffu }, true);
        SxImageAlphaByte mask (w, h);
        quantiseAlphaColours (mask, 3, true);
    }
    SxImageRgbaBytes one (5, 5);
    std::fill_n (one.pixels, 25, makeSxColour (255, 7, 8, 9));
    // A 2 x 2 map does not fit the 5 x 5 picture. The picture must still be quantised, and the 77
    // checked below shows that the map was not written.
    SxImageAlphaByte wrongSize (2, 2);
    std::fill_n (wrongSize.pixels, 4, (juce::uint8) 77);
    const auto palette = quantiseColours (one, 8, true, &wrongSize);
    EXPECT_EQ (palette.size(), 1u);
    EXPECT_EQ (one.pixels[12], makeSxColour (255, 7, 8, 9));
    EXPECT_EQ (wrongSize.pixels[3], 77);
}
} // namespace
