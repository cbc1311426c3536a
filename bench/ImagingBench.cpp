// Image operations on photograph-sized images, each beside OpenCV doing the same
// job in the same run. Both sides run on one thread (our row bands via the CPU
// count seam, OpenCV via setNumThreads (1)), both make one untimed call first so
// that first writes to fresh pages fall on neither side, and both reuse their
// outputs across iterations. Sizes: 4000 x 3000 unless stated. Inputs: a
// photograph-like picture (edges, texture, grain) and, where colours matter,
// random colours. Run with --benchmark_repetitions=5 and read the medians.
#include "core/PlatformQueries.h"
#include "imaging/SxAlphaWeighting.h"
#include "imaging/SxBlurs.h"
#include "imaging/SxColourSpaces.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxImageGeometry.h"

#include "BenchPictures.h"

#include <benchmark/benchmark.h>

#if CORVELLA_HAVE_OPENCV
 #include <opencv2/core.hpp>
 #include <opencv2/imgproc.hpp>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
constexpr int photoWidth = 4000, photoHeight = 3000;
constexpr int largeWidth = 6000, largeHeight = 4000, downscaledWidth = 1400;

enum Picture
{
    photograph = 0,
    randomColours = 1
};

/** An opaque picture (pixels alpha, red, green, blue in memory). */
SxRef<SxImageRgbaBytes> picture (int w, int h, int kind = photograph)
{
    auto image = makeSxRef<SxImageRgbaBytes> (w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto rgb = kind == photograph ? benchpictures::photoLikePixel (x, y, w, h) : benchpictures::randomPixel (x, y);
            image->setPixel (0xffu | ((juce::uint32) rgb[0] << 8) | ((juce::uint32) rgb[1] << 16) | ((juce::uint32) rgb[2] << 24), x, y);
        }
    return image;
}

/** The picture of that size and kind, made once (a 24 MP picture takes a while to make). */
const SxImageRgbaBytes& keptPicture (int w, int h, int kind = photograph)
{
    static std::map<std::tuple<int, int, int>, SxRef<SxImageRgbaBytes>> kept;
    auto& image = kept[{ w, h, kind }];
    if (image == nullptr)
        image = picture (w, h, kind);
    return *image;
}

/** 12 MP (4000 x 3000) or 24 MP (6000 x 4000) from a benchmark argument. */
std::pair<int, int> sizeOfMegapixels (juce::int64 megapixels)
{
    return megapixels == 24 ? std::pair { largeWidth, largeHeight } : std::pair { photoWidth, photoHeight };
}

/** Called by every benchmark (not at static start-up, where the seam may not exist yet). */
void useOneThread()
{
    setCpuCountSourceForTesting ([] { return 1; });
#if CORVELLA_HAVE_OPENCV
    cv::setNumThreads (1);
#endif
}

void boxBlurOurs (benchmark::State& state)
{
    useOneThread();
    const auto source = picture (photoWidth, photoHeight);
    SxImageRgbaBytes target (photoWidth, photoHeight);
    boxBlurRgba (*source, target, (float) state.range (0));
    for (auto _ : state)
        boxBlurRgba (*source, target, (float) state.range (0));
}
BENCHMARK (boxBlurOurs)->Arg (10)->Arg (50)->Unit (benchmark::kMillisecond);

/** Radii above the 16-bit small-window path (8, 12, 20) at the working size 1350 x 900 and at 4000 x 3000. */
void wideBoxBlurArgs (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "w", "h", "r" });
    for (const auto size : { std::pair { 1350, 900 }, std::pair { 4000, 3000 } })
        for (int r : { 8, 12, 20 })
            b->Args ({ size.first, size.second, r });
    b->Unit (benchmark::kMillisecond);
}

