/*
 * Maps the strip's current folderName to its style folder; the path is worked out on each call, so
 * assigning folderName and rebuilding is enough to list another folder.
 */
#include "workspace/browser/PresetImageListCategory.h"

#include "core/AppServices.h"

PresetImageListCategory::PresetImageListCategory (const juce::String& folder, bool isVertical, StyleBrowserServices* services)
    : PresetImageList (folder, isVertical, services)
{
}

PresetImageListCategory::~PresetImageListCategory() = default;

juce::File PresetImageListCategory::getEffectPresetFolder (const juce::String& sub) const
{
    const auto folder = AppServices::get().getAppDataFolder().getChildFile ("EffectPresets").getChildFile (folderName);
    return sub.isEmpty() ? folder : folder.getChildFile (sub);
}
