#include "layers/paint/CorvellaPaintLayer.h"

#include "core/SxPixelHelpers.h"
#include "core/SxPropertyValues.h"
#include "imaging/SxBandedCopies.h"
#include "imaging/SxBrushStamps.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxImageGeometry.h"
#include "imaging/SxParallel.h"
#include "imaging/SxToneBlend.h"
#include "kit/KitShell.h"
#include "kit/buttons/SxImageComponent.h"
#include "kit/buttons/SxThreeImageButton.h"
#include "kit/layout/SxBounds.h"
#include "kit/looks/KitImages.h"
#include "kit/looks/SxLabel.h"
#include "kit/tabs/SxMainTabController.h"
#include "layers/paint/LiveDab.h"
#include "layers/paint/PaintBlend.h"
#include "layers/stack/LayerCallbacks.h"
#include "layers/stack/LayerManager.h"
#include "layers/stack/LayerShell.h"
#include "layers/tools/CanvasToolKinds.h"
#include "layers/tools/CanvasView.h"
#include "layers/tools/LayerWidgets.h"

#include <algorithm>

namespace
{
/** The live brush: every dab is this brush scaled to the brush size. */
constexpr float liveBrushDiameter = 250.0f;
constexpr int eraseStyle = 1, photographStyle = 2;
const juce::uint32 selectionRed = makeSxColour (153, 255, 0, 0);
const juce::Colour selectionFrame ((juce::uint8) 255, (juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 128);
constexpr float selectionFrameThickness = 3.0f;
/** Loaded per-point diameters are kept to what a stroke's own diameter may be. */
constexpr float largestDiameter = SxStroke::maximumDiameter;

bool sameSize (const SxImageRgbaBytes* a, const SxImageRgbaBytes* b) noexcept
{
    return a != nullptr && b != nullptr && a->hasPixels() && a->width == b->width && a->height == b->height;
}

/** A stored float within range, not a number giving the fallback. */
float keptInRange (float value, float low, float high, float fallback) noexcept
{
    return value == value ? std::clamp (value, low, high) : fallback;
}

/** Bands of a box of whole pixels: each at least this many rows, so that the
    passes a band makes stay on the thread that runs it. */
constexpr int boxRowsPerBand = 32;

/** The rows every pass of a band makes before the next pass starts: the images a
    brush move reads and writes (four or five of them) stay in the first-level
    cache from one pass to the next instead of going out to memory between them. */
constexpr int boxRowsPerSlice = 8;

/** A band's pixels: each goes through four passes (two copies, the over and the
    blend), so a quarter of an interactive box's share is as much work as one pass
    over the whole share, and a brush-sized box splits over a few threads. */
constexpr int boxPixelsPerBand = sxBoxPixelsPerBand / 4;

/** Runs work over the box (whole-pixel edges, clipped to the image), in bands of whole
    rows on the kept threads when it is tall enough; a smaller box goes whole, as it came.
    Each band goes to work a few rows at a time: every pass works row by row, so the
    bytes are the same as one call over the band. */
template <class Work>
void forBoxBands (const SxRectF& box, Work&& work)
{
    const int top = (int) box.top, rows = (int) box.bottom - top + 1;
    if (box.isEmpty() || box.right < box.left)
    {
        work (box);
        return;
    }
    const auto slices = [&] (int first, int end)
    {
        for (int y = top + first; y < top + end; y += boxRowsPerSlice)
            work (SxRectF (box.left, (float) y, box.right, (float) (std::min (y + boxRowsPerSlice, top + end) - 1)));
    };
    if (rows < 2 * boxRowsPerBand)
    {
        slices (0, rows);
        return;
    }
    const int columns = (int) box.right - (int) box.left + 1;
    sxParallelRows (rows, sxRowsPerBand (columns, boxPixelsPerBand, boxRowsPerBand), slices);
}

/** True when the box, clipped to the image and cut to whole pixels, is the whole image. */
bool coversImage (SxRectF box, const SxImageRgbaBytes& image) noexcept
{
    box.clipTo (SxRectF::wholeImage (image.width, image.height));
    return (int) box.left <= 0 && (int) box.top <= 0 && (int) box.right >= image.width - 1
           && (int) box.bottom >= image.height - 1;
}

/** Stored strokes come from files: every value is kept to what the widgets could have made. */
void clampLoadedStroke (SxCorvellaStroke& stroke, float brushVariance)
{
    stroke.mOpacity = keptInRange (stroke.mOpacity, 0.0f, 1.0f, 1.0f);
    stroke.mDiameter = keptInRange (stroke.mDiameter, 0.0f, largestDiameter, SxStroke::defaultStoredDiameter);
    stroke.hueVariance = keptInRange (stroke.hueVariance, 0.0f, 1.0f, brushVariance);
    for (auto& d : stroke.brushDiameterList)
        d = keptInRange (d, 0.0f, largestDiameter, stroke.mDiameter);
}
} // namespace

std::span<const LayerSettingKey<PaintLayerSettings>> paintLayerSettingKeys()
{
    static constexpr LayerSettingKey<PaintLayerSettings> keys[] = {
        integerSetting ("brushStyle", &PaintLayerSettings::brushStyle, StoredValueRule::asStored, 0,
                        (int) PaintBlendMode::multiply, 0),
    };
    return keys;
}

//==============================================================================
CorvellaPaintLayer::CorvellaPaintLayer()
{
    addon = adoptAddon (std::make_unique<CorvellaBrushPointListAddon> (this, 1));
    addon->ownerCallback = this;
    opacity = 1.0f;
    hasOpacitySliderFlag = true;
    dependsOnBelow = false;
    initBlendTables();
    randomize();
}

CorvellaPaintLayer::~CorvellaPaintLayer() = default;

void CorvellaPaintLayer::replaceAddon (std::unique_ptr<CorvellaBrushPointListAddon> newAddon)
{
    if (addon != nullptr)
    {
        addon->removeControls();
        deleteAddon (addon); // unregisters itself from this layer
    }
    addon = adoptAddon (std::move (newAddon));
    addon->ownerCallback = this;
}

std::unique_ptr<Layer> CorvellaPaintLayer::createInstance() const
{
    auto layer = std::make_unique<CorvellaPaintLayer>();
    layer->name = getTypeName();
    return layer;
}

void CorvellaPaintLayer::addBlendItems (std::vector<LayerBlendChoice>& row)
{
    row.insert (row.end(), { { "Color", 1 }, { "Tint", 2 }, { "Tone", 3 }, { "Multiply", 6 }, { "Soft Paint", 4 } });
}

LayerItem* CorvellaPaintLayer::createLayerItem()
{
    auto* widgets = LayerWidgets::installed();
    if (widgets == nullptr)
        return nullptr;
    std::vector<LayerBlendChoice> choices;
    addBlendItems (choices);
    return widgets->createBlendLayerItem (*this, &settings.brushStyle, choices);
}

void CorvellaPaintLayer::removeControls()
{
    Layer::removeControls();
    clearSelectionButton.reset();
    clearSelectionLabel.reset();
}

void CorvellaPaintLayer::resetPaintLayer()
{
    opacity = 1.0f;
    settings.brushStyle = 1;
    Layer::randomize();
    updateControls();
}

void CorvellaPaintLayer::reset()
{
    resetPaintLayer();
}

juce::Component* CorvellaPaintLayer::createAddonControls()
{
    Layer::createAddonControls();
    addon->refreshActiveTool();
    return getAddonContainer();
}

SxImageRgbaBytes* CorvellaPaintLayer::getWorkingImage() const
{
    if (layerCallback != nullptr)
        if (auto* working = layerCallback->getWorkingImage(); working != nullptr && working->hasPixels())
            return working;
    return image != nullptr && image->hasPixels() ? image.get() : nullptr;
}

//==============================================================================
void CorvellaPaintLayer::createControls()
{
    Layer::createControls();

    if (auto* shell = getShell())
    {
        shell->setPanelTitle ("BRUSH : " + getTypeName() + " Layer");
        shell->setRandomizeButtonVisible (false);
    }

    if (auto* tab = tabs.getFirst())
    {
        tab->buildScroller (5, 3);
        tab->setName ("Adjust");
        tab->buildHomeTab (kitimages::get ("icon_Mtab_adjust"), kitimages::get ("icon_Mtab_adjust_active"),
                           kitimages::get ("icon_Mtab_adjust_active"));
        addon->createBrushPanel (tab);
        if (auto* dropper = dynamic_cast<EyeDropperCanvasTool*> (addon->getEyeDropper()))
            dropper->setColourCallback (this);
        tab->layoutRows();
    }

    auto* view = KitShell::get() != nullptr ? KitShell::get()->getDocumentView() : nullptr;

    clearSelectionButton = std::make_unique<SxImageButton> ("clearSelectionDocumentButton");
    const auto clearImage = kitimages::get ("tool_clear-selection");
    clearSelectionButton->setImages (false, true, true, clearImage, 0.8f, {}, clearImage, 0.9f, {}, clearImage, 1.0f, {});
    clearSelectionButton->onClick = [this, button = clearSelectionButton.get()] { buttonClicked (button); };
    clearSelectionButton->setTooltip ("Remove the Color Selection mask");
    clearSelectionButton->setVisible (false);

    clearSelectionLabel = std::make_unique<SxLabel> ("clearSelectionDocumentLabel", " - Remove Selection");
    clearSelectionLabel->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    clearSelectionLabel->setJustificationType (juce::Justification::centredLeft);
    clearSelectionLabel->setVisible (false);

    if (view != nullptr)
    {
        view->addChildComponent (clearSelectionButton.get());
        view->addChildComponent (clearSelectionLabel.get());
        clearSelectionButton->toFront (false);
        clearSelectionLabel->toFront (false);
    }
    SxBounds::set (*clearSelectionButton, "10, 10, left + 23, top + 23");
    SxBounds::set (*clearSelectionLabel, "30, 10, left + 150, top + 23");

    updateColourSelection();
    if (layerCallback != nullptr)
        layerCallback->repaintDocument();
    updateControls();
}

void CorvellaPaintLayer::updateControls()
{
    Layer::updateControls();
    if (auto* button = addon->getClearSelectionButton())
        button->setEnabled (! selectionColours.empty());
}

//==============================================================================
void CorvellaPaintLayer::renderWholeNow()
{
    if (image != nullptr && image->hasPixels())
        renderRegion (SxRectF::wholeImage (image->width, image->height), false);
    else if (auto* working = getWorkingImage())
        renderRegion (SxRectF::wholeImage (working->width, working->height), false);
}

void CorvellaPaintLayer::controlChanged (juce::Component* control)
{
    updateControls();
    Layer::controlChanged (control);

    // A widget that was never made (null) is no report of it.
    const auto is = [control] (const juce::Component* own) { return own != nullptr && control == own; };

    // Choosing a tool changes nothing that is drawn.
    if (is (addon->getPaintTool()) || is (addon->getEraseTool()) || is (addon->getEyeDropper()))
        return;

    if (is (clearSelectionButton.get()) || is (addon->getClearSelectionButton()))
    {
        clearColourSelection();
        addUndoPoint();
        renderAndRequest (nullptr);
        return;
    }

    if (is (addon->getResetButton()))
    {
        cacheImage.reset();
        addon->strokes.clear();
        addUndoPoint();
        renderAndRequest (nullptr);
        return;
    }

    if (is (addon->getColourVarianceSlider()))
    {
        updateColourSelection();
        if (layerCallback != nullptr)
            layerCallback->repaintDocument();
        addUndoPoint();
        return;
    }

    addUndoPoint();
    renderAndRequest (nullptr);
}

void CorvellaPaintLayer::listOpacityChanged (juce::Component& slider)
{
    updateControls();
    Layer::controlChanged (&slider);
    renderWholeNow();
    addUndoPoint();
}

void CorvellaPaintLayer::listBlendStyleChosen (int id, juce::Component& list)
{
    updateControls();
    Layer::controlChanged (&list);

    if (id != settings.brushStyle + 1 && id > 0)
    {
        settings.brushStyle = id - 1;
        markNeedsRender();
        renderWholeNow();
        addUndoPoint();
        return;
    }
    addUndoPoint();
    renderAndRequest (nullptr);
}

bool CorvellaPaintLayer::keyPressed (const juce::KeyPress& key)
{
    return addon->keyPressed (key, false);
}

//==============================================================================
// Colour selection

SxRef<SxImageAlphaByte> CorvellaPaintLayer::getSelectionMask() const
{
    const std::lock_guard<std::mutex> guard (selectionLock);
    return selectionMask;
}

void CorvellaPaintLayer::setSelectionMask (SxRef<SxImageAlphaByte> mask)
{
    const std::lock_guard<std::mutex> guard (selectionLock);
    selectionMask = std::move (mask);
}

void CorvellaPaintLayer::showSelectionWidgets (bool shown)
{
    if (clearSelectionButton != nullptr)
        clearSelectionButton->setVisible (shown);
    if (clearSelectionLabel != nullptr)
        clearSelectionLabel->setVisible (shown);
}

void CorvellaPaintLayer::colourPicked (SxTool*, juce::Point<float> imagePoint, bool append)
{
    const auto* working = getWorkingImage();
    if (working == nullptr || ! (imagePoint.x >= 0.0f && imagePoint.y >= 0.0f)
        || ! (imagePoint.x < (float) working->width && imagePoint.y < (float) working->height))
        return; // a pick beside the picture selects nothing

    if (! append)
        selectionColours.clear();
    selectionColours.push_back (working->getPixel ((int) imagePoint.x, (int) imagePoint.y));

    showSelectionWidgets (true);
    if (auto* button = addon->getClearSelectionButton())
        button->setEnabled (true);
    updateColourSelection();
    if (layerCallback != nullptr)
        layerCallback->repaintDocument();
    addUndoPoint();
}

juce::uint32 CorvellaPaintLayer::getColourAt (SxTool* tool, juce::Point<float>& imagePoint)
{
    return addon->getColourAt (tool, imagePoint);
}

void CorvellaPaintLayer::clearColourSelection()
{
    selectionColours.clear();
    showSelectionWidgets (false);
    if (auto* button = addon->getClearSelectionButton())
        button->setEnabled (false);
    updateColourSelection();
    if (layerCallback != nullptr)
        layerCallback->repaintDocument();
}

void CorvellaPaintLayer::updateColourSelection()
{
    const auto* working = getWorkingImage();
    if (selectionColours.empty() || working == nullptr)
    {
        setSelectionMask (nullptr);
        selectionOverlay.reset();
        selectionOverlayImage = {};
        showSelectionWidgets (false);
        return;
    }

    SxRef<SxImageAlphaByte> mask;
    selection.buildSelectionMask (mask, *working, selectionColours,
                                  ColourSelectionBuilder::toleranceForVariance (addon->paintBrush().colourVariance));
    if (mask == nullptr)
        return;

    selectionOverlay = makeSxRef<SxImageRgbaBytes> (mask->width, mask->height);
    fillColourThroughMask (*selectionOverlay, selectionRed, *mask);
    selectionOverlayImage = selectionOverlay->toJuceImage();
    setSelectionMask (std::move (mask));
    showSelectionWidgets (true);
}

void CorvellaPaintLayer::paintPreview (SxTool*, juce::Graphics& g, CanvasView* view, const SxRectF&)
{
    auto* shell = getShell();
    if (view == nullptr || ! selectionOverlayImage.isValid() || (shell != nullptr && shell->isShowingOriginal()))
        return;
    const auto bounds = view->getImageBoundsInView();
    g.drawImage (selectionOverlayImage, juce::Rectangle<float> (bounds.left, bounds.top, bounds.right - bounds.left,
                                                                bounds.bottom - bounds.top));
}

void CorvellaPaintLayer::paintOverlay (juce::Graphics& g, CanvasView&, juce::Rectangle<float>,
                                       juce::Rectangle<int> viewArea)
{
    if (selectionOverlay == nullptr)
        return;
    g.setColour (selectionFrame);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) viewArea.getWidth(), (float) viewArea.getHeight()),
                selectionFrameThickness);
}

