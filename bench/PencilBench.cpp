// Pencil drawing stages on a 4000 x 3000 photograph-like picture (shapes over
// gradients with texture and grain), one thread each side. Each benchmark makes
// one untimed call first, so first-touch page costs fall on neither side.
#include "BenchPictures.h"

#include "drawing/pencil/SxPencilBrush.h"
#include "drawing/pencil/SxPencilDrawing.h"
#include "drawing/pencil/SxPencilStrokeRendering.h"
#include "drawing/strokes/SxHatchingStrokes.h"
#include "drawing/strokes/SxSketchSegmentStrokes.h"
#include "drawing/trace/SxMaskTracing.h"
#include "imaging/SxStrokeRendering.h"

#include <benchmark/benchmark.h>
#include <potracelib.h>

#if CORVELLA_HAVE_OPENCV
 #include <opencv2/imgproc.hpp>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include <unistd.h>

namespace
{
constexpr int benchWidth = 4000, benchHeight = 3000;

// Built on the first call by the lambda and kept for the whole run, so every benchmark sees the
// same pixels. The reference is const: a benchmark that draws makes its own copy as the target.
// Each pixel takes four bytes, 255 first and then the three colour values, so x = 2 fills bytes 8
// to 11 of its row.
const SxImageRgbaBytes& picture()
{
    static const SxImageRgbaBytes image = []
    {
        SxImageRgbaBytes p (benchWidth, benchHeight);
        for (int y = 0; y < benchHeight; ++y)
        {
            auto* row = p.getLine (y);
            for (int x = 0; x < benchWidth; ++x)
            {
                const auto c = benchpictures::photoLikePixel (x, y, benchWidth, benchHeight);
                row[4 * x] = 255;
                row[4 * x + 1] = c[0];
                row[4 * x + 2] = c[1];
                row[4 * x + 3] = c[2];
            }
        }
        return p;
    }();
    return image;
}

/** The picture's grey, thresholded where the tracer would (above 75 is foreground). */
const SxImageAlphaByte& greyMask()
{
    static const SxImageAlphaByte mask (picture());
    return mask;
}

void traceOurs (benchmark::State& state)
{
    // The untimed call below also builds greyMask() and, through it, picture(), so neither lands
    // in the measured loop.
    juce::OwnedArray<SxBezierCurve> curves;
    traceAlphaToBezier (curves, greyMask(), 10, -1, -1);
    for (auto _ : state)
    {
        // Clearing deletes the curves of the last run, and that cost is timed. It also leaves the
        // counter after the loop with the curves of a single run.
        curves.clear();
        traceAlphaToBezier (curves, greyMask(), 10, -1, -1);
    }
    state.counters["curves"] = curves.size();
}
// Five repetitions are run and only their summary (mean, median, spread) is printed, not the
// single times.
BENCHMARK (traceOurs)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);

void tracePotraceLibrary (benchmark::State& state)
{
    // The bitmap is filled once: potrace's own call alone, for comparison.
    constexpr int bits = (int) (8 * sizeof (potrace_word));
    // Words per row, rounded up so that a partly used last word still counts: with 64-bit words
    // (4000 + 63) / 64 gives 63, where plain division would give 62 and lose the last 32 pixels.
    const int dy = (benchWidth + bits - 1) / bits;
    std::vector<potrace_word> words ((size_t) dy * benchHeight, 0);
    // The leftmost pixel goes into the highest bit of its word, as potrace expects. With 64-bit
    // words, x = 70 falls in word 1 at shift 63 - 6 = 57.
    for (int y = 0; y < benchHeight; ++y)
        for (int x = 0; x < benchWidth; ++x)
            if (greyMask().getLine (y)[x] > 75)
                words[(size_t) y * (size_t) dy + (size_t) (x / bits)] |= (potrace_word) 1 << (bits - 1 - x % bits);
    // The bitmap only points at the storage of words, so the vector must stay alive and keep its
    // size until the last trace.
    potrace_bitmap_t bitmap { benchWidth, benchHeight, dy, words.data() };
    auto* params = potrace_param_default();
    // These two values must stay equal to -t 10 and -a 1 in tracePotraceCommandLine, or the two
    // potrace timings stop being comparable. The other parameters keep potrace's defaults.
    params->turdsize = 10;
    params->alphamax = 1.0;
    // potrace_trace returns a state that the caller owns. It is freed at once here and in the
    // loop, so the timing covers freeing the result as well as tracing.
    potrace_state_free (potrace_trace (params, &bitmap));
    for (auto _ : state)
        potrace_state_free (potrace_trace (params, &bitmap));
    potrace_param_free (params);
}
BENCHMARK (tracePotraceLibrary)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);

