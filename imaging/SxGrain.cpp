#include "imaging/SxGrain.h"

#include "core/SxNumeric.h"
#include "imaging/NoiseGenerator.h"
#include "imaging/SxParallel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// The grain's noise settings: fine detail over seven octaves.
constexpr float grainLacunarity = 5.0f;
constexpr float grainFrequency = 20.0f;
constexpr int grainOctaves = 7;
constexpr float grainPersistence = 0.75f;
constexpr float cellSizeDivisor = 15.0f;   // size 15 gives one lattice cell per pixel at scale 1
constexpr int accumulatorToByte = 257;      // 65535 / 255: lattice values back to bytes
constexpr int minRowsPerBand = 16;          // below this a thread costs more than it saves

/** noiseHash of every 16-bit value: the hash depends on the low 16 bits of
    a ^ b alone, so one table read replaces its four permutation reads. */
struct HashTable
{
    juce::uint16 values[65536];

    HashTable() noexcept
    {
        for (juce::uint32 v = 0; v < 65536; ++v)
            values[v] = (juce::uint16) noiseHash (v, 0);
    }

    int operator() (juce::uint32 a, juce::uint32 b) const noexcept { return values[(a ^ b) & 0xffffu]; }
};

const HashTable& hashTable()
{
    static const HashTable table; // built once, thread-safe
    return table;
}

inline float smoothStep (float t) noexcept { return t * t * (3.0f - 2.0f * t); }

/** Truncation toward zero; the checked form also saturates and maps NaN to 0. */
template <bool checked>
inline int truncateValue (float v) noexcept
{
    if constexpr (checked)
        return sxTruncate (v);
    else
        return (int) v;
}

/** The lattice cell and the smoothed position within it of every column of
    one octave: the same for every row, so worked out once per fill. */
struct OctaveColumns
{
    std::vector<int> cell;
    std::vector<float> weight;
    bool checked = true;
};

template <bool checked>
void fillOctaveColumns (OctaveColumns& columns, int width, float offsetX, float frequency, float cellSize)
{
    columns.cell.resize ((size_t) width);
    columns.weight.resize ((size_t) width);
    for (int k = 0; k < width; ++k)
    {
        const float fx = ((float) k + offsetX) * frequency / cellSize;
        const int n = truncateValue<checked> (fx);
        columns.cell[(size_t) k] = n;
        columns.weight[(size_t) k] = smoothStep (fx - (float) n);
    }
}

/** The four lattice corners of every column of one row of one octave. */
struct RowCorners
{
    std::vector<int> topLeft, topRight, bottomLeft, bottomRight;

    void resize (int width)
    {
        for (auto* v : { &topLeft, &topRight, &bottomLeft, &bottomRight })
            v->resize ((size_t) width);
    }
};

/** One octave of one row added into the accumulator. The unchecked form is for
    rows whose lattice positions all fit an int: its results are the same. The
    corners are looked up first and the blend runs as a second loop without
    branches or table reads, which the compiler turns into vector code; the
    arithmetic and its order are those of a single loop, so are the bytes. */
template <bool checked>
void accumulateOctave (const NoiseGenerator& noise, int* accumulator, int width, float rowPosition,
                       const OctaveColumns& columns, float frequency, float weight, float cellSize,
                       RowCorners& corners)
{
    const float fy = rowPosition * frequency / cellSize;
    const int m = sxTruncate (fy);
    const float sy = smoothStep (fy - (float) m);
    const auto keyTop = noise.rowKey ((juce::uint32) m);
    const auto keyBottom = noise.rowKey ((juce::uint32) m + 1);
    const auto& hash = hashTable();
    const int* cells = columns.cell.data();
    const float* weights = columns.weight.data();
    int* const tl = corners.topLeft.data();
    int* const tr = corners.topRight.data();
    int* const bl = corners.bottomLeft.data();
    int* const br = corners.bottomRight.data();

    int cell = std::numeric_limits<int>::min();
    int topLeft = 0, topRight = 0, bottomLeft = 0, bottomRight = 0;

    for (int k = 0; k < width; ++k)
    {
        const int n = cells[k];
        if (n != cell)
        {
            // Corners are reused while the column stays in the same lattice
            // cell, and the right-hand pair becomes the left-hand one when it
            // steps into the next cell.
            if (k > 0 && (juce::uint32) n == (juce::uint32) cell + 1)
            {
                topLeft = topRight;
                bottomLeft = bottomRight;
            }
            else
            {
                topLeft = hash ((juce::uint32) n, keyTop);
                bottomLeft = hash ((juce::uint32) n, keyBottom);
            }
            cell = n;
            topRight = hash ((juce::uint32) n + 1, keyTop);
            bottomRight = hash ((juce::uint32) n + 1, keyBottom);
        }
        tl[k] = topLeft;
        tr[k] = topRight;
        bl[k] = bottomLeft;
        br[k] = bottomRight;
    }

    for (int k = 0; k < width; ++k)
    {
        const float sx = weights[k];
        const int top = truncateValue<checked> ((float) tl[k] + (float) (tr[k] - tl[k]) * sx);
        const int bottom = truncateValue<checked> ((float) bl[k] + (float) (br[k] - bl[k]) * sx);
        const int value = truncateValue<checked> ((float) top + (float) (int) ((juce::uint32) bottom - (juce::uint32) top) * sy);
        accumulator[k] = truncateValue<checked> ((float) value * weight + (float) accumulator[k]);
    }
}

