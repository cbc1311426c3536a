/*
 * Gives a layer hand painting: a brush, an eraser and a colour selection tool, the panel that sets
 * them up, and the strokes they record. The tools report back here: brushMoved opens a recording
 * at the first point of a press and asks for the touched box to be redrawn, and brushReleased
 * commits the stroke, which renderStrokes can later draw into a mask. Size, opacity and the
 * selected tool live in the brush settings of the layer manager, while the colour and the palette
 * caption belong to the addon. createTools has to run before the panel can place the tools, and
 * removeControls takes everything down again in a fixed order.
 */
#include "layers/paint/CorvellaBrushPointListAddon.h"

#include "core/SxNumeric.h"
#include "core/SxPixelHelpers.h"
#include "core/SxPropertyValues.h"
#include "imaging/SxBrush.h"
#include "imaging/SxBrushStamps.h"
#include "kit/KitShell.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/buttons/SxThreeImageButton.h"
#include "kit/layout/SxBounds.h"
#include "kit/layout/SxLayoutComponent.h"
#include "kit/looks/KitImages.h"
#include "kit/looks/SxLabel.h"
#include "kit/sliders/SxLabelSliderPro.h"
#include "kit/tabs/SxTabController.h"
#include "layers/stack/Layer.h"
#include "layers/stack/LayerCallbacks.h"
#include "layers/stack/LayerManager.h"
#include "layers/stack/LayerShell.h"
#include "kit/SxComponent.h"
#include "layers/tools/BrushColourPicker.h"
#include "layers/tools/CanvasToolKinds.h"
#include "layers/tools/LayerWidgets.h"
#include "layers/tools/SxTool.h"

#include <algorithm>

namespace
{
// These numbers are also the page numbers of the tab controller and the stored value of
// CorvellaBrushSelectedTool, so changing them would make saved files select another tool.
constexpr int paintToolIndex = 0, eraseToolIndex = 1, eyeDropperIndex = 2;
// The stroke style that renderStrokes draws by taking paint away; any other style adds it.
constexpr int eraseStyle = 1;
/** Below this size the bracket keys step by 6 pixels, from it on by 12. */
constexpr float smallBrushLimit = 50.0f;
// The step depends on the size before the change, so it is not symmetrical at the limit: 44 goes
// up to 50, but 50 goes down to 38.
constexpr float smallStep = 6.0f, largeStep = 12.0f;
/** The mask brush of renderStrokes: soft and a little translucent. */
constexpr float maskBrushSoftness = 0.2f, maskBrushStrength = 0.75f;
const juce::String sizeTooltip ("Increase the size of the brush strokes : keyboard ( ] )");
const juce::String opacityTooltip ("Adjust the strength of the brush strokes");
const juce::String colourSelectionTooltip (
    "Color Selection Tool is a quick way to isolate areas for fast and accurate painting. Example: If you choose a "
    "green color a mask is created for all the green areas found in the image, to add more colors to the mask hold "
    "the SHIFT key and click on the new color. You can also select this tool with keyboard ( I ).");

// Clamped before the cast, since converting an out-of-range double to a byte is undefined in C++:
// a stored 300 becomes 255. The comparison of value with itself fails only for not a number, which
// gives the fallback. That one is not clamped, so callers must pass 0 to 255.
juce::uint8 storedByte (const SxPropertyValues& set, const char* key, double fallback)
{
    const double value = set.getDoubleValue (key, fallback);
    return (juce::uint8) (value == value ? std::clamp (value, 0.0, 255.0) : fallback);
}

/** A stored float kept in range; not a number gives the fallback. */
float storedFloat (const SxPropertyValues& set, const char* key, float fallback, float low, float high)
{
    // The clamp works on the double and the narrowing comes after it, so a huge stored number ends
    // at the upper limit and does not overflow the float.
    const double value = set.getDoubleValue (key, fallback);
    return value == value ? (float) std::clamp (value, (double) low, (double) high) : fallback;
}

// Gives null for a null tool as well as for one of another kind, so callers can pass a member that
// has not been created yet.
BrushCanvasTool* brushOf (SxTool* tool)
{
    return dynamic_cast<BrushCanvasTool*> (tool);
}

// Three pictures come from one name: "tool_erase-brush" also loads "tool_erase-brush-hover" and
// "tool_erase-brush-down".
void setToolImages (SxTool& tool, const juce::String& image)
{
    // Given to the tool itself: an activation redraws it from these.
    tool.setToolImages (kitimages::get (image), kitimages::get (image + "-hover"), kitimages::get (image + "-down"));
}

// The slider works on the float behind value, so that float has to live as long as the slider
// does. Callers go on to ask the returned row for its inner slider, which is what they keep.
SxLabelSliderPro* addSlider (SxLayoutComponent& page, SxLabelSliderPro* slider, float* value, double low, double high,
                             const juce::String& tooltip, juce::Slider::Listener* listener)
{
    slider->bindValue (value);
    slider->setRange (low, high, 0.0);
    slider->getSlider()->setTooltip (tooltip);
    slider->addListener (listener);
    page.addRow (slider, false);
    return slider;
}
} // namespace

