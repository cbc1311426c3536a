/*
 * Replaces an image's colours or hues in place by those of a palette, ramp or hue list, and
 * gathers distinct colours. The palette functions turn away an empty palette, sort it if asked,
 * then pass bands of rows to replaceRows, which looks up each pixel through its own PaletteSearch.
 * That search has to agree with the plain scan in findNearestPaletteIndex, so both read the same
 * weight tables. Sorting has to finish before any row is mapped, since threads read the palette
 * without a lock.
 */
#include "filters/palette/SxPaletteMapping.h"

#include "core/SxNumeric.h"
#include "core/SxPixelHelpers.h"
#include "filters/colour/SxColourModels.h"
#include "imaging/SxParallel.h"
#include "imaging/SxRandom.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_set>

namespace
{
constexpr int farthest = 16581375; // 255^3, the distance every search starts from

double luminance (juce::uint32 c) noexcept
{
    return 0.3 * sxRed (c) + 0.59 * sxGreen (c) + 0.11 * sxBlue (c);
}

/** Squared weighted differences, indexed by difference + 255. */
struct WeightTables
{
    std::array<double, 511> red, green, blue;

    // The weight is applied before squaring: a red difference of -10 sits at index 245 and holds
    // about 9, a green one of 10 about 34.81, and together they truncate to 43.
    WeightTables() noexcept
    {
        for (int d = -255; d <= 255; ++d)
        {
            red[(size_t) (d + 255)] = ((double) d * 0.3) * ((double) d * 0.3);
            green[(size_t) (d + 255)] = ((double) d * 0.59) * ((double) d * 0.59);
            blue[(size_t) (d + 255)] = ((double) d * 0.11) * ((double) d * 0.11);
        }
    }
};

const WeightTables& weights() noexcept
{
    static const WeightTables tables;
    return tables;
}

/** The nearest-entry search with the linear scan's answer, faster: entries sorted by
    red, so the red term alone (a lower bound of the truncated distance) stops the
    walk outward; and the last answers remembered by colour, as photographs repeat
    colours. One per thread. */
class PaletteSearch
{
public:
    explicit PaletteSearch (const SxPalette& palette) : w (weights())
    {
        for (int i = 0; i < (int) palette.size(); ++i)
            entries.push_back ({ sxRed (palette[(size_t) i]), sxGreen (palette[(size_t) i]), sxBlue (palette[(size_t) i]), i });
        std::stable_sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) { return a.r < b.r; });
        // Position of the first entry with red >= v, or entries.size() when there is none. With
        // reds 10, 50, 200, v = 60 gives 2.
        for (int v = 0; v < 256; ++v)
            firstAtOrAbove[(size_t) v] = (int) (std::lower_bound (entries.begin(), entries.end(), v,
                                                                  [] (const Entry& e, int value) { return e.r < value; })
                                                - entries.begin());
        cache.fill (emptySlot);
    }

    // Pixels that differ only in alpha share one answer. Two colours can fall into the same slot;
    // the stored colour is compared in full, so a clash costs a new search but never returns the
    // other's index. The cache is written without a lock.
    int find (juce::uint32 pixel) noexcept
    {
        const juce::uint32 rgb = pixel >> 8;
        auto& slot = cache[(size_t) ((rgb * 0x9e3779b1u) >> (32 - cacheBits))];
        if ((slot >> 32) == rgb)
            return (int) (juce::uint32) slot;
        const int index = search ((int) sxRed (pixel), (int) sxGreen (pixel), (int) sxBlue (pixel));
        slot = ((juce::uint64) rgb << 32) | (juce::uint32) index;
        return index;
    }

private:
    struct Entry
    {
        int r, g, b, index;
    };

    // Walks up from the pixel's own red, then down, carrying best along. With reds 10, 50, 200 and
    // pixel red 60, the first walk meets 200 (red part 1764), the second 50 (9), and it stops at
    // 10 (225) if best is below that by then.
    int search (int r, int g, int b) const noexcept
    {
        int best = farthest, bestIndex = 0;
        const auto consider = [&] (const Entry& e)
        {
            const int redPart = sxTruncate (w.red[(size_t) (r - e.r + 255)]);
            // Strictly greater, because an entry with an equal red part can still tie with best
            // and win by its lower index.
            if (redPart > best)
                return false; // every entry farther out in red is farther still
            // Same terms in the same order as findNearestPaletteIndex: regrouping doubles could
            // truncate to another whole number and change the winner.
            const int d = sxTruncate (w.red[(size_t) (r - e.r + 255)] + w.green[(size_t) (g - e.g + 255)] + w.blue[(size_t) (b - e.b + 255)]);
            if (d < best || (d == best && e.index < bestIndex))
            {
                best = d;
                bestIndex = e.index;
            }
            return true;
        };
        const int start = firstAtOrAbove[(size_t) r];
        for (int i = start; i < (int) entries.size() && consider (entries[(size_t) i]); ++i) {}
        for (int i = start - 1; i >= 0 && consider (entries[(size_t) i]); --i) {}
        return bestIndex;
    }

    static constexpr int cacheBits = 14;
    static constexpr juce::uint64 emptySlot = ~(juce::uint64) 0; // no colour has 0xffffffff as its 24-bit key

    const WeightTables& w;
    std::vector<Entry> entries;
    std::array<int, 256> firstAtOrAbove {};
    std::array<juce::uint64, (size_t) 1 << cacheBits> cache;
};

