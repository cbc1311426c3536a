/*
 * Checks tone curves evaluated from a point list, from four points directly and as a table of 256
 * levels. Evaluating a list may also change it: missing ends are added and x is clamped to 0..1,
 * so some tests read the list again after the call. The rest fix the answers for repeated x, too
 * few points and NaN.
 */
#include "drawing/curves/SxToneCurves.h"

#include <gtest/gtest.h>

namespace
{
using Points = std::vector<juce::Point<float>>;

TEST (ToneCurves, IdentityTableWithinOneLevel)
{
    Points line { { 0, 0 }, { 1, 1 } };
    const auto table = buildToneCurveTable (line);
    EXPECT_EQ (table[0], 0);
    EXPECT_EQ (table[255], 255);
    for (int i = 0; i < 256; ++i)
        EXPECT_NEAR (table[(size_t) i], i, 1) << i;
}

TEST (ToneCurves, StrictAndInclusiveEndTests)
{
    // At the last x the inclusive test still finds the last interval; the strict one
    // finds none and answers p4's y, unclamped.
    Points list { { 0, 0 }, { 0.3f, 0.2f }, { 0.6f, 0.7f }, { 1, 0.9f } };
    EXPECT_NEAR (toneCurveValue (1.0f, list), 0.9f, 1e-5f);
    EXPECT_FLOAT_EQ (toneCurveValue4 (1.0f, { 0, 0 }, { 0.3f, 0.2f }, { 0.6f, 0.7f }, { 1, 1.5f }), 1.5f);
    // An x before the first point lies in no interval either, so the answer is again the last y,
    // not the first.
    EXPECT_FLOAT_EQ (toneCurveValue4 (-0.5f, { 0, 0 }, { 0.3f, 0.2f }, { 0.6f, 0.7f }, { 1, 0.4f }), 0.4f);
    EXPECT_FLOAT_EQ (toneCurveValue (1.5f, list), 0.9f);
    EXPECT_NEAR (toneCurveValue4 (0.3f, { 0, 0 }, { 0.3f, 0.2f }, { 0.6f, 0.7f }, { 1, 0.9f }), 0.2f, 1e-5f);
}

TEST (ToneCurves, ListIsCompletedAndClamped)
{
    Points list { { 0.2f, 0.4f }, { 0.7f, 0.8f } };
    // The call adds ends that repeat the nearest y, so 0.1 lies on a stretch between two points at
    // 0.4.
    EXPECT_NEAR (toneCurveValue (0.1f, list), 0.4f, 0.02f);
    ASSERT_EQ (list.size(), 4u);
    EXPECT_EQ (list.front(), (juce::Point<float> { 0, 0.4f }));
    EXPECT_EQ (list.back(), (juce::Point<float> { 1, 0.8f }));

    Points wide { { -0.5f, 0.1f }, { 0.5f, 0.5f }, { 1.7f, 0.9f } };
    const auto table = buildToneCurveTable (wide);
    EXPECT_EQ (wide, (Points { { 0, 0.1f }, { 0.5f, 0.5f }, { 1, 0.9f } }));
    for (int v : table)
    {
        EXPECT_GE (v, 0);
        EXPECT_LE (v, 255);
    }
}

TEST (ToneCurves, DuplicateXAndDegenerateListsAreSafe)
{
    Points duplicates { { 0, 0 }, { 0.5f, 0.2f }, { 0.5f, 0.6f }, { 1, 1 } };
    const auto table = buildToneCurveTable (duplicates);
    // Entry 128 stands for 128 / 255 = 0.502, just past the doubled x, so the second of the two
    // points counts.
    EXPECT_NEAR (table[128], 0.6f * 255, 3);
    for (int v : table)
        EXPECT_TRUE (v >= 0 && v <= 255);

    Points empty;
    EXPECT_EQ (toneCurveValue (0.5f, empty), 0.0f);
    Points one { { 0.4f, 0.25f } };
    EXPECT_FLOAT_EQ (toneCurveValue (0.9f, one), 0.25f);
    Points far { { 0, 0 }, { 1.0e9f, 1 } };
    EXPECT_GE (toneCurveValue (5.0e8f, far), 0.0f);
    // Comparisons with NaN are false, so no interval matches and the last y is the answer.
    EXPECT_EQ (toneCurveValue (std::numeric_limits<float>::quiet_NaN(), far), 1.0f);
}
} // namespace
