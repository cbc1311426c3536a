#include "drawing/shading/SxEmbossLighting.h"

#include "core/SxPixelHelpers.h"
#include "filters/alpha/SxAlphaHelpers.h"
#include "imaging/SxBlurs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace
{
constexpr float referenceSide = 1024.0f;
constexpr float lightDepthScale = 2550.0f, depthShare = 0.4f, smallestDepth = 0.001f;
constexpr float specularGain = 16.0f;
constexpr double sunScale = 255.9;      // a unit component as a byte-sized integer
constexpr double sunNormalDepth = 1785.0; // 7 x 255: the flat normal against a 3 x 3 sum of bytes
constexpr float lowestSunElevation = 1.0f, highestSunElevation = 90.0f;
constexpr float shadowBlurShare = 0.5f, shadowRegionReach = 1.25f;

/** The texture at the image's size and scale, or the texture itself when it already fits. */
const SxImageAlphaByte* fittedTexture (const SxImageAlphaByte& texture, int w, int h, float scale, bool always,
                                       std::optional<SxImageAlphaByte>& tiled)
{
    if (! always && texture.width == w && texture.height == h && scale == 1.0f)
        return &texture;
    tiled.emplace (w, h);
    if (! tiled->hasPixels())
        return nullptr;
    tileTextureToAlpha (*tiled, texture, scale, SxRectF (0.0f, 0.0f, 0.0f, 0.0f));
    return &*tiled;
}

/** The mask blurred twice by a box of radius blur / 2, into out (the mask's size). */
void blurShadowMask (const SxImageAlphaByte& mask, SxImageAlphaByte& out, float blur)
{
    out.copyFrom (mask);
    boxBlurAlpha (out, out, blur * shadowBlurShare);
    boxBlurAlpha (out, out, blur * shadowBlurShare);
}

juce::uint32 shadeOf (juce::uint32 colour, int value) noexcept
{
    return (colour & 0xffffff00u) | (juce::uint32) sxDivide255Rounded (value * (int) sxAlpha (colour));
}
} // namespace

