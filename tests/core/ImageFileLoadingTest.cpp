/*
 * Feeds small image files to the loading functions and checks the size, the pixels or the null
 * result that comes back. The inputs are mostly encoded in memory, then damaged, given an Exif
 * segment or made to claim another size, and saved under a chosen name in a temporary folder. That
 * way one set of bytes can be tried under several names, which matters because TIFF is picked by
 * suffix and JPEG by content. Other tests hand bytes or a stream straight to the decoder, or turn
 * a picture without any file. Tests that use files have a folder of their own, so they can run in
 * any order.
 */
#include "TestSupport.h"
#include "ImageFormatTestSupport.h"

#include "core/ImageFileLoading.h"
#include "core/ImageFileWriting.h"
#include "core/ImageOrientation.h"
#include "core/exif/ExifReader.h"
#include "core/imageformats/ImageMetadata.h"
#include "core/imageformats/JpegImageFormat.h"
#include "core/imageformats/JraImageFormat.h"
#include "core/imageformats/PngImageFormat.h"
#include "../support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <tiffio.h>
#include <zlib.h>

using namespace formattest;

namespace
{
// Returns the full path so that a call can stand directly inside loadImageFile. A failed write is
// reported by EXPECT and the path still returned, since ASSERT can't be used in a function with a
// result.
juce::String write (const testsupport::TempFolder& folder, const juce::String& name, const juce::MemoryBlock& data)
{
    auto file = folder.file (name);
    EXPECT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
    return file.getFullPathName();
}

/** A 3 x 2 RGB TIFF written top row first: row y, column x holds (10x + 1, 100y + 2, 7). */
void writeTiff (const juce::File& file)
{
    std::vector<uint8_t> pixels;
    // Red depends on the column alone and green on the row alone, so a mirrored or upside-down
    // reading changes a known channel: green is 2 in the top row and 102 in the bottom one.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            pixels.insert (pixels.end(), { (uint8_t) (10 * x + 1), (uint8_t) (100 * y + 2), 7 });
    // The namespace is spelled out because this function shares its name with the helper it calls.
    // An ASSERT that fails here ends this function, not the test that called it.
    ASSERT_TRUE (formattest::writeTiff (file, 3, 2, 3, pixels));
}

// Alpha sits in the low byte and blue in the high one: (255, 1, 2, 7) becomes 0x070201ff. The
// parts are joined without masks, so each must lie within 0 to 255.
juce::uint32 sxPixel (int a, int r, int g, int b) { return (juce::uint32) (a | r << 8 | g << 16 | b << 24); }

using testsupport::samePixels;

/** A PNG whose header claims the given size (with a correct checksum). */
juce::MemoryBlock pngClaiming (uint32_t width, uint32_t height)
{
    PngImageFormat png;
    auto block = encode (png, makeGradient (1, 1));
    auto* d = static_cast<uint8_t*> (block.getData());
    // IHDR: length at 8, type at 12, width at 16, height at 20, checksum at 29.
    for (int i = 0; i < 4; ++i)
    {
        // Both sizes are big-endian: i = 0 writes the top byte, shifted down by 24, and i = 3 the
        // lowest.
        d[16 + i] = (uint8_t) (width >> (24 - 8 * i));
        d[20 + i] = (uint8_t) (height >> (24 - 8 * i));
    }
    // Covers the 4-byte type and the 13 data bytes of IHDR, hence 17 from offset 12, and must
    // follow the changes above. With a matching checksum the decoder has no reason to stop before
    // it looks at the size.
    const auto crc = (uint32_t) crc32 (0, d + 12, 17);
    for (int i = 0; i < 4; ++i)
        d[29 + i] = (uint8_t) (crc >> (24 - 8 * i));
    return block;
}
} // namespace

