#include "imaging/SxStrokeRendering.h"

#include "core/SxNumeric.h"
#include "imaging/SxBrightnessContrast.h"
#include "imaging/SxBrushStamps.h"
#include "imaging/SxImageGeometry.h"

#include <algorithm>
#include <memory>

namespace
{
constexpr float strokeBrushSoftness = 0.5f;
constexpr int eraseStyle = 1;

template <class StrokeType>
void replayStrokes (SxImageAlphaByte& mask, const juce::Array<StrokeType>& strokes)
{
    // One brush per rendering thread: no thread may delete a brush another is stamping with.
    thread_local std::unique_ptr<SxBrush> cachedBrush;

    for (auto& stroke : strokes)
    {
        if (cachedBrush == nullptr || cachedBrush->getDiameter() != stroke.mDiameter)
        {
            const float diameter = (float) sxTruncate (std::clamp (stroke.mDiameter, 0.0f, SxStroke::maximumDiameter));
            cachedBrush = std::make_unique<SxBrush> (diameter, strokeBrushSoftness, 1.0f);
            cachedBrush->buildDab();
        }

        if (stroke.strokeStyle == eraseStyle)
        {
            for (auto& p : stroke.mLine.points)
                eraseBrushDab (mask, nullptr, p, *cachedBrush, stroke.mOpacity);
        }
        else
        {
            // Up to 1 the opacity is a fraction; above, a byte value (kept to 255, not wrapped).
            const float opacity = stroke.mOpacity;
            const auto value = opacity <= 1.0f ? sxTruncateToByte (opacity * 255.0f) : sxTruncateToByte (opacity);
            for (auto& p : stroke.mLine.points)
                stampBrushDab (mask, nullptr, p, value, *cachedBrush);
        }
    }
}

/** A copy of the texture resampled by the scale, or null when unusable. */
SxRef<SxImageAlphaByte> scaledTexture (const SxImageAlphaByte& texture, float scale)
{
    const int w = sxTruncate ((float) texture.width * scale), h = sxTruncate ((float) texture.height * scale);
    if (! texture.hasPixels() || w <= 0 || h <= 0)
        return {};
    auto copy = makeSxRef<SxImageAlphaByte> (texture);
    constexpr int bilinear = 1;
    resize (*copy, w, h, bilinear);
    return copy->hasPixels() && copy->width == w && copy->height == h ? copy : SxRef<SxImageAlphaByte>();
}
} // namespace

void drawStrokes (SxImageAlphaByte& mask, const juce::Array<SxStroke>& strokes) { replayStrokes (mask, strokes); }
void drawStrokes (SxImageAlphaByte& mask, const juce::Array<SxCorvellaStroke>& strokes) { replayStrokes (mask, strokes); }

void applyPencilTexture (const SxImageRgbaBytes& image, SxImageRgbaBytes& target, const SxImageAlphaByte& texture,
                         float scale, float amount, bool soft)
{
    if (! image.hasPixels() || target.width != image.width || target.height != image.height)
        return;
    auto tile = scaledTexture (texture, scale);
    if (tile == nullptr)
        return;

    const int threshold = sxTruncate (255.0f - amount * 255.0f);
    for (int y = 0; y < target.height; ++y)
    {
        const auto* tileRow = tile->getLine (y % tile->height);
        const auto* from = image.getLine (y);
        auto* to = target.getLine (y);
        for (int x = 0; x < target.width; ++x)
        {
            const int v = tileRow[x % tile->width];
            int b = 0;
            if (v >= threshold)
            {
                if (soft)
                    b = std::clamp (sxTruncate ((float) (v - threshold) / (float) (255 - threshold) * 255.0f), 0, 255);
                else
                    b = amount == 1.0f ? 255 : std::clamp (sxTruncate ((float) (v - threshold) / (float) threshold), 0, 255);
            }
            std::copy_n (from + 4 * x, 4, to + 4 * x);
            to[4 * x] = (juce::uint8) sxTruncate ((float) from[4 * x] * ((float) b / 255.0f));
        }
    }
}

void applyTexture (SxImageAlphaByte& mask, const SxImageAlphaByte& texture, float scale, float gain, bool useGain, float amount)
{
    auto tile = scaledTexture (texture, scale);
    if (tile == nullptr || ! mask.hasPixels())
        return;

    // The curve's settings: a little darker, then a firmer S-curve.
    constexpr float curveBrightness = -0.15f, curveContrast = 0.45f, gainOffset = 0.25f;
    juce::uint8 gains[256];
    for (int f = 0; f < 256; ++f)
    {
        if (useGain)
            gains[f] = (juce::uint8) std::clamp (sxTruncate ((gain + gainOffset) * (float) f), 0, 255);
        else
        {
            float h = brightnessContrastValue ((float) f / 255.0f, curveBrightness, 0.0f);
            h = brightnessContrastValue (h, 0.0f, curveContrast);
            gains[f] = sxTruncateToByte (h * 255.0f);
        }
    }

    for (int y = 0; y < mask.height; ++y)
    {
        const auto* tileRow = tile->getLine (y % tile->height);
        auto* row = mask.getLine (y);
        for (int x = 0; x < mask.width; ++x)
        {
            const float p = row[x];
            const float g = gains[tileRow[x % tile->width]];
            row[x] = sxTruncateToByte (g / 255.0f * p * amount + (1.0f - amount) * p);
        }
    }
}