//==============================================================================
CorvellaBrushPointListAddon::CorvellaBrushPointListAddon (Layer* ownerLayer, int mode)
    : AddonCallback (ownerLayer), paletteCaption (BrushColourPicker::paletteCaption)
{
    recorder.maskMode = mode != 0;
    // These stand when there is no shell, and each one also serves as the fallback for its own
    // missing key.
    int red = 255, green = 128, blue = 128, alpha = 255;
    if (auto* shell = KitShell::get())
    {
        auto& settings = shell->getUserSettings();
        red = settings.getIntValue ("BrushAddonColor.red", red);
        green = settings.getIntValue ("BrushAddonColor.green", green);
        blue = settings.getIntValue ("BrushAddonColor.blue", blue);
        alpha = settings.getIntValue ("BrushAddonColor.alpha", alpha);
    }
    // The settings file can hold any integer. A plain cast would wrap 300 round to 44, where the
    // clamp gives 255.
    const auto byte = [] (int v) { return (juce::uint8) std::clamp (v, 0, 255); };
    brushColour = makeSxColour (byte (alpha), byte (red), byte (green), byte (blue));
}

CorvellaBrushPointListAddon::~CorvellaBrushPointListAddon()
{
    // The tools leave the layer's list before they go, so the layer never deletes them again.
    removeControls();
}

// Finds the picker through the colourPicker member, so it has to be called before removeControls
// clears that.
void CorvellaBrushPointListAddon::forgetColourHistory()
{
    // Only our own picker is unhooked: another layer's panel may have taken the history since.
    auto* shell = owner != nullptr ? owner->getShell() : nullptr;
    if (auto* history = shell != nullptr ? shell->getColourHistory() : nullptr)
        if (auto* picker = getColourPicker())
            picker->unhookFrom (*history);
}

//==============================================================================
SxTabController* CorvellaBrushPointListAddon::getTabController() const noexcept { return tabController.getComponent(); }

SxThreeImageButton* CorvellaBrushPointListAddon::getClearSelectionButton() const noexcept
{
    return clearSelectionButton.getComponent();
}

// The member holds a plain component, and the result is null when no picker was made for this
// panel. Callers have to test it.
BrushColourPicker* CorvellaBrushPointListAddon::getColourPicker() const noexcept
{
    return dynamic_cast<BrushColourPicker*> (colourPicker.getComponent());
}

// The image of the layer callback goes before the layer's own, and an image without pixels counts
// as none. Null means there is nothing to paint on or pick from. The owner must be set.
SxImageRgbaBytes* CorvellaBrushPointListAddon::getWorkingImage() const
{
    if (owner->layerCallback != nullptr)
        if (auto* working = owner->layerCallback->getWorkingImage(); working != nullptr && working->hasPixels())
            return working;
    return owner->image != nullptr && owner->image->hasPixels() ? owner->image.get() : nullptr;
}

SxRectF CorvellaBrushPointListAddon::touchedBox (juce::Point<float> point) const
{
    // During a drag the box is the session's, whose brush the dabs are recorded with.
    if (const auto* session = recorder.getSession())
        if (const auto box = session->touchedBox (point))
            return *box;
    // Half the brush plus one pixel, cut to a whole number, so the box is never narrower than the
    // brush: size 120 gives 61 to each side, size 25 gives 13 for a radius of 12.5.
    const float h = (float) (int) (paintBrush().size * 0.5f + 1.0f);
    SxRectF box (point.x - h, point.y - h, point.x + h, point.y + h);
    if (const auto* working = getWorkingImage())
        box.clipTo (SxRectF::wholeImage (working->width, working->height));
    return box;
}

// The null tests matter: without them a null tool would match an eraser that has not been created.
// A tool that is neither brush nor eraser keeps the current style.
int CorvellaBrushPointListAddon::styleForTool (SxTool* tool, int current) const
{
    if (tool != nullptr && tool == eraseTool)
        return eraseStyle;
    if (tool != nullptr && tool == paintTool)
        return getPaintStrokeStyle();
    return current;
}

