/*
 * Unpacks the embedded style and palette tables into two folders under the application data
 * folder. Both installs go through writeTable, which records each entry as either written or
 * failed and carries on after a failure. The reports are merged, so the caller gets one list of
 * names to show the user.
 */
#include "app/styles/BuiltinContent.h"

#include "core/AppServices.h"
#include "core/resources/EmbeddedResources.h"
#include "workspace/browser/StyleFileWriter.h"

namespace builtincontent
{
void InstallReport::add (const InstallReport& other)
{
    filesWritten += other.filesWritten;
    failures.addArray (other.failures);
}

juce::File getEffectPresetFolder()
{
    return AppServices::get().getAppDataFolder().getChildFile ("EffectPresets");
}

juce::File getColorPaletteFolder()
{
    return AppServices::get().getAppDataFolder().getChildFile ("ColorPalettes");
}

InstallReport writeTable (const ResourceTable& table, const juce::File& folder)
{
    InstallReport report;
    for (int i = 0; i < table.numEntries; ++i)
    {
        const auto& entry = table.entries[i];
        const auto name = juce::String (entry.name);
        // The sign is tested before the cast, because a negative size would become a huge size_t;
        // such an entry counts as failed.
        if (entry.size >= 0 && stylefiles::writeBytesReplacing (folder.getChildFile (name), entry.data, (size_t) entry.size))
            ++report.filesWritten;
        else
            report.failures.add (name);
    }
    return report;
}

InstallReport installEffectPresets (bool force)
{
    const auto folder = getEffectPresetFolder();
    // Only the folder's existence is tested: one that exists but lacks some styles is not topped
    // up unless force is set.
    if (folder.isDirectory() && ! force)
        return {};

    auto report = writeTable (presetResourceTable, folder);
    report.add (installColorPalettes());
    return report;
}

InstallReport installColorPalettes()
{
    return writeTable (paletteResourceTable, getColorPaletteFolder());
}

juce::String describeFailures (const InstallReport& report)
{
    if (report.ok())
        return {};
    return "These built-in files could not be written to your application data folder:\n"
         + report.failures.joinIntoString ("\n");
}
} // namespace builtincontent
