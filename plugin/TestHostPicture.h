#pragma once

#include "plugin/TestHost.h"

/** The test host's picture as a file, so a run can start from a photograph
    and keep what the plug-in returned: 8-bit PNG files through libpng. */
namespace testhost
{
/** The largest side a host picture may have: the hand-over keeps sizes in 16 bits. */
constexpr int maxPictureSide = 32767;
/** The most pixels a picture read from a file may have (1 GiB with four planes). */
constexpr std::int64_t maxPicturePixels = std::int64_t (1) << 28;

/** Reads a PNG as the host's picture, its layout chosen by the file: grey is
    mode 1 with one plane, grey with transparency mode 1 with two, colour mode 3
    with three, colour with transparency mode 3 with four. Deeper files are
    read as 8 bits a sample. Fails, leaving image alone, for a file that is not
    a PNG, is damaged, or is larger than maxPictureSide or maxPicturePixels. */
juce::Result readPicture (const juce::File& file, HostImage& image);

/** Writes the picture as an 8-bit PNG of its own layout (modes 1, 3, 10 and 11
    with one to four planes as above; 16-bit samples, 0 to 32768, become 0 to
    255). The file is replaced only once the new one is complete. */
juce::Result writePicture (const juce::File& file, const HostImage& image);
} // namespace testhost
