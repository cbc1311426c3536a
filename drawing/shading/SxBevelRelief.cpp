/*
 * Draws a masked shape as an outer band in an edge colour with a source picture inside it.
 * bevelAlphaRelief scales the mask by the source's alpha, has buildBands derive the outer and
 * inner masks from it, and paints both with draw. The border mask is written before the lighting
 * because it limits where the light falls. In mode 0 the outer mask also becomes a blurred height
 * map that lightRelief shades. The mask is overwritten last, as the bands are made from it.
 */
#include "drawing/shading/SxBevelRelief.h"

#include "core/ContentContainer.h"
#include "core/SxNumeric.h"
#include "core/SxPixelHelpers.h"
#include "drawing/shading/SxIllumination.h"
#include "filters/alpha/SxBevelCallback.h"
#include "filters/alpha/SxRoundBevel.h"
#include "imaging/SxBlurs.h"
#include "imaging/SxFractionalBlurs.h"
#include "imaging/SxToneBlend.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float referenceSide = 1024.0f;
constexpr float newsprintScale = 0.35f;
constexpr float textureDepthUnit = 0.1f;
constexpr float normalBase = 0.2f;

/** The inward profile of the source at radius trunc (r) through the callback. */
void inwardProfile (const SxImageAlphaByte& source, SxImageAlphaByte& out, float r, SxBevelCallback* callback)
{
    roundBevelAlpha (source, out, sxTruncate (r), false, callback);
}

/** The torn-edge scale of a rip: ((b * k + c) * s * (A / 20)) / 20 * 25. */
float ripScaleOf (float roughness, float gain, float base, float s, float a)
{
    // With roughness 0.5, gain 3, base 1.5, s 1 and a 20 this is 3 / 20 * 25 = 3.75. The base
    // keeps some tearing at roughness 0, here 1.875.
    return ((roughness * gain + base) * s * (a / 20.0f)) / 20.0f * 25.0f;
}

// Where the source is transparent the shape disappears too: mask 200 under alpha 128 becomes 100.
// Both pictures must have the same size, which bevelAlphaRelief checks beforehand.
void multiplyMaskBySourceAlpha (SxImageAlphaByte& mask, const SxImageRgbaBytes& source)
{
    for (int y = 0; y < mask.height; ++y)
    {
        auto* m = mask.getLine (y);
        const auto* s = source.getLine (y);
        for (int x = 0; x < mask.width; ++x)
            m[x] = (juce::uint8) sxDivide255Rounded (s[4 * x] * m[x]);
    }
}

/** Builds the outer band O and inner region I of the mode; gives A (0 for modes 3 and up). */
float buildBands (const SxImageAlphaByte& mask, SxImageAlphaByte& outer, SxImageAlphaByte& inner, int mode,
                  float size, float roughness, float s, int seed)
{
    SxBevelStraight straight;
    switch (mode)
    {
        case 0:
        {
            // For size 0..1 the band radius runs from 3 to 30, before the image scale s is
            // applied.
            const float a = (size * 0.9f + 0.1f) * 30.0f;
            SxImageAlphaByte grown (mask.width, mask.height);
            // Both torn edges are cut from this grown copy, not from the mask; the inner one uses
            // 1.5 times the radius of the outer one.
            roundBevelAlpha (mask, grown, sxTruncate (s * a * 0.5f), true, &straight);
            const float k = ripScaleOf (roughness, 3.0f, 1.5f, s, a);
            // The outer edge takes seed + 2 and the inner one seed, so the two tears are not given
            // the same random input.
            SxBevelRipOutside ripOut (seed + 2, k);
            inwardProfile (grown, outer, s * a, &ripOut);
            blurAlpha (outer, outer, s * 1.25f);
            SxBevelRipInside ripIn (seed, k);
            inwardProfile (grown, inner, a * 1.5f * s, &ripIn);
            blurAlpha (inner, inner, s);
            return a;
        }
        case 1:
        {
            // Runs from 6 to 14 for size 0..1. The outer mask is the shape itself here; only the
            // inner one is bevelled, with no tearing.
            const float a = (size * 0.8f + 0.2f) * 10.0f + 4.0f;
            outer.copyFrom (mask);
            inwardProfile (mask, inner, s * a, &straight);
            return a;
        }
        case 2:
        {
            // Runs from 3.2 to 8 for size 0..1. Both edges are torn straight from the mask,
            // without the grown copy of mode 0.
            const float a = (size * 0.8f + 0.2f) * 6.0f + 2.0f;
            SxBevelRipOutside ripOut (seed + 2, ripScaleOf (roughness, 4.0f, 4.0f, s, a));
            inwardProfile (mask, outer, s * a, &ripOut);
            blurAlpha (outer, outer, s * 0.75f);
            SxBevelRipInside ripIn (seed, ripScaleOf (roughness, 6.0f, 4.0f, s, a));
            inwardProfile (mask, inner, s * a, &ripIn);
            blurAlpha (inner, inner, s * 0.75f);
            return a;
        }
        case 3:
            // Equal masks leave a border of zeros, and bevelAlphaRelief draws this mode without an
            // edge colour.
            outer.copyFrom (mask);
            inner.copyFrom (mask);
            return 0.0f;
        default:
            return 0.0f;
    }
}

