/*
 * Checks the three stroke renderers, the rotated-dab stamp and its angle index. Most tests place
 * points on pixel centres and read one byte there, where the value can be worked out by hand. The
 * renderers empty the stroke array they are given, so strokes are added again before each further
 * call. The last two tests hash whole pictures drawn from fixed seeds; a change to the blend, to
 * the helpers' random draws or to their order changes those hashes.
 */
#include "TestSupport.h"
#include "drawing/pencil/SxPencilBrush.h"
#include "drawing/pencil/SxPencilStrokeRendering.h"

#include "imaging/SxCompositing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
constexpr juce::uint32 opaqueBlue = 0xff0000ffu; // alpha in the low byte, blue in the high one

SxStroke strokeThrough (std::initializer_list<SxPoint> points, juce::uint32 colour = opaqueBlue, float opacity = 1.0f)
{
    SxPointList line;
    for (auto p : points)
        line.add (p);
    return SxStroke (std::move (line), colour, opacity);
}

// The default colour is fully clear, so an alpha read later comes from the dabs alone.
SxImageRgbaBytes clearPicture (int w, int h, juce::uint32 colour = 0)
{
    SxImageRgbaBytes picture (w, h);
    if (picture.hasPixels())
        fill (picture, colour);
    return picture;
}

// Alpha is the first of a pixel's four bytes, the low byte of the colour word on a little-endian
// machine.
int alphaAt (const SxImageRgbaBytes& p, int x, int y)
{
    return p.getLine (y)[4 * x];
}

using testsupport::samePixels;
} // namespace

TEST (PencilStrokeRendering, FadeOverTheSecondHalfAndTheFirstPointIsNeverStamped)
{
    // A hard 3-pixel dab: its centre pixel carries the full dab value.
    SxBrush brush (3.0f, 0.0f, 1.0f);
    auto picture = clearPicture (220, 20);
    juce::Array<SxStroke> strokes;
    // The points lie 20 px apart, so the 3-pixel dabs never overlap, and the .5 puts each centre
    // in the middle of pixel 10 + 20 k.
    strokes.add (strokeThrough ({ { 10.5f, 10 }, { 30.5f, 10 }, { 50.5f, 10 }, { 70.5f, 10 }, { 90.5f, 10 }, { 110.5f, 10 },
                                  { 130.5f, 10 }, { 150.5f, 10 }, { 170.5f, 10 }, { 190.5f, 10 } }));
    juce::Random random (1);
    renderPencilStrokes (picture, strokes, brush, 0.0f, nullptr, 1.0f, false, &random);
    EXPECT_TRUE (strokes.isEmpty());
    EXPECT_EQ (alphaAt (picture, 10, 10), 0);
    // From point 6 of the 10 on, the factor is ((10 - k) / 5) squared: 0.8 squared is 0.64 at k =
    // 6, and 0.2 squared is 0.04 at k = 9. The list starts at k = 1 because point 0 gets no dab.
    const double fades[] = { 1, 1, 1, 1, 1, 0.64, 0.36, 0.16, 0.04 };
    for (int k = 1; k < 10; ++k)
        EXPECT_NEAR (alphaAt (picture, 10 + 20 * k, 10), 255.0 * fades[k - 1], 2.0) << k;
}

TEST (PencilStrokeRendering, RepeatedPointsAreStampedOnceAndOnePointGetsOneDab)
{
    SxBrush brush (3.0f, 0.0f, 1.0f);
    // Half alpha makes a repeated dab visible: a second one at full weight would lift 128 to about
    // 192, far outside the tolerance of 2. An opaque colour would read 255 either way.
    const juce::uint32 halfRed = 0xff000080u;
    auto picture = clearPicture (40, 20);
    juce::Array<SxStroke> strokes;
    strokes.add (strokeThrough ({ { 5.5f, 10 }, { 15.5f, 10 }, { 15.5f, 10 }, { 15.5f, 10 } }, halfRed));
    // A stroke's first point is normally skipped, so a stroke of one point needs a case of its own
    // or it would vanish.
    strokes.add (strokeThrough ({ { 30.5f, 10 } }, halfRed));
    renderPencilStrokes (picture, strokes, brush, 0.0f, nullptr, 1.0f, false);
    EXPECT_NEAR (alphaAt (picture, 15, 10), 128, 2);
    EXPECT_NEAR (alphaAt (picture, 30, 10), 128, 2);
}

