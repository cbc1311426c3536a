/*
 * Writes a selectable transform into a nested property set and reads it back for an image whose
 * size may have changed. Saving works on a copy, which mode 1 first converts to the relative
 * space. Loading either converts back from that space or refits the stored pixels, then updates
 * the item and its corners.
 */
#include "drawing/transform/SxTransformStorage.h"

#include "core/SxPropertySet.h"
#include "core/SxPropertyValues.h"

#include <cmath>

namespace
{
constexpr float relativeSpaceSide = 1000.0f;
constexpr int relativeMode = 1;

double readNumber (const SxPropertyValues& set, const juce::String& key)
{
    const double value = set.getDoubleValue (key, 0.0);
    return std::isfinite (value) ? value : 0.0;
}

SxPoint readPoint (const SxPropertyValues& set, const juce::String& prefix)
{
    return { (float) readNumber (set, prefix + ".x"), (float) readNumber (set, prefix + ".y") };
}

void writePoint (SxPropertyValues& set, const juce::String& prefix, SxPoint p)
{
    setFloatProperty (set, prefix + ".x", p.x);
    setFloatProperty (set, prefix + ".y", p.y);
}
} // namespace

void saveTransformToPropertySet (const SxSelectableTransform& item, SxPropertyValues& target,
                                 const juce::String& key, SxPoint imageSize, int mode)
{
    SxSelectableTransform copy (item);
    if (mode == relativeMode)
        copy.rescale ({ relativeSpaceSide, relativeSpaceSide }, imageSize, relativeMode);

    SxPropertySet nested;
    writePoint (nested, "origImageSize", imageSize);
    writePoint (nested, "transform.center", copy.center);
    writePoint (nested, "transform.scale", copy.scale);
    // The angle is narrowed to float, so a reloaded orientation can differ slightly from the saved
    // one.
    setFloatProperty (nested, "transform.orientation", (float) copy.orientation);
    setIntProperty (nested, "isSelected", copy.isSelected ? 1 : 0);
    setChildSetProperty (target, key, nested);
}

void loadTransformFromPropertySet (SxSelectableTransform& item, const SxPropertyValues& source,
                                   const juce::String& key, SxPoint imageSize, int mode)
{
    const auto nested = getChildSetProperty (source, key);
    const auto storedSize = readPoint (nested, "origImageSize");
    auto centre = readPoint (nested, "transform.center");
    auto size = readPoint (nested, "transform.scale");
    const double orientation = readNumber (nested, "transform.orientation");
    item.isSelected = nested.getIntValue ("isSelected", 0) != 0;

    // A size missing from the stored set reads as 0 and lands here too, which keeps the other
    // branch from dividing by zero.
    if (mode == relativeMode || ! (storedSize.x > 0.0f) || ! (storedSize.y > 0.0f))
    {
        // Values relative to the 1000 x 1000 space (also what a stored form
        // without a usable image size can only be read as).
        SxTransform fitted (centre, orientation, size);
        fitted.applyRescale (imageSize, { relativeSpaceSide, relativeSpaceSide }, mode);
        centre = fitted.center;
        size = fitted.scale;
    }
    else
    {
        // The smaller ratio makes the whole stored image fit, and the spare space is split evenly.
        // From 100 x 100 to 400 x 200, k is 2 and a centre of (50, 50) moves to (200, 100).
        const float k = std::min (imageSize.x / storedSize.x, imageSize.y / storedSize.y);
        size *= k;
        centre.x = (float) (((double) imageSize.x - (double) (storedSize.x * k)) * 0.5 + (double) (centre.x * k));
        centre.y = (float) (((double) imageSize.y - (double) (storedSize.y * k)) * 0.5 + (double) (centre.y * k));
    }

    item.center = centre;
    item.scale = size;
    item.orientation = orientation;
    // Runs after the assignments because the hit tests read the corners, which would otherwise
    // still describe the old placement.
    item.updateCorners();
}