void CorvellaBrushPointListAddon::brushMoved (SxTool* tool, juce::Point<float> point, juce::Point<float> previous,
                                              SxBrush* brush, int mode)
{
    // The first point of a press starts the drag with the brush as it is now.
    if (! recorder.isRecording())
    {
        const auto* working = getWorkingImage();
        // Without a working image the recording starts with a picture size of 0 by 0.
        recorder.begin (brushSettings(), styleForTool (tool, currentStroke.strokeStyle), brushColour,
                        working != nullptr ? juce::Point<int> (working->width, working->height) : juce::Point<int>());
    }
    auto& session = *recorder.getSession();
    // Set again at every point, so the session follows the tool that reports the point and not the
    // one that opened it.
    session.setStyle (styleForTool (tool, currentStroke.strokeStyle));
    const auto box = *session.addPoint (point); // a colour stroke's box is always there

    // Told after the point is recorded and before the redraw, so the callback can already fetch
    // the new point and what it does can show in the same redraw.
    if (ownerCallback != nullptr)
        ownerCallback->brushMoved (tool, point, previous, brush, mode);

    if (auto* shell = owner != nullptr ? owner->getShell() : nullptr)
        shell->renderRegion (&box, false);
}

void CorvellaBrushPointListAddon::brushReleased (SxTool* tool, const std::vector<juce::Point<float>>&)
{
    // The points handed in are left aside, because brushMoved has already recorded them one by
    // one. The callback below gets an empty list for that reason and has to read the strokes
    // instead.
    recorder.commit (brushSettings(), styleForTool (tool, currentStroke.strokeStyle), brushColour, {}, {});

    if (ownerCallback != nullptr)
        ownerCallback->brushReleased (tool, {});
}

//==============================================================================
SxPointList CorvellaBrushPointListAddon::takeNewPoints()
{
    return recorder.takeNewPoints();
}

void CorvellaBrushPointListAddon::invertMask()
{
    recorder.invert (getPaintStrokeStyle());
}

bool CorvellaBrushPointListAddon::isPaintToolSelected() const
{
    // Goes by the stored tool number, not by whether the tool is active on the canvas, and needs
    // the tool to exist.
    return paintTool != nullptr && paintBrush().tool == paintToolIndex;
}

bool CorvellaBrushPointListAddon::isEraseToolSelected() const
{
    return isEraseToolSelected (paintBrush());
}

bool CorvellaBrushPointListAddon::isEraseToolSelected (const BrushSettings::Paint& b) const noexcept
{
    return eraseTool != nullptr && b.tool == eraseToolIndex;
}

// A layer in a stack shares the manager's settings with whatever else reads them there; one
// without a manager falls back to the addon's own. The panel's sliders take addresses inside
// whichever is returned while the panel is being built.
BrushSettings& CorvellaBrushPointListAddon::brushSettings() const noexcept
{
    return owner != nullptr && owner->manager != nullptr ? owner->manager->getBrushSettings() : unattached;
}

BrushSettings::Paint& CorvellaBrushPointListAddon::paintBrush() const noexcept
{
    return brushSettings().paint;
}

// The value of which selects what is drawn: 0 the finished strokes, 1 the points added to the
// active stroke since they were last taken, 2 the whole active stroke, 3 the finished strokes and
// the active one. The mask is not cleared first, so mode 1 can add to what earlier calls drew.
void CorvellaBrushPointListAddon::renderStrokes (SxImageAlphaByte& mask, int which)
{
    std::vector<const SxCorvellaStroke*> toDraw;
    // Declared out here because toDraw keeps its address until the drawing loop is done.
    SxCorvellaStroke incremental;

    if (which == 0 || which == 3)
        for (const auto& stroke : strokes)
            toDraw.push_back (&stroke);

    if ((which == 3 || which == 2) && isStrokeActive())
        toDraw.push_back (&currentStroke);

    if (which == 1 && isStrokeActive())
    {
        // Copying the active stroke first brings along its diameter and style; only the line is
        // then replaced by the new points.
        incremental = currentStroke;
        incremental.mLine = recorder.newPoints();
        toDraw.push_back (&incremental);
    }

    // Has to come after the new points were copied above. Modes 1 and 2 have both covered them, so
    // the next mode 1 call starts from later points; modes 0 and 3 leave them waiting.
    if (which == 1 || which == 2)
        recorder.forgetNewPoints();

    // The order of the list counts: an erasing stroke takes away what earlier strokes laid down,
    // and later ones can paint over the gap again.
    for (const auto* stroke : toDraw)
    {
        // The diameter is cut to whole pixels, so 24.7 draws as 24 and anything under 1 is
        // skipped.
        const int size = (int) std::clamp (stroke->mDiameter, 0.0f, SxBrush::maximumDiameter);
        if (size < 1)
            continue;
        // Works on a copy, so the recorded line keeps its own points. Dabs are set a fifth of the
        // brush size apart, which is 10 pixels for a brush of 50.
        auto line = stroke->mLine;
        const auto path = line.resampled ((float) size / 5.0f);
        SxBrush brush ((float) size, maskBrushSoftness, maskBrushStrength);
        // The dab is built once for the stroke, before the first stamp, and serves all of its
        // points.
        brush.buildDab();
        for (const auto& p : path.points)
        {
            if (stroke->strokeStyle == eraseStyle)
                eraseBrushDab (mask, nullptr, p, brush, 1.0f);
            else
                stampBrushDab (mask, nullptr, p, 255, brush);
        }
    }
}

