/*
 * Encodes small pictures into memory, decodes them again and compares pixels, image properties and
 * raw file bytes. Where an encoder cannot produce the wanted input, helpers build or patch the
 * bytes by hand: GIFs from literal codes, PNGs with a chunk removed, JPEGs with segments added or
 * dropped. A parameterised suite puts the formats that write through the same checks, and the
 * remaining tests cover one format each, the pixel limits passed to the readers, and the choice of
 * a format for a stream. Resolution, alpha flag and kept JPEG segments travel from reader to
 * writer as properties on the juce::Image, so decoding and encoding again shows what survives.
 */
#include "HostilePng.h"
#include "ImageFormatTestSupport.h"
#include "JpegTestFiles.h"

#include "core/ImageFileLoading.h"
#include "core/imageformats/GifImageFormat.h"
#include "core/imageformats/ImageFormats.h"
#include "core/imageformats/ImageMetadata.h"
#include "core/imageformats/JpegImageFormat.h"
#include "core/imageformats/JraImageFormat.h"
#include "core/imageformats/PngImageFormat.h"
#include "core/imageformats/ReadLimits.h"
#include "core/imageformats/TiffFileReader.h"
#include "core/imageformats/TiffFileWriter.h"
#include "../support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include <cstdio>
#include <jpeglib.h>

using namespace formattest;
namespace md = imagemetadata;

namespace
{
// The largest difference in a single channel, alpha included, not a sum or a mean. The loops run
// over the size of `a`, so callers check validity and size separately: an empty `a` gives 0, which
// would look like a perfect match.
int maxChannelDifference (const juce::Image& a, const juce::Image& b)
{
    int worst = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            // The 8-bit channels are promoted to int before the subtraction, so a negative
            // difference survives until std::abs.
            worst = juce::jmax (worst, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()));
            worst = juce::jmax (worst, std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()));
        }
    return worst;
}

// The stream reads straight from `block` without copying it (the `false`), which works because the
// block outlives this call.
juce::Image decode (juce::ImageFileFormat& format, const juce::MemoryBlock& block)
{
    juce::MemoryInputStream in (block, false);
    return format.decodeImage (in);
}

uint32_t readBigEndian32 (const uint8_t* p) { return (uint32_t) p[0] << 24 | (uint32_t) p[1] << 16 | (uint32_t) p[2] << 8 | p[3]; }

/** The pHYs chunk of a PNG as (x, y, unit); x = -1 when there is none. */
std::tuple<int64_t, int64_t, int> readPhys (const juce::MemoryBlock& png)
{
    auto* d = static_cast<const uint8_t*> (png.getData());
    // Chunks begin after the 8-byte signature. Each has 4 bytes of length, 4 of type, the data and
    // 4 of CRC, hence the step of 12 + length. The condition keeps the length and type reads
    // inside the block.
    for (size_t pos = 8; pos + 12 <= png.getSize();)
    {
        const auto length = readBigEndian32 (d + pos);
        // pHYs data is X (4 bytes), Y (4 bytes) and unit (1 byte), so with the 8 bytes before the
        // data they lie at offsets 8, 12 and 16 of the chunk.
        if (std::memcmp (d + pos + 4, "pHYs", 4) == 0)
            return { readBigEndian32 (d + pos + 8), readBigEndian32 (d + pos + 12), d[pos + 16] };
        pos += 12 + length;
    }
    return { -1, -1, 0 };
}

// Removes the first chunk of this type, or returns an unchanged copy when there is none. Callers
// that depend on the removal check for it.
juce::MemoryBlock withoutPngChunk (const juce::MemoryBlock& png, const char* type)
{
    auto* d = static_cast<const uint8_t*> (png.getData());
    for (size_t pos = 8; pos + 12 <= png.getSize();)
    {
        const auto length = readBigEndian32 (d + pos);
        if (std::memcmp (d + pos + 4, type, 4) == 0)
        {
            juce::MemoryBlock result (png);
            // Length, type, data and CRC go together. A PNG CRC covers just its own chunk, so the
            // neighbours stay valid.
            result.removeSection (pos, 12 + length);
            return result;
        }
        pos += 12 + length;
    }
    return png;
}

// `keep` must not exceed the block's size, because that many bytes are copied from it.
juce::MemoryBlock truncated (const juce::MemoryBlock& block, size_t keep)
{
    return juce::MemoryBlock (block.getData(), keep);
}

// A 2 x 1 GIF: red and blue, with a graphic-control extension making index 1 transparent when asked.
juce::MemoryBlock makeGif (bool transparent, int claimedWidth = 2, int claimedHeight = 1)
{
    // The screen is 2 x 1 in little-endian 16-bit fields. Flag 0x80 announces a global palette of
    // two entries, which follow as red and blue.
    std::vector<uint8_t> d { 'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0,
                             255, 0, 0, 0, 0, 255 };
    if (transparent)
        d.insert (d.end(), { '!', 0xf9, 4, 1, 0, 0, 1, 0 });
    // The claimed size goes into the image descriptor alone; the screen size above stays 2 x 1 and
    // the data still holds two pixels. That is how a tiny file can announce a huge picture.
    d.insert (d.end(), { ',', 0, 0, 0, 0, (uint8_t) claimedWidth, (uint8_t) (claimedWidth >> 8),
                         (uint8_t) claimedHeight, (uint8_t) (claimedHeight >> 8), 0 });
    // LZW, minimum code size 2: clear(4), 0, 1, end(5) packed in 3-bit codes.
    d.insert (d.end(), { 2, 2, 0x44, 0x0a, 0, ';' });
    return juce::MemoryBlock (d.data(), d.size());
}
/** A GIF of 4-colour indices (palette red, green, blue, white) whose LZW stream
    sends every index as a literal, with a clear code often enough that the code
    size never grows; rows are stored in interlaced order when asked. */
