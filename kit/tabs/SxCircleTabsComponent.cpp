/*
 * Builds a centred holder with one image per page and swaps images to move the mark. Nothing
 * exists until build runs at a non-zero width, and each such build marks the first dot, so a mark
 * set earlier has to be set again with selectTab.
 */
#include "kit/tabs/SxCircleTabsComponent.h"

#include "kit/layout/SxBounds.h"
#include "kit/selectors/SxComboBox.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/looks/SxLabel.h"
#include "kit/lists/ListImages.h"

SxCircleTabsComponent::SxCircleTabsComponent (int count) : SxComponent (juce::String()), tabCount (count) {}

void SxCircleTabsComponent::build()
{
    if (getWidth() == 0)
        return;

    tabs.clear();
    normalDot = getListImage ("swipe_dot_normal");
    activeDot = getListImage ("swipe_dot_active");
    const int dotW = activeDot.getWidth() / 2, dotH = activeDot.getHeight() / 2;
    // Each dot carries its gap, the last one too: 3 dots of width 8 give 3 * (8 + 5) = 39, and the
    // holder starts 19 left of the parent's middle.
    const int w = tabCount * (dotW + dotSpacing), h = dotH + holderExtraHeight;

    holder = std::make_unique<SxComponent> ("circleTabHolderComponent");
    addAndMakeVisible (holder.get());
    SxBounds::set (*holder, "(parent.width / 2) - " + juce::String (w / 2) + ", (parent.height / 2) - " + juce::String (h / 2)
                                + ", left + " + juce::String (w) + ", top + " + juce::String (h));

    int x = 0;
    for (int i = 0; i < tabCount; ++i)
    {
        auto* dot = new SxImageComponent ({});
        dot->setImage (i == 0 ? activeDot : normalDot, juce::RectanglePlacement::stretchToFit);
        dot->setInterceptsMouseClicks (false, false);
        holder->addAndMakeVisible (dot);
        dot->setBounds (x, 0, dotW, dotH);
        tabs.add (dot);
        x += dot->getWidth() + dotSpacing;
    }
}

void SxCircleTabsComponent::selectTab (int index)
{
    if (! juce::isPositiveAndBelow (index, tabs.size()))
        return;
    for (auto* dot : tabs)
        dot->setImage (normalDot, juce::RectanglePlacement::stretchToFit);
    tabs[index]->setImage (activeDot, juce::RectanglePlacement::stretchToFit);
}

void SxCircleTabsComponent::setTabCount (int count)
{
    tabs.clear();
    tabCount = count;
    // The holder goes before deleteAllChildren, which would otherwise delete it while the
    // unique_ptr still owns it.
    holder = nullptr;
    deleteAllChildren();
    build();
}
