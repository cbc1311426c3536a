// Fourier-series equalisation, tensor diffusion, stroke smoothing and the CImg
// adapters on a 4000 x 3000 photograph, one thread each (our row bands via the CPU
// count seam, OpenCV via setNumThreads (1), CImg built without OpenMP), each beside
// the same job done by OpenCV or by bare CImg calls in the same run. Run with
// --benchmark_repetitions=5 for medians.
#include "core/PlatformQueries.h"
#include "filters/cimg/SxCImgOperations.h"
#include "filters/diffusion/SxTensorDiffusion.h"
#include "filters/equalise/SxFourierEqualisation.h"

#include <benchmark/benchmark.h>

#include <cmath>

#if CORVELLA_HAVE_OPENCV
 #include <opencv2/core.hpp>
 #include <opencv2/imgproc.hpp>
#endif

using cimg_library::CImg;

namespace
{
// Times our filters beside library code doing the same work, on a synthetic photo that comes out
// identical at every call. Thread limits, the photo and any tensor field are set up before the
// timed loop; BenchInputs does this for the diffusion, gradient and watershed benchmarks, while
// the equalisation ones do it themselves. Where a filter overwrites its input, each iteration
// starts from a new copy, and that copy counts in the measured time.
constexpr int width = 4000, height = 3000;

// Has to run before any filter work, the tensor field included. Both settings hold for the whole
// process and stay in force after the benchmark returns.
void singleThread()
{
    setCpuCountSourceForTesting ([] { return 1; });
#if CORVELLA_HAVE_OPENCV
    cv::setNumThreads (1);
#endif
}

/** Smooth shading, hard-edged tiles and grain in three differently placed channels. */
SxRef<SxImageRgbaBytes> testPhoto()
{
    auto image = makeSxRef<SxImageRgbaBytes> (width, height);
    juce::uint32 seed = 12345;
    for (int y = 0; y < height; ++y)
    {
        auto* p = image->getLine (y);
        for (int x = 0; x < width; ++x, p += 4)
        {
            seed = seed * 1103515245u + 12345u;
            // Bits 16 to 19 give a grain of -8 to 7. Higher bits are taken because the lowest bits
            // of such a generator repeat after very short periods.
            const int grain = (int) ((seed >> 16) & 15) - 8;
            // The lowest bit of the xor is set when exactly one of the two tile indices is odd,
            // which makes a checkerboard: x = 131, y = 0 gives 1 ^ 0 = 1, while x = 131, y = 89
            // gives 1 ^ 1 = 0.
            const bool tile = ((x / 131) ^ (y / 89)) & 1;
            p[0] = 255;
            // The clamp is needed at the dark end: at x = 0 outside a tile, a grain of -8 would
            // wrap to 248 in a byte.
            p[1] = (juce::uint8) std::clamp ((tile ? 180 : x / 20) + grain, 0, 255);
            p[2] = (juce::uint8) std::clamp ((tile ? 60 : y / 14) + grain, 0, 255);
            p[3] = (juce::uint8) std::clamp (40 + (x + y) / 40 + grain, 0, 255);
        }
    }
    return image;
}

// The three weights add up to 1, so the result stays within a byte; the cast drops the fraction.
// Byte 0, the alpha, plays no part.
SxImageAlphaByte luminanceOf (const SxImageRgbaBytes& image)
{
    SxImageAlphaByte lum (image.width, image.height);
    for (int y = 0; y < image.height; ++y)
    {
        const auto* p = image.getLine (y);
        for (int x = 0; x < image.width; ++x, p += 4)
            lum.getLine (y)[x] = (juce::uint8) (int) (0.212671 * p[1] + 0.71516 * p[2] + 0.072169 * p[3]);
    }
    return lum;
}

/** Window sizes that give R = 60 and R = 300 on the 4000-wide photo. */
float windowSizeFor (int r) { return r == 60 ? 0.0537f : 0.67f; }

//==============================================================================
void equaliseOurs (benchmark::State& state)
{
    singleThread();
    auto source = testPhoto();
    auto image = makeSxRef<SxImageRgbaBytes> (*source);
    FourierEqOptions options;
    fourierEqOptionsFor (options, width, height, windowSizeFor ((int) state.range (0)), 1.0f, 3.0f, 0.0f, 0.45f);
    // These options serve only the two reported counters; the timed call is given the same
    // arguments, not this struct.
    state.counters["R"] = options.windowWidth;
    state.counters["activeTerms"] = fourierEqSetupSeries (options).activeTerms;
    for (auto _ : state)
        applyFourierHistogramEqualisation (*image, *source, windowSizeFor ((int) state.range (0)), 1.0f, 3.0f, 0.0f, 0.45f);
}
BENCHMARK (equaliseOurs)->Arg (60)->Arg (300)->Unit (benchmark::kMillisecond);

#if CORVELLA_HAVE_OPENCV
/** The same series with OpenCV: per active term a cosine and a sine plane (look-up),
    two box filters of the same box on CV_32F, and the modulated accumulation. */
void equaliseOpenCVBoxes (benchmark::State& state)
{
    singleThread();
    auto source = testPhoto();
    auto lum = luminanceOf (*source);
    const cv::Mat l (height, width, CV_8UC1, lum.pixels);
    FourierEqOptions options;
    fourierEqOptionsFor (options, width, height, windowSizeFor ((int) state.range (0)), 1.0f, 3.0f, 0.0f, 0.45f);
    const auto series = fourierEqSetupSeries (options);
    const int box = 2 * series.halfWidth[1] + 1;
    cv::Mat cosTable (1, 256, CV_32F), sinTable (1, 256, CV_32F), cosPlane, sinPlane, cosMean, sinMean, cosV, sinV;
    cv::Mat acc (height, width, CV_32F);
    const auto run = [&]
    {
        // accumulateProduct adds to what acc already holds, so without this each run would pile
        // onto the one before.
        acc.setTo (0);
        for (int k = 1; k <= series.activeTerms; ++k)
        {
            // Odd harmonics only: k = 1, 2, 3 give 1, 3 and 5 times pi / 510. With the levels
            // centred on 127.5, the first term's angles run from -pi/4 to pi/4.
            const double omega = (2 * k - 1) * 3.14159265 / 255.0 * 0.5;
            for (int i = 0; i < 256; ++i)
            {
                cosTable.at<float> (i) = (float) std::cos ((i - 127.5) * omega);
                sinTable.at<float> (i) = (float) std::sin ((i - 127.5) * omega);
            }
            cv::LUT (l, cosTable, cosPlane);
            cv::LUT (l, sinTable, sinPlane);
            cv::boxFilter (cosPlane, cosMean, CV_32F, cv::Size (box, box), cv::Point (-1, -1), true, cv::BORDER_REPLICATE);
            cv::boxFilter (sinPlane, sinMean, CV_32F, cv::Size (box, box), cv::Point (-1, -1), true, cv::BORDER_REPLICATE);
            cv::accumulateProduct (cosMean, sinPlane, acc);
            cv::accumulateProduct (sinMean, cosPlane, acc);
        }
    };
    run();
    state.counters["activeTerms"] = series.activeTerms;
    for (auto _ : state)
        run();
}
BENCHMARK (equaliseOpenCVBoxes)->Arg (60)->Arg (300)->Unit (benchmark::kMillisecond);

void equaliseOpenCVClahe (benchmark::State& state)
{
    singleThread();
    auto source = testPhoto();
    auto lum = luminanceOf (*source);
    const cv::Mat l (height, width, CV_8UC1, lum.pixels);
    cv::Mat out;
    // The size counts tiles, not pixels: 4000 / 120 = 33 across and 3000 / 120 = 25 down, so a
    // tile covers about 121 x 120 pixels.
    auto clahe = cv::createCLAHE (2.0, cv::Size (width / 120, height / 120));
    clahe->apply (l, out);
    for (auto _ : state)
        clahe->apply (l, out);
}
BENCHMARK (equaliseOpenCVClahe)->Unit (benchmark::kMillisecond);
#endif

//==============================================================================
/** The photo, its grey and (when asked) the grey's tensor field, on one thread. */
struct BenchInputs
{
    // The comma operator limits the threads before the photo is built. Members are initialised in
    // declaration order, so source must stay declared ahead of grey, which is made from it.
    explicit BenchInputs (bool withTensors) : source ((singleThread(), testPhoto())), grey (*source)
    {
        if (withTensors)
            greyDiffusionTensors (tensors, grey);
    }

