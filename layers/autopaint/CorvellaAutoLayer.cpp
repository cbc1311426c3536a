#include "layers/autopaint/CorvellaAutoLayer.h"

#include "imaging/SxAlphaWeighting.h"
#include "imaging/SxBlurs.h"
#include "imaging/SxColourSpaces.h"
#include "imaging/SxCompositing.h"
#include "imaging/SxImageGeometry.h"
#include "imaging/SxParallel.h"
#include "imaging/SxRandom.h"
#include "imaging/SxStrokeRendering.h"
#include "kit/KitShell.h"
#include "kit/looks/KitImages.h"
#include "kit/sliders/SxLabelSlider.h"
#include "kit/sliders/SxLabelSliderPro.h"
#include "kit/sliders/SxNegativeToOneLabelSlider.h"
#include "kit/tabs/SxMainTabController.h"
#include "layers/autopaint/BrushPointListAddonEffectUI.h"
#include "layers/autopaint/EllipseAddon.h"
#include "layers/autopaint/StoredValues.h"
#include "layers/paint/PaintBlend.h"
#include "layers/stack/LayerCallbacks.h"
#include "layers/stack/LayerSettingWidgets.h"
#include "layers/stack/LayerShell.h"
#include "layers/tools/LayerWidgets.h"

#include <cstring>

namespace
{
constexpr float softnessRange = 0.5f;                        // random softness in [0, 0.5)
constexpr float saturationBase = 0.05f, saturationRange = 0.35f; // random saturation in [0.05, 0.40)

struct SliderRow
{
    const char* name;
    const char* caption;
    const char* tooltip;
};

// Regions are split into bands of rows on the pool's kept threads: whole-image
// renders (a slider change, an output render) and brush-sized boxes alike; only
// a box smaller than this stays on the calling thread.
constexpr int rowsPerBand = 32;
constexpr float bandedArea = 128.0f * 128.0f;

/** Runs work over the region, in bands of whole rows when it is large. Each
    band is an inclusive box of at least two columns (never the all-zero box,
    which would mean the whole image). */
bool sameBits (float a, float b) noexcept { return std::memcmp (&a, &b, sizeof (float)) == 0; }

/** Everything drawStrokes reads of two stroke lists is equal, bit for bit. */
bool sameStrokes (const juce::Array<SxStroke>& a, const juce::Array<SxStroke>& b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
    {
        const auto& s = a.getReference (i);
        const auto& t = b.getReference (i);
        if (s.strokeStyle != t.strokeStyle || ! sameBits (s.mDiameter, t.mDiameter) || ! sameBits (s.mOpacity, t.mOpacity)
            || s.mLine.points.size() != t.mLine.points.size())
            return false;
        for (int j = 0; j < s.mLine.points.size(); ++j)
            if (! sameBits (s.mLine.points[j].x, t.mLine.points[j].x) || ! sameBits (s.mLine.points[j].y, t.mLine.points[j].y))
                return false;
    }
    return true;
}

template <class Work>
void forRowBands (const SxRectF& region, Work&& work)
{
    const float width = region.right - region.left + 1.0f, height = region.bottom - region.top + 1.0f;

    if (width * height < bandedArea || width < 2.0f)
    {
        work (region);
        return;
    }

    const int top = (int) region.top, rows = (int) region.bottom - top + 1;
    sxParallelRows (rows, rowsPerBand, [&] (int first, int end)
    {
        work (SxRectF (region.left, (float) (top + first), region.right, (float) (top + end - 1)));
    });
}
} // namespace

std::span<const LayerSettingKey<AutoPaintSettings>> autoPaintSettingKeys()
{
    using S = AutoPaintSettings;
    constexpr auto clamped = StoredValueRule::clamped;
    static constexpr LayerSettingKey<S> keys[] = {
        numberSetting ("saturation", &S::saturation, clamped, 0.0f, 1.0f, 0.0f),
        numberSetting ("softness", &S::softness, clamped, 0.0f, 1.0f, 0.0f),
        numberSetting ("hueShift", &S::hueShift, clamped, -1.0f, 1.0f, 0.0f),
        integerSetting ("brushStyle", &S::brushStyle, clamped, 0, CorvellaAutoLayer::highestBlendStyle, 0),
    };
    return keys;
}

