#pragma once

#include "workspace/browser/PresetImageList.h"

/** The style strip of the category browser: it lists the styles of one
    sub-folder of the effect-style folder, named by folderName, in every mode. */
class PresetImageListCategory : public PresetImageList
{
public:
    PresetImageListCategory (const juce::String& folderName, bool vertical, StyleBrowserServices* services);
    ~PresetImageListCategory() override;

    /** "<application data>/EffectPresets/<folderName>[/<sub>]". */
    juce::File getEffectPresetFolder (const juce::String& sub) const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetImageListCategory)
};
