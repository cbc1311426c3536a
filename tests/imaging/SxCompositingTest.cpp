/*
 * Checks the compositing functions byte by byte on small generated pictures, against constants
 * worked out by hand or against plain scalar arithmetic written next to the checks. The composites
 * write into their first argument, so the tests clone the base picture first and compare the
 * result with the untouched one. A pixel is four bytes with alpha first and colours not multiplied
 * by alpha, which the scalar references rely on when they index a pixel's bytes. Two tests also
 * change settings outside the pictures, the vector width limit and the processor count, through
 * objects tied to a scope. Each test builds its own pictures, so their order does not matter.
 */
#include "ImagingTestHelpers.h"

#include "core/SxNumeric.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxVectorPaths.h"

#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

using namespace imagingtest;

namespace
{
// Narrows the quotient to a byte, so it is meant for arguments up to 255 * 255; a quotient above
// 255 would wrap.
juce::uint8 r255 (int x) { return (juce::uint8) sxDivide255Rounded (x); }

/** The double-precision over, written out plainly. */
juce::uint32 plainDoubleOver (juce::uint32 dWord, juce::uint32 sWord, int k)
{
    // Coverage 0 has to leave here: over an empty pixel the combined alpha below would be 0 and
    // its reciprocal infinite. From k = 1 on, that alpha is at least 1.
    if (k == 0)
        return dWord;
    // Both words are by-value copies, read here as bytes in memory order, so index 0 is alpha and
    // 1 to 3 are the colours. Nothing reaches the caller's pixels.
    auto* d = reinterpret_cast<juce::uint8*> (&dWord);
    const auto* s = reinterpret_cast<const juce::uint8*> (&sWord);
    // The combined alpha stays unrounded for the colour step. With d[0] = 128 and k = 100 it is
    // 127 * 100 / 255 + 128 = 177.8, stored as 177 because the cast truncates.
    const double a = (255 - d[0]) * k / 255.0 + d[0];
    juce::uint8 out[4] = { (juce::uint8) (int) a };
    // The destination's weight a - k equals d[0] * (1 - k / 255), 77.8 in the example above.
    // Colours are divided by the unrounded alpha and rounded with + 0.5, unlike the alpha: source
    // 200 over 0 gives 20000 / 177.8 + 0.5, stored as 112. Dividing by the stored 177 could move a
    // byte.
    for (int c = 1; c < 4; ++c)
        out[c] = (juce::uint8) (int) ((s[c] * k + d[c] * (a - k)) * (1.0 / a) + 0.5);
    // Copying the bytes back into a word keeps their memory order, so the result compares directly
    // with getPixel.
    juce::uint32 result;
    std::memcpy (&result, out, 4);
    return result;
}
} // namespace

// 255 * 255 and 128 * 255 divide without remainder, so they must come back as 255 and 128. 1 / 255
// lies far below a half and must round down to 0.
TEST (SxCompositing, RoundedDivisionExamples)
{
    EXPECT_EQ (r255 (255 * 255), 255);
    EXPECT_EQ (r255 (128 * 255), 128);
    EXPECT_EQ (r255 (1), 0);
}

TEST (SxCompositing, OpacityFullReplacesAndZeroLeavesUnchanged)
{
    const auto source = noiseImage (9, 7, 3);
    const auto base = noiseImage (9, 7, 4);

    auto full = base->clone();
    // The low byte of 0x332211ff is alpha 255, so at opacity 1 the coverage is full and all 63
    // pixels (9 * 7) must take the word exactly, whatever the noise beneath held.
    compositeOverWithOpacity (*full, *uniformImage (9, 7, 0x332211ffu), 1.0f);
    EXPECT_EQ (wordsOf (*full), std::vector<juce::uint32> (63, 0x332211ffu));

    auto none = base->clone();
    compositeOverWithOpacity (*none, *source, 0.0f);
    EXPECT_EQ (wordsOf (*none), wordsOf (*base));

    // 0.999 gives the opacity byte 254: an opaque source then covers by R255 (255 * 254) = 254.
    auto almost = imageOf (1, 1, { makeSxColour (255, 0, 0, 0) });
    // Coverage 254 leaves a share of 1 for the opaque black base, so the alpha is 255 and red is
    // (255 * 254 + 0 * 1) / 255 = 254.
    compositeOverWithOpacity (*almost, *imageOf (1, 1, { makeSxColour (255, 255, 255, 255) }), 0.999f);
    EXPECT_EQ (sxRed (almost->getPixel (0, 0)), 254);
}