//==============================================================================
void CorvellaBrushPointListAddon::activateTool (SxTool* tool, bool flag)
{
    // A layer callback takes the request in place of the shell. A null tool is allowed and leaves
    // no tool chosen; with neither receiver nothing happens.
    if (owner->layerCallback != nullptr)
        owner->layerCallback->setActiveTool (tool, flag);
    else if (auto* shell = owner->getShell())
        shell->setActiveTool (tool, flag);
}

void CorvellaBrushPointListAddon::applyBrushToTools()
{
    for (auto* tool : { paintTool, eraseTool })
    {
        auto* brush = brushOf (tool);
        if (brush == nullptr)
            continue;
        brush->setBrushSize (paintBrush().size);
        brush->setBrushOpacity (paintBrush().opacity);
        tool->viewChanged();
    }
}

// The shared size is changed first, then the running stroke, both tools and the panel are brought
// into line with it. The result is held between the smallest and the largest brush size.
void CorvellaBrushPointListAddon::stepBrushSize (bool larger)
{
    const float step = paintBrush().size < smallBrushLimit ? smallStep : largeStep;
    auto& size = paintBrush().size;
    size = larger ? std::min (size + step, maximumBrushSize) : std::max (size - step, minimumBrushSize);
    // A step during a drag is the user's own: the rest of the stroke takes it.
    if (auto* session = recorder.getSession())
        session->resizeBrush (size);

    for (auto* tool : { paintTool, eraseTool })
        if (auto* brush = brushOf (tool))
            brush->setBrushSize (paintBrush().size);

    updateControls();
}

bool CorvellaBrushPointListAddon::keyPressed (const juce::KeyPress& key, bool flag)
{
    // Raised to upper case so that b and B choose the same tool; the brackets have no case and
    // pass through unchanged.
    const auto code = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode());
    SxTool* chosen = nullptr;

    switch (code)
    {
        case 'B':
        case 'O': chosen = paintTool; break;
        case 'E': chosen = eraseTool; break;
        case 'I': chosen = eyeDropper; break;
        case '[':
            if (paintBrush().size == 0.0f)
                return false;
            stepBrushSize (false);
            return true;
        case ']':
            // At the largest size there is nothing to step, so the key is reported as not used.
            if (paintBrush().size == maximumBrushSize)
                return false;
            stepBrushSize (true);
            return true;
        default: return false;
    }

    // A bracket step reports true, but a tool key activates its tool and still reports false. The
    // tool is null until createTools has run, and an active one is not activated again.
    if (chosen != nullptr && ! chosen->isActive())
        activateTool (chosen, flag);
    return false;
}

void CorvellaBrushPointListAddon::selectLastTool (bool flag)
{
    SxTool* tool = nullptr;
    switch (paintBrush().tool)
    {
        case paintToolIndex: tool = paintTool; break;
        case eraseToolIndex: tool = eraseTool; break;
        case eyeDropperIndex: tool = eyeDropper; break;
        // With -1 no tool is selected, and the null pointer goes on to activateTool and into
        // currentTool. An unknown number leaves both as they are.
        case -1: break;
        default: return;
    }

    activateTool (tool, flag);
    owner->currentTool = tool;
}

void CorvellaBrushPointListAddon::refreshActiveTool()
{
    if (paintTool != nullptr && paintTool->isActive())
        paintTool->viewChanged();
    else if (eraseTool != nullptr && eraseTool->isActive())
        eraseTool->viewChanged();
}

//==============================================================================
void CorvellaBrushPointListAddon::createTools()
{
    createToolsWith ("tool_paint-brush", "Paint using a custom color : keyboard ( B )");
}

