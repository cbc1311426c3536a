/*
 * Builds toning effects by blurring lightness masks and feeding them, pixel by pixel, to the curve
 * and overlay steps. The larger effects chain the smaller ones: they level a copy, run
 * lightnessToning on it, then blend the result again through brightness-band masks. The
 * destination serves as the working image between stages, so their order matters. Sizes must
 * match, or a function returns without writing.
 */
#include "SxToneEffects.h"

#include "SxBlendKernels.h"
#include "SxBlendModes.h"
#include "SxLevels.h"
#include "SxMaskBlends.h"
#include "SxToneSteps.h"

#include "filters/alpha/SxAlphaHelpers.h"
#include "imaging/SxFractionalBlurs.h"
#include "imaging/SxBlurs.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxImageGeometry.h"
#include "imaging/SxToneBlend.h"

#include <algorithm>

namespace
{
bool sameSize (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) noexcept
{
    return a.width == b.width && a.height == b.height && a.pixels != nullptr && b.pixels != nullptr;
}

// Ties blur radii to the image size so that an effect keeps its look: at a longer side of 2048 the
// scale is 2 and a radius of 142 becomes 284.
float scaleOf (const SxImageRgbaBytes& image) noexcept { return (float) std::max (image.width, image.height) / 1024.0f; }

SxImageAlphaByte lightnessOf (const SxImageRgbaBytes& image)
{
    SxImageAlphaByte lightness (image.width, image.height);
    for (int y = 0; y < image.height; ++y)
    {
        const auto* in = image.getLineWords (y);
        auto* out = lightness.getLine (y);
        for (int x = 0; x < image.width; ++x)
            out[x] = (juce::uint8) pixelLightness (in[x]);
    }
    return lightness;
}

/** Runs step (pixel, x, y) over every pixel of the destination. */
template <typename Step>
void forEachPixel (SxImageRgbaBytes& destination, Step step) noexcept
{
    // Pixels are visited row by row, and step receives a pointer into the destination, so whatever
    // it writes there is final.
    for (int y = 0; y < destination.height; ++y)
    {
        auto* row = destination.getLine (y);
        for (int x = 0; x < destination.width; ++x)
            step (row + 4 * x, x, y);
    }
}

SxRef<SxImageRgbaBytes> levelledCopy (const SxImageRgbaBytes& image)
{
    // Levels are applied to a clone, leaving the caller's image as it was; the result is null when
    // cloning fails.
    auto copy = image.clone();
    if (copy != nullptr)
        levels (*copy, 0, 255, 0.4f, 1.0f);
    return copy;
}
} // namespace

void lightnessToning (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float a, float b, float k) noexcept
{
    if (! sameSize (destination, source))
        return;
    const float s = scaleOf (destination);

    // The pixel loop reads its colours from the destination, so they have to be in place first.
    copyFrom (destination, source);
    auto lightness = lightnessOf (source);
    SxImageAlphaByte wide (lightness.width, lightness.height);
    // Blurred before the inversion below, because the highlight step works from upright lightness.
    blurAlphaSmooth (lightness, wide, 142.0f * s);
    const SxImageAlphaByte original (lightness);

    invert (lightness);
    SxImageAlphaByte b1 (lightness.width, lightness.height), b2 (lightness.width, lightness.height);
    blurAlphaSmooth (lightness, b1, 12.0f * s);
    // The second blur starts from the first, not from the lightness. Inverting b2 alone then
    // leaves b1 inverted and b2 upright, which is how the shadow step receives them.
    blurAlphaSmooth (b1, b2, 2.0f * s);
    invert (b2);

    forEachPixel (destination, [&] (juce::uint8* p, int x, int y) {
        juce::uint8 out[4];
        // The highlight result goes through a small buffer into the shadow step, which writes the
        // pixel. Note that b drives the highlights and a the shadows, while k serves both.
        highlightCurveStep (out, pixelWord (p), original.getLine (y)[x], wide.getLine (y)[x], b, k);
        shadowOverlayStep (p, pixelWord (out), b1.getLine (y)[x], b2.getLine (y)[x], a, k);
    });
}

