// Image-file hot paths beside libjpeg-turbo's own API on the same data, one run.
// Image size: 6000 x 4000 (24 megapixels), the JPEG carrying a 60 KB Exif segment.
#include "core/ImageFileLoading.h"
#include "core/imageformats/ImageFormats.h"
#include "core/imageformats/ImageMetadata.h"
#include "core/imageformats/JpegImageFormat.h"
#include "core/imageformats/TiffFileReader.h"

#include <benchmark/benchmark.h>
#include <tiffio.h>
#include <turbojpeg.h>

#include <vector>

namespace
{
constexpr int benchWidth = 6000, benchHeight = 4000;
constexpr size_t exifBytes = 60 * 1024;

juce::Image makePhotoLikeImage()
{
    juce::Image image (juce::Image::RGB, benchWidth, benchHeight, false);
    juce::Image::BitmapData bits (image, juce::Image::BitmapData::writeOnly);
    juce::Random random (7);
    for (int y = 0; y < benchHeight; ++y)
    {
        auto* row = bits.getLinePointer (y);
        for (int x = 0; x < benchWidth; ++x, row += 3)
        {
            // Smooth gradients with a little grain, like a scanned photograph.
            const int grain = random.nextInt (12);
            row[0] = (juce::uint8) ((x / 24 + grain) & 0xff);
            row[1] = (juce::uint8) ((y / 16 + grain) & 0xff);
            row[2] = (juce::uint8) (((x + y) / 40 + grain) & 0xff);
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

void BM_DecodeJpegToSxImage (benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state)
    {
        auto image = decodeImageData (f.jpeg.getData(), (int) f.jpeg.getSize(), nullptr);
        benchmark::DoNotOptimize (image.get());
    }
}

void BM_DecodeJpegToFrameworkImage (benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state)
    {
        auto image = JpegImageFormat::decodeFromMemory (f.jpeg.getData(), f.jpeg.getSize());
        benchmark::DoNotOptimize (image.getPixelData());
    }
}

// libjpeg-turbo decoding the same file into 4-byte pixels, as our image ends up.
void BM_DecodeJpegTurboJpeg (benchmark::State& state)
{
    auto& f = fixture();
    auto handle = tjInitDecompress();
    std::vector<unsigned char> pixels ((size_t) benchWidth * benchHeight * 4);
    for (auto _ : state)
        tjDecompress2 (handle, static_cast<const unsigned char*> (f.jpeg.getData()), (unsigned long) f.jpeg.getSize(),
                       pixels.data(), benchWidth, 0, benchHeight, TJPF_BGRA, 0);
    tjDestroy (handle);
}

void BM_EncodeJpegWithMarkers (benchmark::State& state)
{
    auto& f = fixture();
    JpegImageFormat format; // default quality 0.85
    for (auto _ : state)
    {
        juce::MemoryOutputStream out (f.jpeg.getSize() + 65536);
        format.writeImageToStream (f.source, out);
        benchmark::DoNotOptimize (out.getData());
    }
}

// TurboJPEG can't write extra segments; it encodes the same pixels at quality 85.
void BM_EncodeJpegTurboJpeg (benchmark::State& state)
{
    auto& f = fixture();
    auto handle = tjInitCompress();
    juce::Image::BitmapData bits (f.source, juce::Image::BitmapData::readOnly);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    for (auto _ : state)
        tjCompress2 (handle, bits.data, benchWidth, bits.lineStride, benchHeight, TJPF_BGR, &buffer, &size, TJSAMP_420, 85, 0);
    tjFree (buffer);
    tjDestroy (handle);
}

void BM_ReadTiff (benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state)
    {
        auto image = readTiffFile (f.tiff);
        benchmark::DoNotOptimize (image.get());
    }
}
} // namespace

BENCHMARK (BM_DecodeJpegToSxImage)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_DecodeJpegToFrameworkImage)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_DecodeJpegTurboJpeg)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EncodeJpegWithMarkers)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EncodeJpegTurboJpeg)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ReadTiff)->Unit (benchmark::kMillisecond);
