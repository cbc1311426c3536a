#pragma once

#include "kit/SxComponent.h"
#include "kit/tabs/SxToolInterfaces.h"

class SxImageComponent;

/** A captioned row holding one or two canvas tools on a tool-well backdrop.

    The tools are borrowed (their layer owns them): the row places their
    components inside its backdrop and takes them out again, never deleting
    them, when it is destroyed. A tool deleted first is simply forgotten.
*/
class SxToolHoldingComponent : public SxComponent
{
public:
    /** secondTool may be null; without a first tool only the caption and the backdrop are made. */
    SxToolHoldingComponent (const juce::String& name, const juce::String& caption, SxToolBarItem* firstTool, SxToolBarItem* secondTool);
    ~SxToolHoldingComponent() override;

    const juce::Array<SxToolBarItem*>& getTools() const noexcept { return tools; }

    std::unique_ptr<juce::Label> captionLabel;
    std::unique_ptr<SxImageComponent> backdrop;

private:
    void place (SxToolBarItem& tool, const juce::String& expression);

    juce::Array<SxToolBarItem*> tools;
    juce::Array<juce::Component::SafePointer<juce::Component>> placed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxToolHoldingComponent)
};
