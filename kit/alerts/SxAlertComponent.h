#pragma once

#include "kit/alerts/AlertParts.h"
#include "kit/animation/EaseComponentAnimator.h"
#include "kit/SxComponent.h"

class SxCaptionImageButton;

/** The message body of an alert: up to eight lines of 17-point text, never squeezed. */
class SxAlertPaintComponent : public SxComponent
{
public:
    SxAlertPaintComponent();
    void paint (juce::Graphics& g) override;

    juce::String text;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxAlertPaintComponent)
};

/** A modal 600 x 200 alert with the application icon, a title, a message and
    one "OK" button. The constructor adds it to the main component, slides it
    down from above the top edge and makes it modal. The creator keeps no pointer.

    OK (ignored while the alert moves, and after the first accepted click) slides
    it out; 300 ms later the modal state ends and callback is told with the alert
    itself (owners tell alerts apart by name); 600 ms after the click it deletes
    itself, after the timer handler has returned. */
class SxAlertComponent : public SxComponent,
                         public juce::Button::Listener,
                         public KitMultiTimer,
                         public SxControlChangedCallback
{
public:
    SxAlertComponent (const juce::String& name, const juce::String& title, const juce::String& message,
                      SxControlChangedCallback* callback);
    ~SxAlertComponent() override;

    void buttonClicked (juce::Button* button) override;
    void timerCallback (int timerId) override;

    EaseComponentAnimator animator;
    SxControlChangedCallback* callback;
    std::unique_ptr<SxCaptionImageButton> doneButton;

    /** Timers: 1 pins the shown alert's bounds, 2 reports, 3 deletes. */
    enum TimerIds { pinTimer = alertparts::pinTimer, reportTimer = 2, deleteTimer = alertparts::deleteTimer };
    static constexpr int slideMs = 300;
    static constexpr int deleteAfterMs = 600;

private:
    bool closing = false;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxAlertComponent)
};
