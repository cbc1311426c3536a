/*
 * Lights an image as a relief. illuminate and illuminateBand check the sizes and settle which
 * background can be read, then illuminateBandUnchecked slides a window of three height rows down
 * the band, derives a normal per pixel and passes it to illuminatePixel, which mixes in the
 * images, sums the lights and moves the colour toward the result. illuminate can spread the rows
 * over Illuminate3DThread workers, which share the target but write separate rows. The light maps
 * are a separate route for one light: computeLightMaps has to fill both maps before applyLightMaps
 * reads them.
 */
#include "drawing/shading/SxIllumination.h"

#include "core/PlatformQueries.h"
#include "core/SxPixelHelpers.h"
#include "drawing/shading/SxRowBands.h"
#include "filters/alpha/SxAlphaHelpers.h"
#include "imaging/SxGeometry.h"
#include "imaging/SxImageGeometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int bilinear = 1;
constexpr float reflectionReach = 0.25f;    // how far the normal moves the reflection's sample
constexpr float causticRootWeight = 0.16f, causticLinearWeight = 0.84f, causticFloor = 0.024f;
constexpr float causticShare = 0.6667f;     // the caustic's share of a light's intensity
constexpr float glintExponent = 5.5037169f; // 2.3460002 squared
constexpr float glintGain = 2.346f * 0.44f;
constexpr double glowReach = 1.4142135623730951; // a glow's centre may sit out to the image's corners

struct Rgba
{
    float a, r, g, b;
};

Rgba toFractions (juce::uint32 c) noexcept
{
    return { sxAlpha (c) / 255.0f, sxRed (c) / 255.0f, sxGreen (c) / 255.0f, sxBlue (c) / 255.0f };
}

/** Moves red, green and blue of c toward the sample by weight; alpha stays. */
void blendColourChannels (juce::uint32& c, juce::uint32 sample, float weight) noexcept
{
    // Weight 0 keeps the own value and 1 takes the sample's; own 100, sample 200 and weight 0.25
    // give 75 + 50 = 125.
    auto mix = [weight] (int own, int other) { return sxTruncateToByte ((float) own * (1.0f - weight) + (float) other * weight); };
    c = makeSxColour (sxAlpha (c), mix (sxRed (c), sxRed (sample)), mix (sxGreen (c), sxGreen (sample)),
                      mix (sxBlue (c), sxBlue (sample)));
}

/** The sample position of an image of extent size seen at pos along a normal component. */
float tiltedPosition (float pos, float n, float size, float reach) noexcept
{
    // The step is a share of the room left on the side the normal points to, so with |n| and reach
    // up to 1 a position within 0..size stays there. For pos 30, size 100 and reach 0.25, n = 0.5
    // gives 30 + 0.125 x 70 = 38.75 and n = -0.5 gives 30 - 0.125 x 30 = 26.25.
    return n >= 0.0f ? pos + reach * n * (size - pos) : pos + reach * n * pos;
}

// Weight of a glow light at a point, by distance alone: the surface normal plays no part.
float glowWeight (const SxShading& shading, const SxLight& light, float x, float y) noexcept
{
    const double halfW = shading.imageWidth * 0.5, halfH = shading.imageHeight * 0.5;
    // Azimuth counts in whole turns and elevation in quarter turns. Elevation 1 puts the centre in
    // the middle of the image; elevation 0 with azimuth 0.125 puts it on a corner, (200, 100) for
    // a 200 x 100 image.
    const double turn = 2.0 * juce::MathConstants<double>::pi * light.azimuth;
    const double lift = std::cos (juce::MathConstants<double>::halfPi * light.elevation);
    const double cx = halfW + halfW * glowReach * std::cos (turn) * lift;
    const double cy = halfH + halfH * glowReach * std::sin (turn) * lift;
    const float radius = std::max (shading.imageWidth, shading.imageHeight) * light.featherDistance;
    const float d = (float) std::hypot ((double) x - cx, (double) y - cy);
    if (d > radius)
        return 0.0f;
    const float half = radius * 0.5f;
    // Full weight holds out to half the radius. With a radius of 0 each distance is caught by this
    // test or the one before, so the division below never sees a zero half.
    if (d <= half)
        return 1.0f;
    // A smooth step from 1 down to 0 over the outer half: radius 100 and d 75 give u = 0.5 and a
    // weight of 1 - 2 x 0.25 = 0.5.
    const float u = (d - half) / half;
    return 1.0f - (3.0f - 2.0f * u) * u * u;
}

