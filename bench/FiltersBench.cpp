// The filters on photograph-sized pictures and masks (4000 x 3000 unless stated),
// each beside OpenCV doing the same operation in the same run, both on one thread.
// Every benchmark makes one untimed call first (fresh pages cost ~3 ms per MB on
// first touch) and reports medians of five repetitions.
#include "core/PlatformQueries.h"
#include "core/SxPixelHelpers.h"
#include "filters/blur/SxBlurVariants.h"
#include "imaging/NoiseGenerator.h"
#include "filters/median/SxMedianFilter.h"
#include "filters/tone/SxBlendModes.h"
#include "filters/tone/SxHueRanges.h"
#include "filters/tone/SxLevels.h"
#include "filters/tone/SxToneAdjustments.h"

#include <benchmark/benchmark.h>

#if CORVELLA_HAVE_OPENCV
 #include <opencv2/core.hpp>
 #include <opencv2/imgproc.hpp>
#endif

#include <cmath>
#include <cstring>

namespace
{
// 12,000,000 pixels, or 48,000,000 bytes as RGBA, so pixel and byte counts for one image still fit
// an int.
constexpr int width = 4000, height = 3000;

/** Gradients, hard-edged shapes, texture and grain: what a photograph holds. */
SxRef<SxImageRgbaBytes> texturedPhoto()
{
    auto image = makeSxRef<SxImageRgbaBytes> (width, height);
    // The seed is fixed, so every call builds the same picture and both sides of a comparison
    // filter identical pixels.
    juce::uint32 state = 777;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // A linear congruential step; unsigned arithmetic wraps modulo 2^32, so the overflow
            // is well defined.
            state = state * 1664525u + 1013904223u;
            // The top four bits give 0 to 15, shifted to -8 to 7. The high bits are used because
            // the low bits of such a generator repeat after short periods.
            const int grain = (int) (state >> 28) - 8;
            // Tiles of 97 x 61 pixels, one diagonal in four filled: x = 0 to 96 in the top row is
            // a shape, the next three tiles are not, and x = 388 (388 / 97 = 4) starts another.
            const bool shape = ((x / 97) + (y / 61)) % 4 == 0;
            const int texture = (int) (20.0 * std::sin (x * 0.11) * std::cos (y * 0.07));
            // Grain and texture are the same for the three channels of a pixel. The clamp matters
            // at the dark end of the gradients, where 0 - 8 would otherwise wrap to 248 in a byte.
            auto c = [&] (int v) { return (juce::uint8) std::clamp (v + grain + texture, 0, 255); };
            // Blue climbs from 60 to 186 over the diagonal, inside shapes as well as outside them.
            const int r = shape ? 220 : x * 255 / width, g = shape ? 40 : y * 255 / height, b = (x + y) * 127 / (width + height) + 60;
            // Alpha is 255 everywhere, so filters that weight by alpha do that work on an opaque
            // picture.
            image->setPixel (makeSxColour (255, c (r), c (g), c (b)), x, y);
        }
    return image;
}

/** A mask of few edges (soft gradient, a few discs) or of noise. */
SxRef<SxImageAlphaByte> benchMask (bool noisy)
{
    auto mask = makeSxRef<SxImageAlphaByte> (width, height);
    juce::uint32 state = 99;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // The generator steps for the disc mask too, where its value is not used.
            state = state * 1664525u + 1013904223u;
            // Offsets from the centre of an 800 x 600 cell. The picture holds 5 x 5 cells, and a
            // radius of 250 stays inside the half height of 300, so the 25 discs are whole and
            // never touch.
            const int dx = x % 800 - 400, dy = y % 600 - 300;
            const int v = noisy ? (int) (state >> 24) : (dx * dx + dy * dy < 250 * 250 ? 255 : 0);
            mask->getLine (y)[x] = (juce::uint8) v;
        }
    return mask;
}

