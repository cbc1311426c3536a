/*
 * Offers the busy panel's controls as direct calls to the indicator, which the constructor
 * creates.
 */
#pragma once

#include "kit/SxComponent.h"
#include "kit/activity/ActivityIndicator.h"

/** The busy panel: background picture, title line and spinning indicator (236 x 169). */
class SxActivityContainer : public SxComponent
{
public:
    SxActivityContainer();

    void setTitle (const juce::String& text);
    void startSpinner() { indicator->startSpinning(); }
    void stopSpinner() { indicator->stopSpinning(); }
    /* Visibility is separate from the timer: a hidden spinner keeps stepping. */
    void hideSpinner() { indicator->setVisible (false); }
    void showSpinner() { indicator->setVisible (true); }
    void setStill (bool still) { indicator->setStill (still); }

    /* Both members are destroyed before the base destructor runs and detach themselves, so
       deleteAllChildren does not delete them again. */
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<ActivityIndicator> indicator;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxActivityContainer)
};
