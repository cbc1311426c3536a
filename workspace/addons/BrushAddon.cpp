/*
 * Runs a pair of brush tools over one alpha mask, from building them to taking them apart. The
 * brush size lives in the DirectMask settings: the sliders and the bracket keys write it there,
 * and applySize then copies it to both tools and both sliders. A new source image replaces the
 * mask and tells the active tool. The tool pointers here do not own anything, so every teardown
 * goes through dropTool, which needs the owner layer to be alive.
 */
#include "workspace/addons/BrushAddon.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "layers/autopaint/MaskButtonRow.h"
#include "kit/layout/SxBounds.h"
#include "kit/looks/KitImages.h"
#include "layers/stack/Layer.h"
#include "layers/stack/LayerManager.h"
#include "layers/stack/LayerShell.h"
#include "workspace/tools/SxBrushTool.h"

#include <cstring>

namespace
{
constexpr float captionFontHeight = 12.0f;
} // namespace

BrushAddon::BrushAddon (Layer* ownerLayer, int mode)
    : AddonCallback (ownerLayer), maskMode (mode != 0)
{
}

// After removeControls both pointers are null and these calls do nothing.
BrushAddon::~BrushAddon()
{
    dropTool (paintTool);
    dropTool (eraseTool);
}

// Looked up afresh on each call, so the settings follow the owner's current manager. The fallback
// member is mutable, which lets this const method return a reference that callers write through.
BrushSettings::DirectMask& BrushAddon::directBrush() const noexcept
{
    return (owner != nullptr && owner->manager != nullptr ? owner->manager->getBrushSettings() : unattached).directMask;
}

// Counts from 0, while buildToolPanel counts from 1: index 0 is the slider built with 1. The
// result is null for other indexes and after the slider has been deleted.
juce::Slider* BrushAddon::getSizeSlider (int index) const
{
    return index == 0 ? sizeSlider1.getComponent() : index == 1 ? sizeSlider2.getComponent() : nullptr;
}

SxBrushTool* BrushAddon::makeTool (const juce::String& name, int mode, juce::Rectangle<int> bounds,
                                                   const juce::String& tooltip)
{
    // Without an owner layer there is nobody to adopt the tool, so none is made.
    if (owner == nullptr)
        return nullptr;

    const bool erases = mode != 0;
    const auto normal = kitimages::get (erases ? "tool_effect-brush-off" : "tool_effect-brush-on");
    const auto active = kitimages::get (erases ? "tool_effect-brush-off_active" : "tool_effect-brush-on_active");

    auto tool = std::make_unique<SxBrushTool> (name, normal, normal, active, mode);
    tool->setBrushHardness (toolHardness);
    tool->brushCallback = this;
    tool->hideMaskPreview = true;
    // "x, y, left + w, top + h": placed by pixels, as it has no parent yet.
    tool->setBounds (bounds);
    tool->setTooltip (tooltip);
    tool->setBrushSize (directBrush().size);
    return owner->adoptTool (std::move (tool));
}

void BrushAddon::createControls (Layer* layer)
{
    // The tools are built once; a later call skips this and only adds the existing ones to the
    // given layer.
    if (paintTool == nullptr)
    {
        paintTool = makeTool ("brushOnTool", 0, { 0, 0, 50, 27 }, "Remove the effect on specific parts of the image.");
        eraseTool = makeTool ("brushOffTool", 1, { 48, 0, 50, 27 }, "Add back the effect that was removed.");
        // A missing owner makes both calls return null, so testing one of them is enough.
        if (paintTool == nullptr)
            return;
        buildToolPanel (*paintTool, 1);
        buildToolPanel (*eraseTool, 2);
    }

    if (layer != nullptr)
    {
        layer->addTool (paintTool);
        layer->addTool (eraseTool);
    }
}

void BrushAddon::buildToolPanel (SxBrushTool& tool, int index)
{
    auto& panel = tool.getOptionsComponent();
    // Keeps the mask caption's name and ID distinct between the two panels: strokesLabel1 and
    // strokesLabel2.
    const auto suffix = juce::String (index);

    auto* caption = new juce::Label ("brushSize", "Brush Size:");
    caption->setFont (juce::Font (captionFontHeight));
    panel.addAndMakeVisible (caption);
    SxBounds::set (*caption, "0, 3, left + 190, top + 23");

    auto* slider = new juce::Slider ("manualBrushSizeSlider");
    slider->setSliderStyle (juce::Slider::LinearHorizontal);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider->setRange (minimumBrushSize, maximumBrushSize, 1.0);
    slider->setValue (directBrush().size, juce::dontSendNotification);
    slider->setBounds (65, 5, 150, 21);
    slider->setTooltip ("Changes the diameter of the brush.");
    if (owner != nullptr)
        slider->addListener (owner);
    panel.addAndMakeVisible (slider);
    (index == 1 ? sizeSlider1 : sizeSlider2) = slider;

    auto* maskCaption = new juce::Label ("strokesLabel" + suffix, "Mask:");
    maskCaption->setFont (juce::Font (captionFontHeight));
    maskCaption->setComponentID ("strokesLabel" + suffix);
    panel.addAndMakeVisible (maskCaption);
    SxBounds::set (*maskCaption, "220, 3, left + 42, top + 23");

    addMaskButtonRow (panel, suffix, owner);
}

