/*
 * Hands out one process-wide set of application answers: the installed object when there is one,
 * otherwise a built-in default made on first use.
 */
#include "core/AppServices.h"

#include "platform/SpecialFolders.h"

#include <atomic>

namespace
{
std::atomic<AppServices*> installedServices { nullptr };

DefaultAppServices& defaultServices()
{
    static DefaultAppServices instance;
    return instance;
}
} // namespace

AppServices& AppServices::get()
{
    if (auto* services = installedServices.load())
        return *services;
    return defaultServices();
}

// Only the pointer is swapped, so a reference obtained from get() earlier still refers to the
// previous object.
void AppServices::install (AppServices* services) { installedServices.store (services); }

juce::String DefaultAppServices::getAppName() const { return "Corvella Pro"; }

juce::String DefaultAppServices::getAppNameCopy() const { return "CorvellaPro"; }

juce::File DefaultAppServices::getAppDataFolder() const
{
    auto folder = platform::SpecialFolders::applicationData().getChildFile (getAppName());
    if (! folder.isDirectory())
        folder.createDirectory();
    return folder;
}
