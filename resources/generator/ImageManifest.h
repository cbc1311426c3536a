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

/** A picture the window tests took of the running program, for the sheet. */
struct Screenshot
{
    juce::String name;
    juce::Image picture;
};

/** Renders every manifest image, read back from folder, on one labelled sheet,
    followed by the screenshots (each shrunk to fit its cell, named under it). */
juce::Image renderContactSheet (const std::vector<ManifestImage>& images, const juce::File& folder,
                                const std::vector<Screenshot>& screenshots = {});

/** The PNG files of folder by name; names that are not valid UTF-8 are skipped. */
std::vector<Screenshot> readScreenshots (const juce::File& folder);
