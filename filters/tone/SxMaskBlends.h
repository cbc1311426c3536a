#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxRectF.h"

/* Blends that paint an overlay into a base image A only where a mask M allows,
   stored into the destination D. The loops cover A's size (or the inclusive region)
   and never go beyond any image they touch. Grey of a pixel: red, green and blue
   all (r + g + b) / 3.

   The burn and dodge members mix the colour burn and dodge of A by the overlay O,
   fade D's pixel toward the mix by O's alpha, take its alpha through the mask and
   composite the outcome onto A: where M is 0, D becomes A. */

/** The burn/dodge mix of A by O, each channel weighted by O's channel. */
void burnDodgeBlendThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& overlay,
                                const SxImageAlphaByte& mask) noexcept;

/** The mix by the grey of O; D's alpha is taken through M * strength. */
void greyBurnDodgeBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& overlay,
                         const SxImageAlphaByte& mask, float strength) noexcept;

/** The mix by the grey of O whose HSL lightness comes from the green mix. */
void greyBurnDodgeLightnessBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& overlay,
                                  const SxImageAlphaByte& mask) noexcept;

/** The burn of A by the grey of O alone. */
void greyBurnThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& overlay,
                          const SxImageAlphaByte& mask) noexcept;

/** The dodge of A by the grey of O alone. */
void greyDodgeThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& overlay,
                           const SxImageAlphaByte& mask) noexcept;

/** A two-stage contrast light of A by B, the second stage weighted by amount; D's
    alpha is B's. */
void contrastLightBlend (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float amount) noexcept;

/** Hard light of A by a weighted grey of B composited onto D, then D moves back toward
    A where the mask is low (all the way where it is 0). */
void hardLightGreyThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                               const SxImageAlphaByte& mask, const SxRectF* region = nullptr) noexcept;

/** D moves toward ((B A >> 8)^2) >> 8 (alpha A's) by M * B.a * strength / 65535. */
void multiplySquaredThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                                 const SxImageAlphaByte& mask, float strength, const SxRectF* region = nullptr) noexcept;

/** D moves toward (B A) >> 8 (alpha A's) by M * B.a * strength / 65535. */
void multiplyThroughMaskStrength (SxImageRgbaBytes& destination, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                                  const SxImageAlphaByte& mask, float strength, const SxRectF* region = nullptr) noexcept;
