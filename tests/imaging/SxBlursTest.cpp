/*
 * Checks the box, fractional and Gaussian blurs and the sharpening built on them, mainly byte for
 * byte. Noise images run through the real functions and through slow reference versions, which
 * recount each window or filter line by line, and the two results must be identical. Other tests
 * pin the radius rules, the window ends, blurring in place, mask regions and equal output on
 * different processor counts. Since the bytes are compared exactly, the references have to round
 * at the same points as the real code.
 */
#include "ImagingTestHelpers.h"

#include "imaging/SxBlurs.h"
#include "imaging/SxCompositing.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace imagingtest;

namespace
{
/** The square-window mean written out plainly. */
SxRef<SxImageRgbaBytes> plainBoxBlur (const SxImageRgbaBytes& source, int r)
{
    // The result goes to a new image because each window must read unblurred source pixels.
    auto out = makeSxRef<SxImageRgbaBytes> (source.width, source.height);
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
            for (int c = 0; c < 4; ++c)
            {
                // The float sum stays exact: the largest window used here covers all 23 x 17 = 391
                // pixels, at most 391 * 255 = 99,705, far below 2^24, where floats stop holding
                // every integer.
                float sum = 0.0f, count = 0.0f;
                for (int j = y - r; j <= y + r; ++j)
                    for (int i = x - r; i <= x + r; ++i)
                        if (source.isInside (i, j))
                        {
                            sum += source.getLine (j)[4 * i + c];
                            count += 1.0f;
                        }
                // Dividing by the samples found inside, not by the full window, keeps edges from
                // darkening: a corner with r = 1 averages 4 values, not 9. The cast drops the
                // fraction instead of rounding.
                out->getLine (y)[4 * x + c] = (juce::uint8) (int) (sum / count);
            }
    return out;
}

/** The Gaussian blur as rows then columns, each line through convolveLine. */
SxRef<SxImageRgbaBytes> plainGaussianBlur (const SxImageRgbaBytes& source, float radius)
{
    const auto kernel = buildGaussianKernel (radius);
    auto out = makeSxRef<SxImageRgbaBytes> (source.width, source.height);
    std::vector<juce::uint8> row ((size_t) source.width * 4);
    for (int y = 0; y < source.height; ++y)
    {
        convolveLine (kernel.data(), (int) kernel.size(), source.getLine (y), row.data(), source.width, 4);
        // The filtered rows are stored as bytes before the column pass reads them. Keeping floats
        // between the passes would round differently and give other bytes.
        setLine (*out, row.data(), y);
    }
    // One 32-bit word per pixel puts the four channels of a column side by side, so convolveLine
    // can treat the column as a row with 4 channels.
    std::vector<juce::uint32> column ((size_t) source.height), filtered ((size_t) source.height);
    for (int x = 0; x < source.width; ++x)
    {
        copyColumn (*out, column.data(), x);
        convolveLine (kernel.data(), (int) kernel.size(), reinterpret_cast<const juce::uint8*> (column.data()),
                      reinterpret_cast<juce::uint8*> (filtered.data()), source.height, 4);
        setColumn (*out, filtered.data(), x);
    }
    return out;
}
} // namespace

TEST (SxBlurs, BoxBlurMatchesThePlainWindowMean)
{
    const auto source = noiseImage (23, 17);
    for (float radius : { 1.0f, 1.5f, 3.0f, 30.0f })
    {
        auto target = makeSxRef<SxImageRgbaBytes> (23, 17);
        boxBlurRgba (*source, *target, radius);
        // The real blur rounds its radius half up, so 1.5 must match a plain window of 2. At 30
        // each window covers the whole image.
        EXPECT_EQ (wordsOf (*target), wordsOf (*plainBoxBlur (*source, (int) (radius + 0.5f)))) << radius;
    }
}

TEST (SxBlurs, RadiiBelowOneCopyAndCornersAverageTheirNeighbourhood)
{
    const auto source = noiseImage (8, 6);
    auto target = makeSxRef<SxImageRgbaBytes> (8, 6);
    boxBlurRgba (*source, *target, 0.6f); // below 1: a copy, as for 0.4
    EXPECT_EQ (wordsOf (*target), wordsOf (*source));

    auto inPlace = source->clone();
    // Source and target are the same image here, so the blur must not pick up pixels it has
    // already replaced. The untouched source supplies the four values expected at the corner.
    boxBlurRgba (*inPlace, *inPlace, 1.0f);
    for (int c = 0; c < 4; ++c)
    {
        const int sum = source->getLine (0)[c] + source->getLine (0)[4 + c] + source->getLine (1)[c] + source->getLine (1)[4 + c];
        EXPECT_EQ (inPlace->getLine (0)[c], sum / 4);
    }

    SxImageAlphaByte mask (5, 5), blurred (5, 5);
    mask.getLine (2)[2] = 90;
    // 0.9 would round up to 1 and spread the single 90, so the copy for radii below 1 has to be
    // decided before any rounding.
    boxBlurAlpha (mask, blurred, 0.9f);
    EXPECT_EQ (bytesOf (blurred), bytesOf (mask));
}