// Both settings outlast the benchmark that makes them and nothing here restores them. The filter
// benchmarks each call this first, so any one of them can be run alone with a command-line filter.
void useOneThread()
{
    setCpuCountSourceForTesting ([] { return 1; });
#if CORVELLA_HAVE_OPENCV
    cv::setNumThreads (1);
#endif
}

// Ends without a semicolon so that a use can chain further calls such as Arg. With aggregates
// only, the five single repetitions are left out of the report.
#define FILTER_BENCH(name) BENCHMARK (name)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true)

/** Runs op once untimed, then times it. */
template <typename Op>
void timed (benchmark::State& state, Op&& op)
{
    // The clock starts when the range-for begins, so this call and the set-up before it are not
    // counted. The library may enter a benchmark function several times while it settles the
    // iteration count, and this call runs each time.
    op();
    for (auto _ : state)
        op();
}

#if CORVELLA_HAVE_OPENCV
// Wraps the image's memory without copying or owning it, so the image must outlive the Mat. No
// step is given, which tells OpenCV that the rows are packed with no padding.
cv::Mat matOf (SxImageRgbaBytes& image) { return cv::Mat (image.height, image.width, CV_8UC4, image.pixels); }
cv::Mat matOf (SxImageAlphaByte& image) { return cv::Mat (image.height, image.width, CV_8UC1, image.pixels); }
#endif

//==============================================================================
void medianOurs (benchmark::State& state)
{
    useOneThread();
    auto source = texturedPhoto();
    SxImageRgbaBytes target (width, height);
    // The argument is a radius; the OpenCV peer turns it into a window of 2 * radius + 1.
    timed (state, [&] { medianFilterRgba (*source, target, (int) state.range (0)); });
}
FILTER_BENCH (medianOurs)->Arg (2)->Arg (8)->Arg (32);

void medianMaskOurs (benchmark::State& state)
{
    useOneThread();
    auto source = benchMask (true);
    SxImageAlphaByte target (width, height);
    timed (state, [&] { medianFilterAlpha (*source, target, (int) state.range (0)); });
}
FILTER_BENCH (medianMaskOurs)->Arg (2)->Arg (8)->Arg (32);

void gaussianBlurAlphaOurs (benchmark::State& state)
{
    useOneThread();
    auto source = benchMask (state.range (0) != 0);
    SxImageAlphaByte work (width, height);
    // The blur works in place, so each pass starts from a fresh copy; otherwise it would blur its
    // own result again and again. The copy is part of the measured time.
    timed (state, [&] { work.copyFrom (*source); gaussianBlurAlpha (work, 10.0); });
}
FILTER_BENCH (gaussianBlurAlphaOurs)->Arg (0)->Arg (1);

void stackBlurOurs (benchmark::State& state)
{
    useOneThread();
    auto source = texturedPhoto();
    SxImageRgbaBytes target (width, height);
    timed (state, [&] { stackBlurRgba (*source, target, 10.0f); });
}
FILTER_BENCH (stackBlurOurs);

void alphaWeightedBlurOurs (benchmark::State& state)
{
    useOneThread();
    auto source = texturedPhoto();
    SxImageRgbaBytes target (width, height);
    timed (state, [&] { alphaWeightedBoxBlurRgba (*source, target, 10.0f); });
}
FILTER_BENCH (alphaWeightedBlurOurs);

void floatPlaneBlurOurs (benchmark::State& state)
{
    useOneThread();
    SxFloatGrid source (width, height), target (width, height);
    // 251 does not divide the width: 4000 = 15 * 251 + 235, so each row starts 235 steps further
    // on in the ramp and the columns vary as well as the rows.
    for (int i = 0; i < width * height; ++i)
        source.values[i] = (float) (i % 251);
    timed (state, [&] { boxBlurFloatPlane (source, target, 10.0f); });
}
FILTER_BENCH (floatPlaneBlurOurs);

