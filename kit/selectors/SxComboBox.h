#pragma once

#include "kit/SxCallbacks.h"
#include "kit/looks/SxComboBoxLookAndFeel.h"
#include "kit/selectors/SxComboBoxPopup.h"

/** The framework combo box in the kit's look and colours.

    JUCE 7's setSelectedId is not virtual, so the kit's selection is this
    class's own setSelectedId, and the pop-up menu's choice is routed through it
    (showPopup is overridden). Call it on the SxComboBox type, not through a
    juce::ComboBox pointer. A selection shows the item's text in the typeface the
    text names (at height 17), which the look-and-feel keeps across layouts.

    The box owns its look-and-feel (released from itself and the pop-up before
    it goes). With a popupMaxHeight above 0 the pop-up is the kit's list
    (SxComboBoxPopup), whose item area is at most that high and scrolls, since
    JUCE 7's menu offers no maximum height; -1 keeps the framework's menu and
    its limit (the monitor's usable height less 24).
*/
class SxComboBox : public juce::ComboBox,
                   public SxUpdateComponent
{
public:
    SxComboBox (const juce::String& name, int popupMaxHeight, bool flag);
    ~SxComboBox() override;

    /** Selects itemId (its text, or empty for an unknown id) and notifies, unless
        both the id and the shown text are already those. */
    void setSelectedId (int itemId, juce::NotificationType notification = juce::sendNotificationAsync);

    void showPopup() override;

    /** A choice of the user: selects itemId, then tells comboBoxCallback. */
    void chooseItem (int itemId);

    void update() override {}

    bool hasItemFont() const noexcept { return itemFontSet; }
    juce::Font getItemFont() const { return itemFont; }

    const int popupMaxHeight;
    const bool flag;

    /** Told after each choice of the user; not owned. */
    SxComboBoxCallback* comboBoxCallback = nullptr;

    static constexpr float itemFontHeight = 17.0f;

    /** The kit's pop-up list while it is open (boxes with a maximum height only). */
    SxComboBoxPopup* getPopupList() const noexcept { return popupList.get(); }

private:
    juce::Label* findTextLabel() const;

    void showPopupList();

    SxComboBoxLookAndFeel lookAndFeel;
    std::unique_ptr<SxComboBoxPopup> popupList; // after the look it draws with, so it goes first
    juce::Font itemFont;
    bool itemFontSet = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxComboBox)
};
