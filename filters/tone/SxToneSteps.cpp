/*
 * Recolours one pixel at a time under the control of guide bytes taken from its surroundings. A
 * step copies the packed input into the output, alters it there, in HSL form or directly in RGB,
 * and blends it back toward the input by a weight from the guide and then by the amount. The input
 * is passed by value, so it stays the fixed reference for these fades while the output is
 * overwritten. Brightness and contrast go through cached per-thread tables, which must be prepared
 * before they are read.
 */
#include "SxToneSteps.h"

#include "SxBlendKernels.h"
#include "imaging/SxBrightnessContrast.h"

#include "core/SxPixelHelpers.h"
#include "imaging/SxColourSpaces.h"

#include <algorithm>

namespace
{
/** One brightness and contrast pair's tables, rebuilt when the pair changes. */
struct CachedBrightnessContrast
{
    float brightness = 0.0f, contrast = 0.0f;
    // Without this flag a first request for the pair 0, 0 would match the defaults and read a
    // table of zeros.
    bool built = false;
    juce::uint8 brightnessTable[256] {};
    SxContrastCurve curve {};

    juce::uint8 map (juce::uint8 v) const noexcept { return curve (brightnessTable[v]); }

    void prepare (float newBrightness, float newContrast) noexcept
    {
        // A NaN never compares equal, so it rebuilds (and the builders treat it as 0).
        if (built && newBrightness == brightness && newContrast == contrast)
            return;
        buildScalingBrightnessTable (brightnessTable, newBrightness);
        curve = makeContrastCurve (newContrast);
        brightness = newBrightness;
        contrast = newContrast;
        built = true;
    }
};

// Per thread: the steps may run on several threads at once.
thread_local CachedBrightnessContrast pixelTables, byteTables;

// Falls linearly between the two limits: guide 134 is 0.525 of full scale and weighs about 0.5.
float shadowWeight (juce::uint8 guide) noexcept
{
    const float c = (float) guide / 255.0f;
    if (c >= 0.6f)
        return 0.0f;
    return c >= 0.45f ? 1.0f - (c - 0.45f) / 0.15f : 1.0f;
}

// Grey 128 is about neutral, darker greys lower the lightness. With grey 64, lightness 64 gives 32
// and lightness 200 gives 255 - 55 * 191 / 128, about 172.9.
juce::uint8 overlayLightness (int lightness, int grey) noexcept
{
    return sxTruncateToByte (lightness >= 128 ? 255.0f - (float) ((255 - lightness) * (255 - grey)) / 128.0f
                                              : (float) (lightness * grey) / 128.0f);
}

juce::uint8 scaleSaturation (int saturation, float factor) noexcept { return sxTruncateToByte ((float) saturation * factor); }

void fadeToward (juce::uint8* out, juce::uint32 input, float f) noexcept { lerpPixel (out, input, f); }

void fadeByAmount (juce::uint8* out, juce::uint32 input, float amount) noexcept
{
    if (amount < 1.0f)
        fadeToward (out, input, 1.0f - amount);
}

void setPixel (juce::uint8* out, juce::uint32 colour) noexcept
{
    out[0] = sxAlpha (colour);
    out[1] = sxRed (colour);
    out[2] = sxGreen (colour);
    out[3] = sxBlue (colour);
}

/** In HSL form: the highlight screen of the lightness by p, and the saturation scale. */
void highlightHsl (juce::uint8* out, int p, float saturation) noexcept
{
    const int l = out[2];
    // This is overlayLightness with grey 255 - p, so a dark p brightens: lightness 200 with p 100
    // gives about 212.
    out[2] = sxTruncateToByte (l >= 128 ? 255.0f - (float) (p * (255 - l)) / 128.0f : (float) (l * (255 - p)) / 128.0f);
    out[3] = scaleSaturation (out[3], saturation);
}
} // namespace