void CorvellaBrushPointListAddon::createToolsWith (const juce::String& paintImage, const juce::String& paintTooltip)
{
    auto* widgets = LayerWidgets::installed();
    // Makes a repeated call do nothing, which lets createControls and createBrushPanel both ask
    // for the tools in either order. Without installed widgets the tools stay null, hence the null
    // tests elsewhere.
    if (paintTool != nullptr || widgets == nullptr)
        return;

    // The tool is created with empty pictures and gets its real ones right after. The factory has
    // to return a BrushCanvasTool here, because the result of brushOf is used untested.
    const auto makeBrush = [this, widgets] (const char* name, const juce::String& image, int mode,
                                            const juce::String& bounds, const juce::String& tooltip)
    {
        auto tool = widgets->createBrushLineTool (name, juce::Image(), juce::Image(), juce::Image(), mode, *this);
        setToolImages (*tool, image);
        brushOf (tool.get())->setBrushHardness (paintBrush().hardness);
        SxBounds::set (*tool, bounds);
        tool->setTooltip (tooltip);
        tool->ownerCallback = this;
        return tool;
    };

    // From here on the layer owns the tool and the member is just a pointer to it, so deleting
    // goes through the layer in removeControls.
    paintTool = owner->adoptTool (makeBrush ("brushOnTool", paintImage, 0, "0, 0, left + 50, top + 27", paintTooltip));
    eraseTool = owner->adoptTool (makeBrush ("brushOffTool", "tool_erase-brush", 1, "48, 0, left + 50, top + 27",
                                             "Erase the paint : keyboard ( E )"));

    eyeDropper = owner->adoptTool (widgets->createEyeDropper ("eyeDropperTool", juce::Image(), juce::Image(), juce::Image(), this));
    setToolImages (*eyeDropper, "tool_colour-select");
    SxBounds::set (*eyeDropper, "0, 0, left + 50, top + 27");
    eyeDropper->setTooltip (colourSelectionTooltip);
    eyeDropper->ownerCallback = this;
}

void CorvellaBrushPointListAddon::createControls (Layer* layer)
{
    createTools();
    if (paintTool == nullptr)
        return;
    layer->addTool (paintTool);
    layer->addTool (eraseTool);
    layer->addTool (eyeDropper);

    for (auto* tool : { paintTool, eraseTool })
    {
        brushOf (tool)->setBrushSize (paintBrush().size);
        tool->viewChanged();
    }
}