void wideBoxBlurOurs (benchmark::State& state)
{
    useOneThread();
    const int w = (int) state.range (0), h = (int) state.range (1);
    const auto source = picture (w, h);
    SxImageRgbaBytes target (w, h);
    boxBlurRgba (*source, target, (float) state.range (2));
    for (auto _ : state)
        boxBlurRgba (*source, target, (float) state.range (2));
}
BENCHMARK (wideBoxBlurOurs)->Apply (wideBoxBlurArgs);

/** Radius 3 (the kernel), 10 and 20 (three box passes) at 12 and 24 MP. */
void sharpenArgs (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "r", "MP" });
    for (int megapixels : { 12, 24 })
        for (int r : { 3, 10, 20 })
            b->Args ({ r, megapixels });
    b->Unit (benchmark::kMillisecond);
}

using Sharpen = void (*) (SxImageRgbaBytes&, const SxImageRgbaBytes&, double, double) noexcept;

/** A sharpen on one thread at radius r and amount 1, of a kept picture of so many megapixels. */
void timeSharpen (benchmark::State& state, Sharpen sharpen)
{
    useOneThread();
    const auto [w, h] = sizeOfMegapixels (state.range (1));
    const auto& source = keptPicture (w, h);
    SxImageRgbaBytes target (w, h);
    sharpen (target, source, (double) state.range (0), 1.0);
    for (auto _ : state)
        sharpen (target, source, (double) state.range (0), 1.0);
    state.SetLabel ("1 thread");
}

void gaussianSharpenOurs (benchmark::State& state) { timeSharpen (state, sharpenImageGaussian); }
BENCHMARK (gaussianSharpenOurs)->Apply (sharpenArgs);

/** The box unsharp mask at radius 10 and 20 (box windows of radius 18 and 35) at 12 and 24 MP. */
void boxSharpenArgs (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "r", "MP" });
    for (int megapixels : { 12, 24 })
        for (int r : { 10, 20 })
            b->Args ({ r, megapixels });
    b->Unit (benchmark::kMillisecond);
}

void boxSharpenOurs (benchmark::State& state) { timeSharpen (state, sharpenImage); }
BENCHMARK (boxSharpenOurs)->Apply (boxSharpenArgs);

/** 6000 x 4000 down to 1400 wide, or (argument 4) by an exact factor of 4 to 1500 x 1000. */
int downscaledWidthFor (const benchmark::State& state) { return state.range (0) == 4 ? largeWidth / 4 : downscaledWidth; }

void downscaleOurs (benchmark::State& state)
{
    useOneThread();
    const auto source = picture (largeWidth, largeHeight);
    const int w = downscaledWidthFor (state), h = largeHeight * w / largeWidth;
    SxImageRgbaBytes target (w, h);
    const auto scale = [&] { drawScaled (target, *source, SxRectF::wholeImage (largeWidth, largeHeight), SxRectF::wholeImage (w, h), 4); };
    scale();
    for (auto _ : state)
        scale();
}
BENCHMARK (downscaleOurs)->Arg (0)->Arg (4)->Unit (benchmark::kMillisecond);

/** Arguments: photograph (0) or random colours (1), where the per-colour cache cannot
    help; 12 or 24 MP. */
void labArgs (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "random", "MP" });
    for (int megapixels : { 12, 24 })
        for (int kind : { photograph, randomColours })
            b->Args ({ kind, megapixels });
    b->Unit (benchmark::kMillisecond);
}

void labOurs (benchmark::State& state)
{
    useOneThread();
    const auto [w, h] = sizeOfMegapixels (state.range (1));
    const auto& source = keptPicture (w, h, (int) state.range (0));
    SxImageRgbaFloat lab (w, h);
    toLab (source, lab);
    for (auto _ : state)
        toLab (source, lab);
    state.SetLabel ("1 thread, bytes in, (alpha, L, a, b) floats out");
}
BENCHMARK (labOurs)->Apply (labArgs);