juce::MemoryBlock makeGifFromIndices (int width, int height, const std::vector<uint8_t>& indices, bool interlaced)
{
    // Width and height are written as a low byte with a zero high byte, so both must stay below
    // 256. Flag 0x81 announces a palette of 2^(1+1) = 4 entries.
    std::vector<uint8_t> d { 'G', 'I', 'F', '8', '9', 'a', (uint8_t) width, 0, (uint8_t) height, 0, 0x81, 0, 0,
                             255, 0, 0,  0, 255, 0,  0, 0, 255,  255, 255, 255 };
    // 0x40 is the descriptor's interlace flag. The last byte, 2, is the LZW minimum code size:
    // codes 0 to 3 are colours, 4 is clear and 5 is end, each sent in 3 bits.
    d.insert (d.end(), { ',', 0, 0, 0, 0, (uint8_t) width, 0, (uint8_t) height, 0, (uint8_t) (interlaced ? 0x40 : 0), 2 });

    std::vector<int> rows;
    if (interlaced)
    {
        // GIF's four interlace passes: every 8th row from 0, every 8th from 4, every 4th from 2,
        // every 2nd from 1. A height of 11 is stored as rows 0, 8, 4, 2, 6, 10, 1, 3, 5, 7, 9.
        for (int start : { 0, 4, 2, 1 })
            for (int y = start; y < height; y += start == 0 ? 8 : start == 4 ? 8 : start == 2 ? 4 : 2)
                rows.push_back (y);
    }
    else
        for (int y = 0; y < height; ++y)
            rows.push_back (y);

    std::vector<uint8_t> packed;
    uint32_t bits = 0;
    int count = 0, sinceClear = 0;
    // Codes are packed lowest bit first: a new code goes above the `count` bits still waiting, and
    // whole bytes leave from the bottom. Codes 4, 0, 1 make 4 + (1 << 6) = 68, so the first byte
    // is 0x44 and one bit is carried over.
    auto put = [&] (int code) { bits |= (uint32_t) code << count; count += 3;
                                while (count >= 8) { packed.push_back ((uint8_t) bits); bits >>= 8; count -= 8; } };
    put (4);
    for (int y : rows)
        for (int x = 0; x < width; ++x)
        {
            // Two literals after a clear add codes 6 and 7; a third would widen the codes.
            if (sinceClear == 2) { put (4); sinceClear = 0; }
            // Indices must be 0 to 3; 4 and 5 would be taken as the clear and end codes.
            put (indices[(size_t) (y * width + x)]);
            ++sinceClear;
        }
    put (5);
    // The last code may leave a part-filled byte; its unused high bits are zero.
    if (count > 0)
        packed.push_back ((uint8_t) bits);
    // A sub-block's length is a single byte, so the data is cut into runs of at most 255 bytes.
    for (size_t i = 0; i < packed.size(); i += 255)
    {
        const auto n = std::min<size_t> (255, packed.size() - i);
        d.push_back ((uint8_t) n);
        d.insert (d.end(), packed.begin() + (long) i, packed.begin() + (long) (i + n));
    }
    // A sub-block of length 0 ends the picture data; the ';' after it ends the file.
    d.push_back (0);
    d.push_back (';');
    return juce::MemoryBlock (d.data(), d.size());
}
} // namespace

//==============================================================================
// The same four checks for every format that writes: round trip, unwritable
// target, cut-off source and somebody else's data.
struct WritableFormatCase
{
    // Also becomes the suffix of the test's name, and the round trip compares it with "JPEG" to
    // leave out ARGB.
    const char* name;
    // Gives each test a new format object, because writing can change one: a JpegImageFormat
    // without a quality takes on its default when it first encodes.
    std::function<std::unique_ptr<juce::ImageFileFormat>()> make;
    // The largest channel difference accepted after a round trip.
    int tolerance;
};

// Each TEST_P below runs once for each case in the INSTANTIATE_TEST_SUITE_P list, so a further
// writable format needs just one more entry there.
class WritableFormat : public ::testing::TestWithParam<WritableFormatCase> {};

TEST_P (WritableFormat, RoundTripsRgbAndArgb)
{
    auto format = GetParam().make();
    for (auto pixelFormat : { juce::Image::RGB, juce::Image::ARGB })
    {
        // JPEG has no alpha channel, so an ARGB source could not come back as ARGB.
        if (pixelFormat == juce::Image::ARGB && juce::String (GetParam().name) == "JPEG")
            continue;
        auto source = makeGradient (5, 3, pixelFormat);
        auto decoded = decode (*format, encode (*format, source));
        ASSERT_TRUE (decoded.isValid());
        EXPECT_EQ (decoded.getWidth(), 5);
        EXPECT_EQ (decoded.getHeight(), 3);
        EXPECT_EQ (decoded.getFormat(), pixelFormat);
        EXPECT_LE (maxChannelDifference (source, decoded), GetParam().tolerance);
    }
}