void CorvellaBrushPointListAddon::createBrushPanel (SxLayoutComponent* container)
{
    createTools();
    panelContainer = container;
    // Stays false until the whole panel stands, because toolActivated would otherwise pass events
    // on to the owner while pages are still missing.
    controlsReady = false;

    if (container == nullptr)
        return;

    // The addon itself owns this button and deletes it in removeControls, while the other widgets
    // made here are handed to the container or its pages.
    resetButton = std::make_unique<SxImageButton> ("resetToolButton");
    const auto resetImage = kitimages::get ("tool_brush-reset");
    setPlainImages (*resetButton, false, resetImage, resetImage, resetImage);
    // The layer recognises the button by its address, so the callback carries the raw pointer; the
    // unique_ptr itself could not be copied into it.
    if (owner != nullptr)
        resetButton->onClick = [layer = owner, button = resetButton.get()] { layer->buttonClicked (button); };
    resetButton->setTooltip ("Resets all paint strokes");

    auto* caption = new juce::Label ("toolsLabel", "Brushes");
    caption->setFont (juce::Font (12.0f));
    caption->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    caption->setSize (190, 23);
    caption->setJustificationType (juce::Justification::centredLeft);
    container->addRow (caption, false);
    // The negative gap lets the strip move up over the caption's 23 pixels, so the two share a
    // row.
    container->setSpaceAfter (caption, -22);

    auto* strip = new SxImageComponent ({});
    strip->setImage (kitimages::get ("tool_divider_4"), juce::RectanglePlacement::stretchToFit);
    SxBounds::set (*strip, "-3, 15, left + 251, top + 47");
    // These bounds are relative to the strip and replace the larger ones from createToolsWith: in
    // the panel the tools are 24 by 24 buttons.
    const std::pair<juce::Component*, const char*> placed[] = {
        { paintTool, "33, 3, left + 24, top + 24" }, { eraseTool, "86, 3, left + 24, top + 24" },
        { eyeDropper, "140, 3, left + 24, top + 24" }, { resetButton.get(), "194, 3, left + 24, top + 24" },
    };
    for (const auto& [component, bounds] : placed)
    {
        strip->addAndMakeVisible (component);
        SxBounds::set (*component, bounds);
    }
    container->addRow (strip, true);
    container->setSpaceBefore (strip, 14);

    // Bound to the selected tool number itself, so choosing a tool and calling update is enough to
    // turn to its page. The three pages have to match the tool indices.
    auto* controller = new SxTabController (&paintBrush().tool, "toolEffectTabController");
    tabController = controller;
    SxBounds::set (*controller, "0, 0, left + 230, top + 200");
    container->addRow (controller, false);
    controller->createTabs (3, 0, 0);

    juce::Slider::Listener* ownerSliderListener = owner != nullptr ? &owner->getWidgetListener() : nullptr;

    auto& paintPage = *controller->getPage (paintToolIndex);
    // The paint page and the erase page have sliders of their own, but both pairs are bound to the
    // same size and opacity, so a change on one page holds for the other.
    brushSliders[0] = addSlider (paintPage, new SxBrushSizeSlider ("manualBrushSizeSlider01", nullptr, "Brush Size"),
                                 &paintBrush().size, minimumBrushSize, maximumBrushSize, sizeTooltip, this)->getSlider();
    brushSliders[1] = addSlider (paintPage, new SxLabelSliderPro ("manualBrushOpacitySlider01", nullptr, "Brush Opacity"),
                                 &paintBrush().opacity, 0.0, 1.0, opacityTooltip, this)->getSlider();

    auto* shell = owner != nullptr ? owner->getShell() : nullptr;
    auto* history = shell != nullptr ? shell->getColourHistory() : nullptr;
    auto* widgets = LayerWidgets::installed();
    // A paint style other than 0 gets no picker, and neither does a panel without a colour history
    // or installed widgets. colourPicker then stays unset and the code that uses it skips its
    // part.
    if (getPaintStrokeStyle() == 0 && history != nullptr && widgets != nullptr)
    {
        auto* picker = widgets->createBrushColourPicker ("CorvellaBrushColorPicker", "Brush Color", *history, &brushColour,
                                                         &pickerReports);
        colourPicker = &picker->getPickerComponent();
        // Puts back the caption that was loaded or last seen, without a notification, so this is
        // not taken for a change by the user.
        if (auto* label = picker->getPaletteLabel())
            label->setText (paletteCaption, juce::dontSendNotification);
        if (auto* chip = picker->getChip())
            chip->setTooltip ("Click to choose a color to paint on your image");
        paintPage.addRow (&picker->getPickerComponent(), false);
    }
    paintPage.layoutRows();

    auto& erasePage = *controller->getPage (eraseToolIndex);
    brushSliders[2] = addSlider (erasePage, new SxLabelSliderPro ("manualBrushSizeSlider02", nullptr, "Brush Size"),
                                 &paintBrush().size, minimumBrushSize, maximumBrushSize, sizeTooltip, this)->getSlider();
    brushSliders[3] = addSlider (erasePage, new SxLabelSliderPro ("manualBrushOpacitySlider02", nullptr, "Brush Opacity"),
                                 &paintBrush().opacity, 0.0, 1.0, opacityTooltip, this)->getSlider();
    erasePage.layoutRows();

    auto& selectionPage = *controller->getPage (eyeDropperIndex);
    // Unlike the brush sliders this one reports to the layer's own listener when there is an
    // owner, so it is not among brushSliders and isBrushSlider is false for it.
    colourVarianceSlider = addSlider (selectionPage, new SxLabelSliderPro ("hueVarianceSlider", nullptr, "Color Variance"),
                                      &paintBrush().colourVariance, 0.0, 1.0,
                                      "Move the slider right to add similar colors to the mask or move left to reduce the amount",
                                      ownerSliderListener != nullptr ? ownerSliderListener : this)->getSlider();
    auto* clearButton = new SxThreeImageButton ("clearSelectionButton", "Clear Selection", false);
    clearSelectionButton = clearButton;
    SxBounds::set (*clearButton, "15, 0, left + 214, top + 23");
    if (owner != nullptr)
        clearButton->onClick = [layer = owner, clearButton] { layer->buttonClicked (clearButton); };
    clearButton->setEnabled (false);
    clearButton->setTooltip ("Remove the Color Selection mask (You can also press X in the top left corner of your image)");
    selectionPage.addRow (clearButton, false);
    selectionPage.layoutRows();

    controller->update();
    for (auto* tool : { paintTool, eraseTool })
    {
        if (auto* brush = brushOf (tool))
            brush->setBrushSize (paintBrush().size);
        if (tool != nullptr)
            tool->viewChanged();
    }
    // Has to stay ahead of controlsReady: the activation it causes is then ignored by
    // toolActivated and does not come back as a change of tool.
    selectLastTool (false);
    controlsReady = true;
}