TEST (PencilStrokeRendering, TheSameGeneratorSeedGivesTheSamePicture)
{
    SxPencilBrush brush (7.0f);
    // Each call makes its own picture, strokes and generator; only the brush is shared. The second
    // run must therefore not depend on anything the first left in the brush.
    auto draw = [&] (int seed)
    {
        auto picture = clearPicture (60, 60, 0xffffffffu);
        juce::Array<SxStroke> strokes;
        const juce::uint32 colours[] = { 0xff0000ffu, 0x00ff00ffu, 0x0000ffffu, 0x202020ffu };
        // All four strokes meet at (30, 30) in different colours and at opacity 0.8, so a change
        // in the order of drawing would show in the bytes there.
        for (int i = 0; i < 4; ++i)
            strokes.add (strokeThrough ({ { 5.0f + 3 * i, 5 }, { 30, 30 }, { 55.0f - 3 * i, 50 } }, colours[i], 0.8f));
        juce::Random random (seed);
        renderPencilStrokes (picture, strokes, brush, 0.0f, nullptr, 1.0f, true, &random);
        return picture;
    };
    EXPECT_TRUE (samePixels (draw (5), draw (5)));
}

TEST (PencilStrokeRendering, AnAllZeroTextureHidesTheDrawingAndAnEmptyOneIsSkipped)
{
    SxBrush brush (5.0f, 0.5f, 1.0f);
    const auto original = clearPicture (30, 30, 0x808080ffu);
    auto picture = clearPicture (30, 30, 0x808080ffu);
    SxImageAlphaByte zero (8, 8);
    std::memset (zero.pixels, 0, 64);
    juce::Array<SxStroke> strokes;
    strokes.add (strokeThrough ({ { 5, 5 }, { 15, 15 }, { 25, 25 } }));
    renderPencilStrokes (picture, strokes, brush, 1.0f, &zero, 1.0f, true);
    EXPECT_TRUE (samePixels (picture, original));

    // A texture without pixels counts as no texture, not as zero coverage, so the drawing must
    // show.
    SxImageAlphaByte empty;
    // The first render emptied the array. It also left the picture equal to the original, so any
    // difference found below comes from this stroke.
    strokes.add (strokeThrough ({ { 5, 5 }, { 15, 15 } }));
    renderPencilStrokes (picture, strokes, brush, 1.0f, &empty, 1.0f, false);
    EXPECT_FALSE (samePixels (picture, original));
}

TEST (PencilStrokeRendering, DabTableIndexTruncatesBeforeItWraps)
{
    struct Case { double angle; int index; };
    // The angle is turned into whole degrees, cut toward zero, then wrapped into 0 to 359. -0.02
    // is -1.15 degrees, cut to -1 and wrapped to 359, while -0.01 is -0.57 and is cut to 0. NaN
    // and values too large for an integer give 0.
    const Case cases[] = { { -0.02, 359 }, { -0.01, 0 }, { juce::MathConstants<double>::twoPi + 0.01, 0 },
                           { juce::MathConstants<double>::pi, 180 }, { std::nan (""), 0 }, { 1.0e300, 0 } };
    for (auto& k : cases)
        EXPECT_EQ (dabTableIndex (k.angle), k.index) << k.angle;
}

