#pragma once

#include "kit/buttons/SxImageComponent.h"
#include "kit/sliders/SxLabelSliderPro.h"
#include "kit/tabs/SxToolInterfaces.h"
#include "layers/autopaint/BrushPointListAddon.h"

class SxLayoutComponent;

/** The effect-mask add-on with the panel the application shows: a "Brushes"
    caption, a tool strip (paint tool, erase tool, reset button) and the brush
    size and opacity sliders. It remembers which of its tools was last chosen
    and saves that with the brush values in its layer's settings.

    The panel's rows belong to the tab page they are added to; the reset button
    sits on the tool strip and belongs to this add-on, like the tools. */
class BrushPointListAddonEffectUI : public BrushPointListAddon,
                                    public juce::Slider::Listener,
                                    public juce::Button::Listener,
                                    public SxToolCallback
{
public:
    BrushPointListAddonEffectUI (Layer* owner, int maskMode);
    ~BrushPointListAddonEffectUI() override;

    /** "B" or "O" activates the paint tool, "E" the erase tool; "[" and "]" step the
        size by 25 within 5..250 and report true unless it already sat at the limit. */
    bool keyPressed (const juce::KeyPress& key, bool flag) override;

    /** Builds the brush rows into the tab page and activates the last chosen tool. */
    virtual void createEffectPanel (SxLayoutComponent& container);

    bool controlChanged (juce::Component* control) override;
    void createTools() override;
    void createControls (Layer* layer) override;
    void loadFromPropertySet (SxPropertySet& set, const LayerSaveOptions* options) override;
    void saveToPropertySet (SxPropertySet& set, const LayerSaveOptions* options) override;
    void removeControls() override;

    void sliderValueChanged (juce::Slider* slider) override { controlChanged (slider); }
    void buttonClicked (juce::Button* button) override { controlChanged (button); }
    void toolControlChanged (juce::Component*) override {}
    void toolActivated (SxToolBarItem* tool, bool active) override;

    int getLastTool() const noexcept { return lastTool; }
    bool isPanelReady() const noexcept { return panelReady; }
    SxBrushSizeSlider* getSizeSlider() const noexcept { return sizeSlider.getComponent(); }
    SxLabelSliderPro* getOpacitySlider() const noexcept { return opacitySlider.getComponent(); }
    SxImageButton* getResetButton() const noexcept { return resetButton.get(); }

private:
    /** Makes the tool the document's active tool unless it already is. */
    void activate (SxTool* tool, bool flag);

    int lastTool = 0; // 0 paint tool, 1 erase tool
    juce::Component::SafePointer<SxBrushSizeSlider> sizeSlider;
    juce::Component::SafePointer<SxLabelSliderPro> opacitySlider;
    std::unique_ptr<SxImageButton> resetButton;
    bool panelReady = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrushPointListAddonEffectUI)
};