TEST (SxBlurs, UniformImagesAreUnchangedByEveryBlurAndSharpen)
{
    // The mean of equal values is that value, and sharpening adds a multiple of a zero difference.
    // A single byte that moves therefore reveals a weight or rounding error.
    const auto uniform = uniformImage (19, 13, makeSxColour (200, 17, 128, 254));
    for (float radius : { 0.5f, 1.0f, 2.25f, 4.0f, 7.5f, 12.0f, 40.0f })
    {
        auto target = makeSxRef<SxImageRgbaBytes> (19, 13);
        boxBlurRgba (*uniform, *target, radius);
        EXPECT_EQ (wordsOf (*target), wordsOf (*uniform)) << "box " << radius;
        blurRgba (*uniform, *target, radius);
        EXPECT_EQ (wordsOf (*target), wordsOf (*uniform)) << "blur " << radius;
        // The sharpen functions take the target first, while the blurs take the source first.
        sharpenImage (*target, *uniform, radius, 1.5);
        EXPECT_EQ (wordsOf (*target), wordsOf (*uniform)) << "sharpen " << radius;
        sharpenImageGaussian (*target, *uniform, radius, 1.5);
        EXPECT_EQ (wordsOf (*target), wordsOf (*uniform)) << "gaussian " << radius;
    }
    SxImageAlphaByte mask (9, 9), out (9, 9);
    std::fill (mask.pixels, mask.pixels + 81, (juce::uint8) 77);
    boxBlurAlpha (mask, out, 3.0f);
    EXPECT_EQ (bytesOf (out), bytesOf (mask));
}

TEST (SxBlurs, FractionalBlurMixesTwoRadii)
{
    const auto source = noiseImage (21, 15);
    const auto blurOf = [&] (float r)
    {
        auto image = makeSxRef<SxImageRgbaBytes> (21, 15);
        boxBlurRgba (*source, *image, r);
        return image;
    };
    // blurRgba mixes the whole radii on either side: 2.25 is the blur of 2 with 0.25 of the blur
    // of 3, and 0.5 is the plain copy with half of the blur of 1. boxBlurRgba would round these
    // radii instead.
    struct Case { float radius, lower, upper, fraction; };
    for (const auto& c : { Case { 2.25f, 2.0f, 3.0f, 0.25f }, Case { 0.5f, 0.0f, 1.0f, 0.5f } })
    {
        auto expected = blurOf (c.lower);
        mixWith (*expected, *blurOf (c.upper), c.fraction);
        auto target = makeSxRef<SxImageRgbaBytes> (21, 15);
        blurRgba (*source, *target, c.radius);
        EXPECT_EQ (wordsOf (*target), wordsOf (*expected)) << c.radius;

        auto inPlace = source->clone();
        blurRgba (*inPlace, *inPlace, c.radius);
        EXPECT_EQ (wordsOf (*inPlace), wordsOf (*expected)) << c.radius;
    }

    auto whole = makeSxRef<SxImageRgbaBytes> (21, 15);
    blurRgba (*source, *whole, 2.0f);
    EXPECT_EQ (wordsOf (*whole), wordsOf (*blurOf (2.0f)));

    // At radius 6 the expected result is no longer one box pass but two passes of half the radius,
    // 3 and 3.
    auto twice = blurOf (3.0f);
    boxBlurRgba (*twice, *twice, 3.0f);
    auto large = makeSxRef<SxImageRgbaBytes> (21, 15);
    blurRgba (*source, *large, 6.0f);
    EXPECT_EQ (wordsOf (*large), wordsOf (*twice));
}

TEST (SxBlurs, GaussianKernel)
{
    // Radius 0 still gives a real five-tap kernel: symmetric, highest in the middle and summing to
    // 1, so that brightness is kept.
    const auto kernel = buildGaussianKernel (0.0f);
    ASSERT_EQ (kernel.size(), 5u);
    EXPECT_NEAR (std::accumulate (kernel.begin(), kernel.end(), 0.0), 1.0, 1e-6);
    EXPECT_EQ (kernel[0], kernel[4]);
    EXPECT_EQ (kernel[1], kernel[3]);
    EXPECT_GT (kernel[2], kernel[1]);
    EXPECT_GT (kernel[1], kernel[0]);
}

