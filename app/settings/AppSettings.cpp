#include "app/settings/AppSettings.h"

#include "core/AppServices.h"

namespace
{
SettingsStore::Options settingsOptions (bool savesChanges)
{
    SettingsStore::Options o;
    o.millisecondsBeforeSaving = AppSettings::saveDelayMs;
    o.doNotSave = ! savesChanges;
    return o;
}
} // namespace

AppSettings::AppSettings (const juce::File& file, bool savesChanges)
    : properties (std::make_unique<SettingsStore> (file, settingsOptions (savesChanges)))
{
}

AppSettings::~AppSettings()
{
    properties->saveIfNeeded();
}

juce::File AppSettings::defaultFile()
{
    return AppServices::get().getAppDataFolder().getChildFile (AppServices::get().getAppName() + ".plist");
}