void tracePotraceCommandLine (benchmark::State& state)
{
    // The command line on the same bitmap written as a raw PBM (1 = foreground),
    // with the same turd size and corner threshold; the SVG goes to /dev/null.
    // Its time includes starting the process, reading the file and writing
    // the curves, as a user of the tool would see it. The child inherits the
    // benchmark's CPU pinning.
    static const std::string path = [&]
    {
        // The static is filled once per process, so later repetitions reuse the file. The process
        // id in the name keeps two runs at the same time from writing to one file.
        const std::string name = "/tmp/corvella-bench-trace-" + std::to_string ((long) ::getpid()) + ".pbm";
        std::ofstream out (name, std::ios::binary);
        out << "P4\n" << benchWidth << " " << benchHeight << "\n";
        // A raw PBM row is padded to whole bytes: (4000 + 7) / 8 = 500 here.
        std::vector<unsigned char> line ((size_t) (benchWidth + 7) / 8);
        for (int y = 0; y < benchHeight; ++y)
        {
            // The bits below are only ever switched on, so the row before must be wiped first.
            std::fill (line.begin(), line.end(), 0);
            // The leftmost pixel is the high bit of its byte: x = 10 sets 0x80 >> 2 = 0x20 in byte
            // 1.
            for (int x = 0; x < benchWidth; ++x)
                if (greyMask().getLine (y)[x] > 75)
                    line[(size_t) x / 8] |= (unsigned char) (0x80 >> (x % 8));
            out.write (reinterpret_cast<const char*> (line.data()), (std::streamsize) line.size());
        }
        // Leaving the lambda destroys the stream, which flushes and closes the file before the
        // command below reads it.
        return name;
    }();
    const std::string command = "potrace -t 10 -a 1 -b svg -o /dev/null " + path;
    // The untimed run doubles as a check. A nonzero status, whether the tool is missing or fails,
    // ends the benchmark with an error instead of a meaningless time.
    if (std::system (command.c_str()) != 0)
    {
        state.SkipWithError ("the potrace command line did not run (is the potrace package installed?)");
        return;
    }
    for (auto _ : state)
        if (std::system (command.c_str()) != 0)
            state.SkipWithError ("potrace failed");
}
// Wall-clock time is used because the work happens in a child process, whose CPU time would not
// show in that of the benchmark thread.
BENCHMARK (tracePotraceCommandLine)->Unit (benchmark::kMillisecond)->UseRealTime()->Repetitions (5)->ReportAggregatesOnly (true);

const SxImageAlphaByte& edgeMask()
{
    // The sketch-line scan's input: bright where the picture is light.
    return greyMask();
}

void extractSegmentsOurs (benchmark::State& state)
{
    juce::Array<SxSegment> segments;
    extractEdgeSegments (edgeMask(), segments, 5, 50, 4, 1);
    for (auto _ : state)
    {
        // clearQuick empties the array but keeps its storage, so the room grown by the untimed
        // call is there to be used again.
        segments.clearQuick();
        extractEdgeSegments (edgeMask(), segments, 5, 50, 4, 1);
    }
    state.counters["segments"] = segments.size();
}
BENCHMARK (extractSegmentsOurs)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);

#if CORVELLA_HAVE_OPENCV
// The Mat wraps the pixels of the mask without a copy and takes the rows to be unpadded. The
// const_cast is there because Mat wants a plain pointer; detect() only reads its input, and it
// replaces the lines on each call, so nothing is cleared in the loop.
void extractSegmentsOpenCvLsd (benchmark::State& state)
{
    // A different algorithm (line segment detector) on the same mask: the nearest peer.
    cv::Mat image (benchHeight, benchWidth, CV_8UC1, const_cast<juce::uint8*> (edgeMask().pixels));
    auto detector = cv::createLineSegmentDetector();
    std::vector<cv::Vec4f> lines;
    detector->detect (image, lines);
    for (auto _ : state)
        detector->detect (image, lines);
    state.counters["segments"] = (double) lines.size();
}
BENCHMARK (extractSegmentsOpenCvLsd)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);
#endif

