/*
 * Counts, renumbers and paints grids of region labels laid over an image. Counting, renumbering
 * and random colouring first look for the largest label: below the cell count it indexes a table
 * directly, otherwise the sorted distinct labels give each label a rank, so memory follows the
 * grid and not the label values. The painting functions work on a clone and return it as it is
 * when there are no labels or no pixels. Mean colouring covers only labels below the label count,
 * so sparse grids need relabelSuperpixels first.
 */
#include "drawing/segment/SuperpixelLabels.h"

#include "core/SxPixelHelpers.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
// A side of 0 or less gives 0 cells, which the callers take as nothing to do; the cast before the
// product keeps large grids from overflowing int.
size_t cellCount (int rows, int cols) noexcept
{
    return rows > 0 && cols > 0 ? (size_t) rows * (size_t) cols : 0;
}

/** The distinct non-negative labels, ascending. */
std::vector<int> distinctLabels (const int* labels, size_t cells)
{
    std::vector<int> values;
    values.reserve (cells);
    for (size_t i = 0; i < cells; ++i)
        if (labels[i] >= 0)
            values.push_back (labels[i]);
    std::sort (values.begin(), values.end());
    // std::unique drops only neighbouring repeats, so the sort must come first. Labels 7, -1, 3, 7
    // end as 3, 7, and a label's position is its rank for the lower_bound searches.
    values.erase (std::unique (values.begin(), values.end()), values.end());
    return values;
}

int largestLabel (const int* labels, size_t cells) noexcept
{
    // Starting at -1 makes a grid of negative labels come out as "no label", whatever the negative
    // values are.
    int m = -1;
    for (size_t i = 0; i < cells; ++i)
        m = std::max (m, labels[i]);
    return m;
}

// Only the pointer and the image can be tested here; the caller must supply width * height labels.
bool gridFits (const int* labels, const SxImageRgbaBytes& image) noexcept
{
    return labels != nullptr && image.hasPixels();
}
} // namespace

//==============================================================================
int countSuperpixels (const int* labels, int rows, int cols)
{
    const size_t cells = cellCount (rows, cols);
    if (labels == nullptr || cells == 0)
        return 0;
    const int m = largestLabel (labels, cells);
    if (m < 0)
        return 0;
    // A label of 1000000 in a 4-cell grid would need a million flags, so sparse grids are sorted
    // and counted instead.
    if ((size_t) m >= cells)
        return (int) distinctLabels (labels, cells).size();
    std::vector<char> seen ((size_t) m + 1, 0);
    int count = 0;
    for (size_t i = 0; i < cells; ++i)
        if (labels[i] >= 0 && ! seen[(size_t) labels[i]])
        {
            seen[(size_t) labels[i]] = 1;
            ++count;
        }
    return count;
}

void relabelSuperpixels (int* labels, int rows, int cols)
{
    const size_t cells = cellCount (rows, cols);
    if (labels == nullptr || cells == 0)
        return;
    const int m = largestLabel (labels, cells);
    if (m < 0)
        return;
    // Dense labels index the table directly; sparse ones through their rank.
    const bool dense = (size_t) m < cells;
    const auto values = dense ? std::vector<int>() : distinctLabels (labels, cells);
    const auto slotOf = [&] (int label)
    {
        return dense ? (size_t) label : (size_t) (std::lower_bound (values.begin(), values.end(), label) - values.begin());
    };
    // -1 marks a label that has not been met yet.
    std::vector<int> number (dense ? (size_t) m + 1 : values.size(), -1);
    int next = 0;
    for (size_t i = 0; i < cells; ++i)
    {
        if (labels[i] < 0)
            continue;
        // A reference, so that the number given at the first meeting is kept for later cells: 5 5
        // 2 9 2 becomes 0 0 1 2 1. The slot is looked up before the cell is overwritten.
        auto& n = number[slotOf (labels[i])];
        if (n < 0)
            n = next++;
        labels[i] = n;
    }
}