//==============================================================================
// The live stroke

void CorvellaPaintLayer::prepareLiveImages (const SxImageRgbaBytes& working)
{
    for (auto* live : { &liveStrokeImage, &liveCompositeImage })
        if (! sameSize (live->get(), &working))
            *live = makeSxRef<SxImageRgbaBytes> (working.width, working.height);

    if (liveBrush == nullptr)
    {
        liveBrush = std::make_unique<SxBrush> (liveBrushDiameter, 1.0f, 1.0f);
        liveBrush->buildDab();
    }
}

void CorvellaPaintLayer::brushMoved (SxTool*, juce::Point<float> point, juce::Point<float>, SxBrush*, int)
{
    auto* working = getWorkingImage();
    if (working == nullptr)
        return;
    prepareLiveImages (*working);
    if (! liveStrokeImage->hasPixels())
        return;

    const auto mask = getSelectionMask();
    const float scale = addon->paintBrush().size / liveBrushDiameter;

    // Only this layer changes, inside the box the add-on renders next.
    if (manager != nullptr)
        manager->noteOnlyLayerChangedIn (this, addon->touchedBox (point));

    if (addon->isEraseToolSelected())
        livedab::stampColour (*liveStrokeImage, mask.get(), point, 0xffffffffu, *liveBrush, scale);
    else if (addon->isPaintToolSelected() && addon->getPaintStrokeStyle() == 0)
        livedab::stampColour (*liveStrokeImage, mask.get(), point, addon->brushColour, *liveBrush, scale);
    else if (addon->isPaintToolSelected() && addon->getPaintStrokeStyle() == photographStyle)
        livedab::stampFromImage (*liveStrokeImage, *working, mask.get(), point, *liveBrush, scale);
}