CorvellaAutoLayer::CorvellaAutoLayer()
{
    // The effect image depends on the base photograph only; the layers below
    // are composited in again by every cached render.
    dependsOnBelow = false;

    brushAddon = adoptAddon (std::make_unique<BrushPointListAddonEffectUI> (this, 1));
    // In no stack yet, this is the layer's own brush; joining one sets the stack's (joinedStack).
    brushAddon->maskBrush().paintToolWasActive = false;
    brushAddon->maskBrush().eraseToolWasActive = true;
    brushAddon->renderOnRelease = false;
    brushAddon->ownerLineCallback = this;

    ellipseAddon = adoptAddon (std::make_unique<EllipseAddon> (this));

    hasOpacitySliderFlag = true;
    reset(); // the defaults, then random softness and saturation
}

CorvellaAutoLayer::~CorvellaAutoLayer()
{
    effectMask.reset();
    combinedMask.reset();
    drawnStrokesMask.reset();
}

std::unique_ptr<Layer> CorvellaAutoLayer::createInstance() const
{
    return std::make_unique<CorvellaAutoLayer>();
}

LayerItem* CorvellaAutoLayer::createLayerItem()
{
    auto* widgets = LayerWidgets::installed();
    return widgets != nullptr
               ? widgets->createBlendLayerItem (*this, &settings.brushStyle, { { "Color", 1 }, { "Tint", 2 }, { "Tone", 3 } })
               : nullptr;
}

void CorvellaAutoLayer::reset()
{
    opacity = 1.0f;
    settings = {};
    ellipseAddon->setMode (true);
    randomize();
}

void CorvellaAutoLayer::randomize()
{
    // Two separate draws, in this order: the sequence is part of a seeded render.
    const float r1 = sharedRandomFloat();
    settings.softness = softnessRange * r1;
    const float r2 = sharedRandomFloat();
    settings.saturation = saturationBase + saturationRange * r2;
    updateControls();
}

//==============================================================================
void CorvellaAutoLayer::createControls()
{
    Layer::createControls();

    auto* shell = getShell();
    if (shell != nullptr)
        shell->setRandomizeButtonVisible (false);

    auto* tab = tabs.getFirst();
    if (tab == nullptr)
        return;

    tab->buildScroller (5, 3);
    tab->setName ("Adjust");
    if (auto* kit = KitShell::get())
        tab->owner = &kit->getMainComponent();
    const auto normal = kitimages::get ("icon_Mtab_adjust");
    tab->buildHomeTab (normal, kitimages::get ("icon_Mtab_adjust_active"), normal);
    if (tab->homeTabButton != nullptr && normal.isValid())
        tab->homeTabButton->setSize (normal.getWidth() / 2, normal.getHeight() / 2);
    tab->buildScroller (-2, 3);

    brushAddon->createEffectPanel (*tab);

    const SliderRow rows[] = {
        { "hueVarianceSlider", "Color Strength", "Move the slider right to increase the strength of the color" },
        { "softnessSlider", "Soften Color", "Tone down the colors in the image" },
    };
    float AutoPaintSettings::* values[] = { &AutoPaintSettings::saturation, &AutoPaintSettings::softness };

    for (int i = 0; i < 2; ++i)
    {
        auto* slider = new SxLabelSlider (rows[i].name, nullptr, rows[i].caption, false);
        bindSettingSlider (*slider, settings, autoPaintSettingKeys(), values[i]);
        slider->addListener (&getWidgetListener());
        slider->getSlider()->setTooltip (rows[i].tooltip);
        tab->addRow (slider);
    }

    auto* shift = new SxNegativeToOneLabelSlider ("hueShiftSlider", nullptr, "Color Shift", {});
    bindSettingSlider (*shift, settings, autoPaintSettingKeys(), &AutoPaintSettings::hueShift);
    shift->addListener (&getWidgetListener());
    shift->getSlider()->setTooltip ("Change the coloring of the image");
    tab->addRow (shift);

    tab->layoutRows();
    updateControls();
}

