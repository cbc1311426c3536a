/*
 * Holds a layer's detail ellipses, offers a canvas tool with a small button panel to edit them,
 * stores them with the layer and draws them into an 8-bit mask. The ellipse list is the shared
 * state: the tool reaches it through the callback interface, saving and loading convert it to and
 * from a fixed frame, and drawing works on an enlarged copy. Panel clicks go to the owner layer,
 * while controlChanged carries out adding, deleting and inverting. The tool exists only between
 * createControls and dropTool, so code that touches it or its buttons has to cope with null.
 */
#include "layers/autopaint/EllipseAddon.h"

#include "core/SxPropertyValues.h"
#include "imaging/SxRandom.h"
#include "imaging/SxToneBlend.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/buttons/SxRoundRectangleButton.h"
#include "kit/layout/SxBounds.h"
#include "kit/looks/KitImages.h"
#include "layers/autopaint/StoredValues.h"
#include "layers/autopaint/WorkingSize.h"
#include "layers/stack/Layer.h"
#include "layers/stack/LayerManager.h"
#include "layers/stack/Layer.h"
#include "layers/stack/LayerCallbacks.h"
#include "layers/stack/LayerShell.h"
#include "layers/tools/CanvasToolKinds.h"
#include "layers/tools/LayerWidgets.h"
#include "layers/tools/SxTool.h"

#include <cstring>

// Returns a reference because removeControls assigns through it. Without an owner or a stack
// manager it refers to the add-on's own settings, so there is a valid target even for a layer
// outside a stack.
bool& EllipseAddon::ellipseToolWasActive() const noexcept
{
    return (owner != nullptr && owner->manager != nullptr ? owner->manager->getBrushSettings() : unattached).mask.ellipseToolWasActive;
}

namespace
{
// Each rescale call here passes this same mode. Save and load, like resize and revert, differ only
// in which size is the target and which the source, so the mode must stay the same in both
// directions.
constexpr int stretchEachAxis = 1;
constexpr float minimumRadius = 1.0f;
constexpr float randomTilt = 0.2f; // a new ellipse leans by up to +-0.1 radians

// Colours of the panel's rounded buttons (RGBA words).
constexpr juce::uint32 invertOutline = 0x454545ffu, invertDownOutline = 0x818181ffu;
constexpr juce::uint32 invertFill = 0x4fc3d4ffu, invertDownFill = 0x3b3b3bffu;
constexpr juce::uint32 applyOutline = 0x4fc3d4ffu, applyDownOutline = 0x4fc3d4ffu;
constexpr juce::uint32 applyFill = 0x51c4d4ffu, applyDownFill = 0x3db0c0ffu;

// Save and load address these by position: centre x, centre y, radius x, radius y, orientation.
// Reordering them or changing a string would make stored documents load wrongly.
const juce::String storedKeys[] = { "ellipseXValue", "ellipseYValue", "ellipseRadiusXValue", "ellipseRadiusYValue",
                                    "mOrientation" };

// The first ellipse uses the bare key and later ones append their index: ellipseXValue,
// ellipseXValue1, ellipseXValue2.
juce::String suffixFor (int i) { return i == 0 ? juce::String() : juce::String (i); }

SxPoint sizeOf (juce::Point<int> size) { return { (float) size.x, (float) size.y }; }

juce::Label* addPanelLabel (SxComponent& panel, const juce::String& name, const juce::String& text, int x, int y, int w, int h)
{
    auto* label = new juce::Label (name, text);
    label->setFont (juce::Font (12.0f));
    label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    label->setJustificationType (juce::Justification::centredLeft);
    // A minimum scale of 1 stops JUCE from squeezing the text horizontally to fit.
    label->setMinimumHorizontalScale (1.0f);
    label->setBounds (x, y, w, h);
    panel.addAndMakeVisible (label);
    return label;
}
} // namespace

EllipseAddon::EllipseAddon (Layer* o) : AddonCallback (o) {}

