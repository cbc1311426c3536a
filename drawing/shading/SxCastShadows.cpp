/*
 * Casts the shadows of a shading's lights from a height map onto an image, in two ways.
 * castMaskShadows pushes covered pixels along the light's direction into a buffer, blurs it and
 * lays it beneath the picture; shadowBounds estimates the rectangle such a cast can touch.
 * castHeightShadows and castHeightShadowEdges instead march a rising ray from each map pixel, mark
 * the pixel when the ray meets ground, and lay the marks over the picture through compositeShadow.
 * Lights are taken in turn; only the mask cast gathers several in a separate buffer first.
 */
#include "drawing/shading/SxCastShadows.h"

#include "core/SxPixelHelpers.h"
#include "drawing/shading/SxShadowGeometry.h"
#include "filters/alpha/SxAlphaHelpers.h"
#include "imaging/SxFractionalBlurs.h"
#include "imaging/SxImageGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace
{
constexpr float referenceSide = 1024.0f;
constexpr float blurPerRadius = 0.85f, blurBase = 3.0f;        // a light's shadow blur from its radius
// Used by both shadowBounds and castMaskShadows; the predicted rectangle matches the drawn padding
// only while they share these.
constexpr float boundsBlurReach = 1.125f, boundsBlurMargin = 4.0f;
constexpr float workMarginBlur = 20.0f, workMarginFactor = 3.0f; // supersampled work area beyond the region
constexpr float maskStrengthScale = 10.0f * 0.35f;
constexpr float supersampleBlurLimit = 7.0f;                     // blurrier shadows hide the steps themselves
constexpr float selfShadowSteps = 50.0f, selfShadowReach = 0.15f;
constexpr float edgeShadowReach = 0.025490196f;                  // 6.5 / 255
constexpr float selfShadowBlurShare = 0.25f;
constexpr float noGround = -65535.0f;
constexpr int boxAverage = 3;

// Radius 10 at scale 2 gives (8.5 + 3) * 2 = 23; at radius 0 a blur of 3 * s remains.
float blurOf (const SxLight& light, float s) noexcept { return (light.shadowRadius * blurPerRadius + blurBase) * s; }

float scaleOf (int w, int h) noexcept { return (float) std::max (w, h) / referenceSide; }

// A missing mask passes, since the callers have their own way to go on without one.
bool maskFits (const SxImageAlphaByte* mask, int w, int h) noexcept
{
    return mask == nullptr || (mask->width == w && mask->height == h && mask->hasPixels());
}

void widen (SxRectF& box, float by) noexcept
{
    // An empty box must stay empty; padding it would make an area around nothing.
    if (box.isEmpty())
        return;
    box.left -= by;
    box.top -= by;
    box.right += by;
    box.bottom += by;
}

/** Lays each light's shadow mask (at the map's size) over the image, scaled by the mask. */
void compositeShadow (SxImageRgbaBytes& image, const SxImageAlphaByte* mask, SxImageAlphaByte& shadow, juce::uint32 colour)
{
    // The marks were made at the height map's size, so they are brought to the image's size in
    // place; if that did not work, nothing is drawn.
    if (shadow.width != image.width || shadow.height != image.height)
        resize (shadow, image.width, image.height, boxAverage);
    if (shadow.width != image.width || shadow.height != image.height)
        return;
    for (int y = 0; y < image.height; ++y)
    {
        auto* row = image.getLine (y);
        const auto* s = shadow.getLine (y);
        const auto* m = mask != nullptr ? mask->getLine (y) : nullptr;
        for (int x = 0; x < image.width; ++x)
        {
            if (s[x] == 0)
                continue;
            const int c = m != nullptr ? m[x] : 255;
            // Mark and mask multiply: 200 under a mask of 128 gives 100, an opacity of about 0.39
            // on top of the colour's own alpha.
            const float factor = (float) sxDivide255Rounded (s[x] * c) / 255.0f;
            blendPixelWithOpacity (row + 4 * x, colour, factor);
        }
    }
}
} // namespace