void CorvellaPaintLayer::brushReleased (SxTool*, const std::vector<juce::Point<float>>&)
{
    if (! addon->strokes.empty())
        addon->strokes.back().colorMaskColors.clearQuick();
    if (! addon->strokes.empty())
        for (auto colour : selectionColours)
            addon->strokes.back().colorMaskColors.add (colour);

    if (liveStrokeImage != nullptr && sameSize (liveStrokeImage.get(), cacheImage.get()))
    {
        fadeAlpha (*liveStrokeImage, 1.0f - addon->paintBrush().opacity);
        if (addon->isEraseToolSelected())
            subtractAlpha (*cacheImage, *liveStrokeImage, 1.0f);
        else
            compositeOver (*cacheImage, *liveStrokeImage);
    }

    for (auto* live : { liveStrokeImage.get(), liveCompositeImage.get() })
        if (live != nullptr)
            live->clear();

    addUndoPoint();
}

//==============================================================================
// Rendering

void CorvellaPaintLayer::replayStrokes (SxImageRgbaBytes& target, const std::vector<SxCorvellaStroke>& strokes,
                                        const SxImageRgbaBytes* photograph)
{
    ::replayStrokes (target, strokes, photograph, selection);
}

void CorvellaPaintLayer::render (RenderContext& context)
{
    Layer::render (context);
    if (image == nullptr || ! image->hasPixels())
        return;

    if (! context.finalRender)
    {
        // A new stroke image holds nothing yet: the strokes must be replayed into it.
        const auto* before = cacheImage.get();
        prepareCacheImage (context);
        if (cacheImage.get() != before)
            strokesDirty = true;
    }

    // A final render copies the layer below over the whole image when the sizes match,
    // and so does renderCached when its box is the whole picture (a change of the layer's
    // own settings): only a smaller (or missing) layer below or a smaller box leaves pixels to clear.
    const bool coveredByBelow = sameSize (image.get(), context.previous) && context.previous->hasPixels()
                                && (context.finalRender || (boxFollows && coversImage (context.box, *image)));
    if (! coveredByBelow)
        clearInBands (*image);

    if (context.finalRender)
    {
        liveStrokeImage.reset();
        liveCompositeImage.reset();
        liveBrush.reset();
        if (context.previous != nullptr)
            copyFrom (*image, *context.previous);
        const auto strokes = addon->strokes; // the message thread may record more while this runs
        SxImageRgbaBytes replayed (image->width, image->height);
        replayStrokes (replayed, strokes, context.base);
        blendStrokes (*image, replayed, renderSettings.brushStyle, renderOpacity);
    }
    else
    {
        // A new photograph dropped the selection mask: it is made again from a copy of
        // the colours; the overlay picture and the widgets wait for the message thread.
        const auto colours = selectionColours;
        if (! colours.empty() && getSelectionMask() == nullptr && context.base != nullptr)
        {
            SxRef<SxImageAlphaByte> mask;
            selection.buildSelectionMask (mask, *context.base, colours,
                                          ColourSelectionBuilder::toleranceForVariance (context.brush.paint.colourVariance));
            setSelectionMask (std::move (mask));
        }

        // The stroke image is kept from render to render: replayed only when the strokes changed.
        if (strokesDirty && cacheImage != nullptr)
        {
            const auto strokes = addon->strokes; // the message thread may record more while this runs
            replayStrokes (*cacheImage, strokes, context.base);
        }
    }

    strokesDirty = false;
}