TEST (SxCompositing, BlendThroughAFullMaskReplacesExactly)
{
    const auto base = noiseImage (16, 5, 8);
    auto source = noiseImage (16, 5, 9);
    // Coverage is the mask times the source's alpha, so a full mask replaces a pixel exactly only
    // where the source is opaque. The noise alphas have to be forced to 255 first.
    for (int i = 0; i < 80; ++i)
        source->pixels[i] |= 0xffu; // opaque
    SxImageAlphaByte fullMask (16, 5);
    // Fills the mask as one run of 16 * 5 = 80 bytes, which relies on its rows following each
    // other without padding.
    std::fill (fullMask.pixels, fullMask.pixels + 80, (juce::uint8) 255);

    auto target = base->clone();
    blendThroughMask (*target, *source, fullMask);
    EXPECT_EQ (wordsOf (*target), wordsOf (*source));

    auto unchanged = base->clone();
    // The inverse of mask value 255 is 0, so the same mask that replaced everything above must now
    // change nothing.
    compositeThroughInverseMask (*unchanged, *source, fullMask);
    EXPECT_EQ (wordsOf (*unchanged), wordsOf (*base));
}

TEST (SxCompositing, MaskCompositesFollowTheDoubleOverPixelForPixel)
{
    const auto base = noiseImage (33, 9, 1);
    const auto source = noiseImage (33, 9, 2);
    const auto mask = noiseMask (33, 9, 3);
    // Both results start from their own clone of the base, since each call blends into its target
    // and the second must not see the first one's output.
    auto through = base->clone(), inverse = base->clone();
    blendThroughMask (*through, *source, *mask);
    compositeThroughInverseMask (*inverse, *source, *mask);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 33; ++x)
        {
            // Coverage is mask times source alpha over 255 in integers, rounded down: m = 128 and
            // a = 200 give 25600 / 255 = 100, and the inverse gives 127 * 200 / 255 = 99. The two
            // coverages therefore need not add up to the source's alpha.
            const int m = mask->getLine (y)[x], a = sxAlpha (source->getPixel (x, y));
            ASSERT_EQ (through->getPixel (x, y), plainDoubleOver (base->getPixel (x, y), source->getPixel (x, y), m * a / 255));
            ASSERT_EQ (inverse->getPixel (x, y), plainDoubleOver (base->getPixel (x, y), source->getPixel (x, y), (255 - m) * a / 255));
        }
}

TEST (SxCompositing, SizeMismatchesDoNothing)
{
    // Each call below gets exactly one operand of the wrong size, one column or one row short,
    // while the others fit. The single comparison at the end serves them all, so a failure does
    // not tell which call wrote to the target.
    const auto base = noiseImage (6, 6);
    const auto wrongImage = noiseImage (5, 6);
    const auto wrongMask = noiseMask (6, 5);
    const auto goodMask = noiseMask (6, 6);
    auto target = base->clone();
    compositeOver (*target, *wrongImage);
    compositeOverWithOpacity (*target, *wrongImage, 0.5f);
    blendThroughMask (*target, *base, *wrongMask);
    blendThroughMask (*target, *wrongImage, *goodMask);
    restoreSourceThroughMask (*target, *base, *wrongMask);
    restoreSourceThroughMask (*target, *wrongImage, *goodMask);
    compositeThroughInverseMask (*target, *wrongImage, *goodMask);
    fillColourThroughMask (*target, 0xffffffffu, *wrongMask);
    multiplyAlpha (*target, *wrongMask);
    multiplyAlphaByImage (*target, *wrongImage);
    mixWith (*target, *wrongImage, 0.5f);
    EXPECT_EQ (wordsOf (*target), wordsOf (*base));
}

TEST (SxCompositing, EveryRegionFormOfTheWholeImageRunsClean)
{
    const auto source = noiseImage (5, 4, 11);
    const auto mask = noiseMask (5, 4, 12);
    std::vector<std::vector<juce::uint32>> results;
    for (const auto* region : wholeImageRegions())
    {
        // The target is made afresh from the same seed for each region, so differences between
        // results can come only from the region form. The calls then build on each other, and a
        // difference in an early one carries on into the stored words.
        auto target = noiseImage (5, 4, 13);
        compositeOver (*target, *source, region);
        compositeOverWithOpacity (*target, *source, 0.7f, region);
        blendThroughMask (*target, *source, *mask, region);
        compositeThroughInverseMask (*target, *source, *mask, region);
        restoreSourceThroughMask (*target, *source, *mask, region);
        compositeThroughMaskWithOpacity (*target, *source, *mask, 0.4f, region);
        fillColourThroughMask (*target, 0x80402010u, *mask, region);
        // The offset (2, -1) pushes the mask partly off the picture, so this call has to clip the
        // mask's own position as well as the region.
        fillColourThroughMaskAt (*target, 0x80402010u, *mask, 2, -1, region);
        multiplyAlphaByImage (*target, *source, region);
        fadeAlpha (*target, 0.1f, region);
        results.push_back (wordsOf (*target));

        auto alpha = noiseMask (5, 4, 14);
        multiplyBy (*alpha, *mask, region);
    }
    // Indexing up to 2 requires wholeImageRegions to supply at least three forms.
    EXPECT_EQ (results[0], results[1]);
    EXPECT_EQ (results[0], results[2]);
}

