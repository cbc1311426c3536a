#include "filters/alpha/SxAlphaHelpers.h"
#include "filters/alpha/SxOpacityRows.h"
#include "imaging/SxVectorPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
struct WidestAfterwards
{
    ~WidestAfterwards() { setVectorWidthLimitForTesting (SxVectorWidth::avx512); }
};
} // namespace

TEST (OpacityRows, EveryWidthMatchesTheOnePixelBlend)
{
    // Every destination alpha meets every coverage, in rows of 1 to 19 pixels so
    // that short rows and partial vectors are covered, for both opacity forms the
    // pencil dabs use (a byte product over 65025, one byte over 255).
    std::vector<juce::uint8> start (4 * 65536), coverage (65536);
    juce::Random random (4);
    for (int i = 0; i < 65536; ++i)
    {
        start[(size_t) (4 * i)] = (juce::uint8) (i >> 8);
        for (int c = 1; c < 4; ++c)
            start[(size_t) (4 * i + c)] = (juce::uint8) random.nextInt (256);
        coverage[(size_t) i] = (juce::uint8) i;
    }
    const juce::uint32 colours[] = { 0x3060a0ffu, 0xc02010feu, 0x10f08064u, 0x80808001u, 0x20406000u };
    const float scales[] = { 1.0f, 0.55f, 0.0031f, 1.7f, 300.0f, -1.0f, 0.0f,
                             std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() };
    const struct { int factor; float divisor; } forms[] = { { 255, 65025.0f }, { 1, 255.0f } };

    const WidestAfterwards restore;
    for (const auto& form : forms)
        for (auto colour : colours)
            for (float scale : scales)
            {
                auto expected = start;
                for (int i = 0; i < 65536; ++i)
                    if (coverage[(size_t) i] != 0)
                        blendPixelWithOpacity (expected.data() + 4 * i, colour,
                                               (float) form.factor * (float) coverage[(size_t) i] * scale / form.divisor);
                for (auto width : { SxVectorWidth::baseline, SxVectorWidth::avx, SxVectorWidth::avx512 })
                    for (bool roomBeyond : { false, true })
                    {
                        setVectorWidthLimitForTesting (width);
                        auto row = start;
                        for (int i = 0, n = 1; i < 65536; i += n, n = n % 19 + 1)
                        {
                            const int count = std::min (n, 65536 - i);
                            blendRowWithOpacity (row.data() + 4 * i, coverage.data() + i, count, roomBeyond ? 65536 - i : count,
                                                 colour, form.factor, scale, form.divisor);
                        }
                        ASSERT_EQ (std::memcmp (row.data(), expected.data(), row.size()), 0)
                            << form.factor << " " << colour << " " << scale << " " << (int) width << " " << roomBeyond;
                    }
            }
}

TEST (OpacityRows, PixelsBeyondTheCountAreLeftAlone)
{
    // With room for the count only, the buffers end there, so the sanitizer sees
    // any access past them; with room to spare, the extra pixels keep their bytes.
    const WidestAfterwards restore;
    for (auto width : { SxVectorWidth::baseline, SxVectorWidth::avx })
        for (int room : { 5, 16 })
        {
            setVectorWidthLimitForTesting (width);
            std::vector<juce::uint8> row ((size_t) (4 * room), 7), coverage (5, 255);
            blendRowWithOpacity (row.data(), coverage.data(), 5, room, 0x102030ffu, 255, 1.0f, 65025.0f);
            for (int i = 0; i < room; ++i)
                EXPECT_EQ (row[(size_t) (4 * i)], i < 5 ? 255 : 7) << i;
        }
}
