#include "imaging/SxAlphaWeighting.h"

#include "imaging/SxAliasedSource.h"
#include "imaging/SxBlurs.h"
#include "imaging/SxParallel.h"
#include "imaging/SxUnsharpCombine.h"

#include <algorithm>
#include <atomic>

namespace
{
constexpr int rowsPerBand = 32; // below this a thread costs more than it saves
// sharpenImage blurs over a box of its radius times this.
constexpr double sharpenBoxScale = 1.75;

bool sameSize (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) noexcept
{
    return a.pixels != nullptr && b.pixels != nullptr && a.width == b.width && a.height == b.height;
}

/** Each band of rows of the image, on the processors; rows depend on their own pixels alone. */
template <class RowWork>
void forEachRow (const SxImageRgbaBytes& image, RowWork&& work)
{
    sxParallelRows (image.height, rowsPerBand, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
            work (y);
    });
}

/** A pixel's weight: its alpha, up to fullWeightAlpha, from where it counts in full.
    Weighted colour is held in bytes, so a weight w keeps colour to steps of 255 / w
    once divided back; a pixel that shows (alpha 32 and up) keeps its colour to
    within a level or two that way, while a transparent pixel still weighs nothing
    and a nearly transparent one little. */
constexpr int fullWeightAlpha = 32;

constexpr juce::uint8 weightOf (int alpha) noexcept
{
    return (juce::uint8) std::min (255, alpha * 255 / fullWeightAlpha);
}

/** Each colour byte scaled by its pixel's weight, rounded, and the weight in the
    alpha byte; out may be in. */
void premultiplyRow (juce::uint8* out, const juce::uint8* in, int count) noexcept
{
    for (int x = 0; x < count; ++x, in += 4, out += 4)
    {
        const int w = weightOf (in[0]);
        out[0] = (juce::uint8) w;
        for (int c = 1; c < 4; ++c)
            out[c] = (juce::uint8) ((in[c] * w + 127) / 255);
    }
}

/** A weighted row (a blur of premultiplyRow's rows) back to straight colour: each
    colour c * 255 / weight, rounded and kept to 255, the picture's own colour where
    the weight is 0 (no covered pixel reached it), and the picture's alpha. */
void unpremultiplyRow (juce::uint8* row, const juce::uint8* picture, int count) noexcept
{
    for (int x = 0; x < count; ++x, row += 4, picture += 4)
    {
        const int weight = row[0];
        if (weight == 0)
        {
            for (int c = 1; c < 4; ++c)
                row[c] = picture[c];
        }
        else
        {
            for (int c = 1; c < 4; ++c)
                row[c] = (juce::uint8) std::min (255, (row[c] * 255 + weight / 2) / weight);
        }
        row[0] = picture[0];
    }
}

/** The weighted forms' first step: the source's colour weighted by alpha into the
    target, and the picture to read the straight colour and alpha from afterwards (a
    copy held by copy when source and target are one image). Null, with the target
    untouched, unless both have one size and that copy could be made. */
const SxImageRgbaBytes* weightedIntoTarget (const SxImageRgbaBytes& source, SxImageRgbaBytes& target,
                                            SxRef<SxImageRgbaBytes>& copy) noexcept
{
    if (! sameSize (source, target))
        return nullptr;
    const auto* original = readableSource (source, target, copy);
    if (original != nullptr)
        forEachRow (target, [&] (int y) { premultiplyRow (target.getLine (y), original->getLine (y), target.width); });
    return original;
}
} // namespace

bool isOpaque (const SxImageRgbaBytes& image) noexcept
{
    if (image.pixels == nullptr)
        return true;
    std::atomic<bool> opaque { true };
    forEachRow (image, [&] (int y)
    {
        if (! opaque.load (std::memory_order_relaxed))
            return;
        const auto* row = image.getLine (y);
        // Every alpha ANDed together is 255 only when each one is.
        juce::uint8 all = 255;
        for (int x = 0; x < image.width; ++x)
            all &= row[4 * x];
        if (all != 255)
            opaque.store (false, std::memory_order_relaxed);
    });
    return opaque.load();
}

void blurRgbaWeighted (const SxImageRgbaBytes& source, SxImageRgbaBytes& target, float radius, SxImageRgbaBytes& scratch) noexcept
{
    SxRef<SxImageRgbaBytes> copy;
    const auto* original = weightedIntoTarget (source, target, copy);
    if (original == nullptr)
        return;
    blurRgba (target, target, radius, scratch);
    forEachRow (target, [&] (int y) { unpremultiplyRow (target.getLine (y), original->getLine (y), target.width); });
}

void sharpenImageWeighted (SxImageRgbaBytes& target, const SxImageRgbaBytes& source, double radius, double amount) noexcept
{
    SxRef<SxImageRgbaBytes> copy;
    const auto* original = weightedIntoTarget (source, target, copy);
    if (original == nullptr)
        return;
    boxBlurRgba (target, target, (float) (radius * sharpenBoxScale));
    const auto rowBytes = (size_t) target.width * 4;
    forEachRow (target, [&] (int y)
    {
        // The weighted blur carries the original's alpha, so alpha comes out unchanged.
        unpremultiplyRow (target.getLine (y), original->getLine (y), target.width);
        combineUnsharp (original->getLine (y), target.getLine (y), rowBytes, amount);
    });
}

void blurRgbaKeepingColour (bool opaque, const SxImageRgbaBytes& source, SxImageRgbaBytes& target, float radius,
                            SxImageRgbaBytes& scratch) noexcept
{
    if (opaque)
        blurRgba (source, target, radius, scratch);
    else
        blurRgbaWeighted (source, target, radius, scratch);
}

void sharpenImageKeepingColour (bool opaque, SxImageRgbaBytes& target, const SxImageRgbaBytes& source, double radius,
                                double amount) noexcept
{
    if (opaque)
        sharpenImage (target, source, radius, amount);
    else
        sharpenImageWeighted (target, source, radius, amount);
}

void takeAlphaFrom (SxImageRgbaBytes& image, const SxImageRgbaBytes& source) noexcept
{
    if (! sameSize (image, source))
        return;
    forEachRow (image, [&] (int y)
    {
        auto* row = image.getLine (y);
        const auto* from = source.getLine (y);
        for (int x = 0; x < image.width; ++x)
            row[4 * x] = from[4 * x];
    });
}

void makeOpaque (SxImageRgbaBytes& image) noexcept
{
    if (image.pixels == nullptr)
        return;
    forEachRow (image, [&] (int y)
    {
        auto* row = image.getLine (y);
        for (int x = 0; x < image.width; ++x)
            row[4 * x] = 255;
    });
}
