#pragma once

#include "core/imageformats/ReadLimits.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

/** Keys under which decoded images carry their file metadata in
    juce::Image::getProperties(), and the limits every decoder shares. */
namespace imagemetadata
{
inline const juce::Identifier resX { "resX" };
inline const juce::Identifier resY { "resY" };
inline const juce::Identifier originalImageHadAlpha { "originalImageHadAlpha" };
inline const juce::Identifier markerCount { "markerCount" };

/** "Marker0", "Marker1", ...: the marker code of saved JPEG segment n. */
juce::Identifier markerKey (int n);
/** "MarkerData0", ...: the segment's bytes after its length field, as memory-block base-64 text. */
juce::Identifier markerDataKey (int n);

/** Resolution written when an image carries none, in dots per inch. */
constexpr double defaultDpi = 72.0;

/** Resolutions are kept inside what a JPEG density field (16 bits) can hold. */
constexpr double minDpi = 1.0;
constexpr double maxDpi = 65535.0;

/** Clamps a resolution to minDpi..maxDpi; NaN and infinities give the default. */
double clampDpi (double dpi) noexcept;

/** The units in which files state a density: JFIF 1 and 2, EXIF and TIFF 2 and 3,
    PNG pHYs 1 (metre); "none" is an aspect ratio only (JFIF 0, EXIF/TIFF 1, pHYs 0). */
enum class DensityUnit
{
    none,
    perInch,
    perCentimetre,
    perMetre
};

/** The one rule every reader follows: a stated density in whole dots per inch,
    rounded to the nearest dot (118 px/cm and 11811 px/m are both 300 dpi) and
    kept within minDpi..maxDpi. 0 when the file states no usable density (no
    unit, zero, negative, not a number); the caller then keeps its default. */
double dpiFromDensity (double value, DensityUnit unit) noexcept;

/** The one rule every writer follows: the resolution as whole dots per inch
    (nearest, clamped; NaN and infinities give the default). A JPEG stores it
    as is, a TIFF as a rational in inches, a PNG as pngPixelsPerMetre. */
int wholeDpi (double dpi) noexcept;

/** The pHYs value for a resolution: wholeDpi in pixels per metre, to the
    nearest pixel, which reads back as the same whole dpi (72 -> 2835, 300 -> 11811). */
uint32_t pngPixelsPerMetre (double dpi) noexcept;

/** The image's "resX"/"resY" as clamped dots per inch, or the default when absent. */
double getResolutionX (const juce::Image& image);
double getResolutionY (const juce::Image& image);

/** The largest image any decoder accepts: 2^28 pixels (16384 x 16384, 1 GiB as ARGB).
    Checked in 64 bits before anything is allocated. A read's own limits
    (ReadLimits, made from its kind of file and passed into it) may be smaller. */
constexpr int64_t defaultMaxPixels = int64_t (1) << 28;

/** True when width and height are positive, neither longer than
    ReadLimits::longestSide (the longest side a JPEG holds; no photograph is
    longer) and their product is within the shared limit. */
bool isAcceptableSize (int64_t width, int64_t height) noexcept;

/** What one decode may hold at once, the picture and the decoder's working
    buffers (a progressive JPEG's coefficients, a TIFF strip) together: the bytes
    of an RGBA picture at the shared pixel cap (1 GiB). A file whose decode would
    need more is refused before the work. */
int64_t getDecodeBudgetBytes() noexcept;

/** Test seam for fuzzers and tests: lowers the pixel limit; 0 restores the default. */
void setMaxPixelsForTesting (int64_t maxPixels) noexcept;
int64_t getMaxPixels() noexcept;
} // namespace imagemetadata