TEST_P (WritableFormat, UnwritableTargetIsReported)
{
    auto format = GetParam().make();
    auto image = makeGradient (64, 64);
    // The stream refuses whole any write that would pass its limit. With 0 the first bytes already
    // fail; 20 and 200 let a beginning through, so the failure comes later. The encoded 64 x 64
    // picture has to be larger than 200 bytes for the last case to mean anything.
    for (size_t allowed : { size_t (0), size_t (20), size_t (200) })
    {
        FailingOutputStream out (allowed);
        EXPECT_FALSE (format->writeImageToStream (image, out)) << "allowed " << allowed;
    }
}

TEST_P (WritableFormat, CutOffSourceGivesNullImage)
{
    auto format = GetParam().make();
    auto block = encode (*format, makeGradient (40, 30));
    // Stops the test before the lengths below could exceed the block or `getSize() - 8` could wrap
    // round.
    ASSERT_GT (block.getSize(), 40u);
    // The cuts range from inside the signature to just before the end. Eight bytes short leaves a
    // PNG only the length field of its closing 12-byte IEND chunk, and leaves the last pixel row
    // of a JRA incomplete.
    for (auto keep : { size_t (3), size_t (20), block.getSize() / 2, block.getSize() - 8 })
        EXPECT_FALSE (decode (*format, truncated (block, keep)).isValid()) << "kept " << keep;
}

TEST_P (WritableFormat, OtherDataIsNotRecognised)
{
    auto format = GetParam().make();
    for (auto* text : { "hello, this is not an image at all", "" })
    {
        juce::MemoryInputStream in (text, std::strlen (text), false);
        EXPECT_FALSE (format->canUnderstand (in));
        // canUnderstand may have consumed bytes, so the decoder gets the stream from its start
        // again.
        in.setPosition (0);
        EXPECT_FALSE (format->decodeImage (in).isValid());
    }
}

