#pragma once

#include "kit/animation/EaseComponentAnimator.h"
#include "kit/SxComponent.h"

/** A short confirmation over its parent (the main component when parent is
    null): fades in over fadeMs, stays 1.5 s, fades out over fadeMs and deletes
    itself. A press anywhere on it removes it at once. userData is kept, unused. */
class SxAlertFadeMessage : public SxComponent,
                           public KitMultiTimer,
                           public SxControlChangedCallback
{
public:
    SxAlertFadeMessage (const juce::String& name, const juce::String& text, void* userData, int fadeMs,
                        juce::Component* parent);
    ~SxAlertFadeMessage() override;

    void mouseDown (const juce::MouseEvent&) override;
    void timerCallback (int timerId) override;

    EaseComponentAnimator animator;
    const int fadeMs;
    void* const userData;

    enum TimerIds { fadeInTimer = 1, fadeOutTimer = 2, deleteTimer = 3 };
    static constexpr int shownMs = 1500;

private:
    void dismiss();
    std::unique_ptr<juce::Label> label;
    bool dismissed = false;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxAlertFadeMessage)
};