juce::uint8* shadowOverlayStep (juce::uint8* out, juce::uint32 input, juce::uint8 q, juce::uint8 r, float amount, float saturation) noexcept
{
    setPixel (out, input);
    const float w = shadowWeight (r);

    Pixel::toHsl (out);
    out[2] = overlayLightness (out[2], q);
    out[3] = scaleSaturation (out[3], saturation);
    // The fade blends with the RGB input, so the pixel must leave HSL form for it. At full weight
    // there is nothing to fade and the round trip is skipped.
    if (w < 1.0f)
    {
        Pixel::fromHsl (out);
        fadeToward (out, input, 1.0f - w);
        Pixel::toHsl (out);
    }
    out[2] = overlayLightness (out[2], q);
    out[3] = scaleSaturation (out[3], saturation);
    Pixel::fromHsl (out);

    // Even at weight 1 half of the input remains; at weight 0 the input returns whole.
    fadeToward (out, input, 1.0f - w * 0.5f);
    fadeByAmount (out, input, amount);
    return out;
}

juce::uint8* highlightCurveStep (juce::uint8* out, juce::uint32 input, juce::uint8 p, juce::uint8 q, float amount, float saturation) noexcept
{
    setPixel (out, input);
    const float guide = (float) q / 255.0f;
    const float m = guide < 0.5f ? 0.0f : (guide - 0.5f) * 2.0f;
    // For q 204, m is 0.6; with channels summing to 510, e is 0.4. A q of 127 or less makes e 0,
    // and both passes fade fully back to the input.
    const float e = (float) (sxBlue (input) + sxGreen (input) + sxRed (input)) / 765.0f * m;

    for (int pass = 0; pass < 2; ++pass)
    {
        Pixel::toHsl (out);
        highlightHsl (out, p, saturation);
        Pixel::fromHsl (out);
        fadeToward (out, input, 1.0f - e);
    }

    fadeByAmount (out, input, amount);
    return out;
}

juce::uint8* shadowGreyOverlayStep (juce::uint8* out, juce::uint32 input, juce::uint8 q, juce::uint8 r, float amount) noexcept
{
    setPixel (out, input);
    const float w = shadowWeight (r);

    if (w > 0.0f)
    {
        overlayGreyOnto (out, input, q);
        if (w < 1.0f)
            fadeToward (out, input, 1.0f - w);
    }

    // The base is now the first pass's result, so the overlays compound.
    overlayGreyOnto (out, pixelWord (out), q);
    fadeToward (out, input, 1.0f - w * 0.5f);
    fadeByAmount (out, input, amount);
    return out;
}

juce::uint8* midtoneContrastStep (juce::uint8* out, juce::uint32 input, juce::uint8 q, float amount) noexcept
{
    setPixel (out, input);
    const float b = (float) q / 255.0f;
    const float t = b <= 0.5f ? 2.0f * b : 1.0f - (b - 0.5f) * 2.0f;
    // t peaks at 1 for mid-grey and the smooth curve turns that into e near 0. For q 51, t is 0.4
    // and e about 0.65; at q 0 or 255, e is 1.
    const float e = 1.0f - (3.0f - 2.0f * t) * t * t;

    Pixel::brightnessContrast (out, -0.05f, 0.55f);
    fadeToward (out, input, 1.0f - e);
    fadeByAmount (out, input, amount);
    return out;
}

void Pixel::brightnessContrast (juce::uint8* pixel, float brightness, float contrast) noexcept
{
    pixelTables.prepare (brightness, contrast);
    for (int c = 1; c < 4; ++c)
        pixel[c] = pixelTables.map (pixel[c]);
}

void brightnessContrastByte (juce::uint8& value, float brightness, float contrast) noexcept
{
    // Having its own cache keeps calls here from evicting the pair that Pixel::brightnessContrast
    // is using on this thread.
    byteTables.prepare (brightness, contrast);
    value = byteTables.map (value);
}
