#pragma once

#include "CpuTime.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace testsupport
{
/** XML texts that hung, overflowed or over-read the framework's parser. Each
    is also kept as a fuzz regression input under tests/data/fuzz-regressions
    with this file name; every reader that meets outside XML must refuse them,
    or read them sanely, well inside a second. */
struct HostileXml
{
    const char* fileName;
    const char* text;
};

const std::vector<HostileXml>& hostileXmlInputs();

/** head, then count copies of unit, then tail: the long repetitive texts that
    hostile inputs are made of. */
inline std::string repeated (const std::string& head, const std::string& unit, size_t count, const std::string& tail)
{
    std::string text;
    text.reserve (head.size() + unit.size() * count + tail.size());
    text += head;
    for (size_t i = 0; i < count; ++i)
        text += unit;
    return text + tail;
}

/** tests/data/fuzz-regressions in the source tree. */
juce::File fuzzRegressionFolder();

/** The time limit each hostile input gets, in processor time of the thread
    that reads it (threadSecondsFor). */
constexpr double hostileXmlSecondsAllowed = 1.0;
} // namespace testsupport
