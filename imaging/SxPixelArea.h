#pragma once

#include "core/SxRectF.h"

/** The whole-pixel rectangle an image operation walks: columns left..right and
    rows top..bottom, inclusive. Regions reach the operations as floats from
    documents, strokes and user input, so they are turned into one of these in
    one place: clipped to the image, with a null region, the empty box and an
    all-zero rectangle meaning the whole image.
*/
struct SxPixelArea
{
    int left = 0, top = 0, right = -1, bottom = -1;

    bool isEmpty() const noexcept { return right < left || bottom < top; }
    int getWidth() const noexcept { return isEmpty() ? 0 : right - left + 1; }
    int getHeight() const noexcept { return isEmpty() ? 0 : bottom - top + 1; }

    /** The whole of a width x height image (empty for an empty image). */
    static SxPixelArea whole (int width, int height) noexcept { return { 0, 0, width - 1, height - 1 }; }

    /** The pixels of an inclusive region inside a width x height image: columns from
        the truncated left while not past right, likewise rows. A region that lies
        wholly outside gives an empty area (not the nearest edge). */
    static SxPixelArea ofRegion (const SxRectF* region, int width, int height) noexcept;
    static SxPixelArea ofRegion (const SxRectF& region, int width, int height) noexcept { return ofRegion (&region, width, height); }
};
