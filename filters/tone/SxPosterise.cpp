// Posterise, two-valued threshold and gradient maps.
#include "filters/tone/SxPosterise.h"

#include "core/SxNumeric.h"
#include "core/SxPixelHelpers.h"
#include "filters/tone/SxToneMapKernels.h"
#include "imaging/SxUnsharpSharpen.h"
#include "imaging/SxParallel.h"
#include "imaging/SxToneBlend.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
constexpr int rowsPerBand = 32;
// Ramps use the first five colours; further ones only shorten the steps, and with fewer the
// gradient maps leave the image alone.
constexpr int rampColours = 5;
using ByteTable = SxByteTable;

ByteTable posteriseTable (int levels) noexcept
{
    // Fewer than two levels would make the step below divide by 0.
    levels = juce::jlimit (2, 256, levels);
    // Three levels give width 85 and step 127, so the outputs are 0, 127 and 254. 255 / 85 is 3,
    // one past the last level, which is why the index is capped.
    const int width = (int) (256.0f / (float) levels);
    const int step = (int) (255.0f / (float) (levels - 1));
    ByteTable table {};
    for (int v = 0; v < 256; ++v)
        table[(size_t) v] = (juce::uint8) (step * std::min (v / width, levels - 1));
    return table;
}

void mapAlpha (SxImageAlphaByte& image, const ByteTable& table) noexcept
{
    // Each band writes only its own rows, first to end - 1, and the table is only read, so bands
    // do not depend on each other.
    sxParallelRows (image.height, rowsPerBand, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            auto* row = image.getLine (y);
            // sxMapBytesWide returns how many pixels from the left it has done; the loop finishes
            // the row.
            for (int x = sxMapBytesWide (row, image.width, table); x < image.width; ++x)
                row[x] = table[row[x]];
        }
    });
}

template <typename PixelFunction>
void forEachPixel (SxImageRgbaBytes& image, PixelFunction&& function) noexcept
{
    sxParallelRows (image.height, rowsPerBand, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            auto* p = image.getLine (y);
            for (int x = 0; x < image.width; ++x, p += 4)
                function (p);
        }
    });
}

juce::uint32 readWord (const juce::uint8* p) noexcept { return makeSxColour (p[0], p[1], p[2], p[3]); }
void writeWord (juce::uint8* p, juce::uint32 c) noexcept
{
    p[0] = sxAlpha (c);
    p[1] = sxRed (c);
    p[2] = sxGreen (c);
    p[3] = sxBlue (c);
}
} // namespace

void posterise (SxImageRgbaBytes& image, int levels) noexcept
{
    const auto table = posteriseTable (levels);
    sxParallelRows (image.height, rowsPerBand, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            auto* row = image.getLine (y);
            // The count is in pixels, so the byte offset is four times it. The loop leaves p[0],
            // the alpha, as it is.
            const int done = sxMapColourBytesWide (row, image.width, table);
            auto* p = row + 4 * done;
            for (int x = done; x < image.width; ++x, p += 4)
            {
                p[1] = table[p[1]];
                p[2] = table[p[2]];
                p[3] = table[p[3]];
            }
        }
    });
}

void posterise (SxImageAlphaByte& image, int levels) noexcept
{
    mapAlpha (image, posteriseTable (levels));
}

void threshold (SxImageAlphaByte& image, int low, int high, juce::uint8 value) noexcept
{
    ByteTable table {};
    // high is exclusive: low 100, high 200 and value 255 map 100..199 to 255 and the rest to 0.
    // With low at or above high, all entries become 255 - value.
    for (int v = 0; v < 256; ++v)
        table[(size_t) v] = low <= v && v < high ? value : (juce::uint8) (255 - value);
    mapAlpha (image, table);
}

void gradientMapTwoColours (SxImageRgbaBytes& image, juce::uint32 dark, juce::uint32 light) noexcept
{
    // x depends on the channel sum alone: one table of the three channels per grey level.
    std::array<std::array<juce::uint8, 3>, 256> table {};
    for (int grey = 0; grey < 256; ++grey)
    {
        const float x = (float) grey * (1.0f / 255.0f);
        // Channel values 10 and 203 at grey 51 (x = 0.2) give 8 + 40.6, truncated to 48.
        const auto mix = [x] (int d, int l) { return (juce::uint8) (int) ((float) d * (1.0f - x) + (float) l * x); };
        table[(size_t) grey] = { mix (sxRed (dark), sxRed (light)), mix (sxGreen (dark), sxGreen (light)),
                                 mix (sxBlue (dark), sxBlue (light)) };
    }
    forEachPixel (image, [&table] (juce::uint8* p)
    {
        // The mean of three bytes is at most 255, so it always finds an entry.
        const auto& c = table[(size_t) ((p[1] + p[2] + p[3]) / 3)];
        p[1] = c[0];
        p[2] = c[1];
        p[3] = c[2];
    });
}

