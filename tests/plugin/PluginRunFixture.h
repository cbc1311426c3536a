#pragma once

#include "ProgramRun.h"
#include "TestSupport.h"
#include "platform/HandOverCodec.h"
#include "plugin/TestHost.h"

#include <gtest/gtest.h>

#include <sys/types.h>

#include <memory>

namespace plugintest
{
inline const juce::File pluginLibrary (CORVELLA_PLUGIN_LIBRARY);
inline const juce::File fakeApplication (CORVELLA_FAKE_APPLICATION);

/** A command's standard output and errors; empty when it could not start.
    Bounded, so a stuck desktop tool fails the step instead of hanging the suite. */
inline juce::String runAndRead (const juce::StringArray& command)
{
    return testsupport::runProgram (command, 30000, testsupport::Streams::outputAndErrors).text();
}

/** The test host with the plug-in loaded, in a home and a program-files folder
    of their own, and the fake application installed where the plug-in looks
    for the real one. The fake writes what it saw (and its pid) into `log`. */
class PluginRunFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (host.isLoaded()) << pluginLibrary.getFullPathName();
        ASSERT_TRUE (home.createDirectory());
        ASSERT_TRUE (log.createDirectory());
    }

    void installFake (const juce::String& behaviour)
    {
        auto target = programFiles.getChildFile ("Vantoro Software").getChildFile ("Corvella Pro");
        ASSERT_TRUE (target.getParentDirectory().createDirectory());
        ASSERT_TRUE (fakeApplication.copyFileTo (target));
        ASSERT_TRUE (target.setExecutePermission (true));
        behaviourSetting.reset(); // restores the earlier value before the new one is set
        behaviourSetting = std::make_unique<testsupport::ScopedEnvironment> ("CORVELLA_FAKE_BEHAVIOUR", behaviour);
    }

    /** The started application's pid as it wrote it; 0 before it has. */
    pid_t childPid() const { return log.getChildFile ("pid.txt").loadFileAsString().getIntValue(); }

    testsupport::TempFolder root;
    juce::File home = root.file ("home"), programFiles = root.file ("programs"), log = root.file ("log");
    testsupport::ScopedEnvironment dataHome { "XDG_DATA_HOME", home.getFullPathName() };
    testsupport::ScopedEnvironment programs { "CORVELLA_PROGRAM_FILES", programFiles.getFullPathName() };
    testsupport::ScopedEnvironment logSetting { "CORVELLA_FAKE_LOG", log.getFullPathName() };
    std::unique_ptr<testsupport::ScopedEnvironment> behaviourSetting;
    platform::HandOverFiles files { home };
    testhost::TestHost host { pluginLibrary };
};
} // namespace plugintest