void maskCompositeOurs (benchmark::State& state)
{
    useOneThread();
    const auto source = picture (photoWidth, photoHeight);
    const auto base = picture (photoWidth, photoHeight);
    SxImageAlphaByte mask (photoWidth, photoHeight);
    for (int y = 0; y < photoHeight; ++y)
        for (int x = 0; x < photoWidth; ++x)
            mask.getLine (y)[x] = (juce::uint8) ((x + y) & 0xff);
    auto target = base->clone();
    blendThroughMask (*target, *source, mask);
    for (auto _ : state)
    {
        state.PauseTiming();
        copyFrom (*target, *base);
        state.ResumeTiming();
        blendThroughMask (*target, *source, mask);
    }
}
BENCHMARK (maskCompositeOurs)->Unit (benchmark::kMillisecond);

/** A picture with soft edges: alpha falls from 255 to 0 across it, with grain. */
SxRef<SxImageRgbaBytes> softEdgedPicture()
{
    auto image = picture (photoWidth, photoHeight);
    for (int y = 0; y < photoHeight; ++y)
    {
        auto* row = image->getLine (y);
        for (int x = 0; x < photoWidth; ++x)
            row[4 * x] = (juce::uint8) std::clamp (255 - x * 255 / photoWidth + ((x * 7 + y * 13) % 9) - 4, 0, 255);
    }
    return image;
}

SxImageAlphaByte diagonalMask()
{
    SxImageAlphaByte mask (photoWidth, photoHeight);
    for (int y = 0; y < photoHeight; ++y)
        for (int x = 0; x < photoWidth; ++x)
            mask.getLine (y)[x] = (juce::uint8) ((x + y) & 0xff);
    return mask;
}

// An effect kept within the picture's coverage: alpha = min (alpha, the picture's).
void limitAlphaOurs (benchmark::State& state)
{
    useOneThread();
    const auto below = softEdgedPicture();
    const auto base = picture (photoWidth, photoHeight);
    auto target = base->clone();
    limitAlphaTo (*target, *below);
    for (auto _ : state)
    {
        state.PauseTiming();
        copyFrom (*target, *base);
        state.ResumeTiming();
        limitAlphaTo (*target, *below);
    }
}
BENCHMARK (limitAlphaOurs)->Unit (benchmark::kMillisecond);

// The picture below brought back where the mask is low: every byte moved toward it by 255 - mask.
void mixThroughInverseMaskOurs (benchmark::State& state)
{
    useOneThread();
    const auto below = picture (photoWidth, photoHeight, randomColours);
    const auto base = picture (photoWidth, photoHeight);
    const auto mask = diagonalMask();
    auto target = base->clone();
    mixThroughInverseMask (*target, *below, mask);
    for (auto _ : state)
    {
        state.PauseTiming();
        copyFrom (*target, *base);
        state.ResumeTiming();
        mixThroughInverseMask (*target, *below, mask);
    }
}
BENCHMARK (mixThroughInverseMaskOurs)->Unit (benchmark::kMillisecond);

// A soft-edged picture blurred with its colour weighted by alpha (radius 20, as a
// softening at full size): premultiplied into the target, blurred there, and
// divided back with the picture's own alpha. The plain blur of the same picture
// beside it shows what the weighting costs.
void weightedBlurOurs (benchmark::State& state)
{
    useOneThread();
    const auto source = softEdgedPicture();
    SxImageRgbaBytes target (photoWidth, photoHeight), scratch (photoWidth, photoHeight);
    const bool weighted = state.range (0) != 0;
    const auto run = [&]
    {
        if (weighted)
            blurRgbaWeighted (*source, target, 20.0f, scratch);
        else
            blurRgba (*source, target, 20.0f, scratch);
    };
    run();
    for (auto _ : state)
        run();
}
BENCHMARK (weightedBlurOurs)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

