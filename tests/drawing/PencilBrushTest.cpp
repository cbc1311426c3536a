/*
 * Checks the dab that SxPencilBrush builds and the table-driven blending of one pixel by a
 * coverage value. Pixels are four bytes with alpha first, and the tables are read as [first * 256
 * + second]. The tests build on each other: table entries are pinned first, then the blend's
 * special cases are compared with those entries, and at last a sweep compares the blend with the
 * same formula in floating point.
 */
#include "drawing/pencil/SxCoverageCompositing.h"
#include "drawing/pencil/SxPencilBrush.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

// The size is cut to a whole number, 6.7 to 6, while negative and NaN sizes become 0 and huge ones
// stop at the maximum. The dab's side is at least 1, so a diameter of 0 still has a pixel to read.
TEST (SxPencilBrush, SizeBecomesAWholeDiameterAndTheDabFadesByTheFourthPower)
{
    struct Case { float size; float diameter; int side; };
    const Case cases[] = {
        { 6.7f, 6.0f, 6 },
        { 0.3f, 0.0f, 1 },
        { -4.0f, 0.0f, 1 },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f, 1 },
        { 1.0e30f, SxBrush::maximumDiameter, (int) SxBrush::maximumDiameter },
    };
    for (auto& k : cases)
    {
        SxPencilBrush brush (k.size);
        EXPECT_EQ (brush.getDiameter(), k.diameter) << k.size;
        // Only small dabs are built here; the largest size is checked by its diameter alone.
        if (k.side < 100)
        {
            const auto& dab = brush.getDab();
            EXPECT_EQ (dab.width, k.side) << k.size;
            EXPECT_EQ (dab.height, k.side) << k.size;
        }
    }

    SxPencilBrush twenty (20.0f);
    const auto& dab = twenty.getDab();
    ASSERT_EQ (dab.width, 20);
    EXPECT_EQ (dab.getLine (10)[10], 255); // the centre
    // 0.0625 x 255 is 15.94, so the 15 also shows that the fraction is cut off and not rounded.
    EXPECT_EQ (dab.getLine (10)[15], 15);  // half the radius: 0.5^4 of 255
    EXPECT_EQ (dab.getLine (10)[0], 0);    // the rim
    EXPECT_EQ (dab.getLine (0)[0], 0);
    // The one pixel of a zero-diameter dab is 0, so such a brush leaves no mark.
    EXPECT_EQ (SxPencilBrush (0.3f).getDab().pixels[0], 0);
}

namespace
{
const CompositeTables& t()
{
    return getCompositeTables();
}
} // namespace

TEST (CoverageCompositing, TableEdgeValues)
{
    EXPECT_EQ (t().quotient[0], 0);
    // The second index is the divisor. 200 / 0 is stored as 0, so a lookup with a zero divisor
    // still gives a defined value.
    EXPECT_EQ (t().quotient[200 * 256], 0);
    for (int j = 0; j < 256; ++j)
    {
        // The union of two alphas is a + b - a * b / 255: a full one stays full, and a zero one
        // leaves the other unchanged.
        EXPECT_EQ (t().alphaUnion[255 * 256 + j], 255);
        EXPECT_EQ (t().alphaUnion[j * 256], j);
        EXPECT_EQ (t().product[255 * 256 + j], j);
        EXPECT_EQ (t().product[j], 0);
    }
    EXPECT_EQ (t().product[128 * 256 + 128], 64);      // 64.25
    EXPECT_EQ (t().quotient[100 * 256 + 200], 128);   // 127.5 rounds away from zero
    EXPECT_EQ (t().quotient[200 * 256 + 100], 255);   // clamped
}