// The numbers are tolerances. JRA stores the pixels as they are, so it must match exactly. PNG
// stores straight alpha while JUCE's ARGB is premultiplied, so rounding may shift a channel
// slightly. JPEG is lossy even at full quality.
INSTANTIATE_TEST_SUITE_P (ImageFormats, WritableFormat, ::testing::Values (
    WritableFormatCase { "PNG", [] { return std::make_unique<PngImageFormat>(); }, 2 },
    WritableFormatCase { "JPEG", [] { auto f = std::make_unique<JpegImageFormat>(); f->setQuality (1.0f); return f; }, 40 },
    WritableFormatCase { "JRA", [] { return std::make_unique<JraImageFormat>(); }, 0 }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST (PngFormat, PhysInPixelsPerMetreReadsAsDpiAndWritesBack)
{
    PngImageFormat png;
    auto image = makeGradient (4, 4);
    // 3780 pixels per metre is about 96.012 dpi. The fraction is set on purpose: the writer must
    // get back to 3780, and the reader must then give a whole 96.
    image.getProperties()->set (md::resX, 3780.0 / 39.3701);
    image.getProperties()->set (md::resY, 3780.0 / 39.3701);
    auto block = encode (png, image);
    EXPECT_EQ (readPhys (block), std::make_tuple (int64_t (3780), int64_t (3780), 1));

    // Whole dots per inch, as every format reads them.
    auto decoded = decode (png, block);
    EXPECT_EQ ((double) decoded.getProperties()->getWithDefault (md::resX, 0), 96.0);
    EXPECT_EQ ((double) decoded.getProperties()->getWithDefault (md::resY, 0), 96.0);
    // 96 / 0.0254 is 3779.5, which rounds to 3780, so the rounding done on reading does not drift
    // when the file is saved again.
    EXPECT_EQ (readPhys (encode (png, decoded)), std::make_tuple (int64_t (3780), int64_t (3780), 1));
}

TEST (PngFormat, NoPhysReadsNothingAndWritesTheDefault)
{
    PngImageFormat png;
    // The encoder writes a pHYs chunk even for an image without resolution properties, so a file
    // lacking one has to be made by removing it.
    auto withoutPhys = withoutPngChunk (encode (png, makeGradient (4, 4)), "pHYs");
    ASSERT_EQ (std::get<0> (readPhys (withoutPhys)), -1);

    auto decoded = decode (png, withoutPhys);
    ASSERT_TRUE (decoded.isValid());
    // The reader leaves the properties unset instead of filling in a default, so a caller can tell
    // that the file stated no resolution.
    EXPECT_FALSE (decoded.getProperties()->contains (md::resX));
    EXPECT_FALSE (decoded.getProperties()->contains (md::resY));
    // 72 dpi to the nearest pixel per metre, which reads back as 72.
    EXPECT_EQ (readPhys (encode (png, decoded)), std::make_tuple (int64_t (2835), int64_t (2835), 1));
}

TEST (PngFormat, ResolutionIsClampedWhenWritten)
{
    PngImageFormat png;
    struct Case { double dpi; int64_t expected; };
    // Values are clamped to 1 to 65535 dpi before conversion. -5 and 0 become 1 dpi, and 1 /
    // 0.0254 = 39.4 gives 39. NaN has no nearest limit and takes the default 72 dpi, which gives
    // 2835.
    for (auto c : { Case { -5.0, 39 }, Case { std::nan (""), 2835 }, Case { 1.0e12, (int64_t) std::lround (65535 / 0.0254) }, Case { 0.0, 39 } })
    {
        auto image = makeGradient (2, 2);
        image.getProperties()->set (md::resX, c.dpi);
        image.getProperties()->set (md::resY, c.dpi);
        EXPECT_EQ (std::get<0> (readPhys (encode (png, image))), c.expected) << c.dpi;
    }
}

TEST (PngFormat, AlphaGivesArgbAndTheFlag)
{
    PngImageFormat png;
    auto opaque = decode (png, encode (png, makeGradient (3, 2)));
    EXPECT_EQ (opaque.getFormat(), juce::Image::RGB);
    // The fallback is the opposite of the expected value, so a missing flag fails the test just as
    // a wrong one does. The check on the ARGB image below does the same with `false`.
    EXPECT_FALSE ((bool) opaque.getProperties()->getWithDefault (md::originalImageHadAlpha, true));

    auto source = makeGradient (3, 2, juce::Image::ARGB);
    source.setPixelAt (0, 0, juce::Colours::transparentBlack);
    auto withAlpha = decode (png, encode (png, source));
    EXPECT_EQ (withAlpha.getFormat(), juce::Image::ARGB);
    EXPECT_TRUE ((bool) withAlpha.getProperties()->getWithDefault (md::originalImageHadAlpha, false));
    EXPECT_EQ (withAlpha.getPixelAt (0, 0).getARGB(), 0u);
}

//==============================================================================
TEST (JpegFormat, DensityInEachUnit)
{
    JpegImageFormat jpeg;
    auto image = makeGradient (8, 8);
    image.getProperties()->set (md::resX, 300);
    image.getProperties()->set (md::resY, 200);
    auto block = encode (jpeg, image);
    auto* d = static_cast<uint8_t*> (block.getData());
    // The marker bytes are patched at fixed offsets below, so the JFIF segment must come directly
    // after the SOI: 2 bytes of SOI, 2 of marker and 2 of length put its name at 6.
    ASSERT_EQ (std::memcmp (d + 6, "JFIF", 4), 0);
    // Name with its zero (6 to 10) and version (11, 12) come before the unit at 13. X density
    // follows at 14 and 15, Y at 16 and 17, high byte first.
    constexpr size_t unitOffset = 13;

    struct Case { int unit, density, expectedX, expectedY; };
    // Per centimetre converts to whole dots per inch; 1 is a density like any other; unit 0 is none.
    for (auto c : { Case { 1, -1, 300, 200 }, Case { 1, 1, 1, 1 }, Case { 2, -1, 762, 508 }, Case { 0, -1, 72, 72 } })
    {
        // Each case patches its own copy of the encoded file. A density of -1 keeps the encoded
        // 300 x 200, so unit 2 gives 300 * 2.54 = 762 and 200 * 2.54 = 508.
        juce::MemoryBlock variant (block);
        auto* v = static_cast<uint8_t*> (variant.getData());
        v[unitOffset] = (uint8_t) c.unit;
        if (c.density > 0)
            for (size_t i = 0; i < 4; ++i)
                v[unitOffset + 1 + i] = (uint8_t) (i % 2 == 1 ? c.density : 0);
        auto decoded = decode (jpeg, variant);
        ASSERT_TRUE (decoded.isValid());
        EXPECT_EQ ((int) decoded.getProperties()->getWithDefault (md::resX, 0), c.expectedX) << "unit " << c.unit;
        EXPECT_EQ ((int) decoded.getProperties()->getWithDefault (md::resY, 0), c.expectedY) << "unit " << c.unit;
    }

    // Without a JFIF segment the resolution is still set, to 72, unlike a PNG without pHYs. No
    // segment is left to keep, so markerCount is not set at all.
    auto noJfif = decode (jpeg, withoutSegments (block, 0xe0));
    ASSERT_TRUE (noJfif.isValid());
    EXPECT_EQ ((int) noJfif.getProperties()->getWithDefault (md::resX, 0), 72);
    EXPECT_FALSE (noJfif.getProperties()->contains (md::markerCount));
}

TEST (JpegFormat, WrittenDensityIsRoundedAndClamped)
{
    JpegImageFormat jpeg;
    struct Case { double dpi; int expected; };
    // The density field has 16 bits, so the range is 1 to 65535. 299.4 and 299.9 show rounding to
    // nearest, not cutting off.
    for (auto c : { Case { 299.9, 300 }, Case { 299.4, 299 }, Case { -3.0, 1 }, Case { 1.0e9, 65535 }, Case { std::nan (""), 72 } })
    {
        auto image = makeGradient (8, 8);
        image.getProperties()->set (md::resX, c.dpi);
        auto block = encode (jpeg, image);
        auto* d = static_cast<const uint8_t*> (block.getData());
        EXPECT_EQ (d[14] << 8 | d[15], c.expected) << c.dpi;
        // resY was never set, so Y takes the default 72 whatever X holds.
        EXPECT_EQ (d[16] << 8 | d[17], 72);
    }
}

TEST (JpegFormat, SegmentsAreKeptAndWrittenBackInOrderAfterOurJfif)
{
    JpegImageFormat jpeg;
    // The encoder's own JFIF segment is removed first, so the one in `source`, stating 96 dpi, is
    // the only one in the file.
    auto base = withoutSegments (encode (jpeg, makeGradient (16, 16)), 0xe0);
    std::vector<Segment> source {
        { 0xe0, { 'J', 'F', 'I', 'F', 0, 1, 1, 1, 0, 96, 0, 96, 0, 0 } },
        { 0xe1, makeExifPayload (true, 6) },
        iccSegments (makeIccProfile ("RGB ")).front(),
        { 0xfe, { 'h', 'e', 'l', 'l', 'o' } },
    };
    auto decoded = decode (jpeg, withSegmentsAfterSoi (base, source));
    ASSERT_TRUE (decoded.isValid());
    auto& props = *decoded.getProperties();
    // The JFIF segment counts too, as number 0, although the writer later replaces it with its
    // own.
    ASSERT_EQ ((int) props.getWithDefault (md::markerCount, 0), 4);
    for (int n = 0; n < 4; ++n)
    {
        EXPECT_EQ ((int) props.getWithDefault (md::markerKey (n), 0), source[(size_t) n].marker);
        juce::MemoryBlock data;
        // Segment bytes are kept as base64 text in the properties, so they are decoded before
        // comparing.
        ASSERT_TRUE (data.fromBase64Encoding (props.getWithDefault (md::markerDataKey (n), {}).toString()));
        EXPECT_EQ (data, juce::MemoryBlock (source[(size_t) n].data.data(), source[(size_t) n].data.size()));
    }
    EXPECT_EQ ((int) props.getWithDefault (md::resX, 0), 96);

    auto written = listSegments (encode (jpeg, decoded));
    ASSERT_GE (written.size(), 4u);
    EXPECT_EQ (written[0].marker, 0xe0);
    EXPECT_EQ (std::memcmp (written[0].data.data(), "JFIF", 5), 0);
    // Offsets here count from after the length field: name 0 to 4, version 5 and 6, unit 7, X
    // density 8 and 9.
    EXPECT_EQ (written[0].data[8] << 8 | written[0].data[9], 96);
    // Starts at 1 because segment 0 is the writer's own JFIF, which need only carry the same
    // density.
    for (size_t n = 1; n < 4; ++n)
    {
        EXPECT_EQ (written[n].marker, source[n].marker);
        EXPECT_EQ (written[n].data, source[n].data);
    }
    EXPECT_NE (written[4].marker, 0xfe); // nothing repeated after them
}

TEST (JpegFormat, UnsafeSegmentsAreNotCopied)
{
    JpegImageFormat jpeg;
    auto image = makeGradient (8, 8);
    auto& props = *image.getProperties();
    // Lengths are given explicitly because the Adobe payload contains zero bytes. A JPEG segment's
    // 16-bit length counts its own two bytes, so at most 65533 bytes of data fit and 70000 cannot.
    // Only the final comment segment may be written.
    const std::vector<std::pair<int, juce::MemoryBlock>> kept {
        { 0xee, juce::MemoryBlock ("Adobe\0\144\0\0\0\0\1", 12) },  // would claim a colour transform
        { 0xe3, juce::MemoryBlock (70000, true) },                  // longer than a segment can be
        { 0x12, juce::MemoryBlock ("x", 1) },                       // not an APPn or COM code
        { 0xfe, juce::MemoryBlock ("ok", 2) },
    };
    // Fills in the same properties the reader leaves on a decoded image, so the writer meets these
    // segments as if they came from a file.
    props.set (md::markerCount, (int) kept.size());
    for (int n = 0; n < (int) kept.size(); ++n)
    {
        props.set (md::markerKey (n), kept[(size_t) n].first);
        props.set (md::markerDataKey (n), kept[(size_t) n].second.toBase64Encoding());
    }
    auto written = listSegments (encode (jpeg, image));
    ASSERT_GE (written.size(), 2u);
    EXPECT_EQ (written[0].marker, 0xe0);
    EXPECT_EQ (written[1].marker, 0xfe);
    for (auto& s : written)
        EXPECT_TRUE (s.marker != 0xee && s.marker != 0xe3 && s.marker != 0x12);
}

TEST (JpegFormat, CmykIsConvertedToRgb)
{
    // Written through libjpeg directly: a flat magenta in Adobe's inverted CMYK.
    juce::MemoryBlock block;
    {
        // For CMYK libjpeg adds an Adobe segment by itself; the last check of this test needs it
        // in the source.
        jpegtest::MemoryJpegCompressor compressor (16, 16, 4, JCS_CMYK);
        auto& cinfo = compressor.c;
        jpeg_set_quality (&cinfo, 100, TRUE);
        jpeg_start_compress (&cinfo, TRUE);
        std::vector<uint8_t> row (16 * 4);
        for (size_t x = 0; x < 16; ++x)
        {
            // In the inverted form 255 means no ink, so C, Y and K are absent and M is full. That
            // must decode to red 255, green 0, blue 255.
            row[x * 4] = 255; row[x * 4 + 1] = 0; row[x * 4 + 2] = 255; row[x * 4 + 3] = 255;
        }
        while (cinfo.next_scanline < cinfo.image_height)
        {
            JSAMPROW r = row.data();
            jpeg_write_scanlines (&cinfo, &r, 1);
        }
        const auto bytes = compressor.finish();
        block.append (bytes.data(), bytes.size());
    }

    JpegImageFormat jpeg;
    auto decoded = decode (jpeg, block);
    ASSERT_TRUE (decoded.isValid());
    EXPECT_EQ (decoded.getFormat(), juce::Image::RGB);
    auto c = decoded.getPixelAt (8, 8);
    EXPECT_NEAR (c.getRed(), 255, 3);
    EXPECT_NEAR (c.getGreen(), 0, 3);
    EXPECT_NEAR (c.getBlue(), 255, 3);

    auto direct = JpegImageFormat::decodeToRgbaBytes (block.getData(), block.getSize());
    ASSERT_TRUE (direct);
    // A pixel word holds alpha in its lowest byte, then red, green and blue upwards, so the shifts
    // 8, 16 and 24 pick out the colours.
    const auto word = direct->getPixel (8, 8);
    EXPECT_EQ (word & 0xff, 255u);
    EXPECT_NEAR ((int) ((word >> 8) & 0xff), 255, 3);
    EXPECT_NEAR ((int) ((word >> 16) & 0xff), 0, 3);
    EXPECT_NEAR ((int) (word >> 24), 255, 3);

    // The source's Adobe segment is not carried into an RGB file.
    for (auto& s : listSegments (encode (jpeg, decoded)))
        EXPECT_NE (s.marker, 0xee);
}

TEST (JpegFormat, QualityDefaultsTo085)
{
    JpegImageFormat jpeg;
    // A negative quality means none was chosen; the first encode replaces it with 0.85 and the
    // object keeps that value.
    EXPECT_LT (jpeg.getQuality(), 0.0f);
    encode (jpeg, makeGradient (8, 8));
    EXPECT_FLOAT_EQ (jpeg.getQuality(), 0.85f);
}

//==============================================================================
TEST (JraFormat, RowsArePaddedToFourBytes)
{
    JraImageFormat jra;
    struct Case { juce::Image::PixelFormat format; int flag; size_t rowBytes; };
    for (auto c : { Case { juce::Image::RGB, 0, 16 }, Case { juce::Image::ARGB, 1, 20 } })
    {
        auto image = makeGradient (5, 3, c.format);
        auto block = encode (jra, image);
        // The header is 3 bytes of "JRA" and three 4-byte integers: width, height and alpha flag.
        // Five RGB pixels take 15 bytes and are padded to 16; five ARGB pixels take 20 and need no
        // padding.
        ASSERT_EQ (block.getSize(), 15 + 3 * c.rowBytes);
        auto* d = static_cast<const uint8_t*> (block.getData());
        EXPECT_EQ (std::memcmp (d, "JRA", 3), 0);
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (d + 3), 5u);
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (d + 7), 3u);
        EXPECT_EQ ((int) juce::ByteOrder::littleEndianInt (d + 11), c.flag);

        // Byte round trip: writing the decoded image gives the same file.
        auto decoded = decode (jra, block);
        auto again = encode (jra, decoded);
        // Compares the pixel bytes of each row, 15 of the 16 for RGB, so the padding byte's value
        // is left open.
        for (size_t row = 0; row < 3; ++row)
            EXPECT_EQ (std::memcmp (d + 15 + row * c.rowBytes, static_cast<const uint8_t*> (again.getData()) + 15 + row * c.rowBytes,
                                    (size_t) (5 * (c.flag ? 4 : 3))), 0);
    }
}

