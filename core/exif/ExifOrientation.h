#pragma once

#include "core/ImageFileMetadata.h"

#include <juce_core/juce_core.h>

/** Sets every Orientation value inside an Exif APP1 segment's data (the bytes after
    its length field, beginning "Exif\0\0") to 1, touching no other byte. Returns
    true when a value was changed. Use it when pixels were turned upright but the
    segment is kept for saving, or viewers would turn the image again. */
bool resetExifOrientationInSegment (juce::MemoryBlock& app1Data);

/** The same for the saved JPEG segments an image carries in its properties
    ("markerCount", "Marker"n, "MarkerData"n). Returns true when one was changed. */
bool resetExifOrientationInMarkers (juce::NamedValueSet& imageProperties);

class ExifReader;
/** The same, where `read` has already read the file the segments came from: the
    segment it parsed is changed through that parse rather than parsed again (its
    held section is reset as well). */
bool resetExifOrientationInMarkers (juce::NamedValueSet& imageProperties, ExifReader& read);

/** Sets the resolution an Exif APP1 segment's data states (its first directory's
    XResolution, YResolution and ResolutionUnit, where present) to whole dots per
    inch, so that a JPEG written with that density says the same thing twice:
    readers that prefer the EXIF values would otherwise read the source's. */
bool setExifResolutionInSegment (juce::MemoryBlock& app1Data, int dpiX, int dpiY);

/** The same for the saved JPEG segments an image carries in its properties. */
bool setExifResolutionInMarkers (juce::NamedValueSet& imageProperties, int dpiX, int dpiY);

/** Where the saved segment that `read` parsed (its first Exif segment) states the
    resolution, for setExifResolutionInMarkers below. Call it after the orientation
    reset above, on the same properties. */
ExifResolutionFields findExifResolutionFields (const juce::NamedValueSet& imageProperties, const ExifReader& read);

/** The same as setExifResolutionInMarkers, through the fields the open found: no
    segment is parsed again. Fields not known (metadata made elsewhere) fall back to
    parsing the segments. */
bool setExifResolutionInMarkers (juce::NamedValueSet& imageProperties, const ExifResolutionFields& fields, int dpiX, int dpiY);
