/*
 * Gives a tool its button, its pictures and its active state. A click only asks the shell for a
 * change; setActive is what records the state, tells both listeners and swaps the pictures.
 */
#include "layers/tools/SxTool.h"

#include "kit/layout/SxBounds.h"
#include "layers/stack/LayerShell.h"

SxTool::SxTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& down)
    : SxKitImageButton (juce::String()), optionsComponent (std::make_unique<SxComponent> ("toolUIComponent")),
      normalImage (normal), overImage (over), downImage (down)
{
    setName (name);
    setStateImages (false);
    addListener (this);
}

SxTool::~SxTool()
{
    removeListener (this);
    deleteAllChildren();
}

void SxTool::setStateImages (bool down)
{
    const auto clear = juce::Colours::transparentBlack;

    // While active, all three states show the pressed picture, so hovering does not change the
    // button.
    if (down)
        setImages (false, true, true, downImage, 1.0f, clear, downImage, 1.0f, clear, downImage, 1.0f, clear, 0.0f);
    else
        setImages (false, true, true, normalImage, 1.0f, clear, overImage, 1.0f, clear, downImage, 1.0f, clear, 0.0f);
}

void SxTool::setToolImages (const juce::Image& normal, const juce::Image& over, const juce::Image& down)
{
    normalImage = normal;
    overImage = over;
    downImage = down;
    setStateImages (active);
    repaint();
}

void SxTool::setActive (bool newActive)
{
    // Set before the listeners run, so one that asks isActive sees the new state.
    active = newActive;

    if (toolCallback != nullptr)
        toolCallback->toolActivated (this, newActive);

    if (ownerCallback != nullptr)
        ownerCallback->toolActivated (this, newActive);

    setStateImages (newActive);
}

void SxTool::updateToolUI()
{
    for (auto* child : optionsComponent->getChildren())
        if (auto* updatable = dynamic_cast<SxUpdateComponent*> (child))
            updatable->update();
}

void SxTool::buttonClicked (juce::Button*)
{
    // Clicking the active tool passes null, which asks for no tool at all; without a shell the
    // click does nothing.
    if (shell != nullptr)
        shell->setActiveTool (active ? nullptr : this, false);
}