SxImageRgbaBytes* CorvellaPaintLayer::getUnchangedResult (int width, int height)
{
    // A stroke being drawn or strokes to replay change the result: renderCached must run.
    if (needsRenderFlag || strokesDirty || addon->isStrokeActive() || image == nullptr || image->width != width
        || image->height != height)
        return nullptr;
    return image.get();
}

SxImageRgbaBytes* CorvellaPaintLayer::renderCached (RenderContext& context)
{
    const auto* previous = context.previous;
    if (needsRenderFlag || ! sameSize (image.get(), previous))
    {
        boxFollows = true;
        render (context);
        boxFollows = false;
    }
    needsRenderFlag = false;

    if (context.finalRender || ! sameSize (image.get(), previous))
        return image.get();

    auto box = context.box;
    box.clipTo (SxRectF::wholeImage (image->width, image->height));
    box = { (float) (int) box.left, (float) (int) box.top, (float) (int) box.right, (float) (int) box.bottom };

    const bool live = addon->isStrokeActive() && sameSize (liveStrokeImage.get(), image.get())
                      && sameSize (cacheImage.get(), image.get()) && sameSize (liveCompositeImage.get(), image.get());
    const bool cached = sameSize (cacheImage.get(), image.get());
    const bool erase = addon->isEraseToolSelected (context.brush.paint);
    const float brushOpacity = context.brush.paint.opacity;

    // Every step works row by row inside the box, so the box goes to the threads once,
    // in bands, instead of once per step.
    forBoxBands (box, [&] (const SxRectF& band)
    {
        copyRect (*image, *previous, band, { band.left, band.top });
        if (live)
        {
            copyRect (*liveCompositeImage, *cacheImage, band, { band.left, band.top });
            if (erase)
                subtractAlpha (*liveCompositeImage, *liveStrokeImage, brushOpacity, &band);
            else
                compositeOverWithOpacity (*liveCompositeImage, *liveStrokeImage, brushOpacity, &band);
            blendStrokes (*image, *liveCompositeImage, renderSettings.brushStyle, renderOpacity, &band);
        }
        else if (cached)
        {
            blendStrokes (*image, *cacheImage, renderSettings.brushStyle, renderOpacity, &band);
        }
    });

    return image.get();
}