// The palette must not be empty: find would answer 0, and palette[0] would not exist.
void replaceRows (SxImageRgbaBytes& image, const SxPalette& palette, int first, int end)
{
    // On the heap, as the cache alone takes 16384 x 8 bytes = 128 KiB.
    auto search = std::make_unique<PaletteSearch> (palette);
    for (int y = first; y < end; ++y)
    {
        auto* row = image.getLineWords (y);
        for (int x = 0; x < image.width; ++x)
            row[x] = palette[(size_t) search->find (row[x])];
    }
}
} // namespace

// No distance exceeds about 29274 (255^2 x 0.4502), far below farthest, so the first entry always
// replaces the starting value.
int findNearestPaletteIndex (const SxPalette& palette, juce::uint32 pixel) noexcept
{
    const auto& w = weights();
    int best = farthest, bestIndex = 0;
    for (int i = 0; i < (int) palette.size(); ++i)
    {
        const auto e = palette[(size_t) i];
        const int d = sxTruncate (w.red[(size_t) (sxRed (pixel) - sxRed (e) + 255)] + w.green[(size_t) (sxGreen (pixel) - sxGreen (e) + 255)]
                                  + w.blue[(size_t) (sxBlue (pixel) - sxBlue (e) + 255)]);
        if (d < best)
        {
            best = d;
            bestIndex = i;
        }
    }
    return bestIndex;
}

// Compares bytes as they lie in memory, so colour has to point at four bytes laid out like a
// palette word.
int indexOfColour (const SxPalette& palette, const juce::uint8* colour) noexcept
{
    for (int i = 0; i < (int) palette.size(); ++i)
        if (std::memcmp (&palette[(size_t) i], colour, 4) == 0)
            return i;
    return -1;
}

// Tries each pair of neighbouring entries as a segment. From (0, 0, 0) to (100, 0, 0), colour (50,
// 20, 0) gives t = 0.5, point (50, 0, 0), distance 400 and index 1.
int nearestOnColourRamp (const SxPalette& palette, juce::uint32& colour) noexcept
{
    if (palette.size() < 2)
        return 0;
    int best = farthest, result = 0;
    juce::uint32 out = colour;
    const float p[3] = { (float) sxRed (colour), (float) sxGreen (colour), (float) sxBlue (colour) };
    for (size_t i = 1; i < palette.size(); ++i)
    {
        const float a[3] = { (float) sxRed (palette[i - 1]), (float) sxGreen (palette[i - 1]), (float) sxBlue (palette[i - 1]) };
        const float b[3] = { (float) sxRed (palette[i]), (float) sxGreen (palette[i]), (float) sxBlue (palette[i]) };
        float q[3] = { a[0], a[1], a[2] };
        // Equal neighbours form a segment of length zero; q stays at the entry instead of dividing
        // 0 by 0.
        if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2])
        {
            const float d[3] = { b[0] - a[0], b[1] - a[1], b[2] - a[2] };
            const float t = std::clamp (((p[0] - a[0]) * d[0] + (p[1] - a[1]) * d[1] + (p[2] - a[2]) * d[2])
                                            / (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]),
                                        0.0f, 1.0f);
            for (int k = 0; k < 3; ++k)
                q[k] = a[k] + t * d[k];
        }
        // Unweighted, unlike the palette distance, and truncated before comparing, so 0.9 and 0.2
        // tie and the earlier segment stays.
        const int dist = sxTruncate ((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
        if (dist < best)
        {
            best = dist;
            result = (int) i;
            out = makeSxColour (255, (juce::uint8) sxTruncate (q[0]), (juce::uint8) sxTruncate (q[1]), (juce::uint8) sxTruncate (q[2]));
        }
    }
    colour = out;
    return result;
}

// Testing i + 1 < size() keeps an empty palette out, where size() - 1 would wrap round. Not
// stable: luminances 2a, 2b, 1 become 1, 2b, 2a, so a library sort could order equals differently.
void sortPaletteByLuminance (SxPalette& palette) noexcept
{
    for (size_t i = 0; i + 1 < palette.size(); ++i)
        for (size_t k = i + 1; k < palette.size(); ++k)
            if (luminance (palette[k]) < luminance (palette[i]))
                std::swap (palette[i], palette[k]);
}

// With sortFirst the caller's own palette stays reordered. Each pixel depends on its old value
// alone, so the split into bands does not affect the result.
void replaceColorsWithPalette (SxImageRgbaBytes& image, SxPalette& palette, bool sortFirst)
{
    if (palette.empty())
        return;
    if (sortFirst)
        sortPaletteByLuminance (palette);
    sxParallelRows (image.height, 64, [&] (int first, int end) { replaceRows (image, palette, first, end); });
}

