#pragma once

/** The brightness-and-contrast curve of one value in 0..1: brightness (-1..1)
    first, then an S-shaped (contrast > 0) or flattening (contrast < 0) curve
    around 0.5. Contrast 0 returns the brightened value. */
float brightnessContrastValue (float v, float brightness, float contrast) noexcept;
