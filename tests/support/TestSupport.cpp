#include "TestSupport.h"

#include <cstdlib>

namespace testsupport
{
TempFolder::TempFolder()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getNonexistentChildFile ("corvella-test", {}, false))
{
    folder.createDirectory();
}

TempFolder::~TempFolder() { folder.deleteRecursively(); }

ScopedEnvironment::ScopedEnvironment (const char* variable, const juce::String& value) : name (variable)
{
    if (const char* old = std::getenv (variable))
    {
        previous = old;
        hadPrevious = true;
    }
    setenv (variable, value.toRawUTF8(), 1);
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (hadPrevious)
        setenv (name.c_str(), previous.c_str(), 1);
    else
        unsetenv (name.c_str());
}

FakeAppServices::FakeAppServices() { AppServices::install (this); }

FakeAppServices::~FakeAppServices() { AppServices::install (nullptr); }

juce::File FakeAppServices::getAppDataFolder() const
{
    auto folder = root.file (getAppName());
    folder.createDirectory();
    return folder;
}
} // namespace testsupport
