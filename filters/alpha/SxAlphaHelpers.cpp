// Small alpha-image helpers: invert, alpha extraction, opacity blend, fade and texture tiling.
#include "filters/alpha/SxAlphaHelpers.h"

#include "core/SxNumeric.h"
#include "core/SxPixelHelpers.h"
#include "imaging/SxImageGeometry.h"
#include "imaging/SxParallel.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int rowsPerBand = 32;
constexpr float shrinkBelowScale = 0.5f;
constexpr int resampleBilinear = 1;
constexpr int resampleNone = -1; // resize with an unknown mode gives a zero-filled image

// Brings v into 0 up to but not including n. fmod keeps the sign of v, so a negative remainder is
// moved up by one period: wrap (-3, 10) gets -3 and then 7. NaN fails both comparisons and comes
// out as 0.
float wrap (float v, float n) noexcept
{
    float w = std::fmod (v, n);
    if (w < 0.0f)
        w += n;
    // fmod of a tiny negative value can round back up to n itself.
    return w < n ? w : 0.0f;
}
} // namespace

void invert (SxImageAlphaByte& image, const SxRectF* region) noexcept
{
    if (image.pixels == nullptr)
        return;

    // Both ends are inclusive, so a region that misses the image leaves a start beyond its end and
    // the loops below do nothing.
    int x0 = 0, y0 = 0, x1 = image.width - 1, y1 = image.height - 1;
    if (region != nullptr && ! region->isEmpty())
    {
        // Rows from trunc (top) while <= bottom, columns likewise, kept inside the image.
        x0 = std::max (x0, sxTruncate (region->left));
        y0 = std::max (y0, sxTruncate (region->top));
        // The floor matters for negative edges: right = -0.5 becomes -1 and selects no column,
        // whereas truncation alone would give 0 and invert column 0. A right edge of exactly 10
        // still includes column 10.
        x1 = std::min (x1, sxTruncate (std::floor (region->right)));
        y1 = std::min (y1, sxTruncate (std::floor (region->bottom)));
    }

    for (int y = y0; y <= y1; ++y)
    {
        auto* row = image.getLine (y);
        for (int x = x0; x <= x1; ++x)
            row[x] = (juce::uint8) (255 - row[x]);
    }
}

void setFromRgbaAlpha (SxImageAlphaByte& mask, const SxImageRgbaBytes& image) noexcept
{
    resize (mask, image.width, image.height, resampleNone);
    extractChannel (image, mask, 0);
}

void blendPixelWithOpacity (juce::uint8* pixel, juce::uint32 colour, float opacity) noexcept
{
    // An alpha of 200 at opacity 0.5 gives 100; an alpha of 1 at 0.5 truncates to 0, and the pixel
    // is left untouched.
    const int b = sxTruncate ((float) sxAlpha (colour) * opacity);
    if (b <= 0)
        return;
    // Alpha is the colour word's low byte. Without the limit, an opacity above 1 could spill into
    // the channel above it: 200 at opacity 2 would be 400.
    blendPixel (pixel, (colour & 0xffffff00u) | (juce::uint32) std::min (b, 255));
}

void fade (SxImageAlphaByte& image, float amount) noexcept
{
    // An amount of 0.25 keeps 0.75, so 200 becomes 150. A negative amount brightens, which is
    // where the upper clamp is needed.
    const float keep = 1.0f - amount;
    sxParallelRows (image.height, rowsPerBand, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            auto* row = image.getLine (y);
            for (int x = 0; x < image.width; ++x)
                row[x] = sxTruncateToByte ((float) row[x] * keep);
        }
    });
}

void tileTextureToAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& texture, float scale, const SxRectF& offset) noexcept
{
    // Written as a negated comparison so that a NaN scale is turned away too.
    if (destination.pixels == nullptr || texture.pixels == nullptr || ! (scale > 0.0f))
        return;

    // A non-finite offset would make wrap return 0 for every pixel, smearing a single texture
    // column or row over the destination.
    const float ox = std::isfinite (offset.left) ? offset.left : 0.0f;
    const float oy = std::isfinite (offset.top) ? offset.top : 0.0f;

    if (scale < shrinkBelowScale)
    {
        // The truncated size is also the repeat period: 101 pixels at scale 0.4 repeat every 40. A
        // side of 3 at 0.25 truncates to 0.
        SxImageAlphaByte shrunk (sxTruncate ((float) texture.width * scale), sxTruncate ((float) texture.height * scale));
        if (shrunk.pixels == nullptr)
            return;

        // copyScaled takes whole-image regions as (0, 0, size).
        SxRectF from (0.0f, 0.0f, (float) texture.width, (float) texture.height);
        SxRectF to (0.0f, 0.0f, (float) shrunk.width, (float) shrunk.height);
        shrunk.copyScaled (texture, from, to, resampleBilinear);

        const auto sw = (float) shrunk.width, sh = (float) shrunk.height;
        sxParallelRows (destination.height, rowsPerBand, [&] (int first, int end)
        {
            for (int y = first; y < end; ++y)
            {
                // The offset is in destination pixels and the shrunk copy already has the scale
                // applied, so nothing is divided here.
                const auto* source = shrunk.getLine (juce::jlimit (0, shrunk.height - 1, (int) wrap ((float) y + oy, sh)));
                auto* out = destination.getLine (y);
                for (int x = 0; x < destination.width; ++x)
                    out[x] = source[juce::jlimit (0, shrunk.width - 1, (int) wrap ((float) x + ox, sw))];
            }
        });
        return;
    }

    const auto tw = (float) texture.width, th = (float) texture.height;
    sxParallelRows (destination.height, rowsPerBand, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            const float ty = wrap (((float) y + oy) / scale, th);
            auto* out = destination.getLine (y);
            for (int x = 0; x < destination.width; ++x)
            {
                juce::uint8 value;
                // Dividing by scale maps back to texture pixels: x = 30 at scale 2 with no offset
                // is 15, which wraps to 5 in a texture 10 wide.
                texture.sample (value, wrap (((float) x + ox) / scale, tw), ty, resampleBilinear);
                out[x] = value;
            }
        }
    });
}
