/*
 * Builds a row from a caption and an image, and hangs one or two borrowed tool buttons on that
 * image. The constructor does the layout, choosing the picture and the button positions by how
 * many tools it was given, while place records each button it re-parents. The destructor walks
 * that record to take the buttons back out while the image still exists.
 */
#include "kit/tabs/SxToolHoldingComponent.h"

#include "kit/looks/KitImages.h"
#include "kit/layout/SxBounds.h"
#include "kit/buttons/SxImageComponent.h"

namespace
{
constexpr float captionFontHeight = 12.0f;
constexpr int captionWidth = 190, captionHeight = 23;
} // namespace

SxToolHoldingComponent::SxToolHoldingComponent (const juce::String& name, const juce::String& caption,
                                                SxToolBarItem* firstTool, SxToolBarItem* secondTool)
    : SxComponent (name)
{
    if (firstTool != nullptr)
        SxBounds::set (*this, "0, 0, left + parent.width, top + 50");

    captionLabel = std::make_unique<juce::Label> ("SxLabelSliderLabel", caption);
    captionLabel->setFont (juce::Font (captionFontHeight));
    captionLabel->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    captionLabel->setJustificationType (juce::Justification::centredLeft);
    captionLabel->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (captionLabel.get());
    captionLabel->setBounds (0, 0, captionWidth, captionHeight);

    const bool twoTools = firstTool != nullptr && secondTool != nullptr;
    backdrop.reset (new SxImageComponent ({}));
    backdrop->setImage (kitimages::get (twoTools ? "tool_divider_2or4" : "tool_divider_1"),
                        juce::RectanglePlacement::stretchToFit);
    addAndMakeVisible (backdrop.get());
    SxBounds::set (*backdrop, "5, 15, left + 251, top + 47");

    if (twoTools)
    {
        // Each button is centred on a fraction of the backdrop's 251 pixels: 251 * 0.385 is about
        // 96.6, less 25 gives a left edge near 71.6, and 0.61 gives about 128.1.
        place (*firstTool, "parent.width * 0.385 - (50 / 2), 0, left + 50, top + 30");
        place (*secondTool, "parent.width * 0.61 - (50 / 2), 0, left + 50, top + 30");
    }
    else if (firstTool != nullptr)
    {
        place (*firstTool, "100, 0, left + 50, top + 30");
    }
}

SxToolHoldingComponent::~SxToolHoldingComponent()
{
    // A button deleted earlier reads as null here, and one since moved to another parent is left
    // where it is.
    for (auto& component : placed)
        if (auto* c = component.getComponent())
            if (c->getParentComponent() == backdrop.get())
                backdrop->removeChildComponent (c);
}

void SxToolHoldingComponent::place (SxToolBarItem& tool, const juce::String& expression)
{
    auto& component = tool.getToolComponent();
    // Parenting comes before the bounds, because parent.width in the expression refers to the
    // backdrop.
    backdrop->addAndMakeVisible (component);
    SxBounds::set (component, expression);
    tools.add (&tool);
    placed.add (&component);
}
