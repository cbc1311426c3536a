// Sobel edge images of masks and colour images.
#include "filters/edges/SxSobelEdges.h"

#include "imaging/SxParallel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int rowsPerBand = 32;

/** |gx| + |gy| clamped, over count samples spaced step bytes apart. Plain loops the
    compiler vectorises; rows above, at and below the output row. */
inline void sobelRow (const juce::uint8* up, const juce::uint8* mid, const juce::uint8* down, juce::uint8* out, int count,
                      int step) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const int l = i, r = i + 2 * step, c = i + step;
        const int gx = (up[r] - up[l]) + 2 * (mid[r] - mid[l]) + (down[r] - down[l]);
        const int gy = (up[l] + 2 * up[c] + up[r]) - (down[l] + 2 * down[c] + down[r]);
        const int v = std::abs (gx) + std::abs (gy);
        out[c] = (juce::uint8) (v < 255 ? v : 255);
    }
}

/** Runs the filter over bytesPerPixel-wide rows of w x h pixels; rows of the output
    border become 0 in the bytes that keep says to write. */
template <typename Image>
void sobel (const Image& source, Image& destination, int bytesPerPixel, bool keepAlpha)
{
    const int w = std::min (source.width, destination.width), h = std::min (source.height, destination.height);
    if (source.pixels == nullptr || destination.pixels == nullptr || w <= 0 || h <= 0)
        return;

    // Reading the source while rows of the destination are written needs a copy when they are one image.
    const Image* input = &source;
    std::unique_ptr<Image> copy;
    if ((const void*) &source == (const void*) &destination)
    {
        copy = std::make_unique<Image> (source);
        if (copy->pixels == nullptr)
            return;
        input = copy.get();
    }

    const size_t rowBytes = (size_t) w * (size_t) bytesPerPixel;
    const auto writeRow = [&] (juce::uint8* target, const juce::uint8* computed)
    {
        if (! keepAlpha)
        {
            std::memcpy (target, computed, rowBytes);
            return;
        }
        for (size_t i = 0; i < rowBytes; ++i)
            if ((i & 3) != 0)
                target[i] = computed[i];
    };

    sxParallelRows (h, rowsPerBand, [&] (int first, int end)
    {
        std::vector<juce::uint8> row (rowBytes, 0);
        for (int y = first; y < end; ++y)
        {
            auto* target = reinterpret_cast<juce::uint8*> (destination.getLine (y));
            std::fill (row.begin(), row.end(), (juce::uint8) 0);
            if (y > 0 && y < h - 1 && w > 2)
            {
                const auto* up = reinterpret_cast<const juce::uint8*> (input->getLine (y - 1));
                const auto* mid = reinterpret_cast<const juce::uint8*> (input->getLine (y));
                const auto* down = reinterpret_cast<const juce::uint8*> (input->getLine (y + 1));
                sobelRow (up, mid, down, row.data(), (w - 2) * bytesPerPixel, bytesPerPixel);
            }
            writeRow (target, row.data());
        }
    });
}
} // namespace

void sobelEdgesAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination) noexcept
{
    sobel (source, destination, 1, false);
}

void sobelEdgesRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination) noexcept
{
    sobel (source, destination, 4, true);
}
