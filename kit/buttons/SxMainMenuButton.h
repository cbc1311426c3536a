#pragma once

#include "kit/buttons/SxImageComponent.h"

/** An icon button of the main component's top bar: the tool tile shows only
    under the mouse and while pressed. With onPressChanged set, the press, the
    release and the mouse leaving while pressed are each reported to it; a
    disabled button reports nothing. */
class SxMainMenuButton : public SxImageButton
{
public:
    SxMainMenuButton (const juce::String& name, const juce::Image& icon, const juce::String& tooltip);
    ~SxMainMenuButton() override;

    /** Shows the tool tile permanently while on. */
    void setHighlighted (bool on);

    void mouseMove (const juce::MouseEvent&) override {}
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Set by the owner where it makes the button (the original button's hold). */
    std::function<void()> onPressChanged;
    bool pressed = false;
    std::unique_ptr<SxImageComponent> iconComponent;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxMainMenuButton)
};

/** A menu button with a small number badge (unread news), 0 to 9. */
class SxNotifyButton : public SxMainMenuButton
{
public:
    SxNotifyButton (const juce::String& name, const juce::Image& icon, const juce::String& tooltip);
    ~SxNotifyButton() override;

    /** Clamps n to 0..9 and shows it; the badge is hidden at 0. */
    virtual void setCount (int n);

    int count = 0;
    std::unique_ptr<juce::ImageComponent> badge;
    std::unique_ptr<juce::Label> numberLabel; // a child of badge, destroyed before it

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxNotifyButton)
};
