#pragma once

#include "core/SxSmartPtr.h"
#include "layers/stack/AddonCallback.h"
#include "layers/stack/BrushSettings.h"
#include "layers/tools/SxToolCallbacks.h"

#include <memory>

class SxBrushTool;
class SxImageAlphaByte;

/** An effect-mask add-on that paints straight into an alpha mask it owns,
    without recording strokes: its paint tool ("brushOnTool") and erase tool
    ("brushOffTool") stamp dabs into the mask, and each new source image gives
    a new mask, empty or full by the mask mode.

    The owner layer owns the add-on's two tools (Layer::adoptTool). While its
    controls exist they are listed with that layer; removing the controls takes
    them out of the layer's list and out of the main component and the document
    view before the layer deletes them, so nothing keeps a deleted tool.
    Message thread only.
*/
class BrushAddon : public SxBrushToolCallback,
                   public AddonCallback
{
public:
    BrushAddon (Layer* owner, int maskMode);
    ~BrushAddon() override;

    //==============================================================================
    // The brush tools paint into the mask directly.
    SxImageAlphaByte* getTargetMask() override { return mask.get(); }
    juce::Point<float> mapPoint (juce::Point<float> p) override { return p; }
    float getDabSpacing (float dabWidth) override { return dabWidth * 0.125f; }

    //==============================================================================
    bool controlChanged (juce::Component* control) override;
    void createControls (Layer* layer) override;
    void loadFromPropertySet (SxPropertySet&, const LayerSaveOptions*) override {}
    void saveToPropertySet (SxPropertySet&, const LayerSaveOptions*) override {}
    void sourceImageChanged (SxImageRgbaBytes* image, bool flag) override;
    void removeControls() override;
    void documentResized (SxImageRgbaBytes*, SxImageRgbaBytes*) override {}
    void revertDocumentResize (SxImageRgbaBytes*, SxImageRgbaBytes*) override {}

    /** "[" and "]" step the size by a tenth of the size slider's maximum, within
        its range; false when the size already sits at that end (or another key). */
    bool keyPressed (const juce::KeyPress& key);

    //==============================================================================
    SxBrushTool* getPaintTool() const noexcept { return paintTool; }
    SxBrushTool* getEraseTool() const noexcept { return eraseTool; }
    SxImageAlphaByte* getMask() const noexcept { return mask.get(); }
    juce::Slider* getSizeSlider (int index) const;

    /** The size and last active tool, shared by every add-on of this kind in the
        owner's stack; an add-on outside any stack keeps its own. */
    BrushSettings::DirectMask& directBrush() const noexcept;

    /** Set: the mask starts full (255); clear: empty. */
    const bool maskMode;

    static constexpr float minimumBrushSize = 5.0f;
    static constexpr float maximumBrushSize = 250.0f;
    static constexpr float toolHardness = 0.2f;

private:
    SxBrushTool* makeTool (const juce::String& name, int mode, juce::Rectangle<int> bounds,
                                           const juce::String& tooltip);
    void buildToolPanel (SxBrushTool& tool, int index);
    void dropTool (SxBrushTool*& tool);
    void applySize();

    // Owned by the owner layer (adoptTool), deleted there when the controls go.
    SxBrushTool* paintTool = nullptr;
    SxBrushTool* eraseTool = nullptr;
    juce::Component::SafePointer<juce::Slider> sizeSlider1, sizeSlider2;
    SxRef<SxImageAlphaByte> mask;
    mutable BrushSettings unattached;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrushAddon)
};
