#pragma once

#include "core/ImageFileMetadata.h"

/** The open photograph's file and what saving it again needs: the last file
    opened as an image, its resolution and its decoder's metadata. Projects
    bring their own resolution, and the hand-over its own picture. */
struct OpenedPicture
{
    juce::File file;
    ImageFileMetadata metadata;
};