//==============================================================================
void shadowBounds (const SxShading& shading, SxRectF& out, const SxRectF& in, const SxHeightMap& heightMap, float s, float strength)
{
    // A copy is taken before out is written, so the result holds even when in and out are the same
    // rectangle.
    auto clipped = in;
    const auto whole = SxRectF::wholeImage (heightMap.width, heightMap.height);
    clipped.clipTo (whole);
    out = clipped;
    if (! heightMap.hasValues())
        return;
    const int x0 = sxTruncate (clipped.left), x1 = sxTruncate (clipped.right);
    const int y0 = sxTruncate (clipped.top), y1 = sxTruncate (clipped.bottom);

    for (auto& lightPointer : shading.lights)
    {
        const auto& light = *lightPointer;
        const float len = lightShadowLength (light);
        const float hs = s * light.shadowHeight;
        // A point moves by a fixed part from the light's shadowHeight and a part that grows with
        // its height. With len 1, hs 10, k 10 and height 0.5 the shift is 10 + 5 = 15 pixels
        // against the light's angle.
        const float k = strength * 10.0f * shading.heightScale * len;
        const float angle = lightShadowAngle (light);
        const float cosA = std::cos (angle), sinA = std::sin (angle);

        float minX = 1.0e30f, maxX = -1.0e30f, minY = 1.0e30f, maxY = -1.0e30f;
        // Right and bottom are inclusive here, as in castMaskShadows.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
            {
                // The same three samples castMaskShadows spreads a shadow between: upper left,
                // upper and own height.
                const float heights[3] = { heightMap.atClamped (std::max (x - 1, 0), std::max (y - 1, 0)),
                                           heightMap.atClamped (x, std::max (y - 1, 0)), heightMap.atClamped (x, y) };
                for (float h : heights)
                {
                    const float px = (float) x - len * hs * cosA - h * k * cosA;
                    const float py = (float) y - len * hs * sinA - h * k * sinA;
                    minX = std::min (minX, px);
                    maxX = std::max (maxX, px);
                    minY = std::min (minY, py);
                    maxY = std::max (maxY, py);
                }
            }
        // The box starts as the rectangle and grows to the shadow points' whole-pixel span.
        SxRectF box = clipped;
        // Without a sampled pixel the extremes still hold 1e30, which does not fit an int, so they
        // must not be truncated.
        if (x1 >= x0 && y1 >= y0)
        {
            box.left = std::min (box.left, (float) sxTruncate (minX));
            box.top = std::min (box.top, (float) sxTruncate (minY));
            box.right = std::max (box.right, (float) (sxTruncate (maxX) + 1));
            box.bottom = std::max (box.bottom, (float) (sxTruncate (maxY) + 1));
        }
        // The blur spreads past the projected points: a blur of 23 pads by 23 * 1.125 + 4 =
        // 29.875, cut to 29 pixels.
        widen (box, (float) sxTruncate (blurOf (light, s) * boundsBlurReach + boundsBlurMargin));
        out.unionWith (box);
    }
    out.clipTo (whole);
}

