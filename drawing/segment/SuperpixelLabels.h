#pragma once

#include "core/SxImageRgbaBytes.h"
#include "drawing/segment/SegmentRandom.h"

#include <array>

/* Tools for a label grid: one int32 label per pixel, row-major, the size of the
   image it belongs to (rows = image height, columns = image width). Negative labels
   mean "no region": they are not counted, renumbered or painted. Tables are sized by
   the number of cells, never by the largest label, so sparse labels up to 2^31 - 1
   cost no more than dense ones. */

/** The number of distinct labels (negatives skipped). */
int countSuperpixels (const int* labels, int rows, int cols);

/** Renumbers the labels 0, 1, 2, ... in order of first appearance, rows outer. */
void relabelSuperpixels (int* labels, int rows, int cols);

/** A copy of the image with every pixel whose upper, lower, left or right neighbour
    carries another label set to (alpha 0, colour); both sides of a border are marked.
    colour holds blue, green, red (low byte of each). */
SxRef<SxImageRgbaBytes> drawContours (const int* labels, const SxImageRgbaBytes& image, std::array<int, 3> colour);

/** A copy with one random colour per label: for dense labels triple k + 1 of the
    largest label + 2 triples (each drawn blue, green, red) colours label k; when the
    largest label exceeds the cell count, one triple per distinct label, in ascending
    label order. Alpha is kept; negative labels become black. */
SxRef<SxImageRgbaBytes> labelsToRandomColorImage (const int* labels, const SxImageRgbaBytes& image,
                                                  SegmentRandom& random = sharedSegmentRandom());

/** A copy where every pixel labelled 0 .. K - 1 (K the label count) takes its label's
    mean colour (integer division) at alpha 0; other pixels keep theirs. One pass to
    sum, one to paint, whatever K is. */
SxRef<SxImageRgbaBytes> labelsToMeanColorImage (const int* labels, const SxImageRgbaBytes& image);
