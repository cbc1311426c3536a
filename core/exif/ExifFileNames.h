#pragma once

#include <juce_core/juce_core.h>

/** Renames the files beside `file` that share its name but not its extension (the
    sound or thumbnail files a camera writes next to a photograph) to `newStem` and
    their own extension. `newStem` must be a plain file name; a file already there
    under the new name is left alone, and so is its namesake. Returns how many were renamed. */
int renameSameNamedFiles (const juce::File& file, const juce::String& newStem);

/** Creates `folder` and every missing folder above it. */
juce::Result createFolderPath (const juce::File& folder);

/** `base` followed by `component`, a relative path; an absolute one stands for itself. */
juce::File appendPathComponent (const juce::File& base, const juce::String& component);