std::vector<juce::uint32> buildColourRamp (const std::vector<juce::uint32>& colours, int count, bool withLast)
{
    std::vector<juce::uint32> ramp;
    if (colours.size() < (size_t) rampColours || count <= 0)
        return ramp;
    for (size_t pair = 0; pair + 1 < (size_t) rampColours; ++pair)
        for (int i = 0; i < count; ++i)
        {
            juce::uint8 p[4];
            writeWord (p, colours[pair]);
            // The weight i / count stops short of 1, so each pair begins on its own colour and the
            // next colour isn't stored twice. With count 51 the four pairs give 204 entries, 205
            // with the last colour.
            lerpPixel (p, colours[pair + 1], (float) i / (float) count);
            ramp.push_back (readWord (p));
        }
    if (withLast)
        ramp.push_back (colours[rampColours - 1]);
    return ramp;
}

void gradientMapFiveColours (SxImageRgbaBytes& image, const std::vector<juce::uint32>& colours) noexcept
{
    if (colours.size() < (size_t) rampColours || image.pixels == nullptr)
        return;

    // More than 255 colours leave no steps between neighbours: nothing to map by.
    const auto ramp = buildColourRamp (colours, 255 / (int) std::min<size_t> (colours.size(), 256), true);
    if (ramp.size() <= 1)
        return;
    // Five colours give 205 entries and d of about 0.804, so luminance 100 picks entry 80. The
    // wide helper and the loop must share d and last, or a row would change its mapping partway.
    const float d = (float) ramp.size() / 255.0f;
    const int last = (int) ramp.size() - 1;
    sxParallelRows (image.height, rowsPerBand, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            auto* row = image.getLine (y);
            const int done = sxRampByLuminanceWide (row, image.width, ramp.data(), last, d);
            auto* p = row + 4 * done;
            for (int x = done; x < image.width; ++x, p += 4)
            {
                const float luminance = (float) p[1] * 0.32f + (float) p[2] * 0.39f + (float) p[3] * 0.29f;
                const int index = std::min (juce::jlimit (0, 255, (int) (luminance * d)), last);
                // Alpha is replaced too, by that of the ramp colour.
                writeWord (p, ramp[(size_t) index]);
            }
        }
    });
}

void gradientMapSharpened (SxImageRgbaBytes& image, const std::vector<juce::uint32>& colours) noexcept
{
    if (colours.size() < (size_t) rampColours || image.pixels == nullptr)
        return;

    // The size check above keeps the divisor at 4 or more. Five colours give 63 steps a pair, 252
    // entries; more than 256 colours give none, and the image stays as it is.
    const auto ramp = buildColourRamp (colours, 255 / ((int) colours.size() - 1), false);
    SxImageAlphaByte grey (image.width, image.height);
    if (ramp.empty() || grey.pixels == nullptr)
        return;
    // The grey copy is taken and sharpened before any recolouring, because the loop below
    // overwrites the pixels it comes from.
    setFromRgbaGrey (grey, image);

    constexpr float sharpenPer1024 = 80.0f;
    // 0.0009765625 is 1 / 1024, so the radius follows the longer side: 2048 pixels give 160.
    const float radius = (float) std::max (image.width, image.height) * 0.0009765625f * sharpenPer1024;
    sharpenAlpha (grey, grey, radius, 1.0);

    const float e = (float) ramp.size() / 255.0f;
    const int last = (int) ramp.size() - 1;
    sxParallelRows (image.height, rowsPerBand, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            const auto* g = grey.getLine (y);
            auto* p = image.getLine (y);
            for (int x = 0; x < image.width; ++x, p += 4)
                writeWord (p, ramp[(size_t) juce::jlimit (0, last, (int) ((float) g[x] / e))]);
        }
    });
}
