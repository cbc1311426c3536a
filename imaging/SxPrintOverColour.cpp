#include "imaging/SxPrintOverColour.h"

#include "core/SxNumeric.h"
#include "core/SxPixelHelpers.h"
#include "core/SxPixelTables.h"
#include "imaging/SxParallel.h"

#include <cstring>

namespace
{
constexpr int rowsPerBand = 32; // below this a thread costs more than it saves
} // namespace

void printOverColourRow (juce::uint8* out, const juce::uint8* photo, const juce::uint8* mask, const juce::uint8* picture,
                         juce::uint32 colour, bool merge, float fade, int count) noexcept
{
    const auto& scale = sxtables::premultiply(); // [a][v]: v scaled by a / 255, truncated
    const float keepAlpha = 1.0f - fade;

    for (int x = 0; x < count; ++x)
    {
        juce::uint8 s[4];
        std::memcpy (s, photo + 4 * x, 4);
        s[0] = scale[mask[x]][s[0]];
        if (merge)
            s[0] = sxTruncateToByte ((float) s[0] * keepAlpha);

        juce::uint32 word;
        std::memcpy (&word, s, 4);
        auto* p = out + 4 * x;
        std::memcpy (p, &colour, 4);
        blendPixel (p, word);

        if (merge)
        {
            // The multiply of the result by the photograph, the result being its own base.
            const float f = (float) s[0] / 255.0f, keep = 1.0f - f;
            const int m[4] = { p[0], (s[1] * p[1]) >> 8, (s[2] * p[2]) >> 8, (s[3] * p[3]) >> 8 };
            for (int c = 0; c < 4; ++c)
                p[c] = sxTruncateToByte ((float) p[c] * keep + (float) m[c] * f);
        }

        p[0] = scale[picture[4 * x]][p[0]];
    }
}

void printOverColour (SxImageRgbaBytes& image, const SxImageRgbaBytes& photo, const SxImageAlphaByte& mask,
                      const SxImageRgbaBytes& picture, juce::uint32 colour, bool merge, float fade) noexcept
{
    const int w = image.width, h = image.height;
    if (image.pixels == nullptr || photo.pixels == nullptr || mask.pixels == nullptr || picture.pixels == nullptr
        || photo.width != w || photo.height != h || mask.width != w || mask.height != h || picture.width != w || picture.height != h)
        return;

    // Each pixel depends on its own pixels alone: bands give the same bytes on any number of threads.
    sxParallelRows (h, rowsPerBand, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
            printOverColourRow (image.getLine (y), photo.getLine (y), mask.getLine (y), picture.getLine (y), colour, merge, fade, w);
    });
}
