#pragma once

#include "kit/alerts/AlertParts.h"
#include "kit/animation/EaseComponentAnimator.h"
#include "kit/SxComponent.h"

class SxCaptionImageButton;

/** The quit prompt while a host waits for the result: Apply, Quit and Cancel.
    The modal state ends at the click. Apply reports applyButton at once, Quit
    reports quitButton after 300 ms, Cancel reports the alert itself after
    300 ms. Whatever was chosen, the alert deletes itself 600 ms after the click
    (after its handler has returned), so it never outlives its use unowned. */
class SxPluginAlertComponent : public SxComponent,
                               public juce::Button::Listener,
                               public KitMultiTimer,
                               public SxControlChangedCallback
{
public:
    SxPluginAlertComponent (const juce::String& name, const juce::String& title, const juce::String& message,
                            SxControlChangedCallback* callback);
    ~SxPluginAlertComponent() override;

    void buttonClicked (juce::Button* button) override;
    void timerCallback (int timerId) override;

    EaseComponentAnimator animator;
    std::unique_ptr<SxCaptionImageButton> applyButton;
    std::unique_ptr<SxCaptionImageButton> quitButton;
    std::unique_ptr<SxCaptionImageButton> cancelButton;
    SxControlChangedCallback* callback;

    /** Timers: 1 pins the bounds, 2 reports Cancel, 20 reports Quit, 3 deletes. */
    enum TimerIds { pinTimer = alertparts::pinTimer, cancelReportTimer = 2, deleteTimer = alertparts::deleteTimer, quitReportTimer = 20 };

private:
    bool closing = false;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxPluginAlertComponent)
};
