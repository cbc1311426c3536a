#include "drawing/transform/SxTransform.h"

#include "core/SxPixelHelpers.h"
#include "imaging/SxImageGeometry.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float boxMargin = 2.0f; // pixels walked beyond the corners' box: the soft band and rounding
constexpr float frameBandPerSide = 20.0f * 0.004f; // 8 % of the larger side at thickness 1
constexpr float frameMinimumThickness = 0.05f;

bool isInsideUnit (float u, float v) noexcept
{
    return u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f;
}

float clampedOpacity (float opacity) noexcept
{
    return opacity > 0.0f ? std::min (opacity, 1.0f) : 0.0f;
}

/** Applies the soft edge and the opacity to a sampled alpha. */
int shapedAlpha (int a, const SxTransform& t, int x, int y, bool soft, float opacity) noexcept
{
    if (soft)
        a = (int) ((float) a * t.coverageAt ((float) x, (float) y, true));
    if (opacity != 1.0f)
        a = (int) ((float) a * opacity);
    return a;
}

void unite (juce::uint8& d, int a) noexcept
{
    d = (juce::uint8) (d + ((255 - d) * a) / 255);
}

juce::uint32 sampleRgba (const SxImageRgbaBytes& source, float u, float v, bool bilinear) noexcept
{
    const float sx = u * (float) source.width, sy = v * (float) source.height;
    if (bilinear)
        return samplePixel (source, sx, sy, 1);
    return source.getPixel ((int) sx, (int) sy); // 0 <= sx, sy here; the far edge reads 0
}

int sampleAlpha (const SxImageAlphaByte& source, float u, float v, bool bilinear) noexcept
{
    if (source.pixels == nullptr)
        return 0;
    const float sx = u * (float) source.width, sy = v * (float) source.height;
    juce::uint8 out = 0;
    if (bilinear)
        return source.sample (out, sx, sy, 1);
    // u * width can round up to width itself just below u = 1.
    const int column = std::min ((int) sx, source.width - 1), row = std::min ((int) sy, source.height - 1);
    return source.getLine (row)[column];
}

juce::uint32 withAlpha (juce::uint32 colour, int alpha) noexcept
{
    return (colour & 0xffffff00u) | (juce::uint32) alpha;
}
} // namespace

template <class PixelFunction>
void SxTransform::walkBox (int targetWidth, int targetHeight, const SxRectF* region, PixelFunction&& function)
{
    updateCorners();
    if (targetWidth <= 0 || targetHeight <= 0)
        return;

    // The corners' box, widened, then cut down to the target and the region.
    // A box that misses them walks nothing (clipping it would leave an edge
    // pixel or, once it shrank to all zero, the whole region).
    // The pixel box's maximum starts at 0, so an item wholly left of or above
    // the target would still reach its first columns or rows; test the real
    // corner extent first so that such an item walks nothing.
    float lowestX = corners[0].x, highestX = lowestX, lowestY = corners[0].y, highestY = lowestY;
    for (const auto& c : corners)
    {
        lowestX = std::min (lowestX, c.x);
        highestX = std::max (highestX, c.x);
        lowestY = std::min (lowestY, c.y);
        highestY = std::max (highestY, c.y);
    }
    if (! (highestX >= -boxMargin && highestY >= -boxMargin && lowestX <= (float) targetWidth + boxMargin
           && lowestY <= (float) targetHeight + boxMargin))
        return;

    auto box = getBounds();
    float left = box.left - boxMargin, top = box.top - boxMargin;
    float right = box.right + boxMargin, bottom = box.bottom + boxMargin;
    left = std::max (left, 0.0f);
    top = std::max (top, 0.0f);
    right = std::min (right, (float) (targetWidth - 1));
    bottom = std::min (bottom, (float) (targetHeight - 1));
    if (region != nullptr && ! region->isEmpty())
    {
        left = std::max (left, region->left);
        top = std::max (top, region->top);
        right = std::min (right, region->right);
        bottom = std::min (bottom, region->bottom);
    }
    if (! (left <= right && top <= bottom))
        return;

    // Both starts are at least 0 here, so truncation is the floor.
    const int x0 = (int) left, x1 = (int) std::floor (right);
    const int y0 = (int) top, y1 = (int) std::floor (bottom);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            function (x, y);
}