void highlightToning (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float k) noexcept
{
    if (! sameSize (destination, source))
        return;

    copyFrom (destination, source);
    const auto lightness = lightnessOf (source);
    SxImageAlphaByte wide (lightness.width, lightness.height);
    blurAlphaSmooth (lightness, wide, 142.0f * scaleOf (destination));

    forEachPixel (destination, [&] (juce::uint8* p, int x, int y) {
        // This is the first half of lightnessToning with its b fixed at 1, so no inverted masks
        // are needed.
        highlightCurveStep (p, pixelWord (p), lightness.getLine (y)[x], wide.getLine (y)[x], 1.0f, k);
    });
}

void shadowToning (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float a) noexcept
{
    if (! sameSize (destination, source))
        return;

    copyFrom (destination, source);
    auto inverted = lightnessOf (source);
    invert (inverted);
    SxImageAlphaByte guide (inverted.width, inverted.height);
    blurAlpha (inverted, guide, 17.0f * scaleOf (destination));
    // Only the guide is turned upright again; the step takes the sharp mask still inverted.
    invert (guide);

    forEachPixel (destination, [&] (juce::uint8* p, int x, int y) {
        shadowGreyOverlayStep (p, pixelWord (p), inverted.getLine (y)[x], guide.getLine (y)[x], a);
    });
}

void levelledLightnessToning (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float a, float b, float k) noexcept
{
    if (! sameSize (destination, source))
        return;
    // If the copy cannot be made, the destination keeps its previous content.
    if (auto levelled = levelledCopy (source))
        lightnessToning (destination, *levelled, a, b, k);
}

void toningWithBandBlends (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float a, float b, float k) noexcept
{
    if (! sameSize (destination, source))
        return;

    levelledLightnessToning (destination, source, a, b, k);
    // Both masks and both blend layers come from this snapshot, so the first blend cannot shift
    // the band chosen for the second. Without it the plain toned result stands.
    const auto toned = destination.clone();
    if (toned == nullptr)
        return;
    SxImageAlphaByte mask (destination.width, destination.height);

    lumaBandMask (*toned, mask, 125, 175, 55);
    greyBurnDodgeBlend (destination, destination, *toned, mask, 0.45f);

    lumaBandMask (*toned, mask, 0, 75, 25);
    multiplySquaredThroughMask (destination, destination, *toned, mask, 1.0f);
}

void toningWithSharpen (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float a, float b, float c, float d) noexcept
{
    if (! sameSize (destination, source))
        return;

    // The levelled copy is made from this result, not from the source, so d affects everything
    // that follows.
    desaturate (destination, source, 0.33f, 0.34f, 0.33f, 1.0f - d);
    const auto levelled = levelledCopy (destination);
    if (levelled == nullptr)
        return;
    lightnessToning (destination, *levelled, a, b, 1.25f);

    SxImageRgbaBytes sharpened (destination.width, destination.height);
    sharpenImage (sharpened, destination, 50.0 * (double) scaleOf (destination), (double) c);

    SxImageAlphaByte mask (destination.width, destination.height);
    // The mask follows the levelled image from before toning, so the toning does not change where
    // the sharpened pixels are blended in.
    lumaBandMask (*levelled, mask, 25, 255, 25);
    blendThroughMask (destination, sharpened, mask);
}

void invertedBlurSoftLight (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source) noexcept
{
    if (! sameSize (destination, source))
        return;

    desaturate (destination, source, 0.33f, 0.34f, 0.33f, 1.0f);
    invertColours (destination);
    boxBlurRgba (destination, destination, 10.0f * scaleOf (destination));
    // The source is read again here, after the destination has been overwritten three times, so
    // the two must be separate images.
    softLightBlend (destination, source, destination);
}