//==============================================================================
void CorvellaBrushPointListAddon::updateControls()
{
    for (SxTool* tool : { paintTool, eraseTool, eyeDropper })
        if (tool != nullptr)
            tool->updateToolUI();

    if (auto* controller = tabController.getComponent())
        controller->update();
}

// The constructor reads these same keys, so a new addon starts with the colour used last. Saving
// at once means the choice does not wait for the program to close.
void CorvellaBrushPointListAddon::writeColourSettings()
{
    auto* shell = KitShell::get();
    if (shell == nullptr)
        return;
    auto& settings = shell->getUserSettings();
    settings.setValue ("BrushAddonColor.red", (int) sxRed (brushColour));
    settings.setValue ("BrushAddonColor.green", (int) sxGreen (brushColour));
    settings.setValue ("BrushAddonColor.blue", (int) sxBlue (brushColour));
    settings.setValue ("BrushAddonColor.alpha", (int) sxAlpha (brushColour));
    settings.saveIfNeeded();
}

bool CorvellaBrushPointListAddon::controlChanged (juce::Component* control)
{
    // The colour and the brush values are passed on for every control, before the cases below, so
    // these need to handle only what is special to theirs.
    writeColourSettings();
    applyBrushToTools();

    if (isBrushSlider (control))
    {
        owner->addUndoPoint();
    }
    else if (control != nullptr
             && (control == static_cast<juce::Component*> (paintTool) || control == static_cast<juce::Component*> (eraseTool)))
    {
        // The page has to turn before the container is laid out again, since the new layout
        // depends on the page that is showing.
        if (auto* controller = tabController.getComponent())
            controller->update();
        if (auto* container = panelContainer.getComponent())
            container->relayout();
    }
    else if (control != nullptr && control == resetButton.get())
    {
        // The owner layer deletes the strokes; the paint tool starts its own line
        // afresh at every press, so no recorded point of it outlives the reset.
    }
    else if (control != nullptr && control == colourPicker.getComponent())
    {
        // The label's text is copied back so that saving writes it and a rebuilt panel shows it
        // again. This case reports true and leaves without updateControls.
        if (auto* picker = getColourPicker())
            if (auto* label = picker->getPaletteLabel())
                paletteCaption = label->getText();
        owner->addUndoPoint();
        return true;
    }

    updateControls();
    return false;
}

// The null test comes first because a slider that is gone also reads as null and would match a
// null control.
bool CorvellaBrushPointListAddon::isBrushSlider (const juce::Component* control) const noexcept
{
    return control != nullptr
           && std::any_of (brushSliders.begin(), brushSliders.end(),
                           [control] (const auto& slider) { return control == slider.getComponent(); });
}

void CorvellaBrushPointListAddon::colourChosen (SxColorPicker* picker, juce::uint32 colour)
{
    // Stored before the owner is told, so whatever the owner does in reply already works with the
    // new colour.
    brushColour = colour;
    owner->controlChanged (picker);
}

void CorvellaBrushPointListAddon::toolActivated (SxToolBarItem* tool, bool active)
{
    if (! controlsReady || ! active || tool == nullptr)
        return;

    auto& component = tool->getToolComponent();
    // Both sides are compared as components, since the address of a tool's component part can
    // differ from that of the tool object.
    if (&component == static_cast<juce::Component*> (paintTool))
        paintBrush().tool = paintToolIndex;
    else if (&component == static_cast<juce::Component*> (eraseTool))
        paintBrush().tool = eraseToolIndex;
    else if (&component == static_cast<juce::Component*> (eyeDropper))
        paintBrush().tool = eyeDropperIndex;

    owner->controlChanged (&component);
}

void CorvellaBrushPointListAddon::colourPicked (SxTool* tool, juce::Point<float> imagePoint, bool append)
{
    if (ownerCallback != nullptr)
        ownerCallback->colourPicked (tool, imagePoint, append);
}

// The point is moved into the picture in place, so the caller gets back the position that was
// really read: in an image 1024 wide an x of 2000 becomes 1023. Without a working image the result
// is 0 and the point stays as it was.
juce::uint32 CorvellaBrushPointListAddon::getColourAt (SxTool*, juce::Point<float>& imagePoint)
{
    const auto* working = getWorkingImage();
    if (working == nullptr)
        return 0;
    imagePoint.x = juce::jlimit (0.0f, (float) working->width - 1.0f, imagePoint.x);
    imagePoint.y = juce::jlimit (0.0f, (float) working->height - 1.0f, imagePoint.y);
    return working->getPixel ((int) imagePoint.x, (int) imagePoint.y);
}

