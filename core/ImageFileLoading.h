#pragma once

#include "core/ImageFileMetadata.h"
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

/** A photograph read for editing, with what saving it again needs. */
struct LoadedImageFile
{
    SxRef<SxImageRgbaBytes> image;    // upright
    ImageFileMetadata metadata;
    int exifOrientation = 0;          // as the file stated it (0: none); the pixels are turned already
};

/** Reads the file as loadImageFile does, from one decode straight into our own
    image, and also its resolution and metadata:
    Every resolution is whole dots per inch, converted from the file's unit by
    imagemetadata::dpiFromDensity, so each format's reader agrees with its writer.
    - TIFF: XResolution and YResolution, each replacing 72 when present.
    - Other formats: the decoder's properties and its "resX"/"resY" (72 when absent).
    - JPEG data (whatever the name): turned upright by its EXIF orientation, the kept Exif segment's
      orientation set to 1 (so the saved copy isn't turned again), and the EXIF
      resolution, when it has one, in place of the JFIF density.
    On failure `result` is left as it was and the message says why. */
juce::Result loadImageFileWithMetadata (const juce::String& path, LoadedImageFile& result);

/** An embedded resource of that name, else a named resource, else the file of that path. */
SxRef<SxImageRgbaBytes> loadImageByName (const juce::String& nameOrPath);
SxRef<SxImageAlphaByte> loadAlphaImageByName (const juce::String& nameOrPath);

/** Decodes the stream when one is given, else the bytes (4 bytes or fewer give null). */
SxRef<SxImageRgbaBytes> decodeImageData (const void* bytes, int size, juce::InputStream* stream);
/** The same, as grey values (the mean of red, green and blue). */
SxRef<SxImageAlphaByte> decodeAlphaImageData (const void* bytes, int size, juce::InputStream* stream);

/** The most pixels a picture decoded for a thumbnail may have (64 MB as RGBA). */
constexpr int64_t thumbnailPixelBudget = int64_t (1) << 24;
/** Those pixels' bytes as RGBA: also the smallest budget a file's stored images get. */
constexpr int64_t thumbnailBytes = thumbnailPixelBudget * 4;

/** A picture for a thumbnail from bytes: a JPEG decoded at reduced size by its
    DCT scaling (the longer side still at least wantedSide where the picture has
    it) and turned upright; other formats decoded as they are. Null when it would
    decode to more than thumbnailPixelBudget pixels, or does not decode. Any thread. */
SxRef<SxImageRgbaBytes> decodeThumbnailData (const void* bytes, size_t size, int wantedSide);

/** The same for a picture file (of at most thumbnailFileBytes). */
SxRef<SxImageRgbaBytes> loadThumbnailFile (const juce::File& file, int wantedSide);
constexpr int64_t thumbnailFileBytes = 64 * 1024 * 1024;

/** How the loaders tell files apart: by the end of the name, ignoring case. */
bool isTiffFileName (const juce::String& path);
bool isJpegFileName (const juce::String& path);
