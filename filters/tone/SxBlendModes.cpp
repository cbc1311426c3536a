/*
 * Blends RGBA pixels in place: a formula turns A, and a second image, mask or fixed colour, into a
 * new pixel that is then brought into D. The inputs are first cut down to one inclusive area by
 * blendArea, and a row and column loop, mostly eachPixel, walks it while pixelAt and valueAt fetch
 * the other inputs at the same position. Results laid over D with blendPixel, or mixed straight
 * into it with lerpPixel or mixBytes, depend on what D held before the call, while forms such as
 * softLightBlend and darkenBlend replace it. Since D may be the same image as A, a formula must
 * finish reading A's pixel before it writes D's.
 */
#include "filters/tone/SxBlendModes.h"

#include "filters/tone/SxBlendKernels.h"
#include "imaging/SxColourSpaces.h"
#include "imaging/SxPixelArea.h"

#include <algorithm>
#include <cmath>

namespace
{
/** The region within the size of every image given. */
template <typename... Images>
SxPixelArea blendArea (const SxRectF* region, const SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const Images&... others) noexcept

{
    // The sizes below mean something only when there are pixels, so a single missing image ends
    // the call here, before any width or height is used.
    if (! d.hasPixels() || ! a.hasPixels() || (! others.hasPixels() || ...))
        return {};
    const auto area = SxPixelArea::ofRegion (region, a.width, a.height);
    // right and bottom are inclusive, hence the - 1: a D 100 wide allows x up to 99. If the region
    // starts beyond a smaller image, right falls below left and the loops run zero times.
    int right = std::min (area.right, d.width - 1), bottom = std::min (area.bottom, d.height - 1);
    ((right = std::min (right, others.width - 1), bottom = std::min (bottom, others.height - 1)), ...);
    return { area.left, area.top, right, bottom };
}
} // namespace

