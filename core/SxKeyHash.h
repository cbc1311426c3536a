#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstring>
#include <string_view>

/** A hash of text under a key drawn once per process (the one property sets
    index their keys with): names read from a file can't be chosen to share a
    hash and turn a table's lookups back into searches. */
size_t sxKeyHash (std::string_view bytes) noexcept;

/** Whether two keys are the same text. Every comparison of a sought key with a
    stored one goes through here and is counted on the calling thread: an index
    compares about one stored key per key it finds, a search among the keys
    before compares them all, and the count is how the tests tell the two apart
    where allocations and nodes read are the same. */
bool sxKeysEqual (std::string_view a, std::string_view b) noexcept;

/** The key comparisons sxKeysEqual made on this thread since it started. */
juce::int64 sxKeyComparisonsOnThisThread() noexcept;

/** For unordered containers keyed by juce::String. Deliberately not noexcept:
    the standard library then keeps each key's hash beside it, so a lookup
    compares the key only with a name whose whole hash agrees (once per name
    found, none for a new one) and never hashes the names around it again. */
struct SxStringHash
{
    size_t operator() (const juce::String& text) const
    {
        // A juce::String holds no zero byte: strlen finds its length far sooner than decoding it.
        const auto* bytes = text.toRawUTF8();
        return sxKeyHash ({ bytes, std::strlen (bytes) });
    }
};

/** The counted equality for the same containers. */
struct SxStringEqual
{
    bool operator() (const juce::String& a, const juce::String& b) const noexcept
    {
        const auto* x = a.toRawUTF8();
        const auto* y = b.toRawUTF8();
        return sxKeysEqual ({ x, std::strlen (x) }, { y, std::strlen (y) });
    }
};
