#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

class Layer;

/** One named group of layer types with its icon. The prototypes are not owned
    by the record. */
struct LayerGroup
{
    std::vector<Layer*> prototypes;
    juce::String name;
    juce::Image icon;
};

/** The main component's layer types, one prototype per type, arranged in named
    groups; one group is current. Message thread only. */
class LayerGroups
{
public:
    LayerGroups() = default;

    /** Appends an empty group and makes it current. */
    void addGroup (const juce::String& name, const juce::Image& icon);

    /** Appends the prototype to the current group; without any group, first
        makes one named firstGroupName with the application's icon. */
    void addToCurrentGroup (Layer* prototype, const juce::String& firstGroupName);

    /** The current group, or null while there is none. */
    LayerGroup* getCurrent() noexcept;
    const LayerGroup* getGroup (int index) const noexcept;
    const std::vector<LayerGroup>& getAll() const noexcept { return groups; }
    int getCurrentIndex() const noexcept { return currentIndex; }
    /** Makes group index current; an index outside the groups changes nothing. */
    void setCurrentIndex (int index) noexcept;
    int size() const noexcept { return (int) groups.size(); }

    /** The prototypes of group index; empty for a missing group. */
    juce::Array<Layer*> getPrototypes (int index) const;

    /** The embedded application icon ("icon_png") at 128 x 128; an invalid image when it is missing. */
    static juce::Image makeGroupIcon();

    static constexpr int iconSide = 128;

private:
    std::vector<LayerGroup> groups;
    int currentIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerGroups)
};
