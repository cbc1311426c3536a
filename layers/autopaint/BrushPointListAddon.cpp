/*
 * Turns the drags of two line tools into recorded strokes and draws those strokes into an alpha
 * mask. Each brushMoved adds a point to the recorder's session and has the shell render the
 * touched box; renderStrokes then stamps the points not yet drawn, and brushReleased commits the
 * finished stroke. Points released before a render took them wait in unstampedTails. Brush
 * settings come from the owner's stack, so the sliders, the keys and both tools work on one shared
 * size. The tools belong to the owner layer and have to leave through dropTool.
 */
#include "layers/autopaint/BrushPointListAddon.h"

#include "imaging/SxStrokeRendering.h"
#include "kit/SxComponent.h"
#include "layers/autopaint/MaskButtonRow.h"
#include "kit/layout/SxBounds.h"
#include "kit/looks/KitImages.h"
#include "layers/autopaint/WorkingSize.h"
#include "layers/stack/Layer.h"
#include "layers/stack/LayerCallbacks.h"
#include "layers/stack/LayerManager.h"
#include "layers/stack/LayerShell.h"
#include "layers/tools/CanvasToolKinds.h"
#include "layers/tools/LayerWidgets.h"
#include "layers/tools/SxTool.h"

namespace
{
constexpr float strokeSoftness = 1.0f;

BrushCanvasTool* brushOf (SxTool* tool)
{
    return dynamic_cast<BrushCanvasTool*> (tool);
}

// The null test matters before the tools are made: a null tool would otherwise equal a null
// eraseTool and count as erasing.
bool isEraseTool (const SxTool* tool, const SxTool* eraseTool)
{
    return tool != nullptr && tool == eraseTool;
}

// Buttons that are gone read as null, so a null control has to be refused or it would match them.
bool isOneOf (const juce::Component* c, const juce::Component::SafePointer<juce::Button> (&buttons)[2])
{
    return c != nullptr && (c == buttons[0].getComponent() || c == buttons[1].getComponent());
}
} // namespace

BrushPointListAddon::BrushPointListAddon (Layer* o, int mode)
    : AddonCallback (o)
{
    recorder.maskMode = mode != 0;
}

BrushPointListAddon::~BrushPointListAddon()
{
    dropTool (paintTool);
    dropTool (eraseTool);
}

// The result changes when the layer joins or leaves a stack, so callers fetch it anew for each use
// instead of keeping the reference. The fallback is mutable so that this const method can hand it
// out for writing.
BrushSettings& BrushPointListAddon::brushSettings() const noexcept
{
    return owner != nullptr && owner->manager != nullptr ? owner->manager->getBrushSettings() : unattached;
}

BrushSettings::EffectMask& BrushPointListAddon::maskBrush() const noexcept
{
    return brushSettings().mask;
}

void BrushPointListAddon::brushResized()
{
    if (auto* session = recorder.getSession())
        session->resizeBrush (maskBrush().size);
}

//==============================================================================
void BrushPointListAddon::brushMoved (SxTool* tool, juce::Point<float> point, juce::Point<float> previous, SxBrush* brush, int mode)
{
    const int style = isEraseTool (tool, eraseTool) ? eraseStyle : 0;
    // The first point of a press starts the drag with the brush as it is now.
    if (! recorder.isRecording())
        recorder.begin (brushSettings(), style, 0, workingImageSize (owner));
    // A session exists from here on, because begin has just run if no drag was under way.
    auto& session = *recorder.getSession();
    session.setStyle (style);

    // addPoint returns a box only when the point touched something; without one there is nothing
    // to render, yet the owner's callback still hears of the move.
    if (const auto touched = session.addPoint (point))
        if (auto* shell = owner != nullptr ? owner->getShell() : nullptr)
            shell->renderRegion (&*touched, false);

    if (ownerLineCallback != nullptr)
        ownerLineCallback->brushMoved (tool, point, previous, brush, mode);
}