// The sliders are set without notification, as a notifying one would report a change for a size
// that has just been stored.
void BrushAddon::applySize()
{
    for (auto* tool : { paintTool, eraseTool })
        if (tool != nullptr)
            tool->setBrushSize (directBrush().size);

    for (auto* slider : { sizeSlider1.getComponent(), sizeSlider2.getComponent() })
        if (slider != nullptr)
            slider->setValue (directBrush().size, juce::dontSendNotification);
}

bool BrushAddon::controlChanged (juce::Component* control)
{
    // Either tool's size slider sets the size; the other one follows.
    if (auto* slider = dynamic_cast<juce::Slider*> (control);
        slider != nullptr && (slider == sizeSlider1.getComponent() || slider == sizeSlider2.getComponent()))
    {
        directBrush().size = (float) slider->getValue();
        applySize();
    }

    return false;
}

void BrushAddon::sourceImageChanged (SxImageRgbaBytes* image, bool)
{
    // Dropped first, so a null or empty image, or a failed allocation, leaves no mask instead of
    // one with the old image's size.
    mask = nullptr;

    if (image != nullptr && image->width > 0 && image->height > 0)
    {
        auto fresh = makeSxRef<SxImageAlphaByte> (image->width, image->height);

        if (fresh->hasPixels())
        {
            // One byte per pixel: 300 by 200 fills 60000 bytes. Both factors are widened before
            // multiplying, so a large image cannot overflow int.
            std::memset (fresh->pixels, maskMode ? 255 : 0, (size_t) fresh->width * (size_t) fresh->height);
            mask = std::move (fresh);
        }
    }

    // Comes after the swap, so that the active tool finds the new mask when it asks for it.
    if (paintTool != nullptr && paintTool->isActive())
        paintTool->viewChanged();
    else if (eraseTool != nullptr && eraseTool->isActive())
        eraseTool->viewChanged();
}

// Undoes a tool in a fixed order: out of the layer's list, out of the shell, deleted, pointer
// cleared. Deleting any earlier would leave the steps that read tool->shell and isActive working
// on freed memory.
void BrushAddon::dropTool (SxBrushTool*& tool)
{
    if (tool == nullptr)
        return;

    if (owner != nullptr)
        owner->removeTool (tool);

    if (auto* shell = tool->shell)
    {
        // The shell is told to have no active tool before it forgets this one, so it does not go
        // on pointing at a tool about to be deleted.
        if (tool->isActive())
            shell->setActiveTool (nullptr, false);
        shell->forgetTool (tool);
    }

    if (owner != nullptr)
        owner->deleteTool (tool);
    // The parameter is a reference to the member, so this clears paintTool or eraseTool itself and
    // makes a second call harmless.
    tool = nullptr;
}

void BrushAddon::removeControls()
{
    auto& brush = directBrush();
    // Noted before the drops below, which null both pointers; afterwards both flags would come out
    // false.
    brush.paintToolWasActive = paintTool != nullptr && paintTool->isActive();
    brush.eraseToolWasActive = eraseTool != nullptr && eraseTool->isActive();

    dropTool (paintTool);
    dropTool (eraseTool);
}

bool BrushAddon::keyPressed (const juce::KeyPress& key)
{
    const auto c = key.getTextCharacter();

    if (c != '[' && c != ']')
        return false;

    // The constants stand in while no slider exists, so the keys work without a panel.
    const double minimum = sizeSlider1 != nullptr ? sizeSlider1->getMinimum() : (double) minimumBrushSize;
    const double maximum = sizeSlider1 != nullptr ? sizeSlider1->getMaximum() : (double) maximumBrushSize;
    // A tenth of the slider's maximum, whole.
    const auto step = (double) (int) (maximum / 10.0);

    auto& size = directBrush().size;

    if ((c == '[' && size <= minimum) || (c == ']' && size >= maximum))
        return false;

    // With a maximum of 250 the step is 25: "]" at 240 gives 250, not 265, and "[" at 20 gives 5,
    // not -5.
    size = (float) (c == '[' ? juce::jmax (minimum, (double) size - step) : juce::jmin (maximum, (double) size + step));
    applySize();
    return true;
}
