#pragma once

#include "imaging/SxPointList.h"
#include "imaging/SxStroke.h"
#include "kit/SxCallbacks.h"
#include "kit/pickers/SxColorPicker.h"
#include "kit/tabs/SxToolInterfaces.h"
#include "layers/stack/AddonCallback.h"
#include "layers/stack/BrushSettings.h"
#include "layers/strokes/StrokeRecorder.h"
#include "layers/tools/SxToolCallbacks.h"

#include <array>
#include <memory>
#include <vector>

class SxImageAlphaByte;
class SxImageButton;
class BrushColourPicker;
class SxLayoutComponent;
class SxTabController;
class SxThreeImageButton;
class SxTool;

/** How a brush add-on reports to the layer that owns it: every recorded point
    (brushMoved), each finished stroke (brushReleased, after it was appended),
    and colour picks of the colour-selection eye dropper. */
class CorvellaBrushPointListAddonCallback : public SxBrushLineToolCallback
{
public:
    virtual void colourPicked (SxTool* tool, juce::Point<float> imagePoint, bool append) = 0;
    /** Hands a changed control to the owner's control handling; the add-on never calls it. */
    virtual void controlChanged (juce::Component* component) = 0;

protected:
    ~CorvellaBrushPointListAddonCallback() = default;
};

/** The brush panel and stroke recorder of a paint layer: a paint brush, an
    erase brush and a colour-selection eye dropper; a three-page panel of size,
    opacity, colour and colour-variance controls; and every brush drag recorded
    as a stroke, which the layer replays when it renders. While a drag runs it
    asks the shell to render only the box the brush touched. The strokes are
    kept by a StrokeRecorder in colour mode; each drag is a StrokeSession made
    on its first point from a copy of the brush.

    The brush size, opacity, hardness, colour variance and selected tool are
    the stack's brush settings, shared by every paint and colourise layer of
    the document, so a new layer starts with the brush last used.

    Its three tools belong to the owner layer (made by createTools and handed
    to Layer::adoptTool, deleted there by removeControls); the panel's widgets belong to the container they are
    added to, except the reset button on the tool strip, which the add-on owns.
    Message thread only. */
