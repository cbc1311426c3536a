#pragma once

#include "CpuTime.h"
#include "GrowthRow.h"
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

/** The growth rows read this many keys and growthSpan times as many (20,000),
    in one run (GrowthRow.h). */
constexpr int manyKeysGrowthN = 625;

/** A backstop only, for a whole read of manyKeysCount keys: the rows are held
    by their growth. The busiest such read took 2.0 s of processor time in the
    sanitizer build with the machine at load 55, before any busy loops (5x room
    beside them needs about 20 s); the n² reads took tens of seconds at a quarter
    of that many keys, and a linear search among the keys did not finish a style's
    forms in 300 s. */
constexpr double manyKeysBackstopSeconds = 20.0;
} // namespace testsupport