namespace
{
/** The overlay family's loop: B resampled (nearest) when its size differs from A's. */
template <typename Alpha>
void overlayResampled (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, const SxRectF* region,
                       Alpha&& alphaOf) noexcept
{
    // B is checked here because it is deliberately left out of the blendArea call: its size may
    // differ from A's, so it must not shrink the area.
    if (! b.hasPixels())
        return;
    const auto area = blendArea (region, destination, a);
    const bool sameSize = b.width == a.width && b.height == a.height;
    for (int y = area.top; y <= area.bottom; ++y)
    {
        const auto* pa = a.getLine (y);
        auto* pd = destination.getLine (y);
        // Scales the row by the ratio of the heights and truncates: with A 100 high and B 50 high,
        // y = 75 reads row 37 of B. Equal sizes skip the float arithmetic and use y itself.
        const int by = sameSize ? y : (int) ((float) y * (float) b.height / (float) a.height);
        // The min keeps the row inside B even if the float scaling rounds up to b.height; the
        // column below gets the same guard.
        const auto* rowB = b.getLine (std::min (by, b.height - 1));
        for (int x = area.left; x <= area.right; ++x)
        {
            const int bx = sameSize ? x : std::min ((int) ((float) x * (float) b.width / (float) a.width), b.width - 1);
            const auto* p = pa + 4 * x;
            const auto* q = rowB + 4 * bx;
            // alphaOf receives the truncated product of the two alphas, so 128 and 128 arrive as
            // 64. In colour, 200 in A under 100 in B gives 255 - trunc (2 * 55 * 155 / 255) = 189.
            blendPixel (pd + 4 * x, makeSxColour (alphaOf ((int) ((float) (p[0] * q[0]) / 255.0f)),
                                                  (juce::uint8) overlayChannel (p[1], q[1]),
                                                  (juce::uint8) overlayChannel (p[2], q[2]),
                                                  (juce::uint8) overlayChannel (p[3], q[3])));
        }
    }
}

// NaN fails v == v and becomes 0. Without that test clamp would hand the NaN on to the pixel
// weights. Infinities end at 0 or 1.
float unitOrZero (float v) noexcept { return v == v ? std::clamp (v, 0.0f, 1.0f) : 0.0f; }
// Unlike unitOrZero this keeps negative values and values above 1, because it serves a factor and
// not a weight. Infinity must go, since infinity times a channel of 0 is NaN.
float finiteOrZero (float v) noexcept { return std::isfinite (v) ? v : 0.0f; }

/** Walks the area pixel by pixel: f (d, a, x, y) with D's and A's pixels. */
template <typename F>
void eachPixel (const SxPixelArea& area, SxImageRgbaBytes& d, const SxImageRgbaBytes& a, F&& f) noexcept
{
    // Both bounds are inclusive. A return inside f ends the work on one pixel, not the walk, and
    // the callers use that to skip pixels.
    for (int y = area.top; y <= area.bottom; ++y)
    {
        auto* pd = d.getLine (y);
        const auto* pa = a.getLine (y);
        for (int x = area.left; x <= area.right; ++x)
            f (pd + 4 * x, pa + 4 * x, x, y);
    }
}

// Neither accessor tests its coordinates, so the image must have been among those passed to
// blendArea for the area being walked.
inline const juce::uint8* pixelAt (const SxImageRgbaBytes& image, int x, int y) noexcept { return image.getLine (y) + 4 * x; }
inline juce::uint8 valueAt (const SxImageAlphaByte& image, int x, int y) noexcept { return image.getLine (y)[x]; }

/** Each of the four bytes: trunc (D * (1 - o) + new * o), clamped. */
inline void mixBytes (juce::uint8* d, const juce::uint8* colour, float o) noexcept
{
    // Alpha is mixed by the same weight as the colours; callers that must keep D's alpha cannot
    // use this as it stands. D = 100 and new = 200 at o = 0.5 give 150.
    for (int c = 0; c < 4; ++c)
        d[c] = sxTruncateToByte ((float) d[c] * (1.0f - o) + (float) colour[c] * o);
}

/** The HSL form of two pixels, combined by pick (hue, lightness, saturation source), back to RGB. */
inline juce::uint32 hslMix (const juce::uint8* a, const juce::uint8* b, bool saturationFromB, juce::uint8 alpha) noexcept
{
    // toHsl converts in place, so it works on copies; a and b may point straight into the images.
    juce::uint8 ha[4] = { a[0], a[1], a[2], a[3] }, hb[4] = { b[0], b[1], b[2], b[3] };
    Pixel::toHsl (ha);
    Pixel::toHsl (hb);
    // After the conversion byte 1 is hue, byte 2 lightness and byte 3 saturation. Hue is taken
    // from a and lightness from b, so swapping the arguments changes the blend. The caller's alpha
    // goes into byte 0.
    juce::uint8 mixed[4] = { alpha, ha[1], hb[2], saturationFromB ? hb[3] : ha[3] };
    Pixel::fromHsl (mixed);
    return pixelWord (mixed);
}
} // namespace

void overlayBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, const SxRectF* region) noexcept
{
    // The alpha is a product of two bytes over 255, so it already fits a byte and the cast loses
    // nothing.
    overlayResampled (destination, a, b, region, [] (int alpha) { return (juce::uint8) alpha; });
}

void overlayBlendOpacity (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float opacity,
                          const SxRectF* region) noexcept
{
    const float x = unitOrZero (opacity);
    // This truncates a second time, after the division in overlayResampled: an alpha of 65 at
    // opacity 0.5 gives 32. An opacity that is NaN counts as 0.
    overlayResampled (destination, a, b, region, [x] (int alpha) { return (juce::uint8) (int) ((float) alpha * x); });
}

void softLightBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, const SxRectF* region) noexcept
{
    const auto area = blendArea (region, destination, a, b);
    for (int y = area.top; y <= area.bottom; ++y)
    {
        const auto* pa = a.getLine (y);
        const auto* pb = b.getLine (y);
        auto* pd = destination.getLine (y);
        for (int x = area.left; x <= area.right; ++x)
        {
            const auto* p = pa + 4 * x;
            const auto* q = pb + 4 * x;
            // A's pixel is saved as a packed word because out may be the same memory as p, and the
            // copy below would overwrite the colour that lerpPixel has to move back to.
            const juce::uint32 original = pixelWord (p);
            // B's alpha sets how much of the soft light stays: a transparent B gives 1 and so A,
            // an opaque B gives 0 and so the full blend.
            const float towardsA = 1.0f - (float) q[0] / 255.0f;
            // Mid grey on mid grey stays put: for 128 and 128, m = 64 and s = 192, and the two
            // rounded parts 32 + 96 make 128.
            const juce::uint8 mixed[4] = { p[0], (juce::uint8) softLightChannel (p[1], q[1]),
                                           (juce::uint8) softLightChannel (p[2], q[2]), (juce::uint8) softLightChannel (p[3], q[3]) };
            auto* out = pd + 4 * x;
            std::copy (mixed, mixed + 4, out);
            lerpPixel (out, original, towardsA);
        }
    }
}

void overlayBlendThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                              const SxImageAlphaByte& mask, const SxRectF* region) noexcept
{
    eachPixel (blendArea (region, destination, a, b, mask), destination, a, [&] (juce::uint8* d, const juce::uint8* p, int x, int y)
    {
        const auto* q = pixelAt (b, x, y);
        // Rounds after each product, so the order matters for the last bit. Alphas of 255 and 128
        // give 128, and a mask value of 128 then brings that to 64.
        const int alpha = sxDivide255Rounded (sxDivide255Rounded (q[0] * p[0]) * valueAt (mask, x, y));
        blendPixel (d, makeSxColour ((juce::uint8) alpha, (juce::uint8) overlayChannel (p[1], q[1]),
                                     (juce::uint8) overlayChannel (p[2], q[2]), (juce::uint8) overlayChannel (p[3], q[3])));
    });
}

void overlayColourThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageAlphaByte& mask,
                               juce::uint32 colour, const SxRectF* region) noexcept
{
    eachPixel (blendArea (region, destination, a, mask), destination, a, [&] (juce::uint8* d, const juce::uint8* p, int x, int y)
    {
        // Evaluated left to right: mask times colour alpha is rounded first, then the product with
        // A's alpha is truncated. Mask 128, an opaque colour and A's alpha 128 give 128 and then
        // 64.
        const int alpha = sxDivide255Rounded (valueAt (mask, x, y) * sxAlpha (colour)) * p[0] / 255;
        blendPixel (d, makeSxColour ((juce::uint8) alpha, (juce::uint8) overlayChannel (p[1], sxRed (colour)),
                                     (juce::uint8) overlayChannel (p[2], sxGreen (colour)),
                                     (juce::uint8) overlayChannel (p[3], sxBlue (colour))));
    });
}

void overlayByDistance (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float opacity,
                        int threshold) noexcept
{
    const float x0 = unitOrZero (opacity);
    eachPixel (blendArea (nullptr, destination, a, b), destination, a, [&] (juce::uint8* d, const juce::uint8* p, int x, int y)
    {
        const auto* q = pixelAt (b, x, y);
        const int mean = (q[1] + q[2] + q[3]) / 3;
        // The further B's mean is from the threshold, in either direction, the stronger the
        // overlay; a mean equal to it gives alpha 0. With opaque pixels and full opacity, a mean
        // of 200 against 128 gives about 72. The threshold is not limited to 0..255, so the result
        // can pass 255 and is clamped below.
        const float alpha = (float) std::abs (mean - threshold) / 255.0f * (float) (q[0] * p[0]) * x0 / 255.0f;
        blendPixel (d, makeSxColour (sxTruncateToByte (alpha), (juce::uint8) halfScaleOverlayChannel (p[1], q[1]),
                                     (juce::uint8) halfScaleOverlayChannel (p[2], q[2]), (juce::uint8) halfScaleOverlayChannel (p[3], q[3])));
    });
}

void hardLightBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float opacity) noexcept
{
    const float o = unitOrZero (opacity);
    eachPixel (blendArea (nullptr, destination, a, b), destination, a, [&] (juce::uint8* d, const juce::uint8* p, int x, int y)
    {
        const auto* q = pixelAt (b, x, y);
        // The arguments of overlayChannel are swapped so that B's channel picks the branch: B =
        // 200 on A = 100 gives 189, where the plain overlay would give 156. A's alpha plays no
        // part in the weight.
        blendPixel (d, makeSxColour ((juce::uint8) (int) ((float) q[0] * o), (juce::uint8) overlayChannel (q[1], p[1]),
                                     (juce::uint8) overlayChannel (q[2], p[2]), (juce::uint8) overlayChannel (q[3], p[3])));
    });
}

void colorBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) noexcept
{
    eachPixel (blendArea (nullptr, destination, a, b), destination, a, [&] (juce::uint8* d, const juce::uint8* p, int x, int y)
    {
        const auto* q = pixelAt (b, x, y);
        const auto colour = hslMix (p, q, false, q[0]);
        const float t = (float) p[0] / 255.0f;
        // The mix starts from B and not from D, so D's former content has no influence. Where A is
        // transparent, t is 0 and D becomes B's pixel.
        juce::uint8 out[4] = { q[0], q[1], q[2], q[3] };
        lerpPixel (out, colour, t);
        std::copy (out, out + 4, d);
    });
}

void luminosityBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) noexcept
{
    eachPixel (blendArea (nullptr, destination, a, b), destination, a, [&] (juce::uint8* d, const juce::uint8* p, int x, int y)
    {
        const auto* q = pixelAt (b, x, y);
        const float t = (float) q[0] / 255.0f;
        // Here the mix starts from D's own pixel, in contrast to colorBlend, and is weighted by
        // B's alpha. The arguments are worked out before lerpPixel writes, so p may be the same
        // pixel as d.
        lerpPixel (d, hslMix (p, q, false, p[0]), t);
    });
}

void firstHueBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) noexcept
{
    eachPixel (blendArea (nullptr, destination, a, b), destination, a, [&] (juce::uint8* d, const juce::uint8* p, int x, int y)
    {
        const auto* q = pixelAt (b, x, y);
        const float t = (float) q[0] / 255.0f;
        // The true flag takes saturation from B as well, which leaves hue as A's one contribution
        // to the colour.
        lerpPixel (d, hslMix (p, q, true, p[0]), t);
    });
}

void screenColourOnto (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, juce::uint32 colour) noexcept
{
    // The channels and the weight are the same for the whole image, so they are unpacked once. k
    // has no alpha entry, which is why the loop pairs k[i] with p[i + 1].
    const int k[3] = { sxRed (colour), sxGreen (colour), sxBlue (colour) };
    const float t = (float) sxAlpha (colour) / 255.0f;
    eachPixel (blendArea (nullptr, destination, a), destination, a, [&] (juce::uint8* d, const juce::uint8* p, int, int)
    {
        juce::uint8 c[3];
        // For k = 100 and A = 200 this is 255 - 155 * 55 / 255, about 221.6, stored as 221.
        for (int i = 0; i < 3; ++i)
            c[i] = sxTruncateToByte (255.0f - (float) ((255 - k[i]) * (255 - p[i + 1])) / 255.0f);
        lerpPixel (d, makeSxColour (sxAlpha (colour), c[0], c[1], c[2]), t);
    });
}

void lightenScaledBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float factor) noexcept
{
    // A negative factor is allowed through; B's scaled channel is then at or below 0, and max
    // picks A.
    const float f = finiteOrZero (factor);
    eachPixel (blendArea (nullptr, destination, a, b), destination, a, [&] (juce::uint8* d, const juce::uint8* p, int x, int y)
    {
        const auto* q = pixelAt (b, x, y);
        juce::uint8 c[3];
        // With factor 1.5, B = 100 beats A = 120 as 150. Scaled values above 255 are clamped after
        // the comparison.
        for (int i = 0; i < 3; ++i)
            c[i] = sxTruncateToByte (std::max ((float) p[i + 1], (float) q[i + 1] * f));
        // D's own alpha is passed as the target, so the mix has the same alpha at both ends.
        lerpPixel (d, makeSxColour (d[0], c[0], c[1], c[2]), (float) q[0] / 255.0f);
    });
}

