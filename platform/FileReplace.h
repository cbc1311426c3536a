#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace platform
{
/** Writes the bytes to a hidden temporary file beside the target and renames it
    over the target, so a crash or a full disk never leaves a half-written file:
    on failure the old target is still there. */
juce::Result replaceFileWithData (const juce::File& target, const void* data, size_t size);
} // namespace platform
