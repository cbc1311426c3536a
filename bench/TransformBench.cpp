// Drawing through a placed transform and the Adler-32 checksum, each beside
// the closest OpenCV / zlib job in the same run, one thread each side (ours via
// the CPU count seam, OpenCV via setNumThreads (1)).
// Sizes: a 4000 x 3000 picture turned by 30 degrees over a 4000 x 3000 target.
//
// The OpenCV side warps into a scratch image reused across iterations
// (warpAffine, INTER_LINEAR, transparent border) and lays it over the target
// with OpenCV arithmetic; ours samples and blends in one pass. Both sides get
// one untimed call first, and medians of five repetitions are reported.
#include "drawing/transform/SxTransform.h"
#include "drawing/util/SxSmallRoutines.h"

#include "core/PlatformQueries.h"
#include "core/SxPixelHelpers.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#if CORVELLA_HAVE_OPENCV
 #include <opencv2/core.hpp>
 #include <opencv2/imgproc.hpp>
#endif

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr int photoWidth = 4000, photoHeight = 3000;
constexpr double turn = 30.0 * juce::MathConstants<double>::pi / 180.0;
// 64 MiB, or 67,108,864 bytes, which still fits the 32-bit lengths that both checksum calls cast
// it to.
constexpr size_t checksumBytes = (size_t) 64 << 20;

/** A photograph-like picture: gradients, fine noise and hard edges; opaque. */
SxRef<SxImageRgbaBytes> photo (int w, int h)
{
    auto image = makeSxRef<SxImageRgbaBytes> (w, h);
    // The fixed start value makes two calls of the same size return identical pictures, so ours
    // and OpenCV draw the same source over the same target.
    juce::uint32 state = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            state = state * 1664525u + 1013904223u;
            // The top 4 bits give noise from 0 to 15, and the edge term below switches between 0
            // and 60 in cells of 97 x 61 pixels.
            const int noise = (int) (state >> 28);
            const int edge = ((x / 97 + y / 61) & 1) * 60;
            // At full size red can reach 199 + 15 + 60 = 274, which the mask wraps to 18, adding a
            // few more hard jumps. Green stops at 214 and does not wrap.
            const auto r = (juce::uint8) ((x * 200 / w + noise + edge) & 0xff);
            const auto g = (juce::uint8) ((y * 200 / h + noise) & 0xff);
            const auto b = (juce::uint8) (((x + y) * 127 / (w + h) + 60 + noise + edge) & 0xff);
            image->setPixel (makeSxColour (255, r, g, b), x, y);
        }
    return image;
}

// A checker of 53 x 41 cells with noise and a ramp to the right. The largest sum is 150 + 31 + 59
// = 240, so the cast to a byte loses nothing.
SxRef<SxImageAlphaByte> mask (int w, int h)
{
    auto image = makeSxRef<SxImageAlphaByte> (w, h);
    juce::uint32 state = 777;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            state = state * 1664525u + 1013904223u;
            image->getLine (y)[x] = (juce::uint8) (((x / 53 + y / 41) & 1) * 150 + (int) (state >> 27) + x * 60 / w);
        }
    return image;
}

// The corners are updated before the transform is handed out, so our draws and the matrix built by
// inverseMapOf start from the same state.
SxTransform turnedPlacement()
{
    SxTransform t ({ photoWidth * 0.5f, photoHeight * 0.5f }, turn, { (float) photoWidth, (float) photoHeight });
    t.updateCorners();
    return t;
}

// The settings are process-wide and are not undone here, so each benchmark calls this before doing
// anything else.
void useOneThread()
{
    setCpuCountSourceForTesting ([] { return 1; }); // our row bands, as OpenCV's threads below
#if CORVELLA_HAVE_OPENCV
    cv::setNumThreads (1);
#endif
}

void drawImageOurs (benchmark::State& state)
{
    useOneThread();
    const auto source = photo (photoWidth, photoHeight);
    // The target is not restored between iterations, and the OpenCV side leaves its own alone too,
    // so neither time includes a copy.
    const auto target = photo (photoWidth, photoHeight);
    auto t = turnedPlacement();
    t.drawImage (*target, *source, nullptr, false, true, 1.0f);
    for (auto _ : state)
        t.drawImage (*target, *source, nullptr, false, true, 1.0f);
}
BENCHMARK (drawImageOurs)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);

void drawAlphaImageOurs (benchmark::State& state)
{
    useOneThread();
    const auto source = mask (photoWidth, photoHeight);
    SxImageAlphaByte target (photoWidth, photoHeight);
    auto t = turnedPlacement();
    t.drawAlphaImage (target, *source, nullptr, false, true, 1.0f);
    for (auto _ : state)
    {
        // Clearing is part of the timed work here, matched by setTo (0) on the OpenCV side. One
        // memset from row 0 covers the whole mask only while its rows are stored without padding.
        std::memset (target.getLine (0), 0, (size_t) photoWidth * photoHeight);
        t.drawAlphaImage (target, *source, nullptr, false, true, 1.0f);
    }
}
BENCHMARK (drawAlphaImageOurs)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);

std::vector<juce::uint8> checksumInput()
{
    std::vector<juce::uint8> data (checksumBytes);
    juce::uint32 state = 99;
    for (auto& b : data)
    {
        state = state * 1664525u + 1013904223u;
        // Takes the top byte because the low bits of such a generator repeat quickly; the lowest
        // one simply alternates.
        b = (juce::uint8) (state >> 24);
    }
    return data;
}

