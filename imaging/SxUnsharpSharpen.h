#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include "imaging/SxBlurs.h"

/** Unsharp mask of a mask over a box blur of radius * 1.75: each value becomes
    clamp (trunc (o + (o - blurred) * amount)). One size (another does nothing);
    the same image works from a copy. The alpha twin of sharpenImage. */
void sharpenAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& source, double radius, double amount) noexcept;

/** The colour form is imaging's sharpenImage (all four bytes, alpha included). */
inline void sharpenRgba (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, double radius, double amount) noexcept
{
    sharpenImage (destination, source, radius, amount);
}