SxRef<SxImageRgbaBytes> drawContours (const int* labels, const SxImageRgbaBytes& image, std::array<int, 3> colour)
{
    auto result = image.clone();
    if (! gridFits (labels, image))
        return result;
    // The array runs blue, green, red, while makeSxColour takes alpha, red, green, blue.
    const auto mark = makeSxColour (0, (juce::uint8) colour[2], (juce::uint8) colour[1], (juce::uint8) colour[0]);
    const int w = image.width, h = image.height;
    for (int y = 0; y < h; ++y)
    {
        const int* row = labels + (size_t) y * (size_t) w;
        // On the first and last rows the row stands in for its missing neighbour; it equals
        // itself, so the picture's rim is not marked as a border.
        const int* above = y > 0 ? row - w : row;
        const int* below = y < h - 1 ? row + w : row;
        juce::uint32* out = result->getLineWords (y);
        for (int x = 0; x < w; ++x)
        {
            const int c = row[x];
            const bool border = above[x] != c || below[x] != c || (x > 0 && row[x - 1] != c) || (x < w - 1 && row[x + 1] != c);
            if (border)
                out[x] = mark;
        }
    }
    return result;
}

SxRef<SxImageRgbaBytes> labelsToRandomColorImage (const int* labels, const SxImageRgbaBytes& image, SegmentRandom& random)
{
    auto result = image.clone();
    if (! gridFits (labels, image))
        return result;
    const size_t cells = cellCount (image.height, image.width);
    const int m = largestLabel (labels, cells);
    // With negative labels only, m is -1 and the dense way still draws its one unused triple.
    const bool dense = m < 0 || (size_t) m < cells;
    const auto values = dense ? std::vector<int>() : distinctLabels (labels, cells);

    // Dense: triple 0 is drawn and left unused, triple k + 1 colours label k.
    const size_t tripleCount = dense ? (size_t) (m + 2) : values.size();
    std::vector<juce::uint32> triples (tripleCount);
    for (auto& t : triples)
    {
        // Three separate statements fix the draw order; as arguments of one call their order would
        // be unspecified and a seed would not give the same colours everywhere.
        const auto b = (juce::uint8) (random.next() % 256);
        const auto g = (juce::uint8) (random.next() % 256);
        const auto r = (juce::uint8) (random.next() % 256);
        t = makeSxColour (0, r, g, b);
    }
    for (int y = 0; y < image.height; ++y)
    {
        const int* row = labels + (size_t) y * (size_t) image.width;
        juce::uint32* out = result->getLineWords (y);
        for (int x = 0; x < image.width; ++x)
        {
            juce::uint32 colour = 0;
            if (row[x] >= 0)
                colour = dense ? triples[(size_t) row[x] + 1]
                               : triples[(size_t) (std::lower_bound (values.begin(), values.end(), row[x]) - values.begin())];
            // The low byte is the alpha and stays; the colour's own alpha is 0, so the two can
            // simply be joined.
            out[x] = (out[x] & 0xffu) | colour;
        }
    }
    return result;
}

SxRef<SxImageRgbaBytes> labelsToMeanColorImage (const int* labels, const SxImageRgbaBytes& image)
{
    auto result = image.clone();
    if (! gridFits (labels, image))
        return result;
    // k is a count, not the largest label plus one: labels 0, 1 and 5 give 3, and the pixels
    // labelled 5 keep their colour.
    const int k = countSuperpixels (labels, image.height, image.width);
    struct Sums
    {
        juce::uint64 r = 0, g = 0, b = 0, n = 0;
    };
    std::vector<Sums> sums ((size_t) k);
    for (int y = 0; y < image.height; ++y)
    {
        const int* row = labels + (size_t) y * (size_t) image.width;
        const juce::uint32* in = image.getLineWords (y);
        for (int x = 0; x < image.width; ++x)
            if (row[x] >= 0 && row[x] < k)
            {
                auto& s = sums[(size_t) row[x]];
                s.r += sxRed (in[x]);
                s.g += sxGreen (in[x]);
                s.b += sxBlue (in[x]);
                ++s.n;
            }
    }
    std::vector<juce::uint32> means ((size_t) k);
    for (size_t i = 0; i < means.size(); ++i)
    {
        const auto& s = sums[i];
        // Labels 0 and 5 give two slots, of which slot 1 gets no pixels; the test avoids dividing
        // by its zero count.
        if (s.n > 0)
            means[i] = makeSxColour (0, (juce::uint8) (s.r / s.n), (juce::uint8) (s.g / s.n), (juce::uint8) (s.b / s.n));
    }
    for (int y = 0; y < image.height; ++y)
    {
        const int* row = labels + (size_t) y * (size_t) image.width;
        juce::uint32* out = result->getLineWords (y);
        for (int x = 0; x < image.width; ++x)
            if (row[x] >= 0 && row[x] < k)
                out[x] = means[(size_t) row[x]];
    }
    return result;
}