TEST (PencilStrokeRendering, WetBrushNeedsSixPointsAndLaysOneDabAPoint)
{
    SxBrush brush (3.0f, 0.0f, 1.0f);
    const auto white = clearPicture (140, 20, 0xffffffffu);
    juce::Array<SxStroke> strokes;
    auto picture = clearPicture (140, 20, 0xffffffffu);
    // Five points are one too few: nothing is drawn, yet the stroke is still taken out of the
    // array.
    strokes.add (strokeThrough ({ { 10.5f, 10 }, { 30.5f, 10 }, { 50.5f, 10 }, { 70.5f, 10 }, { 90.5f, 10 } }, 0x000000ffu));
    renderWetBrushStrokes (picture, strokes, brush, 1.0f, 3, false, 0.0f);
    EXPECT_TRUE (strokes.isEmpty());
    EXPECT_TRUE (samePixels (picture, white));

    strokes.add (strokeThrough ({ { 10.5f, 10 }, { 30.5f, 10 }, { 50.5f, 10 }, { 70.5f, 10 }, { 90.5f, 10 }, { 110.5f, 10 } },
                                0x000000ffu));
    renderWetBrushStrokes (picture, strokes, brush, 1.0f, 3, false, 0.0f);
    // Byte 1 is a colour byte, 255 on white, and it drops wherever black was laid. The loop starts
    // at 0 because this renderer also stamps the first point, unlike renderPencilStrokes.
    for (int k = 0; k < 6; ++k)
        EXPECT_LT (picture.getLine (10)[4 * (10 + 20 * k) + 1], 255) << k;
    EXPECT_EQ (picture.getLine (10)[4 * 20 + 1], 255); // between the dabs

    // No generator is passed, so a second run on a fresh picture must give the same bytes by
    // itself.
    auto again = clearPicture (140, 20, 0xffffffffu);
    strokes.add (strokeThrough ({ { 10.5f, 10 }, { 30.5f, 10 }, { 50.5f, 10 }, { 70.5f, 10 }, { 90.5f, 10 }, { 110.5f, 10 } },
                                0x000000ffu));
    renderWetBrushStrokes (again, strokes, brush, 1.0f, 3, false, 0.0f);
    EXPECT_TRUE (samePixels (again, picture));
}

TEST (PencilStrokeRendering, TinyPicturesAndOddPointsDoNotCrash)
{
    SxPencilBrush brush (9.0f);
    for (auto size : { juce::Point<int> (0, 0), { 1, 1 }, { 1, 30 }, { 30, 1 } })
    {
        auto picture = clearPicture (size.x, size.y);
        for (int renderer = 0; renderer < 3; ++renderer)
        {
            juce::Array<SxStroke> strokes;
            // Seven points take the stroke past the wet brush's minimum of six. NaN and 1e20 do
            // not fit an int, and converting them unchecked is undefined in C++, so the renderers
            // have to deal with them before they compute pixel positions.
            strokes.add (strokeThrough ({ { 0, 0 }, { 1, 1 }, { std::nanf (""), 3 }, { 1.0e20f, -1.0e20f }, { 2, 5 }, { 0, 9 }, { 0, 12 } }));
            if (renderer == 0)
                renderPencilStrokes (picture, strokes, brush, 0.5f, nullptr, 1.0f, true);
            else if (renderer == 1)
                renderRotatedDabStrokes (picture, strokes, brush, true);
            else
                renderWetBrushStrokes (picture, strokes, brush, 1.0f, 1, true, 0.5f);
            EXPECT_TRUE (strokes.isEmpty());
        }
    }
}

