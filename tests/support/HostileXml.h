#pragma once

#include <juce_core/juce_core.h>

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

/** tests/data/fuzz-regressions in the source tree. */
juce::File fuzzRegressionFolder();

/** The time limit each hostile input gets. */
constexpr double hostileXmlSecondsAllowed = 1.0;
} // namespace testsupport
