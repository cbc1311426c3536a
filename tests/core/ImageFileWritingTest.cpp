/*
 * Saves small computed pictures as PNG, JPEG and TIFF in a temporary folder and loads them back,
 * checking pixels, resolution, orientation and what is left on disk after a failure. The
 * parameterised suite runs the same checks for the three types, while the plain tests look at
 * details of one format, partly by reading the raw bytes or going through libtiff directly. Most
 * inputs come from makeImage, whose pixels can be recomputed, or from JPEGs whose segments are put
 * together by hand with the formattest helpers. Tests that reuse one LoadedImageFile for several
 * loads also check that a later load replaces the earlier values.
 */
#include "ImageFormatTestSupport.h"

#include "core/ImageFileLoading.h"
#include "core/ImageFileWriting.h"
#include "core/imageformats/ImageMetadata.h"
#include "core/imageformats/JpegImageFormat.h"
#include "core/imageformats/TiffFileReader.h"
#include "../support/FileSizeLimit.h"
#include "../support/TestSupport.h"

#include <gtest/gtest.h>

#include <tiffio.h>

using namespace formattest;

namespace
{
// Alpha sits in the lowest byte, then red, green and blue, so red is read back with a shift of 8
// and blue with a shift of 24. The pixel checks below rely on this order.
juce::uint32 sxPixel (int a, int r, int g, int b) { return (juce::uint32) (a | r << 8 | g << 16 | b << 24); }

/** Every pixel differs, alpha included (from 0 up), so any mix-up of rows, columns or bytes shows. */
SxRef<SxImageRgbaBytes> makeImage (int width, int height, bool opaque)
{
    // Red and blue follow x and green follows y. The values stay inside their bytes up to x = 26
    // and y = 17, which covers the pictures whose pixels are compared; the largest of those is 16
    // by 16.
    auto image = makeSxRef<SxImageRgbaBytes> (width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->setPixel (sxPixel (opaque ? 255 : (x * 37 + y * 11) % 256, 20 + 9 * x, 30 + 13 * y, 200 - 5 * x), x, y);
    return image;
}

// Returns the largest difference found in a single channel, so one bad byte is not averaged away.
// The loops run over the size of a and read b at the same places, so b must be at least as large
// as a.
int maxDifference (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    int worst = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int shift = 0; shift < 32; shift += 8)
                worst = juce::jmax (worst, std::abs ((int) ((a.getPixel (x, y) >> shift) & 0xff) - (int) ((b.getPixel (x, y) >> shift) & 0xff)));
    return worst;
}

juce::MemoryBlock read (const juce::File& file)
{
    juce::MemoryBlock block;
    // The result of the load is not checked: a file that cannot be read gives an empty block, and
    // the caller's own checks on size or content have to catch that.
    file.loadFileAsData (block);
    return block;
}

// A failed assertion in here ends only this helper. The calling test is marked as failed but
// carries on with whatever the file then holds.
void write (const juce::File& file, const juce::MemoryBlock& block)
{
    ASSERT_TRUE (file.replaceWithData (block.getData(), block.getSize()));
}

// Only the two resolutions are set; the other members keep the values a new ImageFileMetadata has.
ImageFileMetadata metadataWithDpi (float x, float y)
{
    ImageFileMetadata m;
    m.resolutionX = x;
    m.resolutionY = y;
    return m;
}

/** A small JPEG from the framework path, with a JFIF density. */
juce::MemoryBlock makeJpeg (int width, int height, int density)
{
    // The density travels as image properties, which the encoder turns into the JFIF header. Tests
    // that need no JFIF segment cut it out again afterwards with withoutSegments.
    JpegImageFormat jpeg;
    jpeg.setQuality (1.0f);
    auto image = makeGradient (width, height);
    image.getProperties()->set (imagemetadata::resX, density);
    image.getProperties()->set (imagemetadata::resY, density);
    return encode (jpeg, image);
}
} // namespace

