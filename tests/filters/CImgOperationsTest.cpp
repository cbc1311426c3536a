/*
 * Checks the filters built on CImg, from the conversions between the program's images and CImg to
 * blurs, gradients, watershed, resizing and tensor-guided smoothing. Most filters change their
 * image in place and return a success flag, so the tests save the words or alpha bytes first and
 * compare afterwards. Exact results are checked where they can be worked out or taken from OpenCV;
 * elsewhere the tests ask for success, the right size or unchanged alpha.
 */
#include "FilterTestHelpers.h"
#include "ColourPhotoHelpers.h"
#include "filters/cimg/SxCImgOperations.h"
#include "filters/equalise/SxFourierEqualisation.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

using cimg_library::CImg;
using namespace filterstest;

TEST (CImgOperations, FloatsBecomeBytesByTruncationAndSaturate)
{
    struct Case { float v; int byte; };
    // The float is scaled by 255 and truncated, so 0.999 gives 254.7 and becomes 254. Values
    // outside 0 to 1 are held to the ends, and NaN gives 0.
    for (auto c : { Case { 1.0f, 255 }, Case { 0.999f, 254 }, Case { 1.5f, 255 }, Case { 0.0f, 0 }, Case { -0.3f, 0 },
                    Case { 1000.0f, 255 }, Case { NAN, 0 } })
        EXPECT_EQ (cimgFloatToByte (c.v), c.byte) << c.v;
}

TEST (CImgOperations, WorkingSizeIsTheFittedSizePlusOne)
{
    struct Case { int w, h, ww, wh; };
    // The longer side is fitted to 1000, enlarging small images too, and each side then gains one.
    // For 300 x 200 the height is 666.7, truncated to 666, plus 1 is 667.
    for (auto c : { Case { 4000, 3000, 1001, 751 }, Case { 300, 200, 1001, 667 }, Case { 1000, 1000, 1001, 1001 } })
    {
        int ww = 0, wh = 0;
        cimgWorkingSize (c.w, c.h, ww, wh);
        EXPECT_EQ (ww, c.ww) << c.w;
        EXPECT_EQ (wh, c.wh) << c.w;
    }
}

TEST (CImgOperations, ConversionsRoundTripAndKeepAlpha)
{
    auto image = photo (13, 7);
    auto k = rgbaToCImg (*image);
    ASSERT_EQ (k.spectrum(), 3);
    // CImg channel c is byte c + 1 of a pixel, because byte 0 holds alpha and is not carried over.
    // Channel 1 is therefore read at offset 2.
    EXPECT_EQ (k (3, 2, 0, 1), image->getLine (2)[3 * 4 + 2]);
    auto copy = makeSxRef<SxImageRgbaBytes> (13, 7);
    cimgToRgba (k, *copy);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x)
        {
            // The byte conversion leaves the target's alpha alone, so the new image still has 0
            // there. The opaque float version below writes 255 instead.
            EXPECT_EQ (copy->getLine (y)[x * 4], 0);
            for (int c = 1; c < 4; ++c)
                ASSERT_EQ (copy->getLine (y)[x * 4 + c], image->getLine (y)[x * 4 + c]);
        }
    cimgFloatToRgbaOpaque (rgbaToCImgFloat (*image), *copy);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x)
        {
            EXPECT_EQ (copy->getLine (y)[x * 4], 255);
            // One level of difference is allowed, since a byte scaled to a float and back may land
            // just under its value and be truncated.
            for (int c = 1; c < 4; ++c)
                EXPECT_NEAR (copy->getLine (y)[x * 4 + c], image->getLine (y)[x * 4 + c], 1);
        }

    SxImageAlphaByte mask (9, 4), back (9, 4);
    fillPhotoLike (mask, 3);
    cimgToAlpha (alphaToCImg (mask), back);
    EXPECT_EQ (bytesOf (back), bytesOf (mask));
}

TEST (CImgOperations, RefusedTensorFieldLeavesTheImageAlone)
{
    auto image = photo (40, 30);
    const auto before = wordsOf (*image);
    // A tensor field of another size than the image must be refused before any pixel is written.
    CImg<float> wrongSize (20, 30, 1, 3, 0.5f);
    EXPECT_FALSE (blurAnisotropicRgba (*image, wrongSize, 60.0f, 0.8f, 30.0f, 1.1f));
    EXPECT_EQ (wordsOf (*image), before);

    CImg<float> tensors (40, 30, 1, 3, 0.0f); // isotropic: a = c = 1, b = 0
    tensors.get_shared_channel (0).fill (1.0f);
    tensors.get_shared_channel (2).fill (1.0f);
    EXPECT_TRUE (blurAnisotropicRgba (*image, tensors, 60.0f, 0.8f, 30.0f, 1.1f));
    EXPECT_NE (wordsOf (*image), before);
    EXPECT_EQ (alphaBytesOf (*image), [&] { auto p = photo (40, 30); return alphaBytesOf (*p); }());
}