TEST (LoadImageFile, TiffLoadsTopRowFirstWhateverTheSuffixCase)
{
    testsupport::TempFolder folder;
    for (auto* name : { "photo.tif", "photo.TIFF", "photo.Tiff" })
    {
        writeTiff (folder.file (name));
        auto image = loadImageFile (folder.file (name).getFullPathName());
        ASSERT_TRUE (image) << name;
        EXPECT_EQ (image->width, 3);
        EXPECT_EQ (image->height, 2);
        // A picture read bottom row first would show green 102 here instead of 2.
        EXPECT_EQ (image->getPixel (0, 0), sxPixel (255, 1, 2, 7)) << name;
        EXPECT_EQ (image->getPixel (2, 1), sxPixel (255, 21, 102, 7)) << name;
    }

    // The name decides: a TIFF named .png goes to the formats (which don't read TIFF),
    // and a PNG named .tiff goes to libtiff.
    ASSERT_TRUE (folder.file ("photo.tif").copyFileTo (folder.file ("photo.tif.png")));
    EXPECT_FALSE (loadImageFile (folder.file ("photo.tif.png").getFullPathName()));
    PngImageFormat png;
    EXPECT_FALSE (loadImageFile (write (folder, "other.tiff", encode (png, makeGradient (2, 2)))));
}

TEST (LoadImageFile, DamagedTiffGivesNull)
{
    testsupport::TempFolder folder;
    writeTiff (folder.file ("whole.tif"));
    juce::MemoryBlock whole;
    ASSERT_TRUE (folder.file ("whole.tif").loadFileAsData (whole));
    // Twenty bytes can't hold a complete directory: the header takes 8, and even a single entry
    // needs 12 more, plus 2 for the count and 4 for the next offset.
    EXPECT_FALSE (loadImageFile (write (folder, "cut.tif", juce::MemoryBlock (whole.getData(), 20))));
    // Begins with a valid little-endian TIFF signature, but the four letters after it are then
    // read as a directory offset far past the end. The length 11 is given because the text
    // contains a zero byte.
    EXPECT_FALSE (loadImageFile (write (folder, "text.tif", juce::MemoryBlock ("II*\0garbage", 11))));
}

TEST (LoadImageFile, JpegIsTurnedUprightByItsExifOrientation)
{
    testsupport::TempFolder folder;
    JpegImageFormat jpeg;
    jpeg.setQuality (1.0f);
    // The same compressed bytes are used with and without the Exif segment. Both decode to the
    // same values, so the pixels can be compared exactly in spite of JPEG's loss.
    auto plain = encode (jpeg, makeGradient (4, 3));
    auto unrotated = loadImageFile (write (folder, "plain.jpg", plain));
    ASSERT_TRUE (unrotated);

    auto six = loadImageFile (write (folder, "six.JPEG", withSegmentsAfterSoi (plain, { { 0xe1, makeExifPayload (true, 6) } })));
    ASSERT_TRUE (six);
    EXPECT_EQ (six->width, 3);
    EXPECT_EQ (six->height, 4);
    // Turned clockwise: stored (x, y) lands on (h - 1 - y, x).
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ (six->getPixel (2 - y, x), unrotated->getPixel (x, y));

    // The content decides, not the name: JPEG data under any name is turned upright.
    auto named = loadImageFile (write (folder, "six.jra.bin", withSegmentsAfterSoi (plain, { { 0xe1, makeExifPayload (true, 6) } })));
    ASSERT_TRUE (named);
    EXPECT_EQ (named->width, 3);
}

