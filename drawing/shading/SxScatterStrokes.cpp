/*
 * Scans the mask row by row, lets a repeatable draw decide at each nonzero pixel whether a stroke
 * starts there, and rasterises that stroke straight into the image as a soft capsule. The draws
 * hang on the pixel's index alone, so no generator state is carried along. Later strokes blend
 * over earlier ones, which makes the scan order part of the result.
 */
#include "drawing/shading/SxScatterStrokes.h"

#include "core/SxNumeric.h"
#include "filters/alpha/SxAlphaHelpers.h"
#include "imaging/SxRandom.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float thinRadius = 0.01f;       // below this radius an end cap counts as 100 per pixel
constexpr float thinCapFactor = 100.0f;

float drawAt (juce::uint32 index) { return randomForCoordinate (index, 0); }
} // namespace

void drawTaperedSegment (SxImageRgbaBytes& image, juce::uint32 colour, float x1, float y1, float radius1, float opacity1,
                         float x2, float y2, float radius2, float opacity2, float minRadius)
{
    if (! image.hasPixels())
        return;
    const float dx = x2 - x1, dy = y2 - y1;
    const float length = std::sqrt (dx * dx + dy * dy);
    // A segment of no length has no direction to measure its pixels along: it draws nothing.
    if (! (length > 0.0f))
        return;
    const float ux = dx / length, uy = dy / length;
    // The inverse radii turn a distance past an end into cap radii; the fixed factor avoids
    // dividing by a radius of zero.
    const float inv1 = radius1 < thinRadius ? thinCapFactor : 1.0f / radius1;
    const float inv2 = radius2 < thinRadius ? thinCapFactor : 1.0f / radius2;
    const float reach = std::max ({ minRadius, radius1, radius2 });
    if (! std::isfinite (reach) || ! std::isfinite (length))
        return;

    // The box is the segment grown by the widest radius and cut to the image; a segment wholly
    // outside leaves it empty or its pixels rejected below.
    const int left = std::max (sxTruncate (std::min (x1, x2) - reach), 0);
    const int right = std::min (sxTruncate (std::max (x1, x2) + reach), image.width - 1);
    const int top = std::max (sxTruncate (std::min (y1, y2) - reach), 0);
    const int bottom = std::min (sxTruncate (std::max (y1, y2) + reach), image.height - 1);

    for (int y = top; y <= bottom; ++y)
    {
        auto* row = image.getLine (y);
        for (int x = left; x <= right; ++x)
        {
            const float px = (float) x - x1, py = (float) y - y1;
            const float along = px * ux + py * uy;
            // t is not clamped, so beyond the ends radius and opacity go on changing at the same
            // rate.
            const float t = along / length;
            float w = radius1 + (radius2 - radius1) * t;
            float a = opacity1 + (opacity2 - opacity1) * t;
            if (w < minRadius)
            {
                // Thin parts keep their weight by fading: with minRadius 1, a radius of 0.5 and
                // opacity 0.8 become radius 1 and opacity 0.4.
                a = a * w / minRadius;
                w = minRadius;
            }
            if (! (w > 0.0f))
                continue;
            const float across = std::abs (py * ux - px * uy) / w;
            if (across >= 1.0f || a <= 0.0f)
                continue;
            // e is zero beside the segment and grows past either end, negative before the start;
            // squaring it in r2 rounds both caps.
            const float e = along < 0.0f ? along * inv1 : (along > length ? (along - length) * inv2 : 0.0f);
            const float r2 = e * e + across * across;
            if (e >= 1.0f || r2 >= 1.0f)
                continue;
            // Coverage falls linearly from the centre line: r2 = 0.25 at full opacity gives trunc
            // (0.5 * 255) = 127.
            const auto coverage = (juce::uint8) sxTruncate ((1.0f - std::sqrt (r2)) * 255.0f * a);
            if (coverage != 0)
                blendPixelWithOpacity (row + 4 * x, colour, (float) coverage / 255.0f);
        }
    }
}

void scatterStrokesInMask (SxImageRgbaBytes& image, const SxImageRgbaBytes* colourImage, const SxImageAlphaByte& mask,
                           float spacing, float spread, bool useColourImage, juce::uint32 colour, float width, float scale)
{
    const int w = image.width, h = image.height;
    if (! image.hasPixels() || ! mask.hasPixels() || mask.width != w || mask.height != h)
        return;
    // With spacing 4 and scale 1, p is 0.0625: a mask value of 255 needs a draw below 0.0625, and
    // 128 one below about 0.031.
    const float p = (1.0f / spacing) * (1.0f / spacing) / scale;
    const float s = spread * scale;
    const bool fromImage = useColourImage && colourImage != nullptr && colourImage->hasPixels();
    const float rx = fromImage ? (float) colourImage->width / (float) w : 1.0f;
    const float ry = fromImage ? (float) colourImage->height / (float) h : 1.0f;

    for (int y = 0; y < h; ++y)
    {
        const auto* m = mask.getLine (y);
        for (int x = 0; x < w; ++x)
        {
            if (m[x] == 0)
                continue;
            // The pixel's index in the image: rows times the width (rows times the
            // height would give two pixels of a wide image the same strokes).
            const auto k = (juce::uint32) ((juce::uint64) y * (juce::uint64) w + (juce::uint64) x);
            if (! ((float) m[x] * p / 255.0f > drawAt (k)))
                continue;
            // The ends move independently: with s = 10, draws of 0.9 and 0.2 put their x at x + 4
            // and x - 3.
            const float ax = (float) x + (drawAt (k + 1) - 0.5f) * s, ay = (float) y + (drawAt (k + 3) - 0.5f) * s;
            const float bx = (float) x + (drawAt (k + 2) - 0.5f) * s, by = (float) y + (drawAt (k + 4) - 0.5f) * s;
            juce::uint32 strokeColour = colour;
            if (fromImage)
            {
                if (rx == 1.0f && ry == 1.0f)
                    strokeColour = colourImage->getPixel (x, y);
                else
                    strokeColour = colourImage->getPixel (juce::jlimit (0, colourImage->width - 1, sxTruncate ((float) x * rx)),
                                                          juce::jlimit (0, colourImage->height - 1, sxTruncate ((float) y * ry)));
            }
            // scale is also the least radius, so width 0.5 at scale 2 is drawn with radius 2 and a
            // quarter of the opacity.
            drawTaperedSegment (image, strokeColour, ax, ay, width, 1.0f, bx, by, width, 1.0f, scale);
        }
    }
}
