// Opening a photograph to the working image and writing the saved picture, by
// stage, beside OpenCV's imread/imwrite on the same files where it does the same job.
// Sizes: the open and the JPEG and TIFF writes use 6000 x 4000 (24 MP); the PNG
// encode uses 4000 x 3000 (12 MP). The picture is photograph-like (edges, texture,
// grain); the JPEG carries a 60 KB Exif segment. Files go to the temporary folder.
// Every benchmark makes one untimed call first; run with --benchmark_repetitions=5
// and read the medians.
//
// Pairs run at equal thread counts, each benchmark setting both sides itself
// (ours through the processor count seam, OpenCV through setNumThreads; other
// benchmarks of this binary leave either as they like). The last argument is
// the count: 1, or 0 for every processor. Both decoders are single-threaded;
// the working-image scaling and cv::resize split over the threads. OpenCV's
// JPEG writer has no threads, while ours encodes bands on every processor, so
// the JPEG write pair is at one thread and BM_WriteJpeg24MP/0 is ours alone.
// Times are wall-clock; the CPU column is that of every thread of the process.
// Memory is handled alike: each open makes a new picture and working image on
// both sides, each write makes its file.
//
//   BM_OpenJpeg24MP/0/n: the whole open: read the file, decode with its metadata,
//     read the EXIF, fit the 1351 x 900 working image (box average).
//   BM_OpenJpeg24MP/1/n: only the load (file to upright original with metadata).
//   BM_OpenJpeg24MP/2/n: only the working image from a decoded original.
//   BM_OpenJpegOpenCV24MP/n: cv::imread of the same file (decode only, 3 channels)
//     plus cv::resize INTER_AREA to the same working size; the pair of /0/n.
//   BM_OpenJpeg100MP/n and BM_OpenJpegOpenCV100MP/n: the same pair for a 100 MP JPEG.
//   BM_WritePng12MP: our writer from image rows (zlib level 2, SUB filter; RGB as
//     the picture is opaque) to a file beside cv::imwrite of the same pixels at compression 2
//     (OpenCV 4.6 can't choose the row filter: libpng picks adaptively there, the
//     one setting that differs).
//   BM_WriteTiff24MP: ours beside cv::imwrite, both uncompressed RGB (the picture
//     is opaque, so ours leaves alpha out; OpenCV is handed the three channels).
//   BM_WriteJpeg24MP: ours as the program writes, quality 85 with optimised Huffman
//     tables and the float DCT. OpenCV's writer has no float DCT, so the pair of
//     BM_WriteJpegOpenCV24MP is BM_WriteJpegIntegerDct24MP: ours with libjpeg's
//     integer DCT, as OpenCV takes it; every other setting is the same (ours also
//     writes the 60 KB Exif segment, and reads four bytes a pixel where OpenCV is
//     handed three).
//   Every write row's label names its threads and settings.
//   BM_SaveStages24MP/n: the save's own stages after the render, on every
//     processor as the application runs them: 0 copy of the render (what the
//     render hands over), 1 put over white (JPEG), 2 JPEG write, 3 PNG write,
//     4 TIFF write. The full-resolution render itself is the render core's
//     benchmark; the whole save, end to end, is SaveImage/24MP (SaveImageBench.cpp).
#include "BenchPictures.h"

#include "app/document/ImageOpener.h"
#include "app/document/ImageSaver.h"
#include "core/ImageFileLoading.h"
#include "core/ImageFileWriting.h"
#include "core/imageformats/JpegImageFormat.h"
#include "core/PlatformQueries.h"
#include "core/SxPixelHelpers.h"
#include "imaging/SxCompositing.h"

#include <benchmark/benchmark.h>

#if CORVELLA_HAVE_OPENCV
 #include <opencv2/core.hpp>
 #include <opencv2/imgcodecs.hpp>
 #include <opencv2/imgproc.hpp>
#endif

