#pragma once

#include "AssetStyle.h"

#include <vector>

/** One line of resources/ui/images.txt. */
struct ManifestImage
{
    juce::String name;
    int width = 0;
    int height = 0;
    juce::String painter;
    AssetParams params;
};

/** Reads the interface-image manifest; on a malformed line, fills error and
    returns nothing (a silent skip would drop an image from the table). */
std::vector<ManifestImage> readImageManifest (const juce::File& file, juce::String& error);

/** Renders one manifest image; an invalid image when its painter is unknown. */
juce::Image renderManifestImage (const ManifestImage& image);

/** Writes a PNG; false when the file can't be written. */
bool writePng (const juce::Image& image, const juce::File& file);
bool writeJpeg (const juce::Image& image, const juce::File& file, float quality);

/** Renders every manifest image, read back from folder, on one labelled sheet. */
juce::Image renderContactSheet (const std::vector<ManifestImage>& images, const juce::File& folder);