TEST (SxCompositing, RegionsPartlyOutsideOnlyChangeWhatIsInside)
{
    auto target = uniformImage (4, 4, 0xffffffffu);
    // Alpha is the low byte of the word, so this picture has alpha 0 despite its name, and
    // multiplying by it clears the target's alpha.
    const auto half = uniformImage (4, 4, 0x80000000u);
    // The values are left, top, right and bottom, with the last row and column included. Clipped
    // to the 4 x 4 picture this leaves columns 2 to 3 and rows 0 to 1, as the condition below
    // expects.
    const SxRectF region (2, -5, 40, 1);
    multiplyAlphaByImage (*target, *half, &region);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ (sxAlpha (target->getPixel (x, y)), (x >= 2 && y <= 1) ? 0 : 255);
}

TEST (SxCompositing, ColourThroughMasksAndBehindTheImage)
{
    // One pixel for each way through: an empty one that must become the colour, an opaque one that
    // must stay, and a half-covered one that needs the arithmetic.
    auto image = imageOf (3, 1, { 0u, makeSxColour (255, 1, 2, 3), makeSxColour (128, 200, 100, 0) });
    composeOverColour (*image, 0xffffffffu);
    EXPECT_EQ (image->getPixel (0, 0), 0xffffffffu);
    EXPECT_EQ (image->getPixel (1, 0), makeSxColour (255, 1, 2, 3));
    // a = 128: f = R255 (127 * 255) = 127, A = 255, colour (200 * 128 + 255 * 127) / 255.
    EXPECT_EQ (image->getPixel (2, 0), makeSxColour (255, 227, 177, 127));

    // Only pixels 1 and 2 are set. Pixel 0 is expected to stay uncovered, so the checks rely on a
    // new mask starting at 0.
    SxImageAlphaByte mask (3, 1);
    mask.getLine (0)[1] = 255;
    mask.getLine (0)[2] = 100;
    auto filled = uniformImage (3, 1, makeSxColour (255, 0, 0, 0));
    fillColourThroughMask (*filled, makeSxColour (255, 250, 0, 0), mask);
    EXPECT_EQ (filled->getPixel (0, 0), makeSxColour (255, 0, 0, 0));
    EXPECT_EQ (filled->getPixel (1, 0), makeSxColour (255, 250, 0, 0));
    EXPECT_EQ (sxRed (filled->getPixel (2, 0)), 98); // coverage 100: (250 * 100 + 0) / 255

    // With the mask inverted, pixel 0 (mask 0) is fully covered and pixel 1 (mask 255) not at all,
    // the opposite of the fill above.
    auto inverse = uniformImage (3, 1, makeSxColour (255, 0, 0, 0));
    fillColourThroughInverseMask (*inverse, makeSxColour (255, 250, 0, 0), mask);
    EXPECT_EQ (inverse->getPixel (0, 0), makeSxColour (255, 250, 0, 0));
    EXPECT_EQ (inverse->getPixel (1, 0), makeSxColour (255, 0, 0, 0));
}

