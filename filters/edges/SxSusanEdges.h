#pragma once

#include "core/SxImageAlphaByte.h"

#include <array>

/* Edge detection by the SUSAN principle (the area of a mask around each pixel whose
   brightness is like the pixel's own) and line thinning. Images are one byte a
   pixel, row-major, stride = width. The edge map holds 100 for no edge and values
   below 8 for edge points: 1 an edge between pixels, 2 through the pixel, 3 moved
   by the thinning, 4..6 added by line extension. */

/** Similarity by brightness difference k = -256..256: trunc (100 exp (-(k / t)^6))
    for form 6, trunc (100 exp (-(k / t)^2)) otherwise; at(k) reads entry k. */
struct SusanBrightnessTable
{
    SusanBrightnessTable (int threshold, int form) noexcept;

    const juce::uint8* centre() const noexcept { return block.data() + centreOffset; }
    juce::uint8 at (int k) const noexcept { return centre()[k]; }

    static constexpr int centreOffset = 258;
    std::array<juce::uint8, 516> block {};
};

/** 3 x 3 mask, fixed limit 730. response and edgeMap hold width x height entries;
    the map must come in filled with 100. */
void susanEdgesSmall (const juce::uint8* image, int* response, juce::uint8* edgeMap, const juce::uint8* brightness, int width,
                      int height) noexcept;

/** The 37-pixel circular mask with the given limit. */
void susanEdges (const juce::uint8* image, int* response, juce::uint8* edgeMap, const juce::uint8* brightness, int limit,
                 int width, int height) noexcept;

/** Thins the edge map in place: drops isolated points, extends line ends, pulls
    stray points back into line and removes redundant ones. */
void susanThin (const int* response, juce::uint8* edgeMap, int width, int height) noexcept;

/** Mode 0 first whitens the pixels around each edge point; every mode then sets the
    edge points to 0. Writes are kept inside the image. */
void drawEdgePoints (juce::uint8* image, const juce::uint8* edgeMap, int width, int height, int mode) noexcept;

/** The image becomes white with its SUSAN edges (threshold 20, 3 x 3 mask, thinned) as
    one-pixel black lines. An image under 5 pixels wide or high turns all white. */
void drawSusanEdges (SxImageAlphaByte& image) noexcept;

/** Thins the bright lines (values >= 200) of the image in place with the 512-entry
    deletion table in four directional sub-passes per cycle until a cycle deletes
    nothing; deleted pixels become 0, values under 200 are never changed. */
void thinLines (SxImageAlphaByte& image) noexcept;

/** The deletion table of thinLines (1 for the 124 deletable codes). */
const std::array<juce::uint8, 512>& thinningDeletionTable() noexcept;
