/*
 * Checks the overlay of texture, grain and paper on a photograph, and the masks that steer it. The
 * first tests pin compositePixel, the formula for one pixel, to numbers worked by hand; later ones
 * take it as the reference and require composite to give the same bytes over many sizes, boxes and
 * vector widths. compositeFrom is then held to a copy followed by composite. A wrong pixel formula
 * can therefore show up only in the hand-worked tests. The vignette draws its dither from the
 * thread's generator, which is seeded before a vignette is measured or compared, while grain takes
 * its seed as an argument.
 */
#include "EffectTestSupport.h"

#include "core/SxPixelHelpers.h"
#include "imaging/SxImageGeometry.h"
#include "imaging/SxVectorPaths.h"
#include "layers/effects/BackgroundOverlay.h"

#include <gtest/gtest.h>

#include <limits>

using namespace effecttest;
namespace bo = backgroundoverlay;

namespace
{
// Gives each pixel the same value, so that a test can vary one influence and hold the others
// still. Rows are reached one by one through getLine, which assumes nothing about the memory
// between the end of one row and the start of the next.
SxRef<SxImageAlphaByte> filledMask (int width, int height, juce::uint8 value)
{
    auto mask = makeSxRef<SxImageAlphaByte> (width, height);
    for (int y = 0; y < height; ++y)
        std::fill_n (mask->getLine (y), width, value);
    return mask;
}
} // namespace

TEST (BackgroundOverlay, PixelsWithoutTextureKeepEverythingGrainAndPaperIncluded)
{
    auto photo = makeSxRef<SxImageRgbaBytes> (16, 8);
    auto original = layertest::makePhotograph (16, 8);
    copyFrom (*photo, *original);
    auto none = filledMask (16, 8, 0), full = filledMask (16, 8, 255), strongGrain = filledMask (16, 8, 250);

    // The empty box stands for the whole picture. Grain 250 would by itself add (250 - 127) x 0.75
    // = 92 to a channel and relief 255 another 128, so unchanged bytes show that texture 0 skips
    // these two steps as well as its own.
    bo::composite (*photo, {}, *none, *full, *strongGrain, *full, { 1.0f, 1.0f, 1.0f });
    EXPECT_TRUE (sameBytes (*photo, *original));
}

TEST (BackgroundOverlay, CompositeFollowsTheTextureGrainAndPaperFormulas)
{
    // Worked by hand from the steps: darken by the texture (rounded), keep 80 % of
    // the original, overlay with the texture, move fully toward it (vignette 255,
    // strength 1), then grain (227 - 127) x 0.5 x 0.75 = +37.5 and paper (137 - 127) x 0.5 = +5.
    juce::uint8 pixel[4] = { 200, 100, 200, 30 };
    // Grain and paper add 37.5 + 5 = 42.5 to each colour, so the results below leave about 90, 180
    // and 27 for the texture step; the fraction of the sum is dropped, not rounded up. Byte 0 is
    // the alpha, so the colours start at index 1.
    bo::compositePixel (pixel, 128, 255, 227, 137, { 1.0f, 0.5f, 0.5f });
    EXPECT_EQ (pixel[1], 132);
    EXPECT_EQ (pixel[2], 222);
    EXPECT_EQ (pixel[3], 69);

    // Strength 0 and a centre vignette leave the texture step out; neutral grain and paper add nothing.
    struct Case { int vignette; float textureStrength; };
    // Either factor at 0 is enough to take the texture's weight away, even with the other at its
    // full value. Grain and paper keep strength 1 here and are silent only because 127 is their
    // zero point.
    for (auto c : { Case { 0, 1.0f }, Case { 255, 0.0f } })
    {
        juce::uint8 p[4] = { 255, 10, 128, 250 };
        bo::compositePixel (p, 200, c.vignette, 127, 127, { c.textureStrength, 1.0f, 1.0f });
        EXPECT_EQ (makeSxColour (p[0], p[1], p[2], p[3]), makeSxColour (255, 10, 128, 250)) << c.vignette;
    }

    // Channels are clamped, never wrapped.
    juce::uint8 bright[4] = { 255, 250, 5, 128 };
    // The clamp between the two steps counts as much as the last one: 250 + 96 - 127 clamped only
    // at the end would give 219, not 128. The 96 is (255 - 127) x 0.75 and the -127 is (0 - 127) x
    // 1.
    bo::compositePixel (bright, 255, 0, 255, 0, { 0.0f, 1.0f, 1.0f });
    EXPECT_EQ (bright[1], 128);  // 250 + 96 -> 255, then - 127
    EXPECT_EQ (bright[2], 0);    // 5 + 96 = 101, - 127 -> 0
}

