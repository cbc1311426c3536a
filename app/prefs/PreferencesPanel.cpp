/*
 * Runs the panel through one cycle: show creates it and slides it in, close slides it out and
 * starts a timer, and the timer callback deletes it. The panel pointer stays set until then, so
 * show does nothing during the slide out.
 */
#include "app/prefs/PreferencesPanel.h"

#include "app/ui/OverlayHost.h"
#include "app/ui/MainLayout.h"
#include "kit/layout/SxBounds.h"
#include "kit/panels/SxPreferenceComponent.h"

namespace
{
constexpr double easeSpeed = 0.5;
constexpr int slideDownEasing = 10, slideUpEasing = 9;
} // namespace

PreferencesPanel::PreferencesPanel (juce::Component& parent, OverlayHost& overlayHost) : owner (parent), overlays (overlayHost) {}

PreferencesPanel::~PreferencesPanel()
{
    animator.cancelAllAnimations (false);
    if (panel != nullptr && panel->isCurrentlyModal (false))
        panel->exitModalState (0);
    if (panel != nullptr)
        MainLayout::dropAllPositioners (*panel);
}

bool PreferencesPanel::isMoving() const
{
    return panel != nullptr && animator.isAnimating (panel.get());
}

void PreferencesPanel::show()
{
    if (panel != nullptr)
        return;
    panel = std::make_unique<SxPreferenceComponent>();
    panel->actions = actions;
    // Set after the copy, so it replaces any close action the application supplied.
    panel->actions.close = [this] { close(); };
    panel->setName ("preferenceDialog");
    panel->setComponentID ("preferenceDialog");
    owner.addAndMakeVisible (*panel);
    SxBounds::set (*panel, "(parent.width / 2) - (width / 2), -236, left+450, top+235");
    // The animation moves the panel from here on, so the bounds expression must no longer place
    // it.
    SxBounds::dropPositioner (*panel);
    const auto from = panel->getBounds();
    // Starting at y -236 with height 235, the panel comes to rest at -236 + 235 - 25 = -26.
    animator.animateComponent (panel.get(), from.withY (from.getY() + from.getHeight() - hangingOffset), 1.0f, slideMs,
                               false, easeSpeed, easeSpeed, slideDownEasing);
    closing = false;
    overlays.show (panel.get(), true);
}

void PreferencesPanel::close()
{
    // A close during the slide in would measure its target from a halfway position.
    if (panel == nullptr || closing || isMoving())
        return;
    closing = true;
    SxBounds::dropPositioner (*panel);
    const auto from = panel->getBounds();
    // From rest at -26 the target is -26 - 235 - 47 = -308, which puts the bottom edge at -73, out
    // of sight.
    animator.animateComponent (panel.get(), from.withY (from.getY() - from.getHeight() - closingOffset), 1.0f, slideMs,
                               false, easeSpeed, easeSpeed, slideUpEasing);
    // Deletion waits for the timer, so the panel is not destroyed inside its own close action.
    startTimer (removeTimer, slideMs);
}

void PreferencesPanel::timerCallback (int timerId)
{
    // Stopped at once, as the removal should run a single time.
    stopTimer (timerId);
    if (timerId != removeTimer || panel == nullptr)
        return;
    animator.cancelAnimation (panel.get(), true);
    // Taking the pointer out first makes getPanel return null while the overlay is being hidden;
    // the panel itself lives until reset.
    auto gone = std::move (panel);
    overlays.hide (gone.get());
    MainLayout::dropAllPositioners (*gone);
    gone.reset();
    closing = false;
}