EllipseAddon::~EllipseAddon()
{
    // Calls into the owner while a tool still exists, so the add-on must be destroyed while that
    // layer can still take calls.
    dropTool();
}


//==============================================================================
void EllipseAddon::ellipsesChanged()
{
    if (owner == nullptr)
        return;

    owner->updateControls();
    owner->addUndoPoint();
}

// Changes the flags only. Nothing is repainted or recorded here; that is left to the caller, as
// controlChanged does with its closing repaint.
void EllipseAddon::deselectAll()
{
    for (auto& e : ellipses)
        e.selected = false;
}

// Centres the ellipse with radii of a fifth of each side, in whole pixels: 1024 x 683 gives centre
// (512, 341) and radii (204, 136). Sides under five pixels would divide to 0, so the radius is
// held at 1 or more.
FalloffShape EllipseAddon::makeDefaultEllipse (int workingWidth, int workingHeight, bool hostMode)
{
    FalloffShape shape;
    shape.centre = { (float) (workingWidth / 2), (float) (workingHeight / 2) };
    shape.radius = { (float) juce::jmax (1, workingWidth / 5), (float) juce::jmax (1, workingHeight / 5) };
    // Host mode skips the random lean, which makes the new ellipse depend on the image size alone.
    shape.mOrientation = hostMode ? 0.0 : (double) (randomFloat() * randomTilt - randomTilt * 0.5f);
    shape.inner = defaultFalloff;
    shape.selected = true;
    // Called once angle and radii are final, the same order as in loadFromPropertySet.
    shape.updateTrig();
    return shape;
}

//==============================================================================
void EllipseAddon::updateButtons()
{
    // Both buttons are null while no panel exists, and loading can happen then, hence the checks.
    if (addButton != nullptr)
        addButton->setEnabled ((int) ellipses.size() < maxEllipses);
    if (removeButton != nullptr)
        removeButton->setEnabled (! ellipses.empty());
}

// Returns false on every path, including those where the button was one of its own.
bool EllipseAddon::controlChanged (juce::Component* control)
{
    // A null control would otherwise compare equal to a button that has not been built and be
    // taken for a click on it.
    if (control == nullptr)
        return false;

    if (control == invertButton.getComponent())
    {
        // Only the mode flips; the ellipses stay as they are and the change takes effect when the
        // mask is next drawn.
        invertMode();
        return false;
    }

    const bool adding = control == addButton.getComponent(), removing = control == removeButton.getComponent();

    if ((! adding && ! removing) || tool == nullptr)
        return false;

    if (adding)
    {
        if ((int) ellipses.size() >= EllipseCanvasTool::maxEllipses)
            return false;

        const auto size = workingImageSize (owner);
        auto* shell = owner != nullptr ? owner->getShell() : nullptr;
        // The new ellipse arrives selected, so the others are deselected first to make it the one
        // that a following delete applies to.
        deselectAll();
        ellipseTool()->addEllipse (makeDefaultEllipse (size.x, size.y, shell != nullptr && shell->isHostMode (7)));

        // The fourth ellipse reaches the limit and turns the add button off; deleting one below
        // turns it on again.
        if ((int) ellipses.size() >= EllipseCanvasTool::maxEllipses && addButton != nullptr)
            addButton->setEnabled (false);
        if (! ellipses.empty() && removeButton != nullptr)
            removeButton->setEnabled (true);
    }
    else
    {
        ellipseTool()->removeSelectedEllipses (true);

        if ((int) ellipses.size() < EllipseCanvasTool::maxEllipses && addButton != nullptr)
            addButton->setEnabled (true);
        if (ellipses.empty() && removeButton != nullptr)
            removeButton->setEnabled (false);
    }

    // Applies after adding and deleting alike, so the ellipses can be grabbed straight away even
    // if their handles were hidden.
    ellipseTool()->setHandlesHidden (false);

    // An active tool is left alone. Otherwise the shell first gives up its current tool and then
    // takes this one; without a shell the ellipses still change but no tool is switched.
    if (! tool->isActive())
        if (auto* shell = owner != nullptr ? owner->getShell() : nullptr)
        {
            shell->setActiveTool (nullptr, false);
            shell->setActiveTool (tool, false);
        }

    tool->repaintDocument();
    return false;
}

