/*
 * Combines images and masks pixel by pixel: a soft light applied three times over, a mask-driven
 * blend through four images, placed images and coloured stamps, a swatch grid and polygon fills.
 * The triple soft light reads a shared table, built once on first use, before its rows are split
 * among workers. Placed drawing first brings the source to the requested size, then visits the
 * clipped destination pixels and blends each one. The full-image operations need equal sizes and
 * leave the destination untouched otherwise.
 */
#include "filters/composite/SxSoftLightStamps.h"

#include "core/SxNumeric.h"
#include "core/SxPixelHelpers.h"
#include "filters/alpha/SxAlphaHelpers.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxImageGeometry.h"
#include "imaging/SxParallel.h"
#include "imaging/SxPolygonFill.h"

#include <algorithm>
#include <mutex>

namespace
{
// x * y / 255 rounded to nearest without a division, for bytes: adding t's high part again turns
// the division by 256 into one by 255. 255 * 255 gives t = 65153, then (254 + 65153) >> 8 = 255,
// so full times full stays full.
inline int multiplyRounded (int x, int y) noexcept
{
    const int t = x * y + 128;
    return ((t >> 8) + t) >> 8;
}

/** The triple soft light of every (base, blend) pair. */
juce::uint8 tripleTable[256][256];
// Guards the table: the first caller fills it while concurrent callers wait, and afterwards it is
// just read.
std::once_flag tripleBuilt;

const juce::uint8 (&triple())[256][256]
{
    std::call_once (tripleBuilt, []
    {
        // The row is the base value and the column the blend value; the same blend value is
        // applied at each of the three steps.
        for (int a = 0; a < 256; ++a)
            for (int c = 0; c < 256; ++c)
                tripleTable[a][c] = (juce::uint8) softLight (softLight (softLight (a, c), c), c);
    });
    return tripleTable;
}

bool sameSize (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) noexcept { return a.width == b.width && a.height == b.height; }

/** Visits the destination pixels of the rectangle placed at (x, y), clipped, with the
    source position (trunc (c - x), trunc (r - y)) of each. */
template <class Visit>
void forPlacedRectangle (SxImageRgbaBytes& destination, int width, int height, float x, float y, Visit&& visit)
{
    // The far edges are kept in double and not truncated, so a fractional position can touch an
    // extra column: x = 2.5 with width 3 visits columns 2 to 5, reading source columns 0, 0, 1 and
    // 2.
    const double right = (double) x + std::max (width, 0), bottom = (double) y + std::max (height, 0);
    for (int r = std::max (sxTruncate (y), 0); r < destination.height && (double) r < bottom; ++r)
    {
        auto* row = destination.getLine (r);
        for (int c = std::max (sxTruncate (x), 0); c < destination.width && (double) c < right; ++c)
            visit (row + 4 * c, sxTruncate ((float) c - x), sxTruncate ((float) r - y));
    }
}
/** The image itself when it has the size, else a box-averaged copy held by holder. */
template <class Image>
const Image& atSize (const Image& image, int width, int height, SxRef<Image>& holder)
{
    if (image.width == width && image.height == height)
        return image;
    // resize works in place, so it gets a copy and the caller's image keeps its size. The returned
    // reference may point into holder, which therefore has to outlive its use.
    holder = makeSxRef<Image> (image);
    resize (*holder, width, height, 3);
    return *holder;
}
} // namespace

// Mixes the product and the screen of both values, weighted by the base a: (1 - a) * product + a *
// screen. A blend value of 128 is about neutral: for a = c = 128 the product is 64 and the screen
// 192, giving 32 + 96 = 128. Lower blend values darken and higher ones lighten.
int softLight (int a, int c) noexcept
{
    const int screen = 255 - multiplyRounded (255 - a, 255 - c);
    return (multiplyRounded (multiplyRounded (a, c), 255 - a) + multiplyRounded (screen, a)) & 255;
}

