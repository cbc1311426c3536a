// Image operations on photograph-sized images, each beside OpenCV doing the same
// job in the same run. Both sides run on one thread (our row bands via the CPU
// count seam, OpenCV via setNumThreads (1)). Sizes: 4000 x 3000 unless stated.
#include "core/PlatformQueries.h"
#include "imaging/SxBlurs.h"
#include "imaging/SxColourSpaces.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxImageGeometry.h"

#include <benchmark/benchmark.h>

#if CORVELLA_HAVE_OPENCV
 #include <opencv2/core.hpp>
 #include <opencv2/imgproc.hpp>
#endif

#include <cmath>

namespace
{
constexpr int photoWidth = 4000, photoHeight = 3000;
constexpr int largeWidth = 6000, largeHeight = 4000, downscaledWidth = 1400;

/** A photograph-like picture: smooth colour gradients with fine noise, opaque. */
SxRef<SxImageRgbaBytes> photo (int w, int h)
{
    auto image = makeSxRef<SxImageRgbaBytes> (w, h);
    juce::uint32 state = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            state = state * 1664525u + 1013904223u;
            const int noise = (int) (state >> 29);
            const auto r = (juce::uint8) ((x * 255 / w + noise) & 0xff);
            const auto g = (juce::uint8) ((y * 255 / h + noise) & 0xff);
            const auto b = (juce::uint8) (((x + y) * 127 / (w + h) + 60 + noise) & 0xff);
            image->setPixel (0xffu | ((juce::uint32) r << 8) | ((juce::uint32) g << 16) | ((juce::uint32) b << 24), x, y);
        }
    return image;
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
    const auto source = photo (photoWidth, photoHeight);
    SxImageRgbaBytes target (photoWidth, photoHeight);
    for (auto _ : state)
        boxBlurRgba (*source, target, (float) state.range (0));
}
BENCHMARK (boxBlurOurs)->Arg (10)->Arg (50)->Unit (benchmark::kMillisecond);

void gaussianSharpenOurs (benchmark::State& state)
{
    useOneThread();
    const auto source = photo (photoWidth, photoHeight);
    SxImageRgbaBytes target (photoWidth, photoHeight);
    for (auto _ : state)
        sharpenImageGaussian (target, *source, (double) state.range (0), 1.0);
}
BENCHMARK (gaussianSharpenOurs)->Arg (3)->Arg (20)->Unit (benchmark::kMillisecond);

void downscaleOurs (benchmark::State& state)
{
    useOneThread();
    const auto source = photo (largeWidth, largeHeight);
    const int h = largeHeight * downscaledWidth / largeWidth;
    SxImageRgbaBytes target (downscaledWidth, h);
    for (auto _ : state)
        drawScaled (target, *source, SxRectF::wholeImage (largeWidth, largeHeight), SxRectF::wholeImage (downscaledWidth, h), 4);
}
BENCHMARK (downscaleOurs)->Unit (benchmark::kMillisecond);

void labOurs (benchmark::State& state)
{
    useOneThread();
    const auto source = photo (photoWidth, photoHeight);
    SxImageRgbaFloat lab (photoWidth, photoHeight);
    for (auto _ : state)
        toLab (*source, lab);
}
BENCHMARK (labOurs)->Unit (benchmark::kMillisecond);

void maskCompositeOurs (benchmark::State& state)
{
    useOneThread();
    const auto source = photo (photoWidth, photoHeight);
    const auto base = photo (photoWidth, photoHeight);
    SxImageAlphaByte mask (photoWidth, photoHeight);
    for (int y = 0; y < photoHeight; ++y)
        for (int x = 0; x < photoWidth; ++x)
            mask.getLine (y)[x] = (juce::uint8) ((x + y) & 0xff);
    auto target = base->clone();
    for (auto _ : state)
    {
        state.PauseTiming();
        copyFrom (*target, *base);
        state.ResumeTiming();
        blendThroughMask (*target, *source, mask);
    }
}
BENCHMARK (maskCompositeOurs)->Unit (benchmark::kMillisecond);