TEST (BackgroundOverlay, CompositeStaysInsideTheBox)
{
    auto photo = layertest::makePhotograph (20, 10);
    auto before = photo->clone();
    auto texture = filledMask (20, 10, 255), vignette = filledMask (20, 10, 255);
    auto grain = filledMask (20, 10, 200), relief = filledMask (20, 10, 127);

    // The box includes its right and bottom edges: columns 5 to 9 and rows 2 to 4, fifteen pixels.
    // The masks are just as strong outside it, so only the box keeps the other pixels as they
    // were.
    bo::composite (*photo, { 5, 2, 9, 4 }, *texture, *vignette, *grain, *relief, { 0.5f, 1.0f, 0.0f });

    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
        {
            const bool inside = x >= 5 && x <= 9 && y >= 2 && y <= 4;
            // Works in both directions: a pixel inside the box that stays the same fails just like
            // one outside that changes.
            EXPECT_EQ (photo->getPixel (x, y) != before->getPixel (x, y), inside) << x << "," << y;
        }
}

TEST (BackgroundOverlay, VignetteRadiusRunsFromFivePercentAtFadeZeroToOneThirtyAtOne)
{
    EXPECT_FLOAT_EQ (bo::textureVignetteFactor (0.0f), 0.05f);
    EXPECT_FLOAT_EQ (bo::textureVignetteFactor (1.0f), 1.3f);

    // A fixed seed gives the same dither in each run; the bounds below leave a little room for it.
    seedThreadRandom (5);
    const int w = 400, h = 200;
    auto tight = bo::makeVignette (w, h, bo::textureVignetteFactor (0.0f), false);
    auto wide = bo::makeVignette (w, h, bo::textureVignetteFactor (1.0f), false);
    ASSERT_TRUE (tight && wide);

    // At factor 0.05 the ellipse reaches 400 x 0.05 = 20 columns from the centre, and the mask
    // rises from 0 to 255 over that distance. Ten columns out the distance is 0.5, and 0.5 x 0.5 x
    // (3 - 2 x 0.5) = 0.5 gives about 127.
    const auto* row = tight->getLine (h / 2);
    EXPECT_LE (row[w / 2], 1);
    EXPECT_GE (row[w / 2 + 20], 253);             // on the ellipse: 5 % of the width
    EXPECT_NEAR (row[w / 2 + 10], 127, 2);        // half way: the smoothstep's middle
    EXPECT_GE (tight->getLine (0)[0], 253);

    // At 130 % even the corners are inside the ellipse: the texture fades out toward them only.
    const float cornerDistance = std::hypot (0.5f / 1.3f, 0.5f / 1.3f);
    // Distances count in ellipse radii. The corner lies 0.5 / 1.3 = 0.385 out on each axis, 0.544
    // in all, for which the smoothstep gives 0.566 and the mask about 144, well short of 255.
    const float s = cornerDistance * cornerDistance * (3.0f - 2.0f * cornerDistance);
    EXPECT_NEAR (wide->getLine (0)[0], s * 255.0f, 2.0f);
    EXPECT_LE (wide->getLine (h / 2)[w / 2], 1);
}

