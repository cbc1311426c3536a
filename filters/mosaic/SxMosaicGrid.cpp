/*
 * Lays out a lattice of tile corners over a rectangular region, then pulls those corners onto
 * strong edges of the picture. Each layout builder derives its pitch and cell counts from the cell
 * size in the context and hands buildGrid a function that places one cell's vertices.
 * snapGridToEdges works on the stored vertices, so it has to follow a builder, and it needs the
 * magnitude map of the same region filled beforehand. Its random offsets draw on one counter
 * shared by the whole process.
 */
#include "filters/mosaic/SxMosaicGrid.h"

#include "imaging/SxRandom.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
std::atomic<juce::uint32> mosaicRandomCounter { 0 };

// With whole numbers this rounds extent / step up: 10 over 4 gives 13 / 4 = 3 cells, 8 over 4
// gives 2. A negative extent gives 0.
int cellCount (double extent, double step) noexcept
{
    return std::max (0, (int) ((extent + step - 1.0) / step));
}

/* Sizes the lattice and calls place (r, c, firstVertex) for every cell, margins included. */
template <class Place>
void buildGrid (MosaicContext& context, int rows, int columns, int verticesPerCell, Place place)
{
    // cellBase reads the margins, the stride and the vertices per cell, so they are set before the
    // loop; cell (-1, -1) then lands on index 0.
    context.rows = rows;
    context.columns = columns;
    context.rowMargin = 1;
    context.columnMargin = 1;
    context.verticesPerCell = verticesPerCell;
    context.rowStride = (columns + 2) * verticesPerCell;
    context.vertices.assign ((size_t) (rows + 2) * (size_t) context.rowStride, {});
    for (int r = -1; r <= rows; ++r)
        for (int c = -1; c <= columns; ++c)
            place (r, c, context.vertices.data() + context.cellBase (r, c));
}
} // namespace

float nextMosaicRandom() noexcept
{
    return randomForCoordinate (++mosaicRandomCounter, 0);
}

void buildSquareGrid (int x0, int y0, int x1, int y1, MosaicContext& context)
{
    const int d = std::max (1, (int) context.settings.cellSize);
    const int rows = std::max (0, (int) (((juce::int64) y1 - y0 + d - 1) / d));
    // The difference is taken in 64 bits so that far-apart bounds cannot overflow. From x0 = 0, a
    // width of 10 with d = 4 gives 3 columns, and the cell centres run from -2 in the left margin
    // to 14 in the right one.
    const int columns = std::max (0, (int) (((juce::int64) x1 - x0 + d - 1) / d));
    buildGrid (context, rows, columns, 1, [&] (int r, int c, juce::Point<float>* v)
               { v[0] = { (float) (x0 + c * d + d / 2), (float) (y0 + r * d + d / 2) }; });
}

void buildHexGrid (int x0, int y0, int x1, int y1, MosaicContext& context)
{
    const float s = context.settings.cellSize;
    // For a regular hexagon of height s, w is the side, v half a side and h the column pitch of
    // three sides: s = 4 gives w = 2.31 and h = 6.93.
    const double f = s / 2.0, h = 6.0 * f / std::sqrt (3.0), w = 2.0 * f / std::sqrt (3.0), v = f / std::sqrt (3.0);
    const int rows = cellCount (y1 - y0, s);
    const int columns = std::max (0, (int) ((x1 - x0 + 2.0 * h - 1.0) / h));
    buildGrid (context, rows, columns, 4, [&] (int r, int c, juce::Point<float>* p)
               {
                   const double D = y0 + r * (double) s, E = D + f, x = x0 + c * h + v;
                   // These are a hexagon's upper four corners; p[0] and p[1] of the row below
                   // close it.
                   p[0] = { (float) x, (float) D };
                   p[1] = { (float) (x + w), (float) D };
                   p[2] = { (float) (x + w + v), (float) E };
                   p[3] = { (float) (x - v), (float) E };
               });
}

