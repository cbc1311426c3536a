#pragma once

#include "imaging/SxStroke.h"
#include "kit/animation/EaseComponentAnimator.h"
#include "layers/stack/Layer.h"
#include "layers/stack/LayerSettingKey.h"
#include "layers/tools/SxToolCallbacks.h"

#include <span>

/** What an auto-paint layer stores of its own and renders from (its strokes,
    ellipses and opacity are stored beside them). */
struct AutoPaintSettings
{
    /** Blend mode of the effect image: 0 Color, 1 Tint, 2 Tone. */
    int brushStyle = 1;
    float saturation = 0.25f;
    float softness = 0.125f;
    float hueShift = 0.0f;

    bool operator== (const AutoPaintSettings&) const = default;
};

/** The stored keys, in the order they are written; each is kept to its range
    (a value that is not a number reads as 0). */
std::span<const LayerSettingKey<AutoPaintSettings>> autoPaintSettingKeys();

class BrushPointListAddonEffectUI;
class EllipseAddon;

/** "Auto Paint": colours the whole picture from the photograph's own colours.
    It blurs the photograph, strengthens its saturation, optionally turns its
    hue, and blends the result over the layers below (Color, Tint or Tone at
    three quarters of the layer's opacity). Where the colour applies is limited
    by a brush mask painted with the effect-mask add-on and, while any exist,
    by the detail ellipses.

    The recoloured photograph (cacheImage, the effect image) depends only on
    the base photograph, so it is rebuilt only when the layer is marked dirty;
    every stack render only recomposites it with the image below, and a change
    below costs no blur.

    Threads: render and renderCached run on the rendering thread and read the
    strokes, ellipses and masks that the panels change on the message thread.
    They rely on the stack's gate and on the shell's modal "Rendering..."
    overlay, which keep message-thread edits away from a running render;
    region renders during a brush drag run on the message thread itself. */
class CorvellaAutoLayer : public Layer,
                          public SxBrushLineToolCallback
{
public:
    CorvellaAutoLayer();
    ~CorvellaAutoLayer() override;

    std::unique_ptr<Layer> createInstance() const override;
    LayerItem* createLayerItem() override;
    void removeControls() override;
    void reset() override;
    void randomize() override;
    juce::String getTypeName() const override { return "Auto Paint"; }
    juce::String getClassName() const override { return "CorvellaAutoLayer"; }
    juce::Component* createAddonControls() override;
    void createControls() override;
    int getTabCount() const override { return 0; }
    void saveToPropertySet (SxPropertySet& set, const LayerSaveOptions* options) override;
    void loadFromPropertySet (SxPropertySet& set, const LayerSaveOptions* options) override;
    /** A new auto-paint layer starts on the effect-mask erase tool. */
    void joinedStack() override;
    void setSourceImage (SxImageRgbaBytes* image, bool flag) override;
    void invalidateImages() override;
    void render (RenderContext& context) override;
    SxImageRgbaBytes* renderCached (RenderContext& context) override;
    SxImageRgbaBytes* getUnchangedResult (int width, int height) override;
    void documentResized (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage) override;
    void revertDocumentResize (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage) override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** Runs right after the effect image is prepared; nothing here. */
    virtual void cacheImagePrepared() {}

    //==============================================================================
    void controlChanged (juce::Component* control) override;
    /** The row's opacity: the whole region renders at once and is recorded. */
    void listOpacityChanged (juce::Component& slider) override;
    /** The row's blend list: a new choice is stored, rendered at once and recorded; the same one records and renders. */
    void listBlendStyleChosen (int id, juce::Component& list) override;
    /** After the brush's Fill or Clear button: the ellipses go and the effect covers the whole picture. */
    void strokeMaskFilledOrCleared();
    /** The row's blend list: a new choice is stored, recorded and rendered at once. */
    void comboBoxChanged (juce::ComboBox* box) override;
    void timerCallback (int timerId) override;
    void brushReleased (SxTool* tool, const std::vector<juce::Point<float>>& points) override;

    //==============================================================================
    BrushPointListAddonEffectUI& getBrushAddon() const noexcept { return *brushAddon; }
    EllipseAddon& getEllipseAddon() const noexcept { return *ellipseAddon; }
    const SxImageAlphaByte* getEffectMask() const noexcept { return effectMask.get(); }
    const SxImageAlphaByte* getCombinedMask() const noexcept { return combinedMask.get(); }

    /** Written by the panel's widgets and the row's blend list on the message thread. */
    AutoPaintSettings settings;
    /** The copy of settings the render reads (takeRenderSettings). */
    AutoPaintSettings renderSettings;

    /** The effect is laid on at this fraction of the layer's opacity. */
    static constexpr float blendStrength = 0.75f;
    /** Share of the sharp photograph mixed back into the blurred one. */
    static constexpr float photographShare = 0.15f;
    /** Blur radius at softness 1, for a 1024-pixel image. */
    static constexpr float blurAtFullSoftness = 60.0f;
    static constexpr int sliderFadeTimer = 100;
    /** The brush sliders fade back in this long after a switch of tool, soon
        enough to read as part of the same change. */
    static constexpr int sliderFadeMs = 200;
    static constexpr int highestBlendStyle = 2;

private:
    void copySettingsForRender() override { renderSettings = settings; }
    bool settingsDifferFromCopy() const override { return ! (settings == renderSettings); }

    void fadeBrushSliders (bool in);
    /** The working image's whole region (or the layer's image's). */
    SxRectF wholeRegion() const;
    void renderWholeRegionNow();
    void requestRender();

    BrushPointListAddonEffectUI* brushAddon = nullptr; // owned by the base layer (adoptAddon)
    EllipseAddon* ellipseAddon = nullptr;              // owned by the base layer (adoptAddon)
    SxRef<SxImageAlphaByte> effectMask, combinedMask;
    /** The effect mask as the stored strokes last drew it, and what it was drawn from:
        a slider change draws the same strokes again, so their mask is copied instead. */
    SxRef<SxImageAlphaByte> drawnStrokesMask;
    juce::Array<SxStroke> drawnStrokes;
    bool drawnMaskMode = false;
    /** Between documentResized and its revert, when the two sizes differ: the
        images of a full-size render are of no use to the renders after it. */
    bool renderingAtOtherSize = false;
    /** Set when those were given back: the next render makes them anew. */
    bool imagesReleased = false;
    bool startsOnEraseTool = true;
    EaseComponentAnimator animator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvellaAutoLayer)
};
