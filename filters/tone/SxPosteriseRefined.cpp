/*
 * Reduces all four channels to one shared set of byte values fitted to the image. posteriseRefined
 * builds a histogram and starting levels, repeats refineLevels, buildLevelTable and tableError
 * until the error repeats, then lets applyLevelTables rewrite the pixels. The level set is
 * replaced in place at each step, while the histogram stays fixed throughout the loop. Distances
 * between values are compared through one shared power-curve table.
 */
#include "SxPosteriseRefined.h"

#include <algorithm>
#include <cmath>

namespace
{
struct LinearLight
{
    double g[256];

    LinearLight() noexcept
    {
        for (int v = 0; v < 256; ++v)
            g[v] = std::pow (v / 255.0, 2.2);
    }
};

const LinearLight& linearLight() noexcept
{
    static const LinearLight table;
    return table;
}

// An unused entry holds 0, so it can equal its own index only at 0, which counts as a level in any
// case.
bool isLevel (const SxLevelSet& levels, int v) noexcept { return v == 0 || levels[(size_t) v] == v; }

/** The histogram of the four channels: colours weighted by opacity, alpha counted
    once, a transparent pixel four times at 0. Weights are summed as integers. */
std::array<double, 256> opacityHistogram (const SxImageRgbaBytes& image) noexcept
{
    std::array<unsigned long long, 256> colourWeight {}, alphaCount {};
    unsigned long long transparent = 0;

    for (int y = 0; y < image.height; ++y)
    {
        const auto* p = image.getLine (y);
        for (int x = 0; x < image.width; ++x, p += 4)
        {
            const unsigned a = p[0];
            if (a == 0)
            {
                ++transparent;
                continue;
            }
            colourWeight[p[1]] += a;
            colourWeight[p[2]] += a;
            colourWeight[p[3]] += a;
            ++alphaCount[a];
        }
    }

    std::array<double, 256> histogram {};
    // An opaque pixel adds 255 / 255 = 1 to the bin of each colour and 1 to bin 255 for its alpha:
    // four in all, the same as a transparent pixel.
    for (size_t v = 0; v < 256; ++v)
        histogram[v] = (double) colourWeight[v] / 255.0 + (double) alphaCount[v];
    histogram[0] += 4.0 * (double) transparent;
    return histogram;
}

SxLevelSet initialLevels (int count) noexcept
{
    SxLevelSet levels {};
    for (int k = 0; k < count; ++k)
    {
        // With count 3, k = 1 gives 255 x 0.5^(1 / 2.2) = 186.08, so the set is 0, 186, 255. The
        // count must be at least 2 or the division fails; at high counts neighbours can round to
        // one value and merge.
        const int v = (int) std::lround (255.0 * std::pow ((double) k / (count - 1), 1.0 / 2.2));
        levels[(size_t) v] = v;
    }
    levels[255] = 255;
    return levels;
}

double tableError (const std::array<double, 256>& histogram, const SxLevelTable& table) noexcept
{
    const auto& g = linearLight().g;
    double error = 0;
    for (size_t v = 0; v < 256; ++v)
    {
        const double d = g[v] - g[table[v]];
        error += d * d * histogram[v];
    }
    return error;
}

void mapRow (juce::uint8* p, int width, const juce::uint8* even, const juce::uint8* odd) noexcept
{
    for (int x = 0; x < width; ++x, p += 4)
    {
        const auto* table = (x & 1) == 0 ? even : odd;
        // The mapped alpha decides, not the stored one: a faint pixel whose alpha falls to level 0
        // loses its colours too.
        if (table[p[0]] == 0)
        {
            p[0] = p[1] = p[2] = p[3] = 0;
            continue;
        }
        p[0] = table[p[0]];
        p[1] = table[p[1]];
        p[2] = table[p[2]];
        p[3] = table[p[3]];
    }
}
} // namespace

