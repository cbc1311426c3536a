#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>

namespace platform
{
/** Writes the bytes to a hidden temporary file beside the target and renames it
    over the target, so a crash or a full disk never leaves a half-written file:
    on failure the old target is still there. */
juce::Result replaceFileWithData (const juce::File& target, const void* data, size_t size);

/** The same for content written as it is produced: write puts it into the
    temporary file's stream and answers false when it could not. */
juce::Result replaceFileWithWriter (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write);
} // namespace platform