juce::Component* CorvellaAutoLayer::createAddonControls()
{
    Layer::createAddonControls();

    auto* paintTool = brushAddon->getPaintTool();
    auto* eraseTool = brushAddon->getEraseTool();
    if (paintTool != nullptr)
        paintTool->setTooltip ("Paint back the original colors");
    if (eraseTool != nullptr)
        eraseTool->setTooltip ("Erase the original colors");

    auto* shell = getShell();
    auto activate = [this, shell] (SxTool* tool)
    {
        if (shell == nullptr || tool == nullptr)
            return;
        shell->setActiveTool (nullptr, false);
        shell->setActiveTool (tool, false);
    };

    if (shell != nullptr)
        shell->setPanelTitle ("BRUSH : " + getTypeName() + " Layer");

    activate (paintTool);

    if (brushAddon->maskBrush().paintToolWasActive && paintTool != nullptr)
    {
        activate (paintTool);
        paintTool->viewChanged();
        currentTool = paintTool;
    }
    else if (brushAddon->maskBrush().eraseToolWasActive && eraseTool != nullptr)
    {
        activate (eraseTool);
        eraseTool->viewChanged();
        currentTool = eraseTool;
    }
    else if (ellipseAddon->ellipseToolWasActive() && ellipseAddon->usesEllipseTool())
    {
        activate (ellipseAddon->getTool());
    }

    return getAddonContainer();
}

void CorvellaAutoLayer::removeControls()
{
    Layer::removeControls();

    // A private stack's layer going away on a worker (a style preview's) never had the
    // window's tool and must not touch the window from there.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;
    if (auto* shell = getShell())
        shell->setActiveTool (nullptr, false);
}

//==============================================================================
SxRectF CorvellaAutoLayer::wholeRegion() const
{
    if (image != nullptr && image->hasPixels())
        return SxRectF::wholeImage (image->width, image->height);

    if (layerCallback != nullptr)
        if (auto* working = layerCallback->getWorkingImage(); working != nullptr && working->hasPixels())
            return SxRectF::wholeImage (working->width, working->height);

    return {};
}

void CorvellaAutoLayer::renderWholeRegionNow()
{
    const auto region = wholeRegion();

    if (auto* shell = getShell(); shell != nullptr && ! region.isEmpty())
        shell->renderRegion (&region, false);
}

void CorvellaAutoLayer::requestRender()
{
    addUndoPoint();
    renderAndRequest (nullptr);
}

void CorvellaAutoLayer::fadeBrushSliders (bool in)
{
    for (juce::Component* slider : { (juce::Component*) brushAddon->getSizeSlider(), (juce::Component*) brushAddon->getOpacitySlider() })
    {
        if (slider == nullptr)
            continue;
        if (in)
            animator.fadeIn (slider, sliderFadeMs);
        else
            animator.fadeOut (slider, sliderFadeMs);
    }
}

void CorvellaAutoLayer::strokeMaskFilledOrCleared()
{
    ellipseAddon->getEllipses().clear();
    if (effectMask != nullptr && effectMask->hasPixels())
        std::memset (effectMask->pixels, 255, (size_t) effectMask->width * (size_t) effectMask->height);
    requestRender();
}