void buildLevelTable (const SxLevelSet& levels, SxLevelTable& table, bool favourLower) noexcept
{
    const auto& g = linearLight().g;
    const double k = favourLower ? 0.5 : 1.0;
    int lower = 0;
    for (int v = 0; v < 256; ++v)
    {
        if (isLevel (levels, v))
            lower = v;
        int upper = lower + 1;
        while (upper < 255 && ! isLevel (levels, upper))
            ++upper;
        upper = std::min (upper, 255);
        // A level maps to itself, as its distance to lower is 0. With levels 0 and 255 alone,
        // values from 187 go up when k is 1, and from 213 when k is 0.5.
        table[(size_t) v] = g[upper] - g[v] > k * (g[v] - g[lower]) ? lower : upper;
    }
}

void buildLevelTableFavourUpper (const SxLevelSet& levels, SxLevelTable& table) noexcept
{
    const auto& g = linearLight().g;
    int upper = 255;
    for (int v = 255; v >= 0; --v)
    {
        if (isLevel (levels, v))
            upper = v;
        int lower = std::min (upper, v) - 1;
        while (lower > 0 && ! isLevel (levels, lower))
            --lower;
        lower = std::max (lower, 0);
        // Both sides are negative or zero for a value between levels. With 0 and 255 alone, 154
        // stays down and 155 goes up.
        table[(size_t) v] = (g[v] - g[upper]) / 2.0 >= g[lower] - g[v] ? upper : lower;
    }
}

void refineLevels (const std::array<double, 256>& histogram, SxLevelSet& levels) noexcept
{
    SxLevelTable nearest;
    buildLevelTable (levels, nearest, false);

    double weight[256] = {}, moment[256] = {};
    for (size_t v = 0; v < 256; ++v)
    {
        const int level = nearest[v];
        if (level != 0 && level != 255)
        {
            weight[level] += histogram[v];
            moment[level] += (double) v * histogram[v];
        }
    }

    // The old set may be cleared only now, since the table above was built from it.
    levels.fill (0);
    for (int i = 1; i < 255; ++i)
        if (weight[i] != 0)
        {
            // The mean is taken over byte values: 100 with weight 3 and 103 with weight 1 give
            // 100.75, stored as level 100.
            const int v = std::clamp ((int) std::floor (moment[i] / weight[i]), 0, 255);
            levels[(size_t) v] = v;
        }
    levels[0] = 0;
    levels[255] = 255;
}

void applyLevelTables (SxImageRgbaBytes& image, const SxLevelSet& levels, bool dither) noexcept
{
    SxLevelTable a, b;
    if (dither)
    {
        // The two tables differ only in the middle third of an interval. With levels 0 and 255,
        // values 155 to 212 form a checkerboard of both, and other values come out the same on
        // every pixel.
        buildLevelTableFavourUpper (levels, a);
        buildLevelTable (levels, b, true);
    }
    else
    {
        buildLevelTable (levels, a, false);
        b = a;
    }

    juce::uint8 tableA[256], tableB[256];
    for (size_t v = 0; v < 256; ++v)
    {
        tableA[v] = (juce::uint8) a[v];
        tableB[v] = (juce::uint8) b[v];
    }

    for (int y = 0; y < image.height; ++y)
    {
        // Table A where row + column is even.
        if ((y & 1) == 0)
            mapRow (image.getLine (y), image.width, tableA, tableB);
        else
            mapRow (image.getLine (y), image.width, tableB, tableA);
    }
}

void posteriseRefined (SxImageRgbaBytes& image, int levelCount, bool dither) noexcept
{
    int count = std::clamp (levelCount, 2, 256);
    auto histogram = opacityHistogram (image);

    if (count > 2)
    {
        // Asking for 3 levels on an image with anything in bin 0 therefore leaves just 0 and 255.
        if (histogram[0] != 0)
            --count;
        histogram[0] = 0;
        histogram[255] = 0;
    }

    auto levels = initialLevels (count);
    double previousError = 65535.0;
    for (int iteration = 0; iteration < 100; ++iteration)
    {
        refineLevels (histogram, levels);
        SxLevelTable table;
        buildLevelTable (levels, table, false);
        const double error = tableError (histogram, table);
        // An unchanged set gives exactly the same sum, so equality of doubles is a usable stop.
        // The error is not bound to fall at each step, hence the cap on iterations.
        if (error == previousError)
            break;
        previousError = error;
    }

    applyLevelTables (image, levels, dither);
}
