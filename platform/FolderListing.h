#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace platform
{
/** The plain files directly inside folder (not recursive), in the order the
    system lists them, whose extension is one of extensions (without the dot,
    compared ignoring case; an empty list takes every file).

    JUCE 7.0.5's Linux directory iterator overflows the heap on a file name that
    is not valid UTF-8, so every folder listing goes through this one: such
    names (overlong forms, surrogates, stray continuation bytes; see
    platform/StrictUtf8.h) are skipped.
    A missing or unreadable folder lists nothing. */
std::vector<juce::File> listFiles (const juce::File& folder, const juce::StringArray& extensions);

/** The folders directly inside folder (not "." or ".."), in the order the
    system lists them, skipping names that are not valid UTF-8 as listFiles
    does. A missing or unreadable folder lists nothing. */
std::vector<juce::File> listFolders (const juce::File& folder);
} // namespace platform
