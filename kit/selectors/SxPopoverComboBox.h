#pragma once

#include "kit/dialogs/SxCallOutBox.h"
#include "kit/SxComponent.h"
#include "kit/layout/SxScroller.h"

class SxPopoverComboBox;
class SxKitImageButton;

/** Told how a popover ended: the index of the chosen item (in adding order),
    or a dismissal without a choice. */
class SxPopoverComboBoxCallback
{
public:
    virtual void popoverItemChosen (SxPopoverComboBox* box, int index) {}
    virtual void popoverDismissed (SxPopoverComboBox* box) {}

protected:
    ~SxPopoverComboBoxCallback() = default;
};

/** The kit's pop-up menu: text items (optionally with a picture each) shown as
    a scrolling column of buttons in a modal call-out next to an anchor.

    Ownership: the box owns its scroller (with the list and the item buttons)
    and the call-out it shows. Before it tells callback of a choice or a
    dismissal it has already ended the overlay and deleted the call-out, so an
    owner may delete the box inside either callback. A click on an item while
    no callback is set closes the call-out and reports nothing.
*/
class SxPopoverComboBox : public SxComponent,
                          public juce::Button::Listener,
                          public SxControlChangedCallback
{
public:
    SxPopoverComboBox (const juce::String& name, int popoverWidth, int maxPopoverHeight, bool verticalOnly);
    ~SxPopoverComboBox() override;

    SxPopoverComboBoxCallback* callback = nullptr;

    virtual void setItemHeight (int height);
    virtual void addItem (const juce::String& text);
    virtual void addItemWithImage (const juce::String& text, const juce::Image& image);
    /** Builds the list and shows it in a modal call-out pointing at anchor. */
    virtual void showPopover (juce::Component* anchor);
    /** Enables or disables every item whose text equals text exactly. */
    virtual void setItemEnabled (const juce::String& text, bool enabled);

    void buttonClicked (juce::Button* button) override;
    void controlChanged (juce::Component* control) override;

    int getItemHeight() const noexcept { return itemHeight; }
    int getNumItems() const noexcept { return (int) items.size(); }
    juce::Button* getItemButton (int index) const;
    /** The item whose button this is, or -1 for any other button. */
    int indexOfItemButton (const juce::Button* button) const;
    SxScroller* getScroller() const noexcept { return scroller.get(); }
    juce::Component* getList() const noexcept { return list; }
    SxCallOutBox* getCallOut() const noexcept { return callOut.get(); }

    const int popoverWidth, maxPopoverHeight;
    const bool verticalOnly;

    static constexpr int rowGap = 3;      // between rows, holding the separator line
    static constexpr int defaultItemHeight = 32;

private:
    struct Item { juce::String text; std::unique_ptr<SxKitImageButton> button; std::unique_ptr<juce::Label> label; };

    void addItemButton (const juce::String& text, const juce::Image& image, float normalOpacity);
    void endCallOut();

    // Declared before the scroller, so the list goes first and these outlive it.
    std::vector<Item> items;
    juce::OwnedArray<juce::Component> separators;
    std::unique_ptr<SxScroller> scroller;
    juce::Component* list = nullptr;      // owned by the scroller; holds the rows without owning them
    std::unique_ptr<SxCallOutBox> callOut;
    int itemHeight = defaultItemHeight;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxPopoverComboBox)
};