void motionBlurOurs (benchmark::State& state)
{
    useOneThread();
    auto source = texturedPhoto();
    SxImageRgbaBytes target (width, height);
    timed (state, [&] { motionBlurRgba (*source, target, 15.0f, 0.0f, false); });
}
FILTER_BENCH (motionBlurOurs);

void levelsOurs (benchmark::State& state)
{
    useOneThread();
    auto source = texturedPhoto();
    timed (state, [&] { levels (*source, 20, 230, 0.6f, 1.0f); });
}
FILTER_BENCH (levelsOurs);

void contrastOurs (benchmark::State& state)
{
    useOneThread();
    auto source = texturedPhoto();
    SxImageRgbaBytes target (width, height);
    timed (state, [&] { brightnessContrastInto (target, *source, 0.1f, 0.4f); });
}
FILTER_BENCH (contrastOurs);

void gammaOurs (benchmark::State& state)
{
    useOneThread();
    auto source = texturedPhoto();
    timed (state, [&] { gamma (*source, 1.2f); });
}
FILTER_BENCH (gammaOurs);

void hueRangesOurs (benchmark::State& state)
{
    useOneThread();
    auto source = texturedPhoto();
    HueRangeAdjust adjust;
    adjust.clearSettings();
    adjust.sectorHueShift[2] = 30.0;
    // Built once before timing, so the loop below measures the per-pixel work alone.
    adjust.buildTables();
    timed (state, [&]
    {
        // One pointer runs through the whole picture from row 0, which holds only while rows
        // follow each other without padding.
        auto* p = source->getLine (0);
        for (size_t i = 0; i < (size_t) width * height; ++i)
            adjust.adjustPixel (p + 4 * i);
    });
}
FILTER_BENCH (hueRangesOurs);

/** The whole-image form, four pixels at a time, into another image as cvtColor writes. */
void hueRangesImageOurs (benchmark::State& state)
{
    useOneThread();
    auto source = texturedPhoto();
    SxImageRgbaBytes target (width, height);
    HueRangeAdjust adjust;
    adjust.sectorHueShift[2] = 30.0;
    timed (state, [&] { adjust.apply (*source, target); });
}
FILTER_BENCH (hueRangesImageOurs);

void unsharpMaskOurs (benchmark::State& state)
{
    useOneThread();
    auto source = texturedPhoto();
    SxImageRgbaBytes target (width, height);
    timed (state, [&] { unsharpMaskRgba (target, *source, 1.0f, 5.0f); });
}
FILTER_BENCH (unsharpMaskOurs);

void overlayBlendOurs (benchmark::State& state)
{
    useOneThread();
    auto a = texturedPhoto();
    // The same pixels as a, but in a buffer of its own, so the blend reads two separate streams.
    auto b = texturedPhoto();
    SxImageRgbaBytes d (width, height);
    timed (state, [&] { overlayBlend (d, *a, *b); });
    // Two images read and one written: 12 bytes a pixel, 144,000,000 an iteration. The cast comes
    // first so that the product is 64-bit; an int would overflow at 15 iterations.
    state.SetBytesProcessed ((int64_t) state.iterations() * width * height * 4 * 3);
}
FILTER_BENCH (overlayBlendOurs);

void softLightBlendOurs (benchmark::State& state)
{
    useOneThread();
    auto a = texturedPhoto();
    auto b = texturedPhoto();
    SxImageRgbaBytes d (width, height);
    timed (state, [&] { softLightBlend (d, *a, *b); });
    state.SetBytesProcessed ((int64_t) state.iterations() * width * height * 4 * 3);
}
FILTER_BENCH (softLightBlendOurs);

void memcpyBeside (benchmark::State& state)
{
    auto a = texturedPhoto();
    SxImageRgbaBytes d (width, height);
    // A plain copy gives the memory speed against which the blends' bytes per second can be read.
    timed (state, [&] { std::memcpy (d.pixels, a->pixels, (size_t) width * height * 4); });
    // One image read and one written, hence 2 where the blends have 3.
    state.SetBytesProcessed ((int64_t) state.iterations() * width * height * 4 * 2);
}
FILTER_BENCH (memcpyBeside);

