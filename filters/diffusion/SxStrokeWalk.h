#pragma once

#include "core/SxImageAlphaByte.h"

#include <juce_core/juce_core.h>

#include <cstddef>

/** One direction's walks of the stroke smoothing over one row. Each pixel walks from
    itself along the field's packed directions (low byte x, high byte y, 128 = still,
    64 = one pixel), summing the colours it lands on until its stroke length is used
    up or it leaves the image, and adds the mean / directionCount to its output bytes
    (three planes, plane bytes apart); an empty walk writes 0. */
struct SxStrokeWalk
{
    const juce::uint32* colours = nullptr;     // red | green << 8 | blue << 16, width x height
    const juce::uint16* directions = nullptr;  // fieldWidth x fieldHeight and one spare entry after them
    const SxImageAlphaByte* mask = nullptr;    // shortens the strokes where given
    unsigned char* out = nullptr;
    size_t plane = 0;
    int width = 0, height = 0, fieldWidth = 0, fieldHeight = 0;
    float fieldScaleX = 1.0f, fieldScaleY = 1.0f; // field size / image size
    float strokeScale = 0.0f, lengthFactor = 0.0f, walkStep = 1.0f, directionCount = 1.0f;
};

/** The walks of every pixel of row y, eight at a time where the processor allows, with
    the same bytes as one at a time. */
void walkStrokeRow (const SxStrokeWalk& walk, int y) noexcept;
