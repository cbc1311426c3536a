#pragma once

// Pictures the benchmarks share. Smooth gradients alone flatter every filter and
// encoder, so the photograph-like one has hard edges, texture and grain too.
#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace benchpictures
{
/** The red, green and blue of pixel (x, y) of a w x h photograph-like picture: a sky
    gradient, hard-edged shapes, a two-scale value-noise texture and per-pixel grain.
    The same (x, y, w, h, seed) always gives the same colour. */
inline std::array<juce::uint8, 3> photoLikePixel (int x, int y, int w, int h, juce::uint32 seed = 1) noexcept
{
    const auto hash = [seed] (juce::uint32 a, juce::uint32 b)
    {
        auto v = a * 0x9e3779b1u ^ b * 0x85ebca77u ^ seed * 0xc2b2ae3du;
        v ^= v >> 15;
        v *= 0x2c1b3c6du;
        v ^= v >> 12;
        return v;
    };
    // Value noise: random values on a grid, blended between the grid points.
    const auto valueNoise = [&] (int cell)
    {
        const int gx = x / cell, gy = y / cell;
        const float fx = (float) (x % cell) / (float) cell, fy = (float) (y % cell) / (float) cell;
        const auto at = [&] (int i, int j) { return (float) (hash ((juce::uint32) (gx + i), (juce::uint32) (gy + j)) >> 24); };
        const float top = at (0, 0) + (at (1, 0) - at (0, 0)) * fx, bottom = at (0, 1) + (at (1, 1) - at (0, 1)) * fx;
        return top + (bottom - top) * fy - 128.0f;
    };
    const float u = (float) x / (float) std::max (1, w), v = (float) y / (float) std::max (1, h);
    float r = 90.0f + 120.0f * v, g = 130.0f + 60.0f * v, b = 210.0f - 40.0f * u; // sky
    if (v > 0.55f + 0.1f * std::sin (u * 9.0f)) // ground with a wavy horizon
    {
        r = 110.0f - 40.0f * v;
        g = 95.0f + 30.0f * u;
        b = 60.0f;
    }
    const float dx = u - 0.35f, dy = v - 0.45f;
    if (dx * dx * 4.0f + dy * dy < 0.03f) // a bright round object
    {
        r = 235.0f;
        g = 190.0f - 100.0f * dy;
        b = 150.0f;
    }
    if (u > 0.62f && u < 0.8f && v > 0.2f && v < 0.85f) // a dark building with lit windows
    {
        const bool window = (x / 23) % 3 == 1 && (y / 31) % 2 == 1;
        r = window ? 240.0f : 45.0f;
        g = window ? 220.0f : 48.0f;
        b = window ? 120.0f : 60.0f;
    }
    const float texture = 0.25f * valueNoise (64) + 0.15f * valueNoise (7);
    const float grain = (float) (hash ((juce::uint32) x, (juce::uint32) y + 0x10000u) >> 28) - 7.5f;
    const auto channel = [&] (float c) { return (juce::uint8) std::clamp ((int) (c + texture + grain), 0, 255); };
    return { channel (r), channel (g), channel (b) };
}

/** Fills an RGBA image (anything with width, height and setPixel of a colour word,
    alpha in the low byte) with the opaque photograph-like picture of its size. */
template <class Image>
void fillPhotoLike (Image& image)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const auto c = photoLikePixel (x, y, image.width, image.height);
            image.setPixel (255u | (juce::uint32) c[0] << 8 | (juce::uint32) c[1] << 16 | (juce::uint32) c[2] << 24, x, y);
        }
}

/** Colours drawn independently per pixel: nothing repeats, nothing is smooth. */
inline std::array<juce::uint8, 3> randomPixel (int x, int y, juce::uint32 seed = 1) noexcept
{
    auto v = (juce::uint32) x * 0x9e3779b1u ^ (juce::uint32) y * 0x85ebca77u ^ seed * 0xc2b2ae3du;
    v ^= v >> 15;
    v *= 0x2c1b3c6du;
    v ^= v >> 12;
    v *= 0x297a2d39u;
    v ^= v >> 15;
    return { (juce::uint8) v, (juce::uint8) (v >> 8), (juce::uint8) (v >> 16) };
}
} // namespace benchpictures