TEST (SxCompositing, AlphaAndMixing)
{
    // The steps run on one picture, each starting from the alpha the last one left: 200 fades to
    // 100, rises to 177, then is multiplied by 1 - (-3) = 4 to 708, which must stop at 255.
    auto image = imageOf (2, 1, { makeSxColour (200, 10, 20, 30), makeSxColour (100, 40, 50, 60) });
    fadeAlpha (*image, 0.5f);
    EXPECT_EQ (sxAlpha (image->getPixel (0, 0)), 100);
    raiseAlpha (*image, 0.5f);
    EXPECT_EQ (sxAlpha (image->getPixel (0, 0)), 177); // 100 * 0.5 + 127.5
    fadeAlpha (*image, -3.0f);                          // out of range: clamped, never wrapped
    EXPECT_EQ (sxAlpha (image->getPixel (0, 0)), 255);

    auto mixed = imageOf (1, 1, { makeSxColour (0, 100, 200, 255) });
    // All four bytes mix straight by the share, without weighting colour by alpha, and are rounded
    // down: alpha 255 * 0.25 = 63.75 gives 63, green 200 * 0.75 + 100 * 0.25 = 175. Red shows the
    // lack of weighting, as the target's 100 counts although its alpha is 0.
    mixWith (*mixed, *imageOf (1, 1, { makeSxColour (255, 0, 100, 55) }), 0.25f);
    EXPECT_EQ (mixed->getPixel (0, 0), makeSxColour (63, 75, 175, 205));
    mixTowardsColour (*mixed, makeSxColour (255, 255, 255, 255), 1.0f);
    EXPECT_EQ (mixed->getPixel (0, 0), 0xffffffffu);

    auto inverted = imageOf (1, 1, { makeSxColour (128, 0, 100, 255) });
    // Only the colours turn into 255 minus themselves; the alpha of 128 must stay.
    invertColours (*inverted);
    EXPECT_EQ (inverted->getPixel (0, 0), makeSxColour (128, 255, 155, 0));
}

TEST (SxCompositing, LinesAreClippedToTheImage)
{
    auto image = makeSxRef<SxImageRgbaBytes> (10, 8);
    // Both ends lie outside the ten columns. The whole of row 5 must still be drawn, and the loop
    // also checks that no other row is touched.
    drawLine (*image, { -10.0f, 5.0f }, { 20.0f, 5.0f }, 0xffffffffu);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ (image->getPixel (x, y), y == 5 ? 0xffffffffu : 0u);

    auto diagonal = makeSxRef<SxImageRgbaBytes> (4, 4);
    // 1e30 does not fit an int, so turning this end into a pixel index before clipping would be
    // undefined. The start is outside as well, and the part in between must still reach (0, 0).
    drawLine (*diagonal, { -2.0f, -2.0f }, { 1e30f, 1e30f }, 0xffu);
    EXPECT_EQ (diagonal->getPixel (0, 0), 0xffu);

    SxImageAlphaByte mask (6, 6);
    drawLine (mask, { 0.0f, 0.0f }, { 5.0f, 2.0f }, 9);
    // The line rises 0.4 rows per column, and the row is rounded down: 0, 0.4, 0.8, 1.2, 1.6 and
    // 2.0 give 0, 0, 0, 1, 1, 2. Rounding to nearest would already put column 2 in row 1.
    const int expectedY[6] = { 0, 0, 0, 1, 1, 2 };
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ (mask.getLine (expectedY[x])[x], 9) << x;

    SxImageAlphaByte thick (9, 9);
    drawThickLine (thick, { 0.0f, 4.0f }, { 8.0f, 4.0f }, 255, 3.0f);
    // The error walk widens the line to one side: the line's own row and its neighbour.
    int covered = 0;
    // Counts the covered rows in column 4, well away from the line's ends. The count does not fix
    // on which side the extra row lies.
    for (int y = 0; y < 9; ++y)
        covered += thick.getLine (y)[4] == 255 ? 1 : 0;
    EXPECT_EQ (thick.getLine (4)[4], 255);
    EXPECT_EQ (covered, 2);
    drawThickLine (thick, { -50.0f, -50.0f }, { 50.0f, 60.0f }, 7, 5.0f); // off the image: skipped, no crash
}

TEST (SxCompositing, CirclesAndFills)
{
    auto image = makeSxRef<SxImageRgbaBytes> (11, 11);
    // (5, 2) and (8, 5) lie exactly 3 from the centre, so the rim belongs to the disc. (8, 8) is
    // about 4.24 away and must stay empty, although it is inside the bounding square.
    fillCircle (*image, { 5.0f, 5.0f }, 3.0f, 0xffu);
    EXPECT_EQ (image->getPixel (5, 2), 0xffu);
    EXPECT_EQ (image->getPixel (8, 5), 0xffu);
    EXPECT_EQ (image->getPixel (5, 5), 0xffu);
    EXPECT_EQ (image->getPixel (8, 8), 0u);
    drawCircle (*image, { 0.0f, 0.0f }, 4.0f, 0x7fu); // partly outside: skipped pixels, no crash
    EXPECT_EQ (image->getPixel (4, 0), 0x7fu);

    // The rectangle runs past the right and bottom edges, so it must be cut to columns and rows 9
    // to 10; column 8 shows that its left edge is kept.
    fillRect (*image, { 9, 9, 30, 30 }, 0x11u);
    EXPECT_EQ (image->getPixel (10, 10), 0x11u);
    EXPECT_EQ (image->getPixel (8, 10), 0u);
    fillRect (*image, { 20, 20, 30, 30 }, 0x22u); // wholly outside: nothing
    EXPECT_EQ (image->getPixel (10, 10), 0x11u);
}

