/*
 * Collects the embedded tips pages as images and hands them to the wizard controller, which
 * decides whether they are due.
 */
#include "app/wizards/StartupTips.h"

#include "core/resources/EmbeddedResources.h"

namespace startuptips
{
std::vector<juce::Image> pages()
{
    std::vector<juce::Image> list;
    for (int i = 0; i < wizardResourceTable.numEntries; ++i)
    {
        const auto& entry = wizardResourceTable.entries[i];
        auto image = juce::ImageCache::getFromMemory (entry.data, entry.size);
        // An entry that does not decode is left out, so the list can be shorter than the table.
        if (image.isValid())
            list.push_back (image);
    }
    return list;
}

bool show (bool force, bool unattended, const SxInfoWizardController::Host& host)
{
    if (unattended)
        return false;
    return SxInfoWizardController::showIfDue (pages(), identifier, force, link, pageWidth, pageHeight, host);
}
} // namespace startuptips