void castMaskShadows (const SxShading& shading, SxImageRgbaBytes& image, const SxImageAlphaByte* mask,
                      const SxHeightMap& heightMap, const SxRectF* rect, float s, float strength, bool allowSupersampling)
{
    const int w = image.width, h = image.height;
    if (! image.hasPixels() || ! maskFits (mask, w, h) || shading.lights.empty() || ! heightMap.hasValues())
        return;

    auto region = rect != nullptr ? *rect : SxRectF();
    const auto whole = SxRectF::wholeImage (w, h);
    region.clipTo (whole);
    const int rl = sxTruncate (region.left), rt = sxTruncate (region.top);
    const int rr = sxTruncate (region.right), rb = sxTruncate (region.bottom);
    if (rr < rl || rb < rt)
        return;

    // The sharpest light sets the supersampling for all of them, as steps would show there first.
    float smallestBlur = blurOf (*shading.lights.front(), s);
    for (auto& light : shading.lights)
        smallestBlur = std::min (smallestBlur, blurOf (*light, s));
    // At s = 1 a smallest radius of 4 gives a blur of 6.4 and keeps d = 3; a radius of 5 gives
    // 7.25, above the limit, and d drops to 1. Scales above 2 use 2, which limits the buffer's
    // size.
    int d = s > 2.0f ? 2 : 3;
    if (smallestBlur > supersampleBlurLimit || ! allowSupersampling)
        d = 1;

    // With several lights, laying the picture over every shadow in turn would scale its alpha by
    // the mask more than once and put later shadows beneath earlier ones already mixed with the
    // picture. They are gathered apart and the picture is laid over them once.
    const bool pile = shading.lights.size() >= 2;
    std::optional<SxImageRgbaBytes> accumulation;
    if (pile)
    {
        // Covers just the region, whose last row and column count, hence the + 1 here and the
        // offsets by rl and rt later.
        accumulation.emplace (rr - rl + 1, rb - rt + 1);
        if (! accumulation->hasPixels())
            return;
    }

    SxImageAlphaByte ownAlpha;
    // The alpha is copied before anything is drawn, so shadows written into the image do not
    // become casters themselves.
    if (mask == nullptr)
        setFromRgbaAlpha (ownAlpha, image);
    const SxImageAlphaByte& q = mask != nullptr ? *mask : ownAlpha;
    if (! q.hasPixels())
        return;

    // With strength 1, s 1 and len 1, a height of 1 shifts the shadow by 3.5 image pixels.
    const float k0 = strength * s * maskStrengthScale;
    SxRectF unionBox;

    for (auto& lightPointer : shading.lights)
    {
        const auto& light = *lightPointer;
        const float len = lightShadowLength (light);
        const float hs = s * light.shadowHeight;
        const float blur = blurOf (light, s);
        const float angle = lightShadowAngle (light);
        const float cosA = std::cos (angle), sinA = std::sin (angle);
        // Shifts are multiplied by d because they are applied in the supersampled buffer's pixels.
        const float fx = len * hs * (float) d * cosA, fy = len * hs * (float) d * sinA;
        const float kx = k0 * len * (float) d * cosA, ky = k0 * len * (float) d * sinA;

        SxImageAlphaByte buffer (w * d, h * d);
        if (! buffer.hasPixels())
            return;
        SxRectF work ((float) (rl * d), (float) (rt * d), (float) (rr * d), (float) (rb * d));
        // Pixels outside the region can throw shadows into it, so casters are gathered from a
        // wider area: a blur of 7 adds (7 + 20) * 3 = 81 image pixels on each side.
        widen (work, (float) sxTruncate ((blur + workMarginBlur) * workMarginFactor * (float) d));
        work.clipTo (SxRectF::wholeImage (buffer.width, buffer.height));

        SxRectF filled;
        for (int Y = sxTruncate (work.top); Y <= sxTruncate (work.bottom); ++Y)
        {
            const int sy = Y / d;
            const auto* qRow = q.getLine (sy);
            const auto* qUp = q.getLine (std::max (sy - 1, 0));
            for (int X = sxTruncate (work.left); X <= sxTruncate (work.right); ++X)
            {
                const int sx = X / d;
                const auto cover = qRow[sx];
                if (cover == 0)
                    continue;
                const float centre = heightMap.atClamped (sx, sy);
                const int lx = std::max (sx - 1, 0), uy = std::max (sy - 1, 0);
                // Neighbouring heights land at different places, and filling the span between them
                // closes the gaps a height step would tear. A neighbour outside the shape counts
                // as the pixel's own height, so nothing is stretched towards it.
                const float heights[3] = { centre, qUp[lx] != 0 ? heightMap.atClamped (lx, uy) : centre,
                                           qUp[sx] != 0 ? heightMap.atClamped (sx, uy) : centre };
                float minX = 1.0e30f, maxX = -1.0e30f, minY = 1.0e30f, maxY = -1.0e30f;
                for (float height : heights)
                {
                    const float px = (float) X - fx - height * kx, py = (float) Y - fy - height * ky;
                    minX = std::min (minX, px);
                    maxX = std::max (maxX, px);
                    minY = std::min (minY, py);
                    maxY = std::max (maxY, py);
                }
                // x1 and y1 are exclusive, so a single landing point still fills one pixel:
                // landings at 10 and 16 fill 10 to 16. A span wholly outside the buffer comes out
                // empty and is skipped.
                const int x0 = std::max (sxTruncate (minX), 0), x1 = std::min (sxTruncate (maxX) + 1, buffer.width);
                const int y0 = std::max (sxTruncate (minY), 0), y1 = std::min (sxTruncate (maxY) + 1, buffer.height);
                if (x1 <= x0 || y1 <= y0)
                    continue;
                for (int yy = y0; yy < y1; ++yy)
                {
                    auto* b = buffer.getLine (yy);
                    // The strongest cover wins where spans overlap, so the result does not depend
                    // on the scan order and overlaps do not darken.
                    for (int xx = x0; xx < x1; ++xx)
                        b[xx] = std::max (b[xx], cover);
                }
                filled.unionWith (SxRectF ((float) x0, (float) y0, (float) (x1 - 1), (float) (y1 - 1)));
            }
        }
        // A light whose shadow misses the buffer is dropped before the resize and the blur.
        if (filled.isEmpty())
            continue;

        // Back to image pixels: with d = 3, buffer columns 10 to 16 become 3 to 5.
        SxRectF box ((float) sxTruncate (filled.left / (float) d), (float) sxTruncate (filled.top / (float) d),
                     (float) sxTruncate (filled.right / (float) d), (float) sxTruncate (filled.bottom / (float) d));
        // Averaging the d x d cells turns the hard buffer edge into graded cover.
        if (d != 1)
            resize (buffer, w, h, boxAverage);
        if (buffer.width != w || buffer.height != h)
            return;
        widen (box, (float) sxTruncate (blur * boundsBlurReach + boundsBlurMargin));
        box.clipTo (whole);
        // Staying inside the region also keeps the indices x - rl and y - rt within the
        // accumulation picture.
        box.clipTo (region);
        unionBox.unionWith (box);
        SxImageAlphaByte soft (w, h);
        if (! soft.hasPixels())
            return;
        blurAlpha (buffer, soft, blur);

        const juce::uint32 shadowColour = lightShadowColour (light);
        const int shadowAlpha = sxAlpha (shadowColour);
        for (int y = sxTruncate (box.top); y <= sxTruncate (box.bottom); ++y)
        {
            auto* row = image.getLine (y);
            const auto* qRow = q.getLine (y);
            const auto* sRow = soft.getLine (y);
            auto* accRow = pile ? accumulation->getLine (y - rt) : nullptr;
            for (int x = sxTruncate (box.left); x <= sxTruncate (box.right); ++x)
            {
                // Full cover counts as hiding the shadow, so the pixel stays as it is.
                if (qRow[x] == 255)
                    continue;
                // The blurred cover scales the colour's alpha: cover 100 with alpha 128 gives 50.
                const juce::uint32 shade = (shadowColour & 0xffffff00u) | (juce::uint32) sxDivide255Rounded (sRow[x] * shadowAlpha);
                if (pile)
                {
                    // Later lights are blended over earlier ones; the picture itself is not
                    // touched until the loop over the lights is done.
                    blendPixel (accRow + 4 * (x - rl), shade);
                    continue;
                }
                juce::uint32 own = image.getLineWords (y)[x];
                // The picture counts only as far as the mask covers it; where the mask is 0 its
                // alpha becomes 0 and the shadow alone remains.
                if (mask != nullptr)
                    own = (own & 0xffffff00u) | (juce::uint32) sxDivide255Rounded ((int) sxAlpha (own) * qRow[x]);
                // Starting from the shadow and blending the picture onto it puts the shadow
                // underneath.
                juce::uint32 result = shade;
                blendPixel (reinterpret_cast<juce::uint8*> (&result), own);
                std::memcpy (row + 4 * x, &result, 4);
            }
        }
    }

    // With one light the pixels are already written; with several, an empty union means that no
    // shadow landed in the region.
    if (! pile || unionBox.isEmpty())
        return;
    unionBox.clipTo (region);
    for (int y = sxTruncate (unionBox.top); y <= sxTruncate (unionBox.bottom); ++y)
    {
        auto* row = image.getLineWords (y);
        const auto* qRow = q.getLine (y);
        auto* accRow = accumulation->getLineWords (y - rt);
        for (int x = sxTruncate (unionBox.left); x <= sxTruncate (unionBox.right); ++x)
        {
            if (qRow[x] == 255)
                continue;
            juce::uint32 own = row[x];
            if (mask != nullptr)
                own = (own & 0xffffff00u) | (juce::uint32) sxDivide255Rounded ((int) sxAlpha (own) * qRow[x]);
            // The same under-the-picture blend as for a single light, now with all the gathered
            // shadows as the ground.
            juce::uint32 result = accRow[x - rl];
            blendPixel (reinterpret_cast<juce::uint8*> (&result), own);
            row[x] = result;
        }
    }
}