//==============================================================================
void embossPixel (juce::uint8* pixel, const float* n, float coverage, const SxLight& light, float brightness, float specular) noexcept
{
    const float* dir = light.direction;
    const float length = std::sqrt (n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const float d = length > 0.0f ? (n[0] * dir[0] + n[1] * dir[1] + n[2] * dir[2]) / length : dir[2];
    const float m = brightness * 255.0f;
    const float lightBytes[3] = { (float) sxRed (light.lightColor), (float) sxGreen (light.lightColor), (float) sxBlue (light.lightColor) };
    float v[3] = { pixel[1] + m, pixel[2] + m, pixel[3] + m };
    if (d > dir[2])
    {
        const float k = d - dir[2];
        for (int i = 0; i < 3; ++i)
            v[i] += lightBytes[i] * k * coverage;
        if (specular > 0.0f)
        {
            const float s = k * k * specularGain * specular;
            for (int i = 0; i < 3; ++i)
                v[i] += lightBytes[i] * s * coverage;
        }
    }
    else
    {
        const float k = dir[2] - d;
        for (int i = 0; i < 3; ++i)
            v[i] -= lightBytes[i] * k * coverage;
    }
    for (int i = 0; i < 3; ++i)
        pixel[i + 1] = sxTruncateToByte (v[i]);
}

void embossWithLight (SxImageRgbaBytes& image, const SxImageAlphaByte& texture, const SxImageAlphaByte* mask,
                      float textureScale, float azimuth, float elevation, float depth, float brightness, float specular,
                      const SxRectF* rect)
{
    const int w = image.width, h = image.height;
    if (! image.hasPixels() || ! texture.hasPixels())
        return;
    if (mask != nullptr && (mask->width != w || mask->height != h || ! mask->hasPixels()))
        return;
    std::optional<SxImageAlphaByte> tiled;
    const auto* s = fittedTexture (texture, w, h, textureScale, false, tiled);
    if (s == nullptr)
        return;

    auto region = rect != nullptr ? *rect : SxRectF();
    region.clipTo (SxRectF::wholeImage (w, h));
    const int left = sxTruncate (region.left), right = sxTruncate (region.right);
    const int top = sxTruncate (region.top), bottom = sxTruncate (region.bottom);

    const SxLight light = SxLight::fromDegrees (azimuth, elevation, 0xffffffffu);
    const float z = lightDepthScale / std::max (depth * (((float) std::max (w, h) / referenceSide + 1.0f) * 0.5f) * depthShare, smallestDepth);

    for (int y = top; y <= bottom; ++y)
    {
        const juce::uint8* rows[3] = { s->getLine (std::max (y - 1, 0)), s->getLine (y), s->getLine (std::min (y + 1, h - 1)) };
        auto* out = image.getLine (y);
        const auto* m = mask != nullptr ? mask->getLine (y) : nullptr;
        for (int x = left; x <= right; ++x)
        {
            // The window lies at and right of the pixel, shrinking at the right edge.
            const int columnsRight = w - x - 1;
            const int c1 = columnsRight >= 2 ? x + 1 : x;
            const int c2 = columnsRight >= 3 ? x + 2 : c1;
            const int cols[3] = { x, c1, c2 };
            int gx = 0, gy = 0;
            for (int i = 0; i < 3; ++i)
            {
                gx += rows[i][cols[0]] - rows[i][cols[2]];
                gy += rows[0][cols[i]] - rows[2][cols[i]];
            }
            float n[3] = { (float) gx, (float) gy, z };
            normalise3 (n);
            const float coverage = m != nullptr ? 1.0f - m[x] / 255.0f : 1.0f;
            embossPixel (out + 4 * x, n, coverage, light, brightness, specular);
        }
    }
}

void applyEmbossLighting (SxImageRgbaBytes& image, const SxImageAlphaByte& texture, const SxImageAlphaByte* mask,
                          float textureScale, float azimuth, float elevation, float depth, float brightness, float specular,
                          const SxRectF* rect)
{
    embossWithLight (image, texture, mask, textureScale, azimuth, elevation, depth, brightness, specular, rect);
}

void embossWithSunAngle (SxImageRgbaBytes& image, const SxImageAlphaByte& texture, float textureScale, float azimuth,
                         float elevation, float depth, float darkLevel)
{
    const int w = image.width, h = image.height;
    if (! image.hasPixels() || ! texture.hasPixels() || w < 3 || h < 4)
        return;
    std::optional<SxImageAlphaByte> tiled;
    const auto* s = fittedTexture (texture, w, h, textureScale, true, tiled);
    if (s == nullptr)
        return;

    const double toRadians = juce::MathConstants<double>::pi / 180.0;
    const double az = (double) azimuth * toRadians;
    // Every pixel is divided by the flat shade sin (el) x 255: at an elevation of
    // 0 or below that divides by zero or turns the picture negative, so the sun
    // stays at least a degree above the horizon (an infinitely low one too).
    // Past 90 degrees it would only be the same sun seen from the opposite
    // azimuth, which the azimuth states; a NaN elevation names no angle and
    // counts as the zenith.
    const double el = (double) std::clamp (std::isnan (elevation) ? highestSunElevation : elevation,
                                           lowestSunElevation, highestSunElevation) * toRadians;
    const std::int64_t lx = (std::int64_t) (std::cos (az) * std::cos (el) * sunScale);
    const std::int64_t ly = (std::int64_t) (std::sin (az) * std::cos (el) * sunScale);
    const std::int64_t lz = (std::int64_t) (std::sin (el) * sunScale);
    const double scale = (double) std::max (w, h) / referenceSide;
    const std::int64_t nz = (std::int64_t) sxTruncate (sunNormalDepth / std::max (scale * depth, (double) smallestDepth));
    const std::int64_t nzlz = nz * lz;
    const double flat = std::sin (el) * 255.0;
    const int darkShade = sxTruncate (std::sin (el) * darkLevel);

    for (int y = 1; y <= h - 3; ++y)
    {
        const juce::uint8* rows[3] = { s->getLine (y), s->getLine (y + 1), s->getLine (y + 2) };
        auto* out = image.getLine (y);
        for (int x = 0; x <= w - 3; ++x)
        {
            std::int64_t nx = 0, ny = 0;
            for (int i = 0; i < 3; ++i)
            {
                nx += rows[i][x] - rows[i][x + 2];
                ny += rows[2][x + i] - rows[0][x + i];
            }
            std::int64_t shade = lz;
            if (nx != 0 || ny != 0)
            {
                const std::int64_t dot = nx * lx + ny * ly + nzlz;
                shade = dot < 0 ? darkShade
                                : (std::int64_t) ((double) dot / std::sqrt ((double) (nx * nx + ny * ny + nz * nz)));
            }
            // Lit slopes stay within 0..255 (the light's length is below 256); a dark
            // level outside 0..255 is held to it here rather than wrapped as a byte,
            // which would light the slopes turned away from the sun.
            const double byteShade = (double) std::clamp<std::int64_t> (shade, 0, 255);
            for (int c = 1; c < 4; ++c)
                out[4 * x + c] = sxTruncateToByte ((float) ((double) out[4 * x + c] * byteShade / flat));
        }
    }
}

//==============================================================================
void drawMaskShadow (SxImageRgbaBytes& image, const SxImageAlphaByte& mask, juce::uint32 colour, float blur,
                     float offsetX, float offsetY, const SxRectF* rect)
{
    if (! image.hasPixels() || ! mask.hasPixels())
        return;
    const bool wholeImage = rect == nullptr || rect->isEmpty();
    if (! wholeImage && (rect->left > rect->right || rect->top > rect->bottom))
        return;
    const int dx = sxTruncate (offsetX), dy = sxTruncate (offsetY);
    // Offsets past both images' sizes land nothing (and would overflow below).
    const int farthest = image.width + image.height + mask.width + mask.height;
    if (std::abs ((long long) dx) > farthest || std::abs ((long long) dy) > farthest)
        return;

    // The mask pixels whose shadows land in the widened rectangle: it is moved
    // back by the offset, so the leading edges' shadows are drawn too.
    const auto target = wholeImage ? SxRectF::wholeImage (image.width, image.height) : *rect;
    const float reach = blur > 0.0f ? std::min (blur * shadowRegionReach, (float) farthest) : 0.0f;
    const int left = std::max (sxTruncate (target.left - reach) - dx, 0);
    const int top = std::max (sxTruncate (target.top - reach) - dy, 0);
    const int right = std::min (sxTruncate (target.right + reach) - dx, mask.width - 1);
    const int bottom = std::min (sxTruncate (target.bottom + reach) - dy, mask.height - 1);
    if (right < left || bottom < top)
        return;

    SxImageAlphaByte block (right - left + 1, bottom - top + 1);
    if (! block.hasPixels())
        return;
    block.copyRegion (mask, SxRectF ((float) left, (float) top, (float) right, (float) bottom), { 0.0f, 0.0f });
    boxBlurAlpha (block, block, blur * shadowBlurShare);
    boxBlurAlpha (block, block, blur * shadowBlurShare);

    for (int y = top; y <= bottom; ++y)
    {
        const int ty = y + dy;
        if (ty < 0 || ty >= image.height)
            continue;
        const auto* b = block.getLine (y - top);
        auto* out = image.getLine (ty);
        for (int x = left; x <= right; ++x)
        {
            const int tx = x + dx;
            if (tx < 0 || tx >= image.width || b[x - left] == 0)
                continue;
            blendPixel (out + 4 * tx, shadeOf (colour, b[x - left]));
        }
    }
}

void drawDropShadow (SxImageRgbaBytes& image, juce::uint32 colour, float blur, float offsetX, float offsetY)
{
    if (! image.hasPixels())
        return;
    SxImageAlphaByte alpha;
    setFromRgbaAlpha (alpha, image);
    if (! alpha.hasPixels())
        return;
    boxBlurAlpha (alpha, alpha, blur * shadowBlurShare);
    boxBlurAlpha (alpha, alpha, blur * shadowBlurShare);
    const int dx = sxTruncate (offsetX), dy = sxTruncate (offsetY);
    if (std::abs ((long long) dx) >= image.width || std::abs ((long long) dy) >= image.height)
        return; // every shadow would land outside
    // Each target pixel is read and written by exactly one source position, so the order does not matter.
    for (int y = 0; y < image.height; ++y)
    {
        const int ty = y + dy;
        if (ty < 0 || ty >= image.height)
            continue;
        const auto* a = alpha.getLine (y);
        auto* out = image.getLineWords (ty);
        for (int x = 0; x < image.width; ++x)
        {
            const int tx = x + dx;
            // No shadow leaves the pixel as it is, a transparent one's colour bytes too.
            if (tx < 0 || tx >= image.width)
                continue;
            juce::uint32 result = shadeOf (colour, a[x]);
            if (sxAlpha (result) == 0)
                continue;
            blendPixel (reinterpret_cast<juce::uint8*> (&result), out[tx]);
            out[tx] = result;
        }
    }
}

void drawMaskShadowAt (SxImageRgbaBytes& image, const SxImageAlphaByte& mask, juce::uint32 colour, float blur,
                       float originX, float originY, SxPoint point)
{
    if (! image.hasPixels() || ! mask.hasPixels())
        return;
    SxImageAlphaByte soft (mask.width, mask.height);
    if (! soft.hasPixels())
        return;
    blurShadowMask (mask, soft, blur);
    for (int y = 0; y < image.height; ++y)
    {
        const int my = sxTruncate ((float) y + point.y - originY);
        if (my < 0 || my >= mask.height)
            continue;
        const auto* b = soft.getLine (my);
        auto* out = image.getLine (y);
        for (int x = 0; x < image.width; ++x)
        {
            const int mx = sxTruncate ((float) x + point.x - originX);
            if (mx < 0 || mx >= mask.width || b[mx] == 0)
                continue;
            blendPixel (out + 4 * x, shadeOf (colour, b[mx]));
        }
    }
}
