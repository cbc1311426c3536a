#pragma once

#include "core/SxPropertyValues.h"
#include "drawing/transform/SxTransform.h"

/* The stored form of a placed transform: a nested property set under the
   caller's key holding "origImageSize.x/y", "transform.center.x/y",
   "transform.scale.x/y", "transform.orientation" (floats) and "isSelected"
   (0 or 1). Mode 1 stores centre and size relative to a 1000 x 1000 space;
   any other mode stores pixels, refitted by the stored image size when loaded.
   Save and load with the same mode. */

void saveTransformToPropertySet (const SxSelectableTransform& item, SxPropertyValues& target,
                                 const juce::String& key, SxPoint imageSize, int mode);

/** Reads what saveTransformToPropertySet stored and runs updateCorners. Missing
    or non-finite numbers read as 0; a stored image size of 0 or less is taken
    as the 1000 x 1000 space. */
void loadTransformFromPropertySet (SxSelectableTransform& item, const SxPropertyValues& source,
                                   const juce::String& key, SxPoint imageSize, int mode);
