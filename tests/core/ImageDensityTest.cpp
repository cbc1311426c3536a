// The print resolution of every format, read and written by one rule: the
// density a file states, in its own unit, becomes whole dots per inch, and each
// writer stores that number so that its reader (and ImageMagick) gets it back.

#include "ImageFormatTestSupport.h"

#include "core/ImageFileLoading.h"
#include "core/ImageFileWriting.h"
#include "core/exif/ExifReader.h"
#include "core/imageformats/ImageMetadata.h"
#include "core/imageformats/JpegImageFormat.h"
#include "core/imageformats/PngImageFormat.h"
#include "../support/TestSupport.h"

#include <gtest/gtest.h>

#include <tiffio.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <functional>

using namespace formattest;

namespace
{
// The bytes are big-endian, as PNG stores its numbers: 00 00 2e 23 gives 11811. Each byte is
// widened to uint32_t before the shift, because a byte of 0x80 or more shifted by 24 would run
// into the sign bit of an int.
uint32_t be32 (const uint8_t* p) { return (uint32_t) p[0] << 24 | (uint32_t) p[1] << 16 | (uint32_t) p[2] << 8 | p[3]; }
void putBe32 (uint8_t* p, uint32_t v) { p[0] = (uint8_t) (v >> 24); p[1] = (uint8_t) (v >> 16); p[2] = (uint8_t) (v >> 8); p[3] = (uint8_t) v; }

juce::MemoryBlock read (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// Packs alpha into the low byte, then red, green and blue, with alpha fixed at 255. The parts are
// joined without masking, so a part above 255 would spill into its neighbour: red reaches 240 at x
// = 10 and green 255 at y = 13, which limits the picture to 11 x 14 pixels.
SxRef<SxImageRgbaBytes> makePhoto (int width, int height)
{
    auto image = makeSxRef<SxImageRgbaBytes> (width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->setPixel ((juce::uint32) (255 | (40 + 20 * x) << 8 | (60 + 15 * y) << 16 | (90 + x + y) << 24), x, y);
    return image;
}

/** A JPEG from our encoder with its JFIF APP0 changed to this unit and these densities. */
juce::MemoryBlock jpegWithJfif (int unit, int x, int y)
{
    juce::MemoryOutputStream out;
    EXPECT_TRUE (JpegImageFormat::writeRgbaBytes (*makePhoto (6, 4), {}, 72.0, 72.0, out));
    juce::MemoryBlock block (out.getData(), out.getDataSize());
    auto* b = static_cast<uint8_t*> (block.getData());
    // The fixed offsets below hold only when APP0 directly follows the two bytes of SOI: marker at
    // 2, length at 4, "JFIF" at 6, version at 11, unit at 13, densities at 14 and 16. The check is
    // an EXPECT because ASSERT macros need a function that returns void.
    EXPECT_TRUE (b[2] == 0xff && b[3] == 0xe0 && std::memcmp (b + 6, "JFIF", 4) == 0);
    b[13] = (uint8_t) unit;
    // Densities are 16-bit with the high byte first, so 300 is stored as 01 2c. A value above
    // 65535 would lose its upper bits here.
    b[14] = (uint8_t) (x >> 8);
    b[15] = (uint8_t) x;
    b[16] = (uint8_t) (y >> 8);
    b[17] = (uint8_t) y;
    return block;
}

/** A PNG from our encoder whose pHYs chunk says these pixels per unit (its CRC made anew). */
juce::MemoryBlock pngWithPhys (uint32_t x, uint32_t y, int unit)
{
    juce::MemoryOutputStream out;
    EXPECT_TRUE (PngImageFormat().writeRgbaBytes (*makePhoto (6, 4), 72.0, 72.0, out));
    juce::MemoryBlock block (out.getData(), out.getDataSize());
    auto* d = static_cast<uint8_t*> (block.getData());
    // Chunks start after the 8-byte signature. Each one takes 4 bytes of length, 4 of type, its
    // data and 4 of checksum, so the step is 12 plus the length, and the bound keeps the length
    // and type inside the block.
    for (size_t pos = 8; pos + 12 <= block.getSize(); pos += 12 + be32 (d + pos))
        if (std::memcmp (d + pos + 4, "pHYs", 4) == 0)
        {
            putBe32 (d + pos + 8, x);
            putBe32 (d + pos + 12, y);
            d[pos + 16] = (uint8_t) unit;
            // The checksum covers the type and the 9 data bytes (two 4-byte densities and the
            // unit) but not the length. It has to be computed after the three writes above, or a
            // decoder would find a chunk whose checksum doesn't match.
            putBe32 (d + pos + 17, (uint32_t) crc32 (0, d + pos + 4, 4 + 9));
            return block;
        }
    ADD_FAILURE() << "no pHYs chunk";
    return block;
}

// Makes a 2 x 1 RGB TIFF with the resolution tags set directly through libtiff, so that the input
// doesn't depend on our own writer. Returns false when the file can't be opened or its row can't
// be written.
bool writeTiffWithResolution (const juce::File& file, float x, float y, int unit)
{
    auto* tiff = TIFFOpen (file.getFullPathName().toRawUTF8(), "w");
    if (tiff == nullptr)
        return false;
    TIFFSetField (tiff, TIFFTAG_IMAGEWIDTH, 2);
    TIFFSetField (tiff, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField (tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField (tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField (tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField (tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField (tiff, TIFFTAG_XRESOLUTION, (double) x);
    TIFFSetField (tiff, TIFFTAG_YRESOLUTION, (double) y);
    TIFFSetField (tiff, TIFFTAG_RESOLUTIONUNIT, unit);
    // One row of two pixels with three samples of one byte. Its 6 bytes must match the width,
    // sample and bit tags above, since libtiff takes the row length from them and not from the
    // array.
    uint8_t row[6] = { 9, 8, 7, 6, 5, 4 };
    // The result is kept first so that the file is closed on failure too; closing is also what
    // writes out the directory with the tags.
    const bool ok = TIFFWriteScanline (tiff, row, 0, 0) == 1;
    TIFFClose (tiff);
    return ok;
}

/** What identify reads as the horizontal and vertical resolution, in whole dots per inch. */
std::pair<int, int> identifiedDpi (const juce::File& file)
{
    // Anything but exactly three words, such as a warning printed beside them, gives -1 x -1,
    // which equals no expected pair and so fails the comparison.
    const auto fields = juce::StringArray::fromTokens (identify (file, "%x %y %U"), " ", "");
    if (fields.size() != 3)
        return { -1, -1 };
    // A PNG's 11811 pixels per metre may be reported as 118.11 per centimetre, and 118.11 * 2.54 =
    // 299.9994 rounds to 300. An unknown unit gets the factor 0, so the result is 0 x 0 and can't
    // pass for a real density.
    const double toInches = fields[2] == "PixelsPerCentimeter" ? 2.54 : fields[2] == "PixelsPerInch" ? 1.0 : 0.0;
    return { (int) std::lround (fields[0].getDoubleValue() * toInches), (int) std::lround (fields[1].getDoubleValue() * toInches) };
}

/** The density stored in each of our outputs, read from the bytes themselves. */
std::pair<int, int> storedJfif (const juce::File& file, int& unit)
{
    const auto block = read (file);
    const auto* b = static_cast<const uint8_t*> (block.getData());
    // Uses the same offsets as jpegWithJfif, so it too relies on APP0 coming straight after SOI.
    // The unit goes out through the parameter, which the caller may therefore read only after this
    // call.
    unit = b[13];
    return { b[14] << 8 | b[15], b[16] << 8 | b[17] };
}

// Walks the chunks as pngWithPhys does, but accepts pHYs only with unit 1, pixels per metre. A
// missing chunk or another unit gives 0 x 0, which no case expects: even 1 dpi is stored as 39.
std::pair<uint32_t, uint32_t> storedPhys (const juce::File& file)
{
    const auto block = read (file);
    const auto* d = static_cast<const uint8_t*> (block.getData());
    for (size_t pos = 8; pos + 12 <= block.getSize(); pos += 12 + be32 (d + pos))
        if (std::memcmp (d + pos + 4, "pHYs", 4) == 0 && d[pos + 16] == 1)
            return { be32 (d + pos + 8), be32 (d + pos + 12) };
    return { 0, 0 };
}

// The field types are part of the contract with libtiff: TIFFGetField is variadic and writes
// through plain pointers, a float for each resolution and a uint16_t for the unit, with no check
// by the compiler. A file that doesn't open or a tag that is absent leaves the zeros, which fail
// the comparisons.
struct StoredTiff
{
    float x = 0, y = 0;
    uint16_t unit = 0;
};

StoredTiff storedTiff (const juce::File& file)
{
    StoredTiff stored;
    if (auto* tiff = TIFFOpen (file.getFullPathName().toRawUTF8(), "r"))
    {
        TIFFGetField (tiff, TIFFTAG_XRESOLUTION, &stored.x);
        TIFFGetField (tiff, TIFFTAG_YRESOLUTION, &stored.y);
        TIFFGetField (tiff, TIFFTAG_RESOLUTIONUNIT, &stored.unit);
        TIFFClose (tiff);
    }
    return stored;
}

struct DensityCase
{
    const char* what;
    // Must be unique in the table, because all inputs and outputs share one folder and the output
    // names are built from this one. Its suffix matters too: the TIFF inputs need theirs to reach
    // libtiff.
    const char* name; // the input's file name
    // Writes the input to the given file and returns false on failure. It is a function and not
    // ready data because the folder exists only once the test runs.
    std::function<bool (const juce::File&)> make;
    int dpiX, dpiY;   // what opening it gives, and what every output states
    // ImageMagick reads a density of 1 differently from what we write: it
    // ignores it (libjpeg's "none"). Our reader takes it as written.
    bool magickReadsJpegDensity = true;
};

bool writeBlock (const juce::File& file, const juce::MemoryBlock& block) { return file.replaceWithData (block.getData(), block.getSize()); }

std::vector<DensityCase> densityCases()
{
    // Each helper here returns a second lambda that runs later, after the helper's own parameters
    // are gone, so the inner one must capture by value.
    auto jfif = [] (int unit, int x, int y) { return [=] (const juce::File& f) { return writeBlock (f, jpegWithJfif (unit, x, y)); }; };
    auto exif = [] (int numerator, int unit)
    {
        return [=] (const juce::File& f)
        {
            // The JFIF density is fixed at 72 dpi, so the result shows which of the two was used:
            // 240 comes from the Exif segment, while 72 means that it was left aside.
            return writeBlock (f, withSegmentsAfterSoi (jpegWithJfif (1, 72, 72), { { 0xe1, makeExifPayload (false, 1, numerator, 1, unit) } }));
        };
    };
    // A photograph turned by its EXIF orientation, whose Exif segment repeats the JFIF density in its own unit.
    auto turned = [] (int jfifUnit, int density, int exifUnit)
    {
        return [=] (const juce::File& f)
        {
            // Orientation 6 swaps width and height. One density serves for both axes, so the
            // expected pair is the same whichever axis each number ends up on.
            return writeBlock (f, withSegmentsAfterSoi (jpegWithJfif (jfifUnit, density, density),
                                                        { { 0xe1, makeExifPayload (true, 6, density, 1, exifUnit) } }));
        };
    };
    auto phys = [] (uint32_t x, uint32_t y, int unit) { return [=] (const juce::File& f) { return writeBlock (f, pngWithPhys (x, y, unit)); }; };
    auto tiff = [] (float x, float y, int unit) { return [=] (const juce::File& f) { return writeTiffWithResolution (f, x, y, unit); }; };
    // The expected numbers follow from the unit: 118 * 2.54 = 299.72 gives 300, 37 * 2.54 = 93.98
    // gives 94, 28 * 2.54 = 71.12 gives 71, and 2834 * 0.0254 = 71.98 gives 72. Where the only
    // density has no absolute unit, 72 x 72 is expected. Rows with unequal axes would show a swap
    // of x and y.
    return {
        { "JFIF per inch", "a.jpg", jfif (1, 300, 300), 300, 300 },
        { "JFIF per centimetre: 118 px/cm", "b.jpg", jfif (2, 118, 118), 300, 300 },
        { "JFIF per centimetre: 37 px/cm", "c.jpg", jfif (2, 37, 37), 94, 94 },
        { "JFIF aspect ratio only", "d.jpg", jfif (0, 1, 1), 72, 72 },
        { "JFIF 1 x 300 dpi is a density, not none", "e.jpg", jfif (1, 1, 300), 1, 300, false },
        { "EXIF in inches", "f.jpg", exif (240, 2), 240, 240 },
        { "EXIF without a unit counts in inches", "g.jpg", exif (240, 0), 240, 240 },
        { "EXIF per centimetre: 37", "h.jpg", exif (37, 3), 94, 94 },
        { "EXIF with no absolute unit leaves the JFIF density", "i.jpg", exif (37, 1), 72, 72 },
        { "EXIF-turned, 72 dpi", "s.jpg", turned (1, 72, 2), 72, 72 },
        { "EXIF-turned, 118 px/cm", "t.jpg", turned (2, 118, 3), 300, 300 },
        { "EXIF-turned, 28 px/cm (a 72 dpi PNG converted by ImageMagick)", "u.jpg", turned (2, 28, 3), 71, 71 },
        { "pHYs 11811 px/m", "j.png", phys (11811, 11811, 1), 300, 300 },
        { "pHYs 2834 px/m (older writers)", "k.png", phys (2834, 2834, 1), 72, 72 },
        { "pHYs 3780 x 11811 px/m", "l.png", phys (3780, 11811, 1), 96, 300 },
        { "pHYs without a unit", "m.png", phys (300, 300, 0), 72, 72 },
        { "TIFF in inches", "n.tif", tiff (300.0f, 300.0f, RESUNIT_INCH), 300, 300 },
        { "TIFF 1 x 300 dpi", "o.tif", tiff (1.0f, 300.0f, RESUNIT_INCH), 1, 300, false },
        { "TIFF per centimetre", "p.tif", tiff (118.0f, 47.25f, RESUNIT_CENTIMETER), 300, 120 },
        { "TIFF with no absolute unit", "q.tif", tiff (300.0f, 300.0f, RESUNIT_NONE), 72, 72 },
        { "TIFF 299.9 dpi rounds to 300", "r.tif", tiff (299.9f, 72.4f, RESUNIT_INCH), 300, 72 },
    };
}
} // namespace

// Tests the arithmetic alone, without files. The loop over all whole values can succeed because a
// step of one pixel per metre is only 0.0254 dpi: storing a whole dpi moves it by at most 0.0127,
// far less than the half that would change the rounding.
TEST (ImageDensity, ConversionToWholeDotsPerInch)
{
    using imagemetadata::DensityUnit;
    struct Case { double value; DensityUnit unit; double dpi; };
    // Zero stands for "no density": it is expected for a missing unit, for zero, for a negative
    // value and for NaN. A real density is rounded and kept within 1 to 65535, the range of JFIF's
    // 16-bit field, so 0.2 becomes 1 and not 0, and 1.0e9 becomes 65535.
    const Case cases[] = {
        { 300, DensityUnit::perInch, 300 },       { 1, DensityUnit::perInch, 1 },
        { 118, DensityUnit::perCentimetre, 300 }, { 37, DensityUnit::perCentimetre, 94 },
        { 11811, DensityUnit::perMetre, 300 },    { 2835, DensityUnit::perMetre, 72 },
        { 2834, DensityUnit::perMetre, 72 },      { 3780, DensityUnit::perMetre, 96 },
        { 299.5, DensityUnit::perInch, 300 },     { 300, DensityUnit::none, 0 },
        { 0, DensityUnit::perInch, 0 },           { -5, DensityUnit::perInch, 0 },
        { std::nan (""), DensityUnit::perInch, 0 }, { 1.0e9, DensityUnit::perInch, 65535 },
        { 0.2, DensityUnit::perInch, 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (imagemetadata::dpiFromDensity (c.value, c.unit), c.dpi) << c.value;

    // Every whole dpi a PNG can be asked for comes back as itself.
    for (int dpi = 1; dpi <= 65535; ++dpi)
        ASSERT_EQ (imagemetadata::dpiFromDensity (imagemetadata::pngPixelsPerMetre (dpi), DensityUnit::perMetre), dpi) << dpi;
    // 72 / 0.0254 = 2834.65, which rounds up to 2835.
    EXPECT_EQ (imagemetadata::pngPixelsPerMetre (72), 2835u);
    // The value becomes a whole dpi before it is converted: 300 / 0.0254 = 11811.02, while 299.9
    // converted directly would give 11807.
    EXPECT_EQ (imagemetadata::pngPixelsPerMetre (299.9), 11811u);
    EXPECT_EQ (imagemetadata::wholeDpi (299.9), 300);
    // Unlike dpiFromDensity, which answers 0 for NaN, this one has to yield a usable density and
    // falls back to 72.
    EXPECT_EQ (imagemetadata::wholeDpi (std::nan ("")), 72);
}

// The table: each input, the resolution it opens with, and what each output
// format stores, reads back and ImageMagick reads.
TEST (ImageDensity, EveryInputGivesTheSameDpiInEveryOutput)
{
    testsupport::TempFolder folder;
    for (const auto& c : densityCases())
    {
        SCOPED_TRACE (c.what);
        const auto input = folder.file (c.name);
        ASSERT_TRUE (c.make (input));
        LoadedImageFile loaded;
        ASSERT_TRUE (loadImageFileWithMetadata (input.getFullPathName(), loaded).wasOk());
        // Exact comparison of floats is sound here, since whole numbers up to 65535 are held by a
        // float without rounding.
        EXPECT_EQ (loaded.metadata.resolutionX, (float) c.dpiX);
        EXPECT_EQ (loaded.metadata.resolutionY, (float) c.dpiY);

        for (const char* extension : { "png", "jpg", "tif" })
        {
            SCOPED_TRACE (extension);
            // Keeping the input's whole name, as in "out-a.jpg.png", gives each pair of input and
            // format its own file. The last suffix is the one that selects the output format.
            const auto output = folder.file (juce::String ("out-") + c.name + "." + extension);
            ASSERT_TRUE (writeImageFile (output, *loaded.image, loaded.metadata).wasOk());

            // What the file holds.
            if (juce::String (extension) == "jpg")
            {
                // No stored byte can equal -1, so the value can't pass for a unit. The call in the
                // next line fills it, which is why the unit is compared after the densities.
                int unit = -1;
                EXPECT_EQ (storedJfif (output, unit), std::make_pair (c.dpiX, c.dpiY));
                EXPECT_EQ (unit, 1);
                // A kept Exif segment states the same, in inches: readers that prefer it agree.
                ExifReader exif;
                exif.readJpegFile (output, ExifReader::readAnyFile);
                // An output may carry no Exif resolution at all; a zero is taken as that, and the
                // comparison is skipped.
                if (const auto& info = exif.getImageInfo(); info.xResolution != 0.0f)
                {
                    EXPECT_EQ (info.xResolution, (float) c.dpiX);
                    EXPECT_EQ (info.yResolution, (float) c.dpiY);
                    if (info.resolutionUnit != 0) // without the tag EXIF counts in inches
                    {
                        EXPECT_EQ (info.resolutionUnit, 2);
                    }
                }
            }
            else if (juce::String (extension) == "png")
            {
                // Computed here from the inch, not with pngPixelsPerMetre, so that a mistake in
                // that function would show. The whole dpi is what gets converted: the input with
                // 37 px/cm opens as 94 dpi and is stored as 3701 pixels per metre, not 3700.
                EXPECT_EQ (storedPhys (output), std::make_pair ((uint32_t) std::lround (c.dpiX / 0.0254),
                                                                (uint32_t) std::lround (c.dpiY / 0.0254)));
            }
            else
            {
                const auto stored = storedTiff (output);
                EXPECT_EQ (stored.x, (float) c.dpiX);
                EXPECT_EQ (stored.y, (float) c.dpiY);
                EXPECT_EQ (stored.unit, RESUNIT_INCH);
            }

            // Our reader and ImageMagick's agree with it.
            LoadedImageFile again;
            ASSERT_TRUE (loadImageFileWithMetadata (output.getFullPathName(), again).wasOk());
            EXPECT_EQ (again.metadata.resolutionX, (float) c.dpiX);
            EXPECT_EQ (again.metadata.resolutionY, (float) c.dpiY);
            if (juce::String (extension) != "jpg" || c.magickReadsJpegDensity)
            {
                // The two rows with 1 x 300 dpi skip this for JPEG only. Their PNG and TIFF
                // outputs are still compared.
                EXPECT_EQ (identifiedDpi (output), std::make_pair (c.dpiX, c.dpiY));
            }
            // A PNG can only say pixels per metre; the others say whole dots per inch.
            if (juce::String (extension) != "png" && c.magickReadsJpegDensity)
            {
                // The flag spares the TIFF outputs of those two rows as well, although their
                // numbers were compared just above.
                EXPECT_EQ (identify (output, "%U"), "PixelsPerInch") << identify (output, "%x %y %U");
            }
        }
    }
}

TEST (ImageDensity, JpegDensityRoundTripsThroughTheJpegWriterAndReader)
{
    testsupport::TempFolder folder;
    struct Case { float x, y; int storedX, storedY; };
    // Starts from metadata set by hand, so no input format has a part in it. Unequal pairs in both
    // orders reveal swapped axes, 65535 fills the 16-bit field, and the fractions show the
    // rounding: 299.5 goes up to 300 and 96.4 down to 96.
    const Case cases[] = { { 1, 300, 1, 300 }, { 300, 1, 300, 1 }, { 1, 1, 1, 1 }, { 72, 72, 72, 72 },
                           { 299.9f, 299.5f, 300, 300 }, { 65535, 2, 65535, 2 }, { 96.4f, 600, 96, 600 } };
    for (const auto& c : cases)
    {
        ImageFileMetadata metadata;
        metadata.resolutionX = c.x;
        metadata.resolutionY = c.y;
        const auto file = folder.file ("round.jpg");
        ASSERT_TRUE (writeImageFile (file, *makePhoto (5, 3), metadata).wasOk());
        int unit = -1;
        EXPECT_EQ (storedJfif (file, unit), std::make_pair (c.storedX, c.storedY)) << c.x << " x " << c.y;
        EXPECT_EQ (unit, 1);
        LoadedImageFile loaded;
        ASSERT_TRUE (loadImageFileWithMetadata (file.getFullPathName(), loaded).wasOk());
        EXPECT_EQ (loaded.metadata.resolutionX, (float) c.storedX) << c.x;
        EXPECT_EQ (loaded.metadata.resolutionY, (float) c.storedY) << c.y;
        if (c.storedX != 1 && c.storedY != 1) // ImageMagick takes a JFIF density of 1 for none
        {
            EXPECT_EQ (identifiedDpi (file), std::make_pair (c.storedX, c.storedY));
        }
    }
}

//==============================================================================
// Opaque pictures are written without alpha; others keep it, declared.
TEST (ImageOpacity, OpaquePicturesHaveNoAlphaChannelAndTransparentOnesADeclaredOne)
{
    testsupport::TempFolder folder;
    auto opaque = makePhoto (9, 7);
    auto seeThrough = makePhoto (9, 7);
    // Alpha is the low byte, so the mask keeps the three colours and only the opacity drops to
    // 128. This single pixel must be enough to make the writers keep the alpha channel.
    seeThrough->setPixel ((seeThrough->getPixel (4, 3) & 0xffffff00u) | 0x80u, 4, 3);

    // The image pointer doesn't own anything; the two references above keep the pictures alive
    // while the cases are used.
    struct Case { const char* name; SxImageRgbaBytes* image; const char* identified; };
    const Case cases[] = {
        { "opaque.png", opaque.get(), "srgb true" },
        { "opaque.tif", opaque.get(), "srgb true" },
        { "alpha.png", seeThrough.get(), "srgba false" },
        { "alpha.tif", seeThrough.get(), "srgba false" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.file (c.name);
        ASSERT_TRUE (writeImageFile (file, *c.image, {}).wasOk());
        // Exactly this, with no warning beside it (a TIFF alpha without ExtraSamples gets one).
        EXPECT_EQ (identify (file, "%[channels] %[opaque]"), c.identified);

        LoadedImageFile loaded;
        ASSERT_TRUE (loadImageFileWithMetadata (file.getFullPathName(), loaded).wasOk());
        // PNG and TIFF are both compared exactly, with no tolerance for loss. The translucent
        // pixel must come back with its colours unchanged as well.
        for (int y = 0; y < c.image->height; ++y)
            for (int x = 0; x < c.image->width; ++x)
                ASSERT_EQ (loaded.image->getPixel (x, y), c.image->getPixel (x, y)) << x << "," << y;
    }

    // The ASSERT inside leaves only the lambda, not the test. The lambda must return void for it
    // to compile.
    const auto tiffFields = [] (const juce::File& file, uint16_t& samples, uint16_t& extraType)
    {
        auto* tiff = TIFFOpen (file.getFullPathName().toRawUTF8(), "r");
        ASSERT_NE (tiff, nullptr);
        uint16_t count = 0;
        uint16_t* types = nullptr;
        TIFFGetField (tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
        // 0xffff marks a file without exactly one extra sample. The types array belongs to
        // libtiff, so its entry is copied out before the file is closed.
        extraType = TIFFGetField (tiff, TIFFTAG_EXTRASAMPLES, &count, &types) != 0 && count == 1 ? types[0] : 0xffff;
        TIFFClose (tiff);
    };
    uint16_t samples = 0, extraType = 0;
    tiffFields (folder.file ("opaque.tif"), samples, extraType);
    EXPECT_EQ (samples, 3);
    EXPECT_EQ (extraType, 0xffff);
    tiffFields (folder.file ("alpha.tif"), samples, extraType);
    EXPECT_EQ (samples, 4);
    // Unassociated means that the colours are stored as they are, not multiplied by the alpha.
    EXPECT_EQ (extraType, EXTRASAMPLE_UNASSALPHA);
}
