// Posterise with refined levels, colour quantisation, mask sharpening and lightness
// toning on a 4000 x 3000 structured picture (shapes over gradients with noise), each
// beside its yardstick in the same run, one thread on both sides: OpenCV calcHist
// plus LUT (the same two passes as the posterise), libimagequant quantising and
// remapping the whole picture at the same settings (ours analyses a 250 x 250
// drawing of it), cv::blur plus addWeighted for the sharpen. Lightness toning has no
// peer; its cost is its blurs. One untimed call first; medians of five repetitions.
#include "OpenMpThreads.h"
#include "core/PlatformQueries.h"
#include "core/SxPixelHelpers.h"
#include "drawing/quantise/SxColourQuantiser.h"
#include "imaging/SxUnsharpSharpen.h"
#include "filters/tone/SxPosteriseRefined.h"
#include "filters/tone/SxToneEffects.h"

#include <benchmark/benchmark.h>
#include <libimagequant.h>

#include <algorithm>
#include <cstring>

#if CORVELLA_HAVE_OPENCV
 #include <opencv2/core.hpp>
 #include <opencv2/imgproc.hpp>
#endif

namespace
{
constexpr int width = 4000, height = 3000;

/** Shapes over gradients with noise, opaque. */
const SxImageRgbaBytes& structuredPicture()
{
    static const SxRef<SxImageRgbaBytes> picture = [] {
        auto image = makeSxRef<SxImageRgbaBytes> (width, height);
        juce::uint32 state = 4242;
        for (int y = 0; y < height; ++y)
        {
            auto* p = image->getLine (y);
            for (int x = 0; x < width; ++x, p += 4)
            {
                state = state * 1664525u + 1013904223u;
                const int noise = (int) (state >> 27) - 16;
                const bool shape = ((x / 131) + (y / 89)) % 3 == 0;
                const int cx = x % 700 - 350, cy = y % 500 - 250;
                const bool disc = cx * cx + cy * cy < 180 * 180;
                p[0] = 255;
                p[1] = (juce::uint8) std::clamp ((shape ? 200 : x * 230 / width) + noise, 0, 255);
                p[2] = (juce::uint8) std::clamp ((disc ? 40 : y * 240 / height) + noise, 0, 255);
                p[3] = (juce::uint8) std::clamp ((x + y) * 160 / (width + height) + 40 + noise, 0, 255);
            }
        }
        return image;
    }();
    return *picture;
}

void oneThread()
{
    setCpuCountSourceForTesting ([] { return 1; });
    benchpeers::holdOpenMpThreads (1);
#if CORVELLA_HAVE_OPENCV
    cv::setNumThreads (1);
#endif
}

/** Restores the picture into the working image before each timed call (untimed). */
void restore (benchmark::State& state, SxImageRgbaBytes& work)
{
    state.PauseTiming();
    std::memcpy (work.pixels, structuredPicture().pixels, (size_t) width * height * 4);
    state.ResumeTiming();
}

void posteriseRefinedBench (benchmark::State& state)
{
    oneThread();
    SxImageRgbaBytes work (structuredPicture());
    posteriseRefined (work, 8, false);
    for (auto _ : state)
    {
        restore (state, work);
        posteriseRefined (work, 8, false);
        benchmark::DoNotOptimize (work.pixels);
    }
}

void quantiseColoursBench (benchmark::State& state)
{
    oneThread();
    const bool dither = state.range (0) != 0;
    SxImageRgbaBytes work (structuredPicture());
    quantiseColours (work, 256, dither);
    for (auto _ : state)
    {
        restore (state, work);
        benchmark::DoNotOptimize (quantiseColours (work, 256, dither));
    }
}

void quantiseFullImageLibimagequant (benchmark::State& state)
{
    // The quantiser's own path on the whole picture: RGBA rows in, palette and indices out.
    oneThread();
    const bool dither = state.range (0) != 0;
    std::vector<unsigned char> rgba ((size_t) width * height * 4), indices ((size_t) width * height);
    const auto& picture = structuredPicture();
    for (size_t i = 0; i < (size_t) width * height; ++i)
    {
        const auto c = picture.pixels[i];
        rgba[4 * i] = sxRed (c), rgba[4 * i + 1] = sxGreen (c), rgba[4 * i + 2] = sxBlue (c), rgba[4 * i + 3] = sxAlpha (c);
    }
    for (auto _ : state)
    {
        liq_attr* attr = liq_attr_create();
        liq_set_max_colors (attr, 256);
        liq_set_speed (attr, 6);
        liq_image* image = liq_image_create_rgba (attr, rgba.data(), width, height, 0.45455);
        liq_result* result = nullptr;
        if (liq_image_quantize (image, attr, &result) == LIQ_OK)
        {
            liq_set_dithering_level (result, dither ? 1.0f : 0.0f);
            liq_write_remapped_image (result, image, indices.data(), indices.size());
            benchmark::DoNotOptimize (liq_get_palette (result));
            liq_result_destroy (result);
        }
        liq_image_destroy (image);
        liq_attr_destroy (attr);
    }
}

SxImageAlphaByte greyMask()
{
    const auto& picture = structuredPicture();
    SxImageAlphaByte mask (width, height);
    for (int i = 0; i < width * height; ++i)
        mask.pixels[i] = sxGreen (picture.pixels[i]);
    return mask;
}

void sharpenAlphaBench (benchmark::State& state)
{
    oneThread();
    const auto mask = greyMask();
    SxImageAlphaByte out (width, height);
    sharpenAlpha (out, mask, 2.0, 0.8);
    for (auto _ : state)
    {
        sharpenAlpha (out, mask, 2.0, 0.8);
        benchmark::DoNotOptimize (out.pixels);
    }
}

void lightnessToningBench (benchmark::State& state)
{
    oneThread();
    SxImageRgbaBytes out (width, height);
    lightnessToning (out, structuredPicture(), 0.8f, 0.7f, 1.2f);
    for (auto _ : state)
    {
        lightnessToning (out, structuredPicture(), 0.8f, 0.7f, 1.2f);
        benchmark::DoNotOptimize (out.pixels);
    }
}

#if CORVELLA_HAVE_OPENCV
void posteriseOpenCv (benchmark::State& state)
{
    oneThread();
    cv::Mat picture (height, width, CV_8UC4, const_cast<juce::uint32*> (structuredPicture().pixels));
    cv::Mat work = picture.clone(), hist;
    cv::Mat lut (1, 256, CV_8U);
    for (int v = 0; v < 256; ++v)
        lut.at<uchar> (v) = (uchar) (v / 37 * 37);
    const int channels[] = { 0, 1, 2, 3 };
    const int histSize[] = { 256 };
    const float range[] = { 0, 256 };
    const float* ranges[] = { range };
    for (auto _ : state)
    {
        state.PauseTiming();
        picture.copyTo (work);
        state.ResumeTiming();
        for (int c : channels)
            cv::calcHist (&work, 1, &c, cv::Mat(), hist, 1, histSize, ranges);
        cv::LUT (work, lut, work);
        benchmark::DoNotOptimize (work.data);
    }
}

void sharpenAlphaOpenCv (benchmark::State& state)
{
    oneThread();
    auto mask = greyMask();
    cv::Mat source (height, width, CV_8UC1, mask.pixels), blurred, out;
    const int window = 2 * (int) (2.0 * 1.75 + 0.5) + 1;
    const auto run = [&]
    {
        cv::blur (source, blurred, { window, window }, { -1, -1 }, cv::BORDER_REPLICATE);
        cv::addWeighted (source, 1.8, blurred, -0.8, 0.0, out);
    };
    run(); // untimed, as ours: the outputs' first writes to fresh pages fall on neither side
    for (auto _ : state)
    {
        run();
        benchmark::DoNotOptimize (out.data);
    }
}
#endif
} // namespace

#define TONE_BENCH(name) BENCHMARK (name)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true)
TONE_BENCH (posteriseRefinedBench);
TONE_BENCH (quantiseColoursBench)->Arg (0)->Arg (1);
TONE_BENCH (quantiseFullImageLibimagequant)->Arg (0)->Arg (1);
TONE_BENCH (sharpenAlphaBench);
TONE_BENCH (lightnessToningBench);
#if CORVELLA_HAVE_OPENCV
TONE_BENCH (posteriseOpenCv);
TONE_BENCH (sharpenAlphaOpenCv);
#endif
