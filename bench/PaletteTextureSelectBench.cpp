// Palette replacement, flood selection, canvas texture, highlight glow, jitter and
// tints on a 4000 x 3000 photograph (or mask), each beside its nearest library twin
// in the same run: libimagequant's remap, cv::floodFill, cv::remap + cv::medianBlur,
// cv::blur + cv::addWeighted and cv::LUT. One thread on every side (our row bands
// via the CPU count seam, OpenCV via setNumThreads (1), libimagequant through
// OpenMP's omp_set_num_threads (1), see OpenMpThreads.h); one untimed call before timing; run with
// --benchmark_repetitions=5 for medians. Distinct colours and the noise fills have
// no twin and report time per value.
#include "BenchPictures.h"
#include "OpenMpThreads.h"
#include "core/PlatformQueries.h"
#include "core/SxPixelHelpers.h"
#include "filters/median/SxMedianFilter.h"
#include "filters/noise/SxNoiseFills.h"
#include "filters/palette/SxPaletteMapping.h"
#include "filters/select/SxColourSelections.h"
#include "filters/texture/SxTextureEffects.h"
#include "filters/tint/SxColourJitter.h"
#include "filters/tint/SxGlowTone.h"
#include "filters/tint/SxLightnessTints.h"

#include <benchmark/benchmark.h>

#include <libimagequant.h>

#if CORVELLA_HAVE_OPENCV
 #include <opencv2/core.hpp>
 #include <opencv2/imgproc.hpp>
#endif

#include <cmath>

namespace
{
constexpr int width = 4000, height = 3000;
constexpr int paletteSize = 256;

// These settings outlast the benchmark that makes them, and the OpenMP one holds only for the
// calling thread. The result of holdOpenMpThreads can be ignored, because false means there is no
// OpenMP runtime to hold.
void oneThread()
{
    setCpuCountSourceForTesting ([] { return 1; });
    benchpeers::holdOpenMpThreads (1);
#if CORVELLA_HAVE_OPENCV
    cv::setNumThreads (1);
#endif
}

/** The photograph-like picture, opaque (the remap peer would otherwise weigh alpha). */
const SxImageRgbaBytes& photo()
{
    // Built once and handed out as const, since the benchmarks share it; those that change pixels
    // in place work on a copy.
    static const auto image = []
    {
        auto im = makeSxRef<SxImageRgbaBytes> (width, height);
        benchpictures::fillPhotoLike (*im);
        return im;
    }();
    return *image;
}

/** The photograph in libimagequant's byte order: red, green, blue, alpha. */
std::vector<juce::uint8> rgbaBytes (const SxImageRgbaBytes& image)
{
    std::vector<juce::uint8> out ((size_t) image.width * (size_t) image.height * 4);
    for (int y = 0; y < image.height; ++y)
    {
        const auto* p = image.getLine (y);
        auto* q = out.data() + (size_t) y * (size_t) image.width * 4;
        for (int x = 0; x < image.width; ++x, p += 4, q += 4)
        {
            // Pixels lie in memory as alpha, red, green, blue, so the colours move down one place
            // and alpha goes last: 255, 10, 20, 30 becomes 10, 20, 30, 255.
            q[0] = p[1];
            q[1] = p[2];
            q[2] = p[3];
            q[3] = p[0];
        }
    }
    return out;
}

/** libimagequant's own 256-colour palette of the photograph: both sides map onto it. */
struct Quantised
{
    Quantised()
    {
        attr = liq_attr_create();
        liq_set_max_colors (attr, paletteSize);
        pixels = rgbaBytes (photo());
        // libimagequant keeps a pointer to these pixels instead of copying them, so the vector
        // must stay alive and unchanged as long as the image exists. The final 0 selects the
        // default gamma.
        image = liq_image_create_rgba (attr, pixels.data(), width, height, 0);
        if (liq_image_quantize (image, attr, &result) != LIQ_OK)
            return; // no palette: both sides then report nothing useful
        // Without dithering no error is carried from one pixel to its neighbours, so each is
        // mapped by its own colour.
        liq_set_dithering_level (result, 0.0f);
        const auto* p = liq_get_palette (result);
        // The palette may hold fewer colours than the maximum asked for, and only the first count
        // entries are valid.
        for (unsigned i = 0; i < p->count; ++i)
            palette.push_back (makeSxColour (p->entries[i].a, p->entries[i].r, p->entries[i].g, p->entries[i].b));
    }
    // The body runs before the members are destroyed, so the image is gone before the pixels it
    // points to are freed.
    ~Quantised()
    {
        liq_result_destroy (result);
        liq_image_destroy (image);
        liq_attr_destroy (attr);
    }

