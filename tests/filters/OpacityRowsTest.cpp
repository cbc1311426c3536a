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
    ~WidestAfterwards() { resetVectorWidthLimitForTesting(); }
};
} // namespace

TEST (OpacityRows, EveryWidthMatchesTheOnePixelBlend)
{
    // A 256 x 256 picture whose row is the destination alpha and whose column is
    // the coverage, so every pair meets, blended in blocks 1 to 19 pixels wide
    // and 1 to 5 rows high (short rows and partial vectors), for both opacity
    // forms the dabs use (a byte product over 65025, one byte over 255).
    constexpr int side = 256;
    std::vector<juce::uint8> start (4 * side * side), coverage (side * side);
    juce::Random random (4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            const auto i = (size_t) (y * side + x);
            start[4 * i] = (juce::uint8) y;
            for (size_t c = 1; c < 4; ++c)
                start[4 * i + c] = (juce::uint8) random.nextInt (256);
            coverage[i] = (juce::uint8) x;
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
                const OpacityBlend blend { colour, form.factor, scale, form.divisor };
                auto expected = start;
                for (size_t i = 0; i < coverage.size(); ++i)
                    if (coverage[i] != 0)
                        blendPixelWithOpacity (expected.data() + 4 * i, colour,
                                               (float) form.factor * (float) coverage[i] * scale / form.divisor);
                for (auto width : { SxVectorWidth::baseline, SxVectorWidth::avx2, SxVectorWidth::avx512 })
                    for (bool roomBeyond : { false, true })
                    {
                        setVectorWidthLimitForTesting (width);
                        auto picture = start;
                        for (int y = 0, h = 1; y < side; y += h, h = h % 5 + 1)
                            for (int x = 0, n = 1; x < side; x += n, n = n % 19 + 1)
                            {
                                const int count = std::min (n, side - x), rows = std::min (h, side - y);
                                const auto at = (size_t) (y * side + x);
                                blendRowsWithOpacity (picture.data() + 4 * at, 4 * side, coverage.data() + at, side, count, rows,
                                                      roomBeyond ? side - x : count, blend);
                            }
                        ASSERT_EQ (std::memcmp (picture.data(), expected.data(), picture.size()), 0)
                            << form.factor << " " << colour << " " << scale << " " << (int) width << " " << roomBeyond;
                    }
            }
}

TEST (OpacityRows, PixelsBeyondTheCountAreLeftAlone)
{
    // With room for the count only, the buffers end there, so the sanitizer sees
    // any access past them; with room to spare, the extra pixels keep their bytes.
    const WidestAfterwards restore;
    for (auto width : { SxVectorWidth::baseline, SxVectorWidth::avx2 })
        for (int room : { 5, 16 })
        {
            setVectorWidthLimitForTesting (width);
            std::vector<juce::uint8> row ((size_t) (4 * room), 7), coverage (5, 255);
            blendRowsWithOpacity (row.data(), row.size(), coverage.data(), 5, 5, 1, room, { 0x102030ffu, 255, 1.0f, 65025.0f });
            for (int i = 0; i < room; ++i)
                EXPECT_EQ (row[(size_t) (4 * i)], i < 5 ? 255 : 7) << i;
        }
}
