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

/** The same for writers that produce the file themselves (libraries that open a
    path, or streams too large to hold in memory): `write` fills the temporary
    file it is given, and only when it answers ok does that file replace the
    target. Otherwise the temporary file is deleted and its error returned. */
juce::Result replaceFileByWriting (const juce::File& target,
                                   const std::function<juce::Result (const juce::File& temporary)>& write);

/** The same for content written as it is produced: write puts it into the
    temporary file's stream and answers false when it could not. */
juce::Result replaceFileWithWriter (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write);
} // namespace platform
