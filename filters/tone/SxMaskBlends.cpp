/*
 * Blends one image into another pixel by pixel, with a mask, where there is one, deciding how much
 * shows. Each public function hands its options or a small formula to shared code: commonArea cuts
 * the rectangle to what all the images cover, then forEachPixel passes matching pixels and the
 * mask byte to a lambda. The five burn and dodge functions share burnDodgeThroughMask and differ
 * only in the grey flag, the mix and the strength; the two multiply functions share
 * multiplyThroughMask. Destination pixels outside the common rectangle keep their old value.
 */
#include "SxMaskBlends.h"

#include "SxBlendKernels.h"

#include "core/SxPixelHelpers.h"
#include "imaging/SxColourSpaces.h"
#include "imaging/SxPixelArea.h"

#include <algorithm>

namespace
{
/** The area of A (or the region inside it) that every other image also covers. */
SxPixelArea commonArea (const SxImageRgbaBytes& a, const SxRectF* region, std::initializer_list<std::pair<int, int>> others) noexcept
{
    auto area = SxPixelArea::ofRegion (region, a.width, a.height);
    for (auto [w, h] : others)
    {
        // right and bottom are inclusive, so a width of 100 allows x up to 99. Only these edges
        // shrink, since the images share their top left corner.
        area.right = std::min (area.right, w - 1);
        area.bottom = std::min (area.bottom, h - 1);
    }
    return area;
}

/** Calls fn (D pixel, A pixel, B pixel, mask byte) over the area; without a mask the byte is 255. */
template <typename Fn>
void forEachPixel (const SxPixelArea& area, SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                   const SxImageAlphaByte* mask, Fn fn) noexcept
{
    for (int y = area.top; y <= area.bottom; ++y)
    {
        const auto* ra = a.getLine (y);
        const auto* rb = b.getLine (y);
        const auto* rm = mask != nullptr ? mask->getLine (y) : nullptr;
        auto* rd = d.getLine (y);

        for (int x = area.left; x <= area.right; ++x)
            fn (rd + 4 * x, ra + 4 * x, rb + 4 * x, rm != nullptr ? (int) rm[x] : 255);
    }
}

juce::uint32 greyOf (juce::uint32 c) noexcept
{
    const auto g = (juce::uint8) ((sxRed (c) + sxGreen (c) + sxBlue (c)) / 3);
    return makeSxColour (sxAlpha (c), g, g, g);
}

enum class Mix { channels, lightness, burn, dodge };

void burnDodgeThroughMask (SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& overlay,
                           const SxImageAlphaByte& mask, bool grey, Mix mix, float strength) noexcept
{
    const auto area = commonArea (a, nullptr, { { d.width, d.height }, { overlay.width, overlay.height }, { mask.width, mask.height } });

    forEachPixel (area, d, a, overlay, &mask, [&] (juce::uint8* p, const juce::uint8* pa, const juce::uint8* po, int m) {
        const juce::uint32 base = pixelWord (pa);
        const juce::uint32 o = grey ? greyOf (pixelWord (po)) : pixelWord (po);

        juce::uint8 burn[4] = {}, dodge[4] = {}, mixed[4];
        colourBurnScaled (burn, base, o);
        colourDodgeScaled (dodge, base, o);

        if (mix == Mix::burn || mix == Mix::dodge)
        {
            std::copy_n (mix == Mix::burn ? burn : dodge, 4, mixed);
        }
        else
        {
            const juce::uint8 os[4] = { sxAlpha (o), sxRed (o), sxGreen (o), sxBlue (o) };
            mixed[0] = sxAlpha (base);
            for (int c = 1; c < 4; ++c)
            {
                // A dark overlay channel favours the burn, a bright one the dodge: overlay 51
                // gives w = 0.2, so burn 101 and dodge 203 mix to 80.8 + 40.6, truncated to 121.
                const float w = (float) os[c] / 255.0f;
                mixed[c] = sxTruncateToByte ((1.0f - w) * (float) burn[c] + (float) dodge[c] * w);
            }
            if (mix == Mix::lightness)
            {
                // Repeats the green mix of the loop above, because toHsl rewrites mixed in place;
                // the value goes into slot 2 before the pixel is converted back.
                const float w = (float) os[2] / 255.0f;
                Pixel::toHsl (mixed);
                mixed[2] = sxTruncateToByte ((1.0f - w) * (float) burn[2] + (float) dodge[2] * w);
                Pixel::fromHsl (mixed);
            }
        }

        // D's alpha must be read before lerpPixel, which writes into p.
        const float oldAlpha = p[0];
        lerpPixel (p, pixelWord (mixed), (float) sxAlpha (o) / 255.0f);
        const auto painted = pixelWord (p);
        // Mask 255, strength 0.5 and old alpha 255 give 127.
        const auto throughMask = sxTruncateToByte ((float) m / 255.0f * strength * oldAlpha);

        // The painted colour is already saved in a word, so p can be reset to A and take that
        // colour on top. The word's low byte is its alpha, swapped here for the masked one.
        std::copy_n (pa, 4, p);
        blendPixel (p, (painted & ~0xffu) | throughMask);
    });
}

template <typename ChannelProduct>
void multiplyThroughMask (SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, const SxImageAlphaByte& mask,
                          float strength, const SxRectF* region, ChannelProduct product) noexcept
{
    const auto area = commonArea (a, region, { { d.width, d.height }, { b.width, b.height }, { mask.width, mask.height } });

    forEachPixel (area, d, a, b, &mask, [&] (juce::uint8* pd, const juce::uint8* pa, const juce::uint8* pb, int m) {
        // Two bytes multiply to at most 65025, and 65025 >> 8 is 254, so white times white ends
        // just below white and both formulas passed in fit a byte.
        const auto colour = makeSxColour (pa[0], (juce::uint8) product (pb[1] * pa[1]), (juce::uint8) product (pb[2] * pa[2]),
                                          (juce::uint8) product (pb[3] * pa[3]));
        // Full mask, full alpha and strength 1 give 65025 / 65535, about 0.992, so a trace of D
        // stays.
        lerpPixel (pd, colour, (float) m * ((float) pb[0] * strength) / 65535.0f);
    });
}

int contrastLightChannel (int a, int bByte, float meanOfA, float amount) noexcept
{
    const float b = (float) bByte / 255.0f;
    float f, v;
    // Bytes from 128 up lift a, those up to 127 darken it. The first stage gives f, the second
    // works on f to give v, and amount mixes the two.
    if (b > 0.5f)
    {
        const float lift = (b - 0.5f) * 1.75f;
        // The brighter the whole pixel of A, the weaker the lift: a = 100, b = 1 and mean 0.4 give
        // 100 + 100 * 0.7656 * 1.6, truncated to 222.
        f = (float) std::min (255, (int) ((float) a + (float) a * lift * lift * (2.0f - meanOfA)));
        v = (float) sxTruncateToByte ((b - 0.5f) * f + f);
    }
    else
    {
        // With b = 0, a = 200 loses the full 55 it lacks to white and becomes 145.
        f = (float) std::max (0, (int) ((float) a - (1.0f - 2.0f * b) * (float) (255 - a)));
        v = (float) sxTruncateToByte (f - (1.0f - f / 255.0f) * 255.0f * (1.0f - 2.0f * b));
    }
    return sxTruncateToByte (f * (1.0f - amount) + v * amount);
}
} // namespace

void burnDodgeBlendThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& overlay,
                                const SxImageAlphaByte& mask) noexcept
{
    burnDodgeThroughMask (destination, a, overlay, mask, false, Mix::channels, 1.0f);
}

void greyBurnDodgeBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& overlay,
                         const SxImageAlphaByte& mask, float strength) noexcept
{
    burnDodgeThroughMask (destination, a, overlay, mask, true, Mix::channels, strength);
}

void greyBurnDodgeLightnessBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& overlay,
                                  const SxImageAlphaByte& mask) noexcept
{
    burnDodgeThroughMask (destination, a, overlay, mask, true, Mix::lightness, 1.0f);
}

void greyBurnThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& overlay,
                          const SxImageAlphaByte& mask) noexcept
{
    burnDodgeThroughMask (destination, a, overlay, mask, true, Mix::burn, 1.0f);
}

void greyDodgeThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& overlay,
                           const SxImageAlphaByte& mask) noexcept
{
    burnDodgeThroughMask (destination, a, overlay, mask, true, Mix::dodge, 1.0f);
}

void contrastLightBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float amount) noexcept
{
    const auto area = commonArea (a, nullptr, { { destination.width, destination.height }, { b.width, b.height } });

    forEachPixel (area, destination, a, b, nullptr, [amount] (juce::uint8* pd, const juce::uint8* pa, const juce::uint8* pb, int) {
        const float mean = (float) (pa[1] + pa[2] + pa[3]) / 765.0f;
        // The pixel is finished in out before D is written, so D may be the same image as A or B.
        juce::uint8 out[4] = { pb[0] };
        for (int c = 1; c < 4; ++c)
            out[c] = (juce::uint8) contrastLightChannel (pa[c], pb[c], mean, amount);
        std::copy_n (out, 4, pd);
    });
}

void hardLightGreyThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                               const SxImageAlphaByte& mask, const SxRectF* region) noexcept
{
    const auto area = commonArea (a, region, { { destination.width, destination.height }, { b.width, b.height }, { mask.width, mask.height } });

    forEachPixel (area, destination, a, b, &mask, [] (juce::uint8* pd, const juce::uint8* ra, const juce::uint8* rb, int m) {
        const juce::uint32 pa = pixelWord (ra), pb = pixelWord (rb);
        const int g = (int) ((float) sxGreen (pb) * 0.7f + (float) sxRed (pb) * 0.15f + (float) sxBlue (pb) * 0.15f);
        auto light = [g] (int c) {
            // A's channel c picks the branch, not the grey: c = 200 with g = 100 gives 255 - (55 *
            // 155 >> 7) = 189, and c = 100 with g = 200 gives 156.
            return (juce::uint8) (c >= 128 ? std::max (0, 255 - (((255 - c) * (255 - g)) >> 7)) : std::min (255, (c * g) >> 7));
        };
        const auto colour = makeSxColour ((juce::uint8) (sxAlpha (pb) * sxAlpha (pa) / 255), light (sxRed (pa)), light (sxGreen (pa)),
                                          light (sxBlue (pa)));
        // The light goes on unmasked first and the mask then pulls D back to A; in the other order
        // the mask would not limit the light.
        blendPixel (pd, colour);
        lerpPixel (pd, pa, 1.0f - (float) m / 255.0f);
    });
}

void multiplySquaredThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                                 const SxImageAlphaByte& mask, float strength, const SxRectF* region) noexcept
{
    multiplyThroughMask (destination, a, b, mask, strength, region, [] (int product) {
        // Squaring darkens further: channels 200 and 200 give 156 here, then 156 * 156 >> 8 = 95.
        const int m = product >> 8;
        return (m * m) >> 8;
    });
}

void multiplyThroughMaskStrength (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                                  const SxImageAlphaByte& mask, float strength, const SxRectF* region) noexcept
{
    multiplyThroughMask (destination, a, b, mask, strength, region, [] (int product) { return product >> 8; });
}
