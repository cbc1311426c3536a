// Image-file hot paths beside libjpeg-turbo and libpng on the same data, one run.
// Image size: 6000 x 4000 (24 megapixels), the JPEG carrying a 60 KB Exif segment;
// the PNG encodes use 4000 x 3000 (12 megapixels). The picture is photograph-like
// (edges, texture, grain). Every benchmark makes one untimed call first; run with
// --benchmark_repetitions=5 and read the medians.
//
// The pairs are compared at equal thread counts and with equal memory handling.
// libjpeg-turbo and libpng run on one thread, so our side of each pair does too:
// our JPEG encoder splits a tall picture into bands over every processor, and
// the processor count seam pins it to one here (other benchmarks of this binary
// leave the seam as they like, so each sets it itself). BM_EncodeJpegWithMarkers/0
// is ours on every processor, without a peer, timed by the wall clock with the
// CPU time of all threads. The decoders all write into a new picture each time
// (as an open does; BM_DecodeJpegTurboJpeg/1, into a reused buffer, is not a
// pair); the encoders all write into an output buffer kept from the untimed call.
#include "core/ImageFileLoading.h"
#include "core/PlatformQueries.h"
#include "core/imageformats/ImageFormats.h"
#include "core/imageformats/ImageMetadata.h"
#include "core/imageformats/JpegImageFormat.h"
#include "core/imageformats/PngImageFormat.h"
#include "core/imageformats/TiffFileReader.h"