namespace
{
constexpr int bigWidth = 6000, bigHeight = 4000;
constexpr int pngWidth = 4000, pngHeight = 3000;
constexpr size_t exifBytes = 60 * 1024;
const SxRectF workingBox { 0.0f, 0.0f, 1350.0f, 1350.0f };

SxRef<SxImageRgbaBytes> makePhotograph (int width, int height)
{
    auto photo = makeSxRef<SxImageRgbaBytes> (width, height);
    benchpictures::fillPhotoLike (*photo);
    return photo;
}

juce::File tempFile (const juce::String& name)
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("corvella-bench-" + name);
}

ImageFileMetadata metadataWithExif()
{
    ImageFileMetadata metadata;
    metadata.resolutionX = metadata.resolutionY = 300.0f;
    juce::MemoryBlock exif ("Exif\0\0", 6);
    exif.setSize (exifBytes, true);
    metadata.properties.set ("markerCount", 1);
    metadata.properties.set ("Marker0", 0xe1);
    metadata.properties.set ("MarkerData0", exif.toBase64Encoding());
    return metadata;
}

struct Pictures
{
    SxRef<SxImageRgbaBytes> big = makePhotograph (bigWidth, bigHeight);
    SxRef<SxImageRgbaBytes> png = makePhotograph (pngWidth, pngHeight);
    ImageFileMetadata metadata = metadataWithExif();
    juce::File jpegFile = tempFile ("open.jpg");

    Pictures() { writeImageFile (jpegFile, *big, metadata); }
    ~Pictures() { jpegFile.deleteFile(); }
};

Pictures& pictures()
{
    static Pictures p;
    return p;
}

/** A 100 MP photograph's JPEG, made on first use (the largest real camera files):
    the readers' memory cap must leave it opening as fast as before. */
constexpr int hugeWidth = 12250, hugeHeight = 8165;

struct HugePicture
{
    juce::File jpegFile = tempFile ("open-100mp.jpg");

    HugePicture() { writeImageFile (jpegFile, *makePhotograph (hugeWidth, hugeHeight), metadataWithExif()); }
    ~HugePicture() { jpegFile.deleteFile(); }
};

HugePicture& hugePicture()
{
    static HugePicture p;
    return p;
}

/** Both sides on n threads, or on every processor for 0. */
void useThreads (int n)
{
    if (n > 0)
        setCpuCountSourceForTesting ([n] { return n; });
    else
        setCpuCountSourceForTesting (nullptr);
#if CORVELLA_HAVE_OPENCV
    cv::setNumThreads (n > 0 ? n : -1); // -1: OpenCV's own default, every processor
#endif
}

#if CORVELLA_HAVE_OPENCV
/** The picture as OpenCV holds it: b, g, r (, a) bytes. */
cv::Mat toMat (const SxImageRgbaBytes& image, bool withAlpha)
{
    cv::Mat mat (image.height, image.width, withAlpha ? CV_8UC4 : CV_8UC3);
    for (int y = 0; y < image.height; ++y)
    {
        const auto* src = image.getLine (y);
        auto* dst = mat.ptr<uchar> (y);
        for (int x = 0; x < image.width; ++x, src += 4, dst += withAlpha ? 4 : 3)
        {
            dst[0] = src[3];
            dst[1] = src[2];
            dst[2] = src[1];
            if (withAlpha)
                dst[3] = src[0];
        }
    }
    return mat;
}
#endif
} // namespace

