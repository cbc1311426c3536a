// Mask regions, mosaic edge maps, tone-and-tint, mosaic tiles and halftone screens on
// a 4000 x 3000 photograph (shapes over gradients with texture and grain) and masks
// made from it, each beside its nearest OpenCV twin in the same run where one exists:
// connectedComponentsWithStats (4-connected), cv::floodFill, sepFilter2D per direction
// with the strongest byte and the gradient length (the three maps ours makes), and cv::LUT. One thread on both sides (ours via the CPU count
// seam, OpenCV via setNumThreads (1)); one untimed call before
// timing; run with --benchmark_repetitions=5 for medians. The mosaic tiles and the
// halftone screens have no library twin and report time per pixel.
#include "BenchPictures.h"
#include "core/PlatformQueries.h"
#include "core/SxPixelHelpers.h"
#include "filters/halftone/SxHalftoneScreen.h"
#include "filters/median/SxMedianFilter.h"
#include "filters/mosaic/SxMosaicEdges.h"
#include "filters/mosaic/SxMosaicTiles.h"
#include "filters/regions/SxMaskRegions.h"
#include "filters/tint/SxToneAndTint.h"

#include <benchmark/benchmark.h>

#if CORVELLA_HAVE_OPENCV
 #include <opencv2/core.hpp>
 #include <opencv2/imgproc.hpp>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int width = 4000, height = 3000;

void oneThread()
{
    setCpuCountSourceForTesting ([] { return 1; }); // our row bands, as OpenCV's threads below
#if CORVELLA_HAVE_OPENCV
    cv::setNumThreads (1);
#endif
}

const SxImageRgbaBytes& photo()
{
    static const auto image = []
    {
        auto im = makeSxRef<SxImageRgbaBytes> (width, height);
        benchpictures::fillPhotoLike (*im);
        return im;
    }();
    return *image;
}

/** The bright parts of the photograph, smoothed by a median until its blobs number
    well under a thousand (windows, the round object, bright sky). */
const SxImageAlphaByte& blobMask()
{
    static const auto mask = []
    {
        SxImageAlphaByte grey (photo());
        for (int i = 0; i < width * height; ++i)
            grey.pixels[i] = grey.pixels[i] >= 185 ? 255 : 0;
        auto smoothed = makeSxRef<SxImageAlphaByte> (width, height);
        medianFilterAlpha (grey, *smoothed, 8);
        return smoothed;
    }();
    return *mask;
}

/** A mask that is one region the size of the image, with a few holes. */
const SxImageAlphaByte& wholeMask()
{
    static const auto mask = []
    {
        auto m = makeSxRef<SxImageAlphaByte> (width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                m->getLine (y)[x] = (x % 97 == 50 && y % 89 == 40) ? 0 : 255;
        return m;
    }();
    return *mask;
}

//==============================================================================
void maskRegionsOurs (benchmark::State& state)
{
    oneThread();
    const auto& mask = blobMask();
    SxImage16 labels (width, height);
    std::vector<SxRectF> regions;
    std::vector<juce::Point<float>> seeds;
    findMaskRegions (mask, &labels, regions, seeds, 128, true);
    const auto found = regions.size();
    for (auto _ : state)
    {
        regions.clear();
        seeds.clear();
        findMaskRegions (mask, &labels, regions, seeds, 128, true);
    }
    state.SetLabel (std::to_string (found) + " regions, flood mode");
}
BENCHMARK (maskRegionsOurs)->Unit (benchmark::kMillisecond);

void floodLabelOurs (benchmark::State& state)
{
    oneThread();
    const auto& mask = wholeMask();
    SxImage16 labels (width, height);
    SxRectF bounds;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::fill (labels.pixels, labels.pixels + (size_t) width * height, (juce::uint16) 0);
        state.ResumeTiming();
        floodFillLabel (mask, labels, 128, bounds, 0, 0, 1);
    }
    const auto filled = std::count (labels.pixels, labels.pixels + (size_t) width * height, (juce::uint16) 1);
    state.SetLabel ("one image-sized region into a 16-bit label map, " + std::to_string (filled) + " pixels");
}
BENCHMARK (floodLabelOurs)->Unit (benchmark::kMillisecond);

#if CORVELLA_HAVE_OPENCV
cv::Mat matOf (const SxImageAlphaByte& m) { return cv::Mat (m.height, m.width, CV_8UC1, m.pixels); }
cv::Mat matOf (const SxImageRgbaBytes& m) { return cv::Mat (m.height, m.width, CV_8UC4, m.pixels); }

