/*
 * Works out a value on one of 18 curves from the elapsed time, without keeping any state between
 * calls. The function at the end picks the formula by number: the short ones are written out in
 * place, while the elastic and bounce ones go through the helpers above it. The formulas divide by
 * d, so it must not be 0, and t is not clamped to the range 0 to d.
 */
#include "kit/animation/Ease.h"

#include <cmath>
#include <optional>

namespace
{
constexpr float pi = 3.14159265358979323846f;
constexpr float backOvershoot = 1.70158f;
constexpr float backInOutFactor = 1.525f;

// Bounce: four parabolas of factor 7.5625 split at 1/2.75, 2/2.75 and 2.5/2.75.
float bounceOut (float t, float b, float c, float d)
{
    constexpr float k = 7.5625f, span = 2.75f;
    t /= d;

    if (t < 1.0f / span)
        return c * (k * t * t) + b;

    if (t < 2.0f / span)
    {
        // Each later arc is shifted to its own centre and raised. At t/d = 0.5, t becomes 0.5 -
        // 0.5455 = -0.0455, and 7.5625 * t * t + 0.75 gives about 0.766 of c.
        t -= 1.5f / span;
        return c * (k * t * t + 0.75f) + b;
    }

    if (t < 2.5f / span)
    {
        t -= 2.25f / span;
        return c * (k * t * t + 0.9375f) + b;
    }

    t -= 2.625f / span;
    return c * (k * t * t + 0.984375f) + b;
}

float bounceIn (float t, float b, float c, float d)
{
    // The out curve run backwards in time and taken from c. It is called with a start of 0 so that
    // b is added just once.
    return c - bounceOut (d - t, 0.0f, c, d) + b;
}

// Elastic curves with amplitude c (so the phase offset is a quarter period);
// they meet their ends exactly.
std::optional<float> elasticEnd (float t, float b, float c, float d)
{
    // The decaying factor only falls to 2^-10, about a thousandth, so the formulas alone would
    // stop slightly short of an end.
    if (t == 0.0f)
        return b;

    if (t == d)
        return b + c;

    return std::nullopt;
}

float elasticIn (float t, float b, float c, float d)
{
    if (auto end = elasticEnd (t, b, c, d))
        return *end;

    const float p = d * 0.3f;
    const float s = p / 4.0f;
    // t now runs from -1 to 0, so the swing grows from 2^-10 to its full size at the end.
    t = t / d - 1.0f;
    return -(c * std::pow (2.0f, 10.0f * t) * std::sin ((t * d - s) * (2.0f * pi) / p)) + b;
}

float elasticOut (float t, float b, float c, float d)
{
    if (auto end = elasticEnd (t, b, c, d))
        return *end;

    const float p = d * 0.3f;
    const float s = p / 4.0f;
    t /= d;
    return c * std::pow (2.0f, -10.0f * t) * std::sin ((t * d - s) * (2.0f * pi) / p) + c + b;
}

float elasticInOut (float t, float b, float c, float d)
{
    if (auto end = elasticEnd (t, b, c, d))
        return *end;

    // The period is 1.5 times longer than in the one-way curves. Both halves give b + c / 2 at t =
    // 0, where they meet.
    const float p = d * (0.3f * 1.5f);
    const float s = p / 4.0f;
    t = t / (d / 2.0f) - 1.0f;

    if (t < 0.0f)
        return -0.5f * (c * std::pow (2.0f, 10.0f * t) * std::sin ((t * d - s) * (2.0f * pi) / p)) + b;

    return c * std::pow (2.0f, -10.0f * t) * std::sin ((t * d - s) * (2.0f * pi) / p) * 0.5f + c + b;
}
} // namespace

float ease (int type, float t, float b, float c, float d)
{
    switch (type)
    {
        case 0: return c - c * std::cos (t / d * (pi / 2.0f)) + b;
        case 1: return c * std::sin (t / d * (pi / 2.0f)) + b;
        case 2: return -c / 2.0f * (std::cos (pi * t / d) - 1.0f) + b;

        case 3: t /= d; return c * t * t + b;
        case 4: t /= d; return -c * t * (t - 2.0f) + b;
        case 5:
            // t now runs from 0 to 2, with the halves joined at 1. At three quarters of the time t
            // is 1.5, then 0.5 after the shift, and the result is b + 0.875 * c.
            t /= d / 2.0f;
            if (t < 1.0f)
                return c / 2.0f * t * t + b;
            t -= 1.0f;
            return -c / 2.0f * (t * (t - 2.0f) - 1.0f) + b;

        // Once t exceeds d the root's argument is negative and the result is not a number.
        // AnimationTask::advance() finishes a task before that happens.
        case 6: t /= d; return -c * (std::sqrt (1.0f - t * t) - 1.0f) + b;
        case 7: t = t / d - 1.0f; return c * std::sqrt (1.0f - t * t) + b;
        case 8:
            t /= d / 2.0f;
            if (t < 1.0f)
                return -c / 2.0f * (std::sqrt (1.0f - t * t) - 1.0f) + b;
            t -= 2.0f;
            return c / 2.0f * (std::sqrt (1.0f - t * t) + 1.0f) + b;

        case 9:
        {
            // The curve first goes the wrong way, to about a tenth of c before b, so results can
            // lie outside b to b + c.
            const float s = backOvershoot;
            t /= d;
            return c * t * t * ((s + 1.0f) * t - s) + b;
        }
        case 10:
        {
            const float s = backOvershoot;
            t = t / d - 1.0f;
            return c * (t * t * ((s + 1.0f) * t + s) + 1.0f) + b;
        }
        case 11:
        {
            // Each half is scaled by c / 2. The larger overshoot makes up for that and keeps the
            // swing at about a tenth of c.
            const float s = backOvershoot * backInOutFactor;
            t /= d / 2.0f;
            if (t < 1.0f)
                return c / 2.0f * (t * t * ((s + 1.0f) * t - s)) + b;
            t -= 2.0f;
            return c / 2.0f * (t * t * ((s + 1.0f) * t + s) + 2.0f) + b;
        }

        case 12: return elasticIn (t, b, c, d);
        case 13: return elasticOut (t, b, c, d);
        case 14: return elasticInOut (t, b, c, d);

        case 15: return bounceIn (t, b, c, d);
        case 16: return bounceOut (t, b, c, d);
        case 17:
            // Each half runs a whole bounce in half the time. The inner calls start from 0, so the
            // halving does not affect b.
            if (t < d / 2.0f)
                return bounceIn (t * 2.0f, 0.0f, c, d) * 0.5f + b;
            return bounceOut (t * 2.0f - d, 0.0f, c, d) * 0.5f + c * 0.5f + b;

        default: return 0.0f;
    }
}
