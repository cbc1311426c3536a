#include "filters/tone/SxPixelScatter.h"

#include "imaging/SxRandom.h"

#include <cmath>

namespace
{
/** Walks the pixels in order, drawing three numbers per pixel; the target is tested
    in float so that any amount, however large, only drops the copy. */
template <typename Copy>
void scatter (int width, int height, float amount, int seed, float turn, Copy&& copy) noexcept
{
    if (! (std::abs (amount) < INFINITY))
        amount = 0.0f;
    constexpr float pi = 3.14159265358979f;
    seedSharedRandom (seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const float r1 = sharedRandomFloat(), r2 = sharedRandomFloat(), r3 = sharedRandomFloat();
            const float angle = r1 * turn - pi;
            const float tx = (float) x + std::floor (std::sin (angle) * (2.0f * r2 * amount - amount));
            const float ty = (float) y + std::floor (std::cos (angle) * (2.0f * r3 * amount - amount));
            if (tx >= 0.0f && ty >= 0.0f && tx < (float) width && ty < (float) height)
                copy (x, y, (int) tx, (int) ty);
        }
}
} // namespace

void scatterPixels (SxImageRgbaBytes& image, float amount, int seed) noexcept
{
    if (! image.hasPixels())
        return;
    constexpr float halfTurn = 3.14159265358979f; // the colour form only scatters over half the circle
    scatter (image.width, image.height, amount, seed, halfTurn, [&] (int x, int y, int tx, int ty)
             { image.setPixel (image.getPixel (x, y), tx, ty); });
}

void scatterPixels (SxImageAlphaByte& image, float amount, int seed) noexcept
{
    if (! image.hasPixels())
        return;
    constexpr float fullTurn = 2.0f * 3.14159265358979f;
    scatter (image.width, image.height, amount, seed, fullTurn, [&] (int x, int y, int tx, int ty)
             { image.getLine (ty)[tx] = image.getLine (y)[x]; });
}
