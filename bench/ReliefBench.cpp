// Oil paint, relief lighting and height displacement on photograph-like pictures
// (sky gradient, hard-edged shapes, texture and grain), each beside OpenCV where it
// does a like job. One untimed call before timing; run with
// --benchmark_repetitions=5 for medians.
//
//   BM_OilPaintMasked4MP/<mask size>: our brush-shaped oil paint (a round dab) on
//     2309 x 1732 (4 MP), held to one thread (it puts the upper half on a second
//     thread where it has one) as OpenCV is.
//   BM_OilPaintRound4MP/<mask size>: the disc form, one thread.
//   All three run three iterations a repetition (one would time a single call).
//   BM_OilPaintOpenCV4MP/<mask size>: xphoto::oilPainting with the same radius
//     (mask size / 2) and 256 levels (dynRatio 1), one thread. Where they differ:
//     OpenCV takes the mean colour of the fullest bin over a square window; ours
//     weighs every bin by its fill to the eighth power over the disc or the dab.
//   BM_Illuminate12MP/<processors>: colour lighting of 4000 x 3000 by one
//     directional light and the ambient light over a hilly height map, with the
//     processor count injected as 1 or 4.
//   BM_DisplaceByHeight4MP: displaceByHeight (one thread) of 2309 x 1732.
//   BM_DisplaceRemapOpenCV4MP: the same bend by cv::remap, bilinear, edges
//     replicated, one thread; the displacement maps are built inside the timing
//     (ours computes each displaced point as it goes).
#include "BenchPictures.h"
#include "core/PlatformQueries.h"
#include "core/SxPixelHelpers.h"
#include "drawing/shading/SxHeightDisplacement.h"
#include "drawing/shading/SxIllumination.h"
#include "filters/oilpaint/SxOilPaint.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#if CORVELLA_HAVE_OPENCV
 #include <opencv2/core.hpp>
 #include <opencv2/imgproc.hpp>
#endif
#if CORVELLA_HAVE_XPHOTO
 #include <opencv2/xphoto/oilpainting.hpp>
#endif

namespace
{
constexpr int width4 = 2309, height4 = 1732;
constexpr int width12 = 4000, height12 = 3000;
constexpr float displacement = 2.0f;
constexpr int oilPaintIterations = 3;

SxRef<SxImageRgbaBytes> makePhoto (int w, int h)
{
    auto p = makeSxRef<SxImageRgbaBytes> (w, h);
    benchpictures::fillPhotoLike (*p);
    return p;
}

const SxImageRgbaBytes& photo4()
{
    static const auto image = makePhoto (width4, height4);
    return *image;
}

void fillHills (SxHeightMap& map)
{
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x)
            map.getLine (y)[x] = 0.5f + 0.3f * std::sin ((float) x * 0.013f) * std::cos ((float) y * 0.017f)
                                 + 0.05f * std::sin ((float) (x + y) * 0.21f);
}

SxImageAlphaByte roundDab (int n)
{
    SxImageAlphaByte dab (n, n);
    const float c = (float) (n - 1) * 0.5f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            dab.getLine (y)[x] = std::hypot ((float) x - c, (float) y - c) <= c ? 255 : 0;
    return dab;
}

struct CpuCount
{
    explicit CpuCount (int n) { setCpuCountSourceForTesting ([n] { return n; }); }
    ~CpuCount() { setCpuCountSourceForTesting (nullptr); }
};

void BM_OilPaintMasked4MP (benchmark::State& state)
{
    const auto dab = roundDab (32);
    SxImageRgbaBytes image (photo4());
    const auto size = (float) state.range (0);
    CpuCount cpus (1);
    applyWeightedMask (image, dab, size); // untimed first touch
    for (auto _ : state)
    {
        std::memcpy (image.pixels, photo4().pixels, (size_t) width4 * height4 * 4);
        applyWeightedMask (image, dab, size);
        benchmark::DoNotOptimize (image.pixels);
    }
    state.SetLabel ("1 thread (ours held to one), dab-shaped");
}
BENCHMARK (BM_OilPaintMasked4MP)->Arg (9)->Arg (19)->Unit (benchmark::kMillisecond)->Iterations (oilPaintIterations);

void BM_OilPaintRound4MP (benchmark::State& state)
{
    SxImageRgbaBytes image (photo4());
    const auto size = (float) state.range (0);
    CpuCount cpus (1);
    oilPaintRound (image, size);
    for (auto _ : state)
    {
        std::memcpy (image.pixels, photo4().pixels, (size_t) width4 * height4 * 4);
        oilPaintRound (image, size);
        benchmark::DoNotOptimize (image.pixels);
    }
    state.SetLabel ("1 thread, disc");
}
BENCHMARK (BM_OilPaintRound4MP)->Arg (9)->Arg (19)->Unit (benchmark::kMillisecond)->Iterations (oilPaintIterations);