    liq_attr* attr = nullptr;
    liq_image* image = nullptr;
    liq_result* result = nullptr;
    std::vector<juce::uint8> pixels;
    SxPalette palette;
};

Quantised& quantised()
{
    // Both palette benchmarks call this before their loops, so the quantising is never part of a
    // measured time.
    static Quantised q;
    return q;
}

//==============================================================================
void paletteReplaceOurs (benchmark::State& state)
{
    oneThread();
    auto palette = quantised().palette;
    SxImageRgbaBytes image (width, height);
    // The replacement works in place. Without a new copy, each pass after the first would be given
    // a picture already reduced to palette colours. The copying is kept out of the timing by the
    // pause in the loop.
    const auto copyIn = [&] { std::copy_n (photo().pixels, (size_t) width * height, image.pixels); };
    copyIn();
    replaceColorsWithPalette (image, palette, false);
    for (auto _ : state)
    {
        state.PauseTiming();
        copyIn();
        state.ResumeTiming();
        if (state.range (0) == 1)
            replaceColorsWithPalette (image, palette, false);
        else
            replaceColorsWithPaletteThreaded (image, palette, false);
    }
    state.SetLabel (state.range (0) == 1 ? "one thread, 256 colours" : "two threads, 256 colours");
}
// Wall-clock time is needed for the two-thread run, because the default CPU time covers the main
// thread only and would miss work done on another.
BENCHMARK (paletteReplaceOurs)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond)->UseRealTime();

void paletteReplaceLibimagequant (benchmark::State& state)
{
    oneThread();
    auto& q = quantised();
    // The remap writes a one-byte palette index for each pixel, 12,000,000 bytes here, and leaves
    // its source alone, so no copy-in is needed between passes.
    std::vector<unsigned char> out ((size_t) width * height);
    liq_write_remapped_image (q.result, q.image, out.data(), out.size());
    for (auto _ : state)
        liq_write_remapped_image (q.result, q.image, out.data(), out.size());
    state.SetLabel ("one thread, 256 colours, dithering 0; its own perceptual distance");
}
BENCHMARK (paletteReplaceLibimagequant)->Unit (benchmark::kMillisecond)->UseRealTime();

void distinctColoursOurs (benchmark::State& state)
{
    const auto& image = photo();
    benchmark::DoNotOptimize (collectDistinctColours (image));
    for (auto _ : state)
        benchmark::DoNotOptimize (collectDistinctColours (image));
    // This makes the report show pixels per second. The product has to be 64-bit: 179 passes of
    // 12,000,000 pixels make 2,148,000,000, already more than an int holds.
    state.SetItemsProcessed ((int64_t) state.iterations() * width * height);
}
BENCHMARK (distinctColoursOurs)->Unit (benchmark::kMillisecond);

void noiseFillsOurs (benchmark::State& state)
{
    oneThread();
    SxImageAlphaByte mask (width, height);
    // One lambda serves both the untimed call and the timed passes, so the warm-up does the same
    // work as the measurement.
    const auto run = [&]
    {
        if (state.range (0) == 0)
            fillNoiseAlpha (mask, 7, 1.0f, 10.0f, 4.0f, 1.0f);
        else
            fillRowNoiseAlpha (mask, 60.0f, 1.0f, 4, 0.5f, 7);
    };
    run();
    for (auto _ : state)
        run();
    state.SetItemsProcessed ((int64_t) state.iterations() * width * height);
    state.SetLabel (state.range (0) == 0 ? "fillNoiseAlpha, 4 octaves" : "fillRowNoiseAlpha, 4 octaves");
}
BENCHMARK (noiseFillsOurs)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

//==============================================================================
/** One-pixel corridors joined at alternate ends: millions of scan starts. */
SxImageRgbaBytes& serpentine()
{
    static SxImageRgbaBytes image = []
    {
        SxImageRgbaBytes im (width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Odd columns are walls with a single gap: in the bottom row for x = 1, 5, 9 and
                // in the top row for x = 3, 7, 11. A fill from (0, 0) runs down column 0, through
                // (1, 2999), up column 2, through (3, 0) and so on, visiting 6,002,000 pixels.
                const bool wall = x % 2 == 1 && ! ((x / 2) % 2 == 0 ? y == height - 1 : y == 0);
                im.setPixel (wall ? makeSxColour (255, 30, 30, 30) : makeSxColour (255, 200, 180, 10), x, y);
            }
        return SxImageRgbaBytes (im);
    }();
    return image;
}

void floodSelectOurs (benchmark::State& state)
{
    oneThread();
    const auto& image = serpentine();
    SxImageAlphaByte mask (width, height);
    const auto run = [&]
    {
        // Clearing here gives every pass the same starting state, and its cost is timed on the
        // OpenCV side too.
        std::fill_n (mask.pixels, (size_t) width * height, (juce::uint8) 0);
        softFloodSelect (image, mask, 0.0f, 0.0f, 0, 0, 0, 0);
    };
    run();
    for (auto _ : state)
        run();
    state.SetLabel ("serpentine, zero tolerances");
}
BENCHMARK (floodSelectOurs)->Unit (benchmark::kMillisecond);

