#pragma once

/** Robert Penner's easing equations, numbered 0 to 17 (sine, quadratic,
    circular, back, elastic and bounce; in, out and in-out each).
    t is the elapsed time, b the start value, c the change and d the duration;
    the result is the value at t. Any other type gives 0. Single precision, as
    the animations were tuned with it. */
float ease (int type, float t, float b, float c, float d);

/** The number of easing curves. */
constexpr int numEaseTypes = 18;