// Whether a picture is opaque, which every effect asks before choosing its kernels:
// the whole alpha plane of an opaque picture is read.
void opaqueScanOurs (benchmark::State& state)
{
    useOneThread();
    const auto source = picture (photoWidth, photoHeight);
    benchmark::DoNotOptimize (isOpaque (*source));
    for (auto _ : state)
        benchmark::DoNotOptimize (isOpaque (*source));
}
BENCHMARK (opaqueScanOurs)->Unit (benchmark::kMillisecond);

// A host's soft selection put back over the render of its own picture after
// each render and before the reply: its pixels where the mask is full, the
// render kept within its coverage elsewhere, both mixed between.
void restoreSourceThroughMaskOurs (benchmark::State& state)
{
    useOneThread();
    const auto host = softEdgedPicture();
    const auto base = picture (photoWidth, photoHeight);
    const auto mask = diagonalMask();
    auto target = base->clone();
    restoreSourceThroughMask (*target, *host, mask);
    for (auto _ : state)
    {
        state.PauseTiming();
        copyFrom (*target, *base);
        state.ResumeTiming();
        restoreSourceThroughMask (*target, *host, mask);
    }
    state.SetLabel ("4000 x 3000, 1 thread");
}
BENCHMARK (restoreSourceThroughMaskOurs)->Unit (benchmark::kMillisecond);

#if CORVELLA_HAVE_OPENCV
/** Our pixels' bytes as a four-channel Mat (a copy). */
cv::Mat matOf (const SxImageRgbaBytes& image)
{
    cv::Mat mat (image.height, image.width, CV_8UC4);
    std::memcpy (mat.data, image.pixels, (size_t) image.width * (size_t) image.height * 4);
    return mat;
}

/** The largest difference of any byte between a four-channel Mat and our image, at
    least margin pixels inside every border. */
int largestDifference (const cv::Mat& mat, const SxImageRgbaBytes& image, int margin)
{
    int worst = 0;
    for (int y = margin; y < image.height - margin; ++y)
    {
        const auto* a = mat.ptr<juce::uint8> (y);
        const auto* b = image.getLine (y);
        for (int i = 4 * margin; i < 4 * (image.width - margin); ++i)
            worst = std::max (worst, std::abs ((int) a[i] - (int) b[i]));
    }
    return worst;
}

cv::Mat pictureMat (int w, int h, int kind = photograph)
{
    const auto image = picture (w, h, kind);
    cv::Mat mat (h, w, CV_8UC4);
    std::memcpy (mat.data, image->pixels, (size_t) w * (size_t) h * 4);
    return mat;
}

void boxBlurOpenCV (benchmark::State& state)
{
    useOneThread();
    const auto source = pictureMat (photoWidth, photoHeight);
    cv::Mat target;
    const int r = (int) state.range (0);
    const auto run = [&] { cv::blur (source, target, cv::Size (2 * r + 1, 2 * r + 1), cv::Point (-1, -1), cv::BORDER_CONSTANT); };
    run();
    for (auto _ : state)
        run();
}
BENCHMARK (boxBlurOpenCV)->Arg (10)->Arg (50)->Unit (benchmark::kMillisecond);

void wideBoxBlurOpenCV (benchmark::State& state)
{
    useOneThread();
    const auto source = pictureMat ((int) state.range (0), (int) state.range (1));
    cv::Mat target;
    const int r = (int) state.range (2);
    const auto run = [&] { cv::blur (source, target, cv::Size (2 * r + 1, 2 * r + 1), cv::Point (-1, -1), cv::BORDER_CONSTANT); };
    run();
    for (auto _ : state)
        run();
}
BENCHMARK (wideBoxBlurOpenCV)->Apply (wideBoxBlurArgs);

/** Radius below 10: OpenCV's Gaussian (its own kernel and fixed-point arithmetic) and
    the combine. From 10: the three box passes ours makes (windows d, d, d or d, d, d + 1
    with d as ours works it out; OpenCV replicates the border where ours shrinks the window). */
