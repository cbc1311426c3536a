/*
 * Checks how a placed and possibly turned rectangle is drawn into colour and 8-bit alpha images. A
 * target pixel is mapped back into the unit square, the source is sampled there, its alpha is
 * scaled by edge cover and opacity, and the result is blended with the target or united with its
 * coverage. The earlier tests fix results computed by hand on small images, covering regions,
 * clipping, frames and empty cases. The last one repeats the drawing with a plain loop and demands
 * identical pixels for several vector widths.
 */
#include "drawing/transform/SxTransform.h"

#include "core/SxPixelHelpers.h"
#include "imaging/SxImageGeometry.h"

#include "imaging/SxVectorPaths.h"

#include <gtest/gtest.h>

namespace
{
// Alpha is the first argument but sits in the lowest byte of the packed colour; the masks in the
// last test depend on that.
constexpr juce::uint32 opaqueRed = makeSxColour (255, 200, 10, 20);

// An upright transform. The size is the full extent, so the corners lie half of it on either side
// of the centre.
SxTransform square (SxPoint centre, SxPoint size) { return { centre, 0.0, size }; }

SxRef<SxImageRgbaBytes> rgba (int w, int h, juce::uint32 fill = 0)
{
    auto image = makeSxRef<SxImageRgbaBytes> (w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->setPixel (fill, x, y);
    return image;
}

int countNonZero (const SxImageAlphaByte& image)
{
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            n += image.getLine (y)[x] != 0;
    return n;
}

// Compares the whole packed value, so a pixel with colour but zero alpha would count too.
int countNonZero (const SxImageRgbaBytes& image)
{
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            n += image.getPixel (x, y) != 0;
    return n;
}
} // namespace

TEST (SxTransformDrawing, OnePixelSourceFillsTheQuadUpToTheFarEdges)
{
    auto source = rgba (1, 1, opaqueRed);
    auto target = rgba (30, 30);
    auto t = square ({ 15, 15 }, { 10, 10 }); // corners (10, 10) .. (20, 20)
    // Both modes must give the same picture: with a single source pixel, bilinear sampling has to
    // repeat it up to the edges and not fade towards transparent. The near edges belong to the
    // quad and the far ones do not, so 10 to 19 are filled and 20 stays empty.
    for (bool bilinear : { false, true })
    {
        target->clear();
        t.drawImage (*target, *source, nullptr, false, bilinear, 1.0f);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                EXPECT_EQ (target->getPixel (x, y), (x >= 10 && x < 20 && y >= 10 && y < 20) ? opaqueRed : 0u)
                    << x << "," << y << " bilinear " << bilinear;
    }

    // Without clearing, the half-opaque drawing would blend over the red left by the loop.
    target->clear();
    t.drawImage (*target, *source, nullptr, false, false, 0.5f);
    // 255 * 0.5 is 127.5 and is cut to 127. Opacity scales alpha only; the colour channels stay as
    // they are.
    EXPECT_EQ (target->getPixel (12, 12), makeSxColour (127, 200, 10, 20));
}

TEST (SxTransformDrawing, SourceIsMappedAcrossTheQuad)
{
    // A 2 x 2 source over a 10 x 10 quad: each source pixel covers a 5 x 5 block.
    auto source = rgba (2, 2);
    const juce::uint32 colours[] = { makeSxColour (255, 1, 0, 0), makeSxColour (255, 2, 0, 0),
                                     makeSxColour (255, 3, 0, 0), makeSxColour (255, 4, 0, 0) };
    for (int i = 0; i < 4; ++i)
        source->setPixel (colours[i], i % 2, i / 2);
    auto target = rgba (20, 20);
    // The quad spans 5 to 15. Pixel 5 gives u = 0 and source column 0; pixel 14 gives u = 0.9,
    // times 2 is 1.8, so column 1.
    auto t = square ({ 10, 10 }, { 10, 10 });
    t.drawImage (*target, *source, nullptr, false, false, 1.0f);
    EXPECT_EQ (target->getPixel (5, 5), colours[0]);
    EXPECT_EQ (target->getPixel (14, 5), colours[1]);
    EXPECT_EQ (target->getPixel (5, 14), colours[2]);
    EXPECT_EQ (target->getPixel (14, 14), colours[3]);
}

TEST (SxTransformDrawing, RegionLimitsTheDrawing)
{
    auto source = rgba (1, 1, opaqueRed);
    auto target = rgba (30, 30);
    auto t = square ({ 15, 15 }, { 20, 20 });
    // The rectangle is given by its edges, and the pixels at the right and bottom edges are
    // included: columns 12 to 14 and rows 12 to 13. The quad itself covers 5 to 25, so only the
    // region limits the count.
    const SxRectF region (12, 12, 14.5f, 13);
    t.drawImage (*target, *source, &region, false, false, 1.0f);
    EXPECT_EQ (countNonZero (*target), 3 * 2);
    EXPECT_EQ (target->getPixel (14, 13), opaqueRed);

    // A region beyond the target draws nothing (and reads and writes nothing outside it).
    target->clear();
    const SxRectF outside (100, 100, 200, 200);
    t.drawImage (*target, *source, &outside, false, false, 1.0f);
    EXPECT_EQ (countNonZero (*target), 0);
}

TEST (SxTransformDrawing, CoverageUnitesWithTheTarget)
{
    SxImageAlphaByte target (30, 30);
    auto t = square ({ 15.5f, 15.5f }, { 10, 10 }); // corners (10.5, 10.5) .. (20.5, 20.5)
    t.renderCoverage (target, nullptr, true);
    // The edge lies at 10.5, so pixel 10 has half cover: 255 * 0.5, cut to 127.
    EXPECT_EQ (target.getLine (15)[10], 127); // half a pixel outside the left edge
    EXPECT_EQ (target.getLine (15)[15], 255);
    // Drawn again without clearing, because coverage accumulates: 127 + (128 * 127) / 255 = 127 +
    // 63 = 190. Full coverage cannot rise any further.
    t.renderCoverage (target, nullptr, true);
    EXPECT_EQ (target.getLine (15)[10], 190);
    EXPECT_EQ (target.getLine (15)[15], 255);
}

TEST (SxTransformDrawing, AlphaImagesUniteAndTintColours)
{
    SxImageAlphaByte source (1, 1);
    source.getLine (0)[0] = 200;
    SxImageAlphaByte target (20, 20);
    target.getLine (5)[5] = 100;
    auto t = square ({ 10, 10 }, { 10, 10 });
    // The pixel that already holds 100 becomes 100 + 60 = 160, while an empty one simply takes the
    // sampled 100. Pixel 15 lies on the far edge and is not drawn.
    t.drawAlphaImage (target, source, nullptr, false, false, 0.5f); // 100 sampled
    EXPECT_EQ (target.getLine (5)[5], 100 + (155 * 100) / 255);
    EXPECT_EQ (target.getLine (6)[6], 100);
    EXPECT_EQ (target.getLine (15)[15], 0);

    auto rgbaTarget = rgba (20, 20);
    // Here the alpha image acts as a stencil for one colour: the two alphas are multiplied, 128 *
    // 200 / 255, rounded to 100.
    t.drawAlphaImageAsColour (*rgbaTarget, source, makeSxColour (128, 9, 8, 7), nullptr, false, true, 1.0f);
    EXPECT_EQ (sxAlpha (rgbaTarget->getPixel (7, 7)), sxDivide255Rounded (128 * 200));
}

TEST (SxTransformDrawing, ClippedDrawingNeedsBothTransforms)
{
    auto source = rgba (1, 1, opaqueRed);
    auto target = rgba (30, 30);
    auto clip = square ({ 10, 10 }, { 10, 10 });   // 5 .. 15
    auto image = square ({ 15, 15 }, { 10, 10 });  // 10 .. 20
    // The image transform is handed over with its corners already computed; the test takes no such
    // step for the transform the call is made on.
    image.updateCorners();
    clip.drawImageClipped (*target, *source, image, nullptr, false);
    // The overlap runs from 10 to 14 in both directions, 5 x 5 pixels. Pixel (15, 15) lies inside
    // the image but on the far edge of the clip, so it stays empty.
    EXPECT_EQ (countNonZero (*target), 25);
    EXPECT_EQ (target->getPixel (10, 10), opaqueRed);
    EXPECT_EQ (target->getPixel (15, 15), 0u);
}

TEST (SxTransformDrawing, FrameBand)
{
    SxImageAlphaByte target (240, 140);
    auto t = square ({ 120, 70 }, { 200, 100 }); // corners (20, 20) .. (220, 120), band 16
    t.renderFrame (target, 1.0f, nullptr);
    // Row 70 is halfway down, far from the top and bottom bands, so only the left band shows up in
    // its first pixels. Column 120 does the same for the top band further down.
    const auto* row = target.getLine (70);
    EXPECT_EQ (row[20], 255);
    EXPECT_EQ (row[35], 255);  // 15 pixels in
    EXPECT_EQ (row[36], 255);  // exactly at the band: the anti-aliased edge starts at full
    EXPECT_EQ (row[37], 0);    // one pixel past the band
    EXPECT_EQ (row[120], 0);
    EXPECT_EQ (target.getLine (35)[120], 255);
    EXPECT_EQ (target.getLine (37)[120], 0);
    EXPECT_EQ (row[10], 0);    // outside the quad

    // The test does not clear the target, so a count of zero means that this call removed the
    // earlier band as well as drawing none. Unlike the coverage and alpha drawing, a frame
    // replaces what was there.
    t.renderFrame (target, 0.05f, nullptr);
    EXPECT_EQ (countNonZero (target), 0);
}

TEST (SxTransformDrawing, NothingOutsideTheTargetOrWithoutSize)
{
    auto source = rgba (4, 4, opaqueRed);
    SxImageAlphaByte alphaSource (4, 4);
    alphaSource.getLine (1)[1] = 255;

    // The first two quads lie wholly outside the 40 x 40 target, at -125 to -75 and at 275 to 325
    // across. The others are inside it but have no width or no height, so there is no unit square
    // to map into.
    for (auto t : { square ({ -100, -100 }, { 50, 50 }), square ({ 300, 20 }, { 50, 50 }),
                    square ({ 20, 20 }, { 0, 10 }), square ({ 20, 20 }, { 10, 0 }) })
    {
        auto target = rgba (40, 40);
        SxImageAlphaByte alphaTarget (40, 40);
        t.drawImage (*target, *source, nullptr, true, true, 1.0f);
        // The same transform serves as clip and image, so neither can hide a stray pixel drawn by
        // the other.
        t.drawImageClipped (*target, *source, t, nullptr, true);
        t.drawAlphaImageAsColour (*target, alphaSource, opaqueRed, nullptr, true, true, 1.0f);
        t.drawAlphaImage (alphaTarget, alphaSource, nullptr, true, true, 1.0f);
        t.renderCoverage (alphaTarget, nullptr, true);
        EXPECT_EQ (countNonZero (*target), 0);
        EXPECT_EQ (countNonZero (alphaTarget), 0);

        // A frame off the target leaves the target alone too.
        SxImageAlphaByte framed (40, 40);
        // A marker value: a call that cleared the target before noticing there is nothing to frame
        // would wipe it out.
        framed.getLine (0)[0] = 9;
        t.renderFrame (framed, 1.0f, nullptr);
        EXPECT_EQ (framed.getLine (0)[0], 9);
    }
}

TEST (SxTransformDrawing, LargerThanTheTargetWalksEveryPixel)
{
    auto source = rgba (1, 1, opaqueRed);
    auto target = rgba (16, 12);
    // The target's corners are 10 pixels from the centre, sqrt(64 + 36), well within the quad's
    // half side of 50, so the target is covered at any angle.
    auto t = square ({ 8, 6 }, { 100, 100 });
    t.orientation = 0.4;
    t.drawImage (*target, *source, nullptr, false, false, 1.0f);
    EXPECT_EQ (countNonZero (*target), 16 * 12);

    // These two calls carry no expectation; they only have to return.
    SxRef<SxImageRgbaBytes> empty = makeSxRef<SxImageRgbaBytes>();
    t.drawImage (*empty, *source, nullptr, false, false, 1.0f); // no pixels: nothing to walk
    t.drawImage (*target, *empty, nullptr, false, true, 1.0f);  // an empty source reads transparent
}

// The drawing walks sample inline; they must give exactly what the plain
// per-pixel rule (mapToUnit, samplePixel / sample, blend or unite) gives.
TEST (SxTransformDrawing, WalksMatchThePlainRulePixelForPixel)
{
    // A small generator with a fixed start, so the pictures are the same in each run. Unsigned
    // overflow wraps by definition.
    std::uint32_t state = 35;
    auto next = [&state] { state = state * 1664525u + 1013904223u; return state; };
    // Partly transparent colours, and opaque ones, which whole blocks copy.
    auto source = rgba (37, 23), opaqueSource = rgba (37, 23);
    SxImageAlphaByte alphaSource (37, 23);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
        {
            const auto colour = next();
            // Alpha is the low byte. Every third column is forced opaque, so this source mixes
            // opaque and partly transparent pixels within a row.
            source->setPixel (colour | (x % 3 == 0 ? 0xffu : 0u), x, y);
            opaqueSource->setPixel (colour | 0xffu, x, y);
            // The top byte is used because the low bits of such a generator repeat after short
            // periods.
            alphaSource.getLine (y)[x] = (juce::uint8) (next() >> 24);
        }

    // Every vector width the processor offers (the wider loops are chosen at run time).
    struct WidestAfterwards
    {
        // Being a destructor, this also runs when an ASSERT below leaves the test early; otherwise
        // the width limit would stay set for the tests that follow.
        ~WidestAfterwards() { resetVectorWidthLimitForTesting(); }
    } restore;
    for (const auto width : { SxVectorWidth::baseline, SxVectorWidth::avx2, SxVectorWidth::avx512 })
    for (int variant = 0; variant < 32; ++variant)
    {
        setVectorWidthLimitForTesting (width);
        // The variant is a set of bits: 1 soft edges, 2 bilinear, 4 reduced opacity, 8 opaque
        // source, 16 always turned. Variant 13, for example, is soft, nearest pixel, opacity 0.6,
        // opaque and upright.
        const bool soft = (variant & 1) != 0, bilinear = (variant & 2) != 0;
        const float opacity = (variant & 4) != 0 ? 0.6f : 1.0f;
        const auto& colours = (variant & 8) != 0 ? *opaqueSource : *source;
        // The upright ones have no perspective terms, which the walks skip; turned
        // opaque ones mix whole copied blocks with blended edge pixels.
        const bool upright = (variant & 24) == 8;
        // The fractional centre and size keep the edges off pixel borders, and the turned variants
        // each get their own angle.
        SxTransform t ({ 31.3f, 24.7f }, upright ? 0.0 : 0.3 + variant * 0.7, { 41.5f, 27.25f });
        // Must come before the terms are read below and before the reference loop maps points with
        // them.
        t.updateCorners();
        if (upright)
        {
            ASSERT_TRUE (t.kxy == 0.0f && t.ky == 0.0f);
        }

        // Both targets start with the same partly transparent colour, so blending has something to
        // mix with and skipped pixels still compare equal.
        auto drawn = rgba (64, 48, makeSxColour (200, 10, 20, 30));
        auto expected = rgba (64, 48, makeSxColour (200, 10, 20, 30));
        SxImageAlphaByte drawnAlpha (64, 48), expectedAlpha (64, 48);
        for (int y = 0; y < 48; ++y) // coverage already there, so the union has work to do
            for (int x = 0; x < 64; ++x)
                drawnAlpha.getLine (y)[x] = expectedAlpha.getLine (y)[x] = (juce::uint8) (x * 7 + y * 13);
        t.drawImage (*drawn, colours, nullptr, soft, bilinear, opacity);
        t.drawAlphaImage (drawnAlpha, alphaSource, nullptr, soft, bilinear, opacity);

        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
            {
                float u = (float) x, v = (float) y;
                t.mapToUnit (u, v);
                // Written as a negated "inside" test, so NaN would be skipped as well. The range
                // is half open, which leaves out the far edges.
                if (! (u >= 0 && u < 1 && v >= 0 && v < 1))
                    continue;
                const float cover = soft ? t.coverageAt ((float) x, (float) y, true) : 1.0f;
                // The value is cut to an integer after each step, and that order affects the
                // result: 7 at cover 0.5 becomes 3, then 1 at opacity 0.6, whereas one combined
                // product of 2.1 would give 2.
                auto shape = [&] (int a)
                {
                    if (soft)
                        a = (int) ((float) a * cover);
                    if (opacity != 1.0f)
                        a = (int) ((float) a * opacity);
                    return a;
                };

                // 37 and 23 are the source's width and height.
                const float sx = u * 37.0f, sy = v * 23.0f;
                const auto colour = bilinear ? samplePixel (colours, sx, sy, 1) : colours.getPixel ((int) sx, (int) sy);
                // Keeps the three colour bytes and replaces only the alpha; the target address
                // advances four bytes per pixel.
                blendPixel (expected->getLine (y) + 4 * x, (colour & 0xffffff00u) | (juce::uint32) shape (sxAlpha (colour)));

                juce::uint8 sampled = 0;
                // The nearest read is limited to column 36 and row 22, because u just below 1
                // times 37 can round up to 37.0, one past the last column.
                if (bilinear)
                    alphaSource.sample (sampled, sx, sy, 1);
                else
                    sampled = alphaSource.getLine (std::min ((int) sy, 22))[std::min ((int) sx, 36)];
                // The sum stays within a byte: the part added is at most 255 - d.
                auto& d = expectedAlpha.getLine (y)[x];
                d = (juce::uint8) (d + ((255 - d) * shape (sampled)) / 255);
            }

        // Compares the whole target and not just the quad, so a stray write outside it is found
        // too.
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
            {
                ASSERT_EQ (drawn->getPixel (x, y), expected->getPixel (x, y)) << x << "," << y << " variant " << variant;
                ASSERT_EQ (drawnAlpha.getLine (y)[x], expectedAlpha.getLine (y)[x]) << x << "," << y << " variant " << variant
                                                                                      << " width " << (int) width;
            }
    }
}
