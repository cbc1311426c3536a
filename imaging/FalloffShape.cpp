#include "imaging/FalloffShape.h"

#include "core/SxNumeric.h"
#include "core/SxPixelHelpers.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxParallel.h"
#include "imaging/SxRandom.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr float ditherSpread = 3.0f;           // (r - 0.5) * 3: up to +-1.5
constexpr double outlineStepLength = 30.0;     // mask outline: about 30 pixels a step
constexpr double outlineStepMax = 0.5;
constexpr double rgbaOutlineStepLength = 5.0;
constexpr float boxStart = 50000.0f;
constexpr int maskRowsPerBand = 32;           // below this a thread costs more than it saves
} // namespace

void FalloffShape::updateTrig() noexcept
{
    cosAngle = std::cos (mOrientation);
    sinAngle = std::sin (mOrientation);
    cosNegAngle = std::cos (-mOrientation);
    sinNegAngle = std::sin (-mOrientation);
    invRadiusX = 1.0 / (double) radius.x;
    invRadiusY = 1.0 / (double) radius.y;
}

double FalloffShape::normalizedDistance (SxPoint p) const noexcept
{
    double dx = (double) (p.x - centre.x), dy = (double) (p.y - centre.y);
    if (mOrientation != 0.0)
    {
        const double rx = cosAngle * dx + sinAngle * dy;
        dy = cosAngle * dy - sinAngle * dx;
        dx = rx;
    }
    return std::sqrt (std::pow (dy / (double) radius.y, 2.0) + std::pow (dx / (double) radius.x, 2.0));
}

namespace
{
/** The falloff at normalised distance d from the centre, with the inner radius in
    (as the shape stores it, through float): inline, so a row loop can use it. */
inline float falloffOf (double d, double in, bool invert) noexcept
{
    auto t = (float) ((d - in) / (1.0 - in));
    t = std::min (1.0f, std::max (t, 0.0f)); // a NaN quotient gives 0
    if (! (t == t))
        t = 0.0f;
    float s = (3.0f - 2.0f * t) * t * t;
    return invert ? 1.0f - s : s;
}
} // namespace

float FalloffShape::falloffFromDistance (double d, bool invert) const noexcept
{
    return falloffOf (d, (double) (float) inner, invert);
}

float FalloffShape::falloffAt (float x, float y, bool invert) const noexcept
{
    return falloffFromDistance (normalizedDistance ({ x, y }), invert);
}

bool FalloffShape::isInside (SxPoint p) const noexcept
{
    auto t = (float) ((normalizedDistance (p) - inner) / (1.0 - inner));
    t = std::clamp (t, 0.0f, 1.0f);
    return 1.0f - t > 0.0f;
}

void FalloffShape::renderMask (SxImageAlphaByte& mask, bool invert, bool boxOnly)
{
    updateTrig();
    if (! mask.hasPixels())
        return;

    int x0 = 0, y0 = 0, x1 = mask.width - 1, y1 = mask.height - 1;
    if (boxOnly)
    {
        auto box = boundingBox();
        box.clipTo (SxRectF::wholeImage (mask.width, mask.height));
        x0 = sxTruncate (box.left);
        y0 = sxTruncate (box.top);
        x1 = std::min (sxTruncate (box.right), mask.width - 1);
        y1 = std::min (sxTruncate (box.bottom), mask.height - 1);
    }

    x0 = std::max (x0, 0);
    if (x1 < x0)
        return;

    const int firstY = std::max (y0, 0);
    if (y1 < firstY)
        return;

    // The dither is drawn from the calling thread's generator (renders run on
    // several threads), one value per pixel in pixel order. Taken as one run,
    // each band of rows reads its own part of it, so the bytes are those of a
    // single pass whatever the number of processors.
    const int rowLength = x1 - x0 + 1;
    const auto run = takeThreadRandomRun ((juce::int64) (y1 - firstY + 1) * rowLength);
    const bool upright = mOrientation == 0.0;

    // Upright shapes work out each column's squared term once; the sum and
    // root are those of normalizedDistance, so the bytes are the same.
    std::vector<double> columnSquares;
    if (upright)
    {
        columnSquares.resize ((size_t) rowLength);
        for (int x = x0; x <= x1; ++x)
        {
            const double columnTerm = (double) ((float) x - centre.x) / (double) radius.x;
            columnSquares[(size_t) (x - x0)] = columnTerm * columnTerm;
        }
    }

    sxParallelRows (y1 - firstY + 1, maskRowsPerBand, [&] (int firstRow, int endRow)
    {
        std::vector<float> dither ((size_t) rowLength), falloff ((size_t) rowLength);

        for (int r = firstRow; r < endRow; ++r)
        {
            const int y = firstY + r;
            auto* line = mask.getLine (y) + x0;
            run.read ((juce::int64) r * rowLength, dither.data(), rowLength);

            if (upright)
            {
                const double rowTerm = (double) ((float) y - centre.y) / (double) radius.y;
                const double rowSquare = rowTerm * rowTerm;
                const double in = (double) (float) inner;
                for (int i = 0; i < rowLength; ++i)
                    falloff[(size_t) i] = falloffOf (std::sqrt (rowSquare + columnSquares[(size_t) i]), in, invert);
            }
            else
            {
                for (int i = 0; i < rowLength; ++i)
                    falloff[(size_t) i] = falloffAt ((float) (x0 + i), (float) y, invert);
            }

            for (int i = 0; i < rowLength; ++i)
                line[i] = sxTruncateToByte ((dither[(size_t) i] - 0.5f) * ditherSpread + falloff[(size_t) i] * 255.0f);
        }
    });
}