void softLightTripleImages (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base, const SxImageRgbaBytes& blend)
{
    if (! sameSize (destination, base) || ! sameSize (base, blend))
        return;
    // Fetched before the parallel loop, so the workers share a finished table.
    const auto& t = triple();
    sxParallelRows (base.height, 64, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            const auto* b = base.getLine (y);
            const auto* s = blend.getLine (y);
            auto* out = destination.getLine (y);
            for (int x = 0; x < base.width; ++x, b += 4, s += 4, out += 4)
            {
                // Byte 0 is alpha and comes from the blend image here, whereas the masked variant
                // keeps the base's. The pixel is completed before it is written, so the
                // destination may be either input.
                const juce::uint8 px[4] = { s[0], t[b[1]][s[1]], t[b[2]][s[2]], t[b[3]][s[3]] };
                std::copy_n (px, 4, out);
            }
        }
    });
}

void softLightTripleColourMasked (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base, const SxImageAlphaByte& mask,
                                  juce::uint32 colour)
{
    if (! sameSize (destination, base) || base.width != mask.width || base.height != mask.height)
        return;
    const auto& t = triple();
    // The blend pixel depends on the mask value alone.
    juce::uint8 blendFor[256][4];
    // Lays the colour over opaque mid grey, with its alpha scaled by the mask value. Mask 0 leaves
    // the grey, which hardly changes the base. The shift divides by 256, so mask 255 with alpha
    // 255 gives 254 and a trace of grey remains.
    for (int m = 0; m < 256; ++m)
    {
        juce::uint8* grey = blendFor[m];
        grey[0] = 255;
        grey[1] = grey[2] = grey[3] = 128;
        blendPixel (grey, (colour & ~0xffu) | (juce::uint32) ((m * sxAlpha (colour)) >> 8));
    }
    sxParallelRows (base.height, 64, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            const auto* b = base.getLine (y);
            const auto* m = mask.getLine (y);
            auto* out = destination.getLine (y);
            for (int x = 0; x < base.width; ++x, b += 4, out += 4)
            {
                const auto* s = blendFor[m[x]];
                const juce::uint8 px[4] = { b[0], t[b[1]][s[1]], t[b[2]][s[2]], t[b[3]][s[3]] };
                std::copy_n (px, 4, out);
            }
        }
    });
}

// Treats the mask as a position along four stops: the image itself at 0, then stopQuarter at 0.25,
// stopHalf at 0.5 and stop1 at 1. Each pixel blends the two stops around its position.
void blendFourImagesByMask (SxImageRgbaBytes& image, const SxImageRgbaBytes& stop1, const SxImageRgbaBytes& stopHalf,
                            const SxImageRgbaBytes& stopQuarter, const SxImageAlphaByte& mask)
{
    if (! sameSize (image, stop1) || ! sameSize (image, stopHalf) || ! sameSize (image, stopQuarter)
        || image.width != mask.width || image.height != mask.height)
        return;
    sxParallelRows (image.height, 64, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            auto* out = image.getLineWords (y);
            const auto* m = mask.getLine (y);
            for (int x = 0; x < image.width; ++x)
            {
                // Mask 96 gives v = 0.376, between the quarter and half stops, with opacity 4 *
                // 0.126 = 0.506. The factors 4, 4 and 2 stretch each segment to 0..1, so the
                // result is continuous at the stops.
                const float v = (float) m[x] / 255.0f;
                juce::uint32 lower, upper;
                float opacity;
                if (v < 0.25f)
                {
                    lower = out[x];
                    upper = stopQuarter.getLineWords (y)[x];
                    opacity = 4.0f * v;
                }
                else if (v < 0.5f)
                {
                    lower = stopQuarter.getLineWords (y)[x];
                    upper = stopHalf.getLineWords (y)[x];
                    opacity = 4.0f * (v - 0.25f);
                }
                else
                {
                    lower = stopHalf.getLineWords (y)[x];
                    upper = stop1.getLineWords (y)[x];
                    opacity = 2.0f * (v - 0.5f);
                }
                // Blends into a local copy, so the stop images stay unchanged; the image's own
                // pixel has already been read when it is overwritten.
                blendPixelWithOpacity (reinterpret_cast<juce::uint8*> (&lower), upper, opacity);
                out[x] = lower;
            }
        }
    });
}