juce::uint32 withAlpha (juce::uint32 colour, int alpha) noexcept
{
    return (colour & 0xffffff00u) | (juce::uint32) (juce::uint8) alpha;
}

void draw (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxImageAlphaByte& outer,
           const SxImageAlphaByte& inner, juce::uint32 edgeColour, bool plain)
{
    for (int y = 0; y < image.height; ++y)
    {
        auto* out = image.getLineWords (y);
        const auto* src = source.getLineWords (y);
        const auto* o = outer.getLine (y);
        const auto* in = inner.getLine (y);
        for (int x = 0; x < image.width; ++x)
        {
            // The inner cover scales the source's alpha: cover 128 on alpha 200 gives 100.
            const auto fill = withAlpha (src[x], sxTruncate ((float) in[x] / 255.0f * (float) sxAlpha (src[x])));
            if (plain)
            {
                // Replaces the pixel, alpha included, even where the cover is 0; the other modes
                // blend onto what is there.
                out[x] = fill;
                continue;
            }
            auto* pixel = reinterpret_cast<juce::uint8*> (out + x);
            // The band goes down first so that the source picture, blended next, lies on top of it
            // where the two overlap.
            if (o[x] != 0)
                blendPixel (pixel, withAlpha (edgeColour, o[x]));
            if (in[x] > 0)
                blendPixel (pixel, fill);
        }
    }
}

void lightRelief (SxImageRgbaBytes& image, SxHeightMap& heights, const SxImageAlphaByte* band, float s,
                  bool unscaledTextureDepth, SxShading& shading, float textureDepth)
{
    // The material takes a bare pointer to this picture, so the local must stay in scope until
    // illuminate has run.
    auto newsprint = loadContentAlphaImage ("Generic_Shared_Content", "Newsprint_t");
    SxMaterial material;
    material.strength = textureDepth * textureDepthUnit;
    material.texture = newsprint != nullptr && newsprint->hasPixels() ? newsprint.get() : nullptr;
    material.tile = true;
    material.textureScale = newsprintScale;
    material.blendImage = nullptr;
    material.reserved = 0.0f;
    material.displacement = 0.0f;
    material.prepare (&heights, unscaledTextureDepth ? 1 : 0);
    material.imageScale = s;
    shading.prepare (image.width, image.height, true);
    // The base falls as the image scale grows: with a heightScale of 1, s = 2 gives 0.1 and s =
    // 0.5 gives 0.4.
    shading.normalZ = normalBase / s / shading.heightScale;
    illuminate (shading, &image, image, band, heights, material, 1.0f, nullptr);
}
} // namespace