void CorvellaAutoLayer::controlChanged (juce::Component* control)
{
    updateControls();
    Layer::controlChanged (control);

    if (control == nullptr)
        return;

    if (control == static_cast<juce::Component*> (brushAddon->getPaintTool())
        || control == static_cast<juce::Component*> (brushAddon->getEraseTool()))
    {
        fadeBrushSliders (false);
        stopTimer (sliderFadeTimer);
        startTimer (sliderFadeTimer, sliderFadeMs);
        return;
    }

    if (brushAddon->isFillOrClearButton (control))
    {
        strokeMaskFilledOrCleared();
        return;
    }

    if (control == brushAddon->getResetButton())
    {
        cacheImage.reset();
        requestRender();
        return;
    }

    requestRender();
}

void CorvellaAutoLayer::listOpacityChanged (juce::Component& slider)
{
    updateControls();
    Layer::controlChanged (&slider);
    renderWholeRegionNow();
    addUndoPoint();
}

void CorvellaAutoLayer::listBlendStyleChosen (int id, juce::Component& list)
{
    updateControls();
    Layer::controlChanged (&list);
    const int chosen = id - 1;

    if (chosen != settings.brushStyle && chosen >= 0 && chosen <= highestBlendStyle)
    {
        settings.brushStyle = chosen;
        renderWholeRegionNow();
        addUndoPoint();
    }
    else
    {
        requestRender();
    }
}

void CorvellaAutoLayer::comboBoxChanged (juce::ComboBox* box)
{
    if (box == nullptr)
        return;

    const int chosen = box->getSelectedId() - 1;

    if (chosen == settings.brushStyle || chosen < 0 || chosen > highestBlendStyle)
        return;

    settings.brushStyle = chosen;
    addUndoPoint();
    renderWholeRegionNow();
}

void CorvellaAutoLayer::timerCallback (int timerId)
{
    stopTimer (timerId);

    if (timerId == sliderFadeTimer)
        fadeBrushSliders (true);
}

void CorvellaAutoLayer::brushReleased (SxTool*, const std::vector<juce::Point<float>>&)
{
    addUndoPoint();
}

bool CorvellaAutoLayer::keyPressed (const juce::KeyPress& key)
{
    return brushAddon->keyPressed (key, false);
}

//==============================================================================
void CorvellaAutoLayer::saveToPropertySet (SxPropertySet& set, const LayerSaveOptions* options)
{
    Layer::saveToPropertySet (set, options);

    setFloatProperty (set, "layerOpacity", opacity);
    saveSettings (autoPaintSettingKeys(), settings, set);

    auto* working = layerCallback != nullptr ? layerCallback->getWorkingImage() : nullptr;
    setFloatProperty (set, "docSize.x", working != nullptr ? (float) working->width : 0.0f);
    setFloatProperty (set, "docSize.y", working != nullptr ? (float) working->height : 0.0f);

    const auto& strokes = brushAddon->strokes;
    if (strokes.isEmpty())
        return;

    setIntProperty (set, "strokeCount", strokes.size());
    for (int i = 0; i < strokes.size(); ++i)
        strokes.getReference (i).save (set, "stroke" + juce::String (i));
}

void CorvellaAutoLayer::joinedStack()
{
    if (! startsOnEraseTool)
        return;
    startsOnEraseTool = false;
    auto& brush = brushAddon->maskBrush();
    brush.paintToolWasActive = false;
    brush.eraseToolWasActive = true;
}

