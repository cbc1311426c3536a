/*
 * Draws strokes into masks with drawStrokes and checks the bytes, first at single pixels and then
 * against a reference that lays the same dabs one after another over the whole mask. The reference
 * repeats the rules for diameter and opacity, so a change to those rules has to be made in both.
 * Starting masks come from seeded noise, which lets both sides begin with the same bytes. The
 * texture test stands apart and checks two texture functions on small tiles.
 */
#include "ImagingTestHelpers.h"
#include "core/SxNumeric.h"
#include "imaging/SxBrush.h"
#include "imaging/SxBrushStamps.h"
#include "imaging/SxStroke.h"
#include "imaging/SxStrokeRendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <utility>

using imagingtest::listOf;

TEST (DrawStrokes, OpacityValuesErasingAndByteOpacities)
{
    SxImageAlphaByte mask (40, 40);
    juce::Array<SxStroke> strokes;
    SxStroke paint;
    paint.mDiameter = 20.0f;
    paint.mOpacity = 0.5f;
    paint.mLine = listOf ({ { 20, 20 } });
    strokes.add (paint);
    drawStrokes (mask, strokes);
    // 0.5 * 255 = 127.5, cut to 127.
    EXPECT_EQ (mask.getLine (20)[20], 127);

    SxStroke byteValue = paint;
    byteValue.mOpacity = 300.0f; // a byte value above 255 is kept to 255, not wrapped
    SxImageAlphaByte second (40, 40);
    drawStrokes (second, juce::Array<SxStroke> { byteValue });
    EXPECT_EQ (second.getLine (20)[20], 255);

    // Style 1 erases, here on the mask the last stroke set to 255; full opacity takes it to 0.
    SxStroke erase = paint;
    erase.strokeStyle = 1;
    erase.mOpacity = 1.0f;
    drawStrokes (second, juce::Array<SxStroke> { erase });
    EXPECT_EQ (second.getLine (20)[20], 0);

    SxStroke fractional = paint;
    fractional.mDiameter = 20.5f;
    fractional.mOpacity = 1.0f;
    SxImageAlphaByte third (40, 40);
    drawStrokes (third, juce::Array<SxStroke> { fractional, fractional });
    EXPECT_EQ (third.getLine (20)[20], 255);
    EXPECT_EQ (third.getLine (20)[10], 0) << "built at diameter 20: column 10 is on the radius";
    drawStrokes (third, juce::Array<SxStroke>());
}

TEST (Textures, AlphaTextureWithGainAndPencilThreshold)
{
    SxImageAlphaByte mask (4, 4), texture (2, 2);
    std::fill_n (mask.pixels, 16, (juce::uint8) 200);
    std::fill_n (texture.pixels, 4, (juce::uint8) 100);
    applyTexture (mask, texture, 1.0f, 0.75f, true, 1.0f);
    // 100 / 255 * 200 = 78.4, so the mask byte becomes 78.
    EXPECT_EQ (mask.getLine (3)[3], (int) (100.0f / 255.0f * 200.0f)) << "gain (0.75 + 0.25) * 100, tiled";

    SxImageRgbaBytes image (4, 4), target (4, 4);
    for (int i = 0; i < 16; ++i)
        image.pixels[i] = 0x102030c8u;
    std::fill_n (texture.pixels, 4, (juce::uint8) 255);
    applyPencilTexture (image, target, texture, 1.0f, 1.0f, false);
    EXPECT_EQ (target.getPixel (2, 2), 0x102030c8u);
    std::fill_n (texture.pixels, 4, (juce::uint8) 10);
    applyPencilTexture (image, target, texture, 1.0f, 0.5f, true);
    // Just the alpha byte, 0xc8 or 200, is cleared; the colour bytes 0x102030 stay.
    EXPECT_EQ (target.getPixel (2, 2), 0x10203000u) << "below the threshold: transparent";
}

