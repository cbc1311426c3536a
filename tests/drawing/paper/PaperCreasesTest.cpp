/*
 * Checks that paper creases give the same height map however many processors share the rows, and
 * compares simple creases with heights worked out by hand. Segments and creases are paired by
 * index, and renderPaperCreases empties both lists, so each call needs its own copies. New maps
 * start at 0, which lets an untouched map be compared with a vector of zeros. The stored form of a
 * crease is checked separately, without rendering.
 */
#include "../../imaging/ImagingTestHelpers.h"
#include "core/SxPropertySet.h"
#include "drawing/paper/SxPaperCreases.h"
#include "drawing/shading/SxRowBands.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using imagingtest::ScopedCpuCount;

// Relies on rows without padding; the copy lets the heights outlive the map.
std::vector<float> valuesOf (const SxHeightMap& map)
{
    return { map.values, map.values + (size_t) map.width * (size_t) map.height };
}

SxCreaseData creaseOfType (int type, float depth, float width, float uneven, float bumps, int wayup = 0)
{
    SxCreaseData c;
    c.mCreaseType = type;
    c.mDepth = depth;
    c.mWidth = width;
    c.mUneven = uneven;
    c.mBumps = bumps;
    c.mWayup = wayup;
    return c;
}

/** Every crease kind over a map, with a second map and a mask: the heights of both. */
std::pair<std::vector<float>, std::vector<float>> renderAllKinds (int w, int h)
{
    SxHeightMap map (w, h), second (w, h);
    // At 17 x 13 the mask is narrower than the 60-pixel map, which covers a mask whose size does
    // not match.
    auto mask = imagingtest::noiseMask (17, 13);
    std::vector<SxSegment> segments { { { 2.0f, 1.0f }, { (float) w - 3.0f, (float) h - 1.0f } },
                                      { { 0.0f, (float) h * 0.5f }, { (float) w, (float) h * 0.4f } },
                                      { { (float) w * 0.3f, 0.0f }, { (float) w * 0.6f, (float) h } },
                                      { { (float) w * 0.5f, (float) h * 0.5f }, { (float) w * 0.9f, (float) h * 0.2f } } };
    std::vector<SxCreaseData> creases { creaseOfType (0, 0.6f, 0.3f, 0.4f, 0.7f), creaseOfType (1, 0.5f, 0.4f, 0.3f, 0.65f, 1),
                                        creaseOfType (2, 0.7f, 9.0f, 0.5f, 0.0f), creaseOfType (9, 0.4f, 5.0f, 0.2f, 0.0f, 1) };
    renderPaperCreases (map, &second, segments, creases, mask.get());
    EXPECT_TRUE (segments.empty());
    EXPECT_TRUE (creases.empty());
    return { valuesOf (map), valuesOf (second) };
}

TEST (PaperCreases, SameHeightsOnOneTwoAndFourProcessors)
{
    // The low heights give fewer rows than processors, or hardly more, so some bands are empty;
    // 101 does not divide evenly.
    for (int h : { 1, 2, 3, 4, 5, 6, 7, 100, 101 })
    {
        std::pair<std::vector<float>, std::vector<float>> first;
        for (int cpus : { 1, 2, 4 })
        {
            ScopedCpuCount scoped (cpus);
            auto result = renderAllKinds (60, h);
            // One processor has to come first in the list above, as its result is the reference
            // for the others.
            if (cpus == 1)
                first = result;
            else
            {
                // Compared byte for byte, so even a difference in the last bit or in the sign of a
                // zero fails.
                EXPECT_EQ (0, std::memcmp (result.first.data(), first.first.data(), first.first.size() * sizeof (float))) << h << " rows, " << cpus;
                EXPECT_EQ (0, std::memcmp (result.second.data(), first.second.data(), first.second.size() * sizeof (float))) << h << " rows, " << cpus;
            }
        }
        // Two flat maps would also be equal, so one size is checked for actual relief.
        if (h == 100)
        {
            bool anyRelief = false;
            for (float v : first.first)
                anyRelief = anyRelief || v != 0.0f;
            EXPECT_TRUE (anyRelief);
        }
    }
}