//==============================================================================
// Settings

void CorvellaPaintLayer::saveToPropertySet (SxPropertySet& set, const LayerSaveOptions* options)
{
    Layer::saveToPropertySet (set, options);
    setFloatProperty (set, "layerOpacity", opacity);
    saveSettings (paintLayerSettingKeys(), settings, set);
    const auto* working = getWorkingImage();
    setFloatProperty (set, "docSize.x", working != nullptr ? (float) working->width : 0.0f);
    setFloatProperty (set, "docSize.y", working != nullptr ? (float) working->height : 0.0f);

    if (addon->strokes.empty())
        return;
    setIntProperty (set, "strokeCount", (int) addon->strokes.size());
    for (size_t i = 0; i < addon->strokes.size(); ++i)
        addon->strokes[i].save (set, "stroke" + juce::String ((int) i));
}

void CorvellaPaintLayer::loadFromPropertySet (SxPropertySet& set, const LayerSaveOptions* options)
{
    loadSettings (paintLayerSettingKeys(), settings, set);
    const float storedWidth = (float) set.getDoubleValue ("docSize.x", 0.0);
    const float storedHeight = (float) set.getDoubleValue ("docSize.y", 0.0);
    const int count = set.getIntValue ("strokeCount", 0);
    addon->strokes.clear();

    const auto* working = getWorkingImage();
    const SxPoint storedSize (storedWidth, storedHeight);
    const SxPoint currentSize (working != nullptr ? (float) working->width : 0.0f,
                               working != nullptr ? (float) working->height : 0.0f);

    // The count is only believed as far as the keys go: a damaged count cannot make empty strokes.
    for (int i = 0; i < count && set.containsKey ("stroke" + juce::String (i)); ++i)
    {
        SxCorvellaStroke stroke;
        stroke.load (set, "stroke" + juce::String (i));
        clampLoadedStroke (stroke, addon->paintBrush().colourVariance);
        // rescale scales the points, the diameter and every per-point diameter once; a
        // stored size of 0 (or no working image) leaves the stroke as it was recorded.
        if (working != nullptr && storedSize != currentSize)
        {
            stroke.rescale (currentSize, storedSize);
            clampLoadedStroke (stroke, addon->paintBrush().colourVariance);
        }
        addon->strokes.push_back (std::move (stroke));
    }

    strokesDirty = true;
    Layer::loadFromPropertySet (set, options);
    opacity = keptInRange (opacity, 0.0f, 1.0f, 1.0f);
    updateControls();
}

void CorvellaPaintLayer::setSourceImage (SxImageRgbaBytes* newImage, bool flag)
{
    Layer::setSourceImage (newImage, flag);
    invalidateImages();
    setSelectionMask (nullptr);
    selection.dropLabImage();
}
