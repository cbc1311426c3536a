#pragma once

#include "kit/KitClock.h"
#include "kit/animation/EaseComponentAnimator.h"
#include "kit/panels/SxPreferenceComponent.h"

#include <memory>

class OverlayHost;

/** The preferences panel's coming and going: a fresh panel (reading the stored
    settings) slides down from the top edge as a modal overlay; "Done" slides it
    back up and timer 601 deletes it. The panel itself stores every change at
    once. Message thread only. */
class PreferencesPanel : private KitMultiTimer
{
public:
    /** The panel slides over parent (the main component) as one of its overlays. */
    PreferencesPanel (juce::Component& parent, OverlayHost& overlays);
    ~PreferencesPanel() override;

    /** Opens a new panel; nothing while one is open. */
    void show();
    /** The panel's "Done" ("savePreferenceDoneButton"); ignored while the panel moves. */
    void close();

    /** What each new panel's changes do in the application (its close is this object's). */
    SxPreferenceComponent::Actions actions;

    SxPreferenceComponent* getPanel() const noexcept { return panel.get(); }
    bool isMoving() const;
    EaseComponentAnimator& getAnimator() noexcept { return animator; }

    /** DeferredWork::removePreferences: the panel is removed once it has slid out. */
    static constexpr int removeTimer = 601;
    /** The slide out, after which the removal timer fires. */
    static constexpr int slideMs = 300;
    static constexpr int panelWidth = 450, panelHeight = 235;
    /** Open, the panel's top 26 pixels stay above the window's edge. */
    static constexpr int hangingOffset = 25, closingOffset = 47;

private:
    void timerCallback (int timerId) override;

    juce::Component& owner;
    OverlayHost& overlays;
    std::unique_ptr<SxPreferenceComponent> panel;
    EaseComponentAnimator animator;
    bool closing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreferencesPanel)
};