TEST (CImgOperations, SobelMagnitudeMatchesOpenCV)
{
    SxImageAlphaByte mask (61, 43);
    fillPhotoLike (mask, 8);
    cv::Mat source = filtertest::matOf (mask).clone(), gx, gy, magnitude;
    cv::Sobel (source, gx, CV_32F, 1, 0, 3, 1.0, 0.0, cv::BORDER_REPLICATE);
    cv::Sobel (source, gy, CV_32F, 0, 1, 3, 1.0, 0.0, cv::BORDER_REPLICATE);
    cv::magnitude (gx, gy, magnitude);

    ASSERT_TRUE (gradientMagnitude (mask, 0.0f, 1.0f, false));
    int worst = 0;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
        {
            // The magnitude is truncated and capped like the filter's output; a single Sobel
            // response can reach 4 * 255 = 1020, well past a byte.
            const int expected = std::min (255, (int) magnitude.at<float> (y, x));
            worst = std::max (worst, std::abs (expected - mask.getLine (y)[x]));
        }
    EXPECT_LE (worst, 1);
}

TEST (CImgOperations, ColourGradientIsGreyAndKeepsAlpha)
{
    auto image = photo (30, 20);
    const auto alpha = alphaBytesOf (*image);
    ASSERT_TRUE (gradientMagnitude (*image, 1.0f, 1.0f, true));
    EXPECT_EQ (alphaBytesOf (*image), alpha);
    // An all-zero result would also be grey with its alpha kept, so at least one edge must show.
    bool anyEdge = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
        {
            const auto* p = image->getLine (y) + x * 4;
            ASSERT_EQ (p[1], p[2]);
            ASSERT_EQ (p[2], p[3]);
            anyEdge = anyEdge || p[1] > 0;
        }
    EXPECT_TRUE (anyEdge);
}

