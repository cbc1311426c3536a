#include "imaging/SxBrushStamps.h"

#include "core/SxNumeric.h"
#include "core/SxPixelHelpers.h"

#include <algorithm>
#include <cmath>

SxDabFootprint dabFootprint (juce::Point<float> point, int dabWidth, int dabHeight, int targetWidth, int targetHeight) noexcept
{
    SxDabFootprint f;
    if (! std::isfinite (point.x) || ! std::isfinite (point.y) || dabWidth <= 0 || dabHeight <= 0)
        return f;

    // Float arithmetic as the dab is placed; a point too far away for an int misses anyway.
    const float left = point.x - (float) dabWidth * 0.5f;
    const float top = point.y - (float) dabHeight * 0.5f;
    constexpr float reach = 1.0e9f;
    if (std::abs (left) > reach || std::abs (top) > reach)
        return f;

    f.left = (int) left;
    f.top = (int) top;
    f.x0 = std::max (f.left, 0);
    f.y0 = std::max (f.top, 0);
    f.x1 = (int) std::min<juce::int64> ((juce::int64) f.left + dabWidth - 1, (juce::int64) targetWidth - 1);
    f.y1 = (int) std::min<juce::int64> ((juce::int64) f.top + dabHeight - 1, (juce::int64) targetHeight - 1);
    return f;
}

namespace
{
bool weightFits (const SxImageAlphaByte* weight, int width, int height) noexcept
{
    return weight == nullptr || (weight->hasPixels() && weight->width == width && weight->height == height);
}

/** Calls apply (targetX, targetY, coverage) for every covered pixel of a
    same-size-weight stamp, row by row. */
template <class Apply>
void forEachCoveredPixel (const SxImageAlphaByte& dab, const SxImageAlphaByte* weight, juce::Point<float> point,
                          int targetWidth, int targetHeight, Apply&& apply)
{
    if (! weightFits (weight, targetWidth, targetHeight))
        return;
    const auto f = dabFootprint (point, dab.width, dab.height, targetWidth, targetHeight);
    if (f.isEmpty())
        return;

    for (int y = f.y0; y <= f.y1; ++y)
    {
        const auto* dabRow = dab.getLine (y - f.top);
        const auto* weightRow = weight != nullptr ? weight->getLine (y) : nullptr;
        for (int x = f.x0; x <= f.x1; ++x)
        {
            const int d = dabRow[x - f.left];
            if (d == 0)
                continue;
            const int m = weightRow != nullptr ? weightRow[x] : 255;
            if (m == 0)
                continue;
            apply (x, y, sxDivide255Rounded (d * m));
        }
    }
}
} // namespace

void stampBrushDab (SxImageAlphaByte& mask, const SxImageAlphaByte* weight, juce::Point<float> point,
                    juce::uint8 value, SxBrush& brush)
{
    const float byteValue = (float) value;
    forEachCoveredPixel (brush.getDab(), weight, point, mask.width, mask.height, [&] (int x, int y, int c)
    {
        auto& p = mask.getLine (y)[x];
        const int s = (int) ((float) c / 255.0f * byteValue);
        p = (juce::uint8) (p + s * (255 - p) / 255);
    });
}

void eraseBrushDab (SxImageAlphaByte& mask, const SxImageAlphaByte* weight, juce::Point<float> point,
                    SxBrush& brush, float strength)
{
    forEachCoveredPixel (brush.getDab(), weight, point, mask.width, mask.height, [&] (int x, int y, int c)
    {
        auto& p = mask.getLine (y)[x];
        p = (juce::uint8) std::clamp (sxTruncate ((float) p - (float) c * strength), 0, 255);
    });
}

float eraseBrushDab (SxImageRgbaBytes& image, const SxImageAlphaByte* weight, juce::Point<float> point, SxBrush& brush)
{
    const auto& dab = brush.getDab();
    forEachCoveredPixel (dab, weight, point, image.width, image.height, [&] (int x, int y, int c)
    {
        auto& alpha = image.getLine (y)[4 * x];
        alpha = (juce::uint8) std::max ((int) alpha - c, 0);
    });
    return point.x - (float) dab.width * 0.5f;
}

void stampBrushDabFloat (SxFloatGrid& grid, const SxImageAlphaByte* weight, juce::Point<float> point,
                         float value, SxBrush& brush)
{
    forEachCoveredPixel (brush.getDab(), weight, point, grid.width, grid.height, [&] (int x, int y, int c)
    {
        auto& p = grid.getLine (y)[x];
        p = p + (1.0f - p) * ((float) c / 255.0f) * value;
    });
}
