#pragma once

#include "core/SxImageAlphaByte.h"
#include "filters/alpha/SxBevelCallback.h"

/* Bevel profiles around the edge of a mask. An edge (boundary) pixel is a set
   pixel (>= 128) with at least one existing neighbour of its eight below 128.
   Around every edge pixel stands a cone of radius R: offsets e(k) = |k| - 0.5
   (e(0) = 0), value trunc ((1 - sqrt (e(dx)^2 + e(dy)^2) / R) x 255) inside R.
   Each pixel keeps max (its value, highest cone over it), optionally mapped by a
   callback as trunc (clamp (map (v / 255, x, y, 1), 0, 1) x 255).

   R is clamped to 0 .. the image's longer side; R < 1 copies. The result is
   computed over the source's size; a destination of another size receives the
   area both share. Source and destination may be the same image. As the bevels
   have always done, the last image row's edge pixels are taken from the row
   above it (and an image of at most R + 1 rows has none in its last row). */

/** outward true: the falloff spreads outward from the outline; false: it runs
    inward, from 0 at the outline to 255 at depth R. */
void roundBevelAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, int radius, bool outward,
                      SxBevelCallback* callback = nullptr) noexcept;

/** The bevel limited by the source mask: outward, multiplied by the inverted source
    (the bevel stays outside the shape); inward, multiplied by the source and then
    inverted. The source is never changed. */
void roundBevelAlphaMasked (const SxImageAlphaByte& source, SxImageAlphaByte& destination, int radius, bool outward,
                            SxBevelCallback* callback = nullptr) noexcept;

/** The bevel by a blur: blurAlpha of the radius (R < 1 copies); without a callback
    every blurred value above 0 becomes 255 (a dilation), with one the values 1..254
    become trunc (map (v / 255, x, y, 1) x 255), kept to 0..255. Other sizes: the
    destination receives the area both share. */
void blurBevelAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, int radius,
                     SxBevelCallback* callback = nullptr) noexcept;
