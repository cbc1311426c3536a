#pragma once

#include "TestSupport.h"

#include <sys/stat.h>

/** The seed every program test runs with: the program's random sources (the
    default stack's background effect, a new layer's settings, each render's
    grain) follow from it, so a run shows the same pixels every time. 1, unless
    the tests are started with CORVELLA_TEST_SEED set (to try other seeds). */
inline int programTestSeed()
{
    static const int seed = [] {
        const auto outside = juce::SystemStats::getEnvironmentVariable ("CORVELLA_TEST_SEED", {}).trim();
        return outside.containsOnly ("-0123456789") && outside.isNotEmpty() ? outside.getIntValue() : 1;
    }();
    return seed;
}

/** A home, settings, data and runtime folder of the program's own, so a test
    starts it as on a fresh account and never touches the user's settings; and
    the test seed, so the run repeats itself. */
struct ProgramEnvironment
{
    ProgramEnvironment()
        : h ("HOME", home.path().getFullPathName()),
          c ("XDG_CONFIG_HOME", home.file (".config").getFullPathName()),
          d ("XDG_DATA_HOME", home.file (".local/share").getFullPathName()),
          r ("XDG_RUNTIME_DIR", runtime.path().getFullPathName()),
          s ("CORVELLA_TEST_SEED", juce::String (programTestSeed()))
    {
        ::chmod (runtime.path().getFullPathName().toRawUTF8(), 0700);
    }
    testsupport::TempFolder home, runtime;
    testsupport::ScopedEnvironment h, c, d, r, s;
};