bool sameSize (const SxImageRgbaBytes& a, int w, int h) noexcept { return a.width == w && a.height == h; }

/** Heights of one row with the texture's relief taken off, over the columns [first, last]. */
class ReliefRows
{
public:
    // Both choices are made once for all rows: whether there is a texture to subtract, and whether
    // the map covers w x h so that its rows can be copied without clamping each column.
    ReliefRows (const SxHeightMap& m, const SxMaterial& mat, int w, int h)
        : map (m), material (mat), width (w), height (h),
          textured (mat.texture != nullptr && mat.texture->hasPixels() && mat.strength != 0.0f),
          direct (m.hasValues() && m.width >= w && m.height >= h) {}

    // out is indexed by absolute column, so it needs room up to last; entries outside first..last
    // keep whatever they held.
    void fill (float* out, int y, int first, int last) const noexcept
    {
        const int row = std::clamp (y, 0, height - 1);
        if (direct)
        {
            const float* line = map.getLine (row);
            std::copy (line + first, line + last + 1, out + first);
        }
        else
        {
            for (int x = first; x <= last; ++x)
                out[x] = map.atClamped (x, row);
        }
        // The texture is sampled at the clamped row, so a repeated edge row carries the same
        // relief as the row it repeats.
        if (textured)
            for (int x = first; x <= last; ++x)
                out[x] -= material.sampleTexture ((float) x, (float) row, width, height);
    }

private:
    const SxHeightMap& map;
    const SxMaterial& material;
    int width, height;
    bool textured, direct;
};

// Expects that the caller has checked the sizes and that background, if refraction reads it, is
// not the target. The band is clipped here.
void illuminateBandUnchecked (const SxShading& shading, const SxImageRgbaBytes* background, SxImageRgbaBytes& target,
                              const SxImageAlphaByte* mask, const SxHeightMap& heightMap, const SxMaterial& material,
                              float opacity, const SxRectF& band)
{
    const int w = target.width, h = target.height;
    const int left = std::max (sxTruncate (band.left), 0), right = std::min (sxTruncate (band.right), w - 1);
    const int top = std::max (sxTruncate (band.top), 0), bottom = std::min (sxTruncate (band.bottom), h - 1);
    if (right < left || bottom < top)
        return;

    // Neighbour columns are read from the map too, so the band's edge columns get
    // the same normal as they would inside a wider band.
    const int first = std::max (left - 1, 0), last = std::min (right + 1, w - 1);
    const ReliefRows relief (heightMap, material, w, h);
    // The three buffers stay put and only the pointers rotate, so after the first row each step
    // down fills one new row instead of three.
    std::vector<float> a ((size_t) w), b ((size_t) w), c ((size_t) w);
    float* previous = a.data();
    float* current = b.data();
    float* next = c.data();
    // At the top of the image this is row 0 again, so the vertical difference there spans one row
    // instead of two.
    relief.fill (previous, std::max (top - 1, 0), first, last);
    relief.fill (current, top, first, last);

    // normalZ sets how flat the relief looks: the larger it is against the height differences, the
    // closer the normals stay to upright.
    const float nz = shading.normalZ * 0.5f;
    for (int y = top; y <= bottom; ++y)
    {
        // Has to run before next is filled: the swaps leave the oldest row's buffer in next, where
        // it is overwritten.
        if (y > top)
        {
            std::swap (previous, current); // previous <- current
            std::swap (current, next);     // current <- next
        }
        // The last image row repeats itself below the edge.
        relief.fill (next, std::min (y + 1, h - 1), first, last);

        auto* row = target.getLineWords (y);
        const auto* maskRow = mask != nullptr ? mask->getLine (y) : nullptr;
        for (int x = left; x <= right; ++x)
        {
            float k = 1.0f;
            if (maskRow != nullptr)
            {
                // Skipping here leaves the pixel wholly alone, even when a fixed colour would
                // otherwise replace it.
                if (maskRow[x] == 0)
                    continue;
                k = maskRow[x] / 255.0f;
            }
            // Left minus right and above minus below, so the normal leans toward the downhill
            // side. Left 3, right 1, equal rows and normalZ 4 give (2, 0, 2), which normalises to
            // about (0.707, 0, 0.707).
            float n[3] = { current[std::max (x - 1, 0)] - current[std::min (x + 1, w - 1)], previous[x] - next[x], nz };
            normalise3 (n);

            juce::uint32 colour = row[x];
            // The low byte of the packed colour is alpha. The mask scales the fixed colour's alpha
            // as well as the lighting: alpha 200 under mask 51 becomes 200 x 0.2 = 40.
            if (shading.useFixedColour)
                colour = (shading.fixedColour & 0xffffff00u) | (juce::uint32) sxTruncateToByte ((float) sxAlpha (shading.fixedColour) * k);
            // Taken after the fixed colour is put in, so what is restored below is that colour's
            // masked alpha and not the target's old one.
            const juce::uint32 keptAlpha = colour & 0xffu;
            illuminatePixel (shading, background, colour, n, material, k * opacity, current[x], (float) x, (float) y);
            // Unless the shading is translucent, lighting changes only red, green and blue.
            if (! shading.illuminateAsTranslucent)
                colour = (colour & 0xffffff00u) | keptAlpha;
            row[x] = colour;
        }
    }
}