// The tool is kept as its base type, and the cast of a null tool is null too.
EllipseCanvasTool* EllipseAddon::ellipseTool() const
{
    return dynamic_cast<EllipseCanvasTool*> (tool);
}

void EllipseAddon::createControls (Layer* layer)
{
    auto* widgets = LayerWidgets::installed();
    // Leaving here builds no tool or buttons, yet loading and drawing ellipses still work, since
    // neither needs the panel.
    if (! usesEllipseTool() || widgets == nullptr || owner == nullptr)
        return;

    // A second build without a removal in between replaces the first tool
    // (the remembered activation stays as it was).
    dropTool();

    // The owner layer takes ownership and the pointer kept here is only borrowed, which is why
    // dropTool asks the owner to delete it. Passing this object as the callback gives the tool
    // access to the ellipse list and to ellipsesChanged.
    tool = owner->adoptTool (widgets->createEllipseTool ("ellipseTool", kitimages::get ("Ellipse_New_Toolbar"),
                                                         kitimages::get ("Ellipse_New_Toolbar"),
                                                         kitimages::get ("Ellipse_New_Toolbar_Active"), *this));
    if (layer != nullptr)
        layer->addTool (tool);
    tool->setBounds (115, 0, 50, 27);
    tool->setTooltip ("Show or hide the detail tool ellipse. Move and resize the ellipse to an area where fine detail "
                      "or focus is needed.");

    auto& panel = tool->getOptionsComponent();
    auto* ownerLayer = owner;

    addPanelLabel (panel, "Add Detail", "Add Detail:", 0, 2, 90, 23);

    // Expects three images per button: the given name, and the same name with _hover and _active
    // added.
    auto makeImageButton = [&] (const juce::String& name, const juce::String& image, int x, int w, const juce::String& tip)
    {
        auto* button = new SxImageButton (name);
        setPlainImages (*button, true, kitimages::get (image), kitimages::get (image + "_hover"),
                        kitimages::get (image + "_active"));
        button->setBounds (x, 0, w, 27);
        button->setTooltip (tip);
        // Captures plain pointers by value because the click comes long after this function has
        // returned; the layer must outlive the button.
        if (ownerLayer != nullptr)
            button->onClick = [ownerLayer, button] { ownerLayer->buttonClicked (button); };
        panel.addAndMakeVisible (button);
        return button;
    };

    addButton = makeImageButton ("addEllipseTool", "tool_ellipseadd", 52, 52,
                                 "Add a detail tool ellipse or several. Move and resize each ellipse to the area where "
                                 "fine detail or focus is needed.");
    addPanelLabel (panel, "Delete Detail", "Delete Detail:", 103, 2, 99, 23);
    removeButton = makeImageButton ("removeEllipseTool", "tool_ellipsedelete", 167, 50,
                                    "Use this to delete the detail tool ellipse(s).");

    auto* invert = new SxRoundRectangleButton ("invertEllipseButton", "Invert", "Invert the strokes in the image.", 3,
                                               invertOutline, invertDownOutline, invertFill, invertDownFill);
    invertButton = invert;
    // No member keeps this button, so controlChanged matches it to nothing and returns early; its
    // click matters only to the owner layer.
    auto* apply = new SxRoundRectangleButton ("applyButton", "Apply",
                                              "Apply your ellipse changes to the image. You can also see the changes by "
                                              "changing any other control in the adjust area.",
                                              3, applyOutline, applyDownOutline, applyFill, applyDownFill);
    for (auto* button : { invert, apply })
    {
        if (ownerLayer != nullptr)
            button->onClick = [ownerLayer, button] { ownerLayer->buttonClicked (button); };
        panel.addAndMakeVisible (button);
    }

    SxBounds::set (*invert, "220, 5, left + 65, top+20");
    apply->setBounds (412, 6, 75, 18);
    // Ellipses may have been loaded before the panel existed, so the enabled states are brought in
    // line now.
    updateButtons();
}