//==============================================================================
void CorvellaBrushPointListAddon::saveToPropertySet (SxPropertySet& set, const LayerSaveOptions*)
{
    // These three come from the settings shared through the manager, the colour and the caption
    // from the addon. The colour's alpha is not written.
    setFloatProperty (set, "CorvellaBrushBrushSize", paintBrush().size);
    setFloatProperty (set, "CorvellaBrushBrushOpacity", paintBrush().opacity);
    setIntProperty (set, "CorvellaBrushSelectedTool", paintBrush().tool);
    setFloatProperty (set, "brushColor.red", (float) sxRed (brushColour));
    setFloatProperty (set, "brushColor.green", (float) sxGreen (brushColour));
    setFloatProperty (set, "brushColor.blue", (float) sxBlue (brushColour));
    setStringProperty (set, "SxLabelColorPickerWithColorHistoryPaletteName", paletteCaption);
}

void CorvellaBrushPointListAddon::loadFromPropertySet (SxPropertySet& set, const LayerSaveOptions*)
{
    // Stored values come from files: each is kept to the range its widget offers.
    paintBrush().size = storedFloat (set, "CorvellaBrushBrushSize", 120.0f, minimumBrushSize, maximumBrushSize);
    paintBrush().opacity = storedFloat (set, "CorvellaBrushBrushOpacity", 1.0f, 0.0f, 1.0f);
    // Here -1 is kept, as it means no tool; a stored 7 would become 2, the eye dropper.
    paintBrush().tool = std::clamp (set.getIntValue ("CorvellaBrushSelectedTool", 0), -1, eyeDropperIndex);
    // The alpha is that of the present colour, because the file holds none.
    brushColour = makeSxColour (sxAlpha (brushColour), storedByte (set, "brushColor.red", 120),
                                storedByte (set, "brushColor.green", 120), storedByte (set, "brushColor.blue", 120));
    paletteCaption = set.getValue ("SxLabelColorPickerWithColorHistoryPaletteName", {});
    if (paletteCaption.isEmpty())
        paletteCaption = BrushColourPicker::paletteCaption;
}

void CorvellaBrushPointListAddon::sourceImageChanged (SxImageRgbaBytes*, bool)
{
    refreshActiveTool();
}

void CorvellaBrushPointListAddon::removeControls()
{
    // Notes the active tool before the tools go, so that selectLastTool can choose it again when
    // the panel is rebuilt. If none is active the stored number stays.
    if (paintTool != nullptr && paintTool->isActive())
        paintBrush().tool = paintToolIndex;
    else if (eraseTool != nullptr && eraseTool->isActive())
        paintBrush().tool = eraseToolIndex;
    else if (eyeDropper != nullptr && eyeDropper->isActive())
        paintBrush().tool = eyeDropperIndex;

    forgetColourHistory();

    // Takes the pointer by reference so that it can clear the member itself, and as auto because
    // the members can differ in type. A null member is skipped, which lets the destructor run this
    // again after an earlier removal.
    const auto drop = [this] (auto& tool)
    {
        if (tool == nullptr)
            return;
        // The stack's shell, or the one the tool was added under when the layer has left its stack.
        auto* shell = owner != nullptr && owner->getShell() != nullptr ? owner->getShell() : tool->shell;
        // The tool leaves the layer's list and the shell, and the active tool is cleared, before
        // it is deleted; in another order one of them would be left holding a dead pointer.
        owner->removeTool (tool);
        if (shell != nullptr)
            shell->forgetTool (tool);
        activateTool (nullptr, false);
        owner->deleteTool (tool);
        tool = nullptr;
    };
    drop (paintTool);
    drop (eraseTool);
    drop (eyeDropper);

    resetButton.reset();
    clearSelectionButton = nullptr;
    tabController = nullptr;
    colourPicker = nullptr;
    // From here toolActivated ignores events until a new panel is finished.
    controlsReady = false;
}

void CorvellaBrushPointListAddon::documentResized (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage)
{
    recorder.documentResized (oldImage, newImage);
}

void CorvellaBrushPointListAddon::revertDocumentResize (SxImageRgbaBytes*, SxImageRgbaBytes*)
{
    // The two images are not passed on, so the recorder has to go by what it kept from the earlier
    // documentResized call.
    recorder.revertDocumentResize();
}