namespace
{
/** Random colours with every kind of alpha (clear, solid, in between), so both
    the solid-dab and the mixing branches of the blend run. */
SxImageRgbaBytes randomPicture (int w, int h, int seed)
{
    SxImageRgbaBytes picture (w, h);
    juce::Random random (seed);
    for (int y = 0; y < h; ++y)
    {
        auto* row = picture.getLine (y);
        for (int x = 0; x < w; ++x)
        {
            const int kind = random.nextInt (4);
            // Kinds 2 and 3 both take a random alpha, so about half the pixels are in between. The
            // extra draw happens only for them, so a change here shifts all later values and with
            // them the pinned hashes.
            row[4 * x] = (juce::uint8) (kind == 0 ? 0 : kind == 1 ? 255 : random.nextInt (256));
            for (int c = 1; c < 4; ++c)
                row[4 * x + c] = (juce::uint8) random.nextInt (256);
        }
    }
    return picture;
}

// An FNV-1a hash over the pixel bytes, row by row; the unsigned product wraps modulo 2^64 by
// design. Rows are read through getLine for 4 x width bytes, so padding after a row would not
// count.
juce::uint64 pictureHash (const SxImageRgbaBytes& picture)
{
    juce::uint64 h = 0xcbf29ce484222325ull;
    for (int y = 0; y < picture.height; ++y)
        for (int i = 0; i < 4 * picture.width; ++i)
            h = (h ^ picture.getLine (y)[i]) * 0x100000001b3ull;
    return h;
}

/** Strokes across and beyond the picture's edges, of colours with alpha 255, 200,
    3 and 0 and opacities above and below 1. */
juce::Array<SxStroke> scatteredStrokes (int w, int h, int seed)
{
    juce::Random random (seed);
    const juce::uint32 colours[] = { 0x3060a0ffu, 0xc02010c8u, 0x10f08003u, 0x80808000u };
    const float opacities[] = { 1.0f, 0.55f, 0.03f, 1.6f };
    juce::Array<SxStroke> strokes;
    for (int i = 0; i < 40; ++i)
    {
        SxPointList line;
        // Coordinates run from -10 to 10 beyond the far edge, so strokes enter and leave the
        // picture. The braces fix the order of the draws, x before y, which a plain function call
        // would not.
        for (int k = 0; k < 4; ++k)
            line.add ({ random.nextFloat() * (float) (w + 20) - 10.0f, random.nextFloat() * (float) (h + 20) - 10.0f });
        // The colour changes with every stroke and the opacity with every fourth, so the first 16
        // strokes cover all 16 pairs.
        strokes.add (SxStroke (std::move (line), colours[i % 4], opacities[(i / 4) % 4]));
    }
    return strokes;
}
} // namespace

TEST (PencilStrokeRendering, StrokesGiveTheRecordedBytes)
{
    // Pinned so that faster blends keep every byte.
    const struct { float size; juce::uint64 hash; } cases[] = { { 4.0f, 4606921854671126738ull }, { 7.0f, 8453560474699778302ull }, { 25.0f, 1799638604857823612ull } };
    for (const auto& c : cases)
    {
        // Brush, picture, strokes and generator are made anew for each size, so one wrong hash
        // does not spoil the next.
        SxPencilBrush brush (c.size);
        auto picture = randomPicture (90, 70, 3);
        auto strokes = scatteredStrokes (90, 70, 11);
        juce::Random random (7);
        renderPencilStrokes (picture, strokes, brush, 0.0f, nullptr, 1.0f, true, &random);
        EXPECT_EQ (pictureHash (picture), c.hash) << c.size;
    }
}

TEST (PencilStrokeRendering, TableDabsGiveTheRecordedBytes)
{
    SxPencilBrush brush (6.0f);
    // The table is made from the same brush that goes into each stamp below, so the two have to be
    // changed together.
    const DabTable table (brush);
    auto picture = randomPicture (40, 30, 5);
    const juce::uint32 colours[] = { 0x3060a0ffu, 0xc02010c8u, 0x10f08003u };
    const float scales[] = { 1.0f, 0.4f, 2.5f, 0.01f };
    juce::Random random (9);
    // All 60 dabs go onto one picture, some of them centred up to 3 px outside it, so later ones
    // blend over earlier ones. Three colours and four scales pair up in 12 ways, each met five
    // times.
    for (int i = 0; i < 60; ++i)
        stampRotatedDab (picture, { random.nextFloat() * 46.0f - 3.0f, random.nextFloat() * 36.0f - 3.0f }, colours[i % 3], brush,
                         random.nextFloat() * 6.0f, scales[i % 4], &table);
    EXPECT_EQ (pictureHash (picture), 6399067806141422193ull);
}
