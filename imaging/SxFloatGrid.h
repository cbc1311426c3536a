#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <memory>

/** A single-channel grid of floats, row after row: height fields of the paper
    shading and float coverage masks. Either owns its values or views a buffer
    the caller keeps alive. A size that cannot be allocated gives an empty grid.
*/
class SxFloatGrid
{
public:
    SxFloatGrid() = default;
    /** An owned grid of zeros. */
    SxFloatGrid (int width, int height);
    /** A view of width x height floats that the caller keeps alive. */
    SxFloatGrid (float* values, int width, int height) noexcept;

    float* getLine (int y) noexcept { return values + (size_t) y * (size_t) width; }
    const float* getLine (int y) const noexcept { return values + (size_t) y * (size_t) width; }
    /** The value at (x, y), coordinates clamped into the grid; 0 for an empty grid. */
    float atClamped (int x, int y) const noexcept;
    bool hasValues() const noexcept { return values != nullptr; }
    bool ownsValues() const noexcept { return storage != nullptr; }

    float* values = nullptr;
    int width = 0, height = 0;

private:
    struct FreeValues
    {
        void operator() (float* block) const noexcept { std::free (block); }
    };
    // calloc: a big grid's zeros cost nothing until its pages are touched, and
    // then each thread brings in the pages of its own rows.
    std::unique_ptr<float, FreeValues> storage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxFloatGrid)
};

/** The further filters' name for the same single-channel float image. */
using SxFloatPlane = SxFloatGrid;
