/*
 * The mouse handlers run SxImageButton's handling first, then bring pressed up to date and report
 * to the owner through onPressChanged.
 */
#include "kit/buttons/SxOriginalButton.h"

#include "kit/layout/SxPressReporting.h"

SxOriginalButton::SxOriginalButton (const juce::String& name)
    : SxImageButton (name)
{
}

SxOriginalButton::~SxOriginalButton() = default;

void SxOriginalButton::mouseDown (const juce::MouseEvent& e)
{
    SxImageButton::mouseDown (e);
    SxPressReporting::pressStarted (*this, pressed, onPressChanged);
}

void SxOriginalButton::mouseUp (const juce::MouseEvent& e)
{
    juce::Component::SafePointer<SxOriginalButton> alive (this);
    SxImageButton::mouseUp (e); // a click handler may delete the button

    // A click handler run by the base call may have deleted the button, so no member is touched
    // once alive is null.
    if (alive == nullptr || ! isEnabled())
        return;

    pressed = false;
    if (onPressChanged != nullptr)
        onPressChanged();
}

void SxOriginalButton::mouseExit (const juce::MouseEvent& e)
{
    SxImageButton::mouseExit (e);
    SxPressReporting::pointerLeft (*this, pressed, onPressChanged);
}
