#pragma once

#include "core/PlatformQueries.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelHelpers.h"
#include "imaging/SxPointList.h"
#include "imaging/SxVectorPaths.h"

#include <initializer_list>
#include <vector>

namespace imagingtest
{
/** A 64-bit FNV-1a checksum of the mask's values, row by row: a short record of
    a mask's exact bytes for tests that pin them. */
inline juce::uint64 checksumOf (const SxImageAlphaByte& mask)
{
    juce::uint64 h = 1469598103934665603ull;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            h = (h ^ mask.getLine (y)[x]) * 1099511628211ull;
    return h;
}

/** A brush path through the given points. */
inline SxPointList listOf (std::initializer_list<SxPoint> points)
{
    SxPointList list;
    for (auto p : points)
        list.add (p);
    return list;
}

/** A w x h image whose pixels are given row by row. */
inline SxRef<SxImageRgbaBytes> imageOf (int w, int h, std::initializer_list<juce::uint32> words)
{
    auto image = makeSxRef<SxImageRgbaBytes> (w, h);
    int i = 0;
    for (auto word : words)
    {
        image->setPixel (word, i % w, i / w);
        ++i;
    }
    return image;
}

/** Every pixel (x, y) is a distinct, deterministic, non-uniform colour. */
inline SxRef<SxImageRgbaBytes> noiseImage (int w, int h, juce::uint32 seed = 1)
{
    auto image = makeSxRef<SxImageRgbaBytes> (w, h);
    juce::uint32 state = seed * 2654435761u + 12345u;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            state = state * 1664525u + 1013904223u;
            image->setPixel (state ^ (state >> 13), x, y);
        }
    return image;
}

inline SxRef<SxImageAlphaByte> noiseMask (int w, int h, juce::uint32 seed = 7)
{
    auto mask = makeSxRef<SxImageAlphaByte> (w, h);
    juce::uint32 state = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            state = state * 1664525u + 1013904223u;
            mask->getLine (y)[x] = (juce::uint8) (state >> 24);
        }
    return mask;
}

inline SxRef<SxImageRgbaBytes> uniformImage (int w, int h, juce::uint32 colour)
{
    auto image = makeSxRef<SxImageRgbaBytes> (w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->setPixel (colour, x, y);
    return image;
}

inline std::vector<juce::uint32> wordsOf (const SxImageRgbaBytes& image)
{
    return { image.pixels, image.pixels + (size_t) image.width * (size_t) image.height };
}

inline std::vector<juce::uint8> bytesOf (const SxImageAlphaByte& image)
{
    return { image.pixels, image.pixels + (size_t) image.width * (size_t) image.height };
}

/** The colour image's bytes in memory order, four a pixel. */
inline std::vector<juce::uint8> bytesOf (const SxImageRgbaBytes& image)
{
    return { image.getLine (0), image.getLine (0) + (size_t) image.width * (size_t) image.height * 4 };
}

/** Pretends the machine has the given number of processors while it lives. */
struct ScopedCpuCount
{
    explicit ScopedCpuCount (int count) { setCpuCountSourceForTesting ([count] { return count; }); }
    ~ScopedCpuCount() { setCpuCountSourceForTesting (nullptr); }
};

/** Caps the vector loops at the given width while it lives. */
struct ScopedVectorWidth
{
    explicit ScopedVectorWidth (SxVectorWidth limit) { setVectorWidthLimitForTesting (limit); }
    ~ScopedVectorWidth() { resetVectorWidthLimitForTesting(); }
};

/** Null, the empty box and the all-zero rectangle: the three ways to say "the whole image". */
inline std::vector<const SxRectF*> wholeImageRegions()
{
    static const SxRectF emptyBox = SxRectF::emptyBox();
    static const SxRectF allZero (0.0f, 0.0f, 0.0f, 0.0f);
    return { nullptr, &emptyBox, &allZero };
}
} // namespace imagingtest
