#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstring>
#include <string_view>

/** A hash of text under a key drawn once per process (the one property sets
    index their keys with): names read from a file can't be chosen to share a
    hash and turn a table's lookups back into searches. */
size_t sxKeyHash (std::string_view bytes) noexcept;

/** For unordered containers keyed by juce::String. */
struct SxStringHash
{
    size_t operator() (const juce::String& text) const noexcept
    {
        // A juce::String holds no zero byte: strlen finds its length far sooner than decoding it.
        const auto* bytes = text.toRawUTF8();
        return sxKeyHash ({ bytes, std::strlen (bytes) });
    }
};
