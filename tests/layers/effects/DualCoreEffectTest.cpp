/*
 * Checks that an effect rendered as a top and a bottom half fills its image as if it had been done
 * in one piece. The test effect inverts colours pixel by pixel, so the overlap between the halves
 * cannot alter the picture, and it notes how many rows each half was given.
 */
#include "../LayerTestSupport.h"
#include "layers/effects/DualCoreEffect.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace layertest;

namespace
{
/** An effect that inverts the colour of the layers below, each half in its block,
    and records what the halves were given. */
class InvertingEffect final : public DualCoreEffect
{
public:
    std::unique_ptr<Layer> createInstance() const override { return std::make_unique<InvertingEffect>(); }

    void renderTopHalf (RenderContext&, SxImageRgbaBytes& block, const SxImageRgbaBytes& view) override
    {
        topRows = block.height;
        invert (block, view);
    }
    void renderBottomHalf (RenderContext& context, SxImageRgbaBytes& block, const SxImageRgbaBytes& view) override
    {
        bottomRows = block.height;
        scaleSeen = context.scale;
        invert (block, view);
    }
    float getOverlapRadius() override { return overlapRadius; }

    float overlapRadius = 2.0f;
    // Stays at -1 when a half is not called at all, which tells that apart from a call with 0
    // rows. Atomic, so the values can be read whichever thread ran the half.
    std::atomic<int> topRows { -1 }, bottomRows { -1 };
    std::atomic<float> scaleSeen { 0.0f };

private:
    static void invert (SxImageRgbaBytes& block, const SxImageRgbaBytes& view)
    {
        // The mask flips the three colour bytes and leaves the low alpha byte: 0x102030ff becomes
        // 0xefdfcfff.
        for (int y = 0; y < block.height; ++y)
            for (int x = 0; x < block.width; ++x)
                block.setPixel (view.getPixel (x, y) ^ 0xffffff00u, x, y);
    }
};
} // namespace

TEST (DualCoreEffect, RendersBothHalvesIntoTheLayerImage)
{
    struct Case { int height; float radius, scale; int top, bottom; };
    // half = h / 2; ov = trunc (radius * scale) kept to 0 .. min (half, h - half).
    for (auto c : { Case { 10, 2.0f, 1.5f, 8, 8 }, Case { 11, 0.0f, 1.0f, 5, 6 }, Case { 1, 4.0f, 1.0f, -1, 1 }, Case { 7, 50.0f, 1.0f, 6, 7 } })
    {
        InvertingEffect effect;
        effect.overlapRadius = c.radius;
        auto below = makePhotograph (6, c.height);
        RenderContext context;
        context.previous = below.get();
        context.scale = c.scale;
        renderLayerEffectDualCore (effect, context);
        ASSERT_NE (effect.image, nullptr);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < 6; ++x)
                ASSERT_EQ (effect.image->getPixel (x, y), below->getPixel (x, y) ^ 0xffffff00u) << c.height << ": " << x << ", " << y;
        // Rows are the half plus the overlap. Height 10 has halves of 5 and trunc (2 x 1.5) = 3,
        // so 8 each; height 7 has 3 and 4 with the overlap cut from 50 to 3, so 6 and 7. Height 1
        // leaves the top half empty.
        EXPECT_EQ (effect.topRows.load(), c.top) << c.height;
        EXPECT_EQ (effect.bottomRows.load(), c.bottom) << c.height;
        EXPECT_EQ (effect.scaleSeen.load(), c.scale);
    }
}
