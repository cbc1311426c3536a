#pragma once

#include "core/SxImageAlphaByte.h"

/** An edge image: the narrow Gaussian blur (radius clamp (trunc (radius), 1, 20)) less
    the wide one (clamp (trunc (radius + 2), 1, 20)) where positive, else 0, stretched
    so that its largest value becomes 255 (a flat image gives all zeros). Images
    of different sizes are left alone. */
void differenceOfBlursAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius) noexcept;
