// Segmentation and superpixels on a 1350 x 1013 photograph-like picture (sky gradient,
// hard-edged shapes, texture and grain), each beside OpenCV where it does the same job.
// One thread on both sides (ours via the CPU count seam, OpenCV via setNumThreads (1)); one untimed call before
// timing; run with --benchmark_repetitions=5 for medians.
//
// Where the peers differ: OpenCV's graph segmentation joins each pixel to its four edge
// neighbours (twice each) where ours adds the two diagonals; OpenCV's SEEDS scores
// pixels by histogram where our image entry uses the mean-colour variant and also
// converts to Lab and paints the result.
#include "BenchPictures.h"
#include "core/PlatformQueries.h"
#include "core/SxPixelHelpers.h"
#include "drawing/segment/ColorRegionGraph.h"
#include "drawing/segment/GraphSegmentation.h"
#include "drawing/segment/SEEDSRevisedMeanPixels.h"
#include "drawing/segment/SuperpixelLabels.h"
#include "imaging/SxImageGeometry.h"

#include <benchmark/benchmark.h>

#include <cmath>

#if CORVELLA_HAVE_OPENCV
 #include <opencv2/core.hpp>
 #include <opencv2/imgproc.hpp>
#endif
#if CORVELLA_HAVE_XIMGPROC
 #include <opencv2/ximgproc.hpp>
#endif