/** A copy of the background when refraction would read pixels that the lighting writes. */
const SxImageRgbaBytes* readableBackground (const SxImageRgbaBytes* background, const SxImageRgbaBytes& target,
                                            const SxMaterial& material, SxRef<SxImageRgbaBytes>& copy)
{
    // Without refraction the background is used only for its size, so the target itself can serve
    // and no clone is needed.
    if (background != &target || ! (material.refraction > 0.0f))
        return background;
    copy = target.clone();
    // The caller owns the clone through copy and must keep it while the pointer is in use. Null
    // signals a failed clone, and callers then light nothing.
    return copy != nullptr && copy->hasPixels() ? copy.get() : nullptr;
}

// A null background or mask counts as fitting, since both are optional.
bool inputsFit (const SxImageRgbaBytes* background, const SxImageRgbaBytes& target, const SxImageAlphaByte* mask) noexcept
{
    if (! target.hasPixels())
        return false;
    if (background != nullptr && ! sameSize (*background, target.width, target.height))
        return false;
    return mask == nullptr || (mask->width == target.width && mask->height == target.height && mask->hasPixels());
}
} // namespace

//==============================================================================
void illuminatePixel (const SxShading& shading, const SxImageRgbaBytes* background, juce::uint32& colour,
                      const float* normal, const SxMaterial& material, float factor, float height, float x, float y) noexcept
{
    const float nx = normal[0], ny = normal[1], nz = normal[2];
    // c is the working colour; the parameter keeps the incoming one until the final blend needs it
    // as the starting point.
    juce::uint32 c = colour;
    // cBytes views the same four bytes as c, so the byte-wise blends below show up in later reads
    // of c.
    auto* cBytes = reinterpret_cast<juce::uint8*> (&c);

    if (shading.useFixedColour)
        blendPixelWithOpacity (cBytes, shading.fixedColour, 1.0f);

    if (material.refraction > 0.0f && background != nullptr && background->hasPixels())
    {
        // The sample shifts against the normal by height x slope x refraction: x 50, height 2, nx
        // 0.5 and refraction 10 read column 40. Flat or zero-height spots read straight through.
        const float sx = std::clamp (x - height * nx * material.refraction, 0.0f, (float) (background->width - 1));
        const float sy = std::clamp (y - height * ny * material.refraction, 0.0f, (float) (background->height - 1));
        juce::uint32 sample = samplePixel (*background, sx, sy, bilinear);
        if (shading.useFixedColour)
            blendPixel (reinterpret_cast<juce::uint8*> (&sample), shading.fixedColour);
        blendPixelWithOpacity (cBytes, sample, 1.0f);
    }

    const float imageBlend = material.reserved;
    if (imageBlend != 0.0f && background != nullptr && background->width > 0 && background->height > 0
        && material.blendImage != nullptr && material.blendImage->hasPixels())
    {
        const auto& image = *material.blendImage;
        const float tw = (float) image.width, th = (float) image.height;
        // The blend image is stretched over the background: with 100 columns over a background of
        // 200, x = 50 reads column 25 before the tilt. A reach of 1 lets a steep normal swing the
        // sample right to the image's edge.
        const float u = tw / (float) background->width * x, v = th / (float) background->height * y;
        const float su = std::clamp (tiltedPosition (u, nx, tw, 1.0f), 0.0f, tw - 1.0f);
        const float sv = std::clamp (tiltedPosition (v, ny, th, 1.0f), 0.0f, th - 1.0f);
        blendColourChannels (c, samplePixel (image, su, sv, bilinear), imageBlend);
    }

    if (material.reflectionBlend != 0.0f && material.reflectionImage != nullptr && material.reflectionImage->hasPixels())
    {
        const auto& image = *material.reflectionImage;
        const float tw = (float) image.width, th = (float) image.height;
        // Unlike the blend image, the reflection is not stretched: x and y serve directly as its
        // coordinates, and the clamp holds them inside when the target is larger.
        const float su = std::clamp (tiltedPosition (x, nx, tw, reflectionReach), 0.0f, tw - 1.0f);
        const float sv = std::clamp (tiltedPosition (y, ny, th, reflectionReach), 0.0f, th - 1.0f);
        blendColourChannels (c, samplePixel (image, su, sv, bilinear), material.reflectionBlend);
    }

    // Read after the images are mixed in, so the lights act on the mixed colour. From here on
    // index 0 is alpha, followed by red, green and blue.
    const Rgba own = toFractions (c);
    const float* ambient = shading.ambientFactors;
    float acc[4] = { own.a * ambient[0], own.r * ambient[1], own.g * ambient[2], own.b * ambient[3] };
    const float channels[4] = { own.a, own.r, own.g, own.b };

    for (auto& lightPointer : shading.lights)
    {
        const SxLight& light = *lightPointer;
        if (light.lightType != 0)
            continue;
        const float* p = light.preparedColor;
        const float* dir = light.direction;
        const float d = nx * dir[0] + ny * dir[1] + nz * dir[2];
        // Surfaces turned away from the light get neither term; the test also keeps pow from
        // seeing a negative base.
        if (d > 0.0f)
        {
            // The diffuse term is tinted by the pixel's own channels, while the highlight below is
            // added in the light's colour alone and so shows on black too.
            for (int i = 0; i < 4; ++i)
                acc[i] += p[i] * channels[i] * d;
            // A higher sharpness narrows the highlight: d = 0.5 gives 0.5 at sharpness 1 but
            // 0.0625 at 4.
            const float s = std::pow (d, material.sharpness) * material.highlightWeight * 2.0f * material.highlight;
            for (int i = 0; i < 4; ++i)
                acc[i] += p[i] * s;
        }
        if (shading.caustic > 0.0f)
        {
            // The same dot product with the vertical part mirrored, so the caustic falls on the
            // slopes opposite the lit ones. It stands outside the d test because such slopes may
            // face away from the light.
            const float m = nx * dir[0] - ny * dir[1] + nz * dir[2];
            if (m > 0.0f)
            {
                // The max keeps e from going negative, which pow with the fractional exponent
                // below would turn into NaN.
                const float e = std::max (causticRootWeight * std::sqrt (m) + causticLinearWeight * m - causticFloor, 0.0f) * shading.caustic;
                const float o = p[0] * causticShare;
                for (int i = 0; i < 4; ++i)
                    acc[i] += channels[i] * o * e;
                // The high exponent leaves the glint only where the caustic is strong: e = 0.5 is
                // cut to about 0.022 before the gain. It is added equally to the four channels,
                // whatever the pixel's colour.
                const float glint = std::pow (e, glintExponent) * glintGain * o;
                for (int i = 0; i < 4; ++i)
                    acc[i] += glint;
            }
        }
    }

    // Glow lights are summed apart from the rest because they are laid over the finished lighting
    // instead of being added to it.
    float glow[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    for (auto& lightPointer : shading.lights)
    {
        const SxLight& light = *lightPointer;
        if (light.lightType != 1)
            continue;
        const float weight = glowWeight (shading, light, x, y);
        for (int i = 0; i < 4; ++i)
            glow[i] += weight * light.preparedColor[i];
    }

    // The exposure is applied before the glow is laid on, so it does not scale the glow.
    for (auto& v : acc)
        v *= shading.brightnessNorm;

    if (glow[0] > 0.0f)
    {
        // Source-over with the glow on top. Glow alpha 0.5 over lit alpha 0.5 gives 0.75, and each
        // colour becomes (0.5 x glow + 0.25 x lit) / 0.75. The zero test guards that division.
        const float a = (1.0f - acc[0]) * glow[0] + acc[0];
        if (a != 0.0f)
            for (int i = 1; i < 4; ++i)
                acc[i] = (glow[0] * glow[i] + (a - glow[0]) * acc[i]) / a;
        acc[0] = a;
    }

    // Negative sums are raised to 0 before the conversion, which truncates instead of rounding.
    auto toByte = [] (float v) { return sxTruncateToByte (std::max (0.0f, v) * 255.0f); };
    const juce::uint32 lit = makeSxColour (toByte (acc[0] + own.a), toByte (acc[1]), toByte (acc[2]), toByte (acc[3]));
    // colour still holds the value passed in, so factor sets how far it moves from the unlit pixel
    // to the lit one.
    lerpPixel (reinterpret_cast<juce::uint8*> (&colour), lit, factor);
}

void illuminateBand (const SxShading& shading, const SxImageRgbaBytes* background, SxImageRgbaBytes& target,
                     const SxImageAlphaByte* mask, const SxHeightMap& heightMap, const SxMaterial& material,
                     float opacity, const SxRectF& band)
{
    if (! inputsFit (background, target, mask))
        return;
    SxRef<SxImageRgbaBytes> copy;
    // Any clone is made anew on each call, as the target stands at that moment; illuminate makes
    // one for all its bands instead.
    const auto* readable = readableBackground (background, target, material, copy);
    if (background != nullptr && readable == nullptr)
        return;
    illuminateBandUnchecked (shading, readable, target, mask, heightMap, material, opacity, band);
}

void illuminate (const SxShading& shading, const SxImageRgbaBytes* background, SxImageRgbaBytes& target,
                 const SxImageAlphaByte* mask, const SxHeightMap& heightMap, const SxMaterial& material,
                 float opacity, const SxRectF* rect)
{
    if (! inputsFit (background, target, mask))
        return;
    // Bands never read what another band writes: refraction from the target reads a copy.
    SxRef<SxImageRgbaBytes> copy;
    const auto* readable = readableBackground (background, target, material, copy);
    if (background != nullptr && readable == nullptr)
        return;

    const int w = target.width, h = target.height;
    if (rect != nullptr)
    {
        // Clipped in a local copy, as the caller's rectangle is const.
        auto band = *rect;
        band.clipTo (SxRectF::wholeImage (w, h));
        illuminateBandUnchecked (shading, readable, target, mask, heightMap, material, opacity, band);
        return;
    }

    // The right edge is w - 1 because band bounds are inclusive.
    auto toRect = [w] (const SxRowBand& b) { return SxRectF (0.0f, (float) b.top, (float) (w - 1), (float) b.bottom); };
    // The bands get readable, not background, so a worker's illuminateBand finds nothing left to
    // clone. They refer to locals of this function, copy among them, and must be done before it
    // returns.
    runRowBands (splitRowsForProcessors (h, getNumCpusCached()),
                 [&] (const SxRowBand& b)
                 { return std::make_unique<Illuminate3DThread> (shading, readable, target, mask, heightMap, material, opacity, toRect (b)); },
                 [&] (const SxRowBand& b)
                 { illuminateBandUnchecked (shading, readable, target, mask, heightMap, material, opacity, toRect (b)); });
}

//==============================================================================
void computeLightMaps (const SxShading& shading, SxHeightMap& diffuseMap, SxHeightMap& highlightMap,
                       const SxHeightMap& heightMap, const SxMaterial& material, int lightIndex, const SxRectF& rect)
{
    const int w = heightMap.width, h = heightMap.height;
    if (! heightMap.hasValues() || lightIndex < 0 || (size_t) lightIndex >= shading.lights.size())
        return;
    // Both maps must already have exactly the height map's size; they are not allocated or resized
    // here.
    if (diffuseMap.width != w || diffuseMap.height != h || highlightMap.width != w || highlightMap.height != h
        || ! diffuseMap.hasValues() || ! highlightMap.hasValues())
        return;
    auto box = rect;
    box.clipTo (SxRectF::wholeImage (w, h));
    const int x0 = sxTruncate (box.left), x1 = sxTruncate (box.right), y0 = sxTruncate (box.top), y1 = sxTruncate (box.bottom);

    const float* dir = shading.lights[(size_t) lightIndex]->direction;
    const ReliefRows relief (heightMap, material, w, h);
    std::vector<float> up ((size_t) w), here ((size_t) w), down ((size_t) w);
    const int first = std::max (x0 - 1, 0), last = std::min (x1 + 1, w - 1);
    for (int y = y0; y <= y1; ++y)
    {
        // The three rows are refilled for each line, at more cost than the rolling window of
        // illuminateBandUnchecked but with no state carried between rows.
        relief.fill (up.data(), std::max (y - 1, 0), first, last);
        relief.fill (here.data(), y, first, last);
        relief.fill (down.data(), std::min (y + 1, h - 1), first, last);
        float* diffuse = diffuseMap.getLine (y);
        float* highlight = highlightMap.getLine (y);
        for (int x = x0; x <= x1; ++x)
        {
            float n[3] = { here[(size_t) std::max (x - 1, 0)] - here[(size_t) std::min (x + 1, w - 1)], up[(size_t) x] - down[(size_t) x],
                           shading.normalZ * 0.5f };
            normalise3 (n);
            const float d = n[0] * dir[0] + n[1] * dir[1] + n[2] * dir[2];
            // Stored with its sign: a value of 0 or less tells applyLightMaps that the light does
            // not reach the pixel.
            diffuse[x] = d;
            // Where d is negative, a fractional sharpness makes this NaN. applyLightMaps uses the
            // highlight only where the diffuse value is above 0, and that order of tests has to
            // stay.
            highlight[x] = std::pow (d, material.sharpness) * material.highlightWeight * 2.0f * material.highlight;
        }
    }
}

void applyLightMaps (const SxShading& shading, SxImageRgbaBytes& image, const SxHeightMap& diffuseMap,
                     const SxHeightMap& highlightMap, int lightIndex, float opacity, const SxRectF& rect)
{
    const int w = image.width, h = image.height;
    if (! image.hasPixels() || lightIndex < 0 || (size_t) lightIndex >= shading.lights.size())
        return;
    // Larger maps are accepted here; the image then uses their top left part.
    if (diffuseMap.width < w || diffuseMap.height < h || highlightMap.width < w || highlightMap.height < h
        || ! diffuseMap.hasValues() || ! highlightMap.hasValues())
        return;
    auto box = rect;
    box.clipTo (SxRectF::wholeImage (w, h));
    const int x0 = sxTruncate (box.left), x1 = sxTruncate (box.right), y0 = sxTruncate (box.top), y1 = sxTruncate (box.bottom);

    // The maps hold no light colour, so lightIndex has to be the one given to computeLightMaps.
    const float* p = shading.lights[(size_t) lightIndex]->preparedColor;
    const float* ambient = shading.ambientFactors;
    for (int y = y0; y <= y1; ++y)
    {
        auto* row = image.getLine (y);
        const float* diffuse = diffuseMap.getLine (y);
        const float* highlight = highlightMap.getLine (y);
        for (int x = x0; x <= x1; ++x)
        {
            auto* px = row + 4 * x;
            // Byte 0 is taken as alpha, followed by red, green and blue, to match the order of the
            // ambient factors and the prepared colour.
            const float channels[4] = { px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, px[3] / 255.0f };
            float acc[4];
            for (int i = 0; i < 4; ++i)
                acc[i] = channels[i] * ambient[i];
            const float d = diffuse[x], s = highlight[x];
            // Pixels the light does not reach keep the ambient part alone.
            if (d > 0.0f)
            {
                for (int i = 0; i < 4; ++i)
                    acc[i] += p[i] * channels[i] * d;
                if (s > 0.0f)
                    for (int i = 0; i < 4; ++i)
                        acc[i] += p[i] * s;
            }
            // The exposure is multiplied in at the conversion, so the stored maps do not depend on
            // it.
            auto toByte = [&] (float v) { return sxTruncateToByte (std::max (0.0f, v * shading.brightnessNorm) * 255.0f); };
            lerpPixel (px, makeSxColour (toByte (acc[0]), toByte (acc[1]), toByte (acc[2]), toByte (acc[3])), opacity);
        }
    }
}

//==============================================================================
Illuminate3DThread::Illuminate3DThread (const SxShading& s, const SxImageRgbaBytes* bg, SxImageRgbaBytes& t,
                                        const SxImageAlphaByte* m, const SxHeightMap& map, const SxMaterial& mat,
                                        float o, const SxRectF& b)
    : SxBandWorker ("Illuminate3DThread"), shading (s), background (bg), target (t), mask (m), heightMap (map),
      material (mat), opacity (o), band (b)
{
}

// Waits without limit for runBand to end, since the thread still reads this object's members until
// then.
Illuminate3DThread::~Illuminate3DThread() { stopThread (-1); }

void Illuminate3DThread::runBand()
{
    // Goes through the checked entry, which repeats the size checks for each band.
    illuminateBand (shading, background, target, mask, heightMap, material, opacity, band);
}
