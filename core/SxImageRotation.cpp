#include "core/SxImageAlphaByte.h"
#include "core/SxImageMemory.h"
#include "core/SxImageRgbaBytes.h"

#include <algorithm>
#include <utility>

namespace
{
enum class Turn
{
    clockwise,
    counterClockwise,
    halfTurn
};

// Quarter turns walk the destination in square tiles so that both the rows
// read and the rows written stay in cache; a plain row-by-column walk of a
// photograph misses the cache on every pixel.
constexpr int turnTileSize = 64;

/** Writes the turned copy of a w x h plane into dst (h x w for quarter turns). */
template <typename PixelType>
void turnPixels (const PixelType* src, int w, int h, PixelType* dst, Turn turn) noexcept
{
    const auto stride = (size_t) w;

    if (turn == Turn::halfTurn)
    {
        for (int y = 0; y < h; ++y)
        {
            const auto* in = src + (size_t) y * stride;
            auto* out = dst + (size_t) (h - 1 - y) * stride + (size_t) (w - 1);
            for (int x = 0; x < w; ++x)
                *(out - x) = in[x];
        }
        return;
    }

    // Destination is h wide and w high. Clockwise: (x, y) -> (h - 1 - y, x), so
    // destination (u, v) reads source (v, h - 1 - u). Counter-clockwise: (x, y) ->
    // (y, w - 1 - x), so destination (u, v) reads source (w - 1 - v, u).
    const auto dstStride = (size_t) h;
    for (int v0 = 0; v0 < w; v0 += turnTileSize)
    {
        const int v1 = std::min (w, v0 + turnTileSize);
        for (int u0 = 0; u0 < h; u0 += turnTileSize)
        {
            const int u1 = std::min (h, u0 + turnTileSize);
            for (int v = v0; v < v1; ++v)
            {
                auto* out = dst + (size_t) v * dstStride;
                if (turn == Turn::clockwise)
                {
                    for (int u = u0; u < u1; ++u)
                        out[u] = src[(size_t) (h - 1 - u) * stride + (size_t) v];
                }
                else
                {
                    const auto column = (size_t) (w - 1 - v);
                    for (int u = u0; u < u1; ++u)
                        out[u] = src[(size_t) u * stride + column];
                }
            }
        }
    }
}

SxRef<SxImageRgbaBytes> turnedCopy (const SxImageRgbaBytes& image, Turn turn)
{
    const bool quarter = turn != Turn::halfTurn;
    auto result = makeSxRef<SxImageRgbaBytes> (quarter ? image.height : image.width,
                                               quarter ? image.width : image.height);
    if (image.pixels != nullptr && result->pixels != nullptr)
        turnPixels (image.pixels, image.width, image.height, result->pixels, turn);
    return result;
}
} // namespace

SxRef<SxImageRgbaBytes> SxImageRgbaBytes::rotated90Clockwise() const        { return turnedCopy (*this, Turn::clockwise); }
SxRef<SxImageRgbaBytes> SxImageRgbaBytes::rotated90CounterClockwise() const { return turnedCopy (*this, Turn::counterClockwise); }
SxRef<SxImageRgbaBytes> SxImageRgbaBytes::rotated180() const                { return turnedCopy (*this, Turn::halfTurn); }

void SxImageRgbaBytes::flip (bool horizontal) noexcept
{
    if (pixels == nullptr)
        return;

    if (horizontal)
    {
        for (int y = 0; y < height; ++y)
            std::reverse (getLineWords (y), getLineWords (y) + width);
        return;
    }

    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges (getLineWords (top), getLineWords (top) + width, getLineWords (bottom));
}

//==============================================================================
namespace
{
void turnInPlace (SxImageAlphaByte& image, Turn turn) noexcept
{
    if (image.pixels == nullptr)
        return;

    auto* turned = static_cast<juce::uint8*> (sximage::allocateUninitialised (sximage::checkedByteCount (image.width, image.height, 1)));
    if (turned == nullptr)
        return;

    turnPixels (image.pixels, image.width, image.height, turned, turn);
    sximage::freePixels (std::exchange (image.pixels, turned));
    if (turn != Turn::halfTurn)
        std::swap (image.width, image.height);
}
} // namespace

void SxImageAlphaByte::rotate90Clockwise() noexcept        { turnInPlace (*this, Turn::clockwise); }
void SxImageAlphaByte::rotate90CounterClockwise() noexcept { turnInPlace (*this, Turn::counterClockwise); }
void SxImageAlphaByte::rotate180() noexcept                { turnInPlace (*this, Turn::halfTurn); }
