#pragma once

#include "kit/SxComponent.h"
#include "kit/dialogs/SxNamingDialog.h"
#include "kit/selectors/SxPopoverComboBox.h"
#include "workspace/colours/ColorHistoryAddon.h"
#include "workspace/colours/SxColorPaletteList.h"

#include <memory>
#include <vector>

class SxColorButton;
class SxColourSelectorBase;
class SxLabelSliderPro;

/** A full colour picker panel: the kit's colour selector, red, green and blue
    sliders, and a grid of fourteen recent colours with add, remove and palette
    buttons. It edits one packed colour (alpha in the low byte, then red, green,
    blue) that its owner holds, and reports each change to the owner. */
class SxColorSelectorPro : public SxComponent,
                           public juce::ChangeListener,
                           public juce::Slider::Listener,
                           public juce::Button::Listener,
                           public ColorHistoryChangedCallback,
                           public SxPopoverComboBoxCallback,
                           public SxNamingDialogCallback,
                           public SxColorPaletteListCallback
{
public:
    SxColorSelectorPro (const juce::String& name, ColorHistoryAddon* history, SxControlChangedCallback* owner,
                        juce::uint32* boundColour, int selectorFlags, int edgeGap, int gapAroundColourSpace);
    ~SxColorSelectorPro() override;

    /** Replaces the history's colours with these packed colours, then shows them. */
    virtual void setColours (std::vector<juce::uint32> colours);

    /** The selector takes the bound colour (silently), the sliders and the grid follow. */
    void update() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    void popoverItemChosen (SxPopoverComboBox* box, int index) override;

    // For tests.
    SxColourSelectorBase* getSelector() const noexcept { return selector.get(); }
    SxColorButton* getColourButton (int index) const;
    SxLabelSliderPro* getChannelSlider (int channel) const;
    juce::Button* getRemoveButton() const noexcept { return removeButton; }
    juce::Button* getAddButton() const noexcept { return addButton; }
    juce::Button* getLoadButton() const noexcept { return loadButton; }
    SxPopoverComboBox* getPopover() const noexcept { return popover.get(); }
    bool wasPicked() const noexcept { return picked; }

private:
    void tellOwner();

    ColorHistoryAddon* history;
    std::unique_ptr<SxColourSelectorBase> selector;
    SxControlChangedCallback* owner;
    juce::uint32* boundColour;
    std::vector<SxColorButton*> colourButtons;
    std::vector<SxLabelSliderPro*> sliders;
    juce::Button* addButton = nullptr;
    juce::Button* removeButton = nullptr;
    juce::Button* loadButton = nullptr;
    // The sliders' bound copies of the colour's channels.
    float red = 0.0f, green = 0.0f, blue = 0.0f;
    bool picked = false;
    std::unique_ptr<SxPopoverComboBox> popover;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxColorSelectorPro)
};
