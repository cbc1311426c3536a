/*
 * Adjusts one pixel's saturation through tables cached per thread, so consecutive pixels of one
 * strength share a single build.
 */
#include "filters/tone/SxHueRanges.h"

#include <cmath>

void adjustPixelHueRanges (juce::uint8* pixel, float strength) noexcept
{
    struct Cache
    {
        HueRangeAdjust adjust;
        float strength = 0.0f;
        bool built = false;
    };
    thread_local Cache cache;
    // NaN never equals itself, so a NaN strength rebuilds on each call, with saturation 0.
    if (! cache.built || ! (cache.strength == strength))
    {
        cache.adjust.clearSettings();
        cache.adjust.saturationAmount = std::isfinite (strength) ? (double) strength * 100.0 : 0.0;
        cache.adjust.buildTables();
        cache.strength = strength;
        cache.built = true;
    }
    cache.adjust.adjustPixel (pixel);
}
