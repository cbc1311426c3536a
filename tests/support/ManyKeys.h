#pragma once

#include "CpuTime.h"
#include "core/SxPropertySet.h"

namespace testsupport
{
/** The keys a hostile file fills a set with: "k0000001" = "v" and on. Every
    reader of such a file must take time in proportion to the keys. */
constexpr int manyKeysCount = 100000;

inline juce::String manyKeysName (int i)
{
    return "k" + juce::String (i + 1).paddedLeft ('0', 7);
}

/** Adds the keys after whatever the set holds already. */
inline void addManyKeys (SxPropertyValues& set, int count = manyKeysCount)
{
    for (int i = 0; i < count; ++i)
        set.setValue (manyKeysName (i), "v");
}

/** The program opens a file of 100,000 keys in under a second (bench/ManyKeysBench
    measures it); the sanitizer build gets its usual slowdown on top. The n² reads
    took tens of seconds at a quarter of that many keys. */
constexpr double manyKeysSecondsAllowed = 1.0 * sanitizerSlowdown;
} // namespace testsupport