TEST (LoadImageFile, JpegDataUnderAnyNameOpensUprightAndItsExportsAgree)
{
    testsupport::TempFolder folder;
    JpegImageFormat jpeg;
    jpeg.setQuality (1.0f);
    // Smooth, so that JPEG's loss stays small beside what a wrong turn would change.
    juce::Image picture (juce::Image::RGB, 40, 24, false);
    // The products stay within a byte, 39 * 6 = 234 and 23 * 10 = 230, so the gradient never wraps
    // round and makes a sharp edge.
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            picture.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 6), (juce::uint8) (y * 10), (juce::uint8) 128));
    const auto turned = withSegmentsAfterSoi (encode (jpeg, picture), { { 0xe1, makeExifPayload (false, 6) } });

    for (const char* name : { "photo.png", "photo.jfif", "photo.JPG", "photo" })
    {
        SCOPED_TRACE (name);
        LoadedImageFile opened;
        ASSERT_TRUE (loadImageFileWithMetadata (write (folder, name, turned), opened).wasOk());
        // The stored picture is 40 x 24; orientation 6 turns it by a quarter, so width and height
        // change places.
        EXPECT_EQ (opened.image->width, 24);
        EXPECT_EQ (opened.image->height, 40);

        const auto asJpeg = folder.file (juce::String (name) + "-export.jpg");
        const auto asPng = folder.file (juce::String (name) + "-export.png");
        ASSERT_TRUE (writeImageFile (asJpeg, *opened.image, opened.metadata).wasOk());
        ASSERT_TRUE (writeImageFile (asPng, *opened.image, opened.metadata).wasOk());

        // What any viewer shows: the stored pixels, turned only by a tag the export carries.
        juce::MemoryBlock jpegBytes;
        ASSERT_TRUE (asJpeg.loadFileAsData (jpegBytes));
        ExifReader exif;
        exif.readJpegData (jpegBytes.getData(), jpegBytes.getSize(), ExifReader::readAnyFile);
        // Zero means no orientation tag and 1 means already upright. Anything higher would make a
        // viewer turn pixels that were turned when the file was opened.
        EXPECT_LE (exif.getImageInfo().orientation, 1);
        const auto storedJpeg = JpegImageFormat::decodeToRgbaBytes (jpegBytes.getData(), jpegBytes.getSize());
        const auto png = loadImageFile (asPng.getFullPathName());
        ASSERT_TRUE (storedJpeg && png);
        // The comparison below walks the size of the first picture and reads the second at the
        // same places, so equal sizes have to be established first.
        ASSERT_EQ (storedJpeg->width, png->width);
        ASSERT_EQ (storedJpeg->height, png->height);
        // Pixel for pixel, within what JPEG's compression changes; the picture
        // turned half round, as far off as a wrong orientation could be, is not.
        const auto meanDifference = [] (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
        {
            // The shifts 8, 16 and 24 pick the three colours and leave out alpha in the low byte.
            // The sum is divided by three values per pixel, so the result is in levels of 0 to
            // 255.
            double sum = 0.0;
            for (int y = 0; y < a.height; ++y)
                for (int x = 0; x < a.width; ++x)
                    for (int shift = 8; shift < 32; shift += 8)
                        sum += std::abs ((int) ((a.getPixel (x, y) >> shift) & 0xff) - (int) ((b.getPixel (x, y) >> shift) & 0xff));
            return sum / (3.0 * a.width * a.height);
        };
        constexpr double jpegLoss = 6.0;
        const auto difference = meanDifference (*storedJpeg, *png);
        EXPECT_LE (difference, jpegLoss);
        // Orientation 3 is a half turn and keeps the width and height, so the two pictures can
        // still be compared. Without this check the limit above could be loose enough to accept a
        // wrongly turned picture.
        EXPECT_GT (meanDifference (*storedJpeg, *turnUpright (png, 3)), 4.0 * difference);
    }
}

TEST (LoadImageFile, PngNamedJpgDecodesAndMissingFilesGiveNull)
{
    testsupport::TempFolder folder;
    PngImageFormat png;
    auto image = loadImageFile (write (folder, "x.jpg", encode (png, makeGradient (5, 2))));
    ASSERT_TRUE (image);
    EXPECT_EQ (image->width, 5);
    // The caller holds the only reference, so nothing else still keeps or shares the loaded image.
    EXPECT_EQ (image->getReferenceCount(), 1);

    EXPECT_FALSE (loadImageFile (folder.file ("missing.jpg").getFullPathName()));
    EXPECT_FALSE (loadImageFile (folder.file ("missing.tif").getFullPathName()));
    EXPECT_FALSE (loadImageFile (""));
}

