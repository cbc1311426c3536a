#pragma once

#include "core/SxImageRgbaBytes.h"

/* The blend modes by which a paint layer's stroke image S is laid over the
   layer's image D (which already holds the picture below), and the alpha
   subtraction of erase strokes. D and S have one size (otherwise nothing
   happens); opacity is kept to 0..1 (not a number counts as 0); the box is
   inclusive image pixels, truncated edge by edge and clipped to D, a null box,
   the empty box or an all-zero box meaning the whole image. Only pixels whose
   stroke alpha is not 0 change, and D's alpha changes only by the mixes'
   rounding. The formulas are in PaintBlendKernels.h. */

/** The blend mode index of a paint layer (its "brushStyle"; the row's combo identifier minus 1). */
enum class PaintBlendMode
{
    color = 0,
    tint = 1,
    tone = 2,
    softPaint = 3,
    paint = 4,
    multiply = 5
};

/** Dispatches by mode index: Color, Tint, Tone, Soft Paint (over-blend at half
    the opacity), Paint (over-blend at the opacity), Multiply. Any other index
    blends nothing. */
void blendStrokes (SxImageRgbaBytes& destination, const SxImageRgbaBytes& strokes, int mode, float opacity,
                   const SxRectF* box = nullptr) noexcept;

void blendColor (SxImageRgbaBytes& destination, const SxImageRgbaBytes& strokes, float opacity, const SxRectF* box = nullptr) noexcept;
void blendTint (SxImageRgbaBytes& destination, const SxImageRgbaBytes& strokes, float opacity, const SxRectF* box = nullptr) noexcept;
void blendTone (SxImageRgbaBytes& destination, const SxImageRgbaBytes& strokes, float opacity, const SxRectF* box = nullptr) noexcept;
void blendMultiply (SxImageRgbaBytes& destination, const SxImageRgbaBytes& strokes, float opacity, const SxRectF* box = nullptr) noexcept;

/** D's alpha minus S's alpha x strength, truncated and clamped to 0..255; colour
    bytes untouched. Null box: the whole image. */
void subtractAlpha (SxImageRgbaBytes& destination, const SxImageRgbaBytes& strokes, float strength,
                    const SxRectF* box = nullptr) noexcept;
