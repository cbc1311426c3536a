/*
 * Builds blurs of fractional radius by blurring at the whole radii on either side and mixing the
 * two by the fraction. smoothBlur checks the sizes and cuts the radius, blendTwoRadii runs the
 * blurs and the mix, and the public functions pass both in as lambdas. blurAlphaSmooth goes
 * through blurAlpha, which itself mixes only below radius 3.
 */
#include "imaging/SxFractionalBlurs.h"

#include "imaging/SxAliasedSource.h"
#include "imaging/SxBlurs.h"
#include "imaging/SxCompositing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
template <typename Image>
bool sameSize (const Image& a, const Image& b) noexcept
{
    return a.width == b.width && a.height == b.height && a.hasPixels() && b.hasPixels();
}

template <typename Image>
void copyInto (const Image& source, Image& destination, size_t bytesPerPixel) noexcept
{
    // An image is not copied onto itself, as memcpy must not be given overlapping blocks. The
    // single copy relies on rows lying without gaps.
    if (&source != &destination)
        std::memcpy (destination.getLine (0), source.getLine (0), (size_t) source.width * (size_t) source.height * bytesPerPixel);
}

/** NaN and radii not above 0 give 0 (copy); huge ones stop at a window wider than the image. */
template <typename Image>
float usableRadius (float radius, const Image& image) noexcept
{
    // Negated because a NaN fails every ordered comparison: radius <= 0 would let it through.
    if (! (radius > 0.0f))
        return 0.0f;
    return std::min (radius, 2.0f * (float) std::max (image.width, image.height) + 2.0f);
}

/** Shared shape of the smooth blurs: blur (trunc r) moved toward blur (ceil r) by the fraction. */
template <typename Image, typename Blur, typename Mix>
void blendTwoRadii (const Image& source, Image& destination, float radius, size_t bytesPerPixel, Blur&& blur, Mix&& mix) noexcept
{
    const float upper = std::ceil (radius);
    if (upper == radius)
    {
        blur (source, destination, radius);
        return;
    }
    // The wider blur needs its own image and runs before the destination is written, since the
    // destination may be the source. If it cannot be allocated, the destination stays untouched.
    Image wider (source.width, source.height);
    if (! wider.hasPixels())
        return;
    blur (source, wider, upper);
    const float lower = std::trunc (radius);
    if (lower > 0.0f)
        blur (source, destination, lower);
    else
        copyInto (source, destination, bytesPerPixel);
    // For radius 2.25, upper is 3 and the weight is 1 - 0.75 = 0.25, a quarter of the way from
    // blur 2 to blur 3.
    mix (destination, wider, 1.0f - (upper - radius));
}
/** The smooth blurs: checks, the copy of unusable radii, then the two radii mixed. */
template <typename Image, typename Blur, typename Mix>
void smoothBlur (const Image& source, Image& destination, float radius, size_t bytesPerPixel, Blur&& blur, Mix&& mix) noexcept
{
    if (! sameSize (source, destination))
        return;
    radius = usableRadius (radius, source);
    if (radius <= 0.0f)
        copyInto (source, destination, bytesPerPixel);
    else
        blendTwoRadii (source, destination, radius, bytesPerPixel, blur, mix);
}
} // namespace

void blendTowards (SxImageAlphaByte& image, const SxImageAlphaByte& other, float amount) noexcept
{
    if (! sameSize (image, other))
        return;
    // Only NaN differs from itself, and it becomes 0. Amount 0.25 gives d = 64, so 100 moving
    // toward 200 is (19200 + 12800 + 127) >> 8 = 125; d = 256 gives exactly the other value.
    const int d = (int) (std::clamp (amount == amount ? amount : 0.0f, 0.0f, 1.0f) * 256.0f);
    const size_t count = (size_t) image.width * (size_t) image.height;
    auto* v = image.getLine (0);
    const auto* o = other.getLine (0);
    for (size_t i = 0; i < count; ++i)
        v[i] = (juce::uint8) (((256 - d) * v[i] + d * o[i] + 127) >> 8);
}

void blurAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius, const SxRectF*) noexcept
{
    if (! sameSize (source, destination))
        return;
    radius = usableRadius (radius, source);
    if (radius <= 0.0f)
    {
        copyInto (source, destination, 1);
        return;
    }
    constexpr float twoPassRadius = 3.0f; // from here two half-radius passes look closer to a Gaussian
    if (radius >= twoPassRadius)
    {
        // Only the first pass reads the source; the second blurs that result in place.
        boxBlurAlpha (source, destination, radius / 2.0f);
        boxBlurAlpha (destination, destination, radius / 2.0f);
        return;
    }
    blendTwoRadii (source, destination, radius, 1,
                   [] (const SxImageAlphaByte& s, SxImageAlphaByte& d, float r) { boxBlurAlpha (s, d, r); },
                   [] (SxImageAlphaByte& d, const SxImageAlphaByte& wider, float f) { blendTowards (d, wider, f); });
}

void blurAlphaSmooth (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius) noexcept
{
    // Radius 3.5 mixes equally blurAlpha at 3 (two passes of 1.5) and at 4 (two passes of 2).
    smoothBlur (source, destination, radius, 1,
                [] (const SxImageAlphaByte& s, SxImageAlphaByte& d, float r) { blurAlpha (s, d, r); },
                [] (SxImageAlphaByte& d, const SxImageAlphaByte& wider, float f) { blendTowards (d, wider, f); });
}

void blurRgbaSmooth (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius) noexcept
{
    smoothBlur (source, destination, radius, 4,
                [] (const SxImageRgbaBytes& s, SxImageRgbaBytes& d, float r) { blurRgba (s, d, r); },
                [] (SxImageRgbaBytes& d, const SxImageRgbaBytes& wider, float f) { mixWith (d, wider, f); });
}
