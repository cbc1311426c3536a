#pragma once

#include "imaging/SxStroke.h"

/** Replays strokes into the mask in order: each stroke's points stamped with a
    brush of diameter trunc (mDiameter), softness 0.5, strength 1 (erasing with
    strength mOpacity for style 1; otherwise adding trunc (mOpacity * 255), or
    the byte mOpacity when it is above 1). Each thread keeps its own cached
    brush, rebuilt when a stroke asks for another diameter. */
void drawStrokes (SxImageAlphaByte& mask, const juce::Array<SxStroke>& strokes);
void drawStrokes (SxImageAlphaByte& mask, const juce::Array<SxCorvellaStroke>& strokes);

/** Writes into target the image's pixels with alpha scaled by the tiled,
    resampled texture thresholded at 255 - amount * 255. Sizes must match. */
void applyPencilTexture (const SxImageRgbaBytes& image, SxImageRgbaBytes& target, const SxImageAlphaByte& texture,
                         float scale, float amount, bool soft);

/** Scales each mask value by the tiled texture, through a gain or the
    brightness-and-contrast curve, faded by amount. */
void applyTexture (SxImageAlphaByte& mask, const SxImageAlphaByte& texture, float scale, float gain, bool useGain, float amount);
