#pragma once

#include "filters/mosaic/SxMosaicPolygons.h"

/* The mosaic-tile effect: a lattice of cells whose corners are pulled onto the
   picture's edges, each cell filled with its average colour, lit along its rim,
   shrunk to open the grout and split along a straight edge crossing its middle.
   Grout pixels keep the picture. */

/** Draws the tiles over the image; a mask of the image's size is cleared and receives
    the tile shapes (one of another size is left alone). cellSize is at least 4 (and at
    most maxMosaicCellSize), a negative gap counts as 0, irregularity is kept to 0..1
    (NaN as 0). Silhouette draws the tiles opaque black. */
void renderMosaicTiles (SxImageRgbaBytes& image, SxImageAlphaByte* mask, int cellSize, int gap, float irregularity,
                        bool silhouette);

/** Cells larger than this cover any image in one tile already. */
constexpr int maxMosaicCellSize = 65536;

/** Draws every cell of the lattice in the region, its polygons in layout order. */
void renderTileGrid (SxImageRgbaBytes& image, SxImageAlphaByte* mask, const TileRegion& region, MosaicContext& context);

/** Draws one tile, split along its edge when it has a clear one near its middle. */
void renderTile (TilePolygon polygon, bool splitAllowed, SxImageRgbaBytes& image, SxImageAlphaByte* mask,
                 juce::uint8* colour, bool shade, const TileRegion& region, juce::uint32* out, MosaicContext& context);

void renderWholeTile (TilePolygon polygon, SxImageRgbaBytes& image, SxImageAlphaByte* mask, juce::uint8* colour,
                      float offset, const TileRegion& region, juce::uint32* out, MosaicContext& context);

/** Cuts the tile along the line through its centre that follows the mean gradient's
    edge and leaves a band of the gap's width unpainted between the halves. */
void renderSplitTile (TilePolygon polygon, SxImageRgbaBytes& image, SxImageAlphaByte* mask, juce::uint8* colour,
                      juce::Point<float> gradient, float offset, const TileRegion& region, juce::uint32* out,
                      MosaicContext& context);
