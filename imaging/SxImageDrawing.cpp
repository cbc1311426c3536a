// Fills, lines, circles and framework-drawn rectangles on colour and alpha
// images, and the alpha-image products. Every pixel written is inside the image.
#include "imaging/SxCompositing.h"

#include "core/SxNumeric.h"
#include "core/SxPixelHelpers.h"
#include "core/SxPixelTables.h"
#include "imaging/SxImageGeometry.h"
#include "imaging/SxPixelArea.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
/** The one-pixel line: the truncated end points, one pixel per row (steep) or per
    column, the other coordinate by integer division. Only pixels inside the
    width x height image are handed to plot. */
template <typename Plot>
void walkLine (int w, int h, juce::Point<float> from, juce::Point<float> to, Plot&& plot)
{
    // 64-bit, because the difference of two far-apart int coordinates may not fit an int.
    const juce::int64 x0 = sxTruncate (from.x), y0 = sxTruncate (from.y);
    const juce::int64 x1 = sxTruncate (to.x), y1 = sxTruncate (to.y);

    // A single point has to leave here: with dx and dy both 0 the column loop below would divide
    // by zero.
    if (x0 == x1 && y0 == y1)
    {
        if (x0 >= 0 && y0 >= 0 && x0 < w && y0 < h)
            plot ((int) x0, (int) y0);
        return;
    }

    // Clipping the loop range spares the off-image stretch: a line from x = -1000000 to 5 visits
    // columns 0..5 only. dx and dy still come from the unclipped ends, so clipping does not change
    // the slope.
    const auto xa = std::max<juce::int64> (std::min (x0, x1), 0), xb = std::min<juce::int64> (std::max (x0, x1), w - 1);
    const auto ya = std::max<juce::int64> (std::min (y0, y1), 0), yb = std::min<juce::int64> (std::max (y0, y1), h - 1);
    const auto dx = x1 - x0, dy = y1 - y0;

    // dy cannot be 0 in this branch. The division drops the fraction towards the starting point,
    // so direction matters: at y = 3 the line (0, 0) to (2, 5) gives x = 1, while (2, 5) to (0, 0)
    // gives x = 2.
    if (std::abs (dx) < std::abs (dy))
    {
        for (auto y = ya; y <= yb; ++y)
        {
            const auto x = x0 + ((y - y0) * dx) / dy;
            if (x >= xa && x <= xb)
                plot ((int) x, (int) y);
        }
        return;
    }

    // Lines at exactly 45 degrees come here too. dx is not 0, since it is at least as large as dy
    // in size and the two are not both 0.
    for (auto x = xa; x <= xb; ++x)
    {
        const auto y = y0 + ((x - x0) * dy) / dx;
        if (y >= ya && y <= yb)
            plot ((int) x, (int) y);
    }
}

/** The midpoint circle: first the four axis points, then each step's eight symmetric points. */
template <typename Points>
void walkCircle (float radius, Points&& points)
{
    // Works through one eighth of the circle and leaves the mirroring to points. Radius 3 yields
    // (3, 0) as the axis call, then (3, 1) and (2, 2); radius 0 yields the axis call alone.
    int x = sxTruncate (radius), y = 0;
    points (x, 0, true);
    int decision = 1 - x;
    while (x > y)
    {
        ++y;
        if (decision < 0)
        {
            decision += 2 * y + 1;
        }
        else
        {
            --x;
            decision += 2 * (y - x) + 1;
        }
        // x falls below y only when the step turned (y + 1, y) into (y, y + 1), the mirror image
        // of the pair before, which the eight-way symmetry has already covered. Radius 2 stops
        // this way at (1, 2) after (2, 1).
        if (x < y)
            break;
        points (x, y, false);
    }
}

juce::Colour toJuceColour (juce::uint32 c) noexcept { return juce::Colour (sxRed (c), sxGreen (c), sxBlue (c), sxAlpha (c)); }

void drawShape (juce::Image& canvas, const SxRectF& region, juce::Colour fillColour, juce::Colour outlineColour, float cornerSize,
                float lineThickness)
{
    juce::Graphics g (canvas);
    // The region's right and bottom are inclusive, hence the + 1: columns 2..5 make a box 4 wide.
    const juce::Rectangle<float> box (region.left, region.top, region.right - region.left + 1.0f, region.bottom - region.top + 1.0f);
    g.setColour (fillColour);
    if (cornerSize > 0.0f)
        g.fillRoundedRectangle (box, cornerSize);
    else
        g.fillRect (box);

    // The outline comes after the fill, so it stays visible where the two overlap.
    g.setColour (outlineColour);
    if (cornerSize > 0.0f)
        g.drawRoundedRectangle (box, cornerSize, lineThickness);
    else
        g.drawRect (box, lineThickness);
}

// A NaN or infinite edge would carry into the box size computed in drawShape, so both
// drawShapedRectangle versions return before drawing.
bool isFiniteRegion (const SxRectF& r) noexcept
{
    return std::isfinite (r.left) && std::isfinite (r.top) && std::isfinite (r.right) && std::isfinite (r.bottom);
}
} // namespace