void CorvellaAutoLayer::loadFromPropertySet (SxPropertySet& set, const LayerSaveOptions* options)
{
    using namespace storedvalues;

    // The stored brush (its add-on read it) stands in for the erase tool a new layer starts with.
    startsOnEraseTool = false;
    opacity = clampedFloat (set, "layerOpacity", 0.0f, 0.0f, 1.0f);
    loadSettings (autoPaintSettingKeys(), settings, set);
    const float storedWidth = finiteOr (set.getDoubleValue ("docSize.x", 0.0), 0.0f);
    const float storedHeight = finiteOr (set.getDoubleValue ("docSize.y", 0.0), 0.0f);
    const int count = set.getIntValue ("strokeCount", 0);

    auto* working = layerCallback != nullptr ? layerCallback->getWorkingImage() : nullptr;
    // A stored size below one pixel (0 when none was known) keeps the strokes as
    // they are: dividing by it would blow every stroke up to the largest brush.
    const bool rescale = working != nullptr && working->hasPixels() && storedWidth >= 1.0f && storedHeight >= 1.0f
                         && ((float) working->width != storedWidth || (float) working->height != storedHeight);

    auto& strokes = brushAddon->strokes;
    strokes.clearQuick();

    // The count never reaches past the strokes the set holds.
    for (int i = 0; i < count; ++i)
    {
        const auto key = "stroke" + juce::String (i);
        if (! set.containsKey (key))
            break;

        SxStroke stroke;
        stroke.load (set, key);

        if (rescale)
            stroke.rescale ({ (float) working->width, (float) working->height }, { storedWidth, storedHeight });

        strokes.add (stroke);
    }

    Layer::loadFromPropertySet (set, options);
    opacity = clampedFloat (set, "layerOpacity", 1.0f, 0.0f, 1.0f);
    updateControls();
}

//==============================================================================
void CorvellaAutoLayer::setSourceImage (SxImageRgbaBytes* newImage, bool flag)
{
    Layer::setSourceImage (newImage, flag);
    invalidateImages();
}

void CorvellaAutoLayer::invalidateImages()
{
    Layer::invalidateImages();
    effectMask.reset();
    combinedMask.reset();
}

void CorvellaAutoLayer::documentResized (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage)
{
    Layer::documentResized (oldImage, newImage);
    renderingAtOtherSize = oldImage != nullptr && newImage != nullptr
                           && (oldImage->width != newImage->width || oldImage->height != newImage->height);
}

void CorvellaAutoLayer::revertDocumentResize (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage)
{
    Layer::revertDocumentResize (oldImage, newImage);
    renderingAtOtherSize = false;
}

void CorvellaAutoLayer::render (RenderContext& context)
{
    imagesReleased = false;
    Layer::render (context);
    prepareCacheImage (context);
    cacheImagePrepared();

    auto* previous = context.previous;
    auto* base = context.base != nullptr ? context.base : previous;

    if (cacheImage == nullptr || previous == nullptr || base == nullptr || ! base->hasPixels())
        return;

    auto& effect = *cacheImage;
    const float s = context.scale;

    // The blur writes every pixel when the sizes match; otherwise the effect stays empty.
    if (base->width != effect.width || base->height != effect.height)
        effect.clear();

    // Both masks live at the base photograph's size, the size they are made at.
    const bool masksFit = effectMask != nullptr && combinedMask != nullptr && effectMask->width == base->width
                          && effectMask->height == base->height;

    if (! masksFit)
    {
        effectMask = makeSxRef<SxImageAlphaByte> (base->width, base->height);
        combinedMask = makeSxRef<SxImageAlphaByte> (base->width, base->height); // new: all 0
    }

    if (effectMask->hasPixels())
    {
        std::memset (effectMask->pixels, brushAddon->maskMode ? 255 : 0, (size_t) effectMask->width * (size_t) effectMask->height);
        // Every recorded stroke goes in whole below.
        brushAddon->forgetUnstampedTails();

        if (context.finalRender)
        {
            // An output render works from its own copy of the strokes.
            const auto strokes = brushAddon->strokes;
            drawStrokes (*effectMask, strokes);
        }
        else
        {
            const auto& strokes = brushAddon->strokes;
            const bool drawnBefore = drawnStrokesMask != nullptr && drawnStrokesMask->width == effectMask->width
                                     && drawnStrokesMask->height == effectMask->height
                                     && drawnMaskMode == brushAddon->maskMode && sameStrokes (drawnStrokes, strokes);
            if (drawnBefore)
            {
                std::memcpy (effectMask->pixels, drawnStrokesMask->pixels, (size_t) effectMask->width * (size_t) effectMask->height);
            }
            else
            {
                brushAddon->renderStrokes (*effectMask, 0);
                drawnStrokesMask = makeSxRef<SxImageAlphaByte> (*effectMask);
                drawnStrokes = strokes;
                drawnMaskMode = brushAddon->maskMode;
                if (! drawnStrokesMask->hasPixels())
                    drawnStrokesMask.reset();
            }
        }
    }

    const bool opaque = isOpaque (*base) && isOpaque (*previous);
    if (opaque)
    {
        blurRgba (*base, effect, renderSettings.softness * blurAtFullSoftness * s);
    }
    else
    {
        SxImageRgbaBytes scratch (base->width, base->height);
        blurRgbaWeighted (*base, effect, renderSettings.softness * blurAtFullSoftness * s, scratch);
    }
    mixWith (effect, *base, photographShare);
    shiftHueInto (effect, effect, renderSettings.hueShift);
    adjustHueRanges (effect, effect, renderSettings.saturation);

    if (opaque)
    {
        // The effect keeps to the picture below; made from the photograph, it already
        // carries the photograph's coverage, which a multiply would take twice.
        forRowBands (SxRectF::wholeImage (effect.width, effect.height),
                     [&] (const SxRectF& band) { limitAlphaTo (effect, *previous, &band); });
    }
    else
    {
        // The effect's alpha is the strength its blend colours the picture with: the
        // masks and the opacity say how strong, never the picture's coverage, or a
        // soft edge would keep the grey below. The blends keep the picture's alpha.
        makeOpaque (effect);
    }
}