TEST (SxBlurs, GaussianSharpenIsTheLineFilterOverRowsThenColumns)
{
    // An amount of -1 leaves exactly the blurred image: o + (o - b) * -1 = b.
    const auto source = noiseImage (40, 31);
    for (float radius : { 0.0f, 3.0f })
    {
        auto target = makeSxRef<SxImageRgbaBytes> (40, 31);
        sharpenImageGaussian (*target, *source, radius, -1.0);
        EXPECT_EQ (wordsOf (*target), wordsOf (*plainGaussianBlur (*source, radius))) << radius;
    }

    auto sharpened = makeSxRef<SxImageRgbaBytes> (40, 31);
    // With an amount of 0 the difference from the blur counts for nothing, so the source must come
    // back byte for byte.
    sharpenImage (*sharpened, *source, 2.0, 0.0);
    EXPECT_EQ (wordsOf (*sharpened), wordsOf (*source));
}

TEST (SxBlurs, BoxPassesAlongALine)
{
    const juce::uint8 line[6] = { 0, 60, 0, 60, 0, 255 };
    juce::uint8 out[6] = {};
    // Worked through: the first sample sees 0 and 60, (1 + 60) / 2 = 30. The fifth sees 60, 0 and
    // 255, (1 + 315) / 3 = 105. The last sees 0 and 255, (1 + 255) / 2 = 128.
    boxFilterLine (3, 0, line, out, 6, 1);
    // Ends count only the samples inside: (d / 2 + sum) / d.
    const juce::uint8 centred[6] = { 30, 20, 40, 20, 105, 128 };
    EXPECT_TRUE (std::equal (out, out + 6, centred));

    // The offset shifts an even window to one side. At the last sample only 255 itself is inside,
    // so it passes through unchanged; with offset 1 the same happens to the 0 at the start.
    boxFilterLine (2, -1, line, out, 6, 1); // window [o, o + 1]
    EXPECT_EQ (out[0], 30);
    EXPECT_EQ (out[5], 255);
    boxFilterLine (2, 1, line, out, 6, 1); // window [o - 1, o]
    EXPECT_EQ (out[0], 0);
    EXPECT_EQ (out[5], 128);

    juce::uint8 untouched[6] = { 1, 2, 3, 4, 5, 6 };
    // An even window with offset 0 has no centre sample. The call must leave the output alone, so
    // the first byte keeps its 1.
    boxFilterLine (2, 0, line, untouched, 6, 1);
    EXPECT_EQ (untouched[0], 1);
}

TEST (SxBlurs, MaskBlurWritesOnlyTheRegion)
{
    const auto mask = noiseMask (12, 10);
    for (const auto* region : wholeImageRegions())
    {
        SxImageAlphaByte whole (12, 10);
        boxBlurAlpha (*mask, whole, 2.0f, region);
        EXPECT_NE (bytesOf (whole), std::vector<juce::uint8> (120, 0));
    }
    SxImageAlphaByte full (12, 10), part (12, 10);
    boxBlurAlpha (*mask, full, 2.0f);
    // The edges are left, top, right and bottom, with column 7 included, and the bottom of 40 is
    // cut to the 10 rows. Values inside must equal the full blur, so the window still reads mask
    // pixels outside the region.
    const SxRectF region (3, 2, 7, 40);
    boxBlurAlpha (*mask, part, 2.0f, &region);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ (part.getLine (y)[x], (x >= 3 && x <= 7 && y >= 2) ? full.getLine (y)[x] : 0);
}

TEST (SxBlurs, SameBytesOnAnyProcessorCount)
{
    const auto source = noiseImage (97, 211);
    std::vector<std::vector<juce::uint32>> results;
    for (int cpus : { 1, 2, 4 })
    {
        // The count is set anew for each pass and the results are collected in order, so
        // results[0] from one processor is the reference. Splitting the work must not change how
        // any pixel is rounded.
        ScopedCpuCount scope (cpus);
        std::vector<juce::uint32> all;
        auto target = makeSxRef<SxImageRgbaBytes> (97, 211);
        for (float radius : { 1.0f, 9.0f })
        {
            boxBlurRgba (*source, *target, radius);
            auto words = wordsOf (*target);
            all.insert (all.end(), words.begin(), words.end());
        }
        for (double radius : { 2.0, 12.0 })
        {
            sharpenImageGaussian (*target, *source, radius, 1.0);
            auto words = wordsOf (*target);
            all.insert (all.end(), words.begin(), words.end());
        }
        results.push_back (all);
    }
    EXPECT_EQ (results[0], results[1]);
    EXPECT_EQ (results[0], results[2]);
}