#include "BenchPictures.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <turbojpeg.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace
{
constexpr int benchWidth = 6000, benchHeight = 4000;
constexpr size_t exifBytes = 60 * 1024;

juce::Image makePhotoLikeImage()
{
    juce::Image image (juce::Image::RGB, benchWidth, benchHeight, false);
    juce::Image::BitmapData bits (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < benchHeight; ++y)
    {
        auto* row = bits.getLinePointer (y);
        for (int x = 0; x < benchWidth; ++x, row += bits.pixelStride)
        {
            const auto rgb = benchpictures::photoLikePixel (x, y, benchWidth, benchHeight);
            row[0] = rgb[2]; // blue, green, red in memory
            row[1] = rgb[1];
            row[2] = rgb[0];
        }
    }
    juce::MemoryBlock exif ("Exif\0\0", 6);
    exif.setSize (exifBytes, true);
    auto& props = *image.getProperties();
    props.set (imagemetadata::markerCount, 1);
    props.set (imagemetadata::markerKey (0), 0xe1);
    props.set (imagemetadata::markerDataKey (0), exif.toBase64Encoding());
    return image;
}

struct Fixture
{
    juce::Image source = makePhotoLikeImage();
    juce::MemoryBlock jpeg;
    juce::File tiff = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("corvella-bench.tif");

    Fixture()
    {
        JpegImageFormat format;
        juce::MemoryOutputStream out;
        format.writeImageToStream (source, out);
        jpeg = out.getMemoryBlock();

        auto* t = TIFFOpen (tiff.getFullPathName().toRawUTF8(), "w");
        TIFFSetField (t, TIFFTAG_IMAGEWIDTH, benchWidth);
        TIFFSetField (t, TIFFTAG_IMAGELENGTH, benchHeight);
        TIFFSetField (t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField (t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField (t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField (t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField (t, TIFFTAG_ROWSPERSTRIP, 64);
        juce::Image::BitmapData bits (source, juce::Image::BitmapData::readOnly);
        std::vector<uint8_t> row ((size_t) benchWidth * 3);
        for (int y = 0; y < benchHeight; ++y)
        {
            auto* p = bits.getLinePointer (y);
            for (int x = 0; x < benchWidth; ++x)
            {
                row[(size_t) x * 3] = p[x * 3 + 2];
                row[(size_t) x * 3 + 1] = p[x * 3 + 1];
                row[(size_t) x * 3 + 2] = p[x * 3];
            }
            TIFFWriteScanline (t, row.data(), (uint32_t) y, 0);
        }
        TIFFClose (t);
    }
    ~Fixture() { tiff.deleteFile(); }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

/** Our side's processor count: n, or the system's for 0. */
void useProcessors (int n)
{
    if (n > 0)
        setCpuCountSourceForTesting ([n] { return n; });
    else
        setCpuCountSourceForTesting (nullptr);
}

void BM_DecodeJpegToSxImage (benchmark::State& state)
{
    auto& f = fixture();
    useProcessors (1);
    decodeImageData (f.jpeg.getData(), (int) f.jpeg.getSize(), nullptr);
    for (auto _ : state)
    {
        auto image = decodeImageData (f.jpeg.getData(), (int) f.jpeg.getSize(), nullptr);
        benchmark::DoNotOptimize (image.get());
    }
}

void BM_DecodeJpegToFrameworkImage (benchmark::State& state)
{
    auto& f = fixture();
    useProcessors (1);
    JpegImageFormat::decodeFromMemory (f.jpeg.getData(), f.jpeg.getSize());
    for (auto _ : state)
    {
        auto image = JpegImageFormat::decodeFromMemory (f.jpeg.getData(), f.jpeg.getSize());
        benchmark::DoNotOptimize (image.getPixelData());
    }
}

// libjpeg-turbo decoding the same file into 4-byte pixels, as our image ends up,
// into a new buffer each time as a decoded image needs (first-touch page faults
// of 96 MB are a large part of the cost on this machine), and into a reused one.
void BM_DecodeJpegTurboJpeg (benchmark::State& state)
{
    auto& f = fixture();
    const bool reuseBuffer = state.range (0) != 0;
    auto handle = tjInitDecompress();
    std::unique_ptr<unsigned char[]> reused (new unsigned char[(size_t) benchWidth * benchHeight * 4]);
    const auto run = [&]
    {
        std::unique_ptr<unsigned char[]> fresh (reuseBuffer ? nullptr : new unsigned char[(size_t) benchWidth * benchHeight * 4]);
        if (tjDecompress2 (handle, static_cast<const unsigned char*> (f.jpeg.getData()), (unsigned long) f.jpeg.getSize(),
                           reuseBuffer ? reused.get() : fresh.get(), benchWidth, 0, benchHeight, TJPF_XRGB, 0) != 0)
            state.SkipWithError (tjGetErrorStr2 (handle));
    };
    run();
    for (auto _ : state)
        run();
    tjDestroy (handle);
}

/** Ours on one processor (argument 1, the pair of the two below) or on all (0). */
void BM_EncodeJpegWithMarkers (benchmark::State& state)
{
    auto& f = fixture();
    useProcessors ((int) state.range (0));
    JpegImageFormat format; // default quality 0.85, float DCT, optimised Huffman tables, 4:2:0
    juce::MemoryOutputStream out (f.jpeg.getSize() + 65536);
    const auto run = [&]
    {
        out.reset(); // keeps its block, as the peers keep their output buffers
        format.writeImageToStream (f.source, out);
        benchmark::DoNotOptimize (out.getData());
    };
    run();
    for (auto _ : state)
        run();
    useProcessors (0);
}

// TurboJPEG's defaults (integer DCT, fixed Huffman tables), quality 85, 4:2:0, one
// thread; the buffer it allocates in the untimed call is reused after. It can't
// write extra segments, and its API offers no float DCT: the pair below holds
// the same settings as ours.
void BM_EncodeJpegTurboJpeg (benchmark::State& state)
{
    auto& f = fixture();
    auto handle = tjInitCompress();
    juce::Image::BitmapData bits (f.source, juce::Image::BitmapData::readOnly);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const auto run = [&]
    {
        if (tjCompress2 (handle, bits.data, benchWidth, bits.lineStride, benchHeight, TJPF_BGR, &buffer, &size, TJSAMP_420, 85, 0) != 0)
            state.SkipWithError (tjGetErrorStr2 (handle));
    };
    run();
    for (auto _ : state)
        run();
    tjFree (buffer);
    tjDestroy (handle);
}

// libjpeg-turbo through its libjpeg API at our settings: quality 85, float DCT,
// optimised Huffman tables, 4:2:0, into memory (no Exif segment), one thread. The
// buffer from the untimed call is handed back each time and is large enough, so,
// like ours, it writes into memory it already has.
void BM_EncodeJpegTurboJpegFloatOptimised (benchmark::State& state)
{
    auto& f = fixture();
    juce::Image::BitmapData bits (f.source, juce::Image::BitmapData::readOnly);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const auto run = [&]
    {
        jpeg_compress_struct cinfo {};
        jpeg_error_mgr errors {};
        cinfo.err = jpeg_std_error (&errors);
        jpeg_create_compress (&cinfo);
        jpeg_mem_dest (&cinfo, &buffer, &size);
        cinfo.image_width = (JDIMENSION) benchWidth;
        cinfo.image_height = (JDIMENSION) benchHeight;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_EXT_BGR;
        jpeg_set_defaults (&cinfo);
        cinfo.dct_method = JDCT_FLOAT;
        cinfo.optimize_coding = TRUE;
        jpeg_set_quality (&cinfo, 85, TRUE);
        jpeg_start_compress (&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height)
        {
            auto* row = bits.getLinePointer ((int) cinfo.next_scanline);
            jpeg_write_scanlines (&cinfo, &row, 1);
        }
        jpeg_finish_compress (&cinfo);
        jpeg_destroy_compress (&cinfo);
    };
    run();
    for (auto _ : state)
        run();
    std::free (buffer);
}

//==============================================================================
constexpr int pngWidth = 4000, pngHeight = 3000;

juce::Image pngSource()
{
    static const auto image = [] { return juce::Image (fixture().source).rescaled (pngWidth, pngHeight, juce::Graphics::lowResamplingQuality); }();
    return image;
}

/** Ours at a level (argument 0) and filter (argument 1: PngImageFormat::Filter);
    level -1 is the writer's default. Reports the file size as a counter. */
void BM_EncodePng (benchmark::State& state)
{
    const auto source = pngSource();
    PngImageFormat format;
    if (state.range (0) >= 0)
        format.setCompression ({ (int) state.range (0), (PngImageFormat::Filter) state.range (1) });
    juce::MemoryOutputStream out;
    const auto run = [&]
    {
        out.reset();
        format.writeImageToStream (source, out);
    };
    run();
    for (auto _ : state)
        run();
    state.counters["bytes"] = (double) out.getDataSize();
}

void writeToBlock (png_structp png, png_bytep data, png_size_t length)
{
    static_cast<juce::MemoryOutputStream*> (png_get_io_ptr (png))->write (data, length);
}

void flushNothing (png_structp) {}

/** libpng at our default settings (level and filter from a default PngImageFormat),
    from the same rows, 8-bit RGB, into memory. */
void BM_EncodePngLibpng (benchmark::State& state)
{
    const auto source = pngSource();
    juce::Image::BitmapData bits (source, juce::Image::BitmapData::readOnly);
    const auto settings = PngImageFormat().getCompression();
    constexpr int filterFlags[] = { PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_PAETH, PNG_ALL_FILTERS };
    juce::MemoryOutputStream out;
    const auto run = [&]
    {
        out.reset();
        auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        auto* info = png_create_info_struct (png);
        png_set_write_fn (png, &out, writeToBlock, flushNothing);
        png_set_IHDR (png, info, pngWidth, pngHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
        png_set_compression_level (png, settings.level);
        png_set_filter (png, PNG_FILTER_TYPE_BASE, filterFlags[(int) settings.filter]);
        png_write_info (png, info);
        png_set_bgr (png);
        for (int y = 0; y < pngHeight; ++y)
            png_write_row (png, bits.getLinePointer (y));
        png_write_end (png, info);
        png_destroy_write_struct (&png, &info);
    };
    run();
    for (auto _ : state)
        run();
    state.counters["bytes"] = (double) out.getDataSize();
}

void BM_ReadTiff (benchmark::State& state)
{
    auto& f = fixture();
    readTiffFile (f.tiff, ReadLimits::forFile (FileKind::photograph));
    for (auto _ : state)
    {
        auto image = readTiffFile (f.tiff, ReadLimits::forFile (FileKind::photograph));
        benchmark::DoNotOptimize (image.get());
    }
}
} // namespace

BENCHMARK (BM_DecodeJpegToSxImage)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_DecodeJpegToFrameworkImage)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_DecodeJpegTurboJpeg)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EncodeJpegWithMarkers)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EncodeJpegWithMarkers)->Arg (0)->Unit (benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK (BM_EncodeJpegTurboJpeg)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EncodeJpegTurboJpegFloatOptimised)->Unit (benchmark::kMillisecond);
// The default, then the candidates the default was chosen from (level, filter: 0 none,
// 1 sub, 2 up, 3 Paeth, 4 adaptive); 6 / adaptive is libpng's own default.
BENCHMARK (BM_EncodePng)->Args ({ -1, 0 })->Args ({ 1, 1 })->Args ({ 2, 1 })->Args ({ 3, 1 })->Args ({ 1, 2 })->Args ({ 1, 4 })
    ->Args ({ 2, 4 })->Args ({ 3, 4 })->Args ({ 6, 4 })->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EncodePngLibpng)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ReadTiff)->Unit (benchmark::kMillisecond);
