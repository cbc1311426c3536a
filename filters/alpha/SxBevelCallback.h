#pragma once

#include "imaging/NoiseGenerator.h"

/** Maps a bevel's profile value: the bevels hand it each value (0..1) with the
    pixel's column and row and a scale (1.0 from the bevels here). The bevels
    call it from several threads at once, so a mapping reads only its own
    settings. The base mapping keeps the value. */
class SxBevelCallback
{
public:
    virtual ~SxBevelCallback() = default;

    virtual float map (float value, float x, float y, float scale);
};

/** A hard edge: every value above 0 becomes 1. */
class SxBevelStraight : public SxBevelCallback
{
public:
    float map (float value, float x, float y, float scale) override;
};

/** A torn edge: a value in (0, 1) becomes 1 where it is at least (outside) or
    above (inside) the fractal noise at (x / scale / (ripScale * 12) + 100, y
    likewise), else 0; values of 1 or more give 1, of 0 or less give 0. */
class SxBevelRipOutside : public SxBevelCallback
{
public:
    /** The noise is made with seed 200 and then takes seed as its float seed. */
    SxBevelRipOutside (int seed, float ripScale);
    float map (float value, float x, float y, float scale) override;

    NoiseGenerator noise { 200.0f };
    float ripScale = 1.0f;
};

class SxBevelRipInside : public SxBevelCallback
{
public:
    SxBevelRipInside (int seed, float ripScale);
    float map (float value, float x, float y, float scale) override;

    NoiseGenerator noise { 200.0f };
    float ripScale = 1.0f;
};