void darkenInto (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) noexcept
{
    eachPixel (blendArea (nullptr, destination, a, b), destination, a, [&] (juce::uint8* d, const juce::uint8* p, int x, int y)
    {
        const auto* q = pixelAt (b, x, y);
        // Starting at 1 leaves D's alpha byte untouched. The alphas of A and B are not consulted,
        // so a transparent pixel darkens as much as an opaque one.
        for (int c = 1; c < 4; ++c)
            d[c] = std::min (p[c], q[c]);
    });
}

void darkenBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float amount) noexcept
{
    const float x0 = unitOrZero (amount);
    eachPixel (blendArea (nullptr, destination, a, b), destination, a, [&] (juce::uint8* d, const juce::uint8* p, int x, int y)
    {
        const auto* q = pixelAt (b, x, y);
        const juce::uint32 original = pixelWord (p);
        juce::uint8 out[4] = { p[0], std::min (p[1], q[1]), std::min (p[2], q[2]), std::min (p[3], q[3]) };
        // The weight runs backwards, toward A: amount 1 keeps the full minimum, amount 0 restores
        // A's pixel. D's previous colour is not used in either case.
        lerpPixel (out, original, 1.0f - x0);
        std::copy (out, out + 4, d);
    });
}

void normalMergeInto (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) noexcept
{
    eachPixel (blendArea (nullptr, destination, a, b), destination, a, [&] (juce::uint8* d, const juce::uint8* p, int x, int y)
    {
        const auto* q = pixelAt (b, x, y);
        // The combined coverage stays within 0..255: alphas of 128 and 128 give 128 + 128 * 127 /
        // 255 = 191.75. The colour divisions use this float value, while the stored alpha is
        // truncated to 191.
        const float u = (float) p[0] + (float) q[0] * (float) (255 - p[0]) / 255.0f;
        if (u <= 0.0f)
            return; // both transparent: nothing to merge (and no division by 0)
        juce::uint8 merged[4] = { (juce::uint8) (int) u };
        for (int c = 1; c < 4; ++c)
            merged[c] = sxTruncateToByte ((float) q[c] * (float) q[0] / u + (float) p[c] * (float) p[0] / u);
        // The truncated coverage serves both as the fourth byte to mix and as the weight, so an
        // opaque A or B replaces D entirely.
        mixBytes (d, merged, (float) merged[0] / 255.0f);
    });
}

void colourDodgeInto (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) noexcept
{
    eachPixel (blendArea (nullptr, destination, a, b), destination, a, [&] (juce::uint8* d, const juce::uint8* p, int x, int y)
    {
        const auto* q = pixelAt (b, x, y);
        juce::uint8 dodged[4];
        // The dodge divides by 256 - B, which is at least 1 for a byte, so no zero test is needed.
        // A = 100 and B = 128 give 100 * 256 / 128 = 200.
        colourDodgePixel (dodged, p, pixelWord (q));
        mixBytes (d, dodged, (float) q[0] / 255.0f);
    });
}

namespace
{
inline juce::uint8 burnChannel (int a, int b) noexcept
{
    // Zero would be a divisor below. It gives 0 even for a = 255, whereas any b above 0 leaves a =
    // 255 at 255.
    if (b == 0)
        return 0;
    // For a = 200 and b = 128 the inverted base 0.216 divided by 0.502 is 0.430, which leaves
    // 0.570, or 145. The max catches dark bases, where the quotient exceeds 1.
    return sxTruncateToByte (255.0f * std::max (0.0f, 1.0f - (1.0f - (float) a / 255.0f) / ((float) b / 255.0f)));
}
} // namespace