namespace
{
/** The strokes laid one dab at a time over the whole mask, each stroke with a brush of its own. */
void drawStrokesOneDabAtATime (SxImageAlphaByte& mask, const juce::Array<SxStroke>& strokes)
{
    for (auto& stroke : strokes)
    {
        // The diameter is limited first and then cut to a whole number, so 40.9 builds the same
        // dab as 40.
        SxBrush brush ((float) sxTruncate (std::clamp (stroke.mDiameter, 0.0f, SxStroke::maximumDiameter)), 0.5f, 1.0f);
        brush.buildDab();
        const float o = stroke.mOpacity;
        // Up to 1 the opacity is a fraction, above it a byte value: 0.5 gives 127, 140 stays 140
        // and 300 is held at 255.
        const auto value = o <= 1.0f ? sxTruncateToByte (o * 255.0f) : sxTruncateToByte (o);
        for (auto& p : stroke.mLine.points)
        {
            // Erasing gets the opacity as stored, stamping the byte made from it.
            if (stroke.strokeStyle == 1)
                eraseBrushDab (mask, nullptr, p, brush, o);
            else
                stampBrushDab (mask, nullptr, p, value, brush);
        }
    }
}

SxImageAlphaByte noisyMask (int width, int height, int seed)
{
    SxImageAlphaByte mask (width, height);
    juce::Random random (seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            mask.getLine (y)[x] = (juce::uint8) (random.nextInt (4) == 0 ? random.nextInt (256) : 0);
    return mask;
}
} // namespace

TEST (DrawStrokes, BandsOfRowsGiveTheBytesOfOneDabAtATime)
{
    juce::Random random (11);
    juce::Array<SxStroke> strokes;
    const float diameters[] = { 1.0f, 7.5f, 40.0f, 40.9f, 0.0f, 120.0f, 3.0f, 63.0f };
    for (int i = 0; i < 24; ++i)
    {
        SxStroke stroke;
        stroke.mDiameter = diameters[i % 8];
        stroke.mOpacity = i % 5 == 0 ? 300.0f : (i % 5 == 1 ? 140.0f : random.nextFloat());
        stroke.strokeStyle = i % 6 == 5 ? 1 : 0;
        SxPointList line;
        // Centres run from 30 pixels before the origin to 330 across and 270 down, so dabs can be
        // cut by an edge. The NaN and 1e12 points added after them must not disturb the rest.
        for (int k = 0; k < 40; ++k)
            line.add ({ random.nextFloat() * 360.0f - 30.0f, random.nextFloat() * 300.0f - 30.0f });
        line.add ({ std::numeric_limits<float>::quiet_NaN(), 10.0f });
        line.add ({ 1.0e12f, 5.0f });
        stroke.mLine = line;
        strokes.add (stroke);
    }

    for (const auto& [width, height] : { std::pair (301, 257), std::pair (1, 90), std::pair (90, 1), std::pair (33, 700) })
    {
        auto expected = noisyMask (width, height, width + height);
        drawStrokesOneDabAtATime (expected, strokes);
        for (int cpus : { 1, 2, 4 })
        {
            imagingtest::ScopedCpuCount cpuCount (cpus);
            // The same seed as for the expected mask: strokes blend with what is there, so a
            // different start would give different bytes.
            auto mask = noisyMask (width, height, width + height);
            drawStrokes (mask, strokes);
            EXPECT_EQ (imagingtest::bytesOf (mask), imagingtest::bytesOf (expected))
                << width << "x" << height << " on " << cpus << " CPUs";
        }
    }
}

TEST (DrawStrokes, ManyLargeDiametersAreDrawnInRunsWithTheSameBytes)
{
    // Eight large dabs hold more than one run's worth of dab memory.
    juce::Array<SxStroke> strokes;
    for (int i = 0; i < 8; ++i)
    {
        SxStroke stroke;
        stroke.mDiameter = 2900.0f + 100.0f * (float) i;
        stroke.mOpacity = 0.3f;
        // The eraser in sixth place makes order count: its result depends on the five strokes
        // before it and changes what the next two paint on.
        stroke.strokeStyle = i == 5 ? 1 : 0;
        stroke.mLine = imagingtest::listOf ({ { 40.0f + 3.0f * (float) i, 60.0f }, { 1500.0f, 1500.0f } });
        strokes.add (stroke);
    }
    auto expected = noisyMask (120, 150, 3);
    drawStrokesOneDabAtATime (expected, strokes);
    imagingtest::ScopedCpuCount cpuCount (4);
    auto mask = noisyMask (120, 150, 3);
    drawStrokes (mask, strokes);
    EXPECT_EQ (imagingtest::bytesOf (mask), imagingtest::bytesOf (expected));
}
