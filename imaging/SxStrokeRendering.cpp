/*
 * Replays recorded strokes onto a mask and lays a repeating texture over masks and images. Both
 * drawStrokes overloads lead to one template, which prepares the brush dabs on the calling thread
 * and then stamps them in parallel bands of rows. The two texture functions resample the texture
 * first and repeat it from the top left corner, finding each texel by the pixel position modulo
 * the tile size. Unusable sizes or textures make these functions return with the destination
 * untouched.
 */
#include "imaging/SxStrokeRendering.h"

#include "core/SxNumeric.h"
#include "imaging/SxBrightnessContrast.h"
#include "imaging/SxBrushStamps.h"
#include "imaging/SxImageGeometry.h"
#include "imaging/SxParallel.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// All replayed strokes share this softness and mSoftness isn't read here, which is why a brush can
// be looked up by diameter alone.
constexpr float strokeBrushSoftness = 0.5f;
constexpr int eraseStyle = 1;

/** The brush a stroke is drawn with: its diameter cut to whole pixels and kept in range. */
float strokeBrushDiameter (float strokeDiameter)
{
    // Whole pixels also let strokes of nearly equal size share a brush: 12.2 and 12.9 both use 12.
    return (float) sxTruncate (std::clamp (strokeDiameter, 0.0f, SxStroke::maximumDiameter));
}

// dabs[i] belongs to strokes[i], and lastRow is inclusive. Stroke order must be kept, since an
// erasing stroke takes away only what was laid before it.
template <class StrokeType>
void stampStrokesInRows (SxImageAlphaByte& mask, const StrokeType* strokes, const SxImageAlphaByte* const* dabs,
                         int count, int firstRow, int lastRow)
{
    for (int i = 0; i < count; ++i)
    {
        const auto& stroke = strokes[i];
        const auto& dab = *dabs[i];
        if (stroke.strokeStyle == eraseStyle)
        {
            for (auto& p : stroke.mLine.points)
                eraseBrushDabInRows (mask, nullptr, p, dab, stroke.mOpacity, firstRow, lastRow);
        }
        else
        {
            // Up to 1 the opacity is a fraction; above, a byte value (kept to 255, not wrapped).
            const float opacity = stroke.mOpacity;
            // 0.5 becomes 127 and 200 stays 200. Exactly 1 counts as the full fraction and gives
            // 255.
            const auto value = opacity <= 1.0f ? sxTruncateToByte (opacity * 255.0f) : sxTruncateToByte (opacity);
            for (auto& p : stroke.mLine.points)
                stampBrushDabInRows (mask, nullptr, p, value, dab, firstRow, lastRow);
        }
    }
}

