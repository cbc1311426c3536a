/*
 * Tests a keyed in-memory image cache and the variant that also keeps its images in files. The
 * clock is created before the cache, so the cache's periodic check runs on stepped time and the
 * clock outlives it. Ageing is driven by advance(), while releaseUnusedImages() drops unheld
 * entries with no time passing. An entry counts as held while an Image outside the cache shares
 * its pixels, so the tests pass temporaries or copies when an entry has to be droppable. The file
 * tests also create the fake services first, which supply the application data folder.
 */
#include "SteppedKitClock.h"
#include "TestSupport.h"
#include "kit/caches/ImageCacheFile.h"

#include <gtest/gtest.h>

namespace
{
// Every pixel is written, so the image can start uncleared. Full alpha keeps the colours exact in
// a premultiplied ARGB image. With seed 8, the pixel at x 8, y 4 gets red 8 + 56 = 64, green 44
// and blue 8 ^ 4 = 12.
juce::Image makePicture (int w, int h, juce::uint8 seed)
{
    juce::Image image (juce::Image::ARGB, w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (seed + x * 7), (juce::uint8) (y * 11), (juce::uint8) (x ^ y), (juce::uint8) 255));
    return image;
}

// Sizes are compared first, so the loops read only coordinates that exist in both images. A null
// image has size 0 x 0 and therefore differs from a real picture.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                return false;
    return true;
}
} // namespace

TEST (KeyedImageCache, AnEmptyKeyGivesNullEvenBesideEntriesWithoutKeys)
{
    testsupport::SteppedKitClock clock;
    KeyedImageCache cache;
    cache.addImageToCache (makePicture (4, 4, 1), (juce::int64) 77);
    cache.addImageToCache (makePicture (4, 4, 2), "tile");
    EXPECT_TRUE (cache.getFromKey ({}).isNull());
    EXPECT_TRUE (cache.getFromKey ("Tile").isNull()); // keys are case-sensitive
    EXPECT_TRUE (cache.getFromKey ("tile").isValid());
    EXPECT_TRUE (cache.getFromHashCode (77).isValid());
    // The framework's rule: hash code 0 also finds keyed entries.
    EXPECT_TRUE (cache.getFromHashCode (0).isValid());
}

TEST (KeyedImageCache, TheNewerOfTwoEntriesUnderOneKeyIsFoundAndInvalidImagesAreIgnored)
{
    testsupport::SteppedKitClock clock;
    KeyedImageCache cache;
    // The different widths tell which of the two entries a lookup returned.
    const auto older = makePicture (2, 2, 1), newer = makePicture (3, 3, 2);
    cache.addImageToCache (older, "k");
    cache.addImageToCache (newer, "k");
    cache.addImageToCache (juce::Image(), "other");
    EXPECT_EQ (cache.getFromKey ("k").getWidth(), 3);
    // Both "k" entries are counted: the newer one hides the older without replacing it, and the
    // invalid image adds nothing.
    EXPECT_EQ (cache.getNumEntries(), 2);
}

TEST (KeyedImageCache, AnUnheldEntryExpiresFiveToSevenSecondsAfterItsLastUse)
{
    testsupport::SteppedKitClock clock;
    KeyedImageCache cache;
    cache.addImageToCache (makePicture (4, 4, 3), "unheld");
    // This variable shares its pixels with the cached entry and so holds it. The picture above was
    // a temporary, which leaves the cache as its only holder.
    const auto held = makePicture (4, 4, 4);
    cache.addImageToCache (held, "held");

    clock.advance (3000);
    EXPECT_TRUE (cache.getFromKey ("unheld").isValid()); // a use restarts its time
    // Checks run every 2 s from the first addition; the last use was at 3 s.
    clock.advance (4999); // check at 8 s: idle exactly 5 s, kept
    EXPECT_EQ (cache.getNumEntries(), 2) << "gone before 5 s";

    // The clock stands at 3000 + 4999 = 7999 ms, so this step passes the checks at both 8 s and 10
    // s.
    clock.advance (2001); // check at 10 s: idle 7 s
    EXPECT_EQ (cache.getNumEntries(), 1);
    EXPECT_TRUE (cache.getFromKey ("unheld").isNull());
    EXPECT_TRUE (cache.getFromKey ("held").isValid());
}

