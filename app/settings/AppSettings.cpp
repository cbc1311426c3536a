#include "app/settings/AppSettings.h"

#include "core/AppServices.h"
#include "core/SafeXml.h"
#include "platform/StrictUtf8.h"

#include <iostream>

namespace
{
// Far beyond any settings file this program writes; a bigger one is not ours.
constexpr juce::int64 largestAcceptedFile = 16 * 1024 * 1024;

juce::PropertiesFile::Options settingsOptions (bool savesChanges)
{
    juce::PropertiesFile::Options o;
    o.applicationName = AppServices::get().getAppName();
    o.folderName = o.applicationName;
    o.filenameSuffix = "plist";
    o.osxLibrarySubFolder = "Application Support";
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    o.millisecondsBeforeSaving = AppSettings::saveDelayMs;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.doNotSave = ! savesChanges;
    return o;
}
} // namespace

/** Drops, as soon as it is set, a value that would hang JUCE's save. */
class AppSettings::GuardedPropertiesFile final : public juce::PropertiesFile
{
public:
    using juce::PropertiesFile::PropertiesFile;

protected:
    void propertyChanged() override
    {
        if (! dropping)
        {
            const juce::ScopedValueSetter<bool> guard (dropping, true);
            auto& all = getAllProperties();
            for (int i = all.size(); --i >= 0;)
                if (couldHangXmlParser (all.getAllValues()[i]))
                {
                    std::cerr << "Corvella Pro: the setting \"" << all.getAllKeys()[i].toStdString()
                              << "\" held text the settings file cannot store; it was not kept." << std::endl;
                    all.remove (i);
                }
        }
        juce::PropertiesFile::propertyChanged();
    }

private:
    bool dropping = false;
};

AppSettings::AppSettings (const juce::File& file, bool savesChanges)
{
    auto fileToUse = file;
    const bool safe = isSafeToOpen (file);
    if (! safe && ! savesChanges)
        fileToUse = juce::File();
    else if (! safe)
    {
        setAside = file.getSiblingFile (file.getFileName() + ".unreadable").getNonexistentSibling (false);
        if (file.moveFileTo (setAside))
            std::cerr << "Corvella Pro: the settings file \"" << file.getFullPathName().toStdString()
                      << "\" could not be read and was moved to \"" << setAside.getFullPathName().toStdString()
                      << "\"; the default settings are used." << std::endl;
        else
        {
            // Neither parsed nor replaced: this run keeps its settings in memory only.
            setAside = juce::File();
            fileToUse = juce::File();
            std::cerr << "Corvella Pro: the settings file \"" << file.getFullPathName().toStdString()
                      << "\" could not be read; the default settings are used and not saved." << std::endl;
        }
    }
    properties = std::make_unique<GuardedPropertiesFile> (fileToUse, settingsOptions (savesChanges));
    // A file with values that could hang the save is cleaned as it is read.
    auto& all = properties->getAllProperties();
    for (int i = all.size(); --i >= 0;)
        if (couldHangXmlParser (all.getAllValues()[i]))
            properties->removeValue (all.getAllKeys()[i]);
}

juce::PropertiesFile& AppSettings::getUserSettings() noexcept { return *properties; }

AppSettings::~AppSettings()
{
    properties->saveIfNeeded();
}

juce::File AppSettings::defaultFile()
{
    return AppServices::get().getAppDataFolder().getChildFile (AppServices::get().getAppName() + ".plist");
}

bool AppSettings::couldHangXmlParser (const juce::String& value)
{
    return hasUnsafeProcessingInstruction (value);
}

bool AppSettings::isSafeToOpen (const juce::File& file)
{
    if (! file.exists())
        return true;
    if (file.isDirectory())
        return false;
    const auto size = file.getSize();
    if (size == 0)
        return true;
    if (size > largestAcceptedFile)
        return false;

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return false;
    // The framework decodes the bytes as UTF-8 without checking them.
    if (! platform::isStrictUtf8 (static_cast<const char*> (bytes.getData()), bytes.getSize()))
        return false;
    const auto xml = parseXmlFile (file);
    return xml != nullptr && xml->hasTagName ("PROPERTIES");
}
