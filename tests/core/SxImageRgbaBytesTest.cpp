/*
 * Checks the colour image with four bytes per pixel: naming, conversion from JUCE images, bounds
 * checks, pixel ownership, reference counts and swapping to disk. Alpha is byte 0 in memory, which
 * makes it the low byte of a pixel word on little-endian machines. Swapping writes the pixels to a
 * file named after the image, frees them, and later reads them back. The swap tests create the
 * fake services before the image, so that the folder outlives an image that still has to delete
 * its file.
 */
#include "TestSupport.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelHelpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <thread>
#include <vector>

namespace
{
// Writes the stored bytes straight into the bitmap. Going through juce::Colour would premultiply
// them again and could not produce a colour byte larger than its alpha.
juce::Image singlePixelImage (juce::Image::PixelFormat format, std::initializer_list<juce::uint8> storedBytes)
{
    juce::Image image (format, 1, 1, true);
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);
    int i = 0;
    for (auto b : storedBytes)
        bitmap.data[i++] = b;
    return image;
}
} // namespace

TEST (SxImageRgbaBytes, ImagesAreNamedByAProcessWideCounterAndCopiesGetNewNames)
{
    // The three expected numbers hold only if no other image is created in between, on this or
    // another thread.
    const auto next = SxImageRgbaBytes::peekNextImageNumber();
    SxImageRgbaBytes first;
    SxImageRgbaBytes second (2, 2);
    SxImageRgbaBytes copy (second);
    EXPECT_EQ (first.name, juce::String (next));
    EXPECT_EQ (second.name, juce::String (next + 1));
    EXPECT_EQ (copy.name, juce::String (next + 2));
}

TEST (SxImageRgbaBytes, ConvertsEachFrameworkFormat)
{
    struct Case { const char* what; juce::Image::PixelFormat format; std::initializer_list<juce::uint8> stored; juce::uint32 expected; };
    // Undoing the premultiplication is colour x 255 / alpha, cut to a whole number and limited to
    // 255: 64 x 255 / 128 gives 127, 10 gives 19, and 200 would give 398 and becomes 255.
    const Case cases[] = {
        // stored ARGB bytes are blue, green, red, alpha, premultiplied
        { "alpha 128, red 64 -> 127 (remainder dropped)", juce::Image::ARGB, { 0, 0, 64, 128 }, makeSxColour (128, 127, 0, 0) },
        { "alpha 128 saturates at 255", juce::Image::ARGB, { 200, 128, 10, 128 }, makeSxColour (128, 19, 255, 255) },
        { "alpha 0 is all zero whatever the colour", juce::Image::ARGB, { 9, 8, 7, 0 }, 0u },
        { "opaque keeps the colour", juce::Image::ARGB, { 30, 20, 10, 255 }, makeSxColour (255, 10, 20, 30) },
        { "RGB becomes opaque", juce::Image::RGB, { 3, 2, 1 }, makeSxColour (255, 1, 2, 3) },
        { "single channel becomes opaque grey", juce::Image::SingleChannel, { 77 }, makeSxColour (255, 77, 77, 77) },
    };
    for (const auto& c : cases)
    {
        const SxImageRgbaBytes image (singlePixelImage (c.format, c.stored));
        ASSERT_TRUE (image.hasPixels()) << c.what;
        EXPECT_EQ (image.getPixel (0, 0), c.expected) << c.what;
        EXPECT_EQ (image.getLine (0)[0], sxAlpha (c.expected)) << c.what << ": byte 0 is alpha";
    }
}

TEST (SxImageRgbaBytes, ANullFrameworkImageGivesAnEmptyImage)
{
    // The extra parentheses are needed; without them this line would declare a function and not an
    // image.
    const SxImageRgbaBytes image ((juce::Image()));
    EXPECT_FALSE (image.hasPixels());
    EXPECT_EQ (image.width, 0);
}