TEST (SxCompositing, ShapedRectanglesAreDrawnByTheFramework)
{
    auto image = makeSxRef<SxImageRgbaBytes> (10, 10);
    drawShapedRectangle (*image, { 2, 2, 7, 7 }, makeSxColour (255, 200, 0, 0), makeSxColour (255, 0, 0, 200), 0.0f, 1.0f);
    // Exact colours are expected both inside and in the first column of the rectangle, so the edge
    // must fall on whole pixels with no blended values.
    EXPECT_EQ (image->getPixel (4, 4), makeSxColour (255, 200, 0, 0));
    EXPECT_EQ (image->getPixel (2, 4), makeSxColour (255, 0, 0, 200));
    EXPECT_EQ (image->getPixel (0, 0), 0u);

    SxImageAlphaByte mask (10, 10);
    drawShapedRectangle (mask, { 2, 2, 7, 7 }, 90, 30, 0.0f, 1.0f);
    EXPECT_EQ (mask.getLine (4)[4], 90);
    EXPECT_EQ (mask.getLine (4)[2], 30);
    EXPECT_EQ (mask.getLine (0)[0], 0);
}

TEST (SxCompositing, OverWithOpacityMatchesThePlainDivisionForEveryAlphaPair)
{
    // The loop takes each reciprocal from a table; the plain rule divides per pixel.
    const auto plain = [] (juce::uint8* d, const juce::uint8* s, int opacity)
    {
        // Coverage is rounded here, not cut down as in the mask composites. Returning at 0 also
        // keeps the reciprocal below finite when the destination is empty too.
        const int k = sxDivide255Rounded (s[0] * opacity);
        if (k == 0)
            return;
        // Only source alpha 255 at opacity 255 gives 255, since 255 * 254 already rounds to 254.
        // Copying all four bytes therefore stores the right alpha too.
        if (k == 255)
        {
            std::copy (s, s + 4, d);
            return;
        }
        // The destination's share is rounded to a whole number before it is added: k = 100 over
        // alpha 128 gives 155 * 128 / 255 = 77.8, so 78 and a new alpha of 178. plainDoubleOver
        // would store 177, so the two rules cannot stand in for each other.
        const int behind = sxDivide255Rounded ((255 - k) * d[0]);
        const int newAlpha = k + behind;
        // The reciprocal is worked out in double, then narrowed to float, and the product below is
        // cut down without + 0.5. A different precision or order of rounding can move a colour
        // byte by one where the quotient is close to a whole number.
        const float reciprocal = (float) (1.0 / (double) newAlpha);
        d[0] = (juce::uint8) newAlpha;
        for (int c = 1; c < 4; ++c)
            d[c] = (juce::uint8) (int) ((float) (s[c] * k + d[c] * behind) * reciprocal);
    };

    // Every source alpha against every destination alpha, colours varying along the rows;
    // three rows per band would split the 256 rows over several threads.
    SxImageRgbaBytes image (256, 256), source (256, 256);
    // The column is the destination's alpha and the row the source's, so each of the 65536 pairs
    // occurs once. The colour products wrap in the byte casts, which merely varies the values.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            image.getLineWords (y)[x] = makeSxColour ((juce::uint8) x, (juce::uint8) (y * 7), (juce::uint8) (x * 13 + y), 255);
            source.getLineWords (y)[x] = makeSxColour ((juce::uint8) y, (juce::uint8) (x * 5 + 3), 0, (juce::uint8) (y * 11 + x));
        }
    for (float opacity : { 1.0f, 0.8f, 0.33f })
    {
        auto expected = image.clone();
        // The opacity is cut down to a byte, so 0.33 (84.15) becomes 84. Of the three opacities
        // only 1.0 can reach full coverage and thus the plain copy.
        const int opacityByte = (int) (opacity * 255.0f);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                plain (expected->getLine (y) + 4 * x, source.getLine (y) + 4 * x, opacityByte);

        auto actual = image.clone();
        compositeOverWithOpacity (*actual, source, opacity);
        EXPECT_EQ (0, std::memcmp (actual->pixels, expected->pixels, (size_t) 256 * 256 * 4)) << opacity;
    }
}

