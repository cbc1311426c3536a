#pragma once

#include <juce_core/juce_core.h>

/** Sets every Orientation value inside an Exif APP1 segment's data (the bytes after
    its length field, beginning "Exif\0\0") to 1, touching no other byte. Returns
    true when a value was changed. Use it when pixels were turned upright but the
    segment is kept for saving, or viewers would turn the image again. */
bool resetExifOrientationInSegment (juce::MemoryBlock& app1Data);

/** The same for the saved JPEG segments an image carries in its properties
    ("markerCount", "Marker"n, "MarkerData"n). Returns true when one was changed. */
bool resetExifOrientationInMarkers (juce::NamedValueSet& imageProperties);