void colourBurnInto (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float opacity) noexcept
{
    const float x0 = unitOrZero (opacity);
    eachPixel (blendArea (nullptr, destination, a, b), destination, a, [&] (juce::uint8* d, const juce::uint8* p, int x, int y)
    {
        const auto* q = pixelAt (b, x, y);
        const juce::uint8 burnt[4] = { p[0], burnChannel (p[1], q[1]), burnChannel (p[2], q[2]), burnChannel (p[3], q[3]) };
        // Opacity scales B's alpha, so a pixel changes in full only when both are at their
        // maximum. A's alpha is mixed into D's along with the colours.
        mixBytes (d, burnt, (float) q[0] / 255.0f * x0);
    });
}

void colourBurnByMaskInto (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageAlphaByte& mask, float amount,
                           const SxRectF* region) noexcept
{
    const float x0 = unitOrZero (amount);
    eachPixel (blendArea (region, destination, a, mask), destination, a, [&] (juce::uint8* d, const juce::uint8* p, int x, int y)
    {
        // The mask supplies the burn colour, not the coverage: 0 burns the channels to 0, and 255
        // leaves A's colour practically unchanged. How much of that reaches D is set by the amount
        // alone, equally for all pixels in the area.
        const int m = valueAt (mask, x, y);
        const juce::uint8 burnt[4] = { p[0], burnChannel (p[1], m), burnChannel (p[2], m), burnChannel (p[3], m) };
        mixBytes (d, burnt, x0);
    });
}

void linearBurnInto (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) noexcept
{
    eachPixel (blendArea (nullptr, destination, a, b), destination, a, [&] (juce::uint8* d, const juce::uint8* p, int x, int y)
    {
        const auto* q = pixelAt (b, x, y);
        // Channels 200 and 100 give 45; a sum of 255 or less gives 0, and the max must come before
        // the cast, which would wrap a negative value.
        lerpPixel (d, makeSxColour (p[0], (juce::uint8) std::max (0, p[1] + q[1] - 255), (juce::uint8) std::max (0, p[2] + q[2] - 255),
                                    (juce::uint8) std::max (0, p[3] + q[3] - 255)),
                   (float) q[0] / 255.0f);
    });
}

void multiplyColourThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageAlphaByte& mask,
                                juce::uint32 colour) noexcept
{
    const int k[3] = { sxRed (colour), sxGreen (colour), sxBlue (colour) };
    eachPixel (blendArea (nullptr, destination, a, mask), destination, a, [&] (juce::uint8* d, const juce::uint8* p, int x, int y)
    {
        juce::uint8 product[4] = { p[0] };
        // A white colour leaves A's channels as they are and black turns them to 0. The mask does
        // not enter here; it acts on the weight of the mix below.
        for (int c = 0; c < 3; ++c)
            product[c + 1] = (juce::uint8) sxDivide255Rounded (p[c + 1] * k[c]);
        mixBytes (d, product, (float) sxDivide255Rounded (sxAlpha (colour) * valueAt (mask, x, y)) / 255.0f);
    });
}

namespace
{
/** The mask multiply shared by the two "by mask" forms: e = 1 leaves A, e = 0 the full product. */
inline void multiplyByMaskPixel (juce::uint8* d, const juce::uint8* p, int m, bool full, float keep, juce::uint8 alpha) noexcept
{
    d[0] = alpha;
    for (int c = 1; c < 4; ++c)
    {
        // The product is held in a local so that d and p may be the same pixel. With m = 128, a
        // channel of 200 gives 100, and keep = 0.5 brings it back to 150. full stores the rounded
        // product directly, without the float mix and its truncation.
        const int product = sxDivide255Rounded (m * p[c]);
        d[c] = full ? (juce::uint8) product : sxTruncateToByte ((float) p[c] * keep + (float) product * (1.0f - keep));
    }
}
} // namespace