/** Whether every lattice position of the row's columns fits an int (then the unchecked loop gives the same values). */
bool columnsFitInt (int width, float offsetX, float frequency, float cellSize) noexcept
{
    constexpr float limit = 2.0e9f;
    const float first = offsetX * frequency / cellSize;
    const float last = ((float) width + offsetX) * frequency / cellSize;
    return std::abs (first) < limit && std::abs (last) < limit;
}
} // namespace

void fillGrain (SxImageAlphaByte& mask, float size, float scale, int seed,
                float offsetX, float offsetY, int firstRow, int rowCount)
{
    if (! mask.hasPixels())
        return;
    firstRow = std::clamp (firstRow, 0, mask.height);
    if (rowCount < 0 || rowCount > mask.height - firstRow)
        rowCount = mask.height - firstRow;

    const float cellSize = size / cellSizeDivisor * scale;
    if (! (cellSize > 0.0f) || ! std::isfinite (cellSize))
    {
        for (int r = 0; r < rowCount; ++r)
            std::fill_n (mask.getLine (firstRow + r), mask.width, (juce::uint8) 0);
        return;
    }

    NoiseGenerator noise ((float) seed);
    noise.setLacunarity (grainLacunarity);
    noise.setFrequency (grainFrequency);
    noise.setOctaves (grainOctaves);
    noise.setPersistence (grainPersistence);

    OctaveColumns columns[NoiseGenerator::maxOctaves];
    for (int j = 0; j < noise.octaves; ++j)
    {
        const float frequency = noise.octaveFrequencies[j];
        columns[j].checked = ! columnsFitInt (mask.width, offsetX, frequency, cellSize);
        if (columns[j].checked)
            fillOctaveColumns<true> (columns[j], mask.width, offsetX, frequency, cellSize);
        else
            fillOctaveColumns<false> (columns[j], mask.width, offsetX, frequency, cellSize);
    }

    std::vector<int> accumulator ((size_t) mask.width);
    RowCorners corners;
    corners.resize (mask.width);
    for (int r = 0; r < rowCount; ++r)
    {
        std::fill (accumulator.begin(), accumulator.end(), 0);
        const float rowPosition = (float) r + offsetY;
        for (int j = 0; j < noise.octaves; ++j)
        {
            const float frequency = noise.octaveFrequencies[j];
            if (columns[j].checked)
                accumulateOctave<true> (noise, accumulator.data(), mask.width, rowPosition, columns[j], frequency,
                                        noise.amplitudes[j], cellSize, corners);
            else
                accumulateOctave<false> (noise, accumulator.data(), mask.width, rowPosition, columns[j], frequency,
                                         noise.amplitudes[j], cellSize, corners);
        }

        auto* line = mask.getLine (firstRow + r);
        for (int k = 0; k < mask.width; ++k)
            line[k] = (juce::uint8) std::clamp (accumulator[(size_t) k] / accumulatorToByte, 0, 255);
    }
}

void generateGrain (SxImageAlphaByte& mask, float size, float scale, int seed)
{
    if (! mask.hasPixels())
        return;

    // Every row depends on its absolute position alone, so bands of rows on
    // as many threads as there are processors give the bytes of one pass.
    sxParallelRows (mask.height, minRowsPerBand, [&] (int firstRow, int endRow)
    {
        fillGrain (mask, size, scale, seed, 0.0f, (float) firstRow, firstRow, endRow - firstRow);
    });
}