TEST (KeyedImageCache, TheCheckStopsWhenEmptyAndAWrappedCounterDropsTheEntry)
{
    testsupport::SteppedKitClock clock (0xffffffffu - 500);
    KeyedImageCache cache;
    cache.addImageToCache (makePicture (2, 2, 5), "wrapped");
    clock.advance (2000); // counter wraps to about 1500: 2000 ms idle, kept
    EXPECT_EQ (cache.getNumEntries(), 1);
    // That makes 8 s since the addition. The check at 6 s is the first to find more than 5 s of
    // idle time, and with the cache empty no timer remains.
    clock.advance (6000);
    EXPECT_EQ (cache.getNumEntries(), 0);
    EXPECT_FALSE (clock.hasRunningTimers());
}

TEST (KeyedImageCache, ReleaseUnusedImagesKeepsHeldOnes)
{
    testsupport::SteppedKitClock clock;
    KeyedImageCache cache;
    const auto held = makePicture (2, 2, 6);
    cache.addImageToCache (held, "a");
    cache.addImageToCache (makePicture (2, 2, 7), "b");
    cache.releaseUnusedImages();
    EXPECT_TRUE (cache.getFromKey ("a").isValid());
    EXPECT_TRUE (cache.getFromKey ("b").isNull());
}

TEST (ImageCacheFile, ADroppedEntryIsReadBackFromItsRawFileInTheApplicationsFolder)
{
    testsupport::FakeAppServices services;
    testsupport::SteppedKitClock clock;
    const auto picture = makePicture (9, 5, 8);
    {
        // The inner scope destroys the cache before the last expectation, which finds its folder
        // gone.
        ImageCacheFile cache;
        EXPECT_EQ (cache.getFolder(), services.getAppDataFolder().getChildFile ("ImageCache"));
        // A copy has its own pixels; passing the picture itself would keep the entry held, and the
        // release below could not drop it.
        EXPECT_TRUE (cache.addImageToCache (picture.createCopy(), "paper 1"));
        cache.releaseUnusedImages();
        EXPECT_EQ (cache.getNumEntries(), 0);

        const auto file = cache.getFolder().getChildFile ("paper 1.jpg");
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        // Despite the .jpg extension the file starts with the raw format's marker, which is why
        // the pixels can be compared exactly later.
        EXPECT_EQ (juce::String ((const char*) bytes.getData(), 3), "JRA");
        EXPECT_EQ (cache.getFolder().getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file left";

        // Nothing is left in memory, so this comes from the file, and the count of 1 shows that
        // reading puts the entry back.
        const auto back = cache.getFromKey ("paper 1");
        EXPECT_TRUE (samePixels (back, picture));
        EXPECT_EQ (cache.getNumEntries(), 1);
        EXPECT_TRUE (cache.getFromKey ("never stored").isNull());
    }
    EXPECT_FALSE (services.getAppDataFolder().getChildFile ("ImageCache").exists());
}

TEST (ImageCacheFile, KeysThatAreNotPlainFileNamesAreRefused)
{
    testsupport::FakeAppServices services;
    testsupport::SteppedKitClock clock;
    ImageCacheFile cache;
    for (const char* key : { "", "a/b", "..\\up", "..", ".", "x:y", "star*", " padded" })
    {
        SCOPED_TRACE (key);
        EXPECT_FALSE (cache.addImageToCache (makePicture (2, 2, 9), key));
        EXPECT_EQ (cache.getCacheFile (key), juce::File());
        EXPECT_TRUE (cache.getFromKey (key).isNull());
    }
    EXPECT_EQ (cache.getNumEntries(), 0);
    EXPECT_FALSE (services.getAppDataFolder().getParentDirectory().getChildFile ("up.jpg").exists());
}

TEST (ImageCacheFile, AppDataJpegRoundTripAndRefusedNames)
{
    testsupport::FakeAppServices services;
    testsupport::SteppedKitClock clock;
    const auto picture = makePicture (16, 8, 10);
    ASSERT_TRUE (saveJpegToAppData (picture, "thumb.jpg"));
    const auto file = services.getAppDataFolder().getChildFile ("thumb.jpg");
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (services.getAppDataFolder().getNumberOfChildFiles (juce::File::findFiles), 1);

    const auto back = getFromAppDataFile ("thumb.jpg");
    // Only the size is compared, because JPEG does not preserve exact pixel values.
    EXPECT_EQ (back.getWidth(), 16);
    EXPECT_EQ (back.getHeight(), 8);

    EXPECT_FALSE (saveJpegToAppData (picture, "../escape.jpg"));
    EXPECT_FALSE (saveJpegToAppData (juce::Image(), "empty.jpg"));
    EXPECT_TRUE (getFromAppDataFile ("missing.jpg").isNull());
    EXPECT_TRUE (getFromAppDataFile ("..\\thumb.jpg").isNull());
    // Deletes the shared instance while the clock and services still exist, so nothing it caches
    // outlives this test.
    KeyedImageCache::deleteInstance();
}
