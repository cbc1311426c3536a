#include "filters/tint/SxGlowTone.h"

#include "core/SxNumeric.h"
#include "core/SxPixelHelpers.h"
#include "filters/tint/SxLightnessTints.h"
#include "imaging/SxBrightnessContrast.h"
#include "imaging/SxBlurs.h"
#include "imaging/SxColourSpaces.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxParallel.h"
#include "imaging/SxRandom.h"

#include <algorithm>
#include <cmath>

namespace
{
inline float finiteOrZero (float v) noexcept { return v == v ? v : 0.0f; }
inline int clampByte (int v) noexcept { return std::clamp (v, 0, 255); }
inline juce::uint32 wordOf (const juce::uint8* p) noexcept { return makeSxColour (p[0], p[1], p[2], p[3]); }

/** The single-precision power contrast of one value already brightened. */
juce::uint8 contrastValue (int c, float contrast) noexcept
{
    if (contrast == 0.0f)
        return (juce::uint8) c;
    const float v = (float) c / 255.0f;
    const float h = v <= 0.5f ? v : 1.0f - v;
    const float n = contrast < 0.0f ? std::pow (2.0f * h, contrast + 1.0f) * 0.5f
                                    : std::pow (2.0f * std::max (h, 0.0f), 1.0f / (1.0f - contrast)) * 0.5f;
    return (juce::uint8) sxTruncate ((v > 0.5f ? 1.0f - n : n) * 255.0f);
}

/** One channel of the glow's strong soft light: base byte b, glow byte s. */
int glowChannel (int b, int s) noexcept
{
    const float a = (float) b / 255.0f;
    const float fs = (float) s;
    const int d = clampByte (sxTruncate (a > 0.5f ? (a - 0.5f) * fs + fs : fs - (1.0f - fs / 255.0f) * 255.0f * (1.0f - 2.0f * a)));
    const float e = (float) d / 255.0f, fd = (float) d;
    return clampByte (sxTruncate (e > 0.5f ? (e - 0.5f) * fd + fd : fd - (1.0f - 2.0f * e) * ((1.0f - e) * 255.0f)));
}
} // namespace

void brightnessContrastImage (SxImageRgbaBytes& image, float amount, float brightness, float contrast) noexcept
{
    const float keep = 1.0f - finiteOrZero (amount);
    juce::uint8 bright[256], curve[256];
    buildScalingBrightnessTable (bright, brightness);
    const float c = clampContrast (contrast);
    for (int v = 0; v < 256; ++v)
    {
        // The pixel moved toward itself: only the lerp's rounding can change it.
        const int self = sxTruncateToByte ((float) v * keep + (float) v * (1.0f - keep));
        curve[v] = contrastValue (bright[self], c);
    }
    sxParallelRows (image.height, 64, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            auto* p = image.getLine (y);
            for (int x = 0; x < image.width; ++x, p += 4)
            {
                p[1] = curve[p[1]];
                p[2] = curve[p[2]];
                p[3] = curve[p[3]];
            }
        }
    });
}

void blendGlowTint (SxImageRgbaBytes& image, SxImageRgbaBytes& glow, float mix, juce::uint32 colour, float amount) noexcept
{
    if (image.width != glow.width || image.height != glow.height)
        return;
    mix = finiteOrZero (mix);
    sxParallelRows (image.height, 64, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            auto* b = image.getLine (y);
            auto* s = glow.getLine (y);
            for (int x = 0; x < image.width; ++x, b += 4, s += 4)
            {
                const auto before = wordOf (s);
                const auto mixed = makeSxColour (b[0], (juce::uint8) glowChannel (b[1], s[1]), (juce::uint8) glowChannel (b[2], s[2]),
                                                 (juce::uint8) glowChannel (b[3], s[3]));
                lerpPixel (s, mixed, (float) b[0] / 255.0f * 0.5f);
                b[1] = s[1];
                b[2] = s[2];
                b[3] = s[3];
                lerpPixel (b, before, mix);
                Pixel::tintByLightness (b, colour, amount);
            }
        }
    });
}

void addHighlightGlow (SxImageRgbaBytes& image, juce::uint32 colour, float range, float radius, float opacity)
{
    range = finiteOrZero (range);
    SxImageRgbaBytes glow (image.width, image.height), held (image.width, image.height);
    if (! glow.hasPixels() || ! held.hasPixels())
        return;

    // The weight depends on the channel mean alone and the scaled alpha on the pixel's
    // alpha alone: two small tables carry the per-pixel work.
    float weight[256];
    int scaledAlpha[256];
    for (int v = 0; v < 256; ++v)
    {
        weight[v] = lightnessStep (makeSxColour (255, (juce::uint8) v, (juce::uint8) v, (juce::uint8) v), 1.0f - range, range);
        scaledAlpha[v] = sxTruncate ((float) v / 255.0f * (float) sxAlpha (colour));
    }
    const juce::uint32 colourBits = colour & ~0xffu;
    sxParallelRows (image.height, 64, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            const auto* p = image.getLine (y);
            auto* g = glow.getLineWords (y);
            for (int x = 0; x < image.width; ++x, p += 4)
            {
                const int alpha = sxTruncate ((float) scaledAlpha[p[0]] * weight[(p[1] + p[2] + p[3]) / 3]);
                g[x] = colourBits | (juce::uint32) (alpha & 255);
            }
        }
    });

    const float r = finiteOrZero (radius) * 0.5f + 1.0f;
    boxBlurRgba (glow, held, r);   // held = one blur
    boxBlurRgba (held, glow, r);   // glow = two blurs
    compositeOver (held, glow);    // the double blur laid over the single one
    boxBlurRgba (held, glow, r);
    compositeOverWithOpacity (image, glow, finiteOrZero (opacity));
}

void falloffCurveDithered (SxImageAlphaByte& image, int start, int end)
{
    const juce::int64 span = (juce::int64) end - start;
    if (span == 0)
        return;
    const auto random = getDitherRandomSource();
    for (int y = 0; y < image.height; ++y)
    {
        auto* row = image.getLine (y);
        for (int x = 0; x < image.width; ++x)
        {
            const float t = std::clamp (1.0f - (float) row[x] / (float) span, 0.0f, 1.0f);
            const float r = random();
            row[x] = (juce::uint8) clampByte (sxTruncate ((r - 0.5f) * 3.0f + (1.0f - (1.0f - t) * (1.0f - t)) * 255.0f));
        }
    }
}

void shiftPixelHue (juce::uint8* pixel, float amount) noexcept
{
    Pixel::toHsl (pixel);
    pixel[1] = (juce::uint8) (sxTruncate (finiteOrZero (amount) * 100.0f + (float) pixel[1]) & 255);
    Pixel::fromHsl (pixel);
}