TEST (BackgroundOverlay, GrainRepeatsForItsSeedAndChangesWithIt)
{
    // Nothing is seeded between a and b, so their equal bytes show that the grain follows its seed
    // argument and not the running state of a generator. The seed of c is only one higher, so
    // neighbouring seeds must differ too.
    auto a = bo::makeGrain (300, 200, 0.3f, 17), b = bo::makeGrain (300, 200, 0.3f, 17), c = bo::makeGrain (300, 200, 0.3f, 18);
    ASSERT_TRUE (a && b && c);
    EXPECT_TRUE (sameBytes (*a, *b));
    EXPECT_FALSE (sameBytes (*a, *c));
}

TEST (BackgroundOverlay, PaperStylesOutsideTheTableUseNoPaper)
{
    ContentFolder content;

    // Asserts instead of expecting, because the entries for styles 3 and 4 are dereferenced below
    // without another check.
    for (int style = 0; style < bo::paperSurfaceCount; ++style)
        ASSERT_NE (bo::paperSurfaceFor (style), nullptr);
    EXPECT_EQ (bo::paperSurfaceFor (-1), nullptr);
    EXPECT_EQ (bo::paperSurfaceFor (6), nullptr);
    EXPECT_STREQ (bo::paperSurfaceFor (3)->item, "Canvas_Large_t");
    EXPECT_FLOAT_EQ (bo::paperSurfaceFor (3)->extent, 0.65f);
    EXPECT_FALSE (bo::paperSurfaceFor (4)->tiled);

    // Largest value less smallest. A flat mask gives 0 whatever its level, so the test need not
    // know which value stands for no paper.
    auto spread = [] (const SxImageAlphaByte& mask)
    {
        int lo = 255, hi = 0;
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                lo = std::min (lo, (int) mask.getLine (y)[x]), hi = std::max (hi, (int) mask.getLine (y)[x]);
        return hi - lo;
    };

    auto paper = bo::makePaperRelief (320, 240, 0, 0.7f, 0.0f, false);
    // Style 9 is outside the table, yet the call still has to return a mask, a flat one, and not a
    // null reference.
    auto plain = bo::makePaperRelief (320, 240, 9, 0.7f, 0.0f, false);
    ASSERT_TRUE (paper && plain);
    EXPECT_GT (spread (*paper), 20);
    EXPECT_EQ (spread (*plain), 0);
}

namespace
{
// Compares composite with compositePixel on random pixels, alpha included. The photograph itself
// is never written: each set of strengths works on a fresh clone, and the expected value starts
// from the untouched original. The fixed seed brings a failing pixel back at the same place in the
// next run.
void compositeMatchesThePlainPixelFormula (int w, int h)
{
    juce::Random random (19);
    auto photo = makeSxRef<SxImageRgbaBytes> (w, h);
    SxRef<SxImageAlphaByte> masks[4];
    for (auto& m : masks)
        m = makeSxRef<SxImageAlphaByte> (w, h);

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            photo->setPixel ((juce::uint32) random.nextInt(), x, y);
            for (auto& m : masks)
                m->getLine (y)[x] = (juce::uint8) random.nextInt (256);
        }

    for (auto strengths : { bo::Strengths { 0.37f, 0.81f, 0.23f }, bo::Strengths { 1.0f, 1.0f, 1.0f } })
    {
        auto fast = photo->clone();
        bo::composite (*fast, {}, *masks[0], *masks[1], *masks[2], *masks[3], strengths);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                auto plain = photo->getPixel (x, y);
                // compositePixel changes four bytes in memory order, so it is given the pixel word
                // itself; the result lands in plain and can be compared as one word.
                auto* bytes = reinterpret_cast<juce::uint8*> (&plain);
                bo::compositePixel (bytes, masks[0]->getLine (y)[x], masks[1]->getLine (y)[x], masks[2]->getLine (y)[x],
                                    masks[3]->getLine (y)[x], strengths);
                ASSERT_EQ (fast->getPixel (x, y), plain) << x << "," << y;
            }
    }
}
} // namespace

