#pragma once

#include "drawing/segment/SegmentRandom.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

class DisjointSetForest;

/** Working storage of the graph segmentation: row-major planes that own their
    block. A size that is negative, too large or cannot be allocated gives an
    empty plane (0 x 0), so callers test isValid() instead of catching. */
namespace segmentdetail
{
/** Largest element count one working buffer may hold: vertex indices are int32. */
constexpr std::int64_t maxElements = 0x7fffffff;

template <class T>
std::unique_ptr<T[]> tryAllocate (std::int64_t count) noexcept
{
    if (count < 0 || count > maxElements)
        return {};
    return std::unique_ptr<T[]> (new (std::nothrow) T[(size_t) std::max<std::int64_t> (count, 1)]);
}
} // namespace segmentdetail

//==============================================================================
class FloatPlane
{
public:
    FloatPlane (int width, int height, bool zeroFill);

    bool isValid() const noexcept { return data != nullptr; }

    float* row (int y) noexcept { return data.get() + (size_t) y * (size_t) width; }
    const float* row (int y) const noexcept { return data.get() + (size_t) y * (size_t) width; }

    /** Filters every row with the symmetric half-kernel (ends repeated) and writes the
        result transposed: destination must be height wide and width tall. */
    void convolveEvenTransposed (FloatPlane& destination, const std::vector<float>& kernel) const noexcept;

    /** A smoothed copy (rows, then columns); null when the working planes cannot be
        allocated. A sigma longer than the plane's longer side acts as that side, since
        every further tap would only repeat the edge pixels. */
    std::unique_ptr<FloatPlane> smooth (float sigma) const;

    int width = 0, height = 0;

private:
    std::unique_ptr<float[]> data;

    JUCE_DECLARE_NON_COPYABLE (FloatPlane)
};

//==============================================================================
/** Red, green, blue bytes per pixel, in that order. */
class RgbPlane
{
public:
    RgbPlane (int width, int height, bool zeroFill);

    bool isValid() const noexcept { return data != nullptr; }

    juce::uint8* row (int y) noexcept { return data.get() + (size_t) y * (size_t) width * 3; }
    const juce::uint8* row (int y) const noexcept { return data.get() + (size_t) y * (size_t) width * 3; }

    // The graph segmentation of this plane (GraphSegmentation.cpp). Each returns null
    // when the image is too large for its working buffers; setCount is then 0.
    std::unique_ptr<DisjointSetForest> segmentToForest (float sigma, float k, int minSize, int& setCount, bool randomColors,
                                                        SegmentRandom& random = sharedSegmentRandom()) const;
    std::unique_ptr<RgbPlane> segmentToPlane (float sigma, float k, int minSize, int& setCount, bool randomColors,
                                              SegmentRandom& random = sharedSegmentRandom()) const;
    /** Null as well for an empty palette (palette words: byte 0 alpha, 1..3 red, green, blue). */
    std::unique_ptr<RgbPlane> segmentWithPalette (float sigma, float k, int minSize, int& setCount,
                                                  const std::vector<juce::uint32>& palette) const;

    int width = 0, height = 0;

private:
    std::unique_ptr<juce::uint8[]> data;

    JUCE_DECLARE_NON_COPYABLE (RgbPlane)
};

//==============================================================================
/** The right half of a Gaussian (element 0 the centre). A sigma up to 0.01, negative
    or not finite gives (1, 0). */
std::vector<float> gaussianKernel (float sigma);

/** Scales the half-kernel so the full symmetric kernel sums to 1. */
void normalizeKernel (std::vector<float>& kernel) noexcept;
