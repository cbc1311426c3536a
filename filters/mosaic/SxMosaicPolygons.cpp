/*
 * Measures and paints convex mosaic tiles. One scan converter, scanPolygon, turns a tile into a
 * left and right bound per row; the averaging functions read the picture or the gradient maps
 * through it, and coverTile builds coverage and bevel shade on it for both fills. The fills differ
 * in where a pixel's base colour comes from and in how they blend it with the grout. coverTile
 * stores the current tile's edges in the context, so one context cannot serve two fills at the
 * same time. Clipping and scaling change only the corner list and come before any of this.
 */
#include "filters/mosaic/SxMosaicPolygons.h"

#include "core/SxPixelHelpers.h"
#include "filters/composite/SxSoftLightStamps.h"

#include <algorithm>
#include <climits>
#include <cmath>

// The normal is the edge direction turned by a quarter: an edge from (0, 0) to (4, 0) gets (0, 1),
// which points into the tile when its corners run clockwise on screen. An edge of zero length gets
// a zero normal and a zero lightDot, so it adds nothing to the shade.
void setupTileEdge (TileEdge& edge, int x0, int y0, int x1, int y1, const MosaicContext& context) noexcept
{
    edge.x = (float) x0;
    edge.y = (float) y0;
    const float dx = (float) x1 - (float) x0, dy = (float) y1 - (float) y0;
    const float length = std::sqrt (dy * dy + dx * dx);
    edge.nx = length > 0.0f ? -dy / length : 0.0f;
    edge.ny = length > 0.0f ? dx / length : 0.0f;
    edge.lightDot = edge.nx * context.lightX + edge.ny * context.lightY;
}

// Distance is measured to the edge's endless line, not to the segment, which is enough for points
// inside a convex tile. With a bevel width of 4, a distance of 0.5 counts in full, 1 counts 0.75,
// 2 counts 0.5, and 4 or more counts nothing. The result is signed: positive values lighten and
// negative ones darken in the fills.
float bevelShadeAt (const TileEdge* edges, int count, float x, float y, const MosaicSettings& settings) noexcept
{
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const auto& e = edges[i];
        float distance = std::abs ((x - e.x) * e.nx + (y - e.y) * e.ny);
        // Each edge of each pixel draws its own random number, so the noise also advances the
        // sequence that snapGridToEdges uses.
        if (settings.edgeNoise)
            distance -= nextMosaicRandom() * distance;
        if (distance < 1.0f)
            sum += e.lightDot;
        else if (distance <= settings.bevelWidth)
            sum += (1.0f - distance / settings.bevelWidth) * e.lightDot;
    }
    return sum * 0.25f;
}

void rasterEdgeSpan (int x0, int y0, int x1, int y1, int firstRow, std::vector<int>& left, std::vector<int>& right)
{
    // Ordering the ends from top to bottom makes an edge give the same x values whichever way a
    // tile walks along it.
    if (y0 > y1)
    {
        std::swap (x0, x1);
        std::swap (y0, y1);
    }
    // A horizontal edge crosses no row centre, and its slope would divide by zero; the edges next
    // to it bound the rows.
    if (y0 == y1)
        return;

    const float slope = (float) (x1 - x0) / (float) (y1 - y0);
    // x is stepped from the edge's first row even where rows are skipped, so a
    // clipped scan lands on the same columns as a whole one.
    const int rows = (int) left.size();
    const int to = std::min (y1, firstRow + rows);
    // The first sample lies half a row below y0: an edge from (0, 0) to (4, 4) gives x = 0.5, 1.5,
    // 2.5 and 3.5 for rows 0 to 3. Row y1 is left out and belongs to the edge that starts there.
    float x = (float) x0 + slope * 0.5f;
    for (int y = y0; y < to; ++y, x += slope)
    {
        if (y < firstRow)
            continue;
        auto& l = left[(size_t) (y - firstRow)];
        auto& r = right[(size_t) (y - firstRow)];
        // Both tables truncate the same x, and the right bound is exclusive. Of two tiles sharing
        // an edge, the one on the left therefore stops just before the column where the other
        // starts, with no overlap and no gap.
        l = (int) std::min ((float) l, x);
        r = (int) std::max ((float) r, x);
    }
}