    SxRef<SxImageRgbaBytes> source;
    SxImageAlphaByte grey;
    CImg<float> tensors;
};

void diffuseOurs (benchmark::State& state)
{
    const BenchInputs in (true);
    for (auto _ : state)
    {
        // The diffusion works in place; reusing the result would smooth an already smoothed
        // picture in the next iteration.
        SxImageAlphaByte work (in.grey);
        diffuseAlongTensors (work, 1.0f, &in.tensors);
    }
}
BENCHMARK (diffuseOurs)->Unit (benchmark::kMillisecond);

void strokesOurs (benchmark::State& state)
{
    const BenchInputs in (true);
    for (auto _ : state)
    {
        auto work = makeSxRef<SxImageRgbaBytes> (*in.source);
        paintStrokesRgba (*work, 30.0f, 0.5f, 30.0f, 1.0f, &in.tensors, nullptr);
    }
}
BENCHMARK (strokesOurs)->Unit (benchmark::kMillisecond);

void anisotropicBareCImg (benchmark::State& state)
{
    const BenchInputs in (true);
    // Converted once, outside the loop, so this row leaves the conversion out. anisotropicAdapter
    // starts from the packed picture instead, with the same tensors and the same four numbers.
    const auto k = rgbaToCImg (*in.source);
    for (auto _ : state)
    {
        auto work = k;
        work.blur_anisotropic (in.tensors, 60.0f, 0.8f, 30.0f, 1.1f, 0, true);
    }
}
BENCHMARK (anisotropicBareCImg)->Unit (benchmark::kMillisecond);

void anisotropicAdapter (benchmark::State& state)
{
    const BenchInputs in (true);
    for (auto _ : state)
    {
        auto work = makeSxRef<SxImageRgbaBytes> (*in.source);
        blurAnisotropicRgba (*work, in.tensors, 60.0f, 0.8f, 30.0f, 1.1f);
    }
}
BENCHMARK (anisotropicAdapter)->Unit (benchmark::kMillisecond);

void gradientBareCImg (benchmark::State& state)
{
    const BenchInputs in (false);
    const auto f = alphaToCImgFloat (in.grey);
    for (auto _ : state)
    {
        // get_gradient returns a temporary list. auto copies its first image out; a reference
        // would dangle after this statement. Scheme 2 selects the Sobel kernels.
        auto gx = f.get_gradient ("x", 2)[0].sqr();
        gx += f.get_gradient ("y", 2)[0].sqr();
        gx.sqrt();
        benchmark::DoNotOptimize (gx.data());
    }
}
BENCHMARK (gradientBareCImg)->Unit (benchmark::kMillisecond);

void gradientAdapter (benchmark::State& state)
{
    const BenchInputs in (false);
    for (auto _ : state)
    {
        SxImageAlphaByte work (in.grey);
        gradientMagnitude (work, 0.0f, 1.0f, false);
    }
}
BENCHMARK (gradientAdapter)->Unit (benchmark::kMillisecond);

void watershedBareCImg (benchmark::State& state)
{
    const BenchInputs in (false);
    const auto f = alphaToCImgFloat (in.grey);
    for (auto _ : state)
    {
        auto p = f.get_gradient ("x", 3)[0].sqr();
        p += f.get_gradient ("y", 3)[0].sqr();
        p.sqrt();
        auto r = f;
        auto seeds = p.get_threshold (0.01f); // 1 at and above the threshold
        // This line and the next swap 0 and 1: a gradient of 0 ends as 1, a gradient of 5 as 0.
        seeds *= -1.0f;
        seeds += 1.0f; // seeds where the gradient is low
        // Flat places keep their grey value as a label; everywhere else becomes 0, which watershed
        // treats as unlabelled and fills.
        r.mul (seeds);
        // watershed takes the highest priority first, so negating the gradient floods flat ground
        // before edges.
        p *= -1.0f;
        r.watershed (p, false);
        benchmark::DoNotOptimize (r.data());
    }
}
BENCHMARK (watershedBareCImg)->Unit (benchmark::kMillisecond);

void watershedAdapter (benchmark::State& state)
{
    const BenchInputs in (false);
    for (auto _ : state)
    {
        SxImageAlphaByte work (in.grey);
        watershedSegmentAlpha (work, 2.55f, 0.0f);
    }
}
BENCHMARK (watershedAdapter)->Unit (benchmark::kMillisecond);
} // namespace