TEST (SxImageRgbaBytes, ReadsOutsideAnswerZeroAndLeaveTheOutputAlone)
{
    SxImageRgbaBytes image (3, 2);
    image.setPixel (0x11223344u, 2, 1);
    EXPECT_EQ (image.getPixel (2, 1), 0x11223344u);
    EXPECT_EQ (image.getLine (1)[8], 0x44);
    // Bytes 8 to 11 of a line are pixel 2, low byte first. The loop then steps just past each of
    // the four sides.
    for (auto [x, y] : { std::pair { -1, 0 }, { 3, 0 }, { 0, 2 }, { 0, -1 } })
    {
        EXPECT_EQ (image.getPixel (x, y), 0u);
        juce::uint32 out = 0xdeadbeef;
        image.getPixelIfInside (out, x, y);
        EXPECT_EQ (out, 0xdeadbeefu);
    }
    EXPECT_EQ (image.getBounds(), SxRectF (0, 0, 3, 2));
    EXPECT_EQ (SxImageRgbaBytes (10, 20).getBounds(), SxRectF (0, 0, 10, 20));
    EXPECT_EQ (image.getLineStride(), 12);
}

TEST (SxImageRgbaBytes, ImpossibleSizesGiveAnEmptyImage)
{
    // The large pairs overflow an int when multiplied; 100000 x 100000 pixels would take 40
    // billion bytes. Both sizes become 0 even if only one was wrong, so later bounds checks reject
    // each position.
    for (auto [w, h] : { std::pair { -1, 5 }, { 5, -1 }, { 0, 5 }, { INT_MAX, INT_MAX }, { 100000, 100000 }, { INT_MIN, -1 } })
    {
        const SxImageRgbaBytes image (w, h);
        EXPECT_FALSE (image.hasPixels()) << w << " x " << h;
        EXPECT_EQ (image.width, 0);
        EXPECT_EQ (image.height, 0);
        EXPECT_EQ (image.getPixel (0, 0), 0u);
    }
}

TEST (SxImageRgbaBytes, CopiesOwnTheirPixelsAndWrappedBuffersAreLeftAlone)
{
    juce::uint32 buffer[4] = { 1, 2, 3, 4 };
    {
        // The image works directly on the caller's array, so setting (1, 1) changes buffer[3]. Its
        // destructor must not free that memory, which lives on the stack.
        SxImageRgbaBytes wrapped (2, 2, buffer);
        EXPECT_FALSE (wrapped.ownsPixels);
        wrapped.setPixel (9, 1, 1);
        const auto copy = wrapped.clone();
        EXPECT_TRUE (copy->ownsPixels);
        EXPECT_NE (copy->pixels, buffer);
        EXPECT_EQ (copy->getPixel (1, 1), 9u);
        EXPECT_EQ (copy->getReferenceCount(), 1);
        const SxImageRgbaBytes byPointer (&wrapped);
        EXPECT_EQ (byPointer.getPixel (0, 1), 3u);
    }
    EXPECT_EQ (buffer[3], 9u); // still ours and intact
}

TEST (SxImageRgbaBytes, ClearZeroesEveryByte)
{
    SxImageRgbaBytes image (4, 3);
    // Marks the last pixel, so a clear that stops short would be noticed.
    image.setPixel (0xffffffff, 3, 2);
    image.clear();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ (image.getPixel (x, y), 0u);
}

TEST (SxSmartPtr, ReleaseDeletesAtTheLastHolderAndTheHolderBalancesCounts)
{
    // A new object starts with a count of 1 that belongs to its creator, so retain() makes it 2
    // and one release() brings it back.
    auto* image = new SxImageRgbaBytes (1, 1);
    image->retain();
    EXPECT_EQ (image->getReferenceCount(), 2);
    image->release();
    EXPECT_EQ (image->getReferenceCount(), 1);

    // adopt() takes over the existing count without raising it. Copying the holder adds one and
    // moving it adds none.
    auto held = SxRef<SxImageRgbaBytes>::adopt (image);
    {
        auto shared = held;
        EXPECT_EQ (image->getReferenceCount(), 2);
        auto moved = std::move (shared);
        EXPECT_EQ (image->getReferenceCount(), 2);
    }
    EXPECT_EQ (image->getReferenceCount(), 1);
    // detach() hands the count back to the caller and empties the holder, so the release below is
    // required.
    auto* raw = held.detach();
    EXPECT_FALSE (held);
    raw->release(); // deletes; ASan reports a leak or double free otherwise
}