TEST (LoadImageFile, HugeClaimedSizesAreRefused)
{
    testsupport::TempFolder folder;
    juce::MemoryOutputStream jra;
    // At four bytes a pixel, 100000 x 100000 would need 40,000,000,000 bytes, which is past what a
    // 32-bit number can count.
    jra.write ("JRA", 3);
    jra.writeInt (100000);
    jra.writeInt (100000);
    jra.writeInt (1);
    EXPECT_FALSE (loadImageFile (write (folder, "huge.jra", jra.getMemoryBlock())));
    EXPECT_FALSE (loadImageFile (write (folder, "huge.png", pngClaiming (100000, 100000))));
    // The counterpart to the line above: the same patching with the true size must load, which
    // shows that the huge PNG is refused for its size and not for a broken header or checksum.
    EXPECT_TRUE (loadImageFile (write (folder, "small.png", pngClaiming (1, 1))));

    // A JPEG frame header claiming 65000 x 65000.
    JpegImageFormat jpeg;
    auto block = encode (jpeg, makeGradient (8, 8));
    auto* d = static_cast<uint8_t*> (block.getData());
    // Looks for the baseline frame header, ff c0. After the marker come a 2-byte length and 1 byte
    // of precision, so the height is at i + 5 and the width at i + 7; fd e8 is 65000. If no such
    // header were found, the picture would stay 8 x 8 and load, and the test would fail.
    for (size_t i = 2; i + 8 < block.getSize(); ++i)
        if (d[i] == 0xff && d[i + 1] == 0xc0)
        {
            d[i + 5] = d[i + 7] = 0xfd;
            d[i + 6] = d[i + 8] = 0xe8;
            break;
        }
    EXPECT_FALSE (loadImageFile (write (folder, "huge.jpg", block)));
}