namespace
{
/* Rasterises the polygon (vertices truncated, then scaled by scale) over the rows
   [rowFrom, rowTo) of the scaled grid, calling span (row, left, right) for each row
   it crosses, left inclusive and right exclusive. */
template <class Span>
void scanPolygon (const TilePolygon& polygon, int scale, int rowFrom, int rowTo, Span span)
{
    if (polygon.count < 3)
        return;

    float minX = polygon.vertices[0].x, maxX = minX, minY = polygon.vertices[0].y, maxY = minY;
    for (int i = 1; i < polygon.count; ++i)
    {
        const auto& v = polygon.vertices[(size_t) i];
        minX = std::min (minX, v.x);
        maxX = std::max (maxX, v.x);
        minY = std::min (minY, v.y);
        maxY = std::max (maxY, v.y);
    }

    // The cast comes before the multiplication, so corners sit on whole pixels at every scale and
    // supersampling refines only the slanted edges between them.
    const int first = std::max ((int) minY * scale, rowFrom);
    const int last = std::min ((int) maxY * scale, rowTo);
    if (last <= first)
        return;

    // The bounds start inverted, left at the far right and right at the far left, so that any edge
    // can narrow them into place. One pair per row suffices because the tile is convex. A row may
    // still come out with left >= right, which the callers treat as empty.
    std::vector<int> left ((size_t) (last - first), (int) maxX * scale);
    std::vector<int> right ((size_t) (last - first), (int) minX * scale);
    for (int i = 0; i < polygon.count; ++i)
    {
        const auto& a = polygon.vertices[(size_t) (i == 0 ? polygon.count - 1 : i - 1)];
        const auto& b = polygon.vertices[(size_t) i];
        rasterEdgeSpan ((int) a.x * scale, (int) a.y * scale, (int) b.x * scale, (int) b.y * scale, first, left, right);
    }
    for (int row = first; row < last; ++row)
        span (row, left[(size_t) (row - first)], right[(size_t) (row - first)]);
}

/* The polygon's coordinates stay within image sizes; farther ones are no tile here. */
bool plausible (const TilePolygon& polygon) noexcept
{
    for (int i = 0; i < polygon.count; ++i)
        if (! (std::abs (polygon.vertices[(size_t) i].x) < 1.0e7f && std::abs (polygon.vertices[(size_t) i].y) < 1.0e7f))
            return false;
    return polygon.count >= 3 && polygon.count <= 12;
}

float cross (juce::Point<float> a, juce::Point<float> b) noexcept { return a.x * b.y - a.y * b.x; }
} // namespace

// Walks the edges from a to b and emits what each adds to the kept part. Since out is appended to,
// it must start with count 0 and must not be the polygon being read. With direction (1, 0) and
// point (0, 2) the side y >= 2 is kept: the square (0, 0), (4, 0), (4, 4), (0, 4) becomes (0, 2),
// (4, 2), (4, 4), (0, 4).
void clipPolygonHalfPlane (juce::Point<float> direction, juce::Point<float> point, const TilePolygon& polygon,
                           TilePolygon& out) noexcept
{
    const auto emit = [&out] (juce::Point<float> p)
    {
        if (out.count < 12)
            out.vertices[(size_t) out.count++] = p;
    };
    const auto inside = [&] (juce::Point<float> p) { return cross (direction, p - point) >= 0.0f; };

    for (int i = 0; i < polygon.count; ++i)
    {
        const auto a = polygon.vertices[(size_t) (i == 0 ? polygon.count - 1 : i - 1)];
        const auto b = polygon.vertices[(size_t) i];
        const bool aIn = inside (a), bIn = inside (b);
        if (! aIn && ! bIn)
            continue;
        if (aIn && bIn)
        {
            emit (b);
            continue;
        }
        const float den = cross (direction, a - b);
        // With one end on each side den can be 0 only through rounding; taking b as it is avoids
        // the division.
        if (den == 0.0f)
        {
            emit (b);
            continue;
        }
        const auto pa = a - point, pb = b - point;
        // s is how far along direction, starting from point, the cutting line meets the line
        // through a and b.
        const float s = (pa.y * pb.x - pa.x * pb.y) / den;
        emit (point + direction * s);
        // When b lies exactly on the cutting line it equals the intersection just emitted, so the
        // strict test keeps it from appearing twice.
        if (! aIn && cross (direction, b - point) > 0.0f)
            emit (b);
    }
}