TEST (BackgroundOverlay, WholeImageCompositeMatchesThePlainPixelFormula)
{
    // Small pictures keep the arithmetic; large ones look the offsets up.
    for (auto [w, h] : { std::pair { 97, 61 }, std::pair { 480, 300 } })
        compositeMatchesThePlainPixelFormula (w, h);
}

TEST (BackgroundOverlay, MasksDrawnOverASpareAreThoseOfNewMasks)
{
    seedThreadRandom (9);
    const auto vignette = bo::makeVignette (37, 23, 0.6f, false);
    const auto grain = bo::makeGrain (37, 23, 1.3f, 321);

    // A spare of the size held by nobody else is drawn over, whatever it held.
    auto spareVignette = filledMask (37, 23, 200), spareGrain = filledMask (37, 23, 7);
    // The addresses are noted before the references are moved away, since only they can tell
    // afterwards whether the memory was reused or replaced.
    const auto* vignetteMemory = spareVignette.get();
    const auto* grainMemory = spareGrain.get();
    seedThreadRandom (9);
    // The move hands over the only reference; passing a copy would leave a second holder, and the
    // spare would not be drawn over. The seed has to be set again just before, or the dither would
    // differ from that of the reference vignette.
    spareVignette = bo::makeVignette (std::move (spareVignette), 37, 23, 0.6f, false);
    spareGrain = bo::makeGrain (std::move (spareGrain), 37, 23, 1.3f, 321);
    EXPECT_EQ (spareVignette.get(), vignetteMemory);
    EXPECT_EQ (spareGrain.get(), grainMemory);
    EXPECT_TRUE (sameBytes (*spareVignette, *vignette));
    EXPECT_TRUE (sameBytes (*spareGrain, *grain));

    // A spare someone else holds, or of another size, is left as it is.
    auto held = filledMask (37, 23, 200);
    // A second holder of the same image. Had makeVignette drawn into it, the 200s checked through
    // this reference below would be gone.
    const auto other = held;
    const auto resized = filledMask (36, 23, 200);
    seedThreadRandom (9);
    const auto fromHeld = bo::makeVignette (held, 37, 23, 0.6f, false);
    const auto fromResized = bo::makeGrain (resized, 37, 23, 1.3f, 321);
    EXPECT_NE (fromHeld.get(), other.get());
    EXPECT_NE (fromResized.get(), resized.get());
    EXPECT_TRUE (sameBytes (*fromHeld, *vignette));
    EXPECT_TRUE (sameBytes (*fromResized, *grain));
    EXPECT_TRUE (sameBytes (*other, *filledMask (37, 23, 200)));
    EXPECT_TRUE (sameBytes (*resized, *filledMask (36, 23, 200)));

    const auto relief = bo::makePaperRelief (37, 23, 2, 0.6f, 0.3f, false);
    // The 90s must not show through in the result: a spare has to be overwritten in full, not
    // blended with.
    auto spareRelief = filledMask (37, 23, 90);
    const auto* reliefMemory = spareRelief.get();
    spareRelief = bo::makePaperRelief (std::move (spareRelief), 37, 23, 2, 0.6f, 0.3f, false);
    EXPECT_EQ (spareRelief.get(), reliefMemory);
    EXPECT_TRUE (sameBytes (*spareRelief, *relief));
}

