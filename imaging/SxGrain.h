#pragma once

#include "core/SxImageAlphaByte.h"

/* Film grain: seven octaves of value noise in an 8-bit mask. Every value
   depends only on absolute coordinates, so a mask filled in pieces (each with
   its row offset) equals the mask filled whole. */

/** Fills the whole mask, bands of rows on the processors' threads; returns
    once all are done. The bytes depend on the seed alone, never on the
    number of threads. */
void generateGrain (SxImageAlphaByte& mask, float size, float scale, int seed);

/** Fills rows [firstRow, firstRow + rowCount) of the mask as rows
    offsetY + (row - firstRow) of a larger field, columns shifted by offsetX.
    A cell size (size / 15 * scale) that is not a positive number fills zeros. */
void fillGrain (SxImageAlphaByte& mask, float size, float scale, int seed,
                float offsetX, float offsetY, int firstRow = 0, int rowCount = -1);