TEST (JraFormat, HugeOrNegativeSizesAreRefused)
{
    JraImageFormat jra;
    struct Case { int32_t width, height; };
    // 100000 x 100000 is 10^10 pixels, more than 32 bits can count, so the refusal must not rest
    // on a product that has wrapped round. A zero width is refused like a negative one.
    for (auto c : { Case { -5, 3 }, Case { 5, -3 }, Case { 0, 3 }, Case { 100000, 100000 }, Case { 0x7fffffff, 0x7fffffff } })
    {
        juce::MemoryOutputStream out;
        out.write ("JRA", 3);
        out.writeInt (c.width);
        out.writeInt (c.height);
        out.writeInt (0);
        // 64 bytes are more than the 48 a 5 x 3 RGB picture needs. A reader that dropped the minus
        // sign would therefore find enough data, return a picture and fail the test.
        out.writeRepeatedByte (7, 64);
        auto block = out.getMemoryBlock();
        EXPECT_FALSE (decode (jra, block).isValid()) << c.width << " x " << c.height;
    }
}

//==============================================================================
TEST (GifFormat, TransparencyDecidesTheFormat)
{
    GifImageFormat gif;
    auto opaque = decode (gif, makeGif (false));
    ASSERT_TRUE (opaque.isValid());
    EXPECT_EQ (opaque.getFormat(), juce::Image::RGB);
    EXPECT_FALSE ((bool) opaque.getProperties()->getWithDefault (md::originalImageHadAlpha, true));
    EXPECT_EQ (opaque.getPixelAt (0, 0).getRed(), 255);
    EXPECT_EQ (opaque.getPixelAt (1, 0).getBlue(), 255);

    auto transparent = decode (gif, makeGif (true));
    ASSERT_TRUE (transparent.isValid());
    EXPECT_EQ (transparent.getFormat(), juce::Image::ARGB);
    EXPECT_TRUE ((bool) transparent.getProperties()->getWithDefault (md::originalImageHadAlpha, false));
    // The control extension names index 1 as transparent, and the second pixel uses that index.
    EXPECT_EQ (transparent.getPixelAt (1, 0).getAlpha(), 0);

    juce::MemoryOutputStream out;
    // GIF is read-only here: writing reports failure even to a stream that accepts everything.
    EXPECT_FALSE (gif.writeImageToStream (opaque, out));
}