void chainSegments (benchmark::State& state)
{
    // Chaining of a quarter or all of the segments, to show it grows about linearly.
    static juce::Array<SxSegment> all;
    // Extracted once and shared by both sizes and all repetitions, so they chain the same
    // segments. The arguments match extractSegmentsOurs.
    if (all.isEmpty())
        extractEdgeSegments (edgeMask(), all, 5, 50, 4, 1);
    juce::Array<SxSegment> part;
    // Takes the first part of the list in extraction order. Multiplying before dividing makes Arg
    // (4) the whole list: of 1003 segments, Arg (1) takes 250 and Arg (4) all 1003.
    for (int i = 0; i < all.size() * state.range (0) / 4; ++i)
        part.add (all.getReference (i));
    juce::Array<SxStroke> strokes;
    SxBrush brush (4.0f, 1.0f, 1.0f);
    chainSegmentsIntoStrokes (part, 100, 1, brush, picture(), strokes);
    for (auto _ : state)
    {
        strokes.clearQuick();
        chainSegmentsIntoStrokes (part, 100, 1, brush, picture(), strokes);
    }
    state.counters["segments"] = part.size();
}
BENCHMARK (chainSegments)->Arg (1)->Arg (4)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);

/** 20000 hatching lines 40 pixels long, for the brush's diameter. */
juce::Array<SxStroke> hatchingStrokes (SxPencilBrush& brush)
{
    // Only these three settings are given; the others keep their defaults, unlike in
    // drawingHatching().
    HatchingSettings hatching;
    hatching.count = 20000;
    hatching.length = 40.0f;
    hatching.diameter = brush.getDiameter();
    juce::Array<SxStroke> strokes;
    buildHatchingStrokes (picture(), nullptr, hatching, brush, strokes);
    return strokes;
}

