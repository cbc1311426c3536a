#include "core/imageformats/ImageMetadata.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace imagemetadata
{
namespace
{
std::atomic<int64_t> maxPixelsOverride { 0 };

// No photograph is longer on a side than a JPEG frame may be (16 bits). Far
// inside what JUCE's int sizes and strides hold, and it keeps the rows that
// decoder libraries size from a width (libpng expands a 1-bit row to 8 bytes a
// pixel, twice over) to a few hundred kilobytes whatever a header claims.
constexpr int64_t maxSide = ReadLimits::longestSide;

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

double dpiFromDensity (double value, DensityUnit unit) noexcept
{
    constexpr double centimetresPerInch = 2.54, metresPerInch = 0.0254;
    if (! std::isfinite (value) || value <= 0.0)
        return 0.0;
    double dpi = 0.0;
    switch (unit)
    {
        case DensityUnit::perInch:       dpi = value; break;
        case DensityUnit::perCentimetre: dpi = value * centimetresPerInch; break;
        case DensityUnit::perMetre:      dpi = value * metresPerInch; break;
        case DensityUnit::none:          return 0.0;
    }
    return juce::jlimit (minDpi, maxDpi, std::round (dpi));
}

int wholeDpi (double dpi) noexcept
{
    return (int) std::round (clampDpi (dpi));
}

uint32_t pngPixelsPerMetre (double dpi) noexcept
{
    constexpr double metresPerInch = 0.0254;
    return (uint32_t) std::lround (wholeDpi (dpi) / metresPerInch);
}

double getResolutionX (const juce::Image& image) { return readDpi (image, resX); }
double getResolutionY (const juce::Image& image) { return readDpi (image, resY); }

int64_t getMaxPixels() noexcept
{
    const auto value = maxPixelsOverride.load();
    return value > 0 ? value : defaultMaxPixels;
}

int64_t getDecodeBudgetBytes() noexcept
{
    constexpr int64_t bytesPerPixel = 4;
    return getMaxPixels() * bytesPerPixel;
}

void setMaxPixelsForTesting (int64_t maxPixels) noexcept { maxPixelsOverride = maxPixels; }

bool isAcceptableSize (int64_t width, int64_t height) noexcept
{
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide)
        return false;
    return width * height <= getMaxPixels();
}
} // namespace imagemetadata