#if CORVELLA_HAVE_XPHOTO
void BM_OilPaintOpenCV4MP (benchmark::State& state)
{
    cv::setNumThreads (1);
    cv::Mat bgr (height4, width4, CV_8UC3);
    for (int y = 0; y < height4; ++y)
        for (int x = 0; x < width4; ++x)
        {
            const auto c = photo4().getPixel (x, y);
            bgr.at<cv::Vec3b> (y, x) = cv::Vec3b (sxBlue (c), sxGreen (c), sxRed (c));
        }
    cv::Mat out;
    const int radius = (int) state.range (0) / 2;
    cv::xphoto::oilPainting (bgr, out, radius, 1, cv::COLOR_BGR2GRAY);
    for (auto _ : state)
    {
        cv::xphoto::oilPainting (bgr, out, radius, 1, cv::COLOR_BGR2GRAY);
        benchmark::DoNotOptimize (out.data);
    }
    state.SetLabel ("1 thread, square window, dynRatio 1");
}
BENCHMARK (BM_OilPaintOpenCV4MP)->Arg (9)->Arg (19)->Unit (benchmark::kMillisecond)->Iterations (oilPaintIterations);
#endif

void BM_Illuminate12MP (benchmark::State& state)
{
    static const auto picture = makePhoto (width12, height12);
    static const auto map = []
    {
        auto m = std::make_unique<SxHeightMap> (width12, height12);
        fillHills (*m);
        return m;
    }();
    SxShading shading;
    SxMaterial material;
    material.prepare (map.get(), 0);
    shading.prepare (width12, height12, true);
    SxImageRgbaBytes image (*picture);
    CpuCount cpus ((int) state.range (0));
    illuminate (shading, &image, image, nullptr, *map, material, 1.0f, nullptr);
    for (auto _ : state)
    {
        std::memcpy (image.pixels, picture->pixels, (size_t) width12 * height12 * 4);
        illuminate (shading, &image, image, nullptr, *map, material, 1.0f, nullptr);
        benchmark::DoNotOptimize (image.pixels);
    }
}
BENCHMARK (BM_Illuminate12MP)->Arg (1)->Arg (4)->Unit (benchmark::kMillisecond)->UseRealTime();

const SxHeightMap& hills4()
{
    static const auto map = []
    {
        auto m = std::make_unique<SxHeightMap> (width4, height4);
        fillHills (*m);
        return m;
    }();
    return *map;
}

void BM_DisplaceByHeight4MP (benchmark::State& state)
{
    SxMaterial material;
    material.displacement = displacement;
    material.prepare (&hills4(), 0);
    SxImageRgbaBytes image (photo4());
    displaceByHeight (image, hills4(), material);
    for (auto _ : state)
    {
        std::memcpy (image.pixels, photo4().pixels, (size_t) width4 * height4 * 4);
        displaceByHeight (image, hills4(), material);
        benchmark::DoNotOptimize (image.pixels);
    }
}
BENCHMARK (BM_DisplaceByHeight4MP)->Unit (benchmark::kMillisecond);

#if CORVELLA_HAVE_OPENCV
void BM_DisplaceRemapOpenCV4MP (benchmark::State& state)
{
    cv::setNumThreads (1);
    const cv::Mat source (height4, width4, CV_8UC4, const_cast<juce::uint32*> (photo4().pixels));
    cv::Mat mapX (height4, width4, CV_32FC1), mapY (height4, width4, CV_32FC1), out;
    const float strength = (float) std::max (width4, height4) / 1024.0f * displacement;
    auto build = [&]
    {
        for (int y = 0; y < height4; ++y)
        {
            auto* mx = mapX.ptr<float> (y);
            auto* my = mapY.ptr<float> (y);
            for (int x = 0; x < width4; ++x)
            {
                float px = (float) x, py = (float) y;
                displacePointByHeight (px, py, hills4(), strength);
                mx[x] = px;
                my[x] = py;
            }
        }
        cv::remap (source, out, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    };
    build();
    for (auto _ : state)
    {
        build();
        benchmark::DoNotOptimize (out.data);
    }
}
BENCHMARK (BM_DisplaceRemapOpenCV4MP)->Unit (benchmark::kMillisecond);
#endif
} // namespace