TEST (PaperCreases, BandsCoverEveryRowOnceAndStayInside)
{
    struct Case { int cpus, height; std::vector<std::pair<int, int>> bands; };
    // Bottoms are inclusive. 100 rows on 4 processors give 25 to the first band, 24 to each middle
    // one and the remaining 27 to the last; 3 rows on 4 processors all go to the last band.
    const Case cases[] = {
        { 2, 101, { { 0, 49 }, { 50, 100 } } },
        { 4, 100, { { 0, 24 }, { 25, 48 }, { 49, 72 }, { 73, 99 } } },
        { 4, 3, { { 0, -1 }, { 0, -1 }, { 0, -1 }, { 0, 2 } } },
        { 1, 5, { { 0, 4 } } },
    };
    for (auto& c : cases)
    {
        const auto bands = splitRowsForProcessors (c.height, c.cpus);
        ASSERT_EQ (bands.size(), c.bands.size());
        for (size_t i = 0; i < bands.size(); ++i)
        {
            if (c.bands[i].second < c.bands[i].first)
                EXPECT_TRUE (bands[i].isEmpty()) << c.height << " band " << i;
            else
            {
                EXPECT_EQ (bands[i].top, c.bands[i].first) << c.height << " band " << i;
                EXPECT_EQ (bands[i].bottom, c.bands[i].second) << c.height << " band " << i;
            }
        }
    }
}

TEST (PaperCreases, FoldsAndUnknownTypesLeaveTheMapAlone)
{
    for (int type : { 3, 5 })
    {
        SxHeightMap map (40, 30);
        std::vector<SxSegment> segments { { { 1.0f, 1.0f }, { 38.0f, 28.0f } } };
        std::vector<SxCreaseData> creases { creaseOfType (type, 1.0f, 0.5f, 0.5f, 0.5f) };
        renderPaperCreases (map, nullptr, segments, creases, nullptr);
        EXPECT_EQ (valuesOf (map), std::vector<float> (40 * 30, 0.0f)) << type;
    }
}

TEST (PaperCreases, EvenStepEdgeReachesItsFullHeightAtItsWidth)
{
    // A diagonal from (0, 0) to (40, 40): the side below it (y < x) is a < 0 and rises.
    for (int wayup : { 0, 1 })
    {
        SxHeightMap map (60, 50);
        std::vector<SxSegment> segments { { { 0.0f, 0.0f }, { 40.0f, 40.0f } } };
        std::vector<SxCreaseData> creases { creaseOfType (2, 0.5f, 8.0f, 0.0f, 0.0f, wayup) };
        renderPaperCreases (map, nullptr, segments, creases, nullptr);
        // That is (0.25 + 0.5) * 7 = 5.25, downwards for wayup 0 and upwards for 1.
        const float full = (0.5f * 0.5f + 0.5f) * 7.0f * (wayup != 0 ? 1.0f : -1.0f);
        EXPECT_FLOAT_EQ (map.getLine (5)[20], full);   // 10.6 pixels from the line
        // x = 42 is past the segment's end, but the pixel lies 12 / sqrt 2 = 8.5 from its line,
        // more than the width of 8, so the step is full here too.
        EXPECT_FLOAT_EQ (map.getLine (30)[42], full);
        // c is the distance as a share of the width, 4.24 / 8 = 0.53, and the height follows its
        // cube: 0.149 * 5.25 = 0.78.
        const float c = 6.0f / std::sqrt (2.0f) / 8.0f; // (20, 14) lies 6 / sqrt 2 from the line
        EXPECT_NEAR (map.getLine (14)[20], full * c * c * c, 1e-4f);
        EXPECT_EQ (map.getLine (20)[5], 0.0f);          // the other side stays flat
        EXPECT_EQ (map.getLine (5)[49], 0.0f);          // outside the box (x <= 40 + 8)
    }
}

TEST (PaperCreases, NarrowStepsAndGroovesAreSkipped)
{
    for (int type : { 2, 9 })
    {
        SxHeightMap map (30, 30);
        std::vector<SxSegment> segments { { { 15.0f, 0.0f }, { 15.0f, 29.0f } } };
        std::vector<SxCreaseData> creases { creaseOfType (type, 0.5f, 0.75f, 0.0f, 0.0f) };
        renderPaperCreases (map, nullptr, segments, creases, nullptr);
        EXPECT_EQ (valuesOf (map), std::vector<float> (30 * 30, 0.0f)) << type;
    }
}

TEST (PaperCreases, ShorterCreaseListRendersTheCommonPairs)
{
    SxHeightMap both (40, 40), one (40, 40);
    const SxSegment a { { 5.0f, 5.0f }, { 35.0f, 30.0f } }, b { { 0.0f, 20.0f }, { 40.0f, 22.0f } };
    std::vector<SxSegment> two { a, b }, single { a };
    // The second list is copied before the first render, which empties the original.
    std::vector<SxCreaseData> creases { creaseOfType (1, 0.5f, 0.3f, 0.0f, 0.5f) }, same (creases);
    renderPaperCreases (both, nullptr, two, creases, nullptr);
    renderPaperCreases (one, nullptr, single, same, nullptr);
    // Segment b has no crease to pair with and must leave no trace.
    EXPECT_EQ (valuesOf (both), valuesOf (one));
}