ReplaceColorsInImageThread::ReplaceColorsInImageThread (const SxPalette& p, SxImageRgbaBytes& image)
    : SxWorkerThread ("ReplaceColorsInImageThread"), palette (p), part (image)
{
}

// Stops the thread while this object is still whole, since work() is its override and uses its
// references.
ReplaceColorsInImageThread::~ReplaceColorsInImageThread()
{
    stopThread (-1);
}

void ReplaceColorsInImageThread::work()
{
    if (! palette.empty())
        replaceRows (part, palette, 0, part.height);
}

void replaceColorsWithPaletteThreaded (SxImageRgbaBytes& image, SxPalette& palette, bool sortFirst)
{
    if (palette.empty() || ! image.hasPixels())
        return;
    if (sortFirst)
        sortPaletteByLuminance (palette);

    // An odd height gives the lower part the extra row: 5 becomes 2 and 3. Both parts have to
    // refer to the image's own rows, as nothing is copied back. Declared before the workers that
    // reference them, they are destroyed after them.
    const int half = image.height / 2;
    SxImageRgbaBytes top (image.width, half, image.pixels);
    SxImageRgbaBytes bottom (image.width, image.height - half, image.getLineWords (half));
    ReplaceColorsInImageThread upper (palette, top), lower (palette, bottom);
    for (auto* worker : { &upper, &lower })
        if (! worker->startThread())
            worker->run(); // no thread to be had: the same rows, here
    upper.waitUntilFinished();
    lower.waitUntilFinished();
}

// Rows are taken in order on one thread, so the dither numbers are used in a fixed sequence. A
// ramp of one entry moves no colour, yet the dither is still added.
void mapToColourRampDithered (SxImageRgbaBytes& image, const SxPalette& ramp)
{
    if (ramp.empty())
        return;
    const auto random = getDitherRandomSource();
    for (int y = 0; y < image.height; ++y)
    {
        auto* p = image.getLine (y);
        for (int x = 0; x < image.width; ++x, p += 4)
        {
            juce::uint32 point = makeSxColour (p[0], p[1], p[2], p[3]);
            nearestOnColourRamp (ramp, point);
            const int channel[3] = { sxRed (point), sxGreen (point), sxBlue (point) };
            // Channel 100 with random() = 0.9 gives 101.2, stored as 101; with 0.1 it gives 98.8,
            // stored as 98. The clamp stops values from wrapping in the byte.
            for (int k = 0; k < 3; ++k)
                p[k + 1] = (juce::uint8) std::clamp (sxTruncate ((random() - 0.5f) * 3.0f + (float) channel[k]), 0, 255);
        }
    }
}

int nearestHue (const std::vector<int>& hues, int hue) noexcept
{
    if (hues.empty())
        return hue;
    long long best = 720;
    int result = hues.front();
    for (int c : hues)
    {
        const long long d = (long long) hue - c;
        // The shifted differences cover the way across 0: hue 350 against 10 gives 340, -20 and
        // 700, so the distance is 20.
        const long long distance = std::min ({ std::llabs (d), std::llabs (d - 360), std::llabs (d + 360) });
        if (distance < best)
        {
            best = distance;
            result = c;
        }
    }
    return result;
}

void mapHuesToList (const std::vector<int>& hues, SxImageRgbaBytes& image)
{
    // Returning before the conversion leaves the pixels' exact bytes, with no passage through HSV
    // and back.
    if (hues.empty())
        return;
    sxParallelRows (image.height, 64, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            auto* p = image.getLine (y);
            for (int x = 0; x < image.width; ++x, p += 4)
            {
                // The variables hold red, green, blue here, hue, saturation, value after
                // rgbToHsvInt, and red, green, blue again after hsvToRgbInt.
                int h = p[1], s = p[2], v = p[3];
                rgbToHsvInt (h, s, v);
                h = nearestHue (hues, h);
                hsvToRgbInt (h, s, v);
                p[1] = (juce::uint8) h;
                p[2] = (juce::uint8) s;
                p[3] = (juce::uint8) v;
            }
        }
    });
}

void mapHuesToPalette (const SxPalette& palette, SxImageRgbaBytes& image)
{
    std::vector<int> hues;
    for (auto c : palette)
    {
        int h = sxRed (c), s = sxGreen (c), v = sxBlue (c);
        rgbToHsvInt (h, s, v);
        hues.push_back (h);
    }
    mapHuesToList (hues, image);
}

SxPalette collectDistinctColours (const SxImageRgbaBytes& image)
{
    SxPalette colours;
    std::unordered_set<juce::uint32> seen;
    juce::uint32 previous = 0;
    // Needed because 0 is a possible pixel word: without it a first pixel of 0 would be skipped as
    // a repeat.
    bool havePrevious = false;
    for (int y = 0; y < image.height; ++y)
    {
        const auto* row = image.getLineWords (y);
        for (int x = 0; x < image.width; ++x)
        {
            const auto c = row[x];
            if (havePrevious && c == previous)
                continue; // runs of one colour are common and need no look-up
            previous = c;
            havePrevious = true;
            if (seen.insert (c).second)
                colours.push_back (c);
        }
    }
    return colours;
}
