#pragma once

#include "imaging/SxFloatGrid.h"

#include <utility>

/** The float height map of a relief: one height per pixel, row after row.
    It is a float grid with the operations the relief, shadow and paper
    effects ask of a height map; a map of zeros is flat. */
class SxHeightMap : public SxFloatGrid
{
public:
    SxHeightMap() = default;
    /** An owned map of zeros (empty when the size cannot be allocated). */
    SxHeightMap (int w, int h) : SxFloatGrid (w, h) {}
    /** A view of width x height floats that the caller keeps alive. */
    SxHeightMap (float* v, int w, int h) noexcept : SxFloatGrid (v, w, h) {}

    /** The least and the greatest height; an empty map gives (65535, -65535). */
    std::pair<float, float> getHeightRange() const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxHeightMap)
};