// A factor below 1 shrinks the tile toward (cx, cy): with cx = 6 and a factor of 0.5, a corner at
// x = 10 moves to 8. The order of the corners is kept.
void scalePolygonAbout (TilePolygon& polygon, float cx, float cy, float factor) noexcept
{
    for (int i = 0; i < polygon.count; ++i)
    {
        auto& v = polygon.vertices[(size_t) i];
        v = { cx + (v.x - cx) * factor, cy + (v.y - cy) * factor };
    }
}

void averageColourInPolygon (const SxImageRgbaBytes& image, const TilePolygon& polygon, juce::uint8* colour, float offset,
                             const TileRegion& region)
{
    if (! plausible (polygon))
        return;
    const int x0 = std::max (region.x0, 0), x1 = std::min (region.x1, image.width);
    // The sums are 64 bits wide because 255 per pixel would overflow an int after about 8.4
    // million pixels.
    juce::int64 sums[4] = {}, count = 0;
    scanPolygon (polygon, 1, std::max (region.y0, 0), std::min (region.y1, image.height), [&] (int y, int l, int r)
                 {
                     const auto* row = image.getLine (y);
                     for (int x = std::max (l, x0); x < std::min (r, x1); ++x)
                     {
                         for (int b = 0; b < 4; ++b)
                             sums[b] += row[4 * x + b];
                         ++count;
                     }
                 });
    if (count == 0)
        return;
    // The mean is cut to a whole number before the offset is added: a sum of 500 over 3 pixels
    // gives 166, and an offset of -200 then clamps to 0.
    for (int b = 0; b < 4; ++b)
        colour[b] = (juce::uint8) std::clamp ((int) ((float) (sums[b] / count) + offset), 0, 255);
}

void averageGradientInPolygon (const MosaicContext& context, const TilePolygon& polygon, float* gradient, float* edgeCentre,
                               const TileRegion& region)
{
    // Zeros remain when the tile is implausible, the map is too small or no pixel is covered,
    // which differs from the 128 pair set below for a tile with too few edge pixels.
    gradient[0] = gradient[1] = edgeCentre[0] = edgeCentre[1] = 0.0f;
    const auto w = (size_t) std::max (0, region.width());
    // Only the magnitude map's size is checked, so gradientX and gradientY must be filled to the
    // same size.
    if (! plausible (polygon) || context.magnitude.size() < w * (size_t) std::max (0, region.y1 - region.y0))
        return;

    juce::int64 count = 0, edgeCount = 0;
    double gx = 0.0, gy = 0.0, ex = 0.0, ey = 0.0;
    scanPolygon (polygon, 1, region.y0, region.y1, [&] (int y, int l, int r)
                 {
                     for (int x = std::max (l, region.x0); x < std::min (r, region.x1); ++x)
                     {
                         const auto i = (size_t) (y - region.y0) * w + (size_t) (x - region.x0);
                         ++count;
                         if ((float) context.magnitude[i] > 5.5f)
                         {
                             ++edgeCount;
                             gx += context.gradientX[i];
                             gy += context.gradientY[i];
                             ex += x;
                             ey += y;
                         }
                     }
                 });
    if (count == 0)
        return;
    // The share has to exceed a tenth: of 100 pixels, 10 edge pixels are too few and 11 are
    // enough. The centre is in image coordinates, not relative to the region.
    if ((double) edgeCount / (double) count > 0.1)
    {
        gradient[0] = (float) (gx / (double) edgeCount);
        gradient[1] = (float) (gy / (double) edgeCount);
        edgeCentre[0] = (float) (ex / (double) edgeCount);
        edgeCentre[1] = (float) (ey / (double) edgeCount);
    }
    else
    {
        gradient[0] = gradient[1] = 128.0f;
    }
}

