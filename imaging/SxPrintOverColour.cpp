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
    const float* reciprocals = sxtables::reciprocals(); // [n]: (float) (1.0 / n), as blendPixel divides
    const int colourAlpha = sxAlpha (colour);
    const int colourChannels[4] = { colourAlpha, sxRed (colour), sxGreen (colour), sxBlue (colour) };

    // What depends on one byte alone, worked out once for all 256: the faded alpha,
    // and the multiply's share f = a / 255 with its complement.
    const float keepAlpha = 1.0f - fade;
    juce::uint8 faded[256];
    float share[256], rest[256];
    for (int a = 0; a < 256; ++a)
    {
        faded[a] = merge ? sxTruncateToByte ((float) a * keepAlpha) : (juce::uint8) a;
        share[a] = (float) a / 255.0f;
        rest[a] = 1.0f - share[a];
    }

    for (int x = 0; x < count; ++x)
    {
        const auto* s = photo + 4 * x;
        const int a = faded[scale[mask[x]][s[0]]];
        auto* p = out + 4 * x;

        // The colour, with the photograph blended over it (blendPixel).
        if (a == 0)
        {
            std::memcpy (p, &colour, 4);
        }
        else if (a == 255)
        {
            p[0] = 255;
            p[1] = s[1];
            p[2] = s[2];
            p[3] = s[3];
        }
        else
        {
            const int remaining = sxDivide255Rounded ((255 - a) * colourAlpha);
            const int newAlpha = a + remaining;
            const float inverse = reciprocals[newAlpha];
            for (int c = 1; c < 4; ++c)
                p[c] = (juce::uint8) (int) ((float) (s[c] * a + colourChannels[c] * remaining) * inverse);
            p[0] = (juce::uint8) newAlpha;
        }

        if (merge)
        {
            // The multiply of the result by the photograph, the result being its own base.
            const float f = share[a], keep = rest[a];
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
