/*
 * Runs the scalar colour conversions forward and back over a fixed set of colours, then pins edge
 * cases such as grey, black, white and wrapped hues. The whole-image Lab byte loops must equal,
 * bit for bit, formulas evaluated here one pixel at a time, under three vector-width limits and
 * for all 2^24 colours. Pixel words hold alpha in the lowest byte, then red, green and blue; Lab
 * byte images reuse that layout with L, a and b in the colour bytes. When OpenCV is available, its
 * cvtColor acts as an independent reference within a tolerance.
 */
#include "FilterTestImages.h"
#include "core/SxNumeric.h"
#include "core/SxPixelHelpers.h"
#include "filters/colour/SxColourConversions.h"
#include "imaging/SxColourSpaces.h"
#include "imaging/SxVectorPaths.h"

#include <gtest/gtest.h>

#include <cmath>

#if CORVELLA_HAVE_OPENCV
 #include <opencv2/imgproc.hpp>
#endif

namespace
{
using Conversion = void (*) (float, float, float, float&, float&, float&);

// One conversion with its inverse. The tolerance is an absolute error per channel after the full
// trip, and the name only labels failures.
struct RoundTrip
{
    const char* name;
    Conversion forward, backward;
    double tolerance;
};

// The fixed seed gives the same 500 colours on every run. Greys and pure primaries are added by
// hand because random draws practically never hit equal channels or exact 0 and 1, where the hue
// formulas branch.
std::vector<std::array<float, 3>> sampleColours()
{
    std::vector<std::array<float, 3>> colours;
    juce::Random random (7);
    for (int i = 0; i < 500; ++i)
        colours.push_back ({ random.nextFloat(), random.nextFloat(), random.nextFloat() });
    for (float v : { 0.0f, 0.5f, 1.0f })
        colours.push_back ({ v, v, v });
    colours.push_back ({ 1.0f, 0.0f, 0.0f });
    colours.push_back ({ 0.0f, 1.0f, 0.0f });
    colours.push_back ({ 0.0f, 0.0f, 1.0f });
    return colours;
}

TEST (ColourConversions, ForwardAndInverseRoundTrip)
{
    // The linear pairs use a matrix and its double-precision inverse; the others
    // invert their formulas. Gamma and cube roots in float cost a little more.
    const RoundTrip cases[] = {
        { "yuv", rgbToYuv, yuvToRgb, 1e-5 },
        { "yCbCr", rgbToYCbCr, yCbCrToRgb, 1e-5 },
        { "jpegYCbCr", rgbToJpegYCbCr, jpegYCbCrToRgb, 1e-5 },
        { "yPbPr", rgbToYPbPr, yPbPrToRgb, 1e-5 },
        { "yDbDr", rgbToYDbDr, yDbDrToRgb, 1e-5 },
        { "yiq", rgbToYiq, yiqToRgb, 1e-5 },
        { "lms", xyzToLms, lmsToXyz, 1e-5 },
        { "hsv", rgbToHsv, hsvToRgb, 1e-5 },
        { "hsl", rgbToHsl, hslToRgb, 1e-5 },
        { "hsi", rgbToHsi, hsiToRgb, 1e-4 },
        { "lab", rgbToLab, labToRgb, 1e-4 },
        { "luv", rgbToLuv, luvToRgb, 1e-4 },
        { "lch", rgbToLch, lchToRgb, 1e-4 },
        { "rgbLms", rgbToLms, lmsToRgb, 1e-4 },
    };

    for (const auto& c : cases)
        for (const auto& rgb : sampleColours())
        {
            // Comparing the function pointer singles out the Luv row of the table. Samples are
            // never negative, so the sum is 0 only for black.
            if (c.forward == rgbToLuv && rgb[0] + rgb[1] + rgb[2] == 0.0f)
                continue; // black has no chromaticity to come back from
            float a, b, d, r, g, bl;
            // The "lms" row feeds the same triples in as XYZ; a linear pair only needs numbers,
            // not a real colour.
            c.forward (rgb[0], rgb[1], rgb[2], a, b, d);
            c.backward (a, b, d, r, g, bl);
            EXPECT_NEAR (r, rgb[0], c.tolerance) << c.name;
            EXPECT_NEAR (g, rgb[1], c.tolerance) << c.name;
            EXPECT_NEAR (bl, rgb[2], c.tolerance) << c.name;
        }
}

TEST (ColourConversions, HueEdgeCases)
{
    for (const Conversion toHue : { (Conversion) rgbToHsv, (Conversion) rgbToHsl, (Conversion) rgbToHsi })
        for (float grey : { 0.0f, 0.3f, 1.0f })
        {
            // Starting at -1 proves that hue and saturation are really written as 0 for a grey.
            // The third value means something different in each model, so it is not compared.
            float h = -1, s = -1, third;
            toHue (grey, grey, grey, h, s, third);
            EXPECT_EQ (h, 0.0f);
            EXPECT_EQ (s, 0.0f);
        }

    // At saturation 0.8 and value 0.9, hue 0 is red 0.9 with green and blue at 0.9 x (1 - 0.8) =
    // 0.18. The exact comparisons below need whole turns to reduce to precisely 0.
    const auto hsv = [] (float h) { std::array<float, 3> c; hsvToRgb (h, 0.8f, 0.9f, c[0], c[1], c[2]); return c; };
    EXPECT_EQ (hsv (360.0f), hsv (0.0f));
    EXPECT_EQ (hsv (720.0f), hsv (0.0f));
    // A hue a hair below 0 reduces to sector 6: it must keep the colour of hue 0, not turn black.
    const auto nearZero = hsv (-1e-6f);
    EXPECT_NEAR (nearZero[0], 0.9f, 1e-6f);
    // Green and blue should be near 0.18 each, so a positive sum rules out a sector that leaves
    // them unset at 0.
    EXPECT_GT (nearZero[1] + nearZero[2], 0.0f);

    float h, s, l;
    // White is where the usual HSL saturation formula becomes 0 / 0. A NaN would fail the
    // equality, so the case has to be handled apart.
    rgbToHsl (1.0f, 1.0f, 1.0f, h, s, l);
    EXPECT_EQ (s, 0.0f);
    EXPECT_EQ (l, 1.0f);
    float r, g, b;
    // At lightness 1 there is no room for chroma: whatever the hue and saturation, all channels
    // must be exactly 1.
    hslToRgb (123.0f, 0.7f, 1.0f, r, g, b);
    EXPECT_EQ (r, 1.0f);
    EXPECT_EQ (g, 1.0f);
    EXPECT_EQ (b, 1.0f);
}

TEST (ColourConversions, LuvOfBlackAndLightnessZero)
{
    float l, u, v, x, y, z;
    // Black has X + Y + Z = 0, the divisor of the chromaticity. EXPECT_NEAR fails on NaN, so this
    // also shows that the division is avoided.
    xyzToLuv (0, 0, 0, l, u, v);
    EXPECT_NEAR (l, 0.0f, 1e-4f);
    EXPECT_NEAR (u, 0.0f, 1e-3f);
    EXPECT_NEAR (v, 0.0f, 1e-3f);
    // The inverse normally divides u and v by a multiple of L. With L = 0 it must return black
    // even though u and v are not 0.
    luvToXyz (0, 12, -7, x, y, z);
    EXPECT_NEAR (x, 0.0f, 1e-6f);
    EXPECT_NEAR (y, 0.0f, 1e-6f);
    EXPECT_NEAR (z, 0.0f, 1e-6f);
}

TEST (ColourConversions, OutOfGamutXyzIsLiftedNotClipped)
{
    float r, g, b;
    xyzToRgb (0.0f, 0.2f, 1.2f, r, g, b); // a strong blue: red would be negative
    // The lowest channel must land on exactly 0, while blue may stay above 1: the scalar function
    // sets no upper bound, so code that stores bytes has to saturate afterwards.
    EXPECT_EQ (std::min ({ r, g, b }), 0.0f);
    EXPECT_GT (b, 1.0f);
}

TEST (ColourConversions, LabBytesOfBlackWhiteAndAlpha)
{
    SxImageRgbaBytes image (2, 1), lab (2, 1);
    image.setPixel (makeSxColour (77, 0, 0, 0), 0, 0);
    image.setPixel (makeSxColour (200, 255, 255, 255), 1, 0);
    toLabBytes (image, lab);
    // For black the linear branch of the Lab curve gives 16 / 116 on all three axes, so L is 0 and
    // a and b are their neutral 128. Alpha 77 passes through.
    EXPECT_EQ (lab.getPixel (0, 0), makeSxColour (77, 0, 128, 128));
    EXPECT_EQ (sxAlpha (lab.getPixel (1, 0)), 200);
    EXPECT_EQ (sxRed (lab.getPixel (1, 0)), 254); // 100 x 2.55 in float lands a hair under 255
    // Bytes are truncated, so a value a hair below 128 is stored as 127; hence the tolerance of 1.
    EXPECT_NEAR (sxGreen (lab.getPixel (1, 0)), 128, 1);
    EXPECT_NEAR (sxBlue (lab.getPixel (1, 0)), 128, 1);

    // In place gives the same bytes as into another image.
    toLabBytes (image, image);
    EXPECT_EQ (filterstest::wordsOf (image), filterstest::wordsOf (lab));
}

/** Six random images of random sizes, then a lattice with every value of the first
    colour byte and every third of the other two. */
template <typename Check>
void forRandomImagesAndALattice (int seed, Check&& check)
{
    // The seed fixes both sizes and contents, so a failing pixel can be reproduced.
    juce::Random random (seed);
    for (int round = 0; round < 6; ++round)
    {
        // Widths from 1 to 300 cover images narrower than a vector as well as rows that leave a
        // remainder after the last full vector.
        SxImageRgbaBytes image (1 + random.nextInt (300), 1 + random.nextInt (200));
        for (int i = 0; i < image.width * image.height; ++i)
            image.pixels[i] = (juce::uint32) random.nextInt();
        check (image);
    }

    // 86 steps of 3 run from 0 to 85 x 3 = 255, so both ends of the second and third bytes are
    // included. Each row holds all 256 first values for one pair of the others.
    SxImageRgbaBytes lattice (256, 86 * 86);
    for (int second = 0; second < 86; ++second)
        for (int third = 0; third < 86; ++third)
            for (int first = 0; first < 256; ++first)
                lattice.setPixel (makeSxColour (255, (juce::uint8) first, (juce::uint8) (second * 3), (juce::uint8) (third * 3)),
                                  first, second * 86 + third);
    check (lattice);
}

TEST (ColourConversions, LabBytesEqualThePlainPerPixelConversion)
{
    // The fast loop against rgbToXyz and the Lab formulas pixel by pixel: random images
    // of random sizes, a lattice through the whole colour cube, and every grey.
    const auto f = [] (float t) { return t >= 0.008856451679035631f ? std::pow (t, 0.33333334f) : t * 7.787037037037037f + 0.13793103448275862f; };
    // A failed ASSERT_EQ leaves only this lambda, so the caller still goes on to the next image.
    const auto expectPlain = [&f] (const SxImageRgbaBytes& image)
    {
        for (const auto limit : { SxVectorWidth::avx512, SxVectorWidth::avx2, SxVectorWidth::baseline })
        {
            imagingtest::ScopedVectorWidth width (limit);
            // A new target for each width: results left by the previous pass cannot hide pixels
            // that this one fails to write.
            SxImageRgbaBytes lab (image.width, image.height);
            toLabBytes (image, lab);
            for (int i = 0; i < image.width * image.height; ++i)
            {
                const auto p = image.pixels[i];
                float x, y, z;
                rgbToXyz ((float) sxRed (p) / 255.0f, (float) sxGreen (p) / 255.0f, (float) sxBlue (p) / 255.0f, x, y, z);
                const float fx = f (x / 0.950456f), fy = f (y), fz = f (z / 1.088754f);
                // L from 0 to 100 is stretched to 0..255, and a and b are shifted by 128. Values
                // are cut, not rounded, so regrouping this float arithmetic could move a result
                // that sits near a whole number by one level.
                const auto expected = makeSxColour (sxAlpha (p), sxTruncateToByte ((116.0f * fy - 16.0f) * 2.55f),
                                                    sxTruncateToByte ((fx - fy) * 500.0f + 128.0f), sxTruncateToByte ((fy - fz) * 200.0f + 128.0f));
                ASSERT_EQ (lab.pixels[i], expected) << i << " of " << image.width << " x " << image.height << ", width " << (int) limit;
            }
        }
    };

    forRandomImagesAndALattice (17, expectPlain);

    SxImageRgbaBytes greys (256, 1);
    // Alpha runs against the grey value, so a mix-up of alpha with a colour byte would show.
    for (int v = 0; v < 256; ++v)
        greys.setPixel (makeSxColour ((juce::uint8) (255 - v), (juce::uint8) v, (juce::uint8) v, (juce::uint8) v), v, 0);
    expectPlain (greys);
}

// The vector loop's float arithmetic is only trusted away from level steps: every colour
// of the cube against the formula, in place as well (the source may be the target).
/** Every colour (or Lab byte triple) once, alpha the first colour byte: 4096 x 4096. */
SxImageRgbaBytes everyColour()
{
    // 4096 x 4096 is 2^24, one pixel for each 24-bit colour. The index fills the three colour
    // bytes and its low byte is repeated as alpha: i = 0x123456 becomes 0x12345656.
    SxImageRgbaBytes image (4096, 4096);
    for (int i = 0; i < 4096 * 4096; ++i)
        image.pixels[i] = (juce::uint32) i << 8 | (juce::uint32) (i & 0xff);
    return image;
}

/** The conversion in place at every vector width against one expected image. */
template <typename Convert>
void expectAtEveryWidth (const SxImageRgbaBytes& expected, Convert&& convert)
{
    for (const auto limit : { SxVectorWidth::avx512, SxVectorWidth::avx2, SxVectorWidth::baseline })
    {
        imagingtest::ScopedVectorWidth width (limit);
        // Built anew for each width because the conversion overwrites its own source.
        auto image = everyColour();
        convert (image);
        for (int i = 0; i < image.width * image.height; ++i)
            ASSERT_EQ (image.pixels[i], expected.pixels[i]) << "colour " << (i & 0xffffff) << ", width " << (int) limit;
    }
}

TEST (ColourConversions, LabBytesOfEveryColourEqualTheFormula)
{
    const auto f = [] (float t) { return t >= 0.008856451679035631f ? std::pow (t, 0.33333334f) : t * 7.787037037037037f + 0.13793103448275862f; };
    auto expected = everyColour();
    for (int i = 0; i < expected.width * expected.height; ++i)
    {
        // The low byte of i is red, matching everyColour(), which shifts i up past the alpha byte.
        const juce::uint8 rgb[3] { (juce::uint8) i, (juce::uint8) (i >> 8), (juce::uint8) (i >> 16) };
        float x, y, z;
        // This reference starts from bytesToXyz, while the test above divides by 255 and calls
        // rgbToXyz. Both are compared with the same fast loop, so the two routes have to agree on
        // the stored bytes.
        bytesToXyz (rgb, x, y, z);
        const float fx = f (x / 0.950456f), fy = f (y), fz = f (z / 1.088754f);
        // The word is assembled by hand: alpha stays in bits 0 to 7, then L, a and b follow
        // upwards.
        expected.pixels[i] = (juce::uint32) (i & 0xff) | (juce::uint32) sxTruncateToByte ((116.0f * fy - 16.0f) * 2.55f) << 8
                             | (juce::uint32) sxTruncateToByte ((fx - fy) * 500.0f + 128.0f) << 16
                             | (juce::uint32) sxTruncateToByte ((fy - fz) * 200.0f + 128.0f) << 24;
    }
    expectAtEveryWidth (expected, [] (SxImageRgbaBytes& image) { toLabBytes (image, image); });
}

/** labToXyz then xyzToRgb, times 255 and truncated, alpha kept. */
juce::uint32 rgbOfLabBytes (juce::uint32 p)
{
    float x, y, z, r, g, b;
    // Undoes the byte scaling: 255 / 2.55 is L 100, and 128 is the neutral 0 for a and b.
    labToXyz ((float) sxRed (p) / 2.55f, (float) sxGreen (p) - 128.0f, (float) sxBlue (p) - 128.0f, x, y, z);
    xyzToRgb (x, y, z, r, g, b);
    // xyzToRgb can return channels above 1, so the byte conversion has to saturate: 1.2 x 255 =
    // 306 must become 255.
    return makeSxColour (sxAlpha (p), sxTruncateToByte (r * 255.0f), sxTruncateToByte (g * 255.0f), sxTruncateToByte (b * 255.0f));
}

TEST (ColourConversions, RgbFromLabBytesEqualsThePlainPerPixelConversion)
{
    // On random images of random sizes, a lattice through every L, at every vector width,
    // and every Lab byte triple.
    forRandomImagesAndALattice (19, [] (const SxImageRgbaBytes& lab)
    {
        for (const auto limit : { SxVectorWidth::avx512, SxVectorWidth::avx2, SxVectorWidth::baseline })
        {
            imagingtest::ScopedVectorWidth width (limit);
            SxImageRgbaBytes rgb (lab.width, lab.height);
            // The target comes first here, the reverse of toLabBytes, which takes the source
            // first. Swapped arguments would still compile wherever both images are writable.
            labBytesToRgba (rgb, lab);
            for (int i = 0; i < lab.width * lab.height; ++i)
                ASSERT_EQ (rgb.pixels[i], rgbOfLabBytes (lab.pixels[i])) << i << " of " << lab.width << " x " << lab.height << ", width " << (int) limit;
        }
    });

    // Every Lab byte triple, converted in place.
    auto expected = everyColour();
    // The words of everyColour() are read as Lab triples here and replaced one by one with their
    // RGB result.
    for (int i = 0; i < expected.width * expected.height; ++i)
        expected.pixels[i] = rgbOfLabBytes (expected.pixels[i]);
    expectAtEveryWidth (expected, [] (SxImageRgbaBytes& lab) { labBytesToRgba (lab, lab); });
}

TEST (ColourConversions, LabBytesRoundTripAndSameOnAnyCpuCount)
{
    // Returns the converted words so that sameOnAnyCpuCount can compare them between runs; the
    // expectations inside are checked on each run too.
    const auto run = []
    {
        SxImageRgbaBytes image (301, 203), lab (301, 203), back (301, 203);
        filterstest::fillPhotoLike (image, 3);
        toLabBytes (image, lab);
        labBytesToRgba (back, lab);
        // Truncating L, a and b to bytes costs whole levels near black, where a unit of a
        // or b spans many; over a photograph the error stays small on average.
        long long total = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
            {
                const auto a = image.getPixel (x, y), b = back.getPixel (x, y);
                EXPECT_EQ (sxAlpha (a), sxAlpha (b));
                total += std::abs (sxRed (a) - sxRed (b)) + std::abs (sxGreen (a) - sxGreen (b)) + std::abs (sxBlue (a) - sxBlue (b));
            }
        // Mean absolute error per colour channel, in byte levels; alpha is left out because it has
        // to match exactly.
        EXPECT_LT ((double) total / (3.0 * image.width * image.height), 2.5);

        SxImageRgbaBytes grey (256, 1), greyLab (256, 1);
        for (int v = 0; v < 256; ++v)
            grey.setPixel (makeSxColour (255, (juce::uint8) v, (juce::uint8) v, (juce::uint8) v), v, 0);
        toLabBytes (grey, greyLab);
        // Overwrites the grey ramp with its round trip, so each pixel can be compared with its own
        // index v.
        labBytesToRgba (grey, greyLab);
        for (int v = 0; v < 256; ++v)
        {
            EXPECT_NEAR (sxRed (grey.getPixel (v, 0)), v, 3) << v;
            EXPECT_NEAR (sxBlue (grey.getPixel (v, 0)), v, 3) << v;
        }
        return filterstest::wordsOf (back);
    };
    EXPECT_TRUE (filterstest::sameOnAnyCpuCount (run));
}

TEST (ColourConversions, OutOfGamutLabStaysBrightInsteadOfWrapping)
{
    // L 100 with a and b far out: red lands above 1; stored modulo 256 it would turn dark.
    SxImageRgbaBytes lab (1, 1), rgb (1, 1);
    // Alpha 9, L 255 / 2.55 = 100, a = 255 - 128 = 127 and b = 0.
    lab.setPixel (makeSxColour (9, 255, 255, 128), 0, 0);
    labBytesToRgba (rgb, lab);
    EXPECT_EQ (sxRed (rgb.getPixel (0, 0)), 255);
    EXPECT_EQ (sxAlpha (rgb.getPixel (0, 0)), 9);

    SxImageRgbaFloat labFloat (1, 1);
    // The float pixel is ordered alpha, L, a, b. Alpha 300 is beyond a byte and must be stored as
    // 255.
    labFloat.setPixel ({ 300.0f, 100.0f, 127.0f, 0.0f }, 0, 0);
    labFloatToRgba (rgb, labFloat);
    EXPECT_EQ (sxRed (rgb.getPixel (0, 0)), 255);
    EXPECT_EQ (sxAlpha (rgb.getPixel (0, 0)), 255);

    SxImageAlphaByte mask (1, 1);
    // Lightness 120 is above the scale of 100 and must saturate to 255 in the mask.
    labFloat.setPixel ({ 0.0f, 120.0f, 0.0f, 0.0f }, 0, 0);
    lightnessToAlpha (labFloat, mask);
    EXPECT_EQ (mask.pixels[0], 255);
    // 50 / 100 x 255 = 127.5 is truncated to 127, which is why reading the mask back gives about
    // 49.8 and not 50.
    labFloat.setPixel ({ 0.0f, 50.0f, 0.0f, 0.0f }, 0, 0);
    lightnessToAlpha (labFloat, mask);
    EXPECT_EQ (mask.pixels[0], 127);
    lightnessFromAlpha (labFloat, mask);
    EXPECT_NEAR (labFloat.getPixel (0, 0)[1], 127.0f / 255.0f * 100.0f, 1e-4f);
}

TEST (ColourConversions, ColourWordToLab)
{
    // The 42 is a marker: colourToLab must leave slot 0 alone and write L from slot 1 on. The
    // alpha of the colour word does not reach the record.
    std::array<float, 4> record { 42.0f, 0, 0, 0 };
    colourToLab (makeSxColour (0, 255, 255, 255), record);
    EXPECT_EQ (record[0], 42.0f);
    EXPECT_NEAR (record[1], 100.0f, 2e-3f);
    EXPECT_NEAR (record[2], 0.0f, 1e-2f);
}

TEST (ColourConversions, WholeImageFormsSurviveTinyAndMismatchedImages)
{
    for (auto [w, h] : filterstest::tinySizes())
    {
        // The sizes are chosen so that both images of each call below differ. For the mask, h x w
        // could match w x (h + 1) only if w equalled both h and h + 1.
        SxImageRgbaBytes image (w, h), other (w + 1, h);
        SxImageRgbaFloat lab (w, h + 1);
        SxImageAlphaByte mask (h, w);
        toLabBytes (image, other);
        labBytesToRgba (other, image);
        labFloatToRgba (image, lab);
        lightnessToAlpha (lab, mask);
        lightnessFromAlpha (lab, mask);
    }
}

#if CORVELLA_HAVE_OPENCV
// One row of float pixels in red, green, blue order within 0..1, the range that cvtColor expects
// for float input.
cv::Mat randomRgb (int count)
{
    cv::Mat m (1, count, CV_32FC3);
    juce::Random random (11);
    for (int i = 0; i < count; ++i)
        m.at<cv::Vec3f> (0, i) = { random.nextFloat(), random.nextFloat(), random.nextFloat() };
    return m;
}

double hueDifference (double a, double b)
{
    const double d = std::abs (a - b);
    return std::min (d, 360.0 - d);
}

TEST (ColourConversionsAgainstOpenCV, HsvHlsYuvYCrCb)
{
    const auto rgb = randomRgb (2000);
    cv::Mat hsv, hls, yuv, ycrcb;
    cv::cvtColor (rgb, hsv, cv::COLOR_RGB2HSV);
    cv::cvtColor (rgb, hls, cv::COLOR_RGB2HLS);
    cv::cvtColor (rgb, yuv, cv::COLOR_RGB2YUV);
    cv::cvtColor (rgb, ycrcb, cv::COLOR_RGB2YCrCb);
    for (int i = 0; i < rgb.cols; ++i)
    {
        const auto c = rgb.at<cv::Vec3f> (0, i);
        float a, b, d;
        rgbToHsv (c[0], c[1], c[2], a, b, d);
        const auto o = hsv.at<cv::Vec3f> (0, i);
        EXPECT_LT (hueDifference (a, o[0]), 1e-3);
        EXPECT_NEAR (b, o[1], 1e-5);
        EXPECT_NEAR (d, o[2], 1e-5);

        rgbToHsl (c[0], c[1], c[2], a, b, d);
        const auto q = hls.at<cv::Vec3f> (0, i);
        EXPECT_LT (hueDifference (a, q[0]), 1e-4);
        // OpenCV orders this model hue, lightness, saturation, so our third value is compared with
        // its second and our second with its third.
        EXPECT_NEAR (d, q[1], 1e-5);
        EXPECT_NEAR (b, q[2], 1e-5);

        rgbToYuv (c[0], c[1], c[2], a, b, d);
        const auto u = yuv.at<cv::Vec3f> (0, i);
        EXPECT_NEAR (a, u[0], 1e-3);
        // OpenCV adds 0.5 to the float chroma of YUV, while ours is centred on 0.
        EXPECT_NEAR (b, u[1] - 0.5f, 1e-3);
        EXPECT_NEAR (d, u[2] - 0.5f, 1e-3);

        rgbToJpegYCbCr (c[0], c[1], c[2], a, b, d);
        const auto y = ycrcb.at<cv::Vec3f> (0, i);
        EXPECT_NEAR (a, y[0], 1e-3);
        // OpenCV stores Cr before Cb and ours is the other way round. Both include the 0.5 offset,
        // so nothing is subtracted.
        EXPECT_NEAR (d, y[1], 1e-3);
        EXPECT_NEAR (b, y[2], 1e-3);
    }
}

TEST (ColourConversionsAgainstOpenCV, LabAndLuv)
{
    const auto rgb = randomRgb (2000);
    cv::Mat lab, luv, xyz, labLinear;
    cv::cvtColor (rgb, lab, cv::COLOR_RGB2Lab);
    cv::cvtColor (rgb, luv, cv::COLOR_RGB2Luv);
    cv::cvtColor (rgb, xyz, cv::COLOR_RGB2XYZ);
    // The LRGB code takes its input as linear and skips the gamma step.
    cv::cvtColor (rgb, labLinear, cv::COLOR_LRGB2Lab);
    for (int i = 0; i < rgb.cols; ++i)
    {
        const auto c = rgb.at<cv::Vec3f> (0, i);
        float a, b, d;
        rgbToLab (c[0], c[1], c[2], a, b, d);
        const auto o = lab.at<cv::Vec3f> (0, i);
        // OpenCV interpolates its gamma curve.
        EXPECT_NEAR (a, o[0], 0.5);
        EXPECT_NEAR (b, o[1], 0.5);
        EXPECT_NEAR (d, o[2], 0.5);

        // OpenCV's own XYZ, also made without gamma, goes into xyzToLab. Only the Lab formula is
        // compared, which allows 0.02 where the gamma path above needs 0.5.
        const auto x = xyz.at<cv::Vec3f> (0, i);
        xyzToLab (x[0], x[1], x[2], a, b, d);
        const auto p = labLinear.at<cv::Vec3f> (0, i);
        EXPECT_NEAR (a, p[0], 0.02);
        EXPECT_NEAR (b, p[1], 0.02);
        EXPECT_NEAR (d, p[2], 0.02);

        rgbToLuv (c[0], c[1], c[2], a, b, d);
        const auto q = luv.at<cv::Vec3f> (0, i);
        EXPECT_NEAR (a, q[0], 0.1);
        EXPECT_NEAR (b, q[1], 0.1);
        EXPECT_NEAR (d, q[2], 0.1);
    }
}

TEST (ColourConversionsAgainstOpenCV, LabBytes)
{
    SxImageRgbaBytes image (257, 131), lab (257, 131);
    filterstest::fillPhotoLike (image, 5);
    toLabBytes (image, lab);
    cv::Mat rgb (image.height, image.width, CV_8UC3), reference;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const auto p = image.getPixel (x, y);
            rgb.at<cv::Vec3b> (y, x) = { sxRed (p), sxGreen (p), sxBlue (p) };
        }
    // For 8-bit images OpenCV also scales L to 0..255 and shifts a and b by 128, so bytes compare
    // directly. It rounds where ours truncates, which accounts for part of the 3 levels.
    cv::cvtColor (rgb, reference, cv::COLOR_RGB2Lab);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const auto p = lab.getPixel (x, y);
            const auto o = reference.at<cv::Vec3b> (y, x);
            EXPECT_NEAR (sxRed (p), o[0], 3);
            EXPECT_NEAR (sxGreen (p), o[1], 3);
            EXPECT_NEAR (sxBlue (p), o[2], 3);
        }
}
#endif
} // namespace
