#pragma once

#include "core/SxImageRgbaBytes.h"
#include "imaging/SxBrush.h"
#include "imaging/SxStroke.h"

#include <vector>

/** Dabs for the 360 whole-degree directions of a brush, index = degrees. */
struct DabTable
{
    /** Built from the brush; entries of one brush that does not turn its dab share one image. */
    explicit DabTable (SxBrush& brush);
    const SxImageAlphaByte& at (int index) const noexcept { return *entries[(size_t) index]; }

    std::vector<SxRef<SxImageAlphaByte>> entries;
};

/** The table entry for an angle in radians: truncated to whole degrees, then
    wrapped once into 0 … 359 (so -0.02 gives 359 and -0.01 gives 0). */
int dabTableIndex (double angle) noexcept;

/** Lays the brush's dab at the point: each covered pixel takes the colour with
    its alpha scaled by dab value * opacity (and the tiled texture, when given). */
void stampPencilDab (SxImageRgbaBytes& picture, SxPoint point, juce::uint32 colour, SxBrush& brush, float opacity,
                     float dabAngle, float textureStrength, const SxImageAlphaByte* texture);
/** Lays the dab for the angle (from the table when given) with coverage dab value * coverageScale. */
void stampRotatedDab (SxImageRgbaBytes& picture, SxPoint point, juce::uint32 colour, SxBrush& brush, float angle,
                      float coverageScale, const DabTable* table);
/** The reservoir picks the picture's colour up (pickup) and lays its own paint down (deposit). */
void stampWetDab (SxImageRgbaBytes& picture, SxImageRgbaBytes& reservoir, SxPoint point, SxBrush& brush, float deposit,
                  float angle, float pickup, const DabTable* table);

/* The renderers consume the stroke list: they may reorder and resample it and
   leave it empty. The two shuffled ones draw their order from the generator
   given (the system generator when none is, so calls differ). */

void renderPencilStrokes (SxImageRgbaBytes& picture, juce::Array<SxStroke>& strokes, SxBrush& brush, float textureStrength,
                          const SxImageAlphaByte* texture, float textureScale, bool resample, juce::Random* random = nullptr);
void renderRotatedDabStrokes (SxImageRgbaBytes& picture, juce::Array<SxStroke>& strokes, SxBrush& brush, bool resample,
                              juce::Random* random = nullptr);
void renderWetBrushStrokes (SxImageRgbaBytes& picture, juce::Array<SxStroke>& strokes, SxBrush& brush, float depositScale,
                            int seed, bool resample, float pickup);
