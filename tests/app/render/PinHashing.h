#pragma once

#include <juce_core/juce_core.h>

/** How the pin tests fingerprint bytes and print a fingerprint for a table. */
namespace pintest
{
/** FNV-1a over the bytes. */
inline juce::uint64 hashOfBytes (const juce::MemoryBlock& bytes)
{
    juce::uint64 h = 1469598103934665603ull;
    for (size_t i = 0; i < bytes.getSize(); ++i)
        h = (h ^ (juce::uint8) bytes[i]) * 1099511628211ull;
    return h;
}

inline juce::String hex (juce::uint64 value) { return "0x" + juce::String::toHexString ((juce::int64) value).paddedLeft ('0', 16); }
} // namespace pintest
