/*
 * Passes update() on to the direct children that are SxUpdateComponents, from the highest index
 * down.
 */
#include "kit/panels/SxUIComponent.h"

SxUIComponent::SxUIComponent (const juce::String& name) : SxComponent (name) {}

void SxUIComponent::update()
{
    for (int i = getNumChildComponents(); --i >= 0;)
        if (auto* u = dynamic_cast<SxUpdateComponent*> (getChildComponent (i)))
            u->update();
}