void BrushPointListAddon::brushReleased (SxTool* tool, const std::vector<juce::Point<float>>& points)
{
    // The owner stamps a drag's new points into its mask when the touched box
    // renders, on the view's next frame. A release that comes before that frame
    // (a quick flick, a busy machine) would otherwise take the last points
    // with the live record, and the view would show the stroke shorter than
    // the one stored until the layer rendered anew.
    if (recorder.isRecording() && ! recorder.newPoints().isEmpty())
    {
        // The copy keeps the live stroke's brush and style but only its undrawn points. If a drag
        // has ten points and the last render took seven, the tail holds three. It must be made
        // before commit, which empties the live record.
        SxStroke tail (recorder.liveStroke());
        tail.mLine.points = recorder.newPoints().points;
        unstampedTails.add (std::move (tail));
    }

    // The stroke keeps the tool's own record of the drag, with the document size it was drawn at.
    recorder.commit (brushSettings(), isEraseTool (tool, eraseTool) ? eraseStyle : 0, 0, workingImageSize (owner),
                     points);

    if (ownerLineCallback != nullptr)
        ownerLineCallback->brushReleased (tool, points);

    // Rendering follows the commit, so the stroke just released is already among the recorded
    // ones.
    if (renderOnRelease && owner != nullptr)
        owner->renderAndRequest (nullptr);
}

//==============================================================================
SxPointList BrushPointListAddon::takeNewPoints()
{
    return recorder.takeNewPoints();
}

void BrushPointListAddon::invertMask()
{
    recorder.invert (0);
}

void BrushPointListAddon::renderStrokes (SxImageAlphaByte& mask, int which)
{
    const auto drawLive = [this, &mask] (bool onlyNewPoints)
    {
        if (! isStrokeActive())
            return;
        // clearQuick keeps the array's storage, so drawing a live stroke on every frame does not
        // allocate the array again.
        liveStroke.clearQuick();
        liveStroke.add (recorder.liveStroke());
        // Swapping in the new points alone avoids stamping the earlier part of the drag a second
        // time.
        if (onlyNewPoints)
            liveStroke.getReference (0).mLine.points = recorder.newPoints().points;
        drawStrokes (mask, liveStroke);
    };

    const auto drawTails = [this, &mask]
    {
        if (unstampedTails.isEmpty())
            return;
        drawStrokes (mask, unstampedTails);
        // Emptied once drawn, so each tail is stamped into the mask a single time.
        unstampedTails.clearQuick();
    };

    switch (which)
    {
        case 0:
            forgetUnstampedTails(); // their strokes are among the recorded ones
            drawStrokes (mask, strokes);
            break;

        // The new points are not forgotten here, so a later incremental draw still stamps them.
        case 3:
            forgetUnstampedTails();
            drawStrokes (mask, strokes);
            drawLive (false);
            break;

        // Tails go first because their drags ended before the live one began, and paint and erase
        // strokes give a different mask in another order. The whole live stroke is drawn, so its
        // new points are then forgotten to keep a following draw with 1 from repeating them.
        case 2:
            drawTails();
            drawLive (false);
            recorder.forgetNewPoints();
            break;

        // After a draw that took four points, three more arriving means that only those three are
        // stamped here.
        case 1:
            drawTails();
            drawLive (true);
            recorder.forgetNewPoints();
            break;

        default:
            break;
    }
}

void BrushPointListAddon::deleteAllStrokes()
{
    // The tools' own records of their last drag need no emptying: a tool starts
    // its record afresh at every press, and nothing reads it in between.
    recorder.deleteAll();
    // Otherwise the next incremental draw would stamp the end of a stroke that has been deleted.
    forgetUnstampedTails();
}

//==============================================================================
SxTool* BrushPointListAddon::makeTool (const juce::String& name, int mode, float hardness,
                                       juce::Rectangle<int> bounds, const juce::String& tooltip)
{
    // Without installed widgets or an owner no tool can be made, and callers have to expect null.
    auto* widgets = LayerWidgets::installed();
    if (widgets == nullptr || owner == nullptr)
        return nullptr;

    const bool erases = mode != 0;
    const auto normal = kitimages::get (erases ? "tool_effect-brush-off" : "tool_effect-brush-on");
    const auto active = kitimages::get (erases ? "tool_effect-brush-off_active" : "tool_effect-brush-on_active");

    auto tool = widgets->createBrushLineTool (name, normal, normal, active, mode, *this);
    brushOf (tool.get())->setBrushHardness (hardness);
    // "x, y, left + w, top + h": placed by pixels, as it has no parent yet.
    tool->setBounds (bounds);
    tool->setTooltip (tooltip);
    // Ownership moves to the layer here; the returned pointer is only borrowed and is given up
    // through dropTool.
    return owner->adoptTool (std::move (tool));
}