void noiseSample (benchmark::State& state)
{
    NoiseGenerator noise (17.0f);
    float x = 0.0f, sum = 0.0f;
    for (auto _ : state)
    {
        // The point moves at every step and the results are summed, so the calls cannot be folded
        // into one; DoNotOptimize then keeps the sum alive.
        sum += noise.getValue (x, x * 0.5f);
        x += 0.37f;
    }
    benchmark::DoNotOptimize (sum);
}
// Registered without the macro because one sample is far too short for milliseconds; the default
// unit is nanoseconds.
BENCHMARK (noiseSample)->Repetitions (5)->ReportAggregatesOnly (true);

//==============================================================================
#if CORVELLA_HAVE_OPENCV
void medianOpenCv (benchmark::State& state)
{
    useOneThread();
    auto source = texturedPhoto();
    SxImageRgbaBytes target (width, height);
    auto in = matOf (*source), out = matOf (target);
    // Radius to odd window: 2 gives 5, 8 gives 17 and 32 gives 65.
    timed (state, [&] { cv::medianBlur (in, out, 2 * (int) state.range (0) + 1); });
}
FILTER_BENCH (medianOpenCv)->Arg (2)->Arg (8)->Arg (32);

void medianMaskOpenCv (benchmark::State& state)
{
    useOneThread();
    auto source = benchMask (true);
    SxImageAlphaByte target (width, height);
    auto in = matOf (*source), out = matOf (target);
    timed (state, [&] { cv::medianBlur (in, out, 2 * (int) state.range (0) + 1); });
}
FILTER_BENCH (medianMaskOpenCv)->Arg (2)->Arg (8)->Arg (32);

void gaussianBlurAlphaOpenCv (benchmark::State& state)
{
    // The same sigma; OpenCV's own odd kernel of about the same reach.
    useOneThread();
    auto source = benchMask (state.range (0) != 0);
    SxImageAlphaByte target (width, height);
    auto in = matOf (*source), out = matOf (target);
    // Sigma is chosen so that the Gaussian falls to 1/255 at distance d. For 10.0, d = 14.5 and
    // sigma = sqrt (210.25 / 11.08), about 4.36; half becomes 15 and the kernel 31 wide. The 10.0
    // must stay equal to the value passed in gaussianBlurAlphaOurs.
    const double d = 1.35 * 10.0 + 1.0, sigma = std::sqrt (d * d / (2.0 * std::log (255.0)));
    const int half = (int) std::ceil (d);
    timed (state, [&] { cv::GaussianBlur (in, out, cv::Size (2 * half + 1, 2 * half + 1), sigma, sigma, cv::BORDER_REPLICATE); });
}
FILTER_BENCH (gaussianBlurAlphaOpenCv)->Arg (0)->Arg (1);

void stackBlurOpenCv (benchmark::State& state)
{
    // A triangle of radius r is two boxes of r + 1 (even windows): two cv::blur passes.
    useOneThread();
    auto source = texturedPhoto();
    SxImageRgbaBytes target (width, height), scratch (width, height);
    auto in = matOf (*source), out = matOf (target), mid = matOf (scratch);
    timed (state, [&]
    {
        // Each box reaches 5 pixels to either side, so the two passes together reach 10, the
        // radius given to stackBlurRgba.
        cv::blur (in, mid, cv::Size (11, 11), cv::Point (-1, -1), cv::BORDER_REPLICATE);
        cv::blur (mid, out, cv::Size (11, 11), cv::Point (-1, -1), cv::BORDER_REPLICATE);
    });
}
FILTER_BENCH (stackBlurOpenCv);

