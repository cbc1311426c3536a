#include "ImagingTestHelpers.h"
#include "imaging/SxStroke.h"
#include "imaging/SxStrokeRendering.h"

#include <gtest/gtest.h>

#include <algorithm>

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
    EXPECT_EQ (mask.getLine (20)[20], 127);

    SxStroke byteValue = paint;
    byteValue.mOpacity = 300.0f; // a byte value above 255 is kept to 255, not wrapped
    SxImageAlphaByte second (40, 40);
    drawStrokes (second, juce::Array<SxStroke> { byteValue });
    EXPECT_EQ (second.getLine (20)[20], 255);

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
    EXPECT_EQ (mask.getLine (3)[3], (int) (100.0f / 255.0f * 200.0f)) << "gain (0.75 + 0.25) * 100, tiled";

    SxImageRgbaBytes image (4, 4), target (4, 4);
    for (int i = 0; i < 16; ++i)
        image.pixels[i] = 0x102030c8u;
    std::fill_n (texture.pixels, 4, (juce::uint8) 255);
    applyPencilTexture (image, target, texture, 1.0f, 1.0f, false);
    EXPECT_EQ (target.getPixel (2, 2), 0x102030c8u);
    std::fill_n (texture.pixels, 4, (juce::uint8) 10);
    applyPencilTexture (image, target, texture, 1.0f, 0.5f, true);
    EXPECT_EQ (target.getPixel (2, 2), 0x10203000u) << "below the threshold: transparent";
}