TEST (SxSmartPtr, CountsStayExactUnderConcurrentRetainAndRelease)
{
    auto image = makeSxRef<SxImageRgbaBytes> (1, 1);
    constexpr int threads = 4, rounds = 20000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back ([&] {
            for (int i = 0; i < rounds; ++i)
            {
                // Each pass retains once and releases once, 80000 pairs over four threads. With a
                // count that is not atomic some would be lost, and the final value would differ
                // from 1.
                auto copy = image;
                juce::ignoreUnused (copy);
            }
        });
    for (auto& w : workers)
        w.join();
    EXPECT_EQ (image->getReferenceCount(), 1);
}

//==============================================================================
TEST (SxImageRgbaBytes, SwapOutAndInRestoresThePixelsAndRemovesTheFile)
{
    testsupport::FakeAppServices services;
    SxImageRgbaBytes image (3, 2);
    image.setPixel (0x01020304u, 2, 1);

    ASSERT_TRUE (image.swapOut (false, true));
    const auto file = image.getSwapFile();
    EXPECT_EQ (file.getFileName(), image.name + ".tmp");
    // Two 16-bit sizes and six pixels of four bytes: 28 bytes.
    EXPECT_EQ (file.getSize(), 4 + 3 * 2 * 4);
    EXPECT_FALSE (image.hasPixels());
    EXPECT_FALSE (image.swapOut (false, true)) << "nothing to write without pixels";

    ASSERT_TRUE (image.swapIn (true));
    EXPECT_EQ (image.getPixel (2, 1), 0x01020304u);
    EXPECT_FALSE (image.swappedOut);
    EXPECT_FALSE (file.exists());
}

TEST (SxImageRgbaBytes, DestroyingASwappedOutImageDeletesItsFile)
{
    testsupport::FakeAppServices services;
    juce::File file;
    {
        SxImageRgbaBytes image (2, 2);
        ASSERT_TRUE (image.swapOut (false, false));
        // The file is noted while the image still exists, because its destructor is what removes
        // it.
        file = image.getSwapFile();
        EXPECT_TRUE (file.existsAsFile());
    }
    EXPECT_FALSE (file.exists());
}

TEST (SxImageRgbaBytes, ATruncatedSwapFileIsRefused)
{
    testsupport::FakeAppServices services;
    SxImageRgbaBytes image (4, 4);
    ASSERT_TRUE (image.swapOut (false, true));
    const auto file = image.getSwapFile();
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    // The full file has 4 + 64 bytes, and dropping a single one must be enough for a refusal. The
    // image then stays marked as swapped out and has no pixels.
    file.replaceWithData (bytes.getData(), bytes.getSize() - 1);

    EXPECT_FALSE (image.swapIn (true));
    EXPECT_FALSE (image.hasPixels());
    EXPECT_TRUE (image.swappedOut);
}

TEST (SxImageRgbaBytes, ImagesTooWideForTheSixteenBitSizesAreNotSwapped)
{
    testsupport::FakeAppServices services;
    SxImageRgbaBytes image (32768, 1);
    ASSERT_TRUE (image.hasPixels());
    // The refusal has to come before the pixels are freed, or the picture would be lost with no
    // file to restore it from.
    EXPECT_FALSE (image.swapOut (false, true));
    EXPECT_TRUE (image.hasPixels());
    EXPECT_FALSE (image.swappedOut);
    EXPECT_FALSE (image.getSwapFile().exists());
}