TEST (GifFormat, DecodesPlainAndInterlacedRowsLikeJuce)
{
    constexpr int width = 5, height = 11;
    std::vector<uint8_t> indices;
    for (int i = 0; i < width * height; ++i)
        indices.push_back ((uint8_t) ((i * 7 + i / width) % 4));
    const juce::Colour palette[] = { juce::Colour (255, 0, 0), juce::Colour (0, 255, 0), juce::Colour (0, 0, 255), juce::Colours::white };

    GifImageFormat gif;
    juce::GIFImageFormat juceGif;
    for (bool interlaced : { false, true })
    {
        auto file = makeGifFromIndices (width, height, indices, interlaced);
        auto ours = decode (gif, file);
        ASSERT_TRUE (ours.isValid()) << interlaced;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                EXPECT_EQ (ours.getPixelAt (x, y), palette[indices[(size_t) (y * width + x)]]) << x << "," << y;
        // JUCE's decoder, on a well-formed file, agrees.
        auto theirs = decode (juceGif, file);
        EXPECT_EQ (maxChannelDifference (ours, theirs.convertedToFormat (juce::Image::RGB)), 0);

        // The 55 pixels, 28 clears and the end code take 84 codes of 3 bits, or 32 bytes. Dropping
        // 6 bytes removes the trailer, the terminator and 4 data bytes. The 28 bytes left hold 74
        // whole codes, which is 49 pixels, so the picture is short and must be refused.
        auto cut = truncated (file, file.getSize() - 6);
        EXPECT_FALSE (decode (gif, cut).isValid()) << "data ending before the last pixel";
    }
}