void alphaToHeightMap (SxHeightMap& heightMap, const SxImageAlphaByte& alpha) noexcept
{
    if (! heightMap.hasValues() || ! alpha.hasPixels())
        return;
    // The shared area starts at the top left. Values outside it are kept, so a caller who wants
    // them at zero must clear the map first.
    const int w = std::min (heightMap.width, alpha.width), h = std::min (heightMap.height, alpha.height);
    for (int y = 0; y < h; ++y)
    {
        auto* out = heightMap.getLine (y);
        const auto* in = alpha.getLine (y);
        for (int x = 0; x < w; ++x)
            out[x] = (float) in[x] / 255.0f;
    }
}

void bevelAlphaRelief (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, SxImageAlphaByte& mask,
                       SxHeightMap* heightMap, SxImageAlphaByte* borderMask, float size, float roughness,
                       juce::uint32 edgeColour, int seed, int mode, float height, float scale,
                       bool unscaledTextureDepth, SxShading* shading, float textureDepth)
{
    const int w = image.width, h = image.height;
    if (! image.hasPixels() || source.width != w || source.height != h || ! source.hasPixels()
        || mask.width != w || mask.height != h || ! mask.hasPixels())
        return;
    // Zero, negative, infinite and NaN scales all fall back to the image's own, which is 2 for
    // 2048 x 1024.
    const float s = scale > 0.0f && std::isfinite (scale) ? scale : (float) std::max (w, h) / referenceSide;

    multiplyMaskBySourceAlpha (mask, source);
    SxImageAlphaByte outer (w, h), inner (w, h);
    if (! outer.hasPixels() || ! inner.hasPixels())
        return;
    const float a = buildBands (mask, outer, inner, mode, size, roughness, s, seed);

    draw (image, source, outer, inner, edgeColour, mode == 3);

    // A border mask of another size is ignored, not reported, and the lighting then runs without a
    // band to limit it.
    const bool hasBorder = borderMask != nullptr && borderMask->width == w && borderMask->height == h && borderMask->hasPixels();
    if (hasBorder)
        for (int y = 0; y < h; ++y)
        {
            // The difference is held at 0 because an inner value may exceed the outer one: 100 -
            // 180 would wrap to 176 in a byte.
            auto* b = borderMask->getLine (y);
            const auto* o = outer.getLine (y);
            const auto* in = inner.getLine (y);
            for (int x = 0; x < w; ++x)
                b[x] = (juce::uint8) std::max (0, o[x] - in[x]);
        }

    if (mode == 0)
    {
        const bool given = heightMap != nullptr && heightMap->width == w && heightMap->height == h && heightMap->hasValues();
        // Takes no room when the caller's map is used; otherwise it holds the relief just for the
        // lighting.
        SxHeightMap temporary (given ? 0 : w, given ? 0 : h);
        auto& heights = given ? *heightMap : temporary;
        if (heights.hasValues())
        {
            // alphaToHeightMap does nothing for a ramp without pixels, so clearing first leaves a
            // flat map and not the caller's old heights.
            std::fill_n (heights.values, (size_t) w * (size_t) h, 0.0f);
            SxImageAlphaByte ramp (w, h);
            roundBevelAlpha (outer, ramp, sxTruncate (a), false);
            boxBlurAlpha (ramp, ramp, s * 3.0f);
            alphaToHeightMap (heights, ramp);
            // Turns the 0..1 ramp into heights: alpha 128 with height 4 gives about 2.01.
            for (size_t i = 0; i < (size_t) w * (size_t) h; ++i)
                if (heights.values[i] > 0.0f)
                    heights.values[i] *= height;
            if (shading != nullptr)
                lightRelief (image, heights, hasBorder ? borderMask : nullptr, s, unscaledTextureDepth, *shading, textureDepth);
        }
    }

    mask.copyFrom (outer);
    maxUnion (mask, inner);
}