//==============================================================================
void fill (SxImageRgbaBytes& image, juce::uint32 colour) noexcept
{
    // Fills the image as a single run of width * height words, which relies on rows without
    // padding.
    if (image.pixels != nullptr)
        std::fill (image.pixels, image.pixels + (size_t) image.width * (size_t) image.height, colour);
}

void fillRect (SxImageRgbaBytes& image, const SxRectF& region, juce::uint32 colour) noexcept
{
    // The area's edges are inclusive while std::fill wants an end one past the last pixel, hence
    // right + 1. Pixels are replaced, alpha included, not blended.
    const auto area = SxPixelArea::ofRegion (region, image.width, image.height);
    for (int y = area.top; y <= area.bottom; ++y)
        std::fill (image.getLineWords (y) + area.left, image.getLineWords (y) + area.right + 1, colour);
}

void clearRect (SxImageRgbaBytes& image, const SxRectF& region) noexcept
{
    fillRect (image, region, 0u);
}

void drawLine (SxImageRgbaBytes& image, juce::Point<float> from, juce::Point<float> to, juce::uint32 colour) noexcept
{
    if (image.pixels != nullptr)
        walkLine (image.width, image.height, from, to, [&] (int x, int y) { image.setPixel (colour, x, y); });
}

void drawCircle (SxImageRgbaBytes& image, juce::Point<float> centre, float radius, juce::uint32 colour) noexcept
{
    if (image.pixels == nullptr)
        return;
    // Centre and offsets are added in 64 bits, so a far-away centre cannot wrap round into the
    // image before set tests the position.
    const juce::int64 cx = sxTruncate (centre.x), cy = sxTruncate (centre.y);
    const auto set = [&] (juce::int64 x, juce::int64 y)
    {
        if (x >= 0 && y >= 0 && x < image.width && y < image.height)
            image.setPixel (colour, (int) x, (int) y);
    };
    walkCircle (radius, [&] (int x, int y, bool axes)
    {
        // With y = 0 the eight mirrored points collapse into four, so the axis call sets just
        // those.
        if (axes)
        {
            set (cx + x, cy);
            set (cx - x, cy);
            set (cx, cy + x);
            set (cx, cy - x);
            return;
        }
        set (cx + x, cy + y);
        set (cx - x, cy + y);
        set (cx + x, cy - y);
        set (cx - x, cy - y);
        set (cx + y, cy + x);
        set (cx - y, cy + x);
        set (cx + y, cy - x);
        set (cx - y, cy - x);
    });
}

void fillCircle (SxImageRgbaBytes& image, juce::Point<float> centre, float radius, juce::uint32 colour) noexcept
{
    // Fills by spans: each pair (x, y) gives rows cy ± y a half width of x and rows cy ± x a half
    // width of y. While x stays the same, the outer rows are drawn again and wider: radius 5 draws
    // rows cy ± 5 with half width 1, then 2. Clipping is left to drawLine.
    const float cx = (float) sxTruncate (centre.x), cy = (float) sxTruncate (centre.y);
    const auto run = [&] (float xa, float xb, float y) { drawLine (image, { xa, y }, { xb, y }, colour); };
    walkCircle (radius, [&] (int xi, int yi, bool axes)
    {
        const float x = (float) xi, y = (float) yi;
        if (axes)
        {
            drawLine (image, { cx, cy - x }, { cx, cy + x }, colour);
            run (cx - x, cx + x, cy);
            return;
        }
        run (cx - x, cx + x, cy + y);
        run (cx - x, cx + x, cy - y);
        run (cx - y, cx + y, cy + x);
        run (cx - y, cx + y, cy - x);
    });
}

void drawShapedRectangle (SxImageRgbaBytes& image, const SxRectF& region, juce::uint32 fillColour, juce::uint32 outlineColour,
                          float cornerSize, float lineThickness)
{
    if (image.pixels == nullptr || ! isFiniteRegion (region))
        return;
    auto canvas = image.toJuceImage();
    drawShape (canvas, region, toJuceColour (fillColour), toJuceColour (outlineColour), cornerSize, lineThickness);
    // Wraps the canvas once drawShape has finished with it; copyFrom then brings back the whole
    // picture, not just the region.
    const SxImageRgbaBytes rendered (canvas);
    copyFrom (image, rendered);
}

//==============================================================================
void multiplyBy (SxImageAlphaByte& image, const SxImageAlphaByte& mask, const SxRectF* region) noexcept
{
    if (image.pixels == nullptr || mask.pixels == nullptr || mask.width != image.width || mask.height != image.height)
        return;
    const auto area = SxPixelArea::ofRegion (region, image.width, image.height);
    const auto& table = sxtables::premultiply();
    for (int y = area.top; y <= area.bottom; ++y)
    {
        auto* d = image.getLine (y);
        const auto* m = mask.getLine (y);
        // The mask value selects the table row and the image value the entry in it; the result
        // replaces the image value in place.
        for (int x = area.left; x <= area.right; ++x)
            d[x] = table[m[x]][d[x]];
    }
}

