#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The kit's interface images by name, decoded once from the interface-image
    table and kept for the life of the process (message thread only).

    The product's pictures are made separately; an image that the table does not
    hold yet is replaced by a drawn stand-in of the size the widgets expect
    (double resolution, like the real ones), so every widget stays usable and
    legible. Tests put their own small images in place with setForTesting.
*/
namespace kitimages
{
/** The named image, its stand-in when the table has none, or an invalid image
    for a name the kit does not know. */
juce::Image get (const juce::String& name);

/** Whether the table itself holds the image (no stand-in). */
bool isEmbedded (const juce::String& name);

/** Replaces what get returns for name until clearForTesting. */
void setForTesting (const juce::String& name, const juce::Image& image);
void clearForTesting();
} // namespace kitimages
