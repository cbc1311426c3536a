#pragma once

#include "kit/SxComponent.h"
#include "kit/dialogs/SxNamingDialog.h"
#include "kit/selectors/SxPopoverComboBox.h"
#include "workspace/colours/ColorHistoryAddon.h"
#include "workspace/colours/SxColorPaletteList.h"

#include <memory>
#include <vector>

class SxColorButton;

/** What a colour-history grid asks of its owner. */
class ColorHistoryComponentOwner
{
public:
    virtual void addCurrentColour() {}
    virtual void removeCurrentColour() {}
    /** A grid colour was clicked: the packed colour (alpha in the low byte). */
    virtual void historyColourChosen (juce::uint32 colour) {}

protected:
    ~ColorHistoryComponentOwner() = default;
};

/** The recent-colour grid alone: fourteen colours with add, remove and palette
    buttons. It listens to the history while it lives and shows each change. */
class ColorHistoryComponent : public SxComponent,
                              public juce::Button::Listener,
                              public SxPopoverComboBoxCallback,
                              public SxNamingDialogCallback,
                              public ColorHistoryChangedCallback,
                              public SxColorPaletteListCallback
{
public:
    ColorHistoryComponent (const juce::String& name, ColorHistoryAddon* history, ColorHistoryComponentOwner* owner);
    ~ColorHistoryComponent() override;

    /** Replaces the history's colours with these packed colours, then shows them. */
    virtual void setColours (std::vector<juce::uint32> colours);
    /** Opens the colour palette list with this panel as its callback. */
    virtual void showPaletteList();
    /** A palette name entered in the save dialog; this grid saves nothing. */
    virtual void savePaletteNamed (const juce::String& name);

    void update() override;
    void buttonClicked (juce::Button* button) override;
    void popoverItemChosen (SxPopoverComboBox* box, int index) override;
    void nameEntered (juce::String name, SxNamingDialog* dialog) override;
    void colourHistoryChanged (std::vector<juce::uint32> colours, bool edited) override;

    // For tests.
    SxColorButton* getColourButton (int index) const;
    juce::Button* getRemoveButton() const noexcept { return removeButton; }
    juce::Button* getAddButton() const noexcept { return addButton; }
    juce::Button* getLoadButton() const noexcept { return loadButton; }
    SxPopoverComboBox* getPopover() const noexcept { return popover.get(); }

private:
    ColorHistoryAddon* history;
    ColorHistoryComponentOwner* owner;
    std::vector<SxColorButton*> colourButtons;
    juce::Button* addButton = nullptr;
    juce::Button* removeButton = nullptr;
    juce::Button* loadButton = nullptr;
    std::unique_ptr<SxPopoverComboBox> popover;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorHistoryComponent)
};