void EllipseAddon::sourceImageChanged (SxImageRgbaBytes*, bool)
{
    if (removeButton != nullptr)
        removeButton->setEnabled (! ellipses.empty());
}

void EllipseAddon::removeControls()
{
    // Must be read before dropTool, which clears the pointer. With no tool, the stored flag
    // becomes false.
    ellipseToolWasActive() = tool != nullptr && tool->isActive();
    dropTool();
}

void EllipseAddon::dropTool()
{
    // Cleared even when there is no tool, so updateButtons skips them from here on.
    addButton = nullptr;
    removeButton = nullptr;

    if (tool == nullptr)
        return;

    // The tool (and the panel that owns the buttons) goes with the controls, so
    // a rebuilt panel never leaves the previous tool behind.
    if (owner != nullptr)
        owner->removeTool (tool);

    // The shell must let go of the tool before it is deleted, or it could keep a pointer to freed
    // memory; the tool's own shell pointer is also readable only until then.
    if (tool->shell != nullptr)
        tool->shell->forgetTool (tool);

    owner->deleteTool (tool);
    tool = nullptr;
}

//==============================================================================
void EllipseAddon::saveToPropertySet (SxPropertySet& set, const LayerSaveOptions*)
{
    // Writes no keys at all for an empty list; loading reads the missing count as 0.
    if (ellipses.empty())
        return;

    const auto size = workingImageSize (owner);
    const SxPoint frame (storedFrame, storedFrame);

    for (int i = 0; i < (int) ellipses.size(); ++i)
    {
        // A copy is mapped, so the ellipses in use never drift through the round trip.
        auto stored = ellipses[(size_t) i];
        // Maps from image pixels to the stored frame: on a 2000 x 1500 image a centre of (500,
        // 750) is stored as (250, 500). Without a known image size the values are written
        // unscaled.
        if (size.x > 0 && size.y > 0)
            stored.rescale (frame, sizeOf (size), stretchEachAxis);

        const auto suffix = suffixFor (i);
        setFloatProperty (set, storedKeys[0] + suffix, stored.centre.x);
        setFloatProperty (set, storedKeys[1] + suffix, stored.centre.y);
        setFloatProperty (set, storedKeys[2] + suffix, stored.radius.x);
        setFloatProperty (set, storedKeys[3] + suffix, stored.radius.y);
        setFloatProperty (set, storedKeys[4] + suffix, (float) stored.mOrientation);

        if (i == 0)
            setIntProperty (set, "numberEllipses", (int) ellipses.size());
    }
}

void EllipseAddon::loadFromPropertySet (SxPropertySet& set, const LayerSaveOptions*)
{
    // Loading replaces the list, so a set without ellipses leaves the layer with none.
    ellipses.clear();
    const int stored = set.getIntValue ("numberEllipses", 0);
    // A stored count of 9 becomes 4 and a negative one becomes 0.
    const int count = juce::jlimit (0, maxEllipses, stored);
    const auto size = workingImageSize (owner);
    const SxPoint frame (storedFrame, storedFrame);

    // The count never reaches past the ellipses the set holds, nor past what the tool can edit.
    for (int i = 0; i < count && set.containsKey (storedKeys[0] + suffixFor (i)); ++i)
    {
        const auto suffix = suffixFor (i);
        // A missing or non-finite value reads as 0; for a radius, the minimum below then lifts it
        // to 1.
        auto value = [&] (int k) { return storedvalues::finiteOr (set.getDoubleValue (storedKeys[k] + suffix, 0.0), 0.0f); };

        FalloffShape shape;
        shape.centre = { value (0), value (1) };
        shape.radius = { value (2), value (3) };
        shape.mOrientation = value (4);
        shape.inner = 0.0;
        shape.selected = false;

        // The reverse of the mapping in saveToPropertySet: a stored centre x of 250 becomes 500 on
        // an image 2000 pixels wide.
        if (size.x > 0 && size.y > 0)
            shape.rescale (sizeOf (size), frame, stretchEachAxis);

        // A radius below a pixel would make the mask's reciprocal radii blow up.
        shape.radius = { juce::jmax (minimumRadius, shape.radius.x), juce::jmax (minimumRadius, shape.radius.y) };
        shape.updateTrig();
        ellipses.push_back (shape);
    }

    updateButtons();
}

