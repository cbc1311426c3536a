#pragma once

#include "kit/buttons/SxImageComponent.h"

/** An image button for a press-and-hold control: onPressChanged hears of the
    press, of the release and of the mouse leaving while the button is held,
    and its owner reads pressed to tell them apart. A disabled button reports
    nothing; update() does nothing. */
class SxOriginalButton : public SxImageButton
{
public:
    explicit SxOriginalButton (const juce::String& name);
    ~SxOriginalButton() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    bool pressed = false;
    /** Set by the owner where it makes the button. */
    std::function<void()> onPressChanged;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxOriginalButton)
};