TEST (GifFormat, HugeOrCutOffPicturesAreRefused)
{
    GifImageFormat gif;
    EXPECT_FALSE (decode (gif, makeGif (false, 65535, 65535)).isValid());
    auto whole = makeGif (false);
    // Cuts the two data bytes, the terminator and the trailer, leaving a sub-block length of 2
    // with nothing after it.
    EXPECT_FALSE (decode (gif, truncated (whole, whole.getSize() - 4)).isValid());

    // An LZW code size beyond the format's 8 bits made JUCE's decoder write past its tables.
    auto wideCodes = makeGif (false);
    // The file ends with code size, sub-block length, two data bytes, terminator and trailer, so
    // the sixth byte from the end is the code size.
    static_cast<uint8_t*> (wideCodes.getData())[wideCodes.getSize() - 6] = 0x90;
    EXPECT_FALSE (decode (gif, wideCodes).isValid());
}

//==============================================================================
namespace
{
/** The pixels a reader gave: none where it gave no picture. */
template <typename Picture>
int64_t pixelsOf (const Picture& image)
{
    // The cast comes before the multiplication so that the product is computed in 64 bits.
    return image ? (int64_t) image->width * image->height : 0;
}
} // namespace

// A read's picture limit comes from the value its caller passes in, whatever the
// kind it was made for: one pixel fewer than the picture refuses it in every
// reader. Counted as the pixels each reader gave.
TEST (ReadLimitsPassedIn, EveryReaderKeepsToThePictureOfTheValueItIsGiven)
{
    constexpr int width = 5, height = 11;
    constexpr int64_t picture = width * height;
    PngImageFormat png;
    JraImageFormat jra;
    const auto pngFile = encode (png, makeGradient (width, height));
    const auto jraFile = encode (jra, makeGradient (width, height));
    const auto gifFile = makeGifFromIndices (width, height, std::vector<uint8_t> ((size_t) picture, 1), false);
    testsupport::TempFolder folder;
    const auto tiffFile = folder.file ("picture.tif");
    ASSERT_TRUE (writeTiffFile (tiffFile, SxImageRgbaBytes (makeGradient (width, height)), 72.0f, 72.0f).wasOk());

    // The counterpart of pixelsOf for juce::Image, which signals a refused read through isValid()
    // and not through an empty result.
    const auto framePixels = [] (const juce::Image& image) -> int64_t
    { return image.isValid() ? (int64_t) image.getWidth() * image.getHeight() : 0; };
    // Brings readers with different inputs and result types to one form: limits in, number of
    // decoded pixels out, 0 for a refusal.
    struct Reader
    {
        const char* name;
        std::function<int64_t (const ReadLimits&)> pixels;
    };
    // Each stream reader opens a new stream inside its lambda, since it is called several times
    // and must start at the first byte each time.
    const Reader readers[] = {
        { "PNG into our image", [&] (const ReadLimits& limits)
          {
              juce::MemoryInputStream in (pngFile, false);
              return pixelsOf (PngImageFormat::decodeToRgbaBytes (in, limits));
          } },
        { "PNG into the framework image", [&] (const ReadLimits& limits)
          {
              juce::MemoryInputStream in (pngFile, false);
              return framePixels (PngImageFormat::decodeImage (in, limits));
          } },
        { "GIF", [&] (const ReadLimits& limits)
          { return pixelsOf (GifImageFormat::decodeToRgbaBytes (gifFile.getData(), gifFile.getSize(), limits)); } },
        { "JRA", [&] (const ReadLimits& limits)
          {
              juce::MemoryInputStream in (jraFile, false);
              return framePixels (JraImageFormat::decodeImage (in, limits));
          } },
        { "TIFF", [&] (const ReadLimits& limits) { return pixelsOf (readTiffFile (tiffFile, limits)); } },
    };
    for (const auto& reader : readers)
        for (auto kind : { FileKind::thumbnail, FileKind::photograph })
        {
            auto limits = ReadLimits::forFile (kind);
            // Replaces the limit that came with the kind, so both kinds must now behave alike. The
            // limit is inclusive: 55 pixels pass at 55 and are refused at 54.
            limits.maxPixels = picture;
            EXPECT_EQ (reader.pixels (limits), picture) << reader.name;
            limits.maxPixels = picture - 1;
            EXPECT_EQ (reader.pixels (limits), 0) << reader.name << ": one pixel past the value's limit";
        }
}