//==============================================================================
static void BM_OpenJpeg24MP (benchmark::State& state)
{
    auto& p = pictures();
    const auto path = p.jpegFile.getFullPathName();
    const int stage = (int) state.range (0);
    useThreads ((int) state.range (1));
    LoadedImageFile decoded;
    loadImageFileWithMetadata (path, decoded);

    const auto run = [&]
    {
        if (stage == 2)
        {
            auto working = ImageOpener::makeWorkingImage (*decoded.image, workingBox, true);
            benchmark::DoNotOptimize (working.get());
            return;
        }
        LoadedImageFile loaded;
        if (loadImageFileWithMetadata (path, loaded).failed())
            state.SkipWithError ("open failed");
        if (stage == 0)
        {
            auto working = ImageOpener::makeWorkingImage (*loaded.image, workingBox, true);
            benchmark::DoNotOptimize (working.get());
        }
    };
    run();
    for (auto _ : state)
        run();
}
BENCHMARK (BM_OpenJpeg24MP)->ArgsProduct ({ { 0, 1, 2 }, { 1, 0 } })->Unit (benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

#if CORVELLA_HAVE_OPENCV
/** cv::imread of the file and INTER_AREA to the working size of a width x height picture. */
static void openWithOpenCV (benchmark::State& state, const juce::File& file, int width, int height)
{
    const auto path = file.getFullPathName().toStdString();
    const auto size = ImageOpener::workingSizeFor (width, height, workingBox);
    useThreads ((int) state.range (0));
    const auto run = [&]
    {
        auto mat = cv::imread (path, cv::IMREAD_COLOR);
        cv::Mat working;
        cv::resize (mat, working, cv::Size (size.x, size.y), 0, 0, cv::INTER_AREA);
        benchmark::DoNotOptimize (working.data);
    };
    run();
    for (auto _ : state)
        run();
}

static void BM_OpenJpegOpenCV24MP (benchmark::State& state)
{
    openWithOpenCV (state, pictures().jpegFile, bigWidth, bigHeight);
}
BENCHMARK (BM_OpenJpegOpenCV24MP)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
#endif

// The whole open of a 100 MP JPEG (12250 x 8165) on n threads (0: every
// processor), beside cv::imread and INTER_AREA to the same working size.
static void BM_OpenJpeg100MP (benchmark::State& state)
{
    const auto path = hugePicture().jpegFile.getFullPathName();
    useThreads ((int) state.range (0));
    const auto run = [&]
    {
        LoadedImageFile loaded;
        if (loadImageFileWithMetadata (path, loaded).failed())
        {
            state.SkipWithError ("open failed");
            return;
        }
        auto working = ImageOpener::makeWorkingImage (*loaded.image, workingBox, true);
        benchmark::DoNotOptimize (working.get());
    };
    run();
    for (auto _ : state)
        run();
}
BENCHMARK (BM_OpenJpeg100MP)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

#if CORVELLA_HAVE_OPENCV
static void BM_OpenJpegOpenCV100MP (benchmark::State& state)
{
    openWithOpenCV (state, hugePicture().jpegFile, hugeWidth, hugeHeight);
}
BENCHMARK (BM_OpenJpegOpenCV100MP)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
#endif

//==============================================================================
static void writeOurs (benchmark::State& state, const SxImageRgbaBytes& image, const juce::String& name, int threads,
                       const char* settings)
{
    auto& p = pictures();
    useThreads (threads);
    const auto file = tempFile (name);
    const auto run = [&]
    {
        if (writeImageFile (file, image, p.metadata).failed())
            state.SkipWithError ("write failed");
    };
    run();
    for (auto _ : state)
        run();
    state.counters["MB"] = (double) file.getSize() / 1.0e6;
    state.SetLabel ((juce::String (threads == 1 ? "1 thread, " : "all threads, ") + settings).toStdString());
    file.deleteFile();
}

// The PNG and TIFF writers have no threads on either side. What each side is set to:
constexpr const char* pngOurs = "RGB, zlib level 2, SUB filter (filters differ)";
constexpr const char* pngOpenCV = "RGB, zlib level 2, libpng's adaptive filters (filters differ)";
constexpr const char* tiffBoth = "RGB, uncompressed";
constexpr const char* jpegOurs = "quality 85, optimised Huffman, float DCT (as the program writes)";
constexpr const char* jpegIntegerDct = "quality 85, optimised Huffman, integer DCT";
static void BM_WritePng12MP (benchmark::State& state) { writeOurs (state, *pictures().png, "write.png", 1, pngOurs); }
static void BM_WriteTiff24MP (benchmark::State& state) { writeOurs (state, *pictures().big, "write.tif", 1, tiffBoth); }
static void BM_WriteJpeg24MP (benchmark::State& state)
{
    writeOurs (state, *pictures().big, "write.jpg", (int) state.range (0), jpegOurs);
}
static void BM_WriteJpegIntegerDct24MP (benchmark::State& state)
{
    JpegImageFormat::setIntegerDctForBenchmarks (true);
    writeOurs (state, *pictures().big, "write.jpg", 1, jpegIntegerDct);
    JpegImageFormat::setIntegerDctForBenchmarks (false);
}
BENCHMARK (BM_WritePng12MP)->Unit (benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK (BM_WriteTiff24MP)->Unit (benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK (BM_WriteJpeg24MP)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK (BM_WriteJpegIntegerDct24MP)->Unit (benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

#if CORVELLA_HAVE_OPENCV
static void writeOpenCV (benchmark::State& state, const SxImageRgbaBytes& image, bool withAlpha, const char* name,
                         std::vector<int> params, const char* settings)
{
    const auto mat = toMat (image, withAlpha);
    const auto file = tempFile (name);
    useThreads (1);
    const auto path = file.getFullPathName().toStdString();
    const auto run = [&]
    {
        if (! cv::imwrite (path, mat, params))
            state.SkipWithError ("imwrite failed");
    };
    run();
    for (auto _ : state)
        run();
    state.counters["MB"] = (double) file.getSize() / 1.0e6;
    state.SetLabel ((juce::String ("1 thread, ") + settings).toStdString());
    file.deleteFile();
}

static void BM_WritePngOpenCV12MP (benchmark::State& state)
{
    // The picture is opaque, so ours writes RGB as well.
    writeOpenCV (state, *pictures().png, false, "cv.png", { cv::IMWRITE_PNG_COMPRESSION, 2 }, pngOpenCV);
}
static void BM_WriteTiffOpenCV24MP (benchmark::State& state)
{
    constexpr int uncompressed = 1;
    // The picture is opaque: three channels, as ours writes it.
    writeOpenCV (state, *pictures().big, false, "cv.tif", { cv::IMWRITE_TIFF_COMPRESSION, uncompressed }, tiffBoth);
}
static void BM_WriteJpegOpenCV24MP (benchmark::State& state)
{
    writeOpenCV (state, *pictures().big, false, "cv.jpg", { cv::IMWRITE_JPEG_QUALITY, 85, cv::IMWRITE_JPEG_OPTIMIZE, 1 }, jpegIntegerDct);
}
BENCHMARK (BM_WritePngOpenCV12MP)->Unit (benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK (BM_WriteTiffOpenCV24MP)->Unit (benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK (BM_WriteJpegOpenCV24MP)->Unit (benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
#endif

//==============================================================================
static void BM_SaveStages24MP (benchmark::State& state)
{
    auto& p = pictures();
    const int stage = (int) state.range (0);
    useThreads (0);
    const char* names[] = { "", "", "stage.jpg", "stage.png", "stage.tif" };
    const auto file = tempFile (names[stage]);
    auto render = p.big->clone();
    const auto run = [&]
    {
        switch (stage)
        {
            case 0: { auto copy = p.big->clone(); benchmark::DoNotOptimize (copy.get()); break; }
            case 1: composeOverColour (*render, 0xffffffffu); break;
            default:
                if (ImageSaver::writePicture (file, *render, p.metadata).failed())
                    state.SkipWithError ("write failed");
                break;
        }
    };
    run();
    for (auto _ : state)
        run();
    if (stage >= 2)
        file.deleteFile();
}
BENCHMARK (BM_SaveStages24MP)->DenseRange (0, 4)->Unit (benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