#if CORVELLA_HAVE_OPENCV
void floodFillOpenCV (benchmark::State& state)
{
    oneThread();
    const auto& image = serpentine();
    // cv::floodFill takes one or three channels, not four. Red alone is enough, being 200 in the
    // corridors and 30 in the walls.
    cv::Mat labels (height, width, CV_8UC1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            labels.at<juce::uint8> (y, x) = sxRed (image.getPixel (x, y));
    // OpenCV requires a mask two pixels wider and taller than the image; image pixel (x, y) is
    // marked at (x + 1, y + 1).
    cv::Mat mask (height + 2, width + 2, CV_8UC1);
    const auto run = [&]
    {
        // The fill does not enter nonzero mask pixels, so marks left by the pass before would
        // block it.
        mask.setTo (0);
        // MASK_ONLY leaves labels unchanged for the next pass and makes the empty new value
        // irrelevant. The 4 selects connectivity through edges, and 255 << 8 is the value written
        // into the mask.
        cv::floodFill (labels, mask, cv::Point (0, 0), cv::Scalar(), nullptr, cv::Scalar (0), cv::Scalar (0),
                       4 | cv::FLOODFILL_MASK_ONLY | (255 << 8));
    };
    run();
    for (auto _ : state)
        run();
    state.SetLabel ("4-connected, zero differences, one channel");
}
BENCHMARK (floodFillOpenCV)->Unit (benchmark::kMillisecond);
#endif

//==============================================================================
constexpr float canvasStrength = 4.0f; // scale 2.6, amount 3, median radius 3

SxImageAlphaByte& canvasTexture()
{
    static SxImageAlphaByte texture = []
    {
        SxImageAlphaByte t (128, 128);
        // Takes every ninth column and seventh row of a 1152 x 896 picture, so 128 steps each way
        // span all of it; the last sample is at (1143, 889).
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                t.getLine (y)[x] = (juce::uint8) (benchpictures::photoLikePixel (x * 9, y * 7, 1152, 896, 5)[1]);
        return SxImageAlphaByte (t);
    }();
    return texture;
}

void canvasTextureOurs (benchmark::State& state)
{
    oneThread();
    const auto& source = photo();
    SxImageRgbaBytes destination (width, height);
    const auto run = [&]
    {
        // A strength of 4 gives 4 * 0.15 + 2 = 2.6 and 4 * 0.75 = 3, and the median below gets 4 *
        // 0.5 + 1 = 3. The OpenCV twin has these numbers written out, so a change of strength must
        // be made there as well.
        displaceByTexture (source, destination, canvasTexture(), canvasStrength * 0.15f + 2.0f, canvasStrength * 0.75f);
        medianFilterRgba (destination, destination, canvasStrength * 0.5f + 1.0f);
    };
    // This call also builds canvasTexture(), which keeps that work out of the timed passes.
    run();
    for (auto _ : state)
        run();
    state.SetLabel ("displace + median radius 3");
}
BENCHMARK (canvasTextureOurs)->Unit (benchmark::kMillisecond);

#if CORVELLA_HAVE_OPENCV
void canvasTextureOpenCV (benchmark::State& state)
{
    oneThread();
    // The Mat borrows the shared photograph without copying. The cast is needed because the
    // constructor takes a non-const pointer; remap only reads from source.
    cv::Mat source (height, width, CV_8UC4, const_cast<juce::uint32*> (photo().pixels)), moved, out;
    // The same moves as a gather map (computed once, untimed).
    SxImageAlphaByte scaled (canvasTexture());
    cv::Mat mapX (height, width, CV_32FC1), mapY (height, width, CV_32FC1);
    {
        cv::Mat t (canvasTexture().height, canvasTexture().width, CV_8UC1, canvasTexture().pixels), big;
        // 128 * 2.6 = 332.8 is cut to 332, and the modulo below repeats this 332 x 332 tile over
        // the picture, so column 332 reads column 0 again.
        cv::resize (t, big, cv::Size ((int) (t.cols * 2.6f), (int) (t.rows * 2.6f)), 0, 0, cv::INTER_AREA);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const float v = big.at<juce::uint8> (y % big.rows, x % big.cols) / 255.0f;
                const float angle = (float) (v * juce::MathConstants<double>::twoPi);
                // The map names, for each output pixel, the place to read from. Byte 255 gives a
                // full turn and reads three rows up; byte 51 gives v = 0.2 and 72 degrees, so
                // offsets of about -0.57 and -0.19, which nearest sampling rounds to one column
                // left in the same row.
                mapX.at<float> (y, x) = (float) x - std::sin (angle) * v * 3.0f;
                mapY.at<float> (y, x) = (float) y - std::cos (angle) * v * 3.0f;
            }
    }
    const auto run = [&]
    {
        cv::remap (source, moved, mapX, mapY, cv::INTER_NEAREST);
        // OpenCV takes the full window width, which must be odd: radius 3 gives 2 * 3 + 1 = 7.
        cv::medianBlur (moved, out, 7);
    };
    run();
    for (auto _ : state)
        run();
    state.SetLabel ("remap nearest + medianBlur 7");
}
BENCHMARK (canvasTextureOpenCV)->Unit (benchmark::kMillisecond);
#endif