void boxFilterOpenCv (benchmark::State& state)
{
    // The peer of the alpha-weighted blur: a plain 21 x 21 box (no alpha weighting).
    useOneThread();
    auto source = texturedPhoto();
    SxImageRgbaBytes target (width, height);
    auto in = matOf (*source), out = matOf (target);
    timed (state, [&] { cv::boxFilter (in, out, -1, cv::Size (21, 21), cv::Point (-1, -1), true, cv::BORDER_REPLICATE); });
}
FILTER_BENCH (boxFilterOpenCv);

void floatPlaneBlurOpenCv (benchmark::State& state)
{
    useOneThread();
    // out starts empty; OpenCV allocates it in the untimed call and reuses it afterwards, since
    // size and type stay the same.
    cv::Mat in (height, width, CV_32F), out;
    for (int i = 0; i < width * height; ++i)
        in.at<float> (i) = (float) (i % 251);
    // An even window has no centre: anchor 9 takes 9 pixels before and 10 after. The constant
    // border counts outside pixels as zero, so the edges darken.
    timed (state, [&] { cv::boxFilter (in, out, -1, cv::Size (20, 20), cv::Point (9, 9), true, cv::BORDER_CONSTANT); });
}
FILTER_BENCH (floatPlaneBlurOpenCv);

void motionBlurOpenCv (benchmark::State& state)
{
    // A one-row kernel of 15 taps; OpenCV does not weight by alpha.
    useOneThread();
    auto source = texturedPhoto();
    SxImageRgbaBytes target (width, height);
    auto in = matOf (*source), out = matOf (target);
    cv::Mat kernel = cv::Mat::ones (1, 15, CV_32F) / 15.0f;
    // Anchor 0 averages each pixel with the 14 to its right, not with a centred window.
    timed (state, [&] { cv::filter2D (in, out, -1, kernel, cv::Point (0, 0), 0, cv::BORDER_REPLICATE); });
}
FILTER_BENCH (motionBlurOpenCv);

void lutOpenCv (benchmark::State& state)
{
    // Levels, contrast and gamma are each one table over the colour bytes.
    useOneThread();
    auto source = texturedPhoto();
    SxImageRgbaBytes target (width, height);
    auto in = matOf (*source), out = matOf (target);
    cv::Mat table (1, 256, CV_8UC4);
    // A different curve for each channel: entry 200 becomes 200, 55, 100 and 200.
    for (int i = 0; i < 256; ++i)
        table.at<cv::Vec4b> (i) = cv::Vec4b ((uchar) i, (uchar) (255 - i), (uchar) (i / 2), (uchar) i);
    timed (state, [&] { cv::LUT (in, table, out); });
}
FILTER_BENCH (lutOpenCv);

void hlsRoundTripOpenCv (benchmark::State& state)
{
    useOneThread();
    cv::Mat rgb (height, width, CV_8UC3, cv::Scalar (30, 120, 200)), hls, back;
    // Replaces the constant fill with random bytes; the upper bound is exclusive, so values run
    // from 0 to 254.
    cv::randu (rgb, 0, 255);
    timed (state, [&] { cv::cvtColor (rgb, hls, cv::COLOR_RGB2HLS); cv::cvtColor (hls, back, cv::COLOR_HLS2RGB); });
}
FILTER_BENCH (hlsRoundTripOpenCv);

void unsharpMaskOpenCv (benchmark::State& state)
{
    useOneThread();
    auto source = texturedPhoto();
    SxImageRgbaBytes target (width, height), scratch (width, height);
    auto in = matOf (*source), out = matOf (target), blurred = matOf (scratch);
    timed (state, [&]
    {
        cv::blur (in, blurred, cv::Size (11, 11), cv::Point (-1, -1), cv::BORDER_REPLICATE);
        // 2 * in - blurred equals in + 1.0 * (in - blurred), an amount of 1.0, and the result
        // saturates to 0 to 255. The 11 x 11 box is a radius of 5.
        cv::addWeighted (in, 2.0, blurred, -1.0, 0.0, out);
    });
}
FILTER_BENCH (unsharpMaskOpenCv);
#endif
} // namespace
