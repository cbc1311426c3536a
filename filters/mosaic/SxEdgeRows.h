#pragma once

#include "filters/mosaic/SxMosaicEdges.h"

/* The row loops of the mosaic's edge maps, each chosen by vector tier and each giving
   the bytes of the plain steps in SxMosaicEdges.cpp (gradientFilter's weighted sums,
   maxDeviationChannel's choice, the truncated gradient length). */

/** out[i] = clamp (trunc (sum of k.taps[t] x rows[t][i] over t = 0..6, divided by
    k.normaliser) + bias, 0, 255) for i in [0, count): one pass of the separable filter,
    across seven rows (rows[t] the row at offset t - 3) or along one (rows[t] the same
    row shifted by t - 3 pixels). The vector lanes take taps within +-255 and normalisers
    from 1 to 4095, as every kernel of SxMosaicEdges has; others take the plain steps. */
void filterEdgeBytes (const juce::uint8* const rows[7], juce::uint8* out, int count, const EdgeKernel& k, int bias) noexcept;

/** Per pixel of four bytes the byte farthest from 128, the earlier on ties (128 when
    all four are 128), into out[0 .. pixels). */
void strongestEdgeBytes (const juce::uint8* filtered, juce::uint8* out, int pixels) noexcept;

/** out[i] = min (255, trunc (sqrt ((gx[i] - 128)^2 + (gy[i] - 128)^2))) for i in [0, count). */
void edgeLengths (const juce::uint8* gx, const juce::uint8* gy, juce::uint8* out, int count) noexcept;
