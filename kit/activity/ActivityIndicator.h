#pragma once

#include "kit/KitClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The kit's spinning busy sign: a 130 x 130 picture turned about the
    component's centre by a sixteenth of a turn every 50 ms (one turn in
    800 ms). Stopping keeps the last rotation; starting again begins unrotated.
    While still is set the ticks change nothing and the still picture is shown.
    Without the pictures a ring of ticks (spinning) or a plain ring (still) is drawn.
*/
class ActivityIndicator : public juce::Component,
                          private KitTimer
{
public:
    ActivityIndicator();
    ~ActivityIndicator() override;

    void startSpinning();
    void stopSpinning();
    void setStill (bool shouldBeStill);

    bool isStill() const noexcept { return still; }
    bool isSpinning() const noexcept { return isTimerRunning(); }
    int getStep() const noexcept { return step; }

    void paint (juce::Graphics& g) override;

    static constexpr int tickMs = 50;
    static constexpr int stepsPerTurn = 16;
    static constexpr const char* spinnerImageName = "activity_spinner";
    static constexpr const char* stillImageName = "activity_still";

    juce::Image spinnerImage, stillImage;

private:
    void timerCallback() override;
    void paintStandIn (juce::Graphics& g) const;

    int step = 0;
    bool still = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ActivityIndicator)
};
