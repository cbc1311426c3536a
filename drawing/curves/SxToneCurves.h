#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

/* Tone curves through a natural cubic spline on 0..1. The control list is first
   completed: (0, first y) goes in front unless the first x is 0, (1, last y) is
   appended unless the last x is 1. The curve is evaluated not at x itself but at
   the first step xi + k / 255 (added up in single precision) that reaches x, and
   the value is clamped to 0..1. Points sharing an x count as their last one. */

/** Four control points (copied, not changed); the strict interval test
    xi <= x < xi+1. Outside every interval: p4's y, not clamped. */
float toneCurveValue4 (float x, juce::Point<float> p1, juce::Point<float> p2, juce::Point<float> p3, juce::Point<float> p4);

/** Completes the caller's list in place; the inclusive test xi <= x <= xi+1.
    Outside every interval: the completed list's last y. An empty list gives 0. */
float toneCurveValue (float x, std::vector<juce::Point<float>>& points);

/** Clamps every x of the caller's list into 0..1, completes it, then tabulates
    trunc (255 * toneCurveValue (i / 255)) for i = 0..255. */
std::array<int, 256> buildToneCurveTable (std::vector<juce::Point<float>>& points);
