#pragma once

#include "kit/SxCallbacks.h"

class SxCallOutBox;
class SxColorPicker;
class SxColorSelector;
class SxDialogPanelComponent;
class SxKitImageButton;

/** Told the colours a picker reports, as packed words (alpha in the low byte). */
class SxColorPickerCallback
{
public:
    virtual void colourChosen (SxColorPicker* picker, juce::uint32 word) {}

protected:
    ~SxColorPickerCallback() = default;
};

/** A colour chip that opens the kit's colour selector when clicked: in a
    call-out box pointing at the chip (a nested modal loop runs until the box
    closes), or, in full-window mode, on a dialog panel sized from the main
    component. Reports go to callback; the bound word follows every change.

    The selector belongs to the picker and moves between the boxes and panels
    that show it; each box and panel is freed when it closes (or with the picker).
*/
class SxColorPicker : public juce::Button,
                      public SxUpdateComponent,
                      public juce::ChangeListener,
                      public juce::Button::Listener,
                      public SxControlChangedCallback,
                      public juce::KeyListener
{
public:
    SxColorPicker (const juce::String& name, juce::Colour colour, juce::Colour frameColour, bool fullWindow);
    ~SxColorPicker() override;

    /** Told each reported colour; not owned. */
    SxColorPickerCallback* callback = nullptr;
    /** When set, written on every change in the selector and read by update(); it must outlive the picker. */
    juce::uint32* boundColour = nullptr;

    void setColour (juce::uint32 word);
    juce::uint32 getColour() const;
    void setActive (bool shouldBeActive);
    void setNotifyWhileChanging (bool shouldNotify) { notifyWhileChanging = shouldNotify; }
    void setNotifyOnClose (bool shouldNotify) { notifyOnClose = shouldNotify; }

    /** Shows and reports alpha, or not; rebuilds the selector with or without its alpha section. */
    virtual void setAlphaEnabled (bool enabled);
    /** The same switch under the name the image lists use. */
    void setShowAlpha (bool show) { setAlphaEnabled (show); }

    void update() override;

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;
    void buttonStateChanged (juce::Button*) override {}
    void controlChanged (juce::Component* control) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    using juce::Button::keyPressed;

    /** The word reported for c: its red, green and blue, and its alpha only when alpha is enabled. */
    juce::uint32 reportedWord (juce::Colour c) const;

    juce::Colour getChipColour() const noexcept { return colour; }
    bool isActive() const noexcept { return active; }
    bool isAlphaEnabled() const noexcept { return alphaEnabled; }
    bool isOpen() const;
    bool isInCallOut() const noexcept { return inCallOut; }
    SxColorSelector& getSelector() const noexcept { return *selector; }
    SxCallOutBox* getCallOutBox() const;
    SxDialogPanelComponent* getDialogPanel() const;
    SxKitImageButton* getDoneButton() const noexcept { return doneButton; }

private:
    void openInCallOut();
    void openFullWindow();
    void runBoxModally (SxCallOutBox& box);
    void closeFullWindow (bool reportAlways);
    void closeBox();
    void report (juce::Colour c);
    juce::Rectangle<int> areaInMainWindow() const;

    bool active = true;
    const bool fullWindow;
    bool notifyWhileChanging = true;
    bool notifyOnClose = false;
    bool inCallOut = false;
    bool alphaEnabled = false;
    juce::Colour colour, frameColour;
    std::unique_ptr<SxColorSelector> selector;
    // Owned by the picker; held safely because a box or panel lives in the main
    // window's tree, which may delete it first when the application closes.
    juce::Component::SafePointer<SxCallOutBox> openBox;
    juce::Component::SafePointer<SxDialogPanelComponent> dialogPanel;
    SxKitImageButton* doneButton = nullptr; // a child of dialogPanel
    std::unique_ptr<juce::Label> doneLabel; // a child of doneButton, which does not delete its children

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxColorPicker)
};
