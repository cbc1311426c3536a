#pragma once

#include "kit/SxComponent.h"

class SxImageComponent;

/** A centred row of page dots of which one is marked. */
class SxCircleTabsComponent : public SxComponent
{
public:
    explicit SxCircleTabsComponent (int tabCount);

    /** Marks the dot at index; an index outside the dots does nothing. */
    virtual void selectTab (int index);
    /** Builds the dots (nothing while the width is 0). */
    virtual void build();
    virtual void setTabCount (int count);

    int tabCount;
    std::unique_ptr<SxComponent> holder;
    juce::Array<SxImageComponent*> tabs;

    static constexpr int dotSpacing = 5, holderExtraHeight = 3;

private:
    juce::Image normalDot, activeDot;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxCircleTabsComponent)
};