namespace
{
/** The vector width held to a limit for a scope. */
struct VectorWidthLimit
{
    explicit VectorWidthLimit (SxVectorWidth width) { setVectorWidthLimitForTesting (width); }
    // Resets the limit without bringing back an earlier one, so these scopes must not be nested.
    // Being a destructor, it also runs when a failed assertion leaves the scope early.
    ~VectorWidthLimit() { resetVectorWidthLimitForTesting(); }
};

// Kept in the order in which composite and compositePixel take the masks. The four share one type,
// so swapped arguments would still compile.
struct OverlayMasks
{
    SxRef<SxImageAlphaByte> texture, vignette, grain, relief;
};

/** Composites photo within box and checks every pixel against compositePixel
    (inside the box) or the photo's own (outside). */
void expectPlainPixels (const SxImageRgbaBytes& photo, const SxRectF& box, const OverlayMasks& masks,
                        bo::Strengths strengths, int x0, int y0, int x1, int y1, const std::string& what)
{
    // The bounds x0 to y1 are inclusive pixel numbers that the caller works out by itself.
    // Deriving them from the box here would only repeat its rounding and not check it. A failed
    // ASSERT_EQ leaves just this function, and the caller goes on with its next case.
    auto composited = photo.clone();
    bo::composite (*composited, box, *masks.texture, *masks.vignette, *masks.grain, *masks.relief, strengths);

    for (int y = 0; y < photo.height; ++y)
        for (int x = 0; x < photo.width; ++x)
        {
            auto plain = photo.getPixel (x, y);
            if (x >= x0 && x <= x1 && y >= y0 && y <= y1)
                bo::compositePixel (reinterpret_cast<juce::uint8*> (&plain), masks.texture->getLine (y)[x],
                                    masks.vignette->getLine (y)[x], masks.grain->getLine (y)[x],
                                    masks.relief->getLine (y)[x], strengths);
            ASSERT_EQ (composited->getPixel (x, y), plain) << what << " at " << x << "," << y;
        }
}

// With zeroTextureOneIn at 5, about one pixel in five gets texture 0. It must be above 0, as it is
// the bound given to nextInt.
OverlayMasks randomMasks (int w, int h, juce::Random& random, int zeroTextureOneIn)
{
    OverlayMasks masks { makeSxRef<SxImageAlphaByte> (w, h), makeSxRef<SxImageAlphaByte> (w, h),
                         makeSxRef<SxImageAlphaByte> (w, h), makeSxRef<SxImageAlphaByte> (w, h) };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Some texture 0 among the rest, so that eight-pixel groups mix kept and composited pixels.
            masks.texture->getLine (y)[x] = random.nextInt (zeroTextureOneIn) == 0 ? 0 : (juce::uint8) random.nextInt (256);
            for (auto* m : { masks.vignette.get(), masks.grain.get(), masks.relief.get() })
                m->getLine (y)[x] = (juce::uint8) random.nextInt (256);
        }
    return masks;
}

// Texture, grain and paper, in that order. Tests pick entries 0, 1 and 3 by index, so new ones
// belong at the end. Grain strength 3 reaches 128 x 3 x 0.75 = 288, beyond the whole byte range;
// negative strengths turn light grain dark; and infinity also meets neutral grain, where 0 x
// infinity is not a number.
const bo::Strengths strengthCases[] = {
    { 0.37f, 0.81f, 0.23f }, { 1.0f, 1.0f, 1.0f }, { 0.0f, 0.0f, 0.0f }, { 0.5f, 3.0f, 2.5f }, { 1.0f, -1.5f, -0.7f },
    { std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f }, { 1.0f, std::numeric_limits<float>::infinity(), 0.4f },
};

const SxVectorWidth allWidths[] = { SxVectorWidth::avx512, SxVectorWidth::avx2, SxVectorWidth::baseline };
} // namespace

