#include "filters/tone/SxToneAdjustments.h"

#include "imaging/SxFractionalBlurs.h"
#include "filters/tone/SxBrightnessContrastTables.h"
#include "imaging/SxAliasedSource.h"
#include "imaging/SxBlurs.h"
#include "imaging/SxColourSpaces.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxPixelArea.h"
#include "core/SxNumeric.h"

#include <algorithm>
#include <cmath>

namespace
{
template <typename A, typename B>
SxPixelArea sharedArea (const A& a, const B& b, const SxRectF* region) noexcept
{
    if (! a.hasPixels() || ! b.hasPixels())
        return {};
    return SxPixelArea::ofRegion (region, std::min (a.width, b.width), std::min (a.height, b.height));
}

float finiteOr (float v, float fallback) noexcept { return std::isfinite (v) ? v : fallback; }

/** The radius of the fractional blur and its ceiling, kept to what the image can use. */
struct UnsharpRadii
{
    float radius, ceiling, fraction;
};

template <typename Image>
UnsharpRadii unsharpRadii (float radius, const Image& image) noexcept
{
    const float limit = 2.0f * (float) std::max (image.width, image.height) + 2.0f;
    const float r = radius > 0.0f ? std::min (radius, limit) : 0.0f;
    const float c = std::max (std::ceil (r), 1.0f);
    return { r, c, 1.0f - (c - r) };
}

inline juce::uint8 sharpened (int s, int d, float amount) noexcept
{
    return sxTruncateToByte ((float) (s - d) * amount + (float) s);
}
} // namespace

void fromWeightedChannels (SxImageAlphaByte& destination, const SxImageRgbaBytes& source, float redWeight, float greenWeight,
                           float blueWeight, const SxRectF* region) noexcept
{
    const auto area = sharedArea (destination, source, region);
    for (int y = area.top; y <= area.bottom; ++y)
    {
        const auto* in = source.getLine (y);
        auto* out = destination.getLine (y);
        for (int x = area.left; x <= area.right; ++x)
            out[x] = sxTruncateToByte ((float) in[4 * x + 1] * redWeight + (float) in[4 * x + 2] * greenWeight
                                       + (float) in[4 * x + 3] * blueWeight);
    }
}

void brightnessContrastInto (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float brightness, float contrast,
                             const SxRectF* region) noexcept
{
    const float a = clampBrightness (brightness);
    const auto curve = makeContrastCurve (contrast);
    juce::uint8 bright[256];
    buildOffsetBrightnessTable (bright, a);

    juce::uint8 table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = curve (a != 0.0f ? bright[v] : (juce::uint8) v);

    const auto area = sharedArea (destination, source, region);
    for (int y = area.top; y <= area.bottom; ++y)
    {
        const auto* in = source.getLine (y);
        auto* out = destination.getLine (y);
        for (int x = area.left; x <= area.right; ++x)
        {
            out[4 * x] = in[4 * x];
            out[4 * x + 1] = table[in[4 * x + 1]];
            out[4 * x + 2] = table[in[4 * x + 2]];
            out[4 * x + 3] = table[in[4 * x + 3]];
        }
    }
}

void applyContrastCurve (SxImageAlphaByte& destination, const SxImageAlphaByte& source, float brightness, float contrast) noexcept
{
    const float a = clampBrightness (brightness);
    const auto curve = makeContrastCurve (contrast);
    juce::uint8 bright[256];
    buildScalingBrightnessTable (bright, a);

    juce::uint8 table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = curve (a != 0.0f ? bright[v] : (juce::uint8) v);

    const auto area = sharedArea (destination, source, nullptr);
    for (int y = area.top; y <= area.bottom; ++y)
    {
        const auto* in = source.getLine (y);
        auto* out = destination.getLine (y);
        for (int x = area.left; x <= area.right; ++x)
            out[x] = table[in[x]];
    }
}

void unsharpMaskRgba (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float amount, float radius) noexcept
{
    if (source.width != destination.width || source.height != destination.height || ! source.hasPixels() || ! destination.hasPixels())
        return;
    SxRef<SxImageRgbaBytes> copy;
    const auto* sharp = readableSource (source, destination, copy);
    if (sharp == nullptr)
        return;

    const auto radii = unsharpRadii (radius, source);
    SxImageRgbaBytes wider (source.width, source.height);
    if (! wider.hasPixels())
        return;
    boxBlurRgba (*sharp, wider, radii.ceiling);
    boxBlurRgba (*sharp, destination, radii.radius);
    mixWith (destination, wider, radii.fraction);

    amount = finiteOr (amount, 0.0f);
    for (int y = 0; y < destination.height; ++y)
    {
        const auto* s = sharp->getLine (y);
        auto* d = destination.getLine (y);
        for (int x = 0; x < destination.width * 4; x += 4)
        {
            d[x] = s[x];
            for (int c = 1; c < 4; ++c)
                d[x + c] = sharpened (s[x + c], d[x + c], amount);
        }
    }
}

void unsharpMask (SxImageAlphaByte& destination, const SxImageAlphaByte& source, float amount, float radius) noexcept
{
    if (source.width != destination.width || source.height != destination.height || ! source.hasPixels() || ! destination.hasPixels())
        return;
    SxRef<SxImageAlphaByte> copy;
    const auto* sharp = readableSource (source, destination, copy);
    if (sharp == nullptr)
        return;

    const auto radii = unsharpRadii (radius, source);
    SxImageAlphaByte wider (source.width, source.height);
    if (! wider.hasPixels())
        return;
    boxBlurAlpha (*sharp, wider, radii.ceiling);
    boxBlurAlpha (*sharp, destination, radii.radius);
    blendTowards (destination, wider, radii.fraction);

    amount = finiteOr (amount, 0.0f);
    const size_t count = (size_t) destination.width * (size_t) destination.height;
    const auto* s = sharp->getLine (0);
    auto* d = destination.getLine (0);
    for (size_t i = 0; i < count; ++i)
        d[i] = sharpened (s[i], d[i], amount);
}

void shiftHue (SxImageRgbaBytes& image, float amount) noexcept
{
    shiftHueInto (image, image, finiteOr (amount, 0.0f));
}

namespace
{
void buildGammaTable (juce::uint8 (&table)[256], float exponent) noexcept
{
    const float x = finiteOr (exponent, 1.0f);
    for (int v = 0; v < 256; ++v)
        table[v] = sxTruncateToByte (std::pow ((float) v / 255.0f, x) * 255.0f);
}
} // namespace

void gamma (SxImageRgbaBytes& image, float exponent) noexcept
{
    if (! image.hasPixels())
        return;
    juce::uint8 table[256];
    buildGammaTable (table, exponent);
    const size_t count = (size_t) image.width * (size_t) image.height * 4;
    auto* p = image.getLine (0);
    for (size_t i = 0; i < count; i += 4)
    {
        p[i + 1] = table[p[i + 1]];
        p[i + 2] = table[p[i + 2]];
        p[i + 3] = table[p[i + 3]];
    }
}

void gamma (SxImageAlphaByte& image, float exponent) noexcept
{
    if (! image.hasPixels())
        return;
    juce::uint8 table[256];
    buildGammaTable (table, exponent);
    const size_t count = (size_t) image.width * (size_t) image.height;
    auto* p = image.getLine (0);
    for (size_t i = 0; i < count; ++i)
        p[i] = table[p[i]];
}