namespace
{
constexpr int width = 1350, height = 1013;
// These settings feed ours and the OpenCV peers alike, so changing one here keeps the pairs
// comparable. minSize is an int for OpenCV and is cast to float where ours takes it.
constexpr float sigma = 0.8f, k = 300.0f;
constexpr int minSize = 50;
constexpr int superpixels = 400, seedsIterations = 4, seedsBins = 5, seedsNeighborhood = 2;

// Both settings hold for the whole process and nothing here puts them back, so each benchmark
// calls this first and does not depend on which one ran before it.
void oneThread()
{
    setCpuCountSourceForTesting ([] { return 1; }); // our row bands, as OpenCV's threads below
#if CORVELLA_HAVE_OPENCV
    cv::setNumThreads (1);
#endif
}

// Built on the first call and then shared by the benchmarks for the rest of the run. It is handed
// out const: code that paints into its input has to work on a clone.
const SxImageRgbaBytes& picture()
{
    static const auto image = []
    {
        auto p = makeSxRef<SxImageRgbaBytes> (width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto c = benchpictures::photoLikePixel (x, y, width, height);
                p->setPixel (makeSxColour (255, c[0], c[1], c[2]), x, y);
            }
        return p;
    }();
    return *image;
}

#if CORVELLA_HAVE_OPENCV
// OpenCV expects 8-bit colour as blue, green, red, and cv::Mat::at takes the row first, hence (y,
// x) against getPixel (x, y). Alpha is dropped, which loses nothing because the picture is written
// with alpha 255 throughout.
cv::Mat bgrPicture()
{
    const auto& image = picture();
    cv::Mat bgr (height, width, CV_8UC3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto w = image.getPixel (x, y);
            bgr.at<cv::Vec3b> (y, x) = cv::Vec3b (sxBlue (w), sxGreen (w), sxRed (w));
        }
    return bgr;
}
#endif

// The red channel as floats still in 0 to 255, not scaled to 0 to 1, so both smoothing benchmarks
// filter the same values.
std::unique_ptr<FloatPlane> redPlane()
{
    auto plane = std::make_unique<FloatPlane> (width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            plane->row (y)[x] = (float) sxRed (picture().getPixel (x, y));
    return plane;
}

//==============================================================================
void BM_SmoothOurs (benchmark::State& state)
{
    oneThread();
    auto plane = redPlane();
    benchmark::DoNotOptimize (plane->smooth (sigma));
    for (auto _ : state)
        benchmark::DoNotOptimize (plane->smooth (sigma));
}
BENCHMARK (BM_SmoothOurs)->Unit (benchmark::kMillisecond);

#if CORVELLA_HAVE_OPENCV
void BM_SmoothOpenCv (benchmark::State& state)
{
    oneThread();
    auto plane = redPlane();
    // This Mat wraps the plane's own floats without copying and is given no row step, so the plane
    // has to outlive it and its rows have to lie back to back.
    cv::Mat in (height, width, CV_32F, plane->row (0)), out;
    // The kernel vector is taken as the centre weight plus one side, so the full width counts the
    // side twice and the centre once: 5 weights would give 2 * 5 - 1 = 9. The result is odd, as
    // GaussianBlur requires.
    const int ksize = 2 * (int) gaussianKernel (sigma).size() - 1;
    cv::GaussianBlur (in, out, cv::Size (ksize, ksize), sigma, sigma, cv::BORDER_REPLICATE);
    for (auto _ : state)
    {
        cv::Mat result; // a fresh result each time, as ours returns one
        cv::GaussianBlur (in, result, cv::Size (ksize, ksize), sigma, sigma, cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize (result.data);
    }
}
BENCHMARK (BM_SmoothOpenCv)->Unit (benchmark::kMillisecond);
#endif

//==============================================================================
void BM_SegmentGraphOurs (benchmark::State& state)
{
    oneThread();
    // Besides warming up, this call builds the shared picture if no earlier benchmark did, which
    // keeps that cost out of the timed loop.
    benchmark::DoNotOptimize (segmentGraph (picture(), sigma, k, (float) minSize));
    for (auto _ : state)
        benchmark::DoNotOptimize (segmentGraph (picture(), sigma, k, (float) minSize));
}
BENCHMARK (BM_SegmentGraphOurs)->Unit (benchmark::kMillisecond);

#if CORVELLA_HAVE_XIMGPROC
void BM_SegmentGraphOpenCv (benchmark::State& state)
{
    oneThread();
    const auto bgr = bgrPicture();
    // Created once outside the loop, so the timing covers processImage and not the construction of
    // the segmenter.
    auto segmenter = cv::ximgproc::segmentation::createGraphSegmentation (sigma, k, minSize);
    cv::Mat labels;
    segmenter->processImage (bgr, labels);
    for (auto _ : state)
    {
        segmenter->processImage (bgr, labels);
        benchmark::DoNotOptimize (labels.data);
    }
}
BENCHMARK (BM_SegmentGraphOpenCv)->Unit (benchmark::kMillisecond);
#endif

//==============================================================================
void BM_SeedsOurs (benchmark::State& state)
{
    oneThread();
    // The superpixel call paints its result over its input, so it gets a private copy and the
    // shared picture stays as it was.
    auto image = picture().clone();
    seedsSuperpixelImage (*image, superpixels, seedsIterations, seedsBins, seedsNeighborhood, 0.1f, 0.25f);
    for (auto _ : state)
    {
        // Puts the original pixels back with the clock stopped. Without this the second iteration
        // would segment the flat patches painted by the first, which is a different job.
        state.PauseTiming();
        copyFrom (*image, picture());
        state.ResumeTiming();
        seedsSuperpixelImage (*image, superpixels, seedsIterations, seedsBins, seedsNeighborhood, 0.1f, 0.25f);
    }
}
BENCHMARK (BM_SeedsOurs)->Unit (benchmark::kMillisecond);

#if CORVELLA_HAVE_XIMGPROC
void BM_SeedsOpenCv (benchmark::State& state)
{
    oneThread();
    const auto bgr = bgrPicture();
    int bw = 0, bh = 0, levels = 0;
    // Our own block chooser fills in levels, so OpenCV works with the same depth of block merging
    // for this size and superpixel count. The block sizes bw and bh come back too but are not
    // passed on.
    SEEDSRevised::chooseBlocks (width, height, superpixels, bw, bh, levels);
    const auto run = [&]
    {
        // Making the object inside the run counts its setup in the time. OpenCV takes its
        // smoothing prior before the histogram bins, whereas our call takes the bins first, so the
        // last two arguments are swapped between the two sides.
        auto seeds = cv::ximgproc::createSuperpixelSEEDS (width, height, 3, superpixels, levels, seedsNeighborhood, seedsBins);
        seeds->iterate (bgr, seedsIterations);
        cv::Mat labels;
        seeds->getLabels (labels);
        return labels;
    };
    run();
    for (auto _ : state)
        benchmark::DoNotOptimize (run().data);
}
BENCHMARK (BM_SeedsOpenCv)->Unit (benchmark::kMillisecond);
#endif

//==============================================================================
SxRef<SxImageRgbaBytes> segmentedLabels()
{
    // Segments a clone in place and starts the random source from the same value in each call, so
    // both benchmarks that use this begin from the same label image.
    auto labels = picture().clone();
    SegmentRandom random (1);
    segmentGraphRandomColors (*labels, sigma, k, (float) minSize, random);
    return labels;
}

void BM_RegionGraphOurs (benchmark::State& state)
{
    oneThread();
    const auto labels = segmentedLabels();
    // labels stays untouched as the master copy, while work is the scratch image that gets
    // refilled from it before each build.
    auto work = labels->clone();
    auto output = makeSxRef<SxImageRgbaBytes> (width, height);
    { ColorRegionGraph warm (*output, picture(), *work, {}, false, false, 1); }
    for (auto _ : state)
    {
        state.PauseTiming();
        copyFrom (*work, *labels); // building rewrites the label image
        state.ResumeTiming();
        // Construction is the work being measured. The graph goes out of scope at the end of the
        // loop body, so its destruction is timed as well.
        ColorRegionGraph graph (*output, picture(), *work, {}, false, false, 1);
        benchmark::DoNotOptimize (graph.keys.data());
        state.counters["regions"] = (double) graph.keys.size();
    }
}
BENCHMARK (BM_RegionGraphOurs)->Unit (benchmark::kMillisecond);

#if CORVELLA_HAVE_OPENCV
void BM_ConnectedComponentsOpenCv (benchmark::State& state)
{
    oneThread();
    const auto labels = segmentedLabels();
    // Connected components needs a two-level image, so the segment colours are split on red: 127
    // becomes 0 and 128 becomes 255. Neighbouring segments above the threshold merge into one
    // component, and the zeros count as background, so the result is not the region count of the
    // benchmark above.
    cv::Mat mask (height, width, CV_8U);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            mask.at<uchar> (y, x) = sxRed (labels->getPixel (x, y)) > 127 ? 255 : 0;
    cv::Mat out, stats, centroids;
    cv::connectedComponentsWithStats (mask, out, stats, centroids, 8, CV_32S);
    for (auto _ : state)
        benchmark::DoNotOptimize (cv::connectedComponentsWithStats (mask, out, stats, centroids, 8, CV_32S));
}
BENCHMARK (BM_ConnectedComponentsOpenCv)->Unit (benchmark::kMillisecond);
#endif

//==============================================================================
/** Labels of blocks: about `count` of them, dense. */
void BM_MeanColourImage (benchmark::State& state)
{
    oneThread();
    // Blocks are laid out in a square, so the count is rounded down to a square number: 100 gives
    // 10 x 10, while 2000 gives 44 x 44 = 1936.
    const int across = (int) std::sqrt ((double) state.range (0));
    // Labels run row by row from 0 with no gaps. With 44 across, the last pixel (1349, 1012) falls
    // in block row 43 and column 43, giving 43 * 44 + 43 = 1935.
    std::vector<int> labels ((size_t) width * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            labels[(size_t) y * width + x] = (y * across / height) * across + x * across / width;
    benchmark::DoNotOptimize (labelsToMeanColorImage (labels.data(), picture()));
    for (auto _ : state)
        benchmark::DoNotOptimize (labelsToMeanColorImage (labels.data(), picture()));
}
BENCHMARK (BM_MeanColourImage)->Arg (100)->Arg (2000)->Unit (benchmark::kMillisecond);
} // namespace