void FalloffShape::renderColour (SxImageRgbaBytes& image, juce::uint32 colour, bool invert)
{
    updateTrig();
    const float alpha = sxAlpha (colour);
    for (int y = 0; y < image.height; ++y)
    {
        auto* line = image.getLine (y);
        for (int x = 0; x < image.width; ++x)
        {
            const auto a = (juce::uint8) sxTruncate (alpha * falloffAt ((float) x, (float) y, invert));
            blendPixel (line + 4 * x, (colour & 0xffffff00u) | a);
        }
    }
}

SxRectF FalloffShape::boundingBox() const noexcept
{
    float minX = boxStart, minY = boxStart, maxX = 0.0f, maxY = 0.0f;
    const float corners[4][2] = { { -radius.x, -radius.y }, { radius.x, -radius.y }, { -radius.x, radius.y }, { radius.x, radius.y } };
    for (auto& c : corners)
    {
        double u = c[0], w = c[1];
        if (mOrientation != 0.0)
        {
            u = c[0] * cosNegAngle + c[1] * sinNegAngle;
            w = c[1] * cosNegAngle - c[0] * sinNegAngle;
        }
        const float x = (float) (centre.x + u), y = (float) (centre.y + w);
        if (x < minX) minX = (float) sxTruncate (x);
        if (y < minY) minY = (float) sxTruncate (y);
        if (x > maxX) maxX = (float) sxTruncate (x);
        if (y > maxY) maxY = (float) sxTruncate (y);
    }
    return { minX, minY, maxX - 1.0f, maxY - 1.0f };
}

SxPoint FalloffShape::toImage (SxPoint unit) const noexcept
{
    double x = (double) unit.x * radius.x, y = (double) unit.y * radius.y;
    if (mOrientation != 0.0)
    {
        const double rx = x * cosNegAngle + y * sinNegAngle;
        y = y * cosNegAngle - x * sinNegAngle;
        x = rx;
    }
    return { (float) (x + centre.x), (float) (y + centre.y) };
}

SxPoint FalloffShape::toUnit (SxPoint p) const noexcept
{
    double x = (double) (p.x - centre.x), y = (double) (p.y - centre.y);
    if (mOrientation != 0.0)
    {
        const double rx = y * sinAngle + x * cosAngle;
        y = y * cosAngle - x * sinAngle;
        x = rx;
    }
    return { (float) (x * invRadiusX), (float) (y * invRadiusY) };
}

SxPoint FalloffShape::edgeHandle (int i) const noexcept
{
    const SxPoint units[] = { { 0.0f, -1.0f }, { 1.0f, 0.0f }, { 0.0f, 1.0f }, { -1.0f, 0.0f } };
    return i >= 0 && i < 4 ? toImage (units[i]) : SxPoint();
}

SxPoint FalloffShape::cornerPoint (int i) const noexcept
{
    const SxPoint units[] = { { -1.0f, -1.0f }, { 1.0f, -1.0f }, { -1.0f, 1.0f }, { 1.0f, 1.0f } };
    return i >= 0 && i < 4 ? toImage (units[i]) : SxPoint();
}

SxPoint FalloffShape::pointAtAngle (double t) const noexcept { return toImage ({ (float) std::cos (t), (float) std::sin (t) }); }

double FalloffShape::radiusAt (double t) const noexcept
{
    return std::sqrt (std::pow (radius.x * std::cos (t), 2.0) + std::pow (radius.y * std::sin (t), 2.0));
}

void FalloffShape::rescale (SxPoint newSize, SxPoint oldSize, int mode) noexcept
{
    Size::scaleToFit (centre, newSize, oldSize, mode);
    Size::scaleToFit (radius, newSize, oldSize, mode);
}

template <class DrawLine>
void FalloffShape::drawOutlineWith (double step, DrawLine&& drawLine)
{
    updateTrig();
    if (! (step > 0.0))
        return;
    const double fullTurn = juce::MathConstants<double>::twoPi;
    auto previous = pointAtAngle (fullTurn - step);
    for (double t = 0.0; t < fullTurn; t += step)
    {
        const auto next = pointAtAngle (t);
        drawLine (previous, next);
        previous = next;
    }
}

void FalloffShape::drawOutline (SxImageAlphaByte& mask, bool erase)
{
    const double step = std::min (outlineStepLength / std::sqrt (square (radius.x) + square (radius.y)), outlineStepMax);
    drawOutlineWith (step, [&] (SxPoint a, SxPoint b) { drawLine (mask, a, b, (juce::uint8) (erase ? 0 : 255)); });
}

void FalloffShape::drawOutlineRgba (SxImageRgbaBytes& image, bool dark)
{
    const double step = rgbaOutlineStepLength / std::sqrt (square (radius.x) + square (radius.y));
    drawOutlineWith (step, [&] (SxPoint a, SxPoint b) { drawLine (image, a, b, dark ? 0u : 0xffffffffu); });
}

void FalloffShape::drawHandles (SxImageRgbaBytes& image, bool dark, float handleRadius, float crossHalf, bool rings)
{
    updateTrig();
    const juce::uint32 colour = dark ? 0u : makeSxColour (255, 255, 0, 255);
    if (crossHalf > 0.0f)
    {
        drawLine (image, { centre.x, centre.y - crossHalf }, { centre.x, centre.y + crossHalf }, colour);
        drawLine (image, { centre.x - crossHalf, centre.y }, { centre.x + crossHalf, centre.y }, colour);
    }
    if (rings)
    {
        fillCircle (image, centre, handleRadius + 1.0f, dark ? 0u : makeSxColour (255, 0, 0, 0));
        fillCircle (image, centre, handleRadius, colour);
    }
    for (int i = 0; i < 4; ++i)
        fillCircle (image, edgeHandle (i), handleRadius, colour);
}