TEST (SxCompositing, RowOverEqualsThePixelOverAtEveryVectorWidth)
{
    // Rows of every length up to a few vectors, over a colour and over a source row, with
    // coverage 0, 255 and random values, and destinations empty, opaque and in between.
    struct WidestAfterwards
    {
        // A failing ASSERT leaves the test at once, so the limit is lifted in a destructor;
        // otherwise later tests would run with a narrowed width.
        ~WidestAfterwards() { resetVectorWidthLimitForTesting(); }
    } restore;

    juce::Random random (17);
    // Out of four draws, the argument's number on average give 0 or 255 and the rest any byte.
    // This makes the extreme values, rare in even noise, turn up often enough to meet each other.
    const auto randomByte = [&] (int zeroOrFullInFour)
    {
        const int pick = random.nextInt (4);
        if (pick < zeroOrFullInFour)
            return (juce::uint8) (random.nextBool() ? 0 : 255);
        return (juce::uint8) random.nextInt (256);
    };

    for (auto width : { SxVectorWidth::baseline, SxVectorWidth::avx2, SxVectorWidth::avx512 })
    {
        setVectorWidthLimitForTesting (width);
        for (int count = 0; count < 40; ++count)
            for (int step : { 0, 4 })
                for (int round = 0; round < 60; ++round)
                {
                    // Each buffer holds one pixel more than count. The whole row is compared, so a
                    // write just past the end shows, and at count 0 the pointers still refer to
                    // real bytes.
                    std::vector<juce::uint8> row ((size_t) count * 4 + 4), source ((size_t) count * 4 + 4), coverage ((size_t) count + 1);
                    for (auto& b : row)
                        b = randomByte (2);
                    for (auto& b : source)
                        b = randomByte (round % 3 == 0 ? 3 : 1);
                    for (auto& b : coverage)
                        b = randomByte (2);
                    auto expected = row;
                    // Step 0 keeps reading the same source pixel, which is the single-colour case,
                    // while step 4 moves along a row. Coverage advances by one byte per pixel
                    // either way.
                    for (int i = 0; i < count; ++i)
                        blendPixelOver (expected.data() + 4 * i, source.data() + step * i, coverage[(size_t) i]);
                    blendRowOver (row.data(), source.data(), step, coverage.data(), count);
                    ASSERT_EQ (row, expected) << "count " << count << " step " << step << " width " << (int) width;
                }
    }
}