void SxTransform::drawImage (SxImageRgbaBytes& target, const SxImageRgbaBytes& source, const SxRectF* region,
                             bool soft, bool bilinear, float opacity)
{
    opacity = clampedOpacity (opacity);
    walkBox (target.width, target.height, region, [&] (int x, int y)
    {
        float u = (float) x, v = (float) y;
        mapToUnit (u, v);
        if (! isInsideUnit (u, v))
            return;
        const auto colour = sampleRgba (source, u, v, bilinear);
        const int a = shapedAlpha (sxAlpha (colour), *this, x, y, soft, opacity);
        blendPixel (target.getLine (y) + 4 * x, withAlpha (colour, a));
    });
}

void SxTransform::drawImageClipped (SxImageRgbaBytes& target, const SxImageRgbaBytes& source,
                                    SxTransform imageTransform, const SxRectF* region, bool soft)
{
    walkBox (target.width, target.height, region, [&] (int x, int y)
    {
        float u = (float) x, v = (float) y;
        mapToUnit (u, v);
        if (! isInsideUnit (u, v))
            return;
        float su = (float) x, sv = (float) y;
        imageTransform.mapToUnit (su, sv);
        if (! isInsideUnit (su, sv))
            return;
        const auto colour = sampleRgba (source, su, sv, false);
        const int a = shapedAlpha (sxAlpha (colour), *this, x, y, soft, 1.0f);
        blendPixel (target.getLine (y) + 4 * x, withAlpha (colour, a));
    });
}

void SxTransform::drawAlphaImage (SxImageAlphaByte& target, const SxImageAlphaByte& source, const SxRectF* region,
                                  bool soft, bool bilinear, float opacity)
{
    opacity = clampedOpacity (opacity);
    walkBox (target.width, target.height, region, [&] (int x, int y)
    {
        float u = (float) x, v = (float) y;
        mapToUnit (u, v);
        if (! isInsideUnit (u, v))
            return;
        const int a = shapedAlpha (sampleAlpha (source, u, v, bilinear), *this, x, y, soft, opacity);
        unite (target.getLine (y)[x], a);
    });
}

void SxTransform::renderCoverage (SxImageAlphaByte& target, const SxRectF* region, bool soft)
{
    walkBox (target.width, target.height, region, [&] (int x, int y)
    {
        const float c = coverageAt ((float) x, (float) y, soft);
        if (c != 0.0f)
            unite (target.getLine (y)[x], (int) (c * 255.0f));
    });
}

void SxTransform::drawAlphaImageAsColour (SxImageRgbaBytes& target, const SxImageAlphaByte& source, juce::uint32 colour,
                                          const SxRectF* region, bool soft, bool bilinear, float opacity)
{
    opacity = clampedOpacity (opacity);
    const int colourAlpha = sxAlpha (colour);
    walkBox (target.width, target.height, region, [&] (int x, int y)
    {
        float u = (float) x, v = (float) y;
        mapToUnit (u, v);
        if (! isInsideUnit (u, v))
            return;
        const int a = shapedAlpha (sampleAlpha (source, u, v, bilinear), *this, x, y, soft, opacity);
        blendPixel (target.getLine (y) + 4 * x, withAlpha (colour, sxDivide255Rounded (colourAlpha * a)));
    });
}

void SxTransform::renderFrame (SxImageAlphaByte& target, float thickness, const SxRectF* region)
{
    const float band = std::max (scale.x, scale.y) * frameBandPerSide * thickness;
    walkBox (target.width, target.height, region, [&] (int x, int y)
    {
        const float c = coverageAt ((float) x, (float) y, true);
        float u = (float) x, v = (float) y;
        mapToUnit (u, v);
        const float du = std::min (u, 1.0f - u) * scale.x, dv = std::min (v, 1.0f - v) * scale.y;

        float value = 0.0f;
        if (thickness > frameMinimumThickness)
        {
            const float ru = du - band, rv = dv - band;
            if (band > du || band > dv)
                value = 255.0f;
            else if ((ru >= 0.0f && ru < 1.0f) || (rv >= 0.0f && rv < 1.0f))
                value = (float) (int) ((1.0f - std::min (ru, rv)) * 255.0f); // anti-aliased inner edge
        }
        target.getLine (y)[x] = (juce::uint8) (int) (value * c);
    });
}