// A template, because an array of SxCorvellaStroke can't be walked through a pointer to SxStroke:
// the elements differ in size.
template <class StrokeType>
void replayStrokes (SxImageAlphaByte& mask, const juce::Array<StrokeType>& strokes)
{
    if (! mask.hasPixels() || strokes.isEmpty())
        return;

    // The dabs are built first, one brush a diameter, then the rows are split into
    // bands: each band lays every dab in stroke order over its own rows only, so the
    // bytes are those of one pass over the whole mask. A run of strokes holds at most
    // this many bytes of dabs, so that many large diameters never pile up.
    constexpr size_t dabBytesPerRun = size_t (64) << 20;
    constexpr int minRowsPerBand = 32;

    for (int first = 0; first < strokes.size();)
    {
        std::vector<std::unique_ptr<SxBrush>> brushes;
        std::vector<const SxImageAlphaByte*> dabs;
        size_t dabBytes = 0;
        int end = first;
        for (; end < strokes.size(); ++end)
        {
            const float diameter = strokeBrushDiameter (strokes.getReference (end).mDiameter);
            SxBrush* brush = nullptr;
            // Comparing floats for equality is exact here, as strokeBrushDiameter returns whole
            // numbers.
            for (auto& b : brushes)
                if (b->getDiameter() == diameter)
                    brush = b.get();
            if (brush == nullptr)
            {
                // The limit is tested before a new dab is built, so a run can pass it by one dab,
                // and strokes reusing a brush still join a full run. The first brush is let in
                // whatever its size, so each run takes at least one stroke and the outer loop
                // moves on.
                if (! brushes.empty() && dabBytes >= dabBytesPerRun)
                    break;
                // dabs keeps pointers into these brushes. Holding them by unique_ptr means that
                // growth of the vector moves the pointers and not the brushes, so the addresses
                // stay valid.
                brushes.push_back (std::make_unique<SxBrush> (diameter, strokeBrushSoftness, 1.0f));
                brush = brushes.back().get();
                brush->buildDab();
                const auto& dab = brush->getDab();
                // A negative size cast to size_t would become huge and end the run at once, hence
                // the lower bound of 0.
                dabBytes += (size_t) std::max (dab.width, 0) * (size_t) std::max (dab.height, 0);
            }
            dabs.push_back (&brush->getDab());
        }

        const auto* runStrokes = strokes.begin() + first;
        const int count = end - first;
        // The bands use the brushes, dabs and strokes of this pass by reference, so all of them
        // must be done before the pass ends and the brushes are destroyed.
        sxParallelRows (mask.height, minRowsPerBand, [&] (int firstRow, int endRow)
        {
            // endRow is one past the band, while the stamping takes an inclusive last row.
            stampStrokesInRows (mask, runStrokes, dabs.data(), count, firstRow, endRow - 1);
        });
        first = end;
    }
}

/** A copy of the texture resampled by the scale, or null when unusable. */
SxRef<SxImageAlphaByte> scaledTexture (const SxImageAlphaByte& texture, float scale)
{
    // A texture 100 wide at scale 0.5 gives 50; a scale small enough to cut a side to 0 gives
    // null.
    const int w = sxTruncate ((float) texture.width * scale), h = sxTruncate ((float) texture.height * scale);
    if (! texture.hasPixels() || w <= 0 || h <= 0)
        return {};
    auto copy = makeSxRef<SxImageAlphaByte> (texture);
    constexpr int bilinear = 1;
    resize (*copy, w, h, bilinear);
    // The callers take positions modulo the tile's width and height, so a tile without pixels must
    // never get out: it would mean a division by zero.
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

    // A larger amount lowers the threshold and lets more of the texture through: 0.5 gives 127,
    // and 1 gives 0, which every texel reaches. Texels below it leave b at 0 and so clear the
    // pixel's first byte.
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
                // The soft ramp stretches threshold..255 over 0..255: with a threshold of 127, a
                // texel of 191 gives 64 / 128 * 255, cut to 127.
                if (soft)
                    b = std::clamp (sxTruncate ((float) (v - threshold) / (float) (255 - threshold) * 255.0f), 0, 255);
                else
                    b = amount == 1.0f ? 255 : std::clamp (sxTruncate ((float) (v - threshold) / (float) threshold), 0, 255);
            }
            std::copy_n (from + 4 * x, 4, to + 4 * x);
            // Only the first byte is scaled, and the other three keep the image's values: 200 with
            // b = 127 gives 99.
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
    // The curve depends on the texture byte alone, so 256 entries worked out once replace two
    // curve calls per pixel.
    juce::uint8 gains[256];
    for (int f = 0; f < 256; ++f)
    {
        // A gain of 0.75 makes the factor 1 and keeps the texture as it is; 1.75 doubles it, so
        // 100 becomes 200 and 200 is held at 255.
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
            // Mixes the textured and the plain value by amount: p = 200, g = 128 and amount 0.5
            // give about 50.2 + 100, cut to 150. An amount of 0 keeps the mask, and between 0 and
            // 1 the mask can't rise, since g / 255 is at most 1.
            row[x] = sxTruncateToByte (g / 255.0f * p * amount + (1.0f - amount) * p);
        }
    }
}
