// Edge, bevel, tone and colour filters on a 4000 x 3000 photograph or mask, each
// beside OpenCV doing the same job in the same run. One thread on both sides (our
// row bands via the CPU count seam, OpenCV via setNumThreads (1)); one untimed call
// before timing; run with --benchmark_repetitions=5 for medians.
#include "core/PlatformQueries.h"
#include "core/SxImageMemory.h"
#include "filters/alpha/SxRoundBevel.h"
#include "filters/blur/SxDifferenceOfBlurs.h"
#include "filters/colour/SxDeriche.h"
#include "filters/colour/SxColourConversions.h"
#include "filters/edges/SxSketchFilters.h"
#include "filters/edges/SxSobelEdges.h"
#include "filters/edges/SxSusanEdges.h"
#include "filters/median/SxSlidingMedian.h"
#include "filters/tone/SxPosterise.h"
#include "imaging/SxImageGeometry.h"

#include <benchmark/benchmark.h>

#include <CImg.h>

#include <algorithm>
#include <cmath>
#include <string>

#if CORVELLA_HAVE_OPENCV
 #include <opencv2/core.hpp>
 #include <opencv2/imgproc.hpp>
#endif
#if CORVELLA_HAVE_XIMGPROC
 #include <opencv2/ximgproc.hpp>
#endif

