#include "drawing/strokes/SxBrightDistances.h"

#include <algorithm>

std::vector<juce::uint16> brightDistances (const SxImageAlphaByte& mask, int level, int limit, int step)
{
    // The distance splits into the distance along a column to a dark pixel, plus the
    // steps across to that column. The columns' distances are carried down and up the
    // mask a row at a time, so only the rows asked for are kept.
    const int w = mask.width, h = mask.height;
    if (! mask.hasPixels() || w <= 0 || h <= 0 || step < 1)
        return {};
    const auto cap = (juce::uint16) std::clamp (limit, 1, 65535);
    const auto rows = (size_t) ((h - 1) / step + 1);
    std::vector<juce::uint16> distance (rows * (size_t) w);
    std::vector<juce::uint16> run ((size_t) w, 0);
    const auto carry = [&] (int y)
    {
        const auto* m = mask.getLine (y);
        auto* r = run.data();
        for (int x = 0; x < w; ++x)
            r[x] = m[x] <= level ? (juce::uint16) 0 : (juce::uint16) std::min (r[x] + 1, (int) cap);
    };
    for (int y = 0; y < h; ++y)
    {
        carry (y);
        if (y % step == 0)
            std::copy (run.begin(), run.end(), distance.begin() + (std::ptrdiff_t) ((size_t) (y / step) * (size_t) w));
    }
    std::fill (run.begin(), run.end(), (juce::uint16) 0);
    for (int y = h - 1; y >= 0; --y)
    {
        carry (y);
        if (y % step != 0)
            continue;
        auto* d = distance.data() + (size_t) (y / step) * (size_t) w;
        for (int x = 0; x < w; ++x)
            d[x] = std::min (d[x], run[(size_t) x]);
        // Across the row, with the outside as 0 on both sides.
        int across = 0;
        for (int x = 0; x < w; ++x)
            d[x] = (juce::uint16) (across = std::min ((int) d[x], std::min (across + 1, (int) cap)));
        across = 0;
        for (int x = w - 1; x >= 0; --x)
            d[x] = (juce::uint16) (across = std::min ((int) d[x], std::min (across + 1, (int) cap)));
    }
    return distance;
}