namespace
{
// Fixes the byte order alpha, red, green, blue, so that index b means the same channel in the
// grout, highlight and pixel arrays.
void getWordBytes (juce::uint32 word, juce::uint8* bytes) noexcept
{
    bytes[0] = sxAlpha (word);
    bytes[1] = sxRed (word);
    bytes[2] = sxGreen (word);
    bytes[3] = sxBlue (word);
}

// A region wholly outside the image comes back with an end at or before its start, which coverTile
// takes as nothing to do.
TileRegion clipToImage (const TileRegion& region, const SxImageRgbaBytes& image) noexcept
{
    return { std::max (region.x0, 0), std::max (region.y0, 0), std::min (region.x1, image.width), std::min (region.y1, image.height) };
}

/* The shared walk of both fills: edges set up, the tile scanned at d x d samples per
   pixel, and pixel (x, y, coverage M 1..255, shade O) called for every covered pixel of
   the region. */
template <class Pixel>
void coverTile (const TilePolygon& polygon, const TileRegion& region, MosaicContext& context, Pixel pixel)
{
    if (! plausible (polygon) || region.x1 <= region.x0 || region.y1 <= region.y0)
        return;

    const int d = context.settings.supersample ? 3 : 1;
    const int samples = d * d;
    for (int i = 0; i < polygon.count; ++i)
    {
        const auto& a = polygon.vertices[(size_t) (i == 0 ? polygon.count - 1 : i - 1)];
        const auto& b = polygon.vertices[(size_t) i];
        // The edges use the same truncated corners as scanPolygon, so the shading follows the
        // outline that is actually filled.
        setupTileEdge (context.edges[(size_t) i], (int) a.x, (int) a.y, (int) b.x, (int) b.y, context);
    }

    const int columns = region.width();
    std::vector<int> coverage ((size_t) columns * (size_t) d);
    // -1 means that no row has been collected yet, which works because the fills clip the region
    // to rows from 0 upward.
    int currentRow = -1;
    int touchedFrom = INT_MAX, touchedTo = INT_MIN; // sub-columns of the row, relative to x0 x d

    // Only the columns the row's spans reached are visited and cleared, so a small
    // tile costs its own size, not the region's width.
    const auto flush = [&]
    {
        if (currentRow < 0 || touchedFrom >= touchedTo)
            return;
        // Shade is taken once per pixel, at the row's last sample line: y itself without
        // supersampling, y + 2/3 with it.
        const float sampleY = (float) currentRow + (float) (d - 1) / (float) d;
        for (int column = touchedFrom / d; column <= (touchedTo - 1) / d; ++column)
        {
            int sum = 0;
            for (int k = 0; k < d; ++k)
                sum += coverage[(size_t) (column * d + k)];
            // Each hit adds 255, so full coverage gives 255 at either sample count. With 3 x 3
            // samples, 4 hits give 1020 / 9 = 113 and a single hit still gives 28, so m is 0 only
            // where nothing was hit.
            const int m = sum / samples;
            const int x = region.x0 + column;
            if (m > 0)
                pixel (x, currentRow, m, bevelShadeAt (context.edges.data(), polygon.count, (float) x, sampleY, context.settings));
        }
        // The buffer is reused for the next row, so whole pixels are cleared: with d = 3,
        // sub-columns 4 to 7 were touched in pixels 1 and 2, and entries 3 to 8 are reset.
        std::fill (coverage.begin() + (touchedFrom / d) * d, coverage.begin() + ((touchedTo - 1) / d + 1) * d, 0);
        touchedFrom = INT_MAX;
        touchedTo = INT_MIN;
    };

    scanPolygon (polygon, d, region.y0 * d, region.y1 * d, [&] (int subRow, int l, int r)
                 {
                     const int row = subRow / d;
                     if (row != currentRow)
                     {
                         // Rows arrive in ascending order, so a new pixel row means the previous
                         // one has all its samples. It must be written out before currentRow
                         // changes.
                         flush();
                         currentRow = row;
                     }
                     const int from = std::max (l, region.x0 * d) - region.x0 * d;
                     const int to = std::min (r, region.x1 * d) - region.x0 * d;
                     if (from >= to)
                         return;
                     for (int sx = from; sx < to; ++sx)
                         coverage[(size_t) sx] += 255;
                     touchedFrom = std::min (touchedFrom, from);
                     touchedTo = std::max (touchedTo, to);
                 });
    // No further row follows to trigger it, so the last one is written out here.
    flush();
}
} // namespace