void multiplyByMaskInto (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageAlphaByte& mask, float amount) noexcept
{
    const float x0 = unitOrZero (amount);
    // h is derived from g and not from x0 so that the alpha below gets the same pair of weights
    // that multiplyByMaskPixel forms from keep.
    const float g = 1.0f - x0, h = 1.0f - g;
    eachPixel (blendArea (nullptr, destination, a, mask), destination, a, [&] (juce::uint8* d, const juce::uint8* p, int x, int y)
    {
        // At full amount alpha is copied exactly; otherwise it goes through the same weighted sum
        // and truncation as the colours.
        const auto alpha = x0 == 1.0f ? p[0] : sxTruncateToByte ((float) p[0] * h + (float) p[0] * g);
        multiplyByMaskPixel (d, p, valueAt (mask, x, y), x0 == 1.0f, g, alpha);
    });
}

void multiplyByMaskSelective (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageAlphaByte& mask,
                              const SxImageAlphaByte* selection, float amount) noexcept
{
    const float x0 = unitOrZero (amount);
    // The optional selection limits the area only when it is present, so valueAt never reads
    // outside it.
    const auto area = selection != nullptr ? blendArea (nullptr, destination, a, mask, *selection) : blendArea (nullptr, destination, a, mask);
    eachPixel (area, destination, a, [&] (juce::uint8* d, const juce::uint8* p, int x, int y)
    {
        const int s = selection != nullptr ? valueAt (*selection, x, y) : 255;
        // Skipping leaves D's pixel as it was. When D is a separate image, that is not the same as
        // writing A there.
        if (s == 0)
            return;
        // Selection and amount combine into the share of A to keep: s = 128 with amount 0.5 gives
        // about 0.75. The direct product is used only when both are at their maximum, where e is
        // 0.
        const float e = 1.0f - (float) s / 255.0f * x0;
        multiplyByMaskPixel (d, p, valueAt (mask, x, y), x0 == 1.0f && s == 255, e, p[0]);
    });
}

void multiplyThroughMaskInPlace (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageAlphaByte& mask,
                                 float amount) noexcept
{
    const float x0 = unitOrZero (amount);
    eachPixel (blendArea (nullptr, destination, a, mask), destination, a, [&] (juce::uint8* d, const juce::uint8* p, int x, int y)
    {
        const int m = valueAt (mask, x, y);
        if (m == 0)
            return;
        // D is a factor of the product and also the colour to fade back to, so its pixel is saved
        // before anything is written.
        const juce::uint32 old = pixelWord (d);
        juce::uint8 product[4] = { d[0] };
        for (int c = 1; c < 4; ++c)
            product[c] = (juce::uint8) sxDivide255Rounded (p[c] * d[c]);
        // A's alpha and the mask together set the strength. With l = 128 and amount 1 the product
        // moves back toward the old pixel by about 0.5; at l = 255 and amount 1 the fade would be
        // 0 and is skipped.
        const int l = sxDivide255Rounded (p[0] * m);
        if (x0 != 1.0f || l < 255)
            lerpPixel (product, old, 1.0f - (float) l / 255.0f * x0);
        std::copy (product, product + 4, d);
    });
}

namespace
{
/** Burn and dodge of a by b mixed by b's channels. */
inline void burnDodgeMix (juce::uint8* mixed, juce::uint32 a, juce::uint32 b) noexcept
{
    // The kernels move their output toward the result by b's alpha and so read it first; the
    // buffers must therefore be set, and they start at 0.
    juce::uint8 burn[4] = {}, dodge[4] = {};
    colourBurnScaled (burn, a, b);
    colourDodgeScaled (dodge, a, b);
    const juce::uint8 bc[4] = { sxAlpha (b), sxRed (b), sxGreen (b), sxBlue (b) };
    mixed[0] = sxAlpha (a);
    for (int c = 1; c < 4; ++c)
    {
        // The weight is taken channel by channel from b: dark channels lean to the burn and bright
        // ones to the dodge, with 0 and 255 giving one of them alone.
        const float w = (float) bc[c] / 255.0f;
        mixed[c] = sxTruncateToByte ((1.0f - w) * (float) burn[c] + (float) dodge[c] * w);
    }
}
} // namespace