void gaussianSharpenOpenCV (benchmark::State& state)
{
    useOneThread();
    const auto [w, h] = sizeOfMegapixels (state.range (1));
    const auto source = matOf (keptPicture (w, h));
    cv::Mat blurred, spare, target;
    const double radius = (double) state.range (0);
    const auto run = [&]
    {
        if (radius < 10.0)
        {
            const double sigma = radius + 1.0;
            const int size = 2 * (int) std::ceil (2.0 * sigma - 0.5) + 1;
            cv::GaussianBlur (source, blurred, cv::Size (size, size), sigma);
        }
        else
        {
            const int d = (int) (std::sqrt (6.2831855f) * 3.0 * radius / 4.0 + 0.5);
            const bool odd = d % 2 == 1;
            cv::blur (source, blurred, cv::Size (d, d), odd ? cv::Point (-1, -1) : cv::Point (d / 2, d / 2));
            cv::blur (blurred, spare, cv::Size (d, d), odd ? cv::Point (-1, -1) : cv::Point (d / 2 - 1, d / 2 - 1));
            cv::blur (spare, blurred, odd ? cv::Size (d, d) : cv::Size (d + 1, d + 1));
        }
        cv::addWeighted (source, 2.0, blurred, -1.0, 0.0, target);
    };
    run();
    for (auto _ : state)
        run();
    // The same job: away from the borders (which OpenCV replicates and ours shrinks) the
    // box passes may differ by the rounding of the blurs, a level or two. Below radius 10
    // OpenCV's Gaussian has its own kernel: the difference is reported, not held to that.
    SxImageRgbaBytes ours (w, h);
    sharpenImageGaussian (ours, keptPicture (w, h), radius, 1.0);
    const int margin = radius < 10.0 ? 16 : (int) (4.0 * radius) + 4;
    const int worst = largestDifference (target, ours, margin);
    state.counters["maxLevelsOff"] = worst;
    if (radius >= 10.0 && worst > 2)
        state.SkipWithError ("the OpenCV passes are not the same job as ours");
    state.SetLabel ("1 thread");
}
BENCHMARK (gaussianSharpenOpenCV)->Apply (sharpenArgs);

/** The box blur ours makes (window 2 R + 1 with R = (int) (1.75 r + 0.5)) and the combine.
    Away from the borders (where OpenCV counts the zeros outside and ours the pixels
    inside) OpenCV's blur rounds where ours truncates: a level apart at most. */
void boxSharpenOpenCV (benchmark::State& state)
{
    useOneThread();
    const auto [w, h] = sizeOfMegapixels (state.range (1));
    const auto source = matOf (keptPicture (w, h));
    cv::Mat blurred, target;
    const double radius = (double) state.range (0);
    const int boxRadius = (int) (radius * 1.75 + 0.5);
    const auto run = [&]
    {
        cv::blur (source, blurred, cv::Size (2 * boxRadius + 1, 2 * boxRadius + 1), cv::Point (-1, -1), cv::BORDER_CONSTANT);
        cv::addWeighted (source, 2.0, blurred, -1.0, 0.0, target);
    };
    run();
    for (auto _ : state)
        run();
    SxImageRgbaBytes ours (w, h);
    sharpenImage (ours, keptPicture (w, h), radius, 1.0);
    const int worst = largestDifference (target, ours, boxRadius + 1);
    state.counters["maxLevelsOff"] = worst;
    if (worst > 1)
        state.SkipWithError ("the OpenCV passes are not the same job as ours");
    state.SetLabel ("1 thread");
}
BENCHMARK (boxSharpenOpenCV)->Apply (boxSharpenArgs);

void downscaleOpenCV (benchmark::State& state)
{
    useOneThread();
    const auto source = pictureMat (largeWidth, largeHeight);
    cv::Mat target;
    const int w = downscaledWidthFor (state);
    const auto run = [&] { cv::resize (source, target, cv::Size (w, largeHeight * w / largeWidth), 0, 0, cv::INTER_AREA); };
    run();
    for (auto _ : state)
        run();
}
BENCHMARK (downscaleOpenCV)->Arg (0)->Arg (4)->Unit (benchmark::kMillisecond);

