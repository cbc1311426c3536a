/*
 * Applies tone, glow and colour effects to whole images, leaving blurs, contrast curves and
 * single-pixel tints to shared helpers. Channel-wise tone changes are folded into a 256-entry
 * table before the pixel loop, and steps that need all channels of a pixel run after it. The
 * two-image loops cover only the overlap of both sizes, so mismatched images are cut, not
 * rejected.
 */
#include "filters/tint/SxToneAndTint.h"

#include "core/SxPixelHelpers.h"
#include "filters/tint/SxGlowTone.h"
#include "filters/tint/SxLightnessTints.h"
#include "imaging/SxBrightnessContrast.h"
#include "imaging/SxBlurs.h"
#include "imaging/SxToneBlend.h"

#include <algorithm>
#include <cmath>

void applyGlow (SxImageRgbaBytes& image, juce::uint32 colour, float tintOpacity, float blurRadius, float glowAmount,
                float strength)
{
    if (! image.hasPixels())
        return;
    brightnessContrast (image, image, strength * 0.25f, strength * 0.45f);

    // Copied after the tone step, so the sharp and blurred versions share the same brightness and
    // contrast. If the copy fails, the image keeps the tone change alone.
    auto sharp = image.clone();
    if (sharp == nullptr || ! sharp->hasPixels())
        return;
    boxBlurRgba (*sharp, image, blurRadius);
    blendGlowTint (image, *sharp, 1.0f - glowAmount, colour, tintOpacity);
}

void toneAndTint (SxImageRgbaBytes& target, const SxImageRgbaBytes& source, float brightness, float contrast,
                  juce::uint32 tintColour, float tintAmount, float hueShift) noexcept
{
    brightness = clampBrightness (brightness);
    const auto curve = makeContrastCurve (contrast);
    juce::uint8 brighter[256];
    buildScalingBrightnessTable (brighter, brightness);
    if (! std::isfinite (hueShift))
        hueShift = 0.0f;

    // The tint's strength is the low byte of trunc (alpha x amount); kept in range
    // first so that the conversion is defined for any amount.
    const float scaledAlpha = (float) sxAlpha (tintColour) * tintAmount;
    // NaN and negative products fail the comparison and give 0. Larger ones wrap: alpha 200 with
    // amount 1.5 gives 300, kept as 44.
    const int tintAlpha = scaledAlpha > 0.0f ? (int) ((juce::int64) std::min (scaledAlpha, 1.0e9f) & 255) : 0;
    tintColour = (tintColour & 0xffffff00u) | (juce::uint32) tintAlpha;

    // Brightness then contrast on one channel value is one table.
    juce::uint8 tone[256];
    for (int v = 0; v < 256; ++v)
        tone[v] = curve (brightness != 0.0f ? brighter[v] : (juce::uint8) v);

    const int width = std::min (target.width, source.width);
    const int height = std::min (target.height, source.height);
    const bool perPixel = hueShift != 0.0f || tintAlpha > 0;
    for (int y = 0; y < height; ++y)
    {
        const auto* in = source.getLine (y);
        auto* out = target.getLine (y);
        if (! perPixel)
        {
            for (int x = 0; x < 4 * width; x += 4)
            {
                out[x] = in[x];
                out[x + 1] = tone[in[x + 1]];
                out[x + 2] = tone[in[x + 2]];
                out[x + 3] = tone[in[x + 3]];
            }
            continue;
        }
        for (int x = 0; x < width; ++x)
        {
            // The pixel is read in full into a local before anything is written, which lets target
            // and source be the same image.
            juce::uint8 p[4] = { in[4 * x], tone[in[4 * x + 1]], tone[in[4 * x + 2]], tone[in[4 * x + 3]] };
            if (hueShift != 0.0f)
                shiftPixelHue (p, hueShift);
            // Runs after the hue shift, so the lightness is that of the shifted pixel. The guard
            // matters because the tint sets alpha to 255 even at strength 0.
            if (tintAlpha > 0)
                tintPixelByLightness (p, tintColour);
            std::copy (p, p + 4, out + 4 * x);
        }
    }
}

void multiplyColourMasked (SxImageRgbaBytes& image, const SxImageAlphaByte& mask, juce::uint32 colour) noexcept
{
    const int width = std::min (image.width, mask.width);
    const int height = std::min (image.height, mask.height);
    // The leading 0 is a filler that lines the factors up with the pixel's byte order; the loop
    // starts at 1.
    const int k[4] = { 0, sxRed (colour), sxGreen (colour), sxBlue (colour) };
    const int colourAlpha = sxAlpha (colour);

    for (int y = 0; y < height; ++y)
    {
        auto* row = image.getLine (y);
        const auto* weights = mask.getLine (y);
        for (int x = 0; x < width; ++x)
        {
            // Ranges from 0 to 254; a mask value of 1 with colour alpha 255 already rounds down to
            // 0 and leaves the pixel untouched.
            const int f = (weights[x] * colourAlpha) >> 8;
            if (f == 0)
                continue;
            auto* p = row + 4 * x;
            const juce::uint32 before = image.getLineWords (y)[x];
            for (int c = 1; c < 4; ++c)
                p[c] = (juce::uint8) ((p[c] * k[c]) >> 8);
            const juce::uint8 alpha = p[0];
            // Moves back toward the unmultiplied pixel, which is why it was saved first. Channel
            // 200 with factor 128 becomes 100; with f = 127 it returns about half way, to 150.
            lerpPixel (p, before, 1.0f - (float) f / 255.0f);
            p[0] = alpha;
        }
    }
}
