#pragma once

/** Maps a bevel's profile value: the bevels hand it each value (0..1) with the
    pixel's column and row and a scale (1.0 from the bevels here). The relief
    profiles of the drawing code implement it. */
class SxBevelCallback
{
public:
    virtual ~SxBevelCallback() = default;

    virtual float map (float value, float x, float y, float scale) = 0;
};