SxImageRgbaBytes* CorvellaAutoLayer::getUnchangedResult (int width, int height)
{
    // A drag on this layer's mask has points to stamp: renderCached must run.
    if (needsRenderFlag || image == nullptr || image->width != width || image->height != height || cacheImage == nullptr
        || effectMask == nullptr || combinedMask == nullptr || brushAddon->hasPointsToStamp())
        return nullptr;
    return image.get();
}

SxImageRgbaBytes* CorvellaAutoLayer::renderCached (RenderContext& context)
{
    auto* previous = context.previous;

    if (previous == nullptr || ! previous->hasPixels())
        return nullptr;

    if (needsRenderFlag || imagesReleased || image == nullptr || image->width != previous->width
        || image->height != previous->height)
        render (context);

    needsRenderFlag = false;

    if (image == nullptr || ! image->hasPixels() || cacheImage == nullptr || effectMask == nullptr || combinedMask == nullptr)
        return image.get();

    auto region = context.box;
    region.clipTo (SxRectF::wholeImage (image->width, image->height));

    // The live stroke's new points go into the effect mask first; every later
    // step works pixel by pixel inside the region.
    brushAddon->renderStrokes (*effectMask, 1);

    const auto* ellipseMask = ellipseAddon->getNumEllipses() > 0 ? ellipseAddon->getMask() : nullptr;
    const float strength = renderOpacity * blendStrength;

    forRowBands (region, [&] (const SxRectF& band)
    {
        copyRect (*image, *previous, band, { band.left, band.top });

        if (ellipseMask != nullptr)
            combinedMask->copyRegion (*ellipseMask, band, { band.left, band.top });
        else
            fillRect (*combinedMask, band, (juce::uint8) 255);

        multiplyBy (*combinedMask, *effectMask, &band);
        blendStrokes (*image, *cacheImage, renderSettings.brushStyle, strength, &band);
        // Where the masks are low the picture below comes back as it was: an over of it
        // onto itself would raise the alpha of every pixel it does not fully cover.
        mixThroughInverseMask (*image, *previous, *combinedMask, &band);
    });

    // A full-size render at another size than the working image's is followed
    // by renders that make every image anew at their own size: the effect image
    // and the masks go back now, while the layers above still make images of
    // this size. (At the working size they are kept: the next render reuses them.)
    if (context.finalRender && renderingAtOtherSize)
    {
        cacheImage.reset();
        effectMask.reset();
        combinedMask.reset();
        ellipseAddon->releaseMask();
        imagesReleased = true;
    }

    return image.get();
}