TEST (PaperCreases, EvenLinesIgnoreTheMaskAndPressOrRaise)
{
    SxHeightMap plain (50, 50), masked (50, 50), raised (50, 50);
    auto mask = imagingtest::noiseMask (50, 50);
    const SxSegment seg { { 10.0f, 12.0f }, { 40.0f, 35.0f } };
    auto crease = creaseOfType (0, 0.5f, 0.25f, 0.0f, 0.0f);
    auto up = crease;
    // A value other than 0 and 1 still counts as raised.
    up.mWayup = 7;
    { std::vector<SxSegment> s { seg }; std::vector<SxCreaseData> c { crease }; renderPaperCreases (plain, nullptr, s, c, nullptr); }
    { std::vector<SxSegment> s { seg }; std::vector<SxCreaseData> c { crease }; renderPaperCreases (masked, nullptr, s, c, mask.get()); }
    { std::vector<SxSegment> s { seg }; std::vector<SxCreaseData> c { up }; renderPaperCreases (raised, nullptr, s, c, nullptr); }
    EXPECT_EQ (valuesOf (plain), valuesOf (masked));
    float lowest = 0.0f;
    for (size_t i = 0; i < (size_t) 50 * 50; ++i)
    {
        EXPECT_LE (plain.values[i], 0.0f);
        // Raising is the exact mirror of pressing; 0 and -0 compare equal here, unlike in a
        // memcmp.
        EXPECT_EQ (raised.values[i], -plain.values[i]);
        lowest = std::min (lowest, plain.values[i]);
    }
    // Rules out a flat map, which would pass the loop above.
    EXPECT_LT (lowest, -0.1f);
}

TEST (PaperCreases, SingleCreaseReliefOfACoincidentSegmentIsASpot)
{
    SxHeightMap map (64, 64);
    const SxSegment dot { { 32.0f, 32.0f }, { 32.0f, 32.0f } };
    auto crease = creaseOfType (1, 1.0f, 0.1f, 0.0f, 0.0f);
    // The crease is prepared with its segment and seed first, because it is rendered directly here
    // and not through renderPaperCreases.
    crease.prepare (dot, crease.mSeed);
    renderCreaseRelief (dot, map, crease, nullptr);
    // h = trunc (64 * 0.1) = 6: the spot reaches about 0.75 * 6 = 4.5 pixels.
    EXPECT_LT (map.getLine (32)[32], -0.5f);
    // Pixel 36 is 4 away from the centre, within the reach of 4.5; pixel 38 and row 26 are 6 away,
    // beyond it.
    EXPECT_LT (map.getLine (32)[36], 0.0f);
    EXPECT_EQ (map.getLine (32)[38], 0.0f);
    EXPECT_EQ (map.getLine (26)[32], 0.0f);
}

TEST (PaperCreases, StoredFormRoundTripsAndMissingKeysReadZero)
{
    // These fractions have exact binary and short decimal forms, so the values read back can be
    // compared exactly.
    SxCreaseData c = creaseOfType (9, 0.125f, 3.5f, 0.75f, 0.25f, 1);
    c.mFrequency = 31.0f;
    c.mSeed = 17;
    SxPropertySet outer;
    c.saveToPropertySet (outer, "crease");
    SxCreaseData back;
    back.loadFromPropertySet (outer, "crease");
    EXPECT_EQ (back.mCreaseType, 9);
    EXPECT_EQ (back.mDepth, 0.125f);
    EXPECT_EQ (back.mWidth, 3.5f);
    EXPECT_EQ (back.mWayup, 1);
    EXPECT_EQ (back.mFrequency, 31.0f);
    EXPECT_EQ (back.mSeed, 17);
    EXPECT_EQ (back.mUneven, 0.75f);
    EXPECT_EQ (back.mBumps, 0.25f);

    // The set is present but holds a single key: the others are overwritten with 0, although a new
    // object starts with seed 5 and type 1.
    SxPropertySet partial, nested;
    nested.setValue ("mDepth", "0.5");
    setChildSetProperty (partial, "crease", nested);
    SxCreaseData fromPartial;
    fromPartial.loadFromPropertySet (partial, "crease");
    EXPECT_EQ (fromPartial.mSeed, 0);
    EXPECT_EQ (fromPartial.mCreaseType, 0);
    EXPECT_EQ (fromPartial.mDepth, 0.5f);

    SxCreaseData untouched;
    // When the set itself is absent nothing is overwritten and the defaults stay.
    untouched.loadFromPropertySet (partial, "absent");
    EXPECT_EQ (untouched.mSeed, 5);
    EXPECT_EQ (untouched.mCreaseType, 1);
}
} // namespace