void renderPencil (benchmark::State& state)
{
    const float diameter = (float) state.range (0);
    SxPencilBrush brush (diameter);
    auto strokes = hatchingStrokes (brush);
    // One target serves all iterations and is not restored between them, so each run draws over
    // the result of the last.
    SxImageRgbaBytes target (picture());
    // Counts the points the strokes are stamped at, for the counter below. The factor must stay
    // equal to the spacing of the renderer: at diameter 25 it is 25 * 0.0405, about 1.01 pixels.
    long dabs = 0;
    for (auto& s : strokes)
        dabs += s.mLine.resampled (brush.getDiameter() * 0.135f * 0.3f).size();
    for (auto _ : state)
    {
        // A fresh copy and a generator seeded alike give each iteration the same strokes and
        // random numbers. The copying is part of the measured time.
        auto copy = strokes;
        juce::Random random (1);
        renderPencilStrokes (target, copy, brush, 0.0f, nullptr, 1.0f, true, &random);
    }
    const double covered = (double) dabs * brush.getDab().width * brush.getDab().height;
    // The flags multiply by the iterations, divide by the time and invert, which leaves seconds
    // per dab pixel: 5e8 pixels in 1 s give 2e-9, shown as 2n. The whole dab rectangle is counted.
    state.counters["ns per dab pixel"] = benchmark::Counter (covered, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK (renderPencil)->Arg (4)->Arg (25)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);

void drawStrokesSamePoints (benchmark::State& state)
{
    // The mask stroke replay (drawStrokes) on the points the pencil renderer stamps (the
    // hatching strokes resampled at its spacing), one byte a pixel instead of RGBA.
    const float diameter = (float) state.range (0);
    SxPencilBrush brush (diameter);
    auto strokes = hatchingStrokes (brush);
    // Resampling is done before the clock starts, and the point count below can then be read
    // straight from the lines.
    for (auto& s : strokes)
    {
        s.mLine = s.mLine.resampled (brush.getDiameter() * 0.135f * 0.3f);
        s.mDiameter = diameter;
        s.mOpacity = 0.8f;
    }
    SxImageAlphaByte mask (benchWidth, benchHeight);
    drawStrokes (mask, strokes);
    long dabs = 0;
    for (auto& s : strokes)
        dabs += s.mLine.size();
    // This brush is not passed to drawStrokes; it only supplies the dab size for the counter.
    SxBrush maskBrush (diameter, 0.5f, 1.0f);
    maskBrush.buildDab();
    for (auto _ : state)
        drawStrokes (mask, strokes);
    const double covered = (double) dabs * maskBrush.getDab().width * maskBrush.getDab().height;
    state.counters["ns per dab pixel"] = benchmark::Counter (covered, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK (drawStrokesSamePoints)->Arg (4)->Arg (25)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);

void fullPencilDrawing (benchmark::State& state)
{
    SxImageRgbaBytes target (picture());
    const PencilPaper paper;
    for (auto _ : state)
    {
        // Seeding again in each run keeps the random numbers the same, so the repetitions time
        // equal work.
        juce::Random random (1);
        pencilDrawing (picture(), target, 20000, 1, 30.0f, 0.5f, 4.0f, 0.0f, paper, &random);
    }
}
// The iteration count is fixed at one, so each of the five repetitions times a single drawing.
BENCHMARK (fullPencilDrawing)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (5)->ReportAggregatesOnly (true);

// The stages of fullPencilDrawing, with its settings, for their shares of its time.
HatchingSettings drawingHatching()
{
    // Count, length, variation and diameter repeat the 20000, 30.0f, 0.5f and 4.0f passed to
    // pencilDrawing above; change them together.
    HatchingSettings hatching;
    hatching.kind = hatchingGrid;
    hatching.count = 20000;
    hatching.length = 30.0f;
    hatching.variation = 0.5f;
    hatching.diameter = 4.0f;
    hatching.angleRange = 360.0f;
    hatching.opacityFromMask = false;
    hatching.usePictureColour = true;
    return hatching;
}

void pencilDrawingHatching (benchmark::State& state)
{
    SxPencilBrush brush (4.0f);
    // The dab is built ahead of the loop, so only the making of strokes is timed.
    brush.buildDab();
    const auto hatching = drawingHatching();
    juce::Array<SxStroke> strokes;
    for (auto _ : state)
    {
        strokes.clearQuick();
        buildHatchingStrokes (picture(), nullptr, hatching, brush, strokes);
    }
    state.counters["strokes"] = strokes.size();
}
BENCHMARK (pencilDrawingHatching)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (5)->ReportAggregatesOnly (true);

void pencilDrawingContours (benchmark::State& state)
{
    SxPencilBrush brush (4.0f);
    brush.buildDab();
    juce::Array<SxStroke> strokes;
    for (auto _ : state)
    {
        strokes.clearQuick();
        // The 20000 and 1 are those given to pencilDrawing, and the brush has the same diameter of
        // 4.
        buildSketchContourStrokes (picture(), strokes, 20000, 1, 10.0f, brush);
    }
    state.counters["strokes"] = strokes.size();
}
BENCHMARK (pencilDrawingContours)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (5)->ReportAggregatesOnly (true);

void pencilDrawingRendering (benchmark::State& state)
{
    SxPencilBrush brush (4.0f);
    brush.buildDab();
    const auto hatching = drawingHatching();
    juce::Array<SxStroke> strokes;
    // Hatching goes into the array first, then the contours, with no clearing in between. Both are
    // built untimed, which leaves only the rendering in the loop.
    buildHatchingStrokes (picture(), nullptr, hatching, brush, strokes);
    buildSketchContourStrokes (picture(), strokes, 20000, 1, 10.0f, brush);
    SxImageRgbaBytes target (picture());
    for (auto _ : state)
    {
        auto copy = strokes;
        juce::Random random (1);
        renderPencilStrokes (target, copy, brush, 0.0f, nullptr, 1.0f, true, &random);
    }
    state.counters["strokes"] = strokes.size();
}
BENCHMARK (pencilDrawingRendering)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (5)->ReportAggregatesOnly (true);
} // namespace
