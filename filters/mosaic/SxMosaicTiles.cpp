/*
 * Renders a picture as mosaic tiles, writing over the image it reads. The entry point fixes the
 * settings, builds the edge maps, lays a square grid and snaps it to the edges, in that order,
 * then visits the lattice cells row by row. A cell becomes one or more polygons, and the mean
 * gradient under a polygon decides whether it is drawn whole or as two halves. One MosaicContext
 * carries settings, vertices, light direction and shrink factor through these calls, so it must be
 * complete before the grid is drawn.
 */
#include "filters/mosaic/SxMosaicTiles.h"

#include "filters/mosaic/SxMosaicEdges.h"
#include "imaging/SxRandom.h"

#include <algorithm>
#include <cmath>

namespace
{
// The mean of the corners, not the centre of area; an empty polygon gives the origin instead of
// dividing by zero.
juce::Point<float> centreOf (const TilePolygon& polygon) noexcept
{
    juce::Point<float> sum;
    for (int i = 0; i < polygon.count; ++i)
        sum += polygon.vertices[(size_t) i];
    return polygon.count > 0 ? sum / (float) polygon.count : sum;
}

// The flat fill uses a colour averaged beforehand, when the offset was already passed in; the
// textured fill takes the offset itself and is handed neither mask nor colour.
void fillTile (const TilePolygon& polygon, SxImageRgbaBytes& image, SxImageAlphaByte* mask, juce::uint8* colour,
               float offset, const TileRegion& region, juce::uint32* out, MosaicContext& context)
{
    if (context.settings.averageColour)
        fillTileFlat (polygon, image, mask, colour, region, out, context);
    else
        fillTileTextured (polygon, image, offset, region, out, context);
}

// Corners count from base, so one polygon can use vertices stored with neighbouring cells or, by
// adding the row stride, with the next row. Their order is the order of the outline.
TilePolygon polygonOf (const MosaicContext& context, int base, std::initializer_list<int> corners)
{
    TilePolygon polygon;
    for (int k : corners)
        polygon.vertices[(size_t) polygon.count++] = context.vertices[(size_t) (base + k)];
    return polygon;
}
} // namespace

void renderWholeTile (TilePolygon polygon, SxImageRgbaBytes& image, SxImageAlphaByte* mask, juce::uint8* colour,
                      float offset, const TileRegion& region, juce::uint32* out, MosaicContext& context)
{
    const auto m = centreOf (polygon);
    // Averaged before shrinking, so the colour also takes in the rim that becomes grout, and
    // before the fill writes into the same image.
    if (context.settings.averageColour)
        averageColourInPolygon (image, polygon, colour, offset, region);
    scalePolygonAbout (polygon, m.x, m.y, context.shrink);
    fillTile (polygon, image, mask, colour, offset, region, out, context);
}

void renderSplitTile (TilePolygon polygon, SxImageRgbaBytes& image, SxImageAlphaByte* mask, juce::uint8* colour,
                      juce::Point<float> gradient, float offset, const TileRegion& region, juce::uint32* out,
                      MosaicContext& context)
{
    const auto m = centreOf (polygon);
    // With the centre moved to the origin, the two cut lines can be given as plain offsets along
    // u.
    for (int i = 0; i < polygon.count; ++i)
        polygon.vertices[(size_t) i] -= m;

    auto u = gradient - juce::Point<float> (128.0f, 128.0f);
    const float length = u.getDistanceFromOrigin();
    // Written this way round, the test also stops on NaN. Without a direction nothing is drawn.
    if (! (length > 0.0f))
        return;
    u /= length;
    // The pieces are shrunk after the cut, so the distance is enlarged first: with gap 2 and
    // shrink 0.9, t is 1.11, and scaling brings each cut edge to 1 pixel from the centre, leaving
    // 2 between them.
    const float t = context.settings.gap / (context.shrink * 2.0f);

    const auto half = [&] (juce::Point<float> direction, juce::Point<float> point)
    {
        TilePolygon piece;
        clipPolygonHalfPlane (direction, point, polygon, piece);
        if (piece.count == 0)
            return;
        for (int i = 0; i < piece.count; ++i)
            piece.vertices[(size_t) i] += m;
        if (context.settings.averageColour)
            averageColourInPolygon (image, piece, colour, offset, region);
        // Both halves shrink about the whole tile's centre, not their own; otherwise the band
        // between them would not keep the gap's width.
        scalePolygonAbout (piece, m.x, m.y, context.shrink);
        fillTile (piece, image, mask, colour, offset, region, out, context);
    };

    // The two lines run along the edge in opposite directions, so each call keeps the opposite
    // side of the tile.
    half ({ -u.y, u.x }, u * -t);
    half ({ u.y, -u.x }, u * t);
}