TEST (CoverageCompositing, EarlyExitsCopyAndTransparentDestinations)
{
    const juce::uint8 original[4] = { 200, 10, 20, 30 };
    juce::uint8 d[4];
    const juce::uint8 clear[4] = { 0, 255, 255, 255 };
    std::memcpy (d, original, 4);
    blendPixelByCoverage (d, clear, 255);
    EXPECT_EQ (0, std::memcmp (d, original, 4));
    const juce::uint8 red[4] = { 255, 250, 0, 0 };
    blendPixelByCoverage (d, red, 0);
    EXPECT_EQ (0, std::memcmp (d, original, 4));

    // 255 x 255 >> 8 is 254: blended, not copied.
    std::memcpy (d, original, 4);
    // The source weighs in with 254, and 200 + 254 - 200 x 254 / 255 is 254.78, which the table
    // holds as 254.
    blendPixelByCoverage (d, red, 255);
    EXPECT_EQ (d[0], t().alphaUnion[200 * 256 + 254]);
    EXPECT_EQ (d[0], 254); // a copy would give the source's 255
    // The 16-bit form reaches 255 and copies.
    std::memcpy (d, original, 4);
    blendPixelByCoverage16 (d, red, 65535);
    EXPECT_EQ (d[0], 254); // (255 * 65535) >> 16
    std::memcpy (d, original, 4);
    blendPixelByCoverage16 (d, red, 70000); // beyond the scale counts as full
    EXPECT_EQ (d[0], 254);
    std::memcpy (d, original, 4);
    blendPixelByCoverage (d, red, 1000000);
    EXPECT_EQ (d[0], t().alphaUnion[200 * 256 + 254]);

    const juce::uint8 half[4] = { 128, 40, 80, 120 };
    // A destination with alpha 0 may hold stale colour, here the 9s. The source colour must
    // replace it unmixed, while alpha becomes 128 x 255 >> 8 = 127.
    juce::uint8 empty[4] = { 0, 9, 9, 9 };
    blendPixelByCoverage (empty, half, 255);
    EXPECT_EQ (empty[0], 127);
    EXPECT_EQ (empty[1], 40);
    EXPECT_EQ (empty[2], 80);
    EXPECT_EQ (empty[3], 120);
}

TEST (CoverageCompositing, SweepMatchesFloatOver)
{
    // The steps give 15 x 12 x 6 x 4 x 6 = 25920 combinations. Source alpha ends at 239 and
    // coverage at 254, while destination alpha reaches both 0 and 255.
    for (int sa = 1; sa < 256; sa += 17)
        for (int coverage = 1; coverage < 256; coverage += 23)
            for (int da = 0; da < 256; da += 51)
                for (int sc = 0; sc < 256; sc += 85)
                    for (int dc = 0; dc < 256; dc += 51)
                    {
                        const juce::uint8 s[4] = { (juce::uint8) sa, (juce::uint8) sc, (juce::uint8) (255 - sc), 0 };
                        juce::uint8 d[4] = { (juce::uint8) da, (juce::uint8) dc, (juce::uint8) dc, (juce::uint8) (255 - dc) };
                        // The blend overwrites d in place, so the old destination has to be kept
                        // for the expected value.
                        const juce::uint8 before[4] = { d[0], d[1], d[2], d[3] };
                        blendPixelByCoverage (d, s, (juce::uint32) coverage);
                        // This has to be the same shift as in the blend. Source alpha 1 with
                        // coverage 254 gives 0: nothing is blended, and there is nothing to
                        // compare.
                        const int e = (sa * coverage) >> 8;
                        if (e == 0)
                            continue;
                        const double ea = e / 255.0, dA = da / 255.0;
                        const double outAlpha = ea + dA * (1.0 - ea);
                        for (int k = 1; k < 4; ++k)
                        {
                            const double premultiplied = s[k] * ea + before[k] * dA * (1.0 - ea);
                            // Over an opaque destination the stored colour is the mix itself.
                            // Otherwise it was divided by the new alpha, so it is multiplied back
                            // first, and the rounding of both steps needs the wider tolerance of
                            // 2.
                            if (da == 255)
                                EXPECT_NEAR (d[k], premultiplied, 1.0) << sa << " " << coverage << " " << dc;
                            else
                                EXPECT_NEAR (d[k] * d[0] / 255.0, premultiplied, 2.0) << sa << " " << coverage << " " << da;
                        }
                        EXPECT_NEAR (d[0], outAlpha * 255.0, 1.0);
                    }
}
