#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

/* Blends between RGBA images: a first image A and a second B give a colour per
   pixel, which replaces the destination D, is mixed into it or laid over it.
   D comes first and may be A. The loops cover the region (inclusive, clipped)
   within D and A and every image read at the same position; null, the empty
   box and all-zero mean the whole of A. */

/** Overlay of A by B (the test on A), alpha trunc (A.a * B.a / 255), laid over D with
    blendPixel. A B of another size is resampled (nearest) to A's size. */
void overlayBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                   const SxRectF* region = nullptr) noexcept;

/** Soft light of A by B with A's alpha; D becomes that colour moved toward A by 1 - B.a / 255. */
void softLightBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                     const SxRectF* region = nullptr) noexcept;

/** As overlayBlend with the alpha scaled by the opacity (kept to 0..1). */
void overlayBlendOpacity (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float opacity,
                          const SxRectF* region = nullptr) noexcept;
/** Overlay of A by B (same size), alpha R (R (B.a * A.a) * M) (R: x / 255 rounded), laid over D. */
void overlayBlendThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                              const SxImageAlphaByte& mask, const SxRectF* region = nullptr) noexcept;
/** Overlay of A by the colour, alpha trunc (R (M * K.a) * A.a / 255), laid over D. */
void overlayColourThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageAlphaByte& mask,
                               juce::uint32 colour, const SxRectF* region = nullptr) noexcept;
/** Half-scale overlay of A by B with alpha trunc (|mean (B) - threshold| / 255 * B.a * A.a * opacity / 255), laid over D. */
void overlayByDistance (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float opacity,
                        int threshold) noexcept;
/** Overlay of B by A (the test on B), alpha trunc (B.a * opacity), laid over D. */
void hardLightBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float opacity) noexcept;

/** A's hue and saturation with B's lightness, alpha B.a; D = B moved toward it by A.a / 255. */
void colorBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) noexcept;
/** A's hue and saturation with B's lightness, alpha A.a; D moves toward it by B.a / 255. */
void luminosityBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) noexcept;
/** A's hue with B's lightness and saturation, alpha A.a; D moves toward it by B.a / 255. */
void firstHueBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) noexcept;

/** Screen of A by the colour; D moves toward it (alpha K.a) by K.a / 255. */
void screenColourOnto (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, juce::uint32 colour) noexcept;
/** max (A.c, B.c * factor) with D's alpha; D moves toward it by B.a / 255. */
void lightenScaledBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float factor) noexcept;
/** D's colour becomes min (A.c, B.c); D keeps its alpha. */
void darkenInto (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) noexcept;
/** min (A.c, B.c) with A's alpha, moved back toward A by 1 - amount. */
void darkenBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float amount) noexcept;
/** B over A by their alphas (u = A.a + B.a (255 - A.a) / 255), mixed into D by trunc (u) / 255;
    where both alphas are 0 D is left as it was. */
void normalMergeInto (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) noexcept;
/** Dodge of A by B, A's alpha; all four bytes mixed into D by B.a / 255. */
void colourDodgeInto (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) noexcept;
/** Burn of A by B (0 where B.c is 0), A's alpha; mixed into D by B.a / 255 * opacity. */
void colourBurnInto (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float opacity) noexcept;
/** The same burn by the mask value, mixed into D by the amount. */
void colourBurnByMaskInto (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageAlphaByte& mask, float amount,
                           const SxRectF* region = nullptr) noexcept;
/** max (0, A.c + B.c - 255) with A's alpha; D moves toward it by B.a / 255. */
void linearBurnInto (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) noexcept;
/** R (A.c * K.c) with A's alpha; mixed into D by R (K.a * M) / 255. */
void multiplyColourThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageAlphaByte& mask,
                                juce::uint32 colour) noexcept;
/** D = A's colour multiplied by the mask (R (M * A.c)), mixed with A by 1 - amount. */
void multiplyByMaskInto (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageAlphaByte& mask, float amount) noexcept;
/** As multiplyByMaskInto, further weighted by the selection (null: everywhere); pixels
    the selection leaves out are skipped. */
void multiplyByMaskSelective (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageAlphaByte& mask,
                              const SxImageAlphaByte* selection, float amount) noexcept;
/** D multiplied by A where the mask is not 0, faded by R (A.a * M) / 255 * amount. */
void multiplyThroughMaskInPlace (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageAlphaByte& mask,
                                 float amount) noexcept;
/** Burn and dodge of A by B mixed by B.c / 255, A's alpha; D moves toward it by B.a / 255
    and keeps its own alpha. */
void burnDodgeBlendInto (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) noexcept;
/** Burn and dodge of A by the grey of B, overlaid by that grey and screened, mixed with A by the amount. */
void greyBurnDodgeOverlayInto (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float amount) noexcept;
/** Soft burn of A by B with B's alpha, over B's size; never divides by 0. */
void softBurnInto (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) noexcept;