TEST (BackgroundOverlay, EveryRowWidthAndBoxEdgeGivesThePlainPixelBytes)
{
    // Rows shorter than eight pixels, a group with a tail of every length, and
    // boxes that start and end inside a row, at every vector width.
    juce::Random random (23);
    for (const int w : { 1, 5, 7, 8, 9, 15, 16, 17, 23, 31, 40, 67 })
    {
        // Gives 3 to 7 rows, enough for the rows 0 to 1 and 1 to h - 1 that the boxes below name.
        const int h = 3 + w % 5;
        auto photo = makeSxRef<SxImageRgbaBytes> (w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                photo->setPixel ((juce::uint32) random.nextInt(), x, y);
        const auto masks = randomMasks (w, h, random, 5);

        struct Box { SxRectF box; int x0, y0, x1, y1; };
        // At width 23 the second box starts in column 23 / 3 = 7 and runs past the right edge, so
        // it ends at column 22; its bottom of 1.5 still takes in row 1.
        std::vector<Box> boxes { { {}, 0, 0, w - 1, h - 1 },
                                 { { (float) (w / 3), 0.0f, (float) w + 40.0f, 1.5f }, w / 3, 0, w - 1, 1 } };
        // At width 23 the box from 1.6 to 21.9 covers columns 1 to 21, the fractions dropped at
        // both ends. Width 1 has no room for it, as w - 2 would be -1.
        if (w >= 4)
            boxes.push_back ({ { 1.6f, 1.2f, (float) (w - 2) + 0.9f, (float) h - 1.0f }, 1, 1, w - 2, h - 1 });

        for (const auto width : allWidths)
        {
            const VectorWidthLimit limit (width);
            for (const auto& b : boxes)
                for (const auto strengths : { strengthCases[0], strengthCases[3] })
                    expectPlainPixels (*photo, b.box, masks, strengths, b.x0, b.y0, b.x1, b.y1,
                                       "width " + std::to_string (w) + ", vector width " + std::to_string ((int) width));
        }
    }
}

TEST (BackgroundOverlay, EveryTextureAndChannelValueGivesThePlainPixelBytes)
{
    // Row y has texture value y and a channel value x in red (255 - x in green),
    // so every texture value meets every channel value; vignette, grain and relief
    // take every value too (their extremes on whole rows), under strengths that
    // clamp, go negative or are not numbers.
    constexpr int side = 256;
    juce::Random random (29);
    auto photo = makeSxRef<SxImageRgbaBytes> (side, side);
    OverlayMasks masks { makeSxRef<SxImageAlphaByte> (side, side), makeSxRef<SxImageAlphaByte> (side, side),
                         makeSxRef<SxImageAlphaByte> (side, side), makeSxRef<SxImageAlphaByte> (side, side) };
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            // Since 7 is odd, x * 7 modulo 256 hits each value once, so blue also takes all 256
            // values in every row.
            photo->setPixel (makeSxColour ((juce::uint8) random.nextInt (256), (juce::uint8) x, (juce::uint8) (255 - x),
                                           (juce::uint8) ((x * 7 + y) & 255)), x, y);
            masks.texture->getLine (y)[x] = (juce::uint8) y;
            const int extreme = y % 4; // 0: every value, 1: all 0, 2: all 127, 3: all 255
            // Grain runs 101 ahead so that it does not move in step with the other two: at x = 0,
            // y = 4 the vignette and relief are 148 and the grain is 249.
            for (auto* m : { masks.vignette.get(), masks.grain.get(), masks.relief.get() })
                m->getLine (y)[x] = extreme == 0 ? (juce::uint8) ((x + 37 * y + (int) (m == masks.grain.get()) * 101) & 255)
                                  : extreme == 1 ? 0 : extreme == 2 ? 127 : 255;
        }

    for (const auto width : { SxVectorWidth::avx512, SxVectorWidth::baseline })
    {
        const VectorWidthLimit limit (width);
        for (const auto strengths : strengthCases)
            expectPlainPixels (*photo, {}, masks, strengths, 0, 0, side - 1, side - 1,
                               "strengths " + std::to_string (strengths.texture) + "/" + std::to_string (strengths.grain)
                                   + "/" + std::to_string (strengths.paper) + ", vector width " + std::to_string ((int) width));
    }
}