void castShadows (const SxShading& shading, SxImageRgbaBytes& image, const SxHeightMap& heightMap, const SxRectF* rect,
                  float s, float strength)
{
    // Without a mask the image's own alpha serves as both caster and cover.
    castMaskShadows (shading, image, nullptr, heightMap, rect, s, strength, true);
}

//==============================================================================
void castHeightShadows (const SxShading& shading, SxImageRgbaBytes& image, const SxImageAlphaByte* mask,
                        const SxHeightMap& heightMap, float strength)
{
    if (! image.hasPixels() || ! heightMap.hasValues() || ! maskFits (mask, image.width, image.height))
        return;
    // The rays travel in map pixels and use the map's scale g; the blur runs after the resize and
    // uses the image's scale s.
    const float s = scaleOf (image.width, image.height), g = scaleOf (heightMap.width, heightMap.height);
    // The map's own least and greatest heights. A scan that starts from +-16384
    // instead would stretch the range of a relief lying wholly above 16384 (or
    // below -16384) down (or up) to that bound: the rays would climb in steps
    // and march distances made for the stretched range, so the same hills
    // would shade differently once raised or lowered that far.
    const auto [lo, hi] = heightMap.getHeightRange();
    const float r = std::abs (hi - lo);
    // A flat relief has no higher ground to cast a shadow (a ray that never rises
    // would meet its own start and shadow every pixel).
    if (! (r > 0.0f))
        return;
    // A ray from the lowest point passes the highest after about 50 steps, which bounds the march.
    // The distance asked for per step grows with the relief: a range of 1 with strength 1 and g 1
    // gives 0.15.
    const float rise = r / selfShadowSteps;
    const float t = r * selfShadowReach * strength * g;
    const int mw = heightMap.width, mh = heightMap.height;

    for (size_t index = 0; index < shading.lights.size(); ++index)
    {
        const auto& light = *shading.lights[index];
        // A fully transparent shadow would change nothing, so the march is saved.
        if (sxAlpha (lightShadowColour (light)) == 0)
            continue;
        SxPoint v { 0.0f, 0.0f };
        offsetByLightShadow (shading, v, t, (int) index);
        SxImageAlphaByte shadow (mw, mh);
        if (! shadow.hasPixels())
            return;
        for (int y = 0; y < mh; ++y)
        {
            const float* heights = heightMap.getLine (y);
            auto* out = shadow.getLine (y);
            for (int x = 0; x < mw; ++x)
            {
                // The ground starts far below ordinary heights, so the loop is entered and the
                // pixel is not compared with itself.
                float height = heights[x], ground = noGround;
                float px = (float) x, py = (float) y;
                while (height > ground)
                {
                    // Above the highest point nothing can block the ray, and beyond the map there
                    // is no ground; either way the pixel stays lit.
                    if (height > hi || px < 0.0f || py < 0.0f || px >= (float) mw || py >= (float) mh)
                        break;
                    px += v.x;
                    py += v.y;
                    height += rise;
                    // A step off the map keeps the last ground, which lies below the ray, so the
                    // next round's bounds test ends the march.
                    if (px >= 0.0f && py >= 0.0f && px < (float) mw && py < (float) mh)
                        ground = heightMap.getLine ((int) py)[(int) px];
                }
                // Holds only when the ray ran into ground. From 0.2 with a rise of 0.1 over ground
                // 0.25 and then 0.5, the ray passes at 0.3 and is stopped at 0.4, so the pixel is
                // shadowed.
                if (ground >= height)
                    out[x] = 255;
            }
        }
        // Resizing before the blur lets the blur be measured in image pixels; radius 8 at s = 2
        // gives 8 * 0.25 * 2 = 4.
        if (shadow.width != image.width || shadow.height != image.height)
            resize (shadow, image.width, image.height, boxAverage);
        SxImageAlphaByte soft (shadow.width, shadow.height);
        blurAlpha (shadow, soft, light.shadowRadius * selfShadowBlurShare * s);
        compositeShadow (image, mask, soft, lightShadowColour (light));
    }
}