#if CORVELLA_HAVE_OPENCV
cv::Mat photoMat (int w, int h)
{
    const auto image = photo (w, h);
    cv::Mat mat (h, w, CV_8UC4);
    std::memcpy (mat.data, image->pixels, (size_t) w * (size_t) h * 4);
    return mat;
}

void boxBlurOpenCV (benchmark::State& state)
{
    useOneThread();
    const auto source = photoMat (photoWidth, photoHeight);
    cv::Mat target;
    const int r = (int) state.range (0);
    for (auto _ : state)
        cv::blur (source, target, cv::Size (2 * r + 1, 2 * r + 1), cv::Point (-1, -1), cv::BORDER_CONSTANT);
}
BENCHMARK (boxBlurOpenCV)->Arg (10)->Arg (50)->Unit (benchmark::kMillisecond);

void gaussianSharpenOpenCV (benchmark::State& state)
{
    useOneThread();
    const auto source = photoMat (photoWidth, photoHeight);
    cv::Mat blurred, target;
    const double sigma = (double) state.range (0) + 1.0;
    const int size = 2 * (int) std::ceil (2.0 * sigma - 0.5) + 1;
    for (auto _ : state)
    {
        cv::GaussianBlur (source, blurred, cv::Size (size, size), sigma);
        cv::addWeighted (source, 2.0, blurred, -1.0, 0.0, target);
    }
}
BENCHMARK (gaussianSharpenOpenCV)->Arg (3)->Arg (20)->Unit (benchmark::kMillisecond);

void downscaleOpenCV (benchmark::State& state)
{
    useOneThread();
    const auto source = photoMat (largeWidth, largeHeight);
    cv::Mat target;
    for (auto _ : state)
        cv::resize (source, target, cv::Size (downscaledWidth, largeHeight * downscaledWidth / largeWidth), 0, 0, cv::INTER_AREA);
}
BENCHMARK (downscaleOpenCV)->Unit (benchmark::kMillisecond);

void labOpenCV (benchmark::State& state)
{
    useOneThread();
    // The same float output: 8-bit RGB converted to float 0..1, then to Lab.
    const auto source = photoMat (photoWidth, photoHeight);
    cv::Mat rgb, rgbFloat, lab;
    for (auto _ : state)
    {
        cv::cvtColor (source, rgb, cv::COLOR_RGBA2RGB);
        rgb.convertTo (rgbFloat, CV_32F, 1.0 / 255.0);
        cv::cvtColor (rgbFloat, lab, cv::COLOR_RGB2Lab);
    }
}
BENCHMARK (labOpenCV)->Unit (benchmark::kMillisecond);

void maskCompositeOpenCV (benchmark::State& state)
{
    useOneThread();
    // Coverage = mask * source alpha / 255 as float weights, then a weighted blend.
    const auto source = photoMat (photoWidth, photoHeight);
    const auto base = photoMat (photoWidth, photoHeight);
    cv::Mat mask (photoHeight, photoWidth, CV_8UC1);
    for (int y = 0; y < photoHeight; ++y)
        for (int x = 0; x < photoWidth; ++x)
            mask.at<unsigned char> (y, x) = (unsigned char) ((x + y) & 0xff);
    cv::Mat alpha, weights, inverse, target;
    for (auto _ : state)
    {
        cv::extractChannel (source, alpha, 0);
        cv::multiply (mask, alpha, weights, 1.0 / (255.0 * 255.0), CV_32F);
        cv::subtract (cv::Scalar (1.0), weights, inverse);
        cv::blendLinear (source, base, weights, inverse, target);
    }
}
BENCHMARK (maskCompositeOpenCV)->Unit (benchmark::kMillisecond);
#endif
} // namespace
