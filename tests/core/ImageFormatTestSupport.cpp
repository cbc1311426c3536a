/*
 * Builds test pictures in memory and on disk, and asks an external program what a written file
 * says about itself. The JPEG helpers work on the chain of marker segments between the start of
 * the file and the scan data, which walkSegments steps through so that others can list, add or
 * remove entries. Exif and ICC payloads are laid out byte by byte and become Segment values to be
 * spliced in after the start marker; makeTurnedJpeg joins these steps. Failures come back as
 * false, an empty block or a text, so the calling test has to check the result.
 */
#include "ImageFormatTestSupport.h"
#include "JpegTestFiles.h"
#include "ProgramRun.h"

#include <tiffio.h>

#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace formattest
{
juce::Image makeGradient (int width, int height, juce::Image::PixelFormat format)
{
    juce::Image image (format, width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Outside RGB the alpha runs from 55 to 254 and so is never 0, where a premultiplied
            // pixel would lose its colour. The colour casts wrap for larger pictures: red at x = 7
            // is 290, stored as 34.
            const auto alpha = format == juce::Image::RGB ? 255 : 55 + (x * 50 + y * 30) % 200;
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 40 + 10), (juce::uint8) (y * 60 + 5),
                                                  (juce::uint8) (200 - x * 10 - y * 20), (juce::uint8) alpha));
        }
    return image;
}

juce::MemoryBlock encode (juce::ImageFileFormat& format, const juce::Image& image)
{
    juce::MemoryOutputStream out;
    // A refused write gives an empty block rather than a partly written stream.
    if (! format.writeImageToStream (image, out))
        return {};
    return out.getMemoryBlock();
}

namespace
{
// Calls visit with the offset of the 0xff byte, the marker code and the length field for each
// segment ahead of the scan. It stops quietly at the scan marker 0xda, at a byte that is not 0xff
// and at a segment running past the end.
template <typename Visit>
void walkSegments (const juce::MemoryBlock& jpeg, Visit&& visit)
{
    auto* d = static_cast<const uint8_t*> (jpeg.getData());
    // The two bytes of the start marker carry no length, so the walk begins behind them.
    size_t pos = 2;
    while (pos + 4 <= jpeg.getSize() && d[pos] == 0xff && d[pos + 1] != 0xda)
    {
        // The length is big-endian and counts its own two bytes but not the marker. A field of
        // 0x0010 therefore means 14 bytes of data and 18 bytes to the next marker.
        const size_t length = (size_t) (d[pos + 2] << 8 | d[pos + 3]);
        if (pos + 2 + length > jpeg.getSize())
            break;
        visit (pos, (int) d[pos + 1], length);
        pos += 2 + length;
    }
}
} // namespace

std::vector<Segment> listSegments (const juce::MemoryBlock& jpeg)
{
    std::vector<Segment> result;
    auto* d = static_cast<const uint8_t*> (jpeg.getData());
    walkSegments (jpeg, [&] (size_t pos, int marker, size_t length)
    {
        // The data starts after two marker bytes and two length bytes, so it can be compared
        // directly with the payload that was passed to withSegmentsAfterSoi.
        result.push_back ({ marker, std::vector<uint8_t> (d + pos + 4, d + pos + 2 + length) });
    });
    return result;
}

// The new segments go in front of those already there, the JFIF one included, in the order given.
// The input must hold at least the two bytes of the start marker.
juce::MemoryBlock withSegmentsAfterSoi (const juce::MemoryBlock& jpeg, const std::vector<Segment>& segments)
{
    juce::MemoryOutputStream out;
    out.write (jpeg.getData(), 2);
    for (auto& s : segments)
    {
        // The length field has 16 bits and includes itself, so a segment can carry at most 65533
        // bytes of data.
        const auto length = s.data.size() + 2;
        const uint8_t head[] = { 0xff, (uint8_t) s.marker, (uint8_t) (length >> 8), (uint8_t) length };
        out.write (head, sizeof (head));
        out.write (s.data.data(), s.data.size());
    }
    out.write (static_cast<const char*> (jpeg.getData()) + 2, jpeg.getSize() - 2);
    return out.getMemoryBlock();
}