TEST (BackgroundOverlay, RandomPicturesGiveThePlainPixelBytesAtEveryWidth)
{
    // A picture tall enough to be split over threads and large enough for the
    // offset tables of the plain loop; a box that cuts into every edge.
    juce::Random random (31);
    // 523 is 65 x 8 + 3, so whole rows end in a tail of three pixels after the groups of eight.
    const int w = 523, h = 300;
    auto photo = makeSxRef<SxImageRgbaBytes> (w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            photo->setPixel ((juce::uint32) random.nextInt(), x, y);
    const auto masks = randomMasks (w, h, random, 9);

    for (const auto width : allWidths)
    {
        const VectorWidthLimit limit (width);
        expectPlainPixels (*photo, {}, masks, strengthCases[0], 0, 0, w - 1, h - 1, "whole, vector width " + std::to_string ((int) width));
        // Fractions are cut off, not rounded: 3.5 starts at column 3 and 2.9 at row 2, while
        // column 517 and row 291 still belong to the box.
        expectPlainPixels (*photo, { 3.5f, 2.9f, 517.2f, 291.0f }, masks, strengthCases[1], 3, 2, 517, 291,
                           "box, vector width " + std::to_string ((int) width));
    }
}

TEST (BackgroundOverlay, CompositeFromASourceEqualsTheCopyThenTheComposite)
{
    // The work image holds stale pixels everywhere: only the copied rows may change,
    // exactly as the copy and then the composite in place change them.
    juce::Random random (37);
    const int w = 61, h = 70;
    auto source = makeSxRef<SxImageRgbaBytes> (w, h), stale = makeSxRef<SxImageRgbaBytes> (w, h);
    // Five columns and three rows short, so boxes near the right or bottom edge ask for source
    // pixels that do not exist. Both routes have to cut the copy in the same way.
    auto smaller = makeSxRef<SxImageRgbaBytes> (w - 5, h - 3);
    for (auto* image : { source.get(), stale.get(), smaller.get() })
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                image->setPixel ((juce::uint32) random.nextInt(), x, y);
    const auto masks = randomMasks (w, h, random, 7);
    const auto narrowTexture = makeSxRef<SxImageAlphaByte> (w - 1, h);

    const auto clipped = [&] (SxRectF box)
    {
        box.clipTo (SxRectF::wholeImage (w, h));
        return box;
    };
    // Boxes clipped as the effect clips them, and the ones the two steps must take:
    // unclipped, all zero (the composite's whole image), inverted.
    const SxRectF boxes[] = { clipped ({}), clipped ({ 3.7f, 1.2f, 57.9f, 66.5f }), clipped ({ -20.0f, 40.0f, 8.5f, 300.0f }),
                              { -20.0f, 40.0f, 8.5f, 300.0f }, { 0.0f, 0.0f, 0.0f, 0.0f }, { 30.0f, 9.0f, 20.0f, 50.0f } };

    for (const auto width : { SxVectorWidth::avx512, SxVectorWidth::baseline })
    {
        const VectorWidthLimit limit (width);
        for (const auto& box : boxes)
            for (const bool fits : { true, false })
                for (auto* from : { source.get(), smaller.get() })
                {
                    const auto& texture = fits ? *masks.texture : *narrowTexture;
                    auto expected = stale->clone();
                    // The reference route: the box is copied to its own position, then composited
                    // in place. For the narrow texture the test does not say what composite makes
                    // of it, only that compositeFrom has to end with the same bytes.
                    copyRect (*expected, *from, box, { box.left, box.top });
                    bo::composite (*expected, box, texture, *masks.vignette, *masks.grain, *masks.relief, strengthCases[0]);

                    auto fused = stale->clone();
                    bo::compositeFrom (*fused, *from, box, texture, *masks.vignette, *masks.grain, *masks.relief, strengthCases[0]);
                    // Compares whole images, so a stale pixel changed outside the box fails too.
                    EXPECT_TRUE (sameBytes (*fused, *expected))
                        << box.left << "," << box.top << "," << box.right << "," << box.bottom << (fits ? "" : ", narrow texture")
                        << (from == smaller.get() ? ", smaller source" : "") << ", vector width " << (int) width;
                }

        // The image as its own source: the composite in place.
        auto expected = stale->clone(), same = stale->clone();
        // The reference needs no copy step here, since copying an image onto itself changes
        // nothing.
        bo::composite (*expected, boxes[1], *masks.texture, *masks.vignette, *masks.grain, *masks.relief, strengthCases[1]);
        bo::compositeFrom (*same, *same, boxes[1], *masks.texture, *masks.vignette, *masks.grain, *masks.relief, strengthCases[1]);
        EXPECT_TRUE (sameBytes (*same, *expected));
    }
}