// The pointer is passed by reference and ends as null, so the destructor can run after
// removeControls without dropping a tool twice.
void BrushPointListAddon::dropTool (SxTool*& tool)
{
    if (tool == nullptr)
        return;

    // The stack's shell, or the one the tool was added under when the layer has left its stack.
    auto* shell = owner != nullptr && owner->getShell() != nullptr ? owner->getShell() : tool->shell;
    if (owner != nullptr)
        owner->removeTool (tool);

    if (shell != nullptr)
    {
        // Only this tool is cleared from the document: another active tool of
        // the layer (the detail-ellipse tool) must still be seen as active when
        // its own add-on records it.
        if (tool->isActive())
            shell->setActiveTool (nullptr, false);
        // The shell lets go of the pointer before the layer deletes the tool, so it is not left
        // holding a dead one.
        shell->forgetTool (tool);
    }

    if (owner != nullptr)
        owner->deleteTool (tool);
    tool = nullptr;
}

void BrushPointListAddon::applyBrushToTools (bool withOpacity)
{
    for (auto* tool : { paintTool, eraseTool })
    {
        // A tool that has not been made gives null here and is skipped, so this may be called
        // before the controls exist.
        auto* brush = brushOf (tool);
        if (brush == nullptr)
            continue;

        brush->setBrushSize (maskBrush().size);
        if (withOpacity)
            brush->setBrushOpacity (maskBrush().opacity);
        tool->viewChanged();
    }
}

void BrushPointListAddon::sourceImageChanged (SxImageRgbaBytes*, bool)
{
    if (paintTool != nullptr && paintTool->isActive())
        paintTool->viewChanged();
    else if (eraseTool != nullptr && eraseTool->isActive())
        eraseTool->viewChanged();
}

void BrushPointListAddon::removeControls()
{
    // The active flags are saved before the drop, which deactivates the tools and nulls the
    // pointers. They live in the brush settings and so outlast the controls; a tool that was never
    // made leaves its flag as it was.
    if (paintTool != nullptr)
        maskBrush().paintToolWasActive = paintTool->isActive();
    if (eraseTool != nullptr)
        maskBrush().eraseToolWasActive = eraseTool->isActive();

    dropTool (paintTool);
    dropTool (eraseTool);
}

void BrushPointListAddon::documentResized (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage)
{
    recorder.documentResized (oldImage, newImage);
}

void BrushPointListAddon::revertDocumentResize (SxImageRgbaBytes*, SxImageRgbaBytes*)
{
    recorder.revertDocumentResize();
}

//==============================================================================
// The base panel: the layers of this application build the effect panel
// instead (BrushPointListAddonEffectUI), so this one only serves a layer type
// that wants the plain tool panels.

void BrushPointListAddon::createControls (Layer* layer)
{
    // A repeated call keeps the tools and panels it finds and only lists them with the layer and
    // applies the brush again.
    if (paintTool == nullptr)
    {
        paintTool = makeTool ("brushOnTool", 0, maskBrush().hardness, { 0, 0, 50, 27 },
                              "Remove the effect on specific parts of the image.");
        eraseTool = makeTool ("brushOffTool", 1, maskBrush().hardness, { 48, 0, 50, 27 },
                              "Add back the effect that was removed.");
        // makeTool gives null under the same conditions for both tools, so testing the first
        // covers the second.
        if (paintTool == nullptr)
            return;
        buildBaseToolPanel (*paintTool, 1);
        buildBaseToolPanel (*eraseTool, 2);
    }

    if (layer != nullptr)
    {
        layer->addTool (paintTool);
        layer->addTool (eraseTool);
    }

    applyBrushToTools (false);
}

