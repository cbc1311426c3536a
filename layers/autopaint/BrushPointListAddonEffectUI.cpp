/*
 * Runs the paint and erase tools of an effect mask, with the panel that sets their brush. The
 * sliders write straight into the values behind maskBrush(), and controlChanged then hands those
 * values to the tools; the bracket keys change the size there too and update the tools themselves.
 * createTools can be reached from createControls or createEffectPanel, whichever runs first. While
 * a panel is being built or is gone, panelReady is false and tool activations are ignored, so
 * lastTool changes just through a real switch or a load.
 */
#include "layers/autopaint/BrushPointListAddonEffectUI.h"

#include "kit/buttons/SxImageComponent.h"
#include "kit/layout/SxBounds.h"
#include "kit/layout/SxLayoutComponent.h"
#include "kit/looks/KitImages.h"
#include "kit/sliders/SxLabelSliderPro.h"
#include "layers/autopaint/StoredValues.h"
#include "layers/stack/Layer.h"
#include "layers/stack/LayerShell.h"
#include "layers/tools/CanvasToolKinds.h"
#include "layers/tools/SxTool.h"

namespace
{
constexpr float effectToolHardness = 0.2f;
constexpr int captionFontHeight = 12;
} // namespace

BrushPointListAddonEffectUI::BrushPointListAddonEffectUI (Layer* o, int mode) : BrushPointListAddon (o, mode)
{
}

BrushPointListAddonEffectUI::~BrushPointListAddonEffectUI()
{
    resetButton.reset();
}

//==============================================================================
void BrushPointListAddonEffectUI::createTools()
{
    // paintTool stands for the pair: once it exists, a second call leaves both tools and their
    // callbacks as they are.
    if (paintTool != nullptr)
        return;

    paintTool = makeTool ("brushOnTool", 0, effectToolHardness, { 0, 0, 50, 27 },
                          "Remove the effect on specific parts of the image.");
    eraseTool = makeTool ("brushOffTool", 1, effectToolHardness, { 48, 0, 50, 27 },
                          "Add back the effect that was removed.");
    if (paintTool == nullptr)
        return;
    // Tool switches reach toolActivated through this pointer.
    paintTool->ownerCallback = this;
    eraseTool->ownerCallback = this;
}

void BrushPointListAddonEffectUI::createControls (Layer* layer)
{
    createTools();

    if (layer != nullptr && paintTool != nullptr)
    {
        layer->addTool (paintTool);
        layer->addTool (eraseTool);
    }

    applyBrushToTools (false);
}

void BrushPointListAddonEffectUI::removeControls()
{
    BrushPointListAddon::removeControls();
    resetButton.reset();
    // With this false, a late activation no longer alters lastTool or reaches the layer;
    // createEffectPanel sets it again.
    panelReady = false;
}

void BrushPointListAddonEffectUI::activate (SxTool* tool, bool flag)
{
    // Pressing the key of the tool already in use stops here, so the shell is not asked to
    // activate it again.
    if (tool == nullptr || tool->isActive())
        return;

    if (auto* shell = owner != nullptr ? owner->getShell() : nullptr)
        shell->setActiveTool (tool, flag);
}

void BrushPointListAddonEffectUI::createEffectPanel (SxLayoutComponent& container)
{
    createTools();
    // Has to be false before setActiveTool below, or an activation made by the build itself would
    // count as the user's choice.
    panelReady = false;

    resetButton = std::make_unique<SxImageButton> ("resetToolButton");
    const auto resetImage = kitimages::get ("tool_brush-reset");
    setPlainImages (*resetButton, true, resetImage, resetImage, resetImage);
    // The click goes to the layer rather than to this class's buttonClicked. The button holds the
    // lambda, so the captured button pointer cannot outlive it.
    if (owner != nullptr)
        resetButton->onClick = [layer = owner, button = resetButton.get()] { layer->buttonClicked (button); };
    resetButton->setTooltip ("Reset all paint strokes");

    auto* caption = new juce::Label ("toolsLabel", "Brushes");
    caption->setFont (juce::Font ((float) captionFontHeight));
    caption->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    caption->setJustificationType (juce::Justification::centredLeft);
    caption->setSize (190, 23);
    container.addRow (caption, false);
    // This page's rows are 2 apart (the brush panel's 5); without the 7 more
    // the strip would cover the caption's lower half.
    container.setSpaceAfter (caption, -15);

    auto* strip = new SxImageComponent ({});
    strip->setImage (kitimages::get ("tool_divider_effect"), juce::RectanglePlacement::stretchToFit);
    // As an expression, like every panel's tool strip: the layout keeps its
    // offset below the caption instead of drawing the strip over it.
    SxBounds::set (*strip, "-3, 15, left + 251, top + 47");
    // Adding a child passes no ownership in JUCE: deleting the strip with its page leaves the
    // tools and the reset button alive.
    strip->addAndMakeVisible (paintTool);
    strip->addAndMakeVisible (eraseTool);
    strip->addAndMakeVisible (resetButton.get());
    SxBounds::set (*paintTool, "62, 3, left + 24, top + 24");
    SxBounds::set (*eraseTool, "114, 3, left + 24, top + 24");
    SxBounds::set (*resetButton, "167, 3, left + 24, top + 24");
    container.addRow (strip, true);
    container.setSpaceBefore (strip, 14);

    auto* size = new SxBrushSizeSlider ("manualBrushSizeSlider02", nullptr, "Brush Size");
    // The slider keeps the address of the brush's size, so that value must outlive the slider.
    size->bindValue (&maskBrush().size);
    size->addListener (this);
    size->getSlider()->setTooltip ("Increase the size of the brush strokes");
    size->setRange (minimumBrushSize, maximumBrushSize, 0.0);
    container.addRowPointer (size, false);
    // A SafePointer, because the page may delete the slider first; getSizeSlider then returns
    // null, which callers must check.
    sizeSlider = size;

    auto* opacity = new SxLabelSliderPro ("manualBrushOpacitySlider02", nullptr, "Brush Opacity");
    opacity->bindValue (&maskBrush().opacity);
    opacity->addListener (this);
    opacity->getSlider()->setTooltip ("Adjust the strength of the brush strokes");
    container.addRowPointer (opacity, false);
    opacitySlider = opacity;

    applyBrushToTools (false);

    // Reopening the panel brings back the tool that was last in use.
    auto* chosen = lastTool == 1 ? eraseTool : paintTool;
    if (auto* shell = owner != nullptr ? owner->getShell() : nullptr)
        shell->setActiveTool (chosen, false);
    if (owner != nullptr)
        owner->currentTool = chosen;

    panelReady = true;
}