void burnDodgeBlendInto (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) noexcept
{
    eachPixel (blendArea (nullptr, destination, a, b), destination, a, [&] (juce::uint8* d, const juce::uint8* p, int x, int y)
    {
        const auto* q = pixelAt (b, x, y);
        juce::uint8 mixed[4];
        burnDodgeMix (mixed, pixelWord (p), pixelWord (q));
        // lerpPixel moves alpha as well, so D's alpha is saved before it and put back after.
        const auto alpha = d[0];
        lerpPixel (d, pixelWord (mixed), (float) q[0] / 255.0f);
        d[0] = alpha;
    });
}

void greyBurnDodgeOverlayInto (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float amount) noexcept
{
    const float x0 = unitOrZero (amount);
    eachPixel (blendArea (nullptr, destination, a, b), destination, a, [&] (juce::uint8* d, const juce::uint8* p, int x, int y)
    {
        const auto* q = pixelAt (b, x, y);
        // One grey drives all the steps below. It carries B's alpha in the packed word, which the
        // burn and dodge kernels use as their strength; channels 30, 60 and 90 give g = 60.
        const int g = (int) ((float) (q[3] + q[2] + q[1]) / 3.0f);
        const juce::uint32 grey = makeSxColour (q[0], (juce::uint8) g, (juce::uint8) g, (juce::uint8) g);
        juce::uint8 burn[4] = {}, dodge[4] = {};
        colourBurnScaled (burn, pixelWord (p), grey);
        colourDodgeScaled (dodge, pixelWord (p), grey);
        const float w = (float) g / 255.0f;
        juce::uint8 mixed[4] = { p[0] };
        for (int c = 1; c < 4; ++c)
            mixed[c] = sxTruncateToByte ((float) burn[c] * (1.0f - w) + (float) dodge[c] * w);
        // The burn and dodge mix is pulled halfway back to A before the overlay; doing this later
        // would feed a different base into halfScaleOverlayChannel.
        lerpPixel (mixed, pixelWord (p), 0.5f);
        juce::uint8 out[4];
        for (int c = 1; c < 4; ++c)
        {
            // The overlay result is screened by the same grey: a mixed value of 100 with g = 128
            // stays 100 and then becomes 255 - 155 * 127 / 255, stored as 177.
            const int o = halfScaleOverlayChannel (mixed[c], g);
            const int screened = (int) (255.0f - (float) ((255 - o) * (255 - g)) / 255.0f);
            out[c] = sxTruncateToByte ((float) p[c] * (1.0f - x0) + (float) screened * x0);
        }
        // The loop above fills only the colours, so alpha must be set before the copy. Writing
        // through out keeps p intact until here when D is A.
        out[0] = sxLerpAlpha (mixed[0], p[0], x0, 1.0f - x0);
        std::copy (out, out + 4, d);
    });
}

void softBurnInto (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) noexcept
{
    if (! b.hasPixels())
        return;
    SxPixelArea area = blendArea (nullptr, destination, a, b);
    area.right = std::min (area.right, b.width - 1);
    area.bottom = std::min (area.bottom, b.height - 1);
    eachPixel (area, destination, a, [&] (juce::uint8* d, const juce::uint8* p, int x, int y)
    {
        const auto* q = pixelAt (b, x, y);
        // Alpha comes from B, unlike most of the blends here, and the copy below replaces D's
        // pixel without any mix.
        juce::uint8 out[4] = { q[0] };
        for (int c = 1; c < 4; ++c)
        {
            const int av = p[c], bv = q[c];
            int v;
            // A sum of 256 or more means bv is at least 1, so the first division cannot meet 0:
            // 200 and 100 give 255 - 70 = 185. Below that, 100 and 100 give 12800 / 155, or 82.
            // There av = 255 can occur only with bv = 0, and it is answered with 255 because 255 -
            // av would be 0.
            if (av + bv >= 256)
                v = 255 + ((av - 255) * 128) / bv;
            else
                v = av == 255 ? 255 : (int) ((float) (bv * 128) / (float) (255 - av));
            out[c] = (juce::uint8) std::clamp (v, 0, 255);
        }
        std::copy (out, out + 4, d);
    });
}