void BrushPointListAddon::buildBaseToolPanel (SxTool& tool, int index)
{
    auto& panel = tool.getOptionsComponent();
    juce::Button::Listener* listener = owner != nullptr ? &owner->getWidgetListener() : nullptr;
    const auto suffix = juce::String (index);

    auto* caption = new juce::Label ("brushSize", "Brush Size:");
    caption->setFont (juce::Font (12.0f));
    caption->setSize (190, 23);
    SxBounds::set (*caption, "0, 3, left + 190, top + 23");
    panel.addAndMakeVisible (caption);

    auto* slider = new juce::Slider ("manualBrushSizeSlider");
    slider->setSliderStyle (juce::Slider::LinearHorizontal);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider->setRange (minimumBrushSize, maximumBrushSize, 1.0);
    // The starting value is set silently and before the listener is added, so building the panel
    // does not look like a user's change.
    slider->setValue (maskBrush().size, juce::dontSendNotification);
    slider->setBounds (65, 5, 150, 21);
    slider->setTooltip (index == 1 ? "Increase the size of the brush strokes" : "Changes the diameter of the brush.");
    if (owner != nullptr)
        slider->addListener (&owner->getWidgetListener());
    panel.addAndMakeVisible (slider);
    (index == 1 ? sizeSlider1 : sizeSlider2) = slider;

    auto* mask = new juce::Label ("strokesLabel" + suffix, "Mask:");
    mask->setFont (juce::Font (12.0f));
    panel.addAndMakeVisible (mask);
    SxBounds::set (*mask, "220, 3, left + 42, top + 23");

    const auto row = addMaskButtonRow (panel, suffix, listener);
    // Panel 1, the paint tool's, fills slot 0 of the button arrays, and panel 2, the erase tool's,
    // fills slot 1.
    const int set = index == 1 ? 0 : 1;
    fillButtons[set] = row.fill;
    clearButtons[set] = row.clear;
    invertButtons[set] = row.invert;

    mask->setComponentID ("strokesLabel" + suffix);
}

bool BrushPointListAddon::controlChanged (juce::Component* control)
{
    if (control == nullptr)
        return false;

    // The null test comes first because a slider pointer that is gone reads as null and would
    // match a control that is no slider at all.
    if (auto* slider = dynamic_cast<juce::Slider*> (control);
        slider != nullptr && (slider == sizeSlider1.getComponent() || slider == sizeSlider2.getComponent()))
    {
        maskBrush().size = (float) slider->getValue();
        // Both panels show the one shared size. The other slider follows without a notification,
        // so it does not come back here as a second change.
        for (auto* other : { sizeSlider1.getComponent(), sizeSlider2.getComponent() })
            if (other != nullptr && other != slider)
                other->setValue (maskBrush().size, juce::dontSendNotification);
        applyBrushToTools (false);
    }
    else if (isOneOf (control, fillButtons))
    {
        recorder.fill();
    }
    else if (isOneOf (control, clearButtons))
    {
        recorder.clear();
    }
    else if (isOneOf (control, invertButtons))
    {
        invertMask();
    }

    return false;
}

bool BrushPointListAddon::isFillOrClearButton (const juce::Component* control) const
{
    return isOneOf (control, fillButtons) || isOneOf (control, clearButtons);
}

bool BrushPointListAddon::keyPressed (const juce::KeyPress& key, bool)
{
    // The size keys are refused during a drag, so this method never changes the brush in the
    // middle of a stroke.
    if (isStrokeActive())
        return false;

    const auto c = key.getTextCharacter();

    if (c != '[' && c != ']')
        return false;

    // A tenth of the size slider's maximum, whole.
    const double maximum = sizeSlider1 != nullptr ? sizeSlider1->getMaximum() : (double) maximumBrushSize;
    const double minimum = sizeSlider1 != nullptr ? sizeSlider1->getMinimum() : (double) minimumBrushSize;
    // The cast drops any fraction: a maximum of 250 gives a step of 25, and 255 would give 25 too.
    const float step = (float) (int) (maximum / 10.0);
    auto& size = maskBrush().size;
    const float before = size;

    // The step is clamped to the slider's range: 240 goes up to 250 rather than 265, and 20 goes
    // down to 5 rather than -5.
    size = c == '[' ? (float) juce::jmax (minimum, (double) (size - step))
                    : (float) juce::jmin (maximum, (double) (size + step));

    for (auto* slider : { sizeSlider1.getComponent(), sizeSlider2.getComponent() })
        if (slider != nullptr)
            slider->setValue (maskBrush().size, juce::dontSendNotification);

    applyBrushToTools (false);
    // A key pressed with the size already at its limit changes nothing and reports false.
    return maskBrush().size != before;
}
