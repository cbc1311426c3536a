/*
 * Keeps the groups in a vector with an index for the current one. Groups are only ever appended,
 * so once one exists the index stays valid.
 */
#include "app/layers/LayerGroups.h"

#include "core/ImageFileLoading.h"
#include "core/resources/EmbeddedResources.h"

void LayerGroups::addGroup (const juce::String& name, const juce::Image& icon)
{
    groups.push_back ({ {}, name, icon });
    currentIndex = (int) groups.size() - 1;
}

void LayerGroups::addToCurrentGroup (Layer* prototype, const juce::String& firstGroupName)
{
    if (groups.empty())
        addGroup (firstGroupName, makeGroupIcon());
    // Safe to index directly: the list is not empty here, and setCurrentIndex refuses values
    // outside it.
    groups[(size_t) currentIndex].prototypes.push_back (prototype);
}

// The pointer goes into the vector, so a later addGroup may invalidate it. With no groups, index 0
// is not below size 0 and the result is null.
LayerGroup* LayerGroups::getCurrent() noexcept
{
    return juce::isPositiveAndBelow (currentIndex, size()) ? &groups[(size_t) currentIndex] : nullptr;
}

const LayerGroup* LayerGroups::getGroup (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, size()) ? &groups[(size_t) index] : nullptr;
}

void LayerGroups::setCurrentIndex (int index) noexcept
{
    if (juce::isPositiveAndBelow (index, size()))
        currentIndex = index;
}

juce::Array<Layer*> LayerGroups::getPrototypes (int index) const
{
    juce::Array<Layer*> list;
    if (const auto* group = getGroup (index))
        for (auto* p : group->prototypes)
            list.add (p);
    return list;
}

juce::Image LayerGroups::makeGroupIcon()
{
    int size = 0;
    const void* bytes = getNamedResource ("icon_png", size);
    if (bytes == nullptr || size <= 0)
        return {};
    auto decoded = decodeImageData (bytes, size, nullptr);
    if (decoded == nullptr || ! decoded->hasPixels())
        return {};
    // Both sides are forced to 128, so a picture that is not square is stretched.
    return decoded->toJuceImage().rescaled (iconSide, iconSide, juce::Graphics::mediumResamplingQuality);
}
