#pragma once

#include "imaging/SxStroke.h"
#include "layers/stack/AddonCallback.h"
#include "layers/stack/BrushSettings.h"
#include "layers/strokes/StrokeRecorder.h"
#include "layers/tools/SxToolCallbacks.h"

#include <memory>

class SxImageAlphaByte;

/** Records the brush strokes that shape an effect mask: the paint tool
    ("brushOnTool") takes the effect away where it passes, the erase tool
    ("brushOffTool") brings it back. The strokes are kept as plain SxStroke
    records with a mask mode (whether the mask starts full or empty) and are
    drawn into an alpha mask on request. A StrokeRecorder in mask mode keeps
    them; each drag is a StrokeSession made on its first point from a copy of
    the brush.

    Its two tools belong to the owner layer (Layer::adoptTool): the add-on
    lists them with its layer while its controls exist and takes them out of
    the list and the shell before the layer deletes them.
    Message thread only, except renderStrokes, which the layer's render calls
    (the stack's gate keeps brush events away from a running render thread).
*/
class BrushPointListAddon : public SxBrushLineToolCallback,
                            public AddonCallback
{
public:
    BrushPointListAddon (Layer* owner, int maskMode);
    ~BrushPointListAddon() override;

    //==============================================================================
    // The line tools report here.

    SxImageAlphaByte* getTargetMask() override { return nullptr; }
    juce::Point<float> mapPoint (juce::Point<float> p) override { return p; }
    float getDabSpacing (float dabWidth) override { return dabWidth / 5.0f; }
    void strokeFinished (SxTool*) override {}
    void brushMoved (SxTool* tool, juce::Point<float> point, juce::Point<float> previous, SxBrush* brush, int mode) override;
    void brushReleased (SxTool* tool, const std::vector<juce::Point<float>>& points) override;
    /** The add-on renders the touched box itself (brushMoved). */
    bool wantsToolRender() override { return false; }

    //==============================================================================
    /** The points added since the last call (the list is emptied). */
    virtual SxPointList takeNewPoints();

    /** Flips the mask mode and turns every paint stroke into an erase stroke and back,
        so the rendered mask becomes its complement. */
    virtual void invertMask();

    /** Draws strokes into the mask: which 0 all recorded strokes; 3 all, then the stroke
        being drawn; 2 the stroke being drawn (taking the new points); 1 only the points
        added since the last call (taking them); any other value nothing. 1 and 2 also
        draw the points a released drag had left undrawn; 0 and 3 include them anyway. */
    virtual void renderStrokes (SxImageAlphaByte& mask, int which);

    /** The base panel's keys: "[" and "]" step the size by a tenth of the size slider's maximum. */
    virtual bool keyPressed (const juce::KeyPress& key, bool flag);

    //==============================================================================
    bool controlChanged (juce::Component* control) override;
    void createControls (Layer* layer) override;
    void loadFromPropertySet (SxPropertySet&, const LayerSaveOptions*) override {}
    void saveToPropertySet (SxPropertySet&, const LayerSaveOptions*) override {}
    void sourceImageChanged (SxImageRgbaBytes* image, bool flag) override;
    void removeControls() override;
    void documentResized (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage) override;
    void revertDocumentResize (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage) override;

    //==============================================================================
    SxTool* getPaintTool() const noexcept { return paintTool; }
    SxTool* getEraseTool() const noexcept { return eraseTool; }
    bool isStrokeActive() const noexcept { return recorder.isRecording(); }
    const SxStroke& getCurrentStroke() const noexcept { return recorder.liveStroke(); }
    const SxPointList& getNewPoints() const noexcept { return recorder.newPoints(); }
    /** Whether the next incremental draw (renderStrokes 1) has points to stamp:
        a drag under way, or the last points of one released before a render took them. */
    bool hasPointsToStamp() const noexcept { return isStrokeActive() || ! getNewPoints().isEmpty() || ! unstampedTails.isEmpty(); }
    /** The mask is being drawn anew from every recorded stroke: released drags'
        undrawn points are in it then, and are not stamped a second time. */
    void forgetUnstampedTails() noexcept { unstampedTails.clearQuick(); }

    /** Deletes every stroke (the mask mode stays). */
    void deleteAllStrokes();

    /** When set, recording a stroke asks the owner layer to render. */
    bool renderOnRelease = false;
    /** Hears every stroke event after the add-on; not owned. */
    SxBrushLineToolCallback* ownerLineCallback = nullptr;
    /** The recorded strokes, the mask mode and the drag being recorded. */
    StrokeRecorder<StrokeTarget::mask> recorder;
    /** Set: the owner fills the mask with 255 before drawing the strokes; clear: with 0. */
    bool& maskMode = recorder.maskMode;
    /** The recorded strokes, in drawing order; the owner layer saves and loads them. */
    juce::Array<SxStroke>& strokes = recorder.strokes;

    //==============================================================================
    /** The effect-mask brush (kept apart from the paint brush's): its stack's (the
        document's), or the add-on's own while its layer is in no stack. */
    BrushSettings::EffectMask& maskBrush() const noexcept;
    /** All the brushes of the stack (or the add-on's own), of which maskBrush is one. */
    BrushSettings& brushSettings() const noexcept;
    /** The size keys changed the brush: a drag under way takes the new size for its later dabs. */
    void brushResized();

    /** Whether control is one of the base panel's Fill or Clear buttons. */
    bool isFillOrClearButton (const juce::Component* control) const;
    juce::Button* getFillButton (int tool) const { return fillButtons[tool].getComponent(); }
    juce::Button* getClearButton (int tool) const { return clearButtons[tool].getComponent(); }
    juce::Button* getInvertButton (int tool) const { return invertButtons[tool].getComponent(); }

    static constexpr float minimumBrushSize = 5.0f;
    static constexpr float maximumBrushSize = 250.0f;
    static constexpr float sizeKeyStep = 25.0f;
    static constexpr int eraseStyle = 1;

protected:
    /** Makes one line tool (images from the interface table); mode 0 paints, 1 erases. */
    SxTool* makeTool (const juce::String& name, int mode, float hardness,
                                               juce::Rectangle<int> bounds, const juce::String& tooltip);
    /** Takes the tool out of the owner's list and out of the shell, then has the owner delete it. */
    void dropTool (SxTool*& tool);
    /** Both tools take the brush size (and opacity) and refresh their cursors. */
    void applyBrushToTools (bool withOpacity);

    // Owned by the owner layer (adoptTool), deleted there when the controls go.
    SxTool* paintTool = nullptr;
    SxTool* eraseTool = nullptr;
    /** The base panel's two size sliders (children of the tools' panels). */
    juce::Component::SafePointer<juce::Slider> sizeSlider1, sizeSlider2;
    /** The Fill, Clear and Invert buttons of the base panel, one set per tool. */
    juce::Component::SafePointer<juce::Button> fillButtons[2], clearButtons[2], invertButtons[2];

    /** Reused for the one-stroke draws of a live stroke. */
    juce::Array<SxStroke> liveStroke;
    /** For each drag released since the last draw, the points it added after
        that draw took its new points: kept past the release (which empties the
        live record) for the next incremental draw, in drawing order. */
    juce::Array<SxStroke> unstampedTails;
    mutable BrushSettings unattached;

private:
    void buildBaseToolPanel (SxTool& tool, int index);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrushPointListAddon)
};
