#pragma once

#include "core/PlatformQueries.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelHelpers.h"
#include "imaging/SxHeightMap.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace relieftest
{
/** Injects the processor count for the object's lifetime. */
struct ScopedCpuCount
{
    explicit ScopedCpuCount (int n) { setCpuCountSourceForTesting ([n] { return n; }); }
    ~ScopedCpuCount() { setCpuCountSourceForTesting (nullptr); }
};

/** A picture with edges, a gradient and noise, alpha varying too. */
inline SxImageRgbaBytes makePicture (int w, int h, juce::uint32 seed = 1)
{
    SxImageRgbaBytes image (w, h);
    juce::uint32 state = seed * 2654435761u + 12345u;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            state = state * 1664525u + 1013904223u;
            const int noise = (int) (state >> 27);
            const bool inside = (x / 7 + y / 5) % 2 == 0;
            const auto r = (juce::uint8) std::min (255, (inside ? 180 : 40) + noise * 2);
            const auto g = (juce::uint8) ((x * 255) / std::max (1, w - 1));
            const auto b = (juce::uint8) ((y * 37 + noise * 3) & 255);
            const auto a = (juce::uint8) (x % 9 == 0 ? 128 : 255);
            image.setPixel (makeSxColour (a, r, g, b), x, y);
        }
    return image;
}

/** Smooth hills plus a raised square: a relief with slopes and steps. */
inline void fillHills (SxHeightMap& map)
{
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x)
        {
            float v = 0.5f + 0.25f * std::sin ((float) x * 0.31f) * std::cos ((float) y * 0.23f);
            if (x > map.width / 3 && x < map.width * 2 / 3 && y > map.height / 3 && y < map.height * 2 / 3)
                v += 0.4f;
            map.getLine (y)[x] = v;
        }
}

inline void fillMaskPattern (SxImageAlphaByte& mask)
{
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            mask.getLine (y)[x] = (juce::uint8) ((x * 13 + y * 29) % 7 == 0 ? 0 : (x * 31 + y * 17) & 255);
}

inline bool samePixels (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    return a.width == b.width && a.height == b.height
           && std::memcmp (a.pixels, b.pixels, (size_t) a.width * (size_t) a.height * 4) == 0;
}

inline bool samePixels (const SxImageAlphaByte& a, const SxImageAlphaByte& b)
{
    return a.width == b.width && a.height == b.height
           && std::memcmp (a.pixels, b.pixels, (size_t) a.width * (size_t) a.height) == 0;
}

/** The heights that every threaded operation is checked on: short images whose
    bands are empty or one row, and two that split unevenly. */
constexpr int bandHeights[] = { 1, 2, 3, 4, 5, 6, 7, 100, 101 };

/** Runs render (image) once per processor count 1, 2 and 4 on copies of the
    picture and tells whether all three gave the same bytes. */
inline bool sameForProcessorCounts (const SxImageRgbaBytes& picture, const std::function<void (SxImageRgbaBytes&)>& render)
{
    SxImageRgbaBytes reference (picture);
    {
        ScopedCpuCount one (1);
        render (reference);
    }
    for (int n : { 2, 4 })
    {
        SxImageRgbaBytes other (picture);
        ScopedCpuCount cpus (n);
        render (other);
        if (! samePixels (reference, other))
            return false;
    }
    return true;
}
} // namespace relieftest
