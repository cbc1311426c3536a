// Distances to the nearest dark pixel against the plain two-pass chamfer over the whole mask.
#include "drawing/strokes/SxBrightDistances.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{
/** Every pixel's |dx| + |dy| distance to the nearest pixel at most level or outside,
    saturated at limit: one pass down and right, one pass up and left. */
std::vector<juce::uint16> plainDistances (const SxImageAlphaByte& mask, int level, int limit)
{
    // Both passes count everything outside the mask as dark, so a bright pixel on an edge gets 1.
    const int w = mask.width, h = mask.height;
    std::vector<int> d ((size_t) w * (size_t) h);
    const auto at = [&] (int x, int y) -> int& { return d[(size_t) y * (size_t) w + (size_t) x]; };
    const auto step = [limit] (int v) { return std::min (v + 1, limit); };
    // Top-left order means the left and upper neighbours are already set when a pixel reads them.
    // A missing neighbour gives a plain 1, which needs no clamping as long as limit is at least 1.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            at (x, y) = mask.getLine (y)[x] <= level ? 0
                                                     : std::min (x > 0 ? step (at (x - 1, y)) : 1, y > 0 ? step (at (x, y - 1)) : 1);
    // The reverse order has the right and lower neighbours finished first. The pixel's own value
    // takes part in the minimum, so dark pixels stay 0 and shorter paths from the first pass
    // survive.
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x)
            at (x, y) = std::min ({ at (x, y), x < w - 1 ? step (at (x + 1, y)) : 1, y < h - 1 ? step (at (x, y + 1)) : 1 });
    // Narrows int to uint16, which loses nothing while limit is at most 65535.
    return { d.begin(), d.end() };
}

SxImageAlphaByte sprinkled (int w, int h, juce::int64 seed, int darkOneIn)
{
    SxImageAlphaByte m (w, h);
    juce::Random random (seed);
    // Dark pixels get 0 to 100 and bright ones 101 to 255, matching the level of 100 used by the
    // tests. With darkOneIn at 1, nextInt always gives 0 and the whole mask is dark.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            m.getLine (y)[x] = random.nextInt (darkOneIn) == 0 ? (juce::uint8) random.nextInt (101)
                                                               : (juce::uint8) (101 + random.nextInt (155));
    return m;
}
} // namespace

TEST (BrightDistances, EqualTheChamferOnEveryAskedRow)
{
    const SxImageAlphaByte masks[] = { sprinkled (120, 90, 1, 3000), sprinkled (97, 61, 2, 400), sprinkled (50, 80, 3, 20),
                                       sprinkled (33, 1, 4, 10), sprinkled (1, 45, 5, 10), sprinkled (1, 1, 6, 2),
                                       sprinkled (64, 64, 7, 1000000), sprinkled (40, 30, 8, 1) };
    for (const auto& mask : masks)
        for (const int limit : { 1, 3, 17, 39, 65535 })
            for (const int step : { 1, 2, 3, 4, 7, 200 })
            {
                const auto plain = plainDistances (mask, 100, limit);
                const auto rows = brightDistances (mask, 100, limit, step);
                // One row per multiple of step, starting at row 0: height 90 with step 7 gives 89
                // / 7 + 1 = 13 rows, the last for y = 84. A step of 200 leaves only row 0.
                ASSERT_EQ (rows.size(), (size_t) ((mask.height - 1) / step + 1) * (size_t) mask.width);
                const auto w = (size_t) mask.width;
                for (int y = 0; y < mask.height; y += step)
                    for (int x = 0; x < mask.width; ++x)
                        ASSERT_EQ (rows[(size_t) (y / step) * w + (size_t) x], plain[(size_t) y * w + (size_t) x])
                            << mask.width << "x" << mask.height << " limit " << limit << " step " << step << " at " << x << ","
                            << y;
            }
}

TEST (BrightDistances, EmptyForAnEmptyMaskOrNoStep)
{
    EXPECT_TRUE (brightDistances (SxImageAlphaByte (0, 0), 100, 10, 1).empty());
    SxImageAlphaByte m (4, 4);
    std::memset (m.pixels, 255, 16);
    EXPECT_TRUE (brightDistances (m, 100, 10, 0).empty());
    // Index 5 is pixel (1, 1) of the all-bright 4 x 4 mask, two steps from the outside beyond the
    // left or top edge.
    EXPECT_EQ (brightDistances (m, 100, 10, 1)[5], 2);
}
