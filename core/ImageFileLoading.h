#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

/** Turning image files, embedded resources, bytes and streams into the
    system's own images. Every result is a new image (count 1) held for the
    caller, or null when nothing could be loaded; nothing is shown. Nothing is
    kept between calls, so any thread may call them. */

/** TIFF (a name ending in "tif"/"tiff", any case) through libtiff; anything else
    through the image formats (PNG, JPEG, GIF, JRA by content). A name ending in
    "jpg"/"jpeg" is then turned upright by its EXIF orientation. */
SxRef<SxImageRgbaBytes> loadImageFile (const juce::String& path);

/** An embedded resource of that name, else a named resource, else the file of that path. */
SxRef<SxImageRgbaBytes> loadImageByName (const juce::String& nameOrPath);
SxRef<SxImageAlphaByte> loadAlphaImageByName (const juce::String& nameOrPath);

/** Decodes the stream when one is given, else the bytes (4 bytes or fewer give null). */
SxRef<SxImageRgbaBytes> decodeImageData (const void* bytes, int size, juce::InputStream* stream);
/** The same, as grey values (the mean of red, green and blue). */
SxRef<SxImageAlphaByte> decodeAlphaImageData (const void* bytes, int size, juce::InputStream* stream);

/** How the loaders tell files apart: by the end of the name, ignoring case. */
bool isTiffFileName (const juce::String& path);
bool isJpegFileName (const juce::String& path);
