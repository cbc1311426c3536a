#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

/* Shared state of the mosaic-tile effect: its settings (one set per run, carried in
   the context), the lattice of cell corners in four layouts and the snapping of
   those corners onto strong edges. */

/** How tiles are laid and drawn. */
struct MosaicSettings
{
    float cellSize = 4.0f;         // cell size in pixels, at least 4
    float bevelWidth = 4.0f;       // distance over which a tile's rim is shaded
    float gap = 0.0f;              // grout width in pixels
    float irregularity = 0.0f;     // 0..1: the snapping window is (1 - irregularity) x cell size
    bool splitOnEdges = true;      // a tile crossed by a straight edge may be split in two
    float lightAngle = 135.0f;     // degrees
    float shadeProbability = 0.0f; // share of tiles with a random brightness offset
    bool supersample = false;      // 3 x 3 coverage samples per pixel
    bool averageColour = true;     // tiles take their average colour, else keep the picture's pixels
    int layout = 0;                // 0 square, 1 hexagonal, 2 octagonal, 3 triangular
    bool edgeNoise = false;        // the bevel distance is randomly shortened
    bool silhouette = false;       // tiles drawn as opaque black
};

/** The next value 0..1 of the family's random sequence. The counter behind it runs for
    the whole process and is never reset, so two runs differ while the first run after
    start-up is reproducible; it is atomic, so concurrent runs stay well defined. */
float nextMosaicRandom() noexcept;

/** One edge of the tile being filled: start point, unit inward normal, and the normal's
    dot product with the light direction. */
struct TileEdge
{
    float x = 0.0f, y = 0.0f, nx = 0.0f, ny = 0.0f, lightDot = 0.0f;
};

/** Everything one run shares between its steps. */
struct MosaicContext
{
    MosaicSettings settings;
    float lightX = 0.0f, lightY = 0.0f;
    float shrink = 1.0f;
    std::vector<juce::uint8> gradientX, gradientY, magnitude; // one byte per pixel of the region
    std::vector<juce::Point<float>> vertices;                 // lattice, from row -1, cell -1
    int rows = 0, columns = 0;
    int rowMargin = 1, columnMargin = 1;
    int verticesPerCell = 1;
    int rowStride = 0; // (columns + 2) x verticesPerCell
    juce::uint32 groutColour = 0u;
    juce::uint32 highlightColour = 0xffffffffu;
    std::array<TileEdge, 12> edges {};

    /** Index of vertex 0 of cell (r, c), r and c from -1. */
    int cellBase (int r, int c) const noexcept { return (r + rowMargin) * rowStride + (c + columnMargin) * verticesPerCell; }
};

/** Lattice builders over the region [x0, x1) x [y0, y1): fill the vertices and set
    rows, columns, verticesPerCell and rowStride. */
void buildSquareGrid (int x0, int y0, int x1, int y1, MosaicContext& context);
void buildHexGrid (int x0, int y0, int x1, int y1, MosaicContext& context);
void buildOctagonGrid (int x0, int y0, int x1, int y1, MosaicContext& context);
void buildTriangleGrid (int x0, int y0, int x1, int y1, MosaicContext& context);

/** Moves every vertex (margins included) to the strongest magnitude of a window of
    (1 - irregularity) x cell size around it, or, when nothing beats the window's first
    pixel, to a random fallback up to half a window up and left. */
void snapGridToEdges (int x0, int y0, int x1, int y1, MosaicContext& context);