//==============================================================================
bool BrushPointListAddonEffectUI::controlChanged (juce::Component* control)
{
    applyBrushToTools (true);

    // The null test matters: without a panel resetButton is null too, and a null control would
    // match it and delete every stroke.
    if (control != nullptr && control == resetButton.get())
        deleteAllStrokes();

    updateControls();
    return false;
}

void BrushPointListAddonEffectUI::toolActivated (SxToolBarItem* item, bool active)
{
    // Deactivations are dropped, so a switch from paint to erase is handled once, for the tool
    // that comes on.
    if (! active || ! panelReady)
        return;

    auto& component = item->getToolComponent();

    if (&component == static_cast<juce::Component*> (paintTool))
        lastTool = 0;
    else if (&component == static_cast<juce::Component*> (eraseTool))
        lastTool = 1;

    // CorvellaAutoLayer answers a tool by fading the brush sliders out and later in, and returns
    // before its requestRender.
    if (owner != nullptr)
        owner->controlChanged (&component);
}

bool BrushPointListAddonEffectUI::keyPressed (const juce::KeyPress& key, bool flag)
{
    // Keys that carry no text character fall back to their key code; upper-casing then makes "b"
    // and "B" the same.
    const auto typed = key.getTextCharacter() != 0 ? key.getTextCharacter() : (juce::juce_wchar) key.getKeyCode();
    const auto c = juce::CharacterFunctions::toUpperCase (typed);

    if (c == 'B' || c == 'O')
    {
        activate (paintTool, flag);
        // False although the tool was switched: the letter keys are reported as unhandled.
        return false;
    }

    if (c == 'E')
    {
        activate (eraseTool, flag);
        return false;
    }

    if (c != '[' && c != ']')
        return false;

    if (c == '[')
    {
        if (maskBrush().size == 0.0f)
            return false;
        // With a step of 25 and a minimum of 5, a size of 20 would become -5 and is held at 5.
        maskBrush().size = juce::jmax (minimumBrushSize, maskBrush().size - sizeKeyStep);
    }
    else
    {
        // At the maximum nothing changes, so the tools are left alone. Below it the step is
        // capped: 240 + 25 gives 250, not 265.
        if (maskBrush().size == maximumBrushSize)
            return false;
        maskBrush().size = juce::jmin (maximumBrushSize, maskBrush().size + sizeKeyStep);
    }

    // No slider moved, so the tools must be given the new size here. The cast skips a null tool or
    // one that has no brush.
    for (auto* tool : { paintTool, eraseTool })
        if (auto* brush = dynamic_cast<BrushCanvasTool*> (tool))
            brush->setBrushSize (maskBrush().size);
    brushResized();

    updateControls();
    return true;
}

//==============================================================================
void BrushPointListAddonEffectUI::saveToPropertySet (SxPropertySet& set, const LayerSaveOptions*)
{
    setFloatProperty (set, "CorvellaBrushBrushSize", maskBrush().size);
    setFloatProperty (set, "CorvellaBrushBrushOpacity", maskBrush().opacity);
    setIntProperty (set, "CorvellaBrushSelectedTool", lastTool);
}

void BrushPointListAddonEffectUI::loadFromPropertySet (SxPropertySet& set, const LayerSaveOptions*)
{
    // Out-of-range values are pulled to the nearest limit: a stored size of 400 loads as 250.
    maskBrush().size = storedvalues::clampedFloat (set, "CorvellaBrushBrushSize", 120.0f, minimumBrushSize, maximumBrushSize);
    maskBrush().opacity = storedvalues::clampedFloat (set, "CorvellaBrushBrushOpacity", 1.0f, 0.0f, 1.0f);
    lastTool = storedvalues::clampedInt (set, "CorvellaBrushSelectedTool", 0, 0, 1);
    // Exactly one flag ends up true and agrees with lastTool. createEffectPanel picks its tool by
    // lastTool, the layer's createAddonControls by these flags, so they must not drift apart.
    maskBrush().paintToolWasActive = lastTool == 0;
    maskBrush().eraseToolWasActive = lastTool == 1;
}
