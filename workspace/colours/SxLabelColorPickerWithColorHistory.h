#pragma once

#include "kit/animation/EaseComponentAnimator.h"
#include "kit/SxCallbacks.h"
#include "kit/pickers/SxColorPicker.h"
#include "kit/SxComponent.h"
#include "kit/dialogs/SxNamingDialog.h"
#include "layers/tools/BrushColourPicker.h"
#include "workspace/colours/ColorHistoryAddon.h"
#include "workspace/colours/SxColorPaletteList.h"

class SxImageComponent;
class SxLabel;

/** The colour block of the paint brush panel: a colour chip, 27 slots showing
    the colour history, add and remove buttons, and Load, Save and Reset for
    palettes. It edits one packed colour that its owner holds and tells its
    owner of every change.

    The colour chip has no selector delegate here, so nothing is passed on
    from the selector as a command message. */
class SxLabelColorPickerWithColorHistory : public SxComponent,
                                           public juce::Button::Listener,
                                           public SxColorPickerCallback,
                                           public ColorHistoryChangedCallback,
                                           public SxNamingDialogCallback,
                                           public SxColorPaletteListCallback,
                                           public BrushColourPicker
{
public:
    SxLabelColorPickerWithColorHistory (const juce::String& name, const juce::String& caption, ColorHistoryAddon& history,
                                        juce::uint32* colour, int unused, bool chipFlag);
    ~SxLabelColorPickerWithColorHistory() override;

    virtual void openPaletteList();
    /** Saves the history as a palette; a refused name or a failed write is shown
        to the user. True when saved. */
    virtual bool savePalette (const juce::String& name);

    void update() override;
    void buttonClicked (juce::Button*) override;
    void colourChosen (SxColorPicker* picker, juce::uint32 word) override;
    void colourHistoryChanged (std::vector<juce::uint32> colours, bool edited) override;
    void nameEntered (juce::String name, SxNamingDialog* dialog) override;
    void paletteChosen (juce::String name, std::vector<juce::uint32> colours) override;

    SxControlChangedCallback* owner = nullptr;

    static constexpr int slotCount = ColorHistoryAddon::capacity;

    // For tests and the panel's layout.
    juce::Button* getSlot (int index) const { return slots[(size_t) index]; }
    juce::Button* findButton (const juce::String& name) const;
    SxLabel* getPaletteLabel() const noexcept override { return paletteLabel; }
    SxComponent* getSlotContainer() const noexcept { return slotContainer; }
    SxImageComponent* getMarker() const noexcept { return marker; }
    SxColorPicker* getChip() const noexcept override { return chip; }
    SxComponent& getPickerComponent() noexcept override { return *this; }
    void unhookFrom (ColorHistoryAddon& otherHistory) override { otherHistory.clearCallback (this); }

private:
    void tellOwner();
    void hideMarker();
    void showMarkerAt (const juce::Button& slot);

    SxColorPicker* chip = nullptr;
    EaseComponentAnimator animator;
    ColorHistoryAddon& history;
    std::vector<juce::Button*> slots;
    juce::Button* removeButton = nullptr;
    juce::Button* addButton = nullptr;
    juce::Button* loadButton = nullptr;
    juce::Button* saveButton = nullptr;
    juce::Button* resetButton = nullptr;
    SxImageComponent* marker = nullptr;
    SxComponent* slotContainer = nullptr;
    SxLabel* paletteLabel = nullptr;
    juce::uint32* colour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelColorPickerWithColorHistory)
};
