#pragma once

#include <juce_core/juce_core.h>

#include <array>

/* Wide loops for the per-pixel tone maps, chosen at run time by the processor and the
   vector-width limit. Each handles a leading part of a row and returns how many pixels
   it did; the caller finishes the rest one at a time, and every part gives the bytes
   the one-at-a-time loop gives. */

using SxByteTable = std::array<juce::uint8, 256>;

/** Bytes 1..3 of each four-byte pixel through the table, byte 0 kept. */
int sxMapColourBytesWide (juce::uint8* pixels, int count, const SxByteTable& table) noexcept;

/** Every byte through the table. */
int sxMapBytesWide (juce::uint8* bytes, int count, const SxByteTable& table) noexcept;

/** Each pixel becomes ramp[max (0, min (trunc ((0.32 R + 0.39 G + 0.29 B) x scale), last))]
    with the luminance summed in float in that order (R in byte 1, G in 2, B in 3). */
int sxRampByLuminanceWide (juce::uint8* pixels, int count, const juce::uint32* ramp, int last, float scale) noexcept;
