#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

/** The lines of a pencil-sketch rendering made bright: its grey, inverted,
    with the contrast curve the stroke builders trace and scan. */
SxImageAlphaByte invertedSketchLines (const SxImageRgbaBytes& sketch);

/** True for an image with pixels and a non-zero size. */
bool hasArea (const SxImageRgbaBytes& picture) noexcept;