// The mix runs sixteen bytes at a time: every pair of bytes, with shares inside and
// outside 0..1 and not numbers at all, gives the plain per-byte expression's byte.
TEST (SxCompositing, MixGivesThePlainPerByteBytesForEveryBytePair)
{
    SxImageRgbaBytes source (256, 67), original (256, 67);
    for (int y = 0; y < 67; ++y)
        for (int x = 0; x < 256 * 4; ++x)
        {
            // The 67 rows hold 68608 bytes, so the index starts again at 0 in row 64.
            const int pair = (y * 1024 + x) % 65536;
            source.getLine (y)[x] = (juce::uint8) (pair & 255);
            original.getLine (y)[x] = (juce::uint8) ((pair >> 8) ^ (y * 7));
        }

    for (const float t : { 0.0f, 0.25f, 0.5f, 0.6f, 0.999f, 1.0f, -0.3f, 1.7f, 1.0e30f, -1.0e30f,
                           std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
        for (int cpus : { 1, 2, 4 })
        {
            ScopedCpuCount scope (cpus);
            // The mix works in place, so each share and processor count starts from a fresh copy
            // of the original.
            SxImageRgbaBytes mixed (original);
            mixWith (mixed, source, t);
            const float keep = 1.0f - t;
            for (int y = 0; y < 67; ++y)
                for (int x = 0; x < 256 * 4; ++x)
                {
                    // With an infinite or NaN share the sum is not a number, and sxTruncateToByte
                    // decides the byte. The check asks only that the mix agrees with it, without
                    // naming a value.
                    const auto expected = sxTruncateToByte ((float) source.getLine (y)[x] * t + (float) original.getLine (y)[x] * keep);
                    ASSERT_EQ (mixed.getLine (y)[x], expected) << "t " << t << " at " << x << ", " << y << " on " << cpus;
                }
        }
}

// The alpha fade takes each alpha from a table of the 256 made with the per-pixel expression.
TEST (SxCompositing, FadeAlphaGivesThePlainPerPixelBytesForEveryAlpha)
{
    SxImageRgbaBytes source (256, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 256; ++x)
            source.setPixel (makeSxColour ((juce::uint8) x, (juce::uint8) (x * 3), (juce::uint8) y, 200), x, y);

    for (const float amount : { 0.0f, 0.1f, 0.5f, 0.45f * 0.13f, 1.0f, -3.0f, 2.5f, std::numeric_limits<float>::quiet_NaN() })
    {
        SxImageRgbaBytes faded (source);
        fadeAlpha (faded, amount);
        // Amounts outside 0 to 1 give factors outside it too: -3 gives 4, which takes alphas from
        // 64 up past 255, and 2.5 gives -1.5, which makes the products negative.
        const float keep = 1.0f - amount;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 256; ++x)
            {
                const auto* before = source.getLine (y) + 4 * x;
                const auto* after = faded.getLine (y) + 4 * x;
                ASSERT_EQ (after[0], sxTruncateToByte ((float) before[0] * keep)) << "amount " << amount << " alpha " << x;
                // The colours must come through unchanged, since only alpha is scaled and the
                // colour bytes are not premultiplied.
                ASSERT_EQ (std::memcmp (after + 1, before + 1, 3), 0);
            }
    }
}

TEST (SxCompositing, TheInverseMaskMixGivesTheOversBytesOnOpaquePixelsAndKeepsAnEqualAlpha)
{
    const auto mask = noiseMask (37, 11, 5);
    for (int y = 0; y < 11; ++y)
        mask->getLine (y)[y] = (juce::uint8) (y % 2 == 0 ? 0 : 255); // both short ways among the rest

    // Opaque: the over's bytes, to the byte.
    auto opaqueBase = noiseImage (37, 11, 6), opaqueSource = noiseImage (37, 11, 7);
    for (auto* image : { opaqueBase.get(), opaqueSource.get() })
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 37; ++x)
                image->getLine (y)[4 * x] = 255;
    // With both pixels opaque the over's combined alpha is 255, so it reduces to a straight mix by
    // the mask. Only then can the two functions be held to the same bytes.
    auto mixed = opaqueBase->clone(), over = opaqueBase->clone();
    mixThroughInverseMask (*mixed, *opaqueSource, *mask);
    compositeThroughInverseMask (*over, *opaqueSource, *mask);
    EXPECT_EQ (bytesOf (*mixed), bytesOf (*over));

    // Both pixels of one alpha: the alpha stays, where the over raised it.
    for (const int alpha : { 1, 64, 128, 200, 254 })
    {
        // At alpha 128 on both sides and mask 0, the over would give 127 * 128 / 255 + 128 =
        // 191.75, stored as 191; the mix must stay at 128.
        auto base = noiseImage (37, 11, 8), source = noiseImage (37, 11, 9);
        for (auto* image : { base.get(), source.get() })
            for (int y = 0; y < 11; ++y)
                for (int x = 0; x < 37; ++x)
                    image->getLine (y)[4 * x] = (juce::uint8) alpha;
        mixThroughInverseMask (*base, *source, *mask);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 37; ++x)
                ASSERT_EQ (base->getLine (y)[4 * x], alpha) << x << ", " << y;
        // Mask 255 leaves the pixel, mask 0 gives the source's.
        EXPECT_EQ (base->getPixel (0, 0), source->getPixel (0, 0));
    }
}