/** Red, green, blue of our pixels (bytes 1..3) as floats 0..1, three channels: cvtColor's float input. */
cv::Mat floatRgbOf (const SxImageRgbaBytes& image)
{
    const auto source = matOf (image);
    cv::Mat rgb (image.height, image.width, CV_8UC3), rgbFloat;
    const int fromTo[] = { 1, 0, 2, 1, 3, 2 };
    cv::mixChannels (&source, 1, &rgb, 1, fromTo, 3);
    rgb.convertTo (rgbFloat, CV_32F, 1.0 / 255.0);
    return rgbFloat;
}

/** cvtColor on float input, the conversion alone: the float picture is made before
    timing. The same formula, but OpenCV (4.x) answers sRGB input from a 3-D table of Lab
    values interpolated between its nodes, where ours is exact: the outputs are checked
    against ours within one unit of L, a, b (the table's own error reaches about 0.47
    on random colours). */
void labOpenCV (benchmark::State& state)
{
    useOneThread();
    const auto [w, h] = sizeOfMegapixels (state.range (1));
    const auto& picture = keptPicture (w, h, (int) state.range (0));
    const auto rgbFloat = floatRgbOf (picture);
    cv::Mat lab;
    const auto run = [&] { cv::cvtColor (rgbFloat, lab, cv::COLOR_RGB2Lab); };
    run();
    for (auto _ : state)
        run();

    SxImageRgbaFloat ours (w, h);
    toLab (picture, ours);
    float worst = 0.0f;
    for (int y = 0; y < h; ++y)
    {
        const float* a = ours.getLine (y);
        const float* b = lab.ptr<float> (y);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max (worst, std::abs (a[4 * x + 1 + c] - b[3 * x + c]));
    }
    state.counters["maxLabOff"] = worst;
    if (! (worst <= 1.0f))
        state.SkipWithError ("cvtColor's Lab is not the same job as ours");
    state.SetLabel ("1 thread, float RGB in (made before timing), float Lab out");
}
BENCHMARK (labOpenCV)->Apply (labArgs);

/** The whole way from our pixel bytes as OpenCV would take it: channels out, to float
    0..1, then cvtColor: two passes more than the conversion itself. */
void labOpenCVFromBytes (benchmark::State& state)
{
    useOneThread();
    const auto [w, h] = sizeOfMegapixels (state.range (1));
    const auto source = matOf (keptPicture (w, h, (int) state.range (0)));
    cv::Mat rgb (h, w, CV_8UC3), rgbFloat, lab;
    const int fromTo[] = { 1, 0, 2, 1, 3, 2 };
    const auto run = [&]
    {
        cv::mixChannels (&source, 1, &rgb, 1, fromTo, 3);
        rgb.convertTo (rgbFloat, CV_32F, 1.0 / 255.0);
        cv::cvtColor (rgbFloat, lab, cv::COLOR_RGB2Lab);
    };
    run();
    for (auto _ : state)
        run();
    state.SetLabel ("1 thread, RGBA bytes in: mixChannels + convertTo + cvtColor");
}
BENCHMARK (labOpenCVFromBytes)->Apply (labArgs);