void maskRegionsOpenCv (benchmark::State& state)
{
    oneThread();
    cv::Mat labels, stats, centroids;
    const auto count = cv::connectedComponentsWithStats (matOf (blobMask()), labels, stats, centroids, 4, CV_16U) - 1;
    for (auto _ : state)
        cv::connectedComponentsWithStats (matOf (blobMask()), labels, stats, centroids, 4, CV_16U);
    state.SetLabel (std::to_string (count) + " regions, connectedComponentsWithStats, 4-connected");
}
BENCHMARK (maskRegionsOpenCv)->Unit (benchmark::kMillisecond);

void floodLabelOpenCv (benchmark::State& state)
{
    oneThread();
    cv::Mat work;
    for (auto _ : state)
    {
        state.PauseTiming();
        matOf (wholeMask()).copyTo (work);
        state.ResumeTiming();
        cv::floodFill (work, cv::Point (0, 0), cv::Scalar (1), nullptr, cv::Scalar (0), cv::Scalar (0), 4);
    }
    state.SetLabel ("cv::floodFill, 4-connected, in place");
}
BENCHMARK (floodLabelOpenCv)->Unit (benchmark::kMillisecond);
#endif

//==============================================================================
void edgeMapsOurs (benchmark::State& state)
{
    oneThread();
    MosaicContext context;
    buildEdgeMaps (photo(), 0, 0, width, height, 1.0f, context);
    for (auto _ : state)
        buildEdgeMaps (photo(), 0, 0, width, height, 1.0f, context);
    state.SetLabel ("both directions, four bytes each, and the magnitude");
}
BENCHMARK (edgeMapsOurs)->Unit (benchmark::kMillisecond);

#if CORVELLA_HAVE_OPENCV
/** The three maps ours makes, from OpenCV's own operations: both directions on all four
    bytes (sepFilter2D with the same taps, rounding where ours truncates), each pixel's
    byte farthest from 128 (the earlier on ties) per direction, and the gradient length
    truncated to a byte with a rim of 5. */
struct OpenCvEdgeMaps
{
    cv::Mat smooth = cv::Mat (1, 7, CV_32F), derive = cv::Mat (1, 7, CV_32F);
    cv::Mat filtered, channels[4], distances[4], nearer, gradientX, gradientY, fx, fy, length, magnitude;

    OpenCvEdgeMaps()
    {
        const auto s = edgeSmoothingKernel (1.0f), d = edgeDerivativeKernel (1.0f);
        for (int i = 0; i < 7; ++i)
        {
            smooth.at<float> (i) = (float) s.taps[(size_t) i] / (float) s.normaliser;
            derive.at<float> (i) = (float) d.taps[(size_t) i] / (float) d.normaliser;
        }
    }

    void strongestByte (cv::Mat& out)
    {
        cv::split (filtered, channels);
        channels[0].copyTo (out);
        cv::absdiff (channels[0], cv::Scalar (128), distances[0]);
        for (int b = 1; b < 4; ++b)
        {
            cv::absdiff (channels[b], cv::Scalar (128), distances[b]);
            cv::compare (distances[b], distances[0], nearer, cv::CMP_GT);
            channels[b].copyTo (out, nearer);
            cv::max (distances[0], distances[b], distances[0]);
        }
    }

    void run (const cv::Mat& image)
    {
        cv::sepFilter2D (image, filtered, CV_8U, derive, smooth, cv::Point (-1, -1), 128.0, cv::BORDER_REPLICATE);
        strongestByte (gradientX);
        cv::sepFilter2D (image, filtered, CV_8U, smooth, derive, cv::Point (-1, -1), 128.0, cv::BORDER_REPLICATE);
        strongestByte (gradientY);
        gradientX.convertTo (fx, CV_32F, 1.0, -128.0);
        gradientY.convertTo (fy, CV_32F, 1.0, -128.0);
        cv::magnitude (fx, fy, length);
        // convertTo rounds; less 0.499 it truncates, as no length of whole-number sides
        // below 182 lies within 0.001 under the next whole number.
        length.convertTo (magnitude, CV_8U, 1.0, -0.499);
        const int h = magnitude.rows, w = magnitude.cols;
        for (const auto& rim : { cv::Rect (0, 0, w, 1), cv::Rect (0, h - 1, w, 1), cv::Rect (0, 0, 1, h), cv::Rect (w - 1, 0, 1, h) })
            magnitude (rim).setTo (5);
    }
};

