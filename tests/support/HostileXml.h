#pragma once

#include "CpuTime.h"
#include "core/SafeXml.h"

#include <juce_core/juce_core.h>

#include <functional>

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
    /** The nodes one read of the text hands on before it ends (safexml's
        count): 0 for a text refused before its root element, and never more
        than its own markup holds, so an entity expanded or a text read again
        shows as more. */
    long long nodesReadOnce;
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

/** The XML nodes read on this thread while the work ran: what a reader of a
    hostile input is held to (nodesReadOnce for each read it makes of it). */
inline long long xmlNodesReadDuring (const std::function<void()>& work)
{
    const auto before = safexml::nodesReadOnThisThread();
    work();
    return (long long) (safexml::nodesReadOnThisThread() - before);
}

/** A backstop only, for a runaway (the framework's own parser expanding an
    entity loop never ends): the rows are held by the XML nodes their reads
    count. Each read takes a few milliseconds of the reading thread's processor
    time; this is far above 50 times that even beside compile jobs. */
constexpr double hostileXmlSecondsAllowed = 20.0;
} // namespace testsupport
