#pragma once

#include "core/SxImageRgbaBytes.h"
#include "imaging/SxStroke.h"

/* Pencil drawings of a picture, drawn into the target with the pencil brush.
   The picture is only read; picture and target may be one image. The stroke
   order comes from the generator given (the system generator when none is). */

struct PencilPaper
{
    float textureStrength = 0.0f;
    const SxImageAlphaByte* texture = nullptr; // none: no paper texture
    float textureScale = 1.0f;
};

/** Hatching strokes plus contour strokes. */
void pencilDrawing (const SxImageRgbaBytes& picture, SxImageRgbaBytes& target, int count, int seed, float hatchLength,
                    float hatchVariation, float pencilSize, float hatchAngleOffset, const PencilPaper& paper,
                    juce::Random* random = nullptr);

/** Contour strokes only. */
void pencilOutlineDrawing (const SxImageRgbaBytes& picture, SxImageRgbaBytes& target, int density, int seed,
                           float pencilSize, const PencilPaper& paper, juce::Random* random = nullptr);

/** The side of the square the sketch edge strokes are found in. */
constexpr int sketchWorkingSide = 1500;

/** The size the sketch edge strokes are found at: the picture fitted into
    side x side (scaled up or down), plus one pixel each way. */
juce::Point<int> sketchWorkingSize (int width, int height, int side = sketchWorkingSide) noexcept;

/** Sketch edge strokes found at the working size and mapped back to the
    picture; appends to the list, then rescales and recolours every stroke in it. */
void buildScaledSketchStrokes (const SxImageRgbaBytes& picture, juce::Array<SxStroke>& strokes, int density, int seed,
                               float pencilSize, juce::uint32 strokeColour, float edgeDetail,
                               int workingSide = sketchWorkingSide);

/** buildScaledSketchStrokes drawn with the pencil. */
void pencilSketchDrawing (const SxImageRgbaBytes& picture, SxImageRgbaBytes& target, int density, int seed, float pencilSize,
                          const PencilPaper& paper, juce::uint32 strokeColour, float edgeDetail, juce::Random* random = nullptr);