void renderTile (TilePolygon polygon, bool splitAllowed, SxImageRgbaBytes& image, SxImageAlphaByte* mask,
                 juce::uint8* colour, bool shade, const TileRegion& region, juce::uint32* out, MosaicContext& context)
{
    const float c = shade ? nextMosaicRandom() : 0.0f;
    // Drawn for unshaded tiles too; there c is 0, which makes the offset 0.
    const float g = nextMosaicRandom();
    const float offset = (g * 2.0f == 0.0f ? -127.0f : 127.0f) * c;

    float gradient[2], edge[2];
    averageGradientInPolygon (context, polygon, gradient, edge, region);
    const float strength = std::hypot (gradient[0] - 128.0f, gradient[1] - 128.0f);
    const auto m = centreOf (polygon);
    const float offCentre = juce::Point<float> (edge[0], edge[1]).getDistanceFrom (m);

    // 128 on both axes stands for no slope. In a cell of 20 the edge must lie less than 5 pixels
    // from the centre, since 2 * 5 / 20 is already 0.5.
    if (strength > 5.5f && 2.0f * offCentre / context.settings.cellSize < 0.5f && splitAllowed)
        renderSplitTile (polygon, image, mask, colour, { gradient[0], gradient[1] }, offset, region, out, context);
    else
        renderWholeTile (polygon, image, mask, colour, offset, region, out, context);
}

void renderTileGrid (SxImageRgbaBytes& image, SxImageAlphaByte* mask, const TileRegion& region, MosaicContext& context)
{
    const float total = (float) (context.columns + context.columnMargin) * (float) (context.rows + context.rowMargin);
    // With 12 by 10 cells, margins included, and a probability of 0.25 the threshold is 30: a cell
    // whose random value is 0.2 scores 24 and is shaded, one with 0.3 scores 36 and is not.
    const auto threshold = (float) (juce::int64) (total * context.settings.shadeProbability);
    const int S = context.rowStride;
    const bool split = context.settings.splitOnEdges;
    juce::uint8 colour[4] = {};
    juce::uint32 k = 0;

    // The loops start in the negative margins, as total assumes. k counts along, so the order of
    // the loops decides which random value a cell gets.
    for (int r = -context.rowMargin; r < context.rows; ++r)
        for (int c = -context.columnMargin; c < context.columns; ++c)
        {
            ++k;
            const bool shade = threshold > randomForCoordinate (k, 0) * total;
            const int b = context.cellBase (r, c);
            const auto draw = [&] (std::initializer_list<int> corners, bool splitAllowed)
            { renderTile (polygonOf (context, b, corners), splitAllowed, image, mask, colour, shade, region, nullptr, context); };

            switch (context.settings.layout)
            {
                case 0:
                    draw ({ 0, 1, S + 1, S }, split);
                    break;
                case 1:
                    draw ({ 0, 1, 2, S + 1, S, 3 }, split);
                    draw ({ 2, 7, S + 4, S + 7, S + 2, S + 1 }, split);
                    break;
                // Two octagons and two four-cornered tiles that share their corners; the
                // four-cornered ones are never split.
                case 2:
                    draw ({ 0, 1, 2, 3, 4, 5, 6, 7 }, split);
                    draw ({ 3, 14, 13, S + 8, S + 15, S + 2, S + 1, 4 }, split);
                    draw ({ 2, 15, 14, 3 }, false);
                    draw ({ 5, 4, S + 1, S }, false);
                    break;
                case 3:
                    draw ({ 0, 2, 1 }, split);
                    draw ({ 1, 2, 3 }, split);
                    draw ({ 1, S + 2, S }, split);
                    draw ({ 1, 3, S + 2 }, split);
                    break;
                default:
                    break;
            }
        }
}

void renderMosaicTiles (SxImageRgbaBytes& image, SxImageAlphaByte* mask, int cellSize, int gap, float irregularity,
                        bool silhouette)
{
    if (mask != nullptr && (mask->width != image.width || mask->height != image.height || ! mask->hasPixels()))
        mask = nullptr;
    if (mask != nullptr)
        std::fill (mask->pixels, mask->pixels + (size_t) mask->width * (size_t) mask->height, (juce::uint8) 0);
    if (! image.hasPixels())
        return;

    MosaicContext context;
    auto& settings = context.settings;
    settings.layout = 0;
    settings.cellSize = (float) std::clamp (cellSize, 4, maxMosaicCellSize);
    // std::clamp would hand NaN straight back, so it is caught first.
    settings.irregularity = std::isnan (irregularity) ? 0.0f : std::clamp (irregularity, 0.0f, 1.0f);
    settings.silhouette = silhouette;
    settings.shadeProbability = 0.0f;
    settings.gap = (float) std::max (0, gap);
    settings.supersample = false;

    const TileRegion region { 0, 0, image.width, image.height };
    buildEdgeMaps (image, 0, 0, image.width, image.height, 1.0f, context);
    buildSquareGrid (0, 0, image.width, image.height, context);
    snapGridToEdges (0, 0, image.width, image.height, context);

    const double a = settings.lightAngle * 3.1415927 / 180.0;
    context.lightX = (float) -std::cos (a);
    context.lightY = (float) std::sin (a);
    // Kept within 0.5 to 1: a cell of 20 gives 0.9 for gap 2 and 0.5 for gap 15. It must not reach
    // 0, because renderSplitTile divides by it.
    context.shrink = settings.gap > settings.cellSize * 0.5f ? 0.5f : 1.0f - settings.gap / settings.cellSize;

    renderTileGrid (image, mask, region, context);
}