//==============================================================================
// The same four checks for each type written from our own rows: round trip with
// the resolution, unwritable target, unreadable source, somebody else's data.
struct FileTypeCase
{
    const char* name;
    const char* extension;
    // False makes the round trip use an opaque source, since a format without alpha could not give
    // the other values back.
    bool keepsAlpha;
    // Largest difference allowed in any one channel; 0 demands identical bytes.
    int tolerance;
    // PNG stores whole pixels per metre, so 150 dpi (5905.5 per metre) becomes 5906 and reads back
    // as about 150.012. That is why PNG gets 0.02 while the other two types must match exactly.
    float dpiTolerance;
};

class ImageFileFormatsOnDisk : public ::testing::TestWithParam<FileTypeCase> {};

TEST_P (ImageFileFormatsOnDisk, RoundTripsPixelsAndResolution)
{
    testsupport::TempFolder folder;
    const auto& c = GetParam();
    auto file = folder.file (juce::String ("picture.") + c.extension);
    // Width and height differ, and so do the two resolutions below, so swapped axes cannot pass
    // unnoticed. With alpha kept, the pixel at (0, 0) has alpha 0 and its colour must still
    // survive.
    auto source = makeImage (7, 5, ! c.keepsAlpha);
    ASSERT_TRUE (writeImageFile (file, *source, metadataWithDpi (300.0f, 150.0f)).wasOk());

    LoadedImageFile loaded;
    ASSERT_TRUE (loadImageFileWithMetadata (file.getFullPathName(), loaded).wasOk());
    // The size is asserted before the pixels are compared, because maxDifference reads the loaded
    // picture at the source's coordinates.
    ASSERT_EQ (loaded.image->width, 7);
    ASSERT_EQ (loaded.image->height, 5);
    EXPECT_LE (maxDifference (*source, *loaded.image), c.tolerance);
    EXPECT_NEAR (loaded.metadata.resolutionX, 300.0f, c.dpiTolerance);
    EXPECT_NEAR (loaded.metadata.resolutionY, 150.0f, c.dpiTolerance);
    // Nothing is left beside the file.
    EXPECT_EQ (folder.path().getNumberOfChildFiles (juce::File::findFilesAndDirectories + juce::File::ignoreHiddenFiles, "*"), 1);
    // The count above skips hidden files and this one includes them, so a leftover temporary file
    // with a hidden name is caught as well.
    EXPECT_EQ (folder.path().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_P (ImageFileFormatsOnDisk, UnwritableTargetIsReportedAndTheOldFileKept)
{
    testsupport::TempFolder folder;
    const auto& c = GetParam();
    auto image = makeImage (4, 4, true);
    // The parent folder does not exist. The writer has to report that and must not create the
    // folder on its own, which the check on exists() shows.
    auto missingFolder = folder.file ("no such folder").getChildFile (juce::String ("out.") + c.extension);
    EXPECT_TRUE (writeImageFile (missingFolder, *image, {}).failed());
    EXPECT_FALSE (missingFolder.exists());

    // A picture without pixels is refused before the old file is touched.
    auto existing = folder.file (juce::String ("old.") + c.extension);
    // The old contents are plain text, so the comparison after the refused write shows at once
    // whether the file was emptied, replaced or partly overwritten.
    ASSERT_TRUE (existing.replaceWithText ("old contents"));
    EXPECT_TRUE (writeImageFile (existing, SxImageRgbaBytes(), {}).failed());
    EXPECT_EQ (existing.loadFileAsString(), "old contents");
}

TEST_P (ImageFileFormatsOnDisk, ADiskThatFillsDuringTheWriteIsAnErrorAndKeepsTheOldFile)
{
    // The encoder's last bytes sit in a stream buffer until the file is closed: a
    // disk that is full by then must not pass for a finished picture.
    testsupport::TempFolder folder;
    const auto& c = GetParam();
    auto image = makeImage (64, 48, false);
    auto probe = folder.file (juce::String ("probe.") + c.extension);
    ASSERT_TRUE (writeImageFile (probe, *image, {}).wasOk());
    // The probe gets the same picture and metadata as the later writes, so its size tells how much
    // room a complete file needs.
    const auto wholeSize = (rlim_t) probe.getSize();
    auto existing = folder.file (juce::String ("old.") + c.extension);
    ASSERT_TRUE (existing.replaceWithText ("old contents"));
    // Half the size makes the write fail in the middle of the data. One byte less than the whole
    // size lets everything but the last byte through, which is the case that can surface as late
    // as the close.
    for (const auto room : { wholeSize / 2, wholeSize - 1 })
    {
        juce::Result written = juce::Result::ok();
        {
            // The limit is held only for the write itself. It ends with this block, before the
            // checks run and before anything else has to be written.
            ScopedFileSizeLimit limit (room);
            written = writeImageFile (existing, *image, {});
        }
        EXPECT_TRUE (written.failed()) << "room for " << room << " of " << wholeSize << " bytes";
        EXPECT_EQ (existing.loadFileAsString(), "old contents");
    }
    // The two files are the probe and the old one. Hidden files are counted too, as no flag
    // excludes them.
    EXPECT_EQ (folder.path().getNumberOfChildFiles (juce::File::findFiles, "*"), 2) << "no temporary file is left";
}

TEST_P (ImageFileFormatsOnDisk, CutOffSourceIsAnErrorAndLeavesTheResultAlone)
{
    testsupport::TempFolder folder;
    const auto& c = GetParam();
    auto file = folder.file (juce::String ("cut.") + c.extension);
    ASSERT_TRUE (writeImageFile (file, *makeImage (40, 30, false), {}).wasOk());
    const auto whole = read (file);
    // The cuts fall inside the signature, shortly after the start, in the middle and just before
    // the end. Eight bytes short, a PNG has lost the type and checksum of its closing chunk and a
    // JPEG its end marker and a little more.
    for (auto keep : { size_t (3), size_t (40), whole.getSize() / 2, whole.getSize() - 8 })
    {
        write (file, juce::MemoryBlock (whole.getData(), keep));
        LoadedImageFile loaded;
        // 42 is no Exif orientation, as those run from 1 to 8, so it can only still be there if
        // the failed load left the caller's struct alone. The image starts out null and must stay
        // null for the same reason.
        loaded.exifOrientation = 42;
        EXPECT_TRUE (loadImageFileWithMetadata (file.getFullPathName(), loaded).failed()) << "kept " << keep;
        EXPECT_FALSE (loaded.image);
        EXPECT_EQ (loaded.exifOrientation, 42);
    }
}

// Covers two different failures: a file whose extension promises a picture but whose bytes are
// text, and a path where no file exists.
TEST_P (ImageFileFormatsOnDisk, OtherDataIsAnError)
{
    testsupport::TempFolder folder;
    auto file = folder.file (juce::String ("text.") + GetParam().extension);
    ASSERT_TRUE (file.replaceWithText ("hello, this is not a picture at all"));
    LoadedImageFile loaded;
    EXPECT_TRUE (loadImageFileWithMetadata (file.getFullPathName(), loaded).failed());
    EXPECT_TRUE (loadImageFileWithMetadata (folder.file (juce::String ("missing.") + GetParam().extension).getFullPathName(), loaded).failed());
}

// The rows hold name, extension, keepsAlpha, tolerance and dpiTolerance in that order. The name
// becomes the suffix of the test names, so it must be unique and made of letters and digits. JPEG
// is lossy, hence its 12 steps per channel.
INSTANTIATE_TEST_SUITE_P (Writers, ImageFileFormatsOnDisk, ::testing::Values (
    FileTypeCase { "PNG", "png", true, 0, 0.02f },
    FileTypeCase { "JPEG", "jpg", false, 12, 0.0f },
    FileTypeCase { "TIFF", "tif", true, 0, 0.0f }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST (ImageFileWriting, TypeFollowsTheEndOfTheNameInPngTiffJpegOrder)
{
    // Case does not matter and no dot is needed: "/a/xpng" counts as PNG because only the end of
    // the name is compared. "jpe" is no type for writing, although a file with that ending can be
    // loaded, as a later test shows.
    const std::pair<const char*, ImageFileType> cases[] = {
        { "/a/b.png", ImageFileType::png },   { "/a/b.PNG", ImageFileType::png },
        { "/a/b.tiff", ImageFileType::tiff }, { "/a/b.Tif", ImageFileType::tiff },
        { "/a/b.jpg", ImageFileType::jpeg },  { "/a/b.JPEG", ImageFileType::jpeg },
        { "/a/xpng", ImageFileType::png },    { "/a/b.bmp", ImageFileType::none },
        { "/a/b", ImageFileType::none },      { "/a/b.jpe", ImageFileType::none },
    };
    for (const auto& [path, type] : cases)
        EXPECT_EQ (imageFileTypeForPath (path), type) << path;
}

TEST (ImageFileWriting, UnknownTypeWritesNothing)
{
    testsupport::TempFolder folder;
    auto file = folder.file ("picture.bmp");
    // The type is taken from the name, so "bmp" is refused, and no empty file may be left behind
    // by the attempt.
    EXPECT_TRUE (writeImageFile (file, *makeImage (3, 3, true), {}).failed());
    EXPECT_FALSE (file.exists());
}

TEST (ImageFileWriting, ReplacesAnExistingFile)
{
    testsupport::TempFolder folder;
    auto file = folder.file ("picture.png");
    ASSERT_TRUE (file.replaceWithText ("old contents"));
    ASSERT_TRUE (writeImageFile (file, *makeImage (3, 2, false), {}).wasOk());
    LoadedImageFile loaded;
    ASSERT_TRUE (loadImageFileWithMetadata (file.getFullPathName(), loaded).wasOk());
    // The loaded width proves that the text was replaced by a readable picture; a file that still
    // held the text would already have failed to load.
    EXPECT_EQ (loaded.image->width, 3);
}

TEST (ImageFileWriting, TiffWithAlphaHasFourSamplesDeclaredUnassociatedAndItsUnitInInches)
{
    testsupport::TempFolder folder;
    auto file = folder.file ("tags.tiff");
    auto source = makeImage (6, 3, false);
    ASSERT_TRUE (writeImageFile (file, *source, metadataWithDpi (240.0f, 96.0f)).wasOk());

    // libtiff reads the tags here instead of our own loader, so a mistake made the same way in
    // writer and loader cannot cancel out.
    TIFF* tiff = TIFFOpen (file.getFullPathName().toRawUTF8(), "r");
    ASSERT_NE (tiff, nullptr);
    uint32_t width = 0, height = 0;
    uint16_t planar = 0, photometric = 0, bits = 0, compression = 0, samples = 0, unit = 0, extraCount = 0;
    // libtiff points this at an array owned by the open handle, so it is used before TIFFClose and
    // not freed here. It stays null if the tag is missing, which is why that lookup and the count
    // are asserted before extra[0] is read.
    uint16_t* extra = nullptr;
    float xRes = 0, yRes = 0;
    EXPECT_TRUE (TIFFGetField (tiff, TIFFTAG_IMAGEWIDTH, &width));
    EXPECT_TRUE (TIFFGetField (tiff, TIFFTAG_IMAGELENGTH, &height));
    EXPECT_TRUE (TIFFGetField (tiff, TIFFTAG_PLANARCONFIG, &planar));
    EXPECT_TRUE (TIFFGetField (tiff, TIFFTAG_PHOTOMETRIC, &photometric));
    EXPECT_TRUE (TIFFGetField (tiff, TIFFTAG_BITSPERSAMPLE, &bits));
    EXPECT_TRUE (TIFFGetField (tiff, TIFFTAG_COMPRESSION, &compression));
    EXPECT_TRUE (TIFFGetField (tiff, TIFFTAG_SAMPLESPERPIXEL, &samples));
    EXPECT_TRUE (TIFFGetField (tiff, TIFFTAG_XRESOLUTION, &xRes));
    EXPECT_TRUE (TIFFGetField (tiff, TIFFTAG_YRESOLUTION, &yRes));
    ASSERT_TRUE (TIFFGetField (tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra));
    ASSERT_EQ (extraCount, 1);
    EXPECT_EQ (extra[0], EXTRASAMPLE_UNASSALPHA);
    EXPECT_TRUE (TIFFGetField (tiff, TIFFTAG_RESOLUTIONUNIT, &unit));
    EXPECT_EQ (unit, RESUNIT_INCH);
    EXPECT_EQ (width, 6u);
    EXPECT_EQ (height, 3u);
    EXPECT_EQ (planar, PLANARCONFIG_CONTIG);
    EXPECT_EQ (photometric, PHOTOMETRIC_RGB);
    EXPECT_EQ (bits, 8);
    EXPECT_EQ (compression, COMPRESSION_NONE);
    EXPECT_EQ (samples, 4);
    // 240 and 96 differ so that exchanged axes show, and the unit checked above is what makes them
    // dots per inch.
    EXPECT_FLOAT_EQ (xRes, 240.0f);
    EXPECT_FLOAT_EQ (yRes, 96.0f);

    // Scanline y holds row y as red, green, blue and straight alpha.
    std::vector<uint8_t> row ((size_t) TIFFScanlineSize (tiff));
    // TIFFReadScanline fills a whole scanline whatever the size of the buffer, so the size is
    // settled first: 6 pixels of 4 samples make 24 bytes.
    ASSERT_EQ (row.size(), 6u * 4u);
    ASSERT_EQ (TIFFReadScanline (tiff, row.data(), 2, 0), 1);
    for (int x = 0; x < 6; ++x)
    {
        // Row 2 is the last of the three, so rows written upside down or repeated show up. For x =
        // 1 the source has alpha 59, red 29, green 56 and blue 195, which must appear in the file
        // as 29, 56, 195, 59.
        const auto p = source->getPixel (x, 2);
        EXPECT_EQ (row[(size_t) x * 4 + 0], (p >> 8) & 0xff);
        EXPECT_EQ (row[(size_t) x * 4 + 1], (p >> 16) & 0xff);
        EXPECT_EQ (row[(size_t) x * 4 + 2], p >> 24);
        EXPECT_EQ (row[(size_t) x * 4 + 3], p & 0xff);
    }
    TIFFClose (tiff);
}

TEST (ImageFileWriting, PngIsRgbWhenEveryPixelIsOpaqueAndRgbaOtherwise)
{
    testsupport::TempFolder folder;
    for (bool opaque : { true, false })
    {
        // Both passes use the same name, so the second one also replaces the file of the first.
        auto file = folder.file ("type.png");
        auto source = makeImage (5, 4, opaque);
        ASSERT_TRUE (writeImageFile (file, *source, {}).wasOk());
        const auto bytes = read (file);
        constexpr size_t colourTypeOffset = 25; // signature 8, chunk header 8, width, height, bit depth
        ASSERT_GT (bytes.getSize(), colourTypeOffset);
        // In the PNG header, colour type 2 is RGB and 6 is RGB with alpha. The offset is 8 for the
        // signature, 8 for chunk length and type, 4 each for width and height and 1 for the bit
        // depth.
        EXPECT_EQ (static_cast<const uint8_t*> (bytes.getData())[colourTypeOffset], opaque ? 2 : 6);
        LoadedImageFile loaded;
        ASSERT_TRUE (loadImageFileWithMetadata (file.getFullPathName(), loaded).wasOk());
        // Dropping the alpha channel must lose nothing: the opaque picture has to come back with
        // alpha 255 in each pixel.
        EXPECT_EQ (maxDifference (*source, *loaded.image), 0);
    }
}

TEST (ImageFileLoadingWithMetadata, TiffResolutionTagsOrTheDefault)
{
    testsupport::TempFolder folder;
    // Without the tags: 72 on both axes.
    auto plain = folder.file ("plain.tif");
    // writeTiff sets no resolution tags, so the values expected below can only be the loader's
    // default.
    ASSERT_TRUE (formattest::writeTiff (plain, 2, 1, 3, { 1, 2, 3, 4, 5, 6 }));
    LoadedImageFile loaded;
    ASSERT_TRUE (loadImageFileWithMetadata (plain.getFullPathName(), loaded).wasOk());
    EXPECT_EQ (loaded.metadata.resolutionX, 72.0f);
    EXPECT_EQ (loaded.metadata.resolutionY, 72.0f);

    // In centimetres: converted to whole dots per inch; one axis alone replaces only its own.
    auto centimetres = folder.file ("cm.tiff");
    {
        TIFF* tiff = TIFFOpen (centimetres.getFullPathName().toRawUTF8(), "w");
        ASSERT_NE (tiff, nullptr);
        TIFFSetField (tiff, TIFFTAG_IMAGEWIDTH, 1);
        TIFFSetField (tiff, TIFFTAG_IMAGELENGTH, 1);
        TIFFSetField (tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField (tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField (tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField (tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        // 118 dots per centimetre are 299.72 per inch, which rounds to the 300 expected below. The
        // vertical tag is left out on purpose, so that axis must stay at 72.
        TIFFSetField (tiff, TIFFTAG_XRESOLUTION, 118.0);
        TIFFSetField (tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER);
        uint8_t pixel[3] = { 9, 8, 7 };
        ASSERT_EQ (TIFFWriteScanline (tiff, pixel, 0, 0), 1);
        // libtiff writes the directory with the tags when the file is closed, so the close has to
        // come before the load.
        TIFFClose (tiff);
    }
    ASSERT_TRUE (loadImageFileWithMetadata (centimetres.getFullPathName(), loaded).wasOk());
    EXPECT_EQ (loaded.metadata.resolutionX, 300.0f);
    EXPECT_EQ (loaded.metadata.resolutionY, 72.0f);
}

TEST (ImageFileLoadingWithMetadata, TiffAlphaRoundTripsExactlyAndTaggedAlphaStaysStraight)
{
    testsupport::TempFolder folder;
    // Our own files: straight alpha, declared unassociated, comes back byte for byte.
    auto ours = folder.file ("ours.tif");
    auto source = makeImage (16, 16, false);
    ASSERT_TRUE (writeImageFile (ours, *source, {}).wasOk());
    auto back = readTiffFile (ours, ReadLimits::forFile (FileKind::photograph));
    ASSERT_TRUE (back);
    // The source includes pixels with low alpha and one with alpha 0. Multiplying by alpha and
    // dividing again would change their colours, so a difference of 0 rules that detour out.
    EXPECT_EQ (maxDifference (*source, *back), 0);

    // A file that says its alpha is unassociated still reads straight.
    auto tagged = folder.file ("tagged.tif");
    ASSERT_TRUE (formattest::writeTiff (tagged, 1, 1, 4, { 200, 100, 50, 128 }));
    auto image = readTiffFile (tagged, ReadLimits::forFile (FileKind::photograph));
    ASSERT_TRUE (image);
    // Multiplied by alpha, red 200 would come out near 100; divided by it, it would be clamped to
    // 255. Only a straight read stays at 200.
    EXPECT_NEAR ((int) ((image->getPixel (0, 0) >> 8) & 0xff), 200, 1);
}

TEST (ImageFileLoadingWithMetadata, JpegDensityComesFromExifThenJfifThenTheDefault)
{
    testsupport::TempFolder folder;
    auto file = folder.file ("photo.jpg");
    const auto jfif200 = makeJpeg (8, 8, 200);
    LoadedImageFile loaded;

    struct Case { const char* what; juce::MemoryBlock bytes; float expected; };
    // The order matters because one struct is reused: the case with no resolution comes right
    // after the one that gives 300, so a value carried over would show. In the third case 600 / 2
    // makes 300, which differs from both the JFIF 200 and the default 72.
    const Case cases[] = {
        { "JFIF only", jfif200, 200.0f },
        { "EXIF without resolution keeps JFIF", withSegmentsAfterSoi (jfif200, { { 0xe1, makeExifPayload (false, 1) } }), 200.0f },
        { "EXIF resolution wins", withSegmentsAfterSoi (jfif200, { { 0xe1, makeExifPayload (true, 1, 600, 2) } }), 300.0f },
        { "neither", withoutSegments (jfif200, 0xe0), 72.0f },
    };
    for (const auto& c : cases)
    {
        write (file, c.bytes);
        ASSERT_TRUE (loadImageFileWithMetadata (file.getFullPathName(), loaded).wasOk()) << c.what;
        EXPECT_EQ (loaded.metadata.resolutionX, c.expected) << c.what;
        EXPECT_EQ (loaded.metadata.resolutionY, c.expected) << c.what;
    }
    // An earlier file's value never carries over: the last case read none and got 72.
}

TEST (ImageFileLoadingWithMetadata, JpegOrientationSixTurnsAndTheSavedCopySaysOne)
{
    testsupport::TempFolder folder;
    const std::vector<uint8_t> comment { 'k', 'e', 'p', 't', ' ', 'a', 's', ' ', 'i', 's' };
    // Only the first segment of the profile is needed, as the test asks merely that its bytes come
    // through unchanged.
    const auto iccLike = iccSegments (makeIccProfile ("RGB ")).front().data;
    const auto exif = makeExifPayload (true, 6, 300, 1);
    auto source = folder.file ("turned.JPEG");
    write (source, withSegmentsAfterSoi (makeJpeg (12, 8, 72), { { 0xe1, exif }, { 0xe2, iccLike }, { 0xfe, comment } }));

    LoadedImageFile loaded;
    ASSERT_TRUE (loadImageFileWithMetadata (source.getFullPathName(), loaded).wasOk());
    EXPECT_EQ (loaded.exifOrientation, 6);
    // Orientation 6 asks for a quarter turn clockwise, so the 12 by 8 picture is loaded as 8 by
    // 12.
    EXPECT_EQ (loaded.image->width, 8);
    EXPECT_EQ (loaded.image->height, 12);
    EXPECT_EQ (loaded.metadata.resolutionX, 300.0f);

    // The same pixels as the plain decode turned clockwise: (x, y) goes to (h - 1 - y, x).
    auto plain = JpegImageFormat::decodeToRgbaBytes (read (source).getData(), read (source).getSize());
    ASSERT_TRUE (plain);
    for (int y = 0; y < plain->height; ++y)
        for (int x = 0; x < plain->width; ++x)
            ASSERT_EQ (loaded.image->getPixel (plain->height - 1 - y, x), plain->getPixel (x, y));

    auto saved = folder.file ("saved.jpg");
    ASSERT_TRUE (writeImageFile (saved, *loaded.image, loaded.metadata).wasOk());
    auto segments = listSegments (read (saved));
    std::vector<Segment> kept;
    // The range starts after 0xe0 because the JFIF segment belongs to the encoder and is not one
    // of those carried over. 0xfe is the comment.
    for (auto& s : segments)
        if ((s.marker > 0xe0 && s.marker <= 0xef) || s.marker == 0xfe)
            kept.push_back (s);
    ASSERT_EQ (kept.size(), 3u);
    EXPECT_EQ (kept[0].marker, 0xe1);
    EXPECT_EQ (kept[1].data, iccLike);
    EXPECT_EQ (kept[2].data, comment);

    // The Exif segment differs from the source only in the orientation value.
    ASSERT_EQ (kept[0].data.size(), exif.size());
    std::vector<size_t> changed;
    for (size_t i = 0; i < exif.size(); ++i)
        if (kept[0].data[i] != exif[i])
            changed.push_back (i);
    // The payload is big-endian and the orientation is a 16-bit value, so going from 6 to 1
    // changes only its low byte. It has to become 1 because the saved pixels are already turned;
    // with 6 kept, a viewer would turn them a second time.
    ASSERT_EQ (changed.size(), 1u);
    EXPECT_EQ (kept[0].data[changed[0]], 1);
    EXPECT_EQ (exif[changed[0]], 6);

    // Opened again, it stays as saved.
    LoadedImageFile again;
    ASSERT_TRUE (loadImageFileWithMetadata (saved.getFullPathName(), again).wasOk());
    EXPECT_EQ (again.exifOrientation, 1);
    // Still 8 wide: loading the saved copy must not turn it again.
    EXPECT_EQ (again.image->width, 8);
    EXPECT_EQ (again.metadata.resolutionX, 300.0f);
}

TEST (ImageFileLoadingWithMetadata, JpegDataTakesTheExifPathWhateverItsNameAndPathsMustBeFull)
{
    testsupport::TempFolder folder;
    const auto bytes = withSegmentsAfterSoi (makeJpeg (6, 4, 72), { { 0xe1, makeExifPayload (false, 6) } });
    LoadedImageFile loaded;
    // The bytes are a JPEG under each of these names, even "d.png", and must be turned: 6 by 4
    // becomes 4 wide. So the loader has to go by content, not by extension.
    for (const char* name : { "a.jpg", "b.jpe", "c.JPEG", "d.png" })
    {
        auto file = folder.file (name);
        write (file, bytes);
        ASSERT_TRUE (loadImageFileWithMetadata (file.getFullPathName(), loaded).wasOk()) << name;
        EXPECT_EQ (loaded.image->width, 4) << name;
        EXPECT_EQ (loaded.exifOrientation, 6) << name;
    }
    // A file called "a.jpg" was written to the temporary folder, but a bare name is refused, as is
    // an empty path.
    EXPECT_TRUE (loadImageFileWithMetadata ("a.jpg", loaded).failed());
    EXPECT_TRUE (loadImageFileWithMetadata ("", loaded).failed());
}

TEST (ImageFileLoadingWithMetadata, PngKeepsStraightAlphaAndItsProperties)
{
    testsupport::TempFolder folder;
    auto file = folder.file ("alpha.png");
    auto source = makeImage (5, 4, false);
    ASSERT_TRUE (writeImageFile (file, *source, metadataWithDpi (72.0f, 72.0f)).wasOk());
    LoadedImageFile loaded;
    ASSERT_TRUE (loadImageFileWithMetadata (file.getFullPathName(), loaded).wasOk());
    EXPECT_EQ (maxDifference (*source, *loaded.image), 0);
    EXPECT_TRUE ((bool) loaded.metadata.properties[imagemetadata::originalImageHadAlpha]);
    // 72 dpi is 2834.6 pixels per metre; stored as 2835 it reads back as about 72.009, hence the
    // tolerance.
    EXPECT_NEAR ((double) loaded.metadata.properties[imagemetadata::resX], 72.0, 0.02);

    // An opaque PNG decodes with alpha 255 everywhere, like the framework path.
    auto opaque = folder.file ("opaque.png");
    ASSERT_TRUE (testsupport::writePng (makeGradient (3, 3), opaque));
    ASSERT_TRUE (loadImageFileWithMetadata (opaque.getFullPathName(), loaded).wasOk());
    EXPECT_EQ (loaded.image->getPixel (1, 1) & 0xff, 255u);
    // The expected value comes from converting the same gradient directly, without a file in
    // between.
    EXPECT_EQ (loaded.image->getPixel (1, 1), SxImageRgbaBytes (makeGradient (3, 3)).getPixel (1, 1));
}
