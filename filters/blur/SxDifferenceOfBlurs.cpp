// Difference of two Gaussian blurs of a mask.
#include "filters/blur/SxDifferenceOfBlurs.h"

#include "core/SxNumeric.h"
#include "filters/blur/SxBlurVariants.h"
#include "filters/blur/SxGaussianAlphaVector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
/** n[x] = max (0, n[x] - w[x]) over a row; returns the row's largest result. */
juce::uint8 subtractClipped (juce::uint8* n, const juce::uint8* w, int count) noexcept
{
    int x = 0;
    juce::uint8 largest = 0;
#if defined(__SSE2__)
    auto top = _mm_setzero_si128();
    for (; x + 16 <= count; x += 16)
    {
        auto* at = reinterpret_cast<__m128i*> (n + x);
        const auto d = _mm_subs_epu8 (_mm_loadu_si128 (at), _mm_loadu_si128 (reinterpret_cast<const __m128i*> (w + x)));
        _mm_storeu_si128 (at, d);
        top = _mm_max_epu8 (top, d);
    }
    alignas (16) juce::uint8 lanes[16];
    _mm_store_si128 (reinterpret_cast<__m128i*> (lanes), top);
    largest = *std::max_element (lanes, lanes + 16);
#endif
    for (; x < count; ++x)
    {
        n[x] = (juce::uint8) std::max (0, n[x] - w[x]);
        largest = std::max (largest, n[x]);
    }
    return largest;
}
} // namespace

void differenceOfBlursAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius) noexcept
{
    if (source.pixels == nullptr || destination.pixels == nullptr || source.width != destination.width
        || source.height != destination.height)
        return;

    constexpr int smallest = 1, largest = 20, wider = 2;
    const int w = source.width, h = source.height;
    const int narrowRadius = juce::jlimit (smallest, largest, sxTruncate (radius));
    const int wideRadius = juce::jlimit (smallest, largest, sxTruncate (radius + (float) wider));
    int largestDifference = 0;
    // The wide blur is made first, so the source is intact when it is also the destination.
    SxImageAlphaByte wide (w, h);
    if (wide.pixels == nullptr)
        return;
    if (! gaussianBlurAlphaVector (source, wide, gaussianAlphaTaps (wideRadius, w, h)))
    {
        wide.copyFrom (source);
        gaussianBlurAlpha (wide, wideRadius);
    }
    // Each narrow row is taken from the wide one as soon as it is made, while it is in the cache.
    const auto subtractRow = [&] (int y)
    { largestDifference = std::max (largestDifference, (int) subtractClipped (destination.getLine (y), wide.getLine (y), w)); };
    if (! gaussianBlurAlphaVector (source, destination, gaussianAlphaTaps (narrowRadius, w, h), subtractRow))
    {
        if (&source != &destination)
            for (int y = 0; y < h; ++y)
                std::memcpy (destination.getLine (y), source.getLine (y), (size_t) w);
        gaussianBlurAlpha (destination, narrowRadius);
        for (int y = 0; y < h; ++y)
            subtractRow (y);
    }

    if (largestDifference == 0)
        return;
    const double stretch = (double) (255.0f / (float) largestDifference);
    juce::uint8 stretched[256];
    for (int v = 0; v < 256; ++v)
        stretched[v] = (juce::uint8) (int) (v * stretch);
    for (int y = 0; y < source.height; ++y)
    {
        auto* out = destination.getLine (y);
        for (int x = 0; x < source.width; ++x)
            out[x] = stretched[out[x]];
    }
}
