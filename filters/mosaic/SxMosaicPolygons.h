#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "filters/mosaic/SxMosaicGrid.h"

#include <array>
#include <vector>

/* Polygon work of the mosaic tiles: averaging inside a tile, scaling, cutting with a
   line, bevel shading along the rim and filling with coverage. Every read and write
   stays inside the region [x0, x1) x [y0, y1). A tile covers the pixels whose row
   centre lies between its edges, half-open on the right (the mask's polygon fill
   sets only the pixels strictly between the edges: one column fewer on the left). */

/** A convex tile of at most 12 corners; edge i runs from vertex i - 1 to vertex i. */
struct TilePolygon
{
    int count = 0;
    std::array<juce::Point<float>, 12> vertices {};
};

/** The region every tile operation keeps to. */
struct TileRegion
{
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int width() const noexcept { return x1 - x0; }
};

/** Start point, unit normal ((y0 - y1), (x1 - x0)) / length (0 for a point) and its dot
    product with the context's light direction. */
void setupTileEdge (TileEdge& edge, int x0, int y0, int x1, int y1, const MosaicContext& context) noexcept;

/** A quarter of the sum over the edges of lightDot, faded out over the bevel width
    from each edge's line (full within one pixel). */
float bevelShadeAt (const TileEdge* edges, int count, float x, float y, const MosaicSettings& settings) noexcept;

/** Widens the spans of the rows the edge crosses (sampled at row centres); rows outside
    the tables are skipped. */
void rasterEdgeSpan (int x0, int y0, int x1, int y1, int firstRow, std::vector<int>& left, std::vector<int>& right);

/** One Sutherland-Hodgman step: appends to out the part of polygon on the side where
    cross (direction, P - point) >= 0 (at most 12 corners). */
void clipPolygonHalfPlane (juce::Point<float> direction, juce::Point<float> point, const TilePolygon& polygon,
                           TilePolygon& out) noexcept;

void scalePolygonAbout (TilePolygon& polygon, float cx, float cy, float factor) noexcept;

/** Mean of each byte over the tile's pixels, + offset, clamped; unchanged with no pixel. */
void averageColourInPolygon (const SxImageRgbaBytes& image, const TilePolygon& polygon, juce::uint8* colour, float offset,
                             const TileRegion& region);

/** Mean gradient bytes and position of the tile's edge pixels (magnitude above 5.5)
    when they are more than a tenth of its pixels, else (128, 128) and (0, 0). */
void averageGradientInPolygon (const MosaicContext& context, const TilePolygon& polygon, float* gradient, float* edgeCentre,
                               const TileRegion& region);

/** Fills the tile with the colour, lit along its rim and faded by partial coverage
    toward the grout colour; into out (region-sized words) when given, else the image
    (opaque black in silhouette mode). A mask of the image's size receives the shape. */
void fillTileFlat (const TilePolygon& polygon, SxImageRgbaBytes& image, SxImageAlphaByte* mask, const juce::uint8* colour, const TileRegion& region,
                   juce::uint32* out, MosaicContext& context);

/** The same with the picture's own pixels, shifted by offset. */
void fillTileTextured (const TilePolygon& polygon, SxImageRgbaBytes& image, float offset, const TileRegion& region, juce::uint32* out,
                       MosaicContext& context);

/** The pixel as four bytes (0 outside the image), and back (no bounds check). */
void getPixelBytes (const SxImageRgbaBytes& image, juce::uint8* bytes, int x, int y) noexcept;
void setPixelBytes (SxImageRgbaBytes& image, const juce::uint8* bytes, int x, int y) noexcept;