void maskCompositeOpenCV (benchmark::State& state)
{
    useOneThread();
    // Coverage = mask * source alpha / 255 as float weights, then a weighted blend.
    const auto source = pictureMat (photoWidth, photoHeight);
    const auto base = pictureMat (photoWidth, photoHeight);
    cv::Mat mask (photoHeight, photoWidth, CV_8UC1);
    for (int y = 0; y < photoHeight; ++y)
        for (int x = 0; x < photoWidth; ++x)
            mask.at<unsigned char> (y, x) = (unsigned char) ((x + y) & 0xff);
    cv::Mat alpha, weights, inverse, target;
    const auto run = [&]
    {
        cv::extractChannel (source, alpha, 0);
        cv::multiply (mask, alpha, weights, 1.0 / (255.0 * 255.0), CV_32F);
        cv::subtract (cv::Scalar (1.0), weights, inverse);
        cv::blendLinear (source, base, weights, inverse, target);
    };
    run();
    for (auto _ : state)
        run();
}
BENCHMARK (maskCompositeOpenCV)->Unit (benchmark::kMillisecond);

void limitAlphaOpenCV (benchmark::State& state)
{
    useOneThread();
    // The alpha plane out of each, their minimum, and back into the target.
    const auto below = matOf (*softEdgedPicture());
    const auto base = pictureMat (photoWidth, photoHeight);
    cv::Mat target = base.clone(), alpha, belowAlpha;
    const auto run = [&]
    {
        cv::extractChannel (target, alpha, 0);
        cv::extractChannel (below, belowAlpha, 0);
        cv::min (alpha, belowAlpha, alpha);
        cv::insertChannel (alpha, target, 0);
    };
    run();
    for (auto _ : state)
    {
        state.PauseTiming();
        base.copyTo (target);
        state.ResumeTiming();
        run();
    }
}
BENCHMARK (limitAlphaOpenCV)->Unit (benchmark::kMillisecond);

void mixThroughInverseMaskOpenCV (benchmark::State& state)
{
    useOneThread();
    // Weights (255 - mask) / 255 for the picture below as floats, then a weighted blend.
    const auto below = pictureMat (photoWidth, photoHeight, randomColours);
    const auto base = pictureMat (photoWidth, photoHeight);
    cv::Mat mask (photoHeight, photoWidth, CV_8UC1);
    for (int y = 0; y < photoHeight; ++y)
        for (int x = 0; x < photoWidth; ++x)
            mask.at<unsigned char> (y, x) = (unsigned char) ((x + y) & 0xff);
    cv::Mat weights, inverse, target;
    const auto run = [&]
    {
        mask.convertTo (inverse, CV_32F, 1.0 / 255.0);
        cv::subtract (cv::Scalar (1.0), inverse, weights);
        cv::blendLinear (below, base, weights, inverse, target);
    };
    run();
    for (auto _ : state)
        run();
}
BENCHMARK (mixThroughInverseMaskOpenCV)->Unit (benchmark::kMillisecond);

void weightedBlurOpenCV (benchmark::State& state)
{
    useOneThread();
    // The same steps in OpenCV's own calls: colour times alpha, a box blur of the
    // four channels, colour divided by the blurred alpha, the picture's alpha put
    // back. OpenCV's one box pass of the whole radius stands for our two passes of
    // half of it (the same window reach, a flatter kernel).
    const auto source = matOf (*softEdgedPicture());
    cv::Mat alpha, alpha4, weighted, blurred, blurredAlpha4, target;
    const auto run = [&]
    {
        cv::extractChannel (source, alpha, 0);
        cv::merge (std::vector<cv::Mat> { alpha, alpha, alpha, alpha }, alpha4);
        cv::multiply (source, alpha4, weighted, 1.0 / 255.0);
        cv::blur (weighted, blurred, cv::Size (21, 21));
        cv::extractChannel (blurred, alpha, 0);
        cv::merge (std::vector<cv::Mat> { alpha, alpha, alpha, alpha }, blurredAlpha4);
        cv::divide (blurred, blurredAlpha4, target, 255.0);
        cv::extractChannel (source, alpha, 0);
        cv::insertChannel (alpha, target, 0);
    };
    run();
    for (auto _ : state)
        run();
}
BENCHMARK (weightedBlurOpenCV)->Unit (benchmark::kMillisecond);
#endif
} // namespace
