// Reuse of large pixel blocks: a block kept by a reuse scope must look exactly
// like a fresh one to its next owner (zeroed when asked), go back to the system
// once no scope is left, and never be handed out twice or at the wrong size.
#include "core/SxImageMemory.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxImageAlphaByte.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace
{
// Large enough to be kept (the threshold is 8 MB), small enough for a test.
constexpr int side = 1600; // 1600 x 1600 x 4 bytes = 10.24 MB

juce::int64 reuses() { return sximage::getPixelReuseCount(); }

bool allBytesAre (const void* block, size_t bytes, juce::uint8 value)
{
    const auto* p = static_cast<const juce::uint8*> (block);
    for (size_t i = 0; i < bytes; ++i)
        if (p[i] != value)
            return false;
    return true;
}

TEST (SxImageMemory, AKeptBlockComesBackZeroedForANewImage)
{
    const sximage::PixelBlockReuse reuse;
    const juce::uint32* firstPixels = nullptr;
    {
        SxImageRgbaBytes dirty (side, side);
        ASSERT_TRUE (dirty.hasPixels());
        std::memset (dirty.pixels, 0xab, (size_t) side * side * 4);
        firstPixels = dirty.pixels;
    }
    const auto before = reuses();
    SxImageRgbaBytes fresh (side, side);
    ASSERT_TRUE (fresh.hasPixels());
    EXPECT_EQ (reuses(), before + 1);
    EXPECT_EQ (fresh.pixels, firstPixels);
    EXPECT_TRUE (allBytesAre (fresh.pixels, (size_t) side * side * 4, 0));
}

TEST (SxImageMemory, ACopyIntoAKeptBlockHoldsTheSourceBytes)
{
    const sximage::PixelBlockReuse reuse;
    SxImageRgbaBytes source (side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            source.setPixel ((juce::uint32) (x * 2654435761u ^ (juce::uint32) y), x, y);
    {
        SxImageRgbaBytes dirty (side, side);
        std::memset (dirty.pixels, 0x5c, (size_t) side * side * 4);
    }
    const auto before = reuses();
    const auto copy = source.clone();
    const SxImageRgbaBytes fromPointer (&source);
    EXPECT_EQ (reuses(), before + 1); // one kept block, then a fresh one
    ASSERT_TRUE (copy->hasPixels() && fromPointer.hasPixels());
    EXPECT_EQ (copy->width, side);
    EXPECT_EQ (copy->height, side);
    EXPECT_EQ (std::memcmp (copy->pixels, source.pixels, (size_t) side * side * 4), 0);
    EXPECT_EQ (std::memcmp (fromPointer.pixels, source.pixels, (size_t) side * side * 4), 0);
}

TEST (SxImageMemory, OnlyABlockOfTheSameSizeIsReused)
{
    const sximage::PixelBlockReuse reuse;
    {
        SxImageRgbaBytes kept (side, side);
    }
    const auto before = reuses();
    SxImageRgbaBytes other (side, side + 1);
    SxImageAlphaByte alpha (side * 2, side * 2); // the same byte count, another kind: reusable
    EXPECT_EQ (reuses(), before + 1);
    EXPECT_TRUE (alpha.hasPixels());
    EXPECT_TRUE (allBytesAre (alpha.pixels, (size_t) side * side * 4, 0));
    SxImageRgbaBytes third (side, side);
    EXPECT_EQ (reuses(), before + 1); // the only kept block went to the alpha image
}

TEST (SxImageMemory, OnlyFreshLargeBlocksCountAsFreshBytes)
{
    const sximage::PixelBlockReuse reuse;
    auto before = sximage::getFreshLargeBlockBytes();
    {
        SxImageRgbaBytes first (side, side);
    }
    EXPECT_EQ (sximage::getFreshLargeBlockBytes(), before + (juce::int64) side * side * 4);
    before = sximage::getFreshLargeBlockBytes();
    SxImageRgbaBytes reused (side, side);
    SxImageRgbaBytes small (64, 64);
    EXPECT_EQ (sximage::getFreshLargeBlockBytes(), before);
}

TEST (SxImageMemory, NothingIsKeptWithoutAScopeOrAfterTheLastOneEnds)
{
    {
        SxImageRgbaBytes dropped (side, side);
    }
    auto before = reuses();
    {
        SxImageRgbaBytes next (side, side);
    }
    EXPECT_EQ (reuses(), before);

    {
        const sximage::PixelBlockReuse outer;
        {
            const sximage::PixelBlockReuse inner;
            SxImageRgbaBytes inside (side, side);
        }
        before = reuses();
        SxImageRgbaBytes stillKept (side, side); // the outer scope still keeps blocks
        EXPECT_EQ (reuses(), before + 1);
    }
    before = reuses();
    SxImageRgbaBytes afterwards (side, side);
    EXPECT_EQ (reuses(), before);
}

TEST (SxImageMemory, SmallBlocksAreLeftToTheAllocator)
{
    const sximage::PixelBlockReuse reuse;
    {
        SxImageRgbaBytes small (64, 64);
    }
    const auto before = reuses();
    SxImageRgbaBytes again (64, 64);
    EXPECT_EQ (reuses(), before);
}

TEST (SxImageMemory, ThreadsFreeingAndTakingBlocksNeverShareOne)
{
    const sximage::PixelBlockReuse reuse;
    constexpr int threads = 4, rounds = 6;
    std::vector<std::thread> workers;
    std::vector<int> failures (threads, 0);
    for (int t = 0; t < threads; ++t)
        workers.emplace_back ([t, &failures]
        {
            for (int r = 0; r < rounds; ++r)
            {
                SxImageRgbaBytes image (side, side);
                if (! image.hasPixels() || ! allBytesAre (image.pixels, (size_t) side * side * 4, 0))
                    ++failures[(size_t) t];
                // A block shared with another thread would show that thread's mark here.
                std::memset (image.pixels, t + 1, (size_t) side * side * 4);
                std::this_thread::yield();
                if (! allBytesAre (image.pixels, (size_t) side * side * 4, (juce::uint8) (t + 1)))
                    ++failures[(size_t) t];
            }
        });
    for (auto& w : workers)
        w.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ (failures[(size_t) t], 0) << "thread " << t;
}
} // namespace
