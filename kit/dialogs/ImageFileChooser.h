#pragma once

#include "core/SxImageRgbaBytes.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The image chooser of the open-image command: "Image Selection", JPEG, PNG
    and TIFF files, the platform's dialog, modal. The full path of the chosen
    file, or empty text when the user cancelled. Extensions match in any case. */
juce::String chooseImageFile();

/** chooseImageFile followed by loadImageFile on the chosen path. */
SxRef<SxImageRgbaBytes> chooseAndLoadImageFile();

/** The wildcard patterns of the chooser ("*.jpg;*.jpeg;*.png;*.tiff;*.tif"). */
extern const char* const imageFilePatterns;

/** The patterns as a platform dialog (GTK glob) needs them to ignore case:
    "*.jpg" becomes "*.[jJ][pP][gG]". JUCE's own dialog ignores case already. */
juce::String caseInsensitivePatterns (const juce::String& patterns);

/** Whether any of the names ends in JPG, PNG, JPEG, TIF or TIFF, in any case:
    the filter of the widgets that accept dropped picture files. */
bool hasImageFileExtension (const juce::StringArray& fileNames);