void EllipseAddon::documentResized (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage)
{
    // Both sizes enter the scaling, so nothing moves unless both images have pixels. The revert
    // has the same guard, so given the same pair of images the two are skipped together.
    if (oldImage == nullptr || newImage == nullptr || ! oldImage->hasPixels() || ! newImage->hasPixels())
        return;

    for (auto& e : ellipses)
    {
        e.updateTrig();
        e.rescale ({ (float) newImage->width, (float) newImage->height }, { (float) oldImage->width, (float) oldImage->height },
                   stretchEachAxis);
    }
}

void EllipseAddon::revertDocumentResize (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage)
{
    if (oldImage == nullptr || newImage == nullptr || ! oldImage->hasPixels() || ! newImage->hasPixels())
        return;

    for (auto& e : ellipses)
    {
        // Takes its images in the same order as documentResized and swaps target and source
        // itself.
        e.rescale ({ (float) oldImage->width, (float) oldImage->height }, { (float) newImage->width, (float) newImage->height },
                   stretchEachAxis);
        e.updateTrig();
    }
}

//==============================================================================
void EllipseAddon::drawInto (SxImageAlphaByte& mask)
{
    // The mask fades out beyond the drawn outline: every radius is enlarged first.
    auto shapes = ellipses;
    // Only the copy grows: a stored radius of 200 is drawn as 240, while the ellipse the user
    // edits keeps 200.
    for (auto& s : shapes)
    {
        s.radius = { s.radius.x * maskReach, s.radius.y * maskReach };
        s.updateTrig();
    }

    // Outside a shape's bounding box its falloff is flat (0 inside-high, 255
    // inverted): the box is drawn and the rest filled, which differs from a
    // whole-mask draw only by the dither of at most one step, and costs a
    // fraction of it.
    const auto outside = (juce::uint8) (mode ? 0 : 255);
    // Multiplied as size_t so large masks cannot overflow int. The fill relies on one byte per
    // pixel and rows without padding.
    const auto byteCount = (size_t) mask.width * (size_t) mask.height;
    auto drawShape = [&] (FalloffShape& shape, SxImageAlphaByte& into)
    {
        std::memset (into.pixels, outside, byteCount);
        shape.renderMask (into, mode, true);
    };

    // A single shape goes straight into the caller's mask, replacing its contents and saving the
    // temporary one.
    if (shapes.size() == 1)
    {
        drawShape (shapes.front(), mask);
        return;
    }

    SxImageAlphaByte single (mask.width, mask.height);
    // If the temporary mask gets no pixels, the caller's mask is left untouched.
    if (! single.hasPixels())
        return;

    // The higher value wins at each pixel: 40 from one ellipse and 200 from another give 200. What
    // the mask held before takes part too, so its starting contents matter. The temporary mask can
    // be reused because drawShape refills it each time.
    for (auto& s : shapes)
    {
        drawShape (s, single);
        maxUnion (mask, single);
    }
}

void EllipseAddon::render (RenderContext& context)
{
    // Dropped before the checks, so a render without an image below leaves no mask rather than an
    // outdated one.
    ellipseMask.reset();

    if (context.previous == nullptr || ! context.previous->hasPixels())
        return;

    ellipseMask = makeSxRef<SxImageAlphaByte> (context.previous->width, context.previous->height);

    if (! ellipses.empty() && ellipseMask->hasPixels())
        drawInto (*ellipseMask);
}

// Leaves the add-on's own ellipseMask alone; size and starting contents are the caller's choice.
void EllipseAddon::renderEllipsesInto (SxImageAlphaByte& mask)
{
    if (! ellipses.empty() && mask.hasPixels())
        drawInto (mask);
}
