#include "imaging/SxBrightnessContrast.h"

#include <algorithm>
#include <cmath>

float brightnessContrastValue (float v, float brightness, float contrast) noexcept
{
    v = brightness < 0.0f ? v * (brightness + 1.0f) : v + (1.0f - v) * brightness;
    if (contrast == 0.0f)
        return v;

    const bool lower = v <= 0.5f;
    float base, exponent;
    if (contrast < 0.0f)
    {
        exponent = contrast + 1.0f;
        base = lower ? 2.0f * v : 2.0f * (1.0f - v);
    }
    else
    {
        constexpr float fullContrastExponent = 127.0f; // stands in for 1 / 0: a hard step
        base = std::max (lower ? v : 1.0f - v, 0.0f) * 2.0f;
        exponent = contrast == 1.0f ? fullContrastExponent : 1.0f / (1.0f - contrast);
    }
    const float e = std::pow (base, exponent) * 0.5f;
    return lower ? e : 1.0f - e;
}