TEST (SxCompositing, RestoringASourceGivesItBackWhereSelectedOutAndKeepsItsCoverage)
{
    // (mask, render pixel, source pixel) -> the pixel made.
    struct Case { int mask; juce::uint32 render, source, expected; };
    // Alpha mixes by the mask, and colour by mask times alpha. For mask 128, render alpha 50 and
    // source alpha 200 the weights are 127 * 50 = 6350 and 128 * 200 = 25600: alpha is 31950 / 255
    // = 125, and white over black gives 255 * 25600 / 31950 = 204.
    const Case cases[] = {
        // The source's own pixel, to the byte, whatever the render holds.
        { 255, makeSxColour (128, 0, 0, 0), makeSxColour (128, 255, 255, 255), makeSxColour (128, 255, 255, 255) },
        { 255, makeSxColour (255, 9, 8, 7), makeSxColour (0, 200, 100, 50), makeSxColour (0, 200, 100, 50) },
        { 255, makeSxColour (1, 9, 8, 7), makeSxColour (37, 200, 100, 50), makeSxColour (37, 200, 100, 50) },
        // Not selected at all: the render, never more opaque than the source.
        { 0, makeSxColour (128, 10, 20, 30), makeSxColour (128, 255, 255, 255), makeSxColour (128, 10, 20, 30) },
        { 0, makeSxColour (255, 10, 20, 30), makeSxColour (64, 255, 255, 255), makeSxColour (64, 10, 20, 30) },
        { 0, makeSxColour (40, 10, 20, 30), makeSxColour (200, 255, 255, 255), makeSxColour (40, 10, 20, 30) },
        // Partly: one alpha on both sides stays, colour mixed straight by the mask.
        { 128, makeSxColour (128, 0, 0, 0), makeSxColour (128, 255, 255, 255), makeSxColour (128, 128, 128, 128) },
        { 64, makeSxColour (7, 0, 100, 255), makeSxColour (7, 255, 0, 0), makeSxColour (7, 64, 75, 191) },
        // Coverage weights colour: the side with more gives more of its colour.
        { 128, makeSxColour (50, 0, 0, 0), makeSxColour (200, 255, 255, 255), makeSxColour (125, 204, 204, 204) },
        // Neither side has coverage: the colours mix by the mask alone.
        { 51, makeSxColour (0, 0, 0, 0), makeSxColour (0, 255, 255, 255), makeSxColour (0, 51, 51, 51) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mask " << c.mask << ", render " << std::hex << c.render << ", source " << c.source);
        auto image = imageOf (1, 1, { c.render });
        SxImageAlphaByte mask (1, 1);
        mask.pixels[0] = (juce::uint8) c.mask;
        restoreSourceThroughMask (*image, *imageOf (1, 1, { c.source }), mask);
        EXPECT_EQ (image->getPixel (0, 0), c.expected) << std::hex << image->getPixel (0, 0);
    }

    // Over noise: never more opaque than the source, its own bytes where the
    // mask is full, and a render of the source's alpha keeps that alpha.
    const auto source = noiseImage (41, 13, 21);
    const auto mask = noiseMask (41, 13, 22);
    // Plants a 255 and a 0 in each row, in columns y and y + 20, so both exact cases below are met
    // whatever the noise holds. The second column reaches 32 at most, inside the width of 41.
    for (int y = 0; y < 13; ++y)
        mask->getLine (y)[y] = 255, mask->getLine (y)[y + 20] = 0;
    auto render = noiseImage (41, 13, 23), sameAlpha = noiseImage (41, 13, 24);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 41; ++x)
            sameAlpha->getLine (y)[4 * x] = source->getLine (y)[4 * x];
    const auto before = render->clone();
    restoreSourceThroughMask (*render, *source, *mask);
    restoreSourceThroughMask (*sameAlpha, *source, *mask);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 41; ++x)
        {
            const int m = mask->getLine (y)[x], sa = source->getLine (y)[4 * x];
            ASSERT_LE (render->getLine (y)[4 * x], sa) << x << ", " << y;
            ASSERT_EQ (sameAlpha->getLine (y)[4 * x], sa) << x << ", " << y;
            if (m == 255)
                ASSERT_EQ (render->getPixel (x, y), source->getPixel (x, y)) << x << ", " << y;
            // Only the colours are compared where the mask is 0, because the render's alpha may
            // have been lowered to the source's there.
            if (m == 0)
                for (int c = 1; c < 4; ++c)
                    ASSERT_EQ (render->getLine (y)[4 * x + c], before->getLine (y)[4 * x + c]) << x << ", " << y;
        }
}

TEST (SxCompositing, LimitingAlphaKeepsTheLowerOfTheTwoInsideTheRegion)
{
    const auto source = noiseImage (13, 9, 10);
    auto image = noiseImage (13, 9, 11);
    const auto before = image->clone();
    const SxRectF region { 2.0f, 1.0f, 10.0f, 6.0f };
    limitAlphaTo (*image, *source, &region);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x)
        {
            // The region's right and bottom edges count as inside, so nine columns and six rows
            // are limited and the rest must keep their alpha.
            const bool inside = x >= 2 && x <= 10 && y >= 1 && y <= 6;
            const int a = before->getLine (y)[4 * x], s = source->getLine (y)[4 * x];
            EXPECT_EQ (image->getLine (y)[4 * x], inside ? std::min (a, s) : a) << x << ", " << y;
            for (int c = 1; c < 4; ++c)
                EXPECT_EQ (image->getLine (y)[4 * x + c], before->getLine (y)[4 * x + c]);
        }
    // An opaque source leaves every alpha as it was.
    auto again = before->clone();
    // Called without a region, the limit applies to the whole picture; with a source alpha of 255
    // the lower of the two is the picture's own.
    limitAlphaTo (*again, *uniformImage (13, 9, 0x102030ffu));
    EXPECT_EQ (bytesOf (*again), bytesOf (*before));
}