TEST (CImgOperations, WatershedFillsRegionsFromTheirSeeds)
{
    // Two bowls: the gradient is 0 only at their centres, the only seeds below the
    // threshold; each half takes its seed's level.
    SxImageAlphaByte mask (20, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
        {
            const int dx = x < 10 ? x - 5 : x - 15, d2 = dx * dx + (y - 6) * (y - 6);
            // The farthest corner has d2 = 25 + 36 = 61, so the left half peaks at 223 and the
            // right half bottoms out at 17, and neither wraps around in a byte.
            mask.getLine (y)[x] = (juce::uint8) (x < 10 ? 40 + 3 * d2 : 200 - 3 * d2);
        }
    ASSERT_TRUE (watershedSegmentAlpha (mask, 0.5f, 0.0f));
    for (int y = 0; y < 12; ++y)
    {
        EXPECT_EQ (mask.getLine (y)[1], 40) << y;
        EXPECT_EQ (mask.getLine (y)[18], 200) << y;
        for (int x = 0; x < 20; ++x)
            EXPECT_TRUE (mask.getLine (y)[x] == 40 || mask.getLine (y)[x] == 200);
    }

    for (auto [w, h] : tinySizes())
    {
        SxImageAlphaByte tiny (w, h);
        fillPhotoLike (tiny, 2);
        const auto before = bytesOf (tiny);
        EXPECT_TRUE (watershedSegmentAlpha (tiny, 100.0f, 0.0f));
        // Below three pixels on a side the mask stays as it was, yet the call still reports
        // success.
        if (w < 3 || h < 3)
        {
            EXPECT_EQ (bytesOf (tiny), before);
        }
        auto colour = photo (w, h);
        EXPECT_TRUE (watershedSegment (*colour, 0.5f, 1.0f));
    }
}

TEST (CImgOperations, SingleOperationWrappers)
{
    auto image = photo (24, 18);
    const auto alpha = alphaBytesOf (*image);
    const auto before = wordsOf (*image);

    // With 0 as the last argument the blur succeeds without changing a pixel. The negative sizes
    // in the next call are accepted and do blur.
    EXPECT_TRUE (bilateralBlurRgba (*image, 3.0f, 20.0f, 10.0f, 0));
    EXPECT_EQ (wordsOf (*image), before);
    EXPECT_TRUE (bilateralBlurRgba (*image, -5.0f, 20.0f, -8.0f, 2));
    EXPECT_NE (wordsOf (*image), before);

    EXPECT_TRUE (quantizeRgba (*image, 0)); // one level at least
    EXPECT_TRUE (quantizeRgba (*image, 4));
    EXPECT_TRUE (cimgBlurRgba (*image, -10.0f));
    EXPECT_EQ (alphaBytesOf (*image), alpha);

    auto reference = photo (24, 18);
    auto equalised = photo (24, 18);
    // Ties the default equalisation to these exact parameters: changing its defaults breaks the
    // equality at the end.
    ASSERT_TRUE (applyFourierHistogramEqualisation (*reference, *reference, 0.5f, 1.0f, 3.0f, 0.0f, 0.45f));
    ASSERT_TRUE (equaliseHistogramDefault (*equalised));
    EXPECT_EQ (wordsOf (*equalised), wordsOf (*reference));
}

TEST (CImgOperations, LanczosResizeTakesTheNewSize)
{
    auto image = imagingtest::uniformImage (20, 10, 0x80402010u);
    // The new size is truncated, 41.7 to 41 and 20.2 to 20. A uniform image must keep its exact
    // colour and alpha, edges included, so the resampling weights have to add up to one.
    ASSERT_TRUE (resizeLanczos (*image, 41.7f, 20.2f));
    ASSERT_EQ (image->width, 41);
    ASSERT_EQ (image->height, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 41; ++x)
            ASSERT_EQ (image->getPixel (x, y), 0x80402010u);

    // A negative width is no failure: the call returns true and leaves an image without pixels.
    ASSERT_TRUE (resizeLanczos (*image, -5.0f, 7.0f));
    EXPECT_FALSE (image->hasPixels());
    EXPECT_EQ (image->width, 0);
}

TEST (CImgOperations, TensorFieldsAndSmoothingFilters)
{
    auto image = photo (50, 30);
    CImg<float> t;
    ASSERT_TRUE (diffusionTensorsRgba (t, *image, 0.0f, 0.6f, false, false));
    // The field has the working size here, 50 x 30 fitted to 1000 x 600 plus one each way. With
    // the first flag set, the next call gives it the image's own width.
    EXPECT_EQ (t.width(), 1001);
    EXPECT_EQ (t.height(), 601);
    EXPECT_EQ (t.spectrum(), 3);
    ASSERT_TRUE (diffusionTensorsRgba (t, *image, 0.0f, 0.6f, true, false));
    EXPECT_EQ (t.width(), 50);
    SxImageAlphaByte mask (50, 30);
    fillPhotoLike (mask, 4);
    ASSERT_TRUE (diffusionTensorsAlpha (t, mask, 0.0f, 0.6f, false, true));
    EXPECT_EQ (t.width(), 50);
    EXPECT_EQ (t.height(), 30);

    const auto alpha = alphaBytesOf (*image);
    EXPECT_TRUE (smoothAnisotropic (*image, 0.5f, 0.6f, 0));
    EXPECT_EQ (alphaBytesOf (*image), alpha);
    EXPECT_TRUE (smoothAnisotropic (mask, 0.5f, 0.6f, 2));
    // The styles run one after another on the same mask, each starting from the previous result;
    // success is all that is asked.
    for (int style : { 0, 1, 2 })
        EXPECT_TRUE (smoothAnisotropicStyled (mask, 0.5f, 1.0f, true, style, 2));
    EXPECT_TRUE (smoothAnisotropicSharpened (mask, 0.5f, true));
}

TEST (CImgOperations, TinyImagesAreClean)
{
    for (auto [w, h] : tinySizes())
    {
        auto image = photo (w, h);
        SxImageAlphaByte mask (w, h);
        fillPhotoLike (mask, 1);
        // One tensor image serves both calls below, so the second has to replace what the first
        // left in it.
        CImg<float> t;
        EXPECT_TRUE (cimgBlurRgba (*image, 2.0f));
        EXPECT_TRUE (quantizeRgba (*image, 8));
        EXPECT_TRUE (bilateralBlurRgba (*image, 2.0f, 10.0f, 4.0f, 1));
        EXPECT_TRUE (gradientMagnitude (*image, 1.0f, 2.0f, true));
        EXPECT_TRUE (gradientMagnitude (mask, 1.0f, 1.0f, false));
        EXPECT_TRUE (diffusionTensorsRgba (t, *image, 0.0f, 0.6f, true, true));
        EXPECT_TRUE (diffusionTensorsAlpha (t, mask, 0.0f, 0.6f, true, false));
        EXPECT_TRUE (smoothAnisotropic (*image, 0.0f, 0.6f, 1));
        EXPECT_TRUE (smoothAnisotropic (mask, 0.0f, 0.6f, 1));
        EXPECT_TRUE (smoothAnisotropicStyled (mask, 0.0f, 1.0f, true, 1, 1));
        EXPECT_TRUE (smoothAnisotropicSharpened (mask, 0.0f, true));
        SxImageAlphaByte flat (w, h);
        EXPECT_TRUE (smoothAnisotropicSharpened (flat, 0.0f, true));
        // The resize gets a new photo because it changes the size of the image it is given.
        auto resized = photo (w, h);
        EXPECT_TRUE (resizeLanczos (*resized, 3.0f, 2.0f));
    }
}