/** The share of bytes two maps hold alike, and of those within 2 (the sides round differently). */
std::string agreement (const char* name, const std::vector<juce::uint8>& ours, const cv::Mat& theirs, double& worstNear)
{
    size_t same = 0, near = 0;
    for (size_t i = 0; i < ours.size(); ++i)
    {
        const int d = std::abs ((int) ours[i] - (int) theirs.data[i]);
        same += d == 0;
        near += d <= 2;
    }
    const double n = (double) ours.size();
    worstNear = std::min (worstNear, near / n);
    char text[96];
    std::snprintf (text, sizeof (text), "%s %.1f%% equal, %.2f%% within 2", name, 100.0 * same / n, 100.0 * near / n);
    return text;
}

void edgeMapsOpenCv (benchmark::State& state)
{
    oneThread();
    OpenCvEdgeMaps maps;
    const auto image = matOf (photo());
    maps.run (image);

    // Both sides must make the same maps: compare once, before timing.
    MosaicContext ours;
    buildEdgeMaps (photo(), 0, 0, width, height, 1.0f, ours);
    double worstNear = 1.0;
    const auto label = agreement ("x", ours.gradientX, maps.gradientX, worstNear) + "; "
                     + agreement ("y", ours.gradientY, maps.gradientY, worstNear) + "; "
                     + agreement ("length", ours.magnitude, maps.magnitude, worstNear);
    if (worstNear < 0.99)
        state.SkipWithError (("the maps differ from ours: " + label).c_str());

    for (auto _ : state)
        maps.run (image);
    state.SetLabel ("sepFilter2D x2 on four bytes, strongest byte, length; vs ours " + label);
}
BENCHMARK (edgeMapsOpenCv)->Unit (benchmark::kMillisecond);
#endif

//==============================================================================
void toneAndTintOurs (benchmark::State& state)
{
    oneThread();
    SxImageRgbaBytes target (width, height);
    toneAndTint (target, photo(), 0.2f, 0.3f, 0u, 0.0f, 0.0f);
    for (auto _ : state)
        toneAndTint (target, photo(), 0.2f, 0.3f, 0u, 0.0f, 0.0f);
    state.SetLabel ("brightness and contrast only");
}
BENCHMARK (toneAndTintOurs)->Unit (benchmark::kMillisecond);

#if CORVELLA_HAVE_OPENCV
void toneAndTintOpenCv (benchmark::State& state)
{
    oneThread();
    cv::Mat table (1, 256, CV_8UC4), out;
    for (int i = 0; i < 256; ++i)
        table.at<cv::Vec4b> (i) = cv::Vec4b ((uchar) i, (uchar) (255 - i), (uchar) (i / 2), (uchar) i);
    for (auto _ : state)
        cv::LUT (matOf (photo()), table, out);
    state.SetLabel ("cv::LUT, one table per channel");
}
BENCHMARK (toneAndTintOpenCv)->Unit (benchmark::kMillisecond);
#endif

//==============================================================================
void mosaicTilesOurs (benchmark::State& state)
{
    oneThread();
    SxImageRgbaBytes image (width, height);
    SxImageAlphaByte mask (width, height);
    for (auto _ : state)
    {
        state.PauseTiming();
        std::copy_n (photo().pixels, (size_t) width * height, image.pixels);
        state.ResumeTiming();
        renderMosaicTiles (image, &mask, (int) state.range (0), 2, 0.3f, false);
    }
    state.SetItemsProcessed ((int64_t) state.iterations() * width * height);
    state.SetLabel ("cell " + std::to_string (state.range (0)) + ", gap 2, with mask; items are pixels");
}
BENCHMARK (mosaicTilesOurs)->Arg (12)->Arg (40)->Unit (benchmark::kMillisecond);

void halftoneOurs (benchmark::State& state)
{
    oneThread();
    SxImageRgbaBytes target (width, height);
    const int oversample = (int) state.range (0);
    halftoneScreen (photo(), target, 8.0f, oversample, 1, 0);
    for (auto _ : state)
        halftoneScreen (photo(), target, 8.0f, oversample, 1, 0);
    state.SetItemsProcessed ((int64_t) state.iterations() * width * height);
    state.SetLabel ("cell 8, three screens, Round, oversample " + std::to_string (oversample) + "; items are pixels");
}
BENCHMARK (halftoneOurs)->Arg (1)->Arg (3)->Unit (benchmark::kMillisecond);
} // namespace