namespace
{
// Times our filters and library calls doing comparable work on three synthetic inputs: a colour
// photo, its grey and a mask of blobs. Fixed formulas and a fixed seed make the inputs identical
// from run to run, so both sides of a pair see the same pixels. gradientMapOurs, susanOurs and
// thinLinesOurs refill their working picture with the clock stopped, because those filters write
// over it. matOf and rgbOf hand our pictures to OpenCV, the first by sharing memory, the second by
// copying.
constexpr int width = 4000, height = 3000;

// Both settings hold for the whole process and outlast the benchmark, so a benchmark that relies
// on one thread calls this itself before doing anything else.
void oneThread()
{
    setCpuCountSourceForTesting ([] { return 1; });
#if CORVELLA_HAVE_OPENCV
    cv::setNumThreads (1);
#endif
}

/** Photograph-like colour: gradients, hard-edged shapes, texture and noise, random alpha. */
SxRef<SxImageRgbaBytes> photo()
{
    auto image = makeSxRef<SxImageRgbaBytes> (width, height);
    juce::uint32 state = 987654321;
    for (int y = 0; y < height; ++y)
    {
        auto* p = image->getLine (y);
        for (int x = 0; x < width; ++x, p += 4)
        {
            state = state * 1664525u + 1013904223u;
            // The top four bits give noise from -8 to 7.
            const int noise = (int) (state >> 28) - 8;
            // One cell in three along each row and column of 97 x 61 cells is a shape, so the hard
            // edges run in diagonal steps.
            const bool shape = ((x / 97) + (y / 61)) % 3 == 0;
            const int texture = ((x * 7 + y * 3) % 23) * 2;
            p[0] = (juce::uint8) (state >> 8);
            // The sum can leave the byte range at both ends: in a shape, 210 + 7 + 44 = 261 is cut
            // to 255, and in the last channel 0 + 50 - 8 - 44 = -2 is raised to 0. Without the
            // limit both would wrap.
            p[1] = (juce::uint8) juce::jlimit (0, 255, (shape ? 210 : x * 200 / width) + noise + texture);
            p[2] = (juce::uint8) juce::jlimit (0, 255, (shape ? 40 : y * 220 / height) + noise);
            p[3] = (juce::uint8) juce::jlimit (0, 255, ((x + y) * 150 / (width + height)) + 50 + noise - texture);
        }
    }
    return image;
}

/** The grey of the photograph. */
SxImageAlphaByte greyPhoto()
{
    const auto colour = photo();
    SxImageAlphaByte grey (width, height);
    for (int y = 0; y < height; ++y)
    {
        const auto* p = colour->getLine (y);
        auto* out = grey.getLine (y);
        for (int x = 0; x < width; ++x, p += 4)
            out[x] = (juce::uint8) ((p[1] + p[2] + p[3]) / 3);
    }
    return grey;
}

/** A mask of blobs: what bevels and thinning are given. */
SxImageAlphaByte blobMask()
{
    SxImageAlphaByte mask (width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int cx = (x % 400) - 200, cy = (y % 300) - 150;
            // An ellipse in the middle of each 400 x 300 cell, 120 pixels to either side and about
            // 85 up and down, so neighbours never touch. The second test adds full-height stripes
            // 13 pixels wide every 13 x 17 = 221 pixels, at x = 0 to 12, 221 to 233 and so on. The
            // conditional binds loosest, so 255 goes to either case.
            mask.getLine (y)[x] = cx * cx + cy * cy * 2 < 120 * 120 || (x / 13) % 17 == 0 ? 255 : 0;
        }
    return mask;
}

#if CORVELLA_HAVE_OPENCV
// Only a header over the image's own bytes: the image must outlive the Mat, and its rows must
// follow each other without padding, as no step is given.
cv::Mat matOf (SxImageAlphaByte& image) { return cv::Mat (image.height, image.width, CV_8UC1, image.pixels); }
// Drops byte 0, the alpha, and keeps the other three in their order, which is the order
// COLOR_RGB2Lab expects.
cv::Mat rgbOf (const SxImageRgbaBytes& image)
{
    cv::Mat rgb (image.height, image.width, CV_8UC3);
    for (int y = 0; y < image.height; ++y)
    {
        const auto* p = image.getLine (y);
        auto* out = rgb.ptr<juce::uint8> (y);
        for (int x = 0; x < image.width; ++x, p += 4, out += 3)
            std::copy (p + 1, p + 4, out);
    }
    return rgb;
}
#endif

//==============================================================================
void sobelOurs (benchmark::State& state)
{
    oneThread();
    auto source = greyPhoto();
    SxImageAlphaByte out (width, height);
    sobelEdgesAlpha (source, out);
    for (auto _ : state)
        sobelEdgesAlpha (source, out);
}
BENCHMARK (sobelOurs)->Unit (benchmark::kMillisecond);

#if CORVELLA_HAVE_OPENCV
void sobelOpenCV (benchmark::State& state)
{
    oneThread();
    auto source = greyPhoto();
    const auto in = matOf (source);
    cv::Mat dx, dy, ax, ay, out;
    const auto run = [&]
    {
        // The derivatives are signed and reach 4 x 255 = 1020 either way, hence 16 bits.
        // convertScaleAbs and add both saturate: dx = -100 and dy = 200 give 100 + 200, stored as
        // 255.
        cv::Sobel (in, dx, CV_16S, 1, 0, 3);
        cv::Sobel (in, dy, CV_16S, 0, 1, 3);
        cv::convertScaleAbs (dx, ax);
        cv::convertScaleAbs (dy, ay);
        cv::add (ax, ay, out);
    };
    run();
    for (auto _ : state)
        run();
}
BENCHMARK (sobelOpenCV)->Unit (benchmark::kMillisecond);
#endif

void labBytesOurs (benchmark::State& state)
{
    oneThread();
    const auto source = photo();
    SxImageRgbaBytes lab (width, height), back (width, height);
    // Both directions run once whatever the argument, because the way back needs lab filled. Mind
    // the argument order: toLabBytes takes its destination second, labBytesToRgba takes it first.
    toLabBytes (*source, lab);
    labBytesToRgba (back, lab);
    for (auto _ : state)
    {
        if (state.range (0) == 0)
            toLabBytes (*source, lab);
        else
            labBytesToRgba (back, lab);
    }
}
BENCHMARK (labBytesOurs)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

#if CORVELLA_HAVE_OPENCV
void labBytesOpenCV (benchmark::State& state)
{
    oneThread();
    const auto rgb = rgbOf (*photo());
    cv::Mat lab, back;
    cv::cvtColor (rgb, lab, cv::COLOR_RGB2Lab);
    cv::cvtColor (lab, back, cv::COLOR_Lab2RGB);
    for (auto _ : state)
    {
        if (state.range (0) == 0)
            cv::cvtColor (rgb, lab, cv::COLOR_RGB2Lab);
        else
            cv::cvtColor (lab, back, cv::COLOR_Lab2RGB);
    }
}
BENCHMARK (labBytesOpenCV)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
#endif

void roundBevelOurs (benchmark::State& state)
{
    oneThread();
    auto mask = blobMask();
    SxImageAlphaByte out (width, height);
    roundBevelAlpha (mask, out, (int) state.range (0), true);
    for (auto _ : state)
        roundBevelAlpha (mask, out, (int) state.range (0), true);
}
BENCHMARK (roundBevelOurs)->Arg (8)->Arg (32)->Unit (benchmark::kMillisecond);

#if CORVELLA_HAVE_OPENCV
/** The same falloff by OpenCV: the distance to the shape, then the linear ramp over R. */
void roundBevelOpenCV (benchmark::State& state)
{
    oneThread();
    auto mask = blobMask();
    const auto in = matOf (mask);
    cv::Mat outside, distance, ramp;
    const double radius = (double) state.range (0);
    const auto run = [&]
    {
        // distanceTransform measures to the nearest zero pixel, so the shape has to be the zeros.
        cv::bitwise_not (in, outside);
        cv::distanceTransform (outside, distance, cv::DIST_L2, 5);
        // This is 255 - 255 * d / R, saturated to a byte. For R = 8, d = 0 gives 255, d = 2 gives
        // 191, and 8 or more gives 0.
        distance.convertTo (ramp, CV_8U, -255.0 / radius, 255.0);
    };
    run();
    for (auto _ : state)
        run();
}
BENCHMARK (roundBevelOpenCV)->Arg (8)->Arg (32)->Unit (benchmark::kMillisecond);
#endif

void posteriseOurs (benchmark::State& state)
{
    oneThread();
    const auto source = photo();
    SxImageRgbaBytes work (*source);
    for (auto _ : state)
        posterise (work, 4);
}
BENCHMARK (posteriseOurs)->Unit (benchmark::kMillisecond);

void gradientMapOurs (benchmark::State& state)
{
    oneThread();
    const auto source = photo();
    const std::vector<juce::uint32> colours { 0xff000000u | 0xffu, 0x0000ff00u | 0xffu, 0x00ff0000u | 0xffu, 0xffff0000u | 0xffu,
                                              0xffffffffu };
    SxImageRgbaBytes work (*source);
    for (auto _ : state)
    {
        // Without the refill, the second iteration would map colours that are already mapped.
        // Pausing keeps the copy out of the time.
        state.PauseTiming();
        copyFrom (work, *source);
        state.ResumeTiming();
        gradientMapFiveColours (work, colours);
    }
}
BENCHMARK (gradientMapOurs)->Unit (benchmark::kMillisecond);

#if CORVELLA_HAVE_OPENCV
void lutOpenCV (benchmark::State& state)
{
    oneThread();
    const auto rgb = rgbOf (*photo());
    cv::Mat table (1, 256, CV_8UC3), out;
    // Each channel has its own curve: four steps, an inversion and a halving. Level 130 gives 130
    // / 64 * 85 = 170, then 125, then 65.
    for (int i = 0; i < 256; ++i)
        table.at<cv::Vec3b> (0, i) = { (juce::uint8) (i / 64 * 85), (juce::uint8) (255 - i), (juce::uint8) (i / 2) };
    cv::LUT (rgb, table, out);
    for (auto _ : state)
        cv::LUT (rgb, table, out);
}
BENCHMARK (lutOpenCV)->Unit (benchmark::kMillisecond);
#endif

void susanOurs (benchmark::State& state)
{
    oneThread();
    const auto source = greyPhoto();
    SxImageAlphaByte work (source);
    for (auto _ : state)
    {
        state.PauseTiming();
        work.copyFrom (source);
        state.ResumeTiming();
        drawSusanEdges (work);
    }
}
BENCHMARK (susanOurs)->Unit (benchmark::kMillisecond);

#if CORVELLA_HAVE_OPENCV
void cannyOpenCV (benchmark::State& state)
{
    oneThread();
    auto source = greyPhoto();
    const auto in = matOf (source);
    cv::Mat out;
    // Gradients above 60 start an edge; those between 20 and 60 stay only where they connect to
    // one.
    cv::Canny (in, out, 20, 60);
    for (auto _ : state)
        cv::Canny (in, out, 20, 60);
}
BENCHMARK (cannyOpenCV)->Unit (benchmark::kMillisecond);
#endif

void thinLinesOurs (benchmark::State& state)
{
    oneThread();
    const auto mask = blobMask();
    SxImageAlphaByte work (mask);
    for (auto _ : state)
    {
        state.PauseTiming();
        work.copyFrom (mask);
        state.ResumeTiming();
        thinLines (work);
    }
}
// One iteration per repetition, with no untimed call first. The three repetitions fixed here take
// precedence over the count given on the command line, and the same holds for thinningOpenCV.
BENCHMARK (thinLinesOurs)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (3);

#if CORVELLA_HAVE_XIMGPROC
void thinningOpenCV (benchmark::State& state)
{
    oneThread();
    auto mask = blobMask();
    const auto in = matOf (mask);
    cv::Mat out;
    for (auto _ : state)
        cv::ximgproc::thinning (in, out, cv::ximgproc::THINNING_ZHANGSUEN);
}
BENCHMARK (thinningOpenCV)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (3);
#endif

/** The photocopy effect runs two Deriche blurs of the lightness (sigma 1.8 from
    sharpness 0.5, sigma 3.3 from mask radius 10) and its ratio histogram. */
void photocopyOurs (benchmark::State& state)
{
    oneThread();
    auto source = greyPhoto();
    SxImageAlphaByte out (width, height);
    photocopyAlpha (source, out, 10.0f, 0.5f, 0.25f);
    for (auto _ : state)
        photocopyAlpha (source, out, 10.0f, 0.5f, 0.25f);
}
BENCHMARK (photocopyOurs)->Unit (benchmark::kMillisecond);

/** CImg's Deriche blur (is_gaussian false) of a float plane at the same two sigmas. */
void photocopyCImgDeriche (benchmark::State& state)
{
    const auto source = greyPhoto();
    cimg_library::CImg<float> plane (width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            plane (x, y) = source.getLine (y)[x];
    // The constant is 1 / 255, so this is 2 ln 255, about 11.08. A Gaussian falls to 1 / 255 at
    // radius r when sigma is the square root of r * r / 11.08: radius 6 gives 1.80 and radius 11
    // gives 3.30.
    const double lnInverse = -2.0 * std::log (0.00392156862745098);
    const float fine = (float) std::sqrt (36.0 / lnInverse), coarse = (float) std::sqrt (121.0 / lnInverse);
    cimg_library::CImg<float> a (plane), b (plane);
    const auto run = [&]
    {
        // The blurs work in place, so both planes start again from the source; these copies are
        // part of the time.
        a = plane;
        b = plane;
        a.blur (fine, 1u, false);
        b.blur (coarse, 1u, false);
    };
    run();
    for (auto _ : state)
        run();
}
BENCHMARK (photocopyCImgDeriche)->Unit (benchmark::kMillisecond);

void slidingMedianOurs (benchmark::State& state)
{
    oneThread();
    const auto source = photo();
    SxImageRgbaBytes out (width, height);
    slidingMedianFilterRgba (*source, out, (float) state.range (0));
    for (auto _ : state)
        slidingMedianFilterRgba (*source, out, (float) state.range (0));
}
BENCHMARK (slidingMedianOurs)->Arg (3)->Arg (15)->Unit (benchmark::kMillisecond);

#if CORVELLA_HAVE_OPENCV
void medianOpenCV (benchmark::State& state)
{
    oneThread();
    const auto source = photo();
    const cv::Mat in (height, width, CV_8UC4, source->pixels);
    cv::Mat out;
    // medianBlur takes an odd side, not a radius: 3 becomes 7 and 15 becomes 31. All four channels
    // are filtered, the alpha too.
    const int side = 2 * (int) state.range (0) + 1;
    cv::medianBlur (in, out, side);
    for (auto _ : state)
        cv::medianBlur (in, out, side);
}
BENCHMARK (medianOpenCV)->Arg (3)->Arg (15)->Unit (benchmark::kMillisecond);
#endif

void adaptiveThresholdOurs (benchmark::State& state)
{
    oneThread();
    auto source = greyPhoto();
    SxImageAlphaByte out (width, height);
    adaptiveThresholdAlpha (source, out, 7.0f, 0.5f);
    for (auto _ : state)
        adaptiveThresholdAlpha (source, out, 7.0f, 0.5f);
}
BENCHMARK (adaptiveThresholdOurs)->Unit (benchmark::kMillisecond);

void differenceOfBlursOurs (benchmark::State& state)
{
    oneThread();
    // The wide blur's full-size scratch is a pixel block: kept for the next call while a
    // reuse scope lives, as a full-size render holds one, and as OpenCV's side keeps its
    // Mats. Without it every call takes 12 MB of fresh pages (faults and clearing).
    const sximage::PixelBlockReuse keepBlocks;
    auto source = greyPhoto();
    SxImageAlphaByte out (width, height);
    differenceOfBlursAlpha (source, out, 3.0f);
    // Read after the untimed call, so blocks first taken there don't count.
    const auto freshBefore = sximage::getFreshLargeBlockBytes();
    for (auto _ : state)
        differenceOfBlursAlpha (source, out, 3.0f);
    // The floor of 1 avoids dividing by zero if no iteration ran. A megabyte is 1e6 bytes here,
    // rounded to a whole number: 12,000,000 fresh bytes per call show as 12.
    const auto fresh = (double) (sximage::getFreshLargeBlockBytes() - freshBefore) / (double) std::max<benchmark::IterationCount> (1, state.iterations());
    state.SetLabel ("blocks kept; fresh MB per call " + std::to_string ((int) std::lround (fresh / 1e6)));
}
BENCHMARK (differenceOfBlursOurs)->Unit (benchmark::kMillisecond);

#if CORVELLA_HAVE_OPENCV
/** A mean over the box of side 2 x 7 + 1 less an offset (ours blurs with two box passes). */
void adaptiveThresholdOpenCV (benchmark::State& state)
{
    oneThread();
    auto source = greyPhoto();
    const auto in = matOf (source);
    cv::Mat out;
    // A pixel turns white when it is above its local mean less 6.4: with a mean of 100, 94 becomes
    // 255 and 93 becomes 0.
    cv::adaptiveThreshold (in, out, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY, 15, 6.4);
    for (auto _ : state)
        cv::adaptiveThreshold (in, out, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY, 15, 6.4);
}
BENCHMARK (adaptiveThresholdOpenCV)->Unit (benchmark::kMillisecond);

/** Two Gaussians of sigma about the radii ours uses, then the clipped difference. */
void differenceOfBlursOpenCV (benchmark::State& state)
{
    oneThread();
    auto source = greyPhoto();
    const auto in = matOf (source);
    cv::Mat narrow, wide, out;
    const auto run = [&]
    {
        // A size of 0 x 0 makes OpenCV derive the kernel from sigma, so the wider blur gets the
        // larger kernel.
        cv::GaussianBlur (in, narrow, cv::Size (0, 0), 3.0);
        cv::GaussianBlur (in, wide, cv::Size (0, 0), 5.0);
        // On bytes this saturates, so a pixel whose wide blur is the brighter gives 0: 100 - 120
        // doesn't wrap to 236.
        cv::subtract (narrow, wide, out);
    };
    run();
    for (auto _ : state)
        run();
}
BENCHMARK (differenceOfBlursOpenCV)->Unit (benchmark::kMillisecond);
#endif
} // namespace