void castHeightShadowEdges (const SxShading& shading, SxImageRgbaBytes& image, const SxImageAlphaByte* mask,
                            const SxHeightMap& heightMap, float strength)
{
    if (! image.hasPixels() || ! heightMap.hasValues() || ! maskFits (mask, image.width, image.height))
        return;
    const float g = scaleOf (heightMap.width, heightMap.height);
    const auto [lo, hi] = heightMap.getHeightRange();
    const float r = std::abs (hi - lo);
    if (! (r > 0.0f))
        return;
    const float distance = r * edgeShadowReach * strength * g;
    const int mw = heightMap.width, mh = heightMap.height;
    // Heights are compared below as whole steps of 1/255, and this is the floor of the map in
    // those steps.
    const int lowest = sxTruncate (lo * 255.0f);

    for (size_t index = 0; index < shading.lights.size(); ++index)
    {
        const auto& light = *shading.lights[index];
        if (sxAlpha (lightShadowColour (light)) == 0)
            continue;
        SxPoint v { 0.0f, 0.0f };
        offsetByLightShadow (shading, v, distance, (int) index);
        const float length = std::hypot (v.x, v.y);
        // A light straight overhead (or no distance) throws no shadow: there is no direction to march in.
        if (! (length > 0.0f) || ! std::isfinite (length))
            continue;
        // Makes every step half a map pixel long: v = (3, 4) has length 5, so u is 0.1 and the
        // step is (0.3, 0.4). The ray climbs r / 255 over the full length of v.
        const float u = 0.5f / length;
        const float stepX = v.x * u, stepY = v.y * u, hstep = r / 255.0f * u;
        // e is the climb of two steps and e2 that of ten, both in 1/255 units. With r = 1 and a
        // length of 0.12, u is about 4.17, e is 8 and e2 is 41.
        const int e = sxTruncate (2.0f * hstep * 255.0f), e2 = sxTruncate (2.0f * hstep * 5.0f * 255.0f);

        SxImageAlphaByte shadow (mw, mh);
        if (! shadow.hasPixels())
            return;
        for (int y = 0; y < mh; ++y)
        {
            const float* heights = heightMap.getLine (y);
            auto* out = shadow.getLine (y);
            for (int x = 0; x < mw; ++x)
            {
                const float h0 = heights[x];
                const int start = sxTruncate (h0 * 255.0f);
                float height = h0, ground = noGround, px = (float) x, py = (float) y;
                int m = 0, t = 0;
                for (;;)
                {
                    // On the first round m equals start, so the climb test below fails and the
                    // pixel cannot hit itself.
                    m = sxTruncate (height * 255.0f);
                    t = sxTruncate (ground * 255.0f);
                    // A hit needs ground within e of the ray and a climb of more than e2, which
                    // keeps gentle slopes from shading themselves. Ground that rises further above
                    // the ray does not stop it, unlike in castHeightShadows, so only near touches
                    // count.
                    if (std::abs (m - t) <= e && std::abs (m - start) > e2)
                        break;
                    // A pixel at the highest level leaves at once and stays unmarked.
                    if (height >= hi || px < 0.0f || py < 0.0f || px >= (float) mw || py >= (float) mh)
                        break;
                    px += stepX;
                    py += stepY;
                    height += hstep;
                    if (px >= 0.0f && py >= 0.0f && px < (float) mw && py < (float) mh)
                        ground = heightMap.getLine ((int) py)[(int) px];
                }
                // The loop also ends at the bounds, so the hit is tested again; m and t are still
                // the values of the last round. The extra test against lowest leaves out hits
                // close to the map's floor.
                if (std::abs (m - t) <= e && std::abs (m - lowest) > e && std::abs (m - start) > e2)
                    out[x] = 255;
            }
        }
        // These marks are not blurred; any softening comes from the resize to the image's size.
        compositeShadow (image, mask, shadow, lightShadowColour (light));
    }
}