class CorvellaBrushPointListAddon : public SxBrushLineToolCallback,
                                    public AddonCallback,
                                    public SxColorPickerCallback,
                                    public SxToolCallback,
                                    public juce::Button::Listener,
                                    public juce::Slider::Listener,
                                    public SxEyeDropperToolCallback
{
public:
    CorvellaBrushPointListAddon (Layer* owner, int maskMode);
    ~CorvellaBrushPointListAddon() override;

    //==============================================================================
    // The brush tools' callbacks.
    SxImageAlphaByte* getTargetMask() override { return nullptr; }
    float getDabSpacing (float dabWidth) override { return dabWidth / 5.0f; }
    void brushMoved (SxTool* tool, juce::Point<float> point, juce::Point<float> previous, SxBrush* brush, int mode) override;
    void brushReleased (SxTool* tool, const std::vector<juce::Point<float>>& points) override;
    bool wantsToolRender() override { return false; }

    //==============================================================================
    /** A copy of the points recorded since they were last taken; the list is emptied. */
    virtual SxPointList takeNewPoints();
    /** Flips the mask mode; paint strokes become erase strokes and erase strokes paint. */
    virtual void invertMask();
    virtual bool isPaintToolSelected() const;
    virtual bool isEraseToolSelected() const;
    /** Stamps recorded strokes into the mask. which: 0 all; 3 all and the stroke being
        drawn; 2 the stroke being drawn; 1 the points of the drag not yet rendered. */
    virtual void renderStrokes (SxImageAlphaByte& mask, int which);
    /** The style of paint-tool strokes: 0 a colour. */
    virtual int getPaintStrokeStyle() const { return 0; }
    /** B or O, E, I choose a tool; [ and ] step the brush size (true when consumed). */
    virtual bool keyPressed (const juce::KeyPress& key, bool flag);
    /** Activates the brush's selected tool (-1: none). */
    virtual void selectLastTool (bool flag);
    virtual void refreshActiveTool();
    virtual void createBrushPanel (SxLayoutComponent* container);

    //==============================================================================
    void updateControls() override;
    bool controlChanged (juce::Component* control) override;
    void createTools() override;
    void createControls (Layer* layer) override;
    void loadFromPropertySet (SxPropertySet& set, const LayerSaveOptions* options) override;
    void saveToPropertySet (SxPropertySet& set, const LayerSaveOptions* options) override;
    void sourceImageChanged (SxImageRgbaBytes* image, bool flag) override;
    void removeControls() override;
    void documentResized (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage) override;
    void revertDocumentResize (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage) override;

    void colourChosen (SxColorPicker* picker, juce::uint32 colour) override;
    void toolControlChanged (juce::Component* control) override { controlChanged (control); }
    void toolActivated (SxToolBarItem* tool, bool active) override;
    void buttonClicked (juce::Button* button) override { controlChanged (button); }
    void sliderValueChanged (juce::Slider* slider) override { controlChanged (slider); }
    void colourPicked (SxTool* tool, juce::Point<float> imagePoint, bool append) override;
    /** The working image's pixel at the point, clamped to the last column and row. */
    juce::uint32 getColourAt (SxTool* tool, juce::Point<float>& imagePoint) override;

    //==============================================================================
    SxTool* getPaintTool() const noexcept { return paintTool; }
    SxTool* getEraseTool() const noexcept { return eraseTool; }
    SxTool* getEyeDropper() const noexcept { return eyeDropper; }
    SxTabController* getTabController() const noexcept;
    SxThreeImageButton* getClearSelectionButton() const noexcept;
    /** The tool strip's button that deletes every stroke; null while the panel is not built. */
    SxImageButton* getResetButton() const noexcept { return resetButton.get(); }
    /** The selection page's colour variance slider as it reports (the inner slider); null while the panel is not built. */
    juce::Slider* getColourVarianceSlider() const noexcept { return colourVarianceSlider.getComponent(); }
    /** Whether the control is a size or opacity slider of the paint or erase page, as they report (the inner sliders). */
    bool isBrushSlider (const juce::Component* control) const noexcept;
    BrushColourPicker* getColourPicker() const noexcept;
    bool isStrokeActive() const noexcept { return recorder.isRecording(); }

    /** The box a dab at the point touches: half-size trunc (size / 2 + 1), clipped to the working image. */
    SxRectF touchedBox (juce::Point<float> point) const;

    //==============================================================================
    /** The paint brush this add-on's tools, panel and strokes use: its stack's
        (the document's), or the add-on's own while its layer is in no stack. */
    BrushSettings::Paint& paintBrush() const noexcept;
    /** All the brushes of the stack (or the add-on's own), of which paintBrush is one. */
    BrushSettings& brushSettings() const noexcept;
    /** Whether the erase tool is the one selected in the brush given (a render passes its copy). */
    bool isEraseToolSelected (const BrushSettings::Paint& brush) const noexcept;

    static constexpr float minimumBrushSize = 5.0f, maximumBrushSize = 250.0f;

    /** The recorded strokes, the mask mode and the drag being recorded. */
    StrokeRecorder<StrokeTarget::colour> recorder;
    bool& maskMode = recorder.maskMode;
    juce::uint32 brushColour = 0;
    juce::String paletteCaption;
    /** The recorded strokes, in drawing order; the owner layer saves and loads them. */
    std::vector<SxCorvellaStroke>& strokes = recorder.strokes;
    /** The stroke being drawn (its path empty between drags). */
    const SxCorvellaStroke& currentStroke = recorder.liveStroke();
    CorvellaBrushPointListAddonCallback* ownerCallback = nullptr;
    bool controlsReady = false;

protected:
    /** Makes the three tools with the paint tool's images and tooltip given. */
    void createToolsWith (const juce::String& paintImage, const juce::String& paintTooltip);
    /** The working image (the layer's own image while there is none); null without either. */
    SxImageRgbaBytes* getWorkingImage() const;

private:
    /** The colour picker reports through SxControlChangedCallback, whose controlChanged
        returns nothing while the add-on's answers: this passes the report on. */
    struct PickerReports final : SxControlChangedCallback
    {
        explicit PickerReports (CorvellaBrushPointListAddon& a) : addon (a) {}
        void controlChanged (juce::Component* control) override { addon.controlChanged (control); }
        CorvellaBrushPointListAddon& addon;
    };

    int styleForTool (SxTool* tool, int current) const;
    void activateTool (SxTool* tool, bool flag);
    void applyBrushToTools();
    void stepBrushSize (bool larger);
    void writeColourSettings();
    void forgetColourHistory();

    // Owned by the owner layer (adoptTool), deleted there when the controls go.
    SxTool* paintTool = nullptr;
    SxTool* eraseTool = nullptr;
    SxTool* eyeDropper = nullptr;
    std::unique_ptr<SxImageButton> resetButton;
    juce::Component::SafePointer<SxThreeImageButton> clearSelectionButton;
    juce::Component::SafePointer<juce::Slider> colourVarianceSlider;
    /** Size and opacity of the paint page, then of the erase page. */
    std::array<juce::Component::SafePointer<juce::Slider>, 4> brushSliders;
    juce::Component::SafePointer<juce::Component> colourPicker;
    juce::Component::SafePointer<SxLayoutComponent> panelContainer;
    juce::Component::SafePointer<SxTabController> tabController;
    PickerReports pickerReports { *this };
    mutable BrushSettings unattached;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvellaBrushPointListAddon)
};