//==============================================================================
constexpr float glowRadius = 8.0f; // box radius 5 for each of the three blurs

void highlightGlowOurs (benchmark::State& state)
{
    oneThread();
    SxImageRgbaBytes image (width, height);
    const auto run = [&]
    {
        // The glow is added in place, so each pass needs the plain photograph again; the copy is
        // timed here as it is in the OpenCV version.
        std::copy_n (photo().pixels, (size_t) width * height, image.pixels);
        addHighlightGlow (image, makeSxColour (255, 255, 200, 120), 0.4f, glowRadius, 0.7f);
    };
    run();
    for (auto _ : state)
        run();
    state.SetLabel ("includes a 48 MB copy-in; three fresh 12 MB byte planes");
}
BENCHMARK (highlightGlowOurs)->Unit (benchmark::kMillisecond);

#if CORVELLA_HAVE_OPENCV
void highlightGlowOpenCV (benchmark::State& state)
{
    oneThread();
    cv::Mat source (height, width, CV_8UC4, const_cast<juce::uint32*> (photo().pixels)), image, a, b, c, out;
    // 8 * 0.5 + 1 + 0.5 = 5.5 is cut to 5, so k = 11, an odd box reaching five pixels to each side
    // of its centre.
    const int k = 2 * (int) (glowRadius * 0.5f + 1.0f + 0.5f) + 1;
    const auto run = [&]
    {
        // Arg 0: fresh intermediates per call, as ours allocates its own; arg 1: reused.
        if (state.range (0) == 0)
            a = b = c = out = cv::Mat();
        // image is not among the buffers released above, so from the second pass on the copy
        // reuses its memory for either argument.
        source.copyTo (image);
        cv::blur (image, a, cv::Size (k, k));
        cv::blur (a, b, cv::Size (k, k));
        cv::blur (b, c, cv::Size (k, k));
        // The weights add up to 1, which keeps the brightness in range: 100 with a blurred 200
        // gives 30 + 140 = 170.
        cv::addWeighted (image, 0.3, c, 0.7, 0.0, out);
    };
    run();
    for (auto _ : state)
        run();
    state.SetLabel (state.range (0) == 0 ? "copy-in + three box blurs + addWeighted, fresh buffers" : "the same, buffers reused");
}
BENCHMARK (highlightGlowOpenCV)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
#endif

//==============================================================================
void jitterTintOurs (benchmark::State& state)
{
    oneThread();
    SxImageRgbaBytes image (width, height);
    // Copied once, outside the timing. tintShadows receives only this image, so each of its passes
    // starts from what the pass before left.
    std::copy_n (photo().pixels, (size_t) width * height, image.pixels);
    const auto run = [&]
    {
        if (state.range (0) == 0)
            jitterImageColours (image, photo(), 17, 0.6f, 0.4f, 0.8f);
        else
            tintShadows (image, makeSxColour (255, 120, 60, 20), 0.5f);
    };
    run();
    for (auto _ : state)
        run();
    state.SetLabel (state.range (0) == 0 ? "jitterImageColours" : "tintShadows");
}
BENCHMARK (jitterTintOurs)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

#if CORVELLA_HAVE_OPENCV
void lutOpenCV (benchmark::State& state)
{
    oneThread();
    cv::Mat source (height, width, CV_8UC4, const_cast<juce::uint32*> (photo().pixels)), out;
    cv::Mat table (1, 256, CV_8UC4);
    // Each channel of a pixel is looked up in the same channel of the table. Channel 0 is alpha in
    // this byte order and maps to itself; an input of 100 gives 100, 155, 50 and 97 across the
    // four.
    for (int v = 0; v < 256; ++v)
        table.at<cv::Vec4b> (0, v) = cv::Vec4b ((juce::uint8) v, (juce::uint8) (255 - v), (juce::uint8) (v / 2), (juce::uint8) (v ^ 5));
    cv::LUT (source, table, out);
    for (auto _ : state)
        cv::LUT (source, table, out);
    state.SetLabel ("four-channel table");
}
BENCHMARK (lutOpenCV)->Unit (benchmark::kMillisecond);
#endif
} // namespace