void drawImageAt (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, int width, int height, float x, float y)
{
    width = std::max (width, 0);
    height = std::max (height, 0);
    // Declared here so that a resized copy lives until the drawing is finished.
    SxRef<SxImageRgbaBytes> holder;
    const auto& placed = atSize (source, width, height, holder);
    forPlacedRectangle (destination, width, height, x, y,
                        [&] (juce::uint8* pixel, int sx, int sy) { blendPixel (pixel, placed.getPixel (sx, sy)); });
}

void stampColourAt (SxImageRgbaBytes& destination, const SxImageAlphaByte& stamp, juce::uint32 colour, int width, int height,
                    float x, float y)
{
    width = std::max (width, 0);
    height = std::max (height, 0);
    SxRef<SxImageAlphaByte> holder;
    const auto& placed = atSize (stamp, width, height, holder);
    const float colourAlpha = (float) sxAlpha (colour) / 255.0f;
    forPlacedRectangle (destination, width, height, x, y, [&] (juce::uint8* pixel, int sx, int sy)
    {
        // Positions outside the stamp count as 0, which makes the colour fully transparent there.
        const int value = placed.isInside (sx, sy) ? placed.getLine (sy)[sx] : 0;
        // The stamp value scales the colour's alpha: alpha 128 and value 200 give trunc (0.502 *
        // 200) = 100. Red, green and blue pass through unchanged.
        blendPixel (pixel, (colour & ~0xffu) | (juce::uint32) (sxTruncate (colourAlpha * (float) value) & 255));
    });
}

void drawSwatchColumns (SxImageRgbaBytes& image, const std::vector<juce::uint32>& colours)
{
    constexpr int swatchesPerColumn = 11, swatchesAcross = 20;
    // Truncated to whole pixels: a width of 210 gives swatches of 10, so twenty columns cover 200
    // pixels and the rest is left alone.
    const int s = sxTruncate ((float) image.width / (float) swatchesAcross);
    if (s <= 0)
        return; // a zero-sized swatch would be the all-zero rectangle: the whole image
    int left = 0, i = 0;
    for (auto colour : colours)
    {
        fillRect (image, SxRectF ((float) left, (float) (s * i), (float) (left + s), (float) (s * (i + 1))), colour);
        // Fills downward first: the twelfth colour starts the second column at the top. The number
        // of colours is not limited here, so the 221st would start at 20 * s.
        if (++i == swatchesPerColumn)
        {
            i = 0;
            left += s;
        }
    }
}

void fillPolygon (SxImageAlphaByte& mask, juce::Array<SxPoint>& points, float value)
{
    if (points.isEmpty())
        return;
    // Closes the outline in the caller's own array, which may grow by one point; a second call
    // finds it closed and adds nothing.
    if (points.getLast() != points.getFirst())
        points.add (points.getFirst());
    // NaN is unequal to itself and becomes 0.
    const float v = value == value ? value : 0.0f;
    // Values up to 1 are fractions of full coverage and larger ones are byte levels: 0.5 gives
    // 127, 1 gives 255, but 2 gives 2. Negatives end at 0 and anything above 255 at 255.
    const int fill = std::clamp (v <= 1.0f ? sxTruncate (v * 255.0f) : sxTruncate (v), 0, 255);
    std::vector<SxIntPoint> outline;
    outline.reserve ((size_t) points.size());
    // Vertices lose their fractions toward zero, so the edges run between whole pixel positions.
    for (auto p : points)
        outline.push_back ({ sxTruncate (p.x), sxTruncate (p.y) });
    fillPolygonEdgeTable (mask, outline, (juce::uint8) fill);
}
