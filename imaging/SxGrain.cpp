#include "imaging/SxGrain.h"

#include "core/SxNumeric.h"
#include "imaging/NoiseGenerator.h"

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

inline float smoothStep (float t) noexcept { return t * t * (3.0f - 2.0f * t); }

/** One octave of one row added into the accumulator. */
void accumulateOctave (const NoiseGenerator& noise, int* accumulator, int width, float rowPosition,
                       float offsetX, float frequency, float weight, float cellSize)
{
    const float fy = rowPosition * frequency / cellSize;
    const int m = sxTruncate (fy);
    const float sy = smoothStep (fy - (float) m);
    const auto keyTop = noise.rowKey ((juce::uint32) m);
    const auto keyBottom = noise.rowKey ((juce::uint32) m + 1);

    int cell = std::numeric_limits<int>::min();
    int topLeft = 0, topRight = 0, bottomLeft = 0, bottomRight = 0;

    for (int k = 0; k < width; ++k)
    {
        const float fx = ((float) k + offsetX) * frequency / cellSize;
        const int n = sxTruncate (fx);
        if (n != cell)
        {
            // Corners are reused while the column stays in the same lattice cell.
            cell = n;
            topLeft = noiseHash ((juce::uint32) n, keyTop);
            topRight = noiseHash ((juce::uint32) n + 1, keyTop);
            bottomLeft = noiseHash ((juce::uint32) n, keyBottom);
            bottomRight = noiseHash ((juce::uint32) n + 1, keyBottom);
        }
        const float sx = smoothStep (fx - (float) n);
        const int top = sxTruncate ((float) topLeft + (float) (topRight - topLeft) * sx);
        const int bottom = sxTruncate ((float) bottomLeft + (float) (bottomRight - bottomLeft) * sx);
        const int value = sxTruncate ((float) top + (float) (bottom - top) * sy);
        accumulator[k] = sxTruncate ((float) value * weight + (float) accumulator[k]);
    }
}

class GenerateGrainThread final : public juce::Thread
{
public:
    GenerateGrainThread (SxImageAlphaByte& maskToFill, float sizeValue, float scaleValue, int seedValue, int rows)
        : juce::Thread ("GenerateGrainThread"), mask (maskToFill), size (sizeValue), scale (scaleValue),
          seed (seedValue), rowCount (rows)
    {
    }

    void run() override { fillGrain (mask, size, scale, seed, 0.0f, 0.0f, 0, rowCount); }

private:
    SxImageAlphaByte& mask;
    float size, scale;
    int seed, rowCount;
};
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

    std::vector<int> accumulator ((size_t) mask.width);
    for (int r = 0; r < rowCount; ++r)
    {
        std::fill (accumulator.begin(), accumulator.end(), 0);
        const float rowPosition = (float) r + offsetY;
        for (int j = 0; j < noise.octaves; ++j)
            accumulateOctave (noise, accumulator.data(), mask.width, rowPosition, offsetX,
                              noise.octaveFrequencies[j], noise.amplitudes[j], cellSize);

        auto* line = mask.getLine (firstRow + r);
        for (int k = 0; k < mask.width; ++k)
            line[k] = (juce::uint8) std::clamp (accumulator[(size_t) k] / accumulatorToByte, 0, 255);
    }
}

void generateGrain (SxImageAlphaByte& mask, float size, float scale, int seed)
{
    if (! mask.hasPixels())
        return;

    const int upperRows = mask.height / 2;
    GenerateGrainThread worker (mask, size, scale, seed, upperRows);
    const bool started = upperRows > 0 && worker.startThread();

    fillGrain (mask, size, scale, seed, 0.0f, (float) upperRows, upperRows, mask.height - upperRows);

    if (started)
        worker.waitForThreadToExit (-1); // the worker writes into the mask: never leave before it ends
    else if (upperRows > 0)
        worker.run(); // no thread could be started: fill the upper half here
}
