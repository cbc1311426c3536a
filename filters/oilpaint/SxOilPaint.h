#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/SxWorkerThread.h"

#include <juce_core/juce_core.h>

/* Oil paint: every pixel takes the colour that dominates its neighbourhood.
   The neighbours are sorted into 256 bins by intensity
   (floor (0.2126 r + 0.7152 g + 0.0722 b)), and the new colour is the mean
   colour of each bin weighted by how full the bin is, raised to the eighth
   power. The neighbourhood is a disc, or the shape of a brush mask (its
   bytes of 128 and more, the mask scaled to the mask size). Alpha is kept,
   and transparent pixels take part like any other. A neighbourhood with no
   pixel in it gives black. */

/** Writes channels 1 .. channelCount - 1 of the pixel from the histogram: each
    channel the weighted mean sum / count of the bins with weight
    (count / largest count)^exponent, divided by the weights' total plus
    0.000001, truncated and clamped. Byte 0 is left alone. */
void weightedHistogramColour (const int* count, const int* const* sums, float exponent, juce::uint8* pixel, int channelCount) noexcept;

/** The disc form: radius trunc (maskSize) / 2. */
void oilPaintRound (SxImageRgbaBytes& image, float maskSize);

/** The brush form: the mask scaled to (trunc (maskSize) + 1) square, centred
    on each pixel. */
void oilPaintMasked (SxImageRgbaBytes& image, const SxImageAlphaByte& mask, float maskSize);

/** oilPaintMasked with the upper half of the image on a WeightedMaskThread and
    the lower half here; each half carries enough rows of the other for its
    neighbourhoods, so the bytes equal the one-thread filter's. */
void applyWeightedMask (SxImageRgbaBytes& image, const SxImageAlphaByte& mask, float maskSize);

/** The worker of applyWeightedMask: filters its image part with its mask. Owns neither. */
class WeightedMaskThread : public SxWorkerThread
{
public:
    WeightedMaskThread (SxImageRgbaBytes& part, const SxImageAlphaByte& mask, float maskSize);
    ~WeightedMaskThread() override;

private:
    void work() override;

    SxImageRgbaBytes& part;
    const SxImageAlphaByte& mask;
    float maskSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WeightedMaskThread)
};
