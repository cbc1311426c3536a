#include "core/imageformats/ImageMetadata.h"

#include <atomic>
#include <cmath>

namespace imagemetadata
{
namespace
{
std::atomic<int64_t> maxPixelsOverride { 0 };

// JUCE keeps sizes and line strides in int; 4 bytes a pixel must fit a row.
constexpr int64_t maxSide = (int64_t (1) << 29) - 1;

double readDpi (const juce::Image& image, const juce::Identifier& key)
{
    if (! image.isValid())
        return defaultDpi;
    if (auto* value = image.getProperties()->getVarPointer (key))
        return clampDpi ((double) *value);
    return defaultDpi;
}
} // namespace

juce::Identifier markerKey (int n)     { return juce::Identifier ("Marker" + juce::String (n)); }
juce::Identifier markerDataKey (int n) { return juce::Identifier ("MarkerData" + juce::String (n)); }

double clampDpi (double dpi) noexcept
{
    if (! std::isfinite (dpi))
        return defaultDpi;
    return juce::jlimit (minDpi, maxDpi, dpi);
}

double getResolutionX (const juce::Image& image) { return readDpi (image, resX); }
double getResolutionY (const juce::Image& image) { return readDpi (image, resY); }

int64_t getMaxPixels() noexcept
{
    auto value = maxPixelsOverride.load();
    return value > 0 ? value : defaultMaxPixels;
}

void setMaxPixelsForTesting (int64_t maxPixels) noexcept { maxPixelsOverride = maxPixels; }

bool isAcceptableSize (int64_t width, int64_t height) noexcept
{
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide)
        return false;
    return width * height <= getMaxPixels();
}
} // namespace imagemetadata