juce::MemoryBlock withoutSegments (const juce::MemoryBlock& jpeg, int marker)
{
    // Offsets are collected first and cut afterwards, because removing bytes during the walk would
    // shift the data it is reading.
    std::vector<std::pair<size_t, size_t>> cuts;
    walkSegments (jpeg, [&] (size_t pos, int m, size_t length)
    {
        if (m == marker)
            cuts.push_back ({ pos, length + 2 });
    });
    juce::MemoryBlock result (jpeg);
    // Cutting from the back keeps the offsets of the earlier segments valid.
    for (auto it = cuts.rbegin(); it != cuts.rend(); ++it)
        result.removeSection (it->first, it->second);
    return result;
}

bool writeTiff (const juce::File& file, int width, int height, int samples, const std::vector<uint8_t>& pixels, int compression)
{
    auto* tiff = TIFFOpen (file.getFullPathName().toRawUTF8(), "w");
    if (tiff == nullptr)
        return false;
    TIFFSetField (tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField (tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField (tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField (tiff, TIFFTAG_BITSPERSAMPLE, 8);
    // The fourth sample has to be declared, here as straight alpha; otherwise a reader cannot tell
    // what it means.
    if (samples == 4)
    {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField (tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    TIFFSetField (tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField (tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField (tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField (tiff, TIFFTAG_COMPRESSION, compression);
    TIFFSetField (tiff, TIFFTAG_ROWSPERSTRIP, 1);
    const auto rowBytes = (size_t) (width * samples);
    // A pixel vector of the wrong size writes no rows and returns false, so the loop cannot read
    // past its end. For 2 by 1 with 3 samples it must hold 6 bytes.
    bool ok = pixels.size() == rowBytes * (size_t) height;
    for (int y = 0; ok && y < height; ++y)
        ok = TIFFWriteScanline (tiff, const_cast<uint8_t*> (pixels.data() + rowBytes * (size_t) y), (uint32_t) y, 0) == 1;
    // Reached after a failed row too, so the handle is released on both outcomes.
    TIFFClose (tiff);
    return ok;
}

std::vector<uint8_t> makeExifPayload (bool bigEndian, int orientation, int xResNumerator, int xResDenominator,
                                      int resolutionUnit)
{
    // Six bytes precede the TIFF structure. Offsets stored in the payload count from the byte
    // order mark behind them, not from the start of this vector.
    std::vector<uint8_t> d { 'E', 'x', 'i', 'f', 0, 0 };
    // The two writers follow the chosen byte order: 6 becomes 00 06 in big-endian and 06 00 in
    // little-endian form. put32 orders its halves and leaves the bytes within each half to put16.
    auto put16 = [&] (unsigned v) { if (bigEndian) { d.push_back ((uint8_t) (v >> 8)); d.push_back ((uint8_t) v); }
                                    else { d.push_back ((uint8_t) v); d.push_back ((uint8_t) (v >> 8)); } };
    auto put32 = [&] (uint32_t v) { if (bigEndian) { put16 (v >> 16); put16 (v & 0xffff); }
                                    else { put16 (v & 0xffff); put16 (v >> 16); } };
    d.push_back (bigEndian ? 'M' : 'I');
    d.push_back (bigEndian ? 'M' : 'I');
    put16 (0x2a);
    put32 (8);
    // A numerator of 0 leaves the resolution out, and a unit of 0 leaves the unit out. The
    // vertical resolution is written only when both are present.
    const bool withRes = xResNumerator != 0;
    const bool withUnit = resolutionUnit != 0;
    const bool withY = withRes && withUnit;
    const unsigned entries = 1 + (withRes ? 1 : 0) + (withY ? 1 : 0) + (withUnit ? 1 : 0);
    put16 (entries);
    // Entries must stand in ascending tag order, so the optional ones follow this one in that
    // order. A 16-bit value fills the first half of the four-byte value field, and the zero pads
    // the rest.
    put16 (0x0112); put16 (3); put32 (1); put16 ((unsigned) orientation); put16 (0);
    // The fraction lies behind the header (8), the entry count (2), the entries (12 each) and the
    // link to the next directory (4). With two entries that is 8 + 2 + 24 + 4 = 38.
    const uint32_t valueOffset = 8 + 2 + entries * 12 + 4;
    if (withRes)
    {
        put16 (0x011a); put16 (5); put32 (1); put32 (valueOffset);
    }
    if (withY)
    {
        // Points at the same fraction as the horizontal entry, so both axes share one value and it
        // is stored once.
        put16 (0x011b); put16 (5); put32 (1); put32 (valueOffset);
    }
    if (withUnit)
    {
        put16 (0x0128); put16 (3); put32 (1); put16 ((unsigned) resolutionUnit); put16 (0);
    }
    put32 (0); // no next directory
    if (withRes)
    {
        put32 ((uint32_t) xResNumerator);
        put32 ((uint32_t) xResDenominator);
    }
    return d;
}

juce::MemoryBlock makeTurnedJpeg (int width, int height, int jfifUnit, int density, int exifUnit)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    // The fixed seed gives the same picture on each run.
    juce::Random random (7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // The ramp stays below 200 and the noise adds at most 29, so grey ends at 228 or less,
            // and green, at most 114 + 63, fits into its byte as well.
            const auto grey = (juce::uint8) juce::jlimit (0, 255, (y * 200) / juce::jmax (1, height) + random.nextInt (30));
            image.setPixelAt (x, y, juce::Colour (grey, (juce::uint8) (grey / 2 + x % 64), grey));
        }
    juce::JPEGImageFormat jpegFormat;
    auto jpeg = encode (jpegFormat, image);
    // JFIF APP0 right after the start marker: units at 13, X and Y density at 14 and 16 (big-endian).
    auto* b = static_cast<uint8_t*> (jpeg.getData());
    // The fixed offsets below hold only if the encoder put the JFIF segment first. Anything else
    // gives an empty block instead of a patched wrong byte; the size is tested before any byte is
    // read.
    if (jpeg.getSize() < 18 || b[3] != 0xe0 || std::memcmp (b + 6, "JFIF", 4) != 0)
        return {};
    b[13] = (uint8_t) jfifUnit;
    // The same density goes to both axes, high byte first: 300 is stored as 0x01 0x2c.
    b[14] = b[16] = (uint8_t) (density >> 8);
    b[15] = b[17] = (uint8_t) density;
    constexpr int turnedQuarterClockwise = 6;
    // The Exif segment is inserted last, as it moves the JFIF bytes away from the offsets patched
    // above. Both state the same density, but their units are separate arguments and may disagree.
    return withSegmentsAfterSoi (jpeg, { { 0xe1, makeExifPayload (true, turnedQuarterClockwise, density, 1, exifUnit) } });
}

std::vector<uint8_t> makeIccProfile (const char* colourSpace, const char* deviceClass, size_t size)
{
    // One tag, the description (a version 2 textDescriptionType), as readers
    // such as exiftool refuse a profile whose tag table is empty.
    const auto name = "Test " + juce::String (colourSpace).trim() + " " + deviceClass;
    constexpr size_t headerBytes = 128, tableBytes = 4 + 12, descFixedBytes = 12 + 4 + 4 + 2 + 1 + 67;
    // The fixed part is 90 bytes and the text needs one more for its closing zero. The name "Test
    // RGB mntr" has 13 characters, which makes 104 bytes.
    const size_t descBytes = descFixedBytes + (size_t) name.length() + 1;
    const size_t descOffset = headerBytes + tableBytes;
    // The requested size is only a minimum: a smaller one grows until the description fits. With
    // the 104 bytes above, placed at offset 144, the profile is at least 248 bytes long.
    size = std::max (size, descOffset + descBytes);

    std::vector<uint8_t> p (size, 0);
    // ICC numbers are big-endian, so the highest byte goes first.
    auto put32 = [&p] (size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) p[at + (size_t) i] = (uint8_t) (v >> (24 - 8 * i)); };
    // Copies exactly four bytes, so shorter codes must come padded with spaces, as in "RGB ".
    auto put4cc = [&p] (size_t at, const char* text) { std::memcpy (p.data() + at, text, 4); };
    put32 (0, (uint32_t) size);
    put32 (8, 0x02100000);              // version 2.1
    put4cc (12, deviceClass);
    put4cc (16, colourSpace);
    put4cc (20, "XYZ ");
    put4cc (36, "acsp");
    put32 (68, 0x0000f6d6);             // D50 illuminant, s15.16
    put32 (72, 0x00010000);
    put32 (76, 0x0000d32d);
    put32 (128, 1);
    put4cc (132, "desc");
    put32 (136, (uint32_t) descOffset);
    put32 (140, (uint32_t) descBytes);
    put4cc (descOffset, "desc");
    // The count includes the closing zero, which is not copied below because the vector is already
    // filled with zeros.
    put32 (descOffset + 8, (uint32_t) name.length() + 1);
    std::memcpy (p.data() + descOffset + 12, name.toRawUTF8(), (size_t) name.length());
    // Then padding that differs byte by byte, so a copy that loses or moves one shows.
    for (size_t i = descOffset + descBytes; i < size; ++i)
        p[i] = (uint8_t) (i * 7 + 3);
    return p;
}

std::vector<Segment> iccSegments (const std::vector<uint8_t>& profile, int chunks)
{
    std::vector<Segment> result;
    // Rounds up so that the parts cover the whole profile: 248 bytes in 3 chunks give parts of 83,
    // 83 and 82. The number of chunks must be at least 1 and fit into one byte.
    const size_t part = (profile.size() + (size_t) chunks - 1) / (size_t) chunks;
    for (int n = 0; n < chunks; ++n)
    {
        // Readers join the chunks by the last two bytes of this head, the number of the chunk,
        // counted from 1, and the total.
        Segment s { 0xe2, { 'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, (uint8_t) (n + 1), (uint8_t) chunks } };
        // Both ends are clamped to the profile, so with more chunks than needed the last ones are
        // empty: 4 bytes in 3 chunks give 2, 2 and 0.
        const size_t from = std::min (profile.size(), (size_t) n * part), to = std::min (profile.size(), from + part);
        s.data.insert (s.data.end(), profile.begin() + (std::ptrdiff_t) from, profile.begin() + (std::ptrdiff_t) to);
        result.push_back (std::move (s));
    }
    return result;
}

juce::MemoryBlock makeJpegWithComponents (int width, int height, int components, const std::vector<Segment>& segments)
{
    // One component means greyscale and four CMYK; any other number is declared as RGB, so it has
    // to be 3.
    jpegtest::MemoryJpegCompressor compressor (width, height, components,
                                               components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB);
    auto& cinfo = compressor.c;
    jpeg_set_quality (&cinfo, 95, TRUE);
    jpeg_start_compress (&cinfo, TRUE);
    // libjpeg accepts extra markers only after the start of compression and before the first
    // scanline, so this loop has to stay between the two.
    for (auto& s : segments)
        jpeg_write_marker (&cinfo, s.marker, s.data.data(), (unsigned) s.data.size());
    std::vector<uint8_t> row ((size_t) (width * components));
    while (cinfo.next_scanline < cinfo.image_height)
    {
        // Values depend on both column and row and wrap at 256, so neighbouring rows differ by 17.
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = (uint8_t) (i * 11 + cinfo.next_scanline * 17);
        JSAMPROW r = row.data();
        // This call advances next_scanline, which is what ends the loop.
        jpeg_write_scanlines (&cinfo, &r, 1);
    }
    const auto bytes = compressor.finish();
    return juce::MemoryBlock (bytes.data(), bytes.size());
}

juce::String identify (const juce::File& file, const char* format)
{
    const auto run = testsupport::runProgram ({ "/usr/bin/identify", "-format", format, file.getFullPathName() }, 30000,
                                              testsupport::Streams::outputAndErrors);
    // Only a failed start is told apart. When the program itself reports an error, its message is
    // part of the text, so a test that compares the text shows the reason.
    return run.started ? run.text() : "identify did not start";
}

juce::String identifiedResolution (const juce::File& file)
{
    // Gives horizontal value, vertical value and unit, separated by blanks, which is the form
    // statesWholeDpi takes apart.
    return identify (file, "%x %y %U").trim();
}

bool statesWholeDpi (const juce::String& identified, const juce::String& extension, int dpi)
{
    const auto fields = juce::StringArray::fromTokens (identified, " ", "");
    // An error text usually has another number of words; "identify did not start" has four and
    // gives false here.
    if (fields.size() != 3)
        return false;
    constexpr double centimetresPerInch = 2.54;
    // PNG resolutions are reported per centimetre and not as whole numbers: 300 dpi appears as
    // about 118.11, and times 2.54 that rounds back to 300. The extension is compared as it
    // stands, in lower case and without a dot.
    if (extension == "png")
        return fields[2] == "PixelsPerCentimeter" && std::lround (fields[0].getDoubleValue() * centimetresPerInch) == dpi
            && std::lround (fields[1].getDoubleValue() * centimetresPerInch) == dpi;
    // Other types must state the whole number itself, for example "300 300 PixelsPerInch", so a
    // value such as 299.99 fails.
    return identified == juce::String (dpi) + " " + juce::String (dpi) + " PixelsPerInch";
}
} // namespace formattest