void fillRect (SxImageAlphaByte& image, const SxRectF& region, juce::uint8 value) noexcept
{
    const auto area = SxPixelArea::ofRegion (region, image.width, image.height);
    for (int y = area.top; y <= area.bottom; ++y)
        std::fill (image.getLine (y) + area.left, image.getLine (y) + area.right + 1, value);
}

void drawLine (SxImageAlphaByte& image, juce::Point<float> from, juce::Point<float> to, juce::uint8 value) noexcept
{
    if (image.pixels != nullptr)
        walkLine (image.width, image.height, from, to, [&] (int x, int y) { image.getLine (y)[x] = value; });
}

void drawThickLine (SxImageAlphaByte& image, juce::Point<float> from, juce::Point<float> to, juce::uint8 value, float lineWidth) noexcept
{
    // Exactly 1 takes the integer-division line, whose pixels can differ from those of the
    // error-term walk below.
    if (lineWidth == 1.0f)
    {
        drawLine (image, from, to, value);
        return;
    }
    if (image.pixels == nullptr)
        return;

    // Bresenham's line with the error term measured against the line's length:
    // a pixel is covered while |e| / length is below half the width (plus one half).
    juce::int64 x0 = sxTruncate (from.x), y0 = sxTruncate (from.y);
    const juce::int64 x1 = sxTruncate (to.x), y1 = sxTruncate (to.y);
    // dx and dy are sizes here; the directions live in sx and sy.
    const juce::int64 dx = std::abs (x1 - x0), sx = x0 < x1 ? 1 : -1;
    const juce::int64 dy = std::abs (y1 - y0), sy = y0 < y1 ? 1 : -1;
    juce::int64 err = dx - dy;
    // For a single point the length would be 0, and 1 keeps the division in plot defined.
    const double ed = dx + dy == 0 ? 1.0 : std::sqrt ((double) dx * (double) dx + (double) dy * (double) dy);
    // The limit is strict: a width of 3 gives 2.0, so a pixel at distance 1 is set and one at
    // distance 2 is not.
    const double halfWidth = ((double) lineWidth + 1.0) / 2.0;

    // The walk also visits positions outside the image, so each pixel is tested here. The sign of
    // e only tells the side of the line and is dropped.
    const auto plot = [&] (juce::int64 x, juce::int64 y, juce::int64 e)
    {
        if ((double) std::abs (e) / ed < halfWidth && x >= 0 && y >= 0 && x < image.width && y < image.height)
            image.getLine ((int) y)[x] = value;
    };

    for (;;)
    {
        // err runs ahead by dx - dy, and taking that off gives the current pixel's own error, 0 at
        // the start.
        plot (x0, y0, err - dx + dy);
        // x2 keeps the column from before the x step, because the sideways run of the second
        // branch starts there.
        juce::int64 e2 = err, x2 = x0;
        if (2 * e2 >= -dx)
        {
            juce::int64 y2 = y0;
            // Thickens along the column: each row further adds dx to the error until it reaches
            // half the width. Unless dx > dy, the run also stops at the end row y1.
            for (e2 += dy; (double) e2 < ed * halfWidth && (y1 != y2 || dx > dy); e2 += dx)
                plot (x0, y2 += sy, e2);
            // The end test follows the run, so the last column is thickened too, and it precedes
            // the step, so x0 never passes x1.
            if (x0 == x1)
                break;
            // Restores the error from before the x step, since the run above changed e2 and the
            // second test must judge the same position as the first.
            e2 = err;
            err -= dy;
            x0 += sx;
        }
        if (2 * e2 <= dy)
        {
            // The same thickening along the row, with dy added for each column. y0 has not moved
            // yet, so the run lies on the current row.
            for (e2 = dx - e2; (double) e2 < ed * halfWidth && (x1 != x2 || dx < dy); e2 += dy)
                plot (x2 += sx, y0, e2);
            if (y1 == y0)
                break;
            err += dx;
            y0 += sy;
        }
    }
}

void drawShapedRectangle (SxImageAlphaByte& image, const SxRectF& region, juce::uint8 fillGrey, juce::uint8 outlineGrey,
                          float cornerSize, float lineThickness)
{
    if (image.pixels == nullptr || ! isFiniteRegion (region))
        return;
    auto canvas = image.toJuceImage();
    drawShape (canvas, region, juce::Colour (fillGrey, fillGrey, fillGrey), juce::Colour (outlineGrey, outlineGrey, outlineGrey),
               cornerSize, lineThickness);
    // Opened only after drawShape, so it reads the finished canvas.
    const juce::Image::BitmapData data (canvas, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.height; ++y)
    {
        // The fill and outline are opaque greys with equal red, green and blue, so the red byte
        // alone carries the value.
        auto* out = image.getLine (y);
        for (int x = 0; x < image.width; ++x)
            out[x] = data.getPixelPointer (x, y)[2]; // framework ARGB bytes are blue, green, red, alpha
    }
}
