#include "core/PlatformQueries.h"
#include "core/imageformats/ImageMetadata.h"
#include "core/imageformats/JpegImageFormat.h"

#include <gtest/gtest.h>

#include <cstdint>

// The encoder may split a large picture into bands of rows on several threads;
// the file must be the same byte for byte as the one a single pass writes,
// whatever the processor count. The checksums were taken from the single-pass
// encoder before the bands came.
namespace
{
uint64_t fnv1a (const void* data, size_t size)
{
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i)
    {
        h ^= static_cast<const uint8_t*> (data)[i];
        h *= 1099511628211ull;
    }
    return h;
}

/** Noise over gradients, so every block has detail and the Huffman tables depend on all of them. */
SxRef<SxImageRgbaBytes> makePicture (int width, int height)
{
    auto image = makeSxRef<SxImageRgbaBytes> (width, height);
    uint32_t state = 12345u + (uint32_t) width * 31u + (uint32_t) height;
    for (int y = 0; y < height; ++y)
    {
        auto* p = image->getLine (y);
        for (int x = 0; x < width; ++x, p += 4)
        {
            state = state * 1664525u + 1013904223u;
            const int noise = (int) (state >> 27) - 16;
            p[0] = 255;
            p[1] = (uint8_t) juce::jlimit (0, 255, x * 255 / juce::jmax (1, width - 1) + noise);
            p[2] = (uint8_t) juce::jlimit (0, 255, y * 255 / juce::jmax (1, height - 1) - noise);
            p[3] = (uint8_t) juce::jlimit (0, 255, ((x ^ y) & 0xff) + noise / 2);
        }
    }
    return image;
}

struct ScopedCpus
{
    explicit ScopedCpus (int n) { setCpuCountSourceForTesting ([n] { return n; }); }
    ~ScopedCpus() { setCpuCountSourceForTesting (nullptr); }
};

juce::NamedValueSet withComment()
{
    juce::NamedValueSet props;
    juce::MemoryBlock text ("kept comment", 12);
    props.set (imagemetadata::markerCount, 1);
    props.set (imagemetadata::markerKey (0), 0xfe);
    props.set (imagemetadata::markerDataKey (0), text.toBase64Encoding());
    return props;
}

juce::MemoryBlock writeRgba (const SxImageRgbaBytes& image, float quality)
{
    juce::MemoryOutputStream out;
    EXPECT_TRUE (JpegImageFormat::writeRgbaBytes (image, withComment(), 300.0, 150.0, out, quality));
    return out.getMemoryBlock();
}

/** The same picture through the framework-image entry (b, g, r rows converted a row at a time). */
juce::MemoryBlock writeFrameworkImage (const SxImageRgbaBytes& image, float quality)
{
    juce::Image frame (juce::Image::ARGB, image.width, image.height, false);
    {
        juce::Image::BitmapData bits (frame, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
            {
                const auto* p = image.getLine (y) + 4 * x;
                bits.setPixelColour (x, y, juce::Colour (p[1], p[2], p[3], p[0]));
            }
    }
    JpegImageFormat format;
    format.setQuality (quality);
    juce::MemoryOutputStream out;
    EXPECT_TRUE (format.writeImageToStream (frame, out));
    return out.getMemoryBlock();
}

struct Pinned
{
    int width, height;
    float quality;
    uint64_t rgba, framework;
};

// Heights on and off the 16-row block rows, widths odd and even, one row and one column.
const Pinned pinned[] = {
    { 1, 1, 0.85f, 12518905822155030179ull, 10791272941286033098ull },
    { 1, 700, 0.85f, 11187920759123327591ull, 13447084230949124630ull },
    { 700, 1, 0.85f, 1808908306987255153ull, 13061684421663361382ull },
    { 301, 517, 0.85f, 17615741168462131069ull, 5947227217415061980ull },
    { 320, 512, 0.5f, 220430914399423403ull, 11314702294944539004ull },
    { 257, 1037, 1.0f, 12644384806753454968ull, 10810993642967579795ull },
    { 640, 2056, 0.85f, 10104678194786844762ull, 5149134039900711275ull },
    { 96, 4101, 0.2f, 13546220371267908614ull, 14506174883559094665ull },
};
} // namespace

TEST (JpegEncodeBytes, TheFileIsTheSameOnAnyNumberOfProcessors)
{
    for (int cpus : { 1, 2, 3, 4, 8 })
    {
        ScopedCpus scoped (cpus);
        for (const auto& p : pinned)
        {
            const auto picture = makePicture (p.width, p.height);
            const auto rgba = writeRgba (*picture, p.quality);
            const auto frame = writeFrameworkImage (*picture, p.quality);
            EXPECT_EQ (fnv1a (rgba.getData(), rgba.getSize()), p.rgba)
                << p.width << "x" << p.height << " q " << p.quality << ", " << cpus << " CPUs (rows)";
            EXPECT_EQ (fnv1a (frame.getData(), frame.getSize()), p.framework)
                << p.width << "x" << p.height << " q " << p.quality << ", " << cpus << " CPUs (framework image)";
        }
    }
}

// The benchmarks' integer DCT changes the file only while it is set, and the bands
// (several processors) take it as the single pass does.
TEST (JpegEncodeBytes, TheBenchmarksIntegerDctHoldsOnlyWhileSet)
{
    const auto& p = pinned[6]; // tall enough for bands
    const auto picture = makePicture (p.width, p.height);
    uint64_t integerOnOne = 0;
    for (int cpus : { 1, 4 })
    {
        ScopedCpus scoped (cpus);
        JpegImageFormat::setIntegerDctForBenchmarks (true);
        const auto integer = writeRgba (*picture, p.quality);
        JpegImageFormat::setIntegerDctForBenchmarks (false);
        const auto plain = writeRgba (*picture, p.quality);
        const auto integerHash = fnv1a (integer.getData(), integer.getSize());
        EXPECT_NE (integerHash, p.rgba) << cpus << " CPUs";
        EXPECT_EQ (fnv1a (plain.getData(), plain.getSize()), p.rgba) << cpus << " CPUs";
        if (cpus == 1)
            integerOnOne = integerHash;
        else
            EXPECT_EQ (integerHash, integerOnOne) << cpus << " CPUs";
    }
}