void fillTileFlat (const TilePolygon& polygon, SxImageRgbaBytes& image, SxImageAlphaByte* mask, const juce::uint8* colour,
                   const TileRegion& region, juce::uint32* out, MosaicContext& context)
{
    if (! plausible (polygon))
        return;
    if (mask != nullptr && mask->width == image.width && mask->height == image.height)
    {
        juce::Array<SxPoint> outline;
        for (int i = 0; i < polygon.count; ++i)
            outline.add (polygon.vertices[(size_t) i]);
        // The mask gets the whole outline with its untruncated corners, separately from the
        // coverage scan below.
        fillPolygon (*mask, outline, 255.0f);
    }

    const auto clipped = clipToImage (region, image);
    juce::uint8 grout[4], light[4];
    getWordBytes (context.groutColour, grout);
    getWordBytes (context.highlightColour, light);
    const bool silhouette = context.settings.silhouette;

    coverTile (polygon, clipped, context, [&] (int x, int y, int m, float o)
               {
                   juce::uint8 p[4];
                   for (int b = 0; b < 4; ++b)
                   {
                       const int c = colour[b];
                       // A positive shade moves the byte toward the highlight, a negative one
                       // toward the grout. With c = 100, light 255 and grout 0, o = 0.5 gives 177
                       // and o = -0.5 gives 50.
                       const int target = o >= 0.0f ? light[b] - c : c - grout[b];
                       const int shaded = c + (int) ((float) target * o);
                       // Coverage blends with the grout: a shaded value of 177 at m = 113 over
                       // grout 0 gives 20001 / 255 = 78.
                       p[b] = (juce::uint8) ((m * shaded + grout[b] * (255 - m)) / 255);
                   }
                   if (out != nullptr)
                       out[(size_t) (y - region.y0) * (size_t) region.width() + (size_t) (x - region.x0)] =
                           makeSxColour (p[0], p[1], p[2], p[3]);
                   else if (silhouette)
                       image.setPixel (makeSxColour (255, 0, 0, 0), x, y);
                   else
                       setPixelBytes (image, p, x, y);
               });
}

void fillTileTextured (const TilePolygon& polygon, SxImageRgbaBytes& image, float offset, const TileRegion& region,
                       juce::uint32* out, MosaicContext& context)
{
    const auto clipped = clipToImage (region, image);
    juce::uint8 grout[4], light[4];
    getWordBytes (context.groutColour, grout);
    getWordBytes (context.highlightColour, light);

    coverTile (polygon, clipped, context, [&] (int x, int y, int m, float o)
               {
                   juce::uint8 p[4];
                   // The base colour is read from the image being filled. Without out, the result
                   // overwrites it, so a second tile over the same pixel would start from the
                   // already shaded value.
                   getPixelBytes (image, p, x, y);
                   for (int b = 0; b < 4; ++b)
                   {
                       const int c = p[b];
                       const int target = o >= 0.0f ? light[b] - c : c - grout[b];
                       // The offset is added after shading and before the grout blend, so it
                       // shifts the tile but not the grout. The clamp is needed because the offset
                       // can push the byte out of range.
                       const int v = std::clamp ((int) ((float) c + (float) (int) ((float) target * o) + offset), 0, 255);
                       // The shift divides by 256 while m ends at 255, so results can differ by
                       // one from the flat fill: v = 200 over grout 0 at full coverage gives 199.
                       p[b] = (juce::uint8) (grout[b] + ((m * (v - grout[b])) >> 8));
                   }
                   if (out != nullptr)
                       out[(size_t) (y - region.y0) * (size_t) region.width() + (size_t) (x - region.x0)] =
                           makeSxColour (p[0], p[1], p[2], p[3]);
                   else
                       setPixelBytes (image, p, x, y);
               });
}

// Going through the packed word gives the order alpha, red, green, blue, whatever the image's
// layout in memory.
void getPixelBytes (const SxImageRgbaBytes& image, juce::uint8* bytes, int x, int y) noexcept
{
    getWordBytes (image.getPixel (x, y), bytes);
}

void setPixelBytes (SxImageRgbaBytes& image, const juce::uint8* bytes, int x, int y) noexcept
{
    image.setPixel (makeSxColour (bytes[0], bytes[1], bytes[2], bytes[3]), x, y);
}
