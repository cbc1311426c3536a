#include "filters/select/SxColourSelections.h"

#include "core/SxImageRgbaFloat.h"
#include "core/SxNumeric.h"
#include "core/SxPixelHelpers.h"
#include "filters/colour/SxColourModels.h"
#include "imaging/SxColourSpaces.h"
#include "imaging/SxGeometry.h"
#include "imaging/SxParallel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
bool sameSize (const SxImageRgbaBytes& image, const SxImageAlphaByte& mask) noexcept
{
    return image.width == mask.width && image.height == mask.height && mask.hasPixels();
}

void fillMask (SxImageAlphaByte& mask, juce::uint8 value) noexcept
{
    for (int y = 0; y < mask.height; ++y)
        std::fill_n (mask.getLine (y), (size_t) mask.width, value);
}

int hueOf (int r, int g, int b) noexcept
{
    rgbToHsvInt (r, g, b);
    return r;
}

long long hueDistance (long long a, long long b) noexcept
{
    const long long d = a - b;
    return std::min ({ std::llabs (d), std::llabs (d - 360), std::llabs (d + 360) });
}

constexpr int minimumSaturation = 50; // greys carry no hue worth matching
constexpr float zeroTolerance = 0.0001f; // stands in for 0, which would divide by zero

template <class PerPixel>
void forEachPixel (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, PerPixel&& perPixel)
{
    sxParallelRows (image.height, 64, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            const auto* p = image.getLine (y);
            auto* m = mask.getLine (y);
            for (int x = 0; x < image.width; ++x, p += 4)
                perPixel (p, m[x]);
        }
    });
}
} // namespace

void selectByColourTolerance (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, juce::uint32 colour, int tolerance,
                              juce::uint8 value)
{
    if (! sameSize (image, mask))
        return;
    fillMask (mask, (juce::uint8) (255 - value));
    const int t = std::max (tolerance, 0);
    forEachPixel (image, mask, [&] (const juce::uint8* p, juce::uint8& m)
    {
        const int d = std::max ({ std::abs (p[1] - sxRed (colour)), std::abs (p[2] - sxGreen (colour)), std::abs (p[3] - sxBlue (colour)) });
        if (d < t)
            m = value;
    });
}

void selectHueRange (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, int hue, int tolerance, juce::uint8 value)
{
    if (! sameSize (image, mask))
        return;
    const long long t = std::max (tolerance, 0);
    forEachPixel (image, mask, [&] (const juce::uint8* p, juce::uint8& m)
    {
        int h = p[1], s = p[2], v = p[3];
        rgbToHsvInt (h, s, v);
        if (hueDistance (h, hue) < t && s > minimumSaturation)
            m = value;
    });
}

void selectByHueList (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, std::vector<juce::uint32> colours,
                      int hueTolerance, int lightnessLimit, juce::uint8 value)
{
    if (! sameSize (image, mask))
        return;
    fillMask (mask, (juce::uint8) (255 - value));
    std::vector<int> hues;
    for (auto c : colours)
        hues.push_back (hueOf (sxRed (c), sxGreen (c), sxBlue (c)));
    const long long t = std::max (hueTolerance, 0);
    const float limit = (float) lightnessLimit;
    forEachPixel (image, mask, [&] (const juce::uint8* p, juce::uint8& m)
    {
        if (! (limit > (float) ((p[1] + p[2] + p[3]) / 3) / 255.0f))
            return;
        const int h = hueOf (p[1], p[2], p[3]);
        for (int c : hues)
            if (hueDistance (h, c) < t)
            {
                m = value;
                return;
            }
    });
}

void selectColourRangeLabRgba (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, std::vector<juce::uint32> colours,
                               float distance)
{
    if (! sameSize (image, mask))
        return;
    SxImageRgbaFloat lab (image.width, image.height);
    toLab (image, lab);
    selectColourRangeLab (lab, mask, colours, distance == distance ? std::max (distance, 0.0f) : 0.0f);
}

void softFloodSelect (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, float seedX, float seedY, int toleranceRed,
                      int toleranceGreen, int toleranceBlue, int toleranceAlpha)
{
    if (! sameSize (image, mask))
        return;
    const int sx = sxTruncate (seedX), sy = sxTruncate (seedY);
    if (! image.isInside (sx, sy))
        return;

    // Distance tables in the order the levels have always summed them: green, red, blue, alpha.
    const auto* seed = image.getLine (sy) + 4 * sx;
    float table[4][256];
    const int tolerances[4] = { toleranceAlpha, toleranceRed, toleranceGreen, toleranceBlue };
    for (int c = 0; c < 4; ++c)
    {
        const float t = (float) std::max (tolerances[c], 0);
        const float divisor = t == 0.0f ? zeroTolerance : t;
        for (int v = 0; v < 256; ++v)
            table[c][v] = square (((float) v - (float) seed[c]) / divisor);
    }
    juce::uint32 seedWord;
    std::memcpy (&seedWord, seed, 4);
    const auto level = [&] (const juce::uint8* p) noexcept
    {
        juce::uint32 word;
        std::memcpy (&word, p, 4);
        if (word == seedWord)
            return 255; // the seed's own colour is at distance 0
        const float sum = table[2][p[2]] + table[1][p[1]] + table[3][p[3]] + table[0][p[0]];
        if (sum >= 1.0f)
            return 0; // dist >= 1: far pixels are never taken (and need no square root)
        const float dist = std::sqrt (sum);
        return dist >= 1.0f ? 0 : sxTruncate (255.0f - dist * 255.0f);
    };

    // Each pixel is raised at most once (to its level) and pushes at most two points, so
    // the work list empties after about twice the pixel count: no cap is needed.
    struct Point { int x, y; };
    std::vector<Point> work { { sx, sy } };
    const auto scan = [&] (int x, int y, int step)
    {
        const auto* pixels = image.getLine (y);
        auto* m = mask.getLine (y);
        // Neighbour rows; a missing one is never tested.
        const juce::uint8* pixelsAbove = y > 0 ? image.getLine (y - 1) : nullptr;
        const juce::uint8* pixelsBelow = y < image.height - 1 ? image.getLine (y + 1) : nullptr;
        const juce::uint8* maskAbove = y > 0 ? mask.getLine (y - 1) : nullptr;
        const juce::uint8* maskBelow = y < image.height - 1 ? mask.getLine (y + 1) : nullptr;
        bool pushedAbove = false, pushedBelow = false;
        const auto neighbour = [&] (const juce::uint8* maskRow, const juce::uint8* pixelRow, int nx, int ny, bool& pushed)
        {
            const bool wanted = maskRow[nx] != 255 && maskRow[nx] < level (pixelRow + 4 * nx);
            if (wanted && ! pushed)
                work.push_back ({ nx, ny });
            pushed = wanted;
        };
        for (; x >= 0 && x < image.width; x += step)
        {
            const int l = level (pixels + 4 * x);
            if (m[x] >= l)
                break;
            m[x] = (juce::uint8) l;
            if (maskAbove != nullptr)
                neighbour (maskAbove, pixelsAbove, x, y - 1, pushedAbove);
            if (maskBelow != nullptr)
                neighbour (maskBelow, pixelsBelow, x, y + 1, pushedBelow);
        }
    };
    while (! work.empty())
    {
        const auto p = work.back();
        work.pop_back();
        scan (p.x, p.y, 1);
        if (p.x > 0)
            scan (p.x - 1, p.y, -1); // fresh run flags
    }
}