void buildOctagonGrid (int x0, int y0, int x1, int y1, MosaicContext& context)
{
    const float s = context.settings.cellSize;
    // a is the side of a regular octagon s wide and u the reach of its slanted sides, so a + 2u =
    // s. The pitch p leaves a gap of one side between neighbours.
    const float a = s / (std::sqrt (2.0f) + 1.0f), p = a + s, u = std::sqrt (2.0f) * a / 2.0f;
    const int rows = cellCount (y1 - y0, p);
    const int columns = std::max (0, (int) ((x1 - x0 + 2.0f * p - 1.0f) / p));
    buildGrid (context, rows, columns, 8, [&] (int r, int c, juce::Point<float>* q)
               {
                   const float D = (float) y0 + (float) r * p, K = (float) x0 + (float) c * p;
                   q[0] = { K, D };
                   q[1] = { K + a, D };
                   q[2] = { K + a + u, D + u };
                   q[3] = { K + a + u, D + u + a };
                   q[4] = { K + a, D + 2.0f * u + a };
                   q[5] = { K, D + 2.0f * u + a };
                   q[6] = { K - u, D + u + a };
                   q[7] = { K - u, D + u };
               });
}

void buildTriangleGrid (int x0, int y0, int x1, int y1, MosaicContext& context)
{
    const float s = context.settings.cellSize;
    // t is the height of an equilateral triangle of side s. A cell row spans two such heights, its
    // second vertex line shifted by half a side.
    const double e = s / 2.0, t = std::sqrt (3.0) * e;
    const int rows = cellCount (y1 - y0, 2.0 * t);
    const int columns = cellCount (x1 - x0, s);
    buildGrid (context, rows, columns, 2, [&] (int r, int c, juce::Point<float>* q)
               {
                   const double A = y0 + 2.0 * t * r, x = x0 + (double) c * s;
                   q[0] = { (float) x, (float) A };
                   q[1] = { (float) (x + e), (float) (A + t) };
               });
}

void snapGridToEdges (int x0, int y0, int x1, int y1, MosaicContext& context)
{
    const int regionWidth = x1 - x0;
    const bool haveMap = x1 > x0 && y1 > y0
                         && context.magnitude.size() >= (size_t) regionWidth * (size_t) (y1 - y0);

    const auto window = (float) ((1.0 - context.settings.irregularity) * (double) (int) context.settings.cellSize);
    const double half = window * 0.5;
    const int h = (int) half;
    const int span = (int) window;

    for (auto& vertex : context.vertices)
    {
        // Both numbers are drawn even if the map later decides the position, so each vertex uses
        // up exactly two values of the sequence.
        const float g1 = nextMosaicRandom();
        const float g2 = nextMosaicRandom();
        int bestX = (int) ((double) (int) (g1 - half) + vertex.x);
        int bestY = (int) ((double) (int) (g2 - half) + vertex.y);

        if (haveMap)
        {
            // With a window of 4 and a vertex at x = 10, the search runs over columns 8 to 12,
            // both included. Clamping keeps it inside the map even for margin vertices.
            const int left = (int) (vertex.x - (float) h), top = (int) (vertex.y - (float) h);
            const int wl = std::clamp (left, x0, x1 - 1), wr = std::clamp (left + span, x0, x1 - 1);
            const int wt = std::clamp (top, y0, y1 - 1), wb = std::clamp (top + span, y0, y1 - 1);
            const auto at = [&] (int x, int y) { return context.magnitude[(size_t) (y - y0) * (size_t) regionWidth + (size_t) (x - x0)]; };
            // Only a strictly greater value moves the vertex, so among equals the first in row
            // order wins and a flat window keeps the random fallback.
            int best = at (wl, wt);
            for (int y = wt; y <= wb; ++y)
                for (int x = wl; x <= wr; ++x)
                    if (at (x, y) > best)
                    {
                        best = at (x, y);
                        bestX = x;
                        bestY = y;
                    }
        }
        vertex = { (float) bestX, (float) bestY };
    }
}
