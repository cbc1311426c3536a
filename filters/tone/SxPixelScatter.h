#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include "imaging/SxBlurs.h"

/** Copies every pixel, row by row, to a random spot up to amount pixels away (drawn
    from the shared generator seeded with seed, so equal seeds give equal results);
    copies that land outside are dropped. Works in place: a pixel written over
    earlier is carried on with its new value. Amount 0 (or NaN) changes nothing. */
void scatterPixels (SxImageRgbaBytes& image, float amount, int seed) noexcept;
/** The same on a mask, with the full circle of directions. */
void scatterPixels (SxImageAlphaByte& image, float amount, int seed) noexcept;

/** Column x, top to bottom, as pixel words; 0 where x lies outside the image. */
inline void copyColumnSafe (const SxImageRgbaBytes& image, juce::uint32* column, int x) noexcept
{
    copyColumn (image, column, x);
}

/** Writes column x from the words (x must lie inside the image; one outside is skipped). */
inline void setColumnUnchecked (SxImageRgbaBytes& image, const juce::uint32* column, int x) noexcept
{
    setColumn (image, column, x);
}
