#pragma once

#include "core/SxImageRgbaBytes.h"

#include <array>

/* Posterise to a few tone levels shared by all four channels, the levels refined
   on the image's opacity-weighted histogram by centroid steps measured in linear
   light g (v) = (v / 255)^2.2. A level set holds entry v = v when v is a level
   (0 and 255 always are); a level table maps each value to its level. */

using SxLevelSet = std::array<int, 256>;
using SxLevelTable = std::array<int, 256>;

/** Posterises in place. The level count is clamped to 2..256; the first set is that
    many levels spaced evenly in linear light (one fewer when more than two are asked
    for and the histogram's bin 0 is not empty), refined until the error stops changing (at most 100 steps). With
    dither, neighbouring pixels alternate between the two levels around a value. */
void posteriseRefined (SxImageRgbaBytes& image, int levelCount, bool dither) noexcept;

/** One centroid step on a 256-bin histogram: each level other than 0 and 255 moves to
    the floor of the mean of the values mapped to it; unused levels go away. */
void refineLevels (const std::array<double, 256>& histogram, SxLevelSet& levels) noexcept;

/** The nearest level in linear light (ties up); favouring the lower level, only the
    top third of each interval goes up. */
void buildLevelTable (const SxLevelSet& levels, SxLevelTable& table, bool favourLower) noexcept;

/** Everything from one third of each interval up goes to the upper level. */
void buildLevelTableFavourUpper (const SxLevelSet& levels, SxLevelTable& table) noexcept;

/** Maps every pixel; a pixel whose alpha maps to 0 becomes 0. With dither, the
    favour-upper table serves pixels with an even row + column, the favour-lower
    table the others. */
void applyLevelTables (SxImageRgbaBytes& image, const SxLevelSet& levels, bool dither) noexcept;
