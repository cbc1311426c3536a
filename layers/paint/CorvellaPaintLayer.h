#pragma once

#include "imaging/SxBrush.h"
#include "layers/paint/CorvellaBrushPointListAddon.h"
#include "layers/paint/StrokeReplay.h"
#include "layers/stack/Layer.h"
#include "layers/stack/LayerSettingKey.h"

#include <mutex>
#include <span>
#include <vector>

struct LayerBlendChoice;
class SxImageButton;
class SxLabel;

/** What a paint (or colourise) layer stores of its own and renders from (its
    strokes and opacity are stored beside it). */
struct PaintLayerSettings
{
    /** The blend mode: the row's blend list identifier minus 1 (see PaintBlend.h). */
    int brushStyle = 1;

    bool operator== (const PaintLayerSettings&) const = default;
};

/** The stored keys, in the order they are written; the blend mode is kept as
    stored (an index the blend does not know blends nothing). */
std::span<const LayerSettingKey<PaintLayerSettings>> paintLayerSettingKeys();

/** The layer on which the user paints colour with brushes. Its add-on records
    every brush drag as a stroke; the layer replays the strokes into its stroke
    image (cacheImage) and blends that over the picture below with one of six
    blend modes (brushStyle) at the layer's opacity. While a drag runs, the
    stroke is drawn into the layer's live images so that only the touched box is
    composited again. Colours picked with the eye dropper make a selection mask
    that limits where strokes paint.

    The live images, the live brush and the selection's Lab image belong to this
    layer alone, never to another layer, stack or thread: a style thumbnail
    stack or a second document cannot reach them. The selection mask the user
    paints through and the one a replay rebuilds for each stored stroke are
    separate images, so a replay never replaces the live selection.

    Threads: render and renderCached run on the rendering thread, everything
    else on the message thread. The live images are touched only by interactive
    renders, which the stack gate and the shell's modal "Rendering..." overlay
    keep from running while the message thread edits the layer; the selection
    mask is swapped under a lock, and the render thread never touches a
    component (the overlay picture and the document's widgets are made on the
    message thread). */
class CorvellaPaintLayer : public Layer,
                           public CorvellaBrushPointListAddonCallback,
                           public SxEyeDropperToolCallback
{
public:
    CorvellaPaintLayer();
    ~CorvellaPaintLayer() override;

    //==============================================================================
    void imageListItemChosen (GenericImageList*, int) override {}
    std::unique_ptr<Layer> createInstance() const override;
    LayerItem* createLayerItem() override;
    void removeControls() override;
    void reset() override;
    void randomize() override { updateControls(); }
    juce::String getTypeName() const override { return "Paint"; }
    juce::String getClassName() const override { return "CorvellaPaintLayer"; }
    juce::Component* createAddonControls() override;
    bool usesTabHeader() const override { return true; }
    void createControls() override;
    int getTabCount() const override { return 0; }
    void updateControls() override;
    void saveToPropertySet (SxPropertySet& set, const LayerSaveOptions* options) override;
    void loadFromPropertySet (SxPropertySet& set, const LayerSaveOptions* options) override;
    void setSourceImage (SxImageRgbaBytes* image, bool flag) override;
    void render (RenderContext& context) override;
    SxImageRgbaBytes* renderCached (RenderContext& context) override;
    SxImageRgbaBytes* getUnchangedResult (int width, int height) override;
    void paintOverlay (juce::Graphics& g, CanvasView& view, juce::Rectangle<float> imageInView,
                       juce::Rectangle<int> viewArea) override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** No behaviour in the paint layer. */
    virtual juce::String getTabName() const { return {}; }
    /** Replays the strokes into target for the photograph (Part of every full render). */
    virtual void replayStrokes (SxImageRgbaBytes& target, const std::vector<SxCorvellaStroke>& strokes,
                                const SxImageRgbaBytes* photograph);

    //==============================================================================
    // The add-on's and the eye dropper's reports.
    void controlChanged (juce::Component* control) override;
    /** The row's opacity: the whole image renders at once and is recorded. */
    void listOpacityChanged (juce::Component& slider) override;
    /** The row's blend list: a new choice is stored, rendered at once and recorded; the same one records and renders. */
    void listBlendStyleChosen (int id, juce::Component& list) override;
    void brushMoved (SxTool* tool, juce::Point<float> point, juce::Point<float> previous, SxBrush* brush, int mode) override;
    void brushReleased (SxTool* tool, const std::vector<juce::Point<float>>& points) override;
    bool wantsToolRender() override { return true; }
    void colourPicked (SxTool* tool, juce::Point<float> imagePoint, bool append) override;
    void paintPreview (SxTool* tool, juce::Graphics& g, CanvasView* view, const SxRectF& imageInView) override;
    juce::uint32 getColourAt (SxTool* tool, juce::Point<float>& imagePoint) override;

    //==============================================================================
    void clearColourSelection();
    void updateColourSelection();

    CorvellaBrushPointListAddon* getAddon() const noexcept { return addon; }
    /** The selection mask the brush paints through now (null: paint everywhere). */
    SxRef<SxImageAlphaByte> getSelectionMask() const;
    SxImageRgbaBytes* getSelectionOverlay() const noexcept { return selectionOverlay.get(); }
    SxImageButton* getClearSelectionButton() const noexcept { return clearSelectionButton.get(); }
    SxLabel* getClearSelectionLabel() const noexcept { return clearSelectionLabel.get(); }
    bool hasLiveImages() const noexcept { return liveStrokeImage != nullptr; }

    /** The working image: the shell's, else the layer's own; null without either. */
    SxImageRgbaBytes* getWorkingImage() const;

    //==============================================================================
    /** Written by the row's blend list on the message thread. */
    PaintLayerSettings settings;
    /** The copy of settings the render reads (takeRenderSettings). */
    PaintLayerSettings renderSettings;
    std::vector<juce::uint32> selectionColours;
    juce::Image selectionOverlayImage;
    bool strokesDirty = false;

protected:
    void copySettingsForRender() override { renderSettings = settings; }
    bool settingsDifferFromCopy() const override { return ! (settings == renderSettings); }

    /** Takes the place of the brush add-on (the colourise layer's own kind). */
    void replaceAddon (std::unique_ptr<CorvellaBrushPointListAddon> newAddon);
    /** The blend list of the row: identifier = brushStyle + 1. */
    virtual void addBlendItems (std::vector<LayerBlendChoice>& row);
    void resetPaintLayer();

    CorvellaBrushPointListAddon* addon = nullptr; // owned by the base layer (adoptAddon)

private:
    void setSelectionMask (SxRef<SxImageAlphaByte> mask);
    void showSelectionWidgets (bool shown);
    void prepareLiveImages (const SxImageRgbaBytes& working);
    void renderWholeNow();

    mutable std::mutex selectionLock;
    SxRef<SxImageAlphaByte> selectionMask;
    SxRef<SxImageRgbaBytes> selectionOverlay;
    ColourSelectionBuilder selection;

    /** Set while renderCached has render run: the box it then copies from below is
        written over whatever render leaves in the image. */
    bool boxFollows = false;

    SxRef<SxImageRgbaBytes> liveStrokeImage, liveCompositeImage;
    std::unique_ptr<SxBrush> liveBrush;

    std::unique_ptr<SxImageButton> clearSelectionButton;
    std::unique_ptr<SxLabel> clearSelectionLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvellaPaintLayer)
};