void adler32Ours (benchmark::State& state)
{
    useOneThread();
    const auto data = checksumInput();
    // 1 is the starting value of an Adler-32 sum, and zlib is given the same one below.
    benchmark::DoNotOptimize (adler32Checksum (1, data.data(), (juce::uint32) data.size(), false));
    for (auto _ : state)
        benchmark::DoNotOptimize (adler32Checksum (1, data.data(), (juce::uint32) data.size(), false));
}
BENCHMARK (adler32Ours)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);

void adler32Zlib (benchmark::State& state)
{
    useOneThread();
    const auto data = checksumInput();
    benchmark::DoNotOptimize (adler32 (1, data.data(), (uInt) data.size()));
    for (auto _ : state)
        benchmark::DoNotOptimize (adler32 (1, data.data(), (uInt) data.size()));
}
BENCHMARK (adler32Zlib)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);

#if CORVELLA_HAVE_OPENCV
/** The target -> source pixel map of the placement, as warpAffine's inverse map. */
cv::Mat inverseMapOf (const SxTransform& t, int sourceWidth, int sourceHeight)
{
    // For a target pixel (x, y) the matrix gives u = ((x - ox) * dirX + (y - oy) * dirY) * kx and
    // v = ((y - oy) * dirX - (x - ox) * dirY) * ky, so the origin lands on source pixel (0, 0).
    // With kx = ky = 1 and a direction of (0.866, 0.5), a point 100 pixels right of the origin
    // maps to (86.6, -50), which is above the source.
    const double kx = sourceWidth * (double) t.invLength, ky = sourceHeight * (double) t.invLengthHeight;
    const double ox = t.origin.x, oy = t.origin.y;
    cv::Mat m (2, 3, CV_64F);
    m.at<double> (0, 0) = t.dirX * kx;
    m.at<double> (0, 1) = t.dirY * kx;
    m.at<double> (0, 2) = -(t.dirX * ox + t.dirY * oy) * kx;
    m.at<double> (1, 0) = -t.dirY * ky;
    m.at<double> (1, 1) = t.dirX * ky;
    m.at<double> (1, 2) = -(t.dirX * oy - t.dirY * ox) * ky;
    return m;
}

void drawImageOpenCV (benchmark::State& state)
{
    useOneThread();
    const auto sourceImage = photo (photoWidth, photoHeight);
    const auto targetImage = photo (photoWidth, photoHeight);
    // Both Mats wrap the images' memory without copying, so the images must outlive them and have
    // unpadded rows; blending writes straight into targetImage.
    const cv::Mat source (photoHeight, photoWidth, CV_8UC4, sourceImage->getLine (0));
    cv::Mat target (photoHeight, photoWidth, CV_8UC4, targetImage->getLine (0));
    const auto map = inverseMapOf (turnedPlacement(), photoWidth, photoHeight);
    cv::Mat warped, alpha, alpha4, inverse4, over, under;
    auto run = [&]
    {
        // WARP_INVERSE_MAP says the matrix already runs from target to source; without it OpenCV
        // would invert it first. Pixels that fall outside the source become 0 in all four bytes,
        // so their alpha of 0 lets the target through unchanged.
        cv::warpAffine (source, warped, map, target.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                        cv::BORDER_CONSTANT, cv::Scalar::all (0));
        cv::extractChannel (warped, alpha, 0); // byte 0 is alpha
        // cv::multiply works element by element, so alpha is repeated in four channels to match
        // the picture.
        cv::merge (std::vector<cv::Mat> { alpha, alpha, alpha, alpha }, alpha4);
        cv::subtract (cv::Scalar::all (255), alpha4, inverse4);
        // Weights the warped colour by alpha and the target by 255 - alpha. With alpha 64, a
        // colour of 200 over 100 gives 50 + 75 = 125.
        cv::multiply (warped, alpha4, over, 1.0 / 255.0);
        cv::multiply (target, inverse4, under, 1.0 / 255.0);
        cv::add (over, under, target);
    };
    run();
    for (auto _ : state)
        run();
}
BENCHMARK (drawImageOpenCV)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);

void drawAlphaImageOpenCV (benchmark::State& state)
{
    useOneThread();
    const auto sourceImage = mask (photoWidth, photoHeight);
    SxImageAlphaByte targetImage (photoWidth, photoHeight);
    const cv::Mat source (photoHeight, photoWidth, CV_8UC1, sourceImage->getLine (0));
    cv::Mat target (photoHeight, photoWidth, CV_8UC1, targetImage.getLine (0));
    const auto map = inverseMapOf (turnedPlacement(), photoWidth, photoHeight);
    cv::Mat warped, room, added;
    auto run = [&]
    {
        target.setTo (0);
        cv::warpAffine (source, warped, map, target.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                        cv::BORDER_CONSTANT, cv::Scalar::all (0));
        // Adds the mask into whatever room is left below 255: a target of 100 and a mask of 128
        // leave room 155, add 78 and give 178, so the sum cannot pass 255. On the target just
        // cleared this comes out as the warped mask itself, but the blending steps are still
        // carried out and timed.
        cv::subtract (cv::Scalar::all (255), target, room);
        cv::multiply (room, warped, added, 1.0 / 255.0);
        cv::add (target, added, target);
    };
    run();
    for (auto _ : state)
        run();
}
BENCHMARK (drawAlphaImageOpenCV)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);
#endif
} // namespace