TEST (TurnUpright, EveryOrientation)
{
    // The pixels get the values 1, 2, 3 in the upper row and 11, 12, 13 in the lower. All differ,
    // so each value tells where its pixel came from; they serve as labels, not as colours.
    auto stored = makeSxRef<SxImageRgbaBytes> (3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            stored->setPixel ((juce::uint32) (x + 10 * y + 1), x, y);

    // For each orientation: the upright size and which stored pixel lands at upright (X, Y).
    struct Case { int orientation, w, h; std::function<juce::uint32 (int, int)> expected; };
    // Orientations 5 to 8 swap the sides, while 0 and 9 lie outside the defined 1 to 8 and must
    // leave the picture as it is. With 6, upright (0, 0) takes stored (0, 1), the value 11: the
    // lower left corner moves to the upper left.
    const std::vector<Case> cases {
        { 0, 3, 2, [&] (int X, int Y) { return stored->getPixel (X, Y); } },
        { 1, 3, 2, [&] (int X, int Y) { return stored->getPixel (X, Y); } },
        { 2, 3, 2, [&] (int X, int Y) { return stored->getPixel (2 - X, Y); } },
        { 3, 3, 2, [&] (int X, int Y) { return stored->getPixel (2 - X, 1 - Y); } },
        { 4, 3, 2, [&] (int X, int Y) { return stored->getPixel (X, 1 - Y); } },
        { 5, 2, 3, [&] (int X, int Y) { return stored->getPixel (Y, X); } },
        { 6, 2, 3, [&] (int X, int Y) { return stored->getPixel (Y, 1 - X); } },
        { 7, 2, 3, [&] (int X, int Y) { return stored->getPixel (2 - Y, 1 - X); } },
        { 8, 2, 3, [&] (int X, int Y) { return stored->getPixel (2 - Y, X); } },
        { 9, 3, 2, [&] (int X, int Y) { return stored->getPixel (X, Y); } },
    };
    for (auto& c : cases)
    {
        auto upright = turnUpright (stored, c.orientation);
        ASSERT_TRUE (upright);
        // The sizes are asserted before the pixels are read, since the loops run over the expected
        // size and would otherwise reach outside a smaller picture.
        ASSERT_EQ (upright->width, c.w) << c.orientation;
        ASSERT_EQ (upright->height, c.h) << c.orientation;
        for (int Y = 0; Y < c.h; ++Y)
            for (int X = 0; X < c.w; ++X)
                EXPECT_EQ (upright->getPixel (X, Y), c.expected (X, Y)) << "orientation " << c.orientation << " at " << X << "," << Y;
    }
}

TEST (DecodeImageData, NullInputsAndStreams)
{
    EXPECT_FALSE (decodeImageData (nullptr, 0, nullptr));
    // The three bytes are only the opening tag of a JRA file with nothing after it, so this must
    // end in null as well.
    EXPECT_FALSE (decodeImageData ("JRA", 3, nullptr));

    JraImageFormat jra;
    auto block = encode (jra, makeGradient (3, 3));
    // With false the stream reads from the block without copying it, so the block has to outlive
    // the stream.
    juce::MemoryInputStream stream (block, false);
    // Null data with a stream makes the decoder read the stream. The call further down passes the
    // same bytes directly, and both ways must give equal pixels.
    auto fromStream = decodeImageData (nullptr, 0, &stream);
    ASSERT_TRUE (fromStream);
    auto fromBytes = decodeImageData (block.getData(), (int) block.getSize(), nullptr);
    ASSERT_TRUE (fromBytes);
    EXPECT_TRUE (samePixels (*fromStream, *fromBytes));

    auto grey = decodeAlphaImageData (block.getData(), (int) block.getSize(), nullptr);
    ASSERT_TRUE (grey);
    EXPECT_EQ (grey->width, 3);
}

TEST (LoadImageByName, FallsBackToFiles)
{
    testsupport::TempFolder folder;
    PngImageFormat png;
    auto path = write (folder, "pic.png", encode (png, makeGradient (2, 3)));
    auto image = loadImageByName (path);
    ASSERT_TRUE (image);
    EXPECT_EQ (image->height, 3);
    auto grey = loadAlphaImageByName (path);
    ASSERT_TRUE (grey);
    EXPECT_EQ (grey->height, 3);
    // Neither a resource nor a file has this name, so the lookup fails at both stages and gives
    // null.
    EXPECT_FALSE (loadImageByName ("no such resource"));
    EXPECT_FALSE (loadAlphaImageByName (folder.file ("missing.png").getFullPathName()));
}

TEST (LoadImageFile, TiffAlphaComesOutStraight)
{
    // libtiff's RGBA reader premultiplies; our images hold straight colours.
    // Unassociated alpha is read as stored, like a PNG's: exact, even where it is 0.
    testsupport::TempFolder folder;
    auto file = folder.file ("alpha.tif");
    // The three pixels share one colour and differ only in alpha. Had they been premultiplied on
    // the way, the second would lose precision and the third would lose its colour altogether.
    ASSERT_TRUE (formattest::writeTiff (file, 3, 1, 4, { 200, 100, 50, 255,  200, 100, 50, 128,  200, 100, 50, 0 }));

    auto image = loadImageFile (file.getFullPathName());
    ASSERT_TRUE (image);
    EXPECT_EQ (image->getPixel (0, 0), sxPixel (255, 200, 100, 50));
    EXPECT_EQ (image->getPixel (1, 0), sxPixel (128, 200, 100, 50));
    EXPECT_EQ (image->getPixel (2, 0), sxPixel (0, 200, 100, 50));

    // Associated (premultiplied) alpha goes through libtiff's reader and is divided out.
    auto associated = folder.file ("associated.tif");
    {
        TIFF* tiff = TIFFOpen (associated.getFullPathName().toRawUTF8(), "w");
        ASSERT_NE (tiff, nullptr);
        // libtiff takes a count and a pointer to 16-bit values for this tag, so the type must be
        // exactly uint16_t.
        const uint16_t extra = EXTRASAMPLE_ASSOCALPHA;
        TIFFSetField (tiff, TIFFTAG_IMAGEWIDTH, 2);
        TIFFSetField (tiff, TIFFTAG_IMAGELENGTH, 1);
        TIFFSetField (tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
        TIFFSetField (tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField (tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
        TIFFSetField (tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField (tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        // The first pixel is a straight colour of about 200, 100, 50 multiplied by 128 / 255.
        // Dividing it out gives 100 * 255 / 128 = 199.2, 99.6 and 49.8, hence the tolerance of 1
        // below.
        uint8_t row[8] = { 100, 50, 25, 128, 9, 9, 9, 0 };
        ASSERT_EQ (TIFFWriteScanline (tiff, row, 0, 0), 1);
        // The file must be closed before it is loaded, because closing writes the directory that a
        // reader needs.
        TIFFClose (tiff);
    }
    auto divided = loadImageFile (associated.getFullPathName());
    ASSERT_TRUE (divided);
    const auto half = divided->getPixel (0, 0);
    EXPECT_EQ (half & 0xff, 128u);
    EXPECT_NEAR ((int) ((half >> 8) & 0xff), 199, 1);
    EXPECT_NEAR ((int) ((half >> 16) & 0xff), 100, 1);
    EXPECT_NEAR ((int) (half >> 24), 50, 1);
    // With alpha 0 there is nothing to divide by, so the stored 9, 9, 9 is dropped and the whole
    // pixel is expected to be 0.
    EXPECT_EQ (divided->getPixel (1, 0), 0u);
}
