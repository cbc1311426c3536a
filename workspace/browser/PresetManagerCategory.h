#pragma once

#include "workspace/browser/PresetManager.h"

class SxRoundRectangleButton;

/** The style browser in which the tabs above the strip are the sub-folders of
    the effect-style folder: each sub-folder is a style category of its own and
    the strip shows the styles of the chosen one. With no sub-folder at all
    there is one tab, "User Presets", for the folder of that name.

    A tab click switches the strip at once and asks the main component to
    render the previews again. */
class PresetManagerCategory : public PresetManager
{
public:
    explicit PresetManagerCategory (StyleBrowserServices* services);
    ~PresetManagerCategory() override;

    /** The tabs' names: the sub-folders, in natural order of their names. */
    juce::StringArray getLayerTypeNames() const override;
    /** "<effect-style root>/<chosen sub-folder>". */
    juce::File getEffectPresetFolder() const override;
    void buildPanel() override;
    /** Selects the tab and shows its folder; the index is kept within the tabs. */
    void selectLayerType (int index) override;
    /** Tabs are folders, not layer types: nothing to select by a type's name. */
    void selectLayerTypeByName (const juce::String&) override {}
    void segmentClicked (int index, PresetSegmentController* controller, juce::Button* button) override;
    void enablementChanged() override;

    /** The tab names the panel shows: the sub-folders, or "User Presets" alone. */
    juce::StringArray getTabNames() const;

    SxRoundRectangleButton* getChangeAppButton() const noexcept { return changeAppButton; }

    static constexpr const char* userPresetsName = "User Presets";

private:
    void buildCategoryPanel();
    void addFolderTabs (const juce::StringArray& names);

    SxRoundRectangleButton* changeAppButton = nullptr;   // owned through the panel's children

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerCategory)
};