// A thumbnail is read with a thumbnail's limits whatever its format: a PNG one
// row past the thumbnail's picture gives no pixels there, and opens as a photograph.
TEST (ReadLimitsPassedIn, TheThumbnailDoorKeepsAThumbnailsPictureForEveryFormat)
{
    // The integer division gives the full rows that fit the budget, and one more row makes the
    // picture exceed it whether or not the budget is a multiple of 4096.
    constexpr uint32_t width = 4096, height = (uint32_t) (thumbnailPixelBudget / width) + 1;
    constexpr int grey = 0;
    // Rows that deflate to a few percent, not to the last byte a ratio check allows.
    std::vector<uint8_t> rows;
    rows.reserve ((size_t) (width + 1) * height);
    for (uint32_t y = 0; y < height; ++y)
    {
        // Each PNG row begins with a filter byte, 0 for unfiltered, which is why `width + 1` bytes
        // a row are reserved.
        rows.push_back (0);
        for (uint32_t x = 0; x < width; ++x)
            rows.push_back ((uint8_t) ((x * 7 + y * 3) & 0xff));
    }
    const auto file = testsupport::pngClaiming (width, height, 8, grey, rows);
    const auto thumbnail = decodeThumbnailData (file.data(), file.size(), 128);
    EXPECT_EQ (pixelsOf (thumbnail), 0);
    // The same bytes must open here, which shows that the thumbnail's refusal came from its limit
    // and not from a faulty file.
    const auto photograph = decodeImageData (file.data(), (int) file.size(), nullptr);
    EXPECT_EQ (pixelsOf (photograph), (int64_t) width * height);
}

//==============================================================================
TEST (ImageFormatList, TriesPngJpegGifJraInThatOrder)
{
    // Both temporaries live until the end of the full expression, so the pointer from getData() is
    // still valid while loadFrom reads.
    EXPECT_EQ (imageformats::loadFrom (encode (*std::make_unique<PngImageFormat>(), makeGradient (3, 3)).getData(), 100).isValid(), false);

    struct Case { const char* name; juce::MemoryBlock data; };
    PngImageFormat png;
    JpegImageFormat jpeg;
    JraImageFormat jra;
    for (auto& c : { Case { "PNG", encode (png, makeGradient (3, 3)) }, Case { "JPEG", encode (jpeg, makeGradient (3, 3)) },
                     Case { "GIF", makeGif (false) }, Case { "JRA", encode (jra, makeGradient (3, 3)) } })
    {
        juce::MemoryInputStream in (c.data, false);
        auto* format = imageformats::findFormatForStream (in);
        ASSERT_NE (format, nullptr) << c.name;
        EXPECT_EQ (format->getFormatName(), c.name);
        // The search must put the stream back at its start, so that the caller can pass it
        // directly to the format it was given.
        EXPECT_EQ (in.getPosition(), 0);
        EXPECT_TRUE (imageformats::loadFrom (c.data.getData(), c.data.getSize()).isValid()) << c.name;
    }
    // The right signature with no complete header behind it must give a null image.
    EXPECT_FALSE (imageformats::loadFrom ("JRA!", 4).isValid());
    // The upper-case extension must match as well.
    EXPECT_EQ (imageformats::findFormatForFileExtension (juce::File ("/x/photo.JPG"))->getFormatName(), "JPEG");
}

TEST (JpegFormat, DirectDecodeEqualsTheFrameworkDecode)
{
    JpegImageFormat jpeg;
    // Neither 13 nor 7 is a multiple of JPEG's 8-pixel block, so the comparison includes blocks
    // that are partly outside the picture.
    auto block = encode (jpeg, makeGradient (13, 7));
    auto viaFramework = JpegImageFormat::decodeFromMemory (block.getData(), block.getSize());
    auto direct = JpegImageFormat::decodeToRgbaBytes (block.getData(), block.getSize());
    ASSERT_TRUE (viaFramework.isValid());
    ASSERT_TRUE (direct);
    ASSERT_EQ (direct->width, 13);
    ASSERT_EQ (direct->height, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x)
        {
            const auto c = viaFramework.getPixelAt (x, y);
            // Builds the expected word from the framework's pixel, with alpha fixed at 255 because
            // a JPEG is opaque. Both paths decode the same bytes, so they must agree exactly,
            // without a tolerance.
            EXPECT_EQ (direct->getPixel (x, y), (juce::uint32) (255 | c.getRed() << 8 | c.getGreen() << 16 | c.getBlue() << 24));
        }
    EXPECT_FALSE (JpegImageFormat::decodeToRgbaBytes (block.getData(), block.getSize() / 2));
}
