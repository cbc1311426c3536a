/*
 * Runs at most one task per component on a single shared timer. Each tick works out every task's
 * position from the time elapsed since its start, not from a count of ticks, so late ticks do not
 * lengthen a motion. Finished tasks are removed, and the timer stops once none are left.
 */
#include "kit/PanelSlideAnimator.h"

#include "kit/SxBounds.h"

namespace
{
// The kit's animations tick at this period.
constexpr int tickMs = 10;
} // namespace

PanelSlideAnimator::PanelSlideAnimator() = default;

PanelSlideAnimator::~PanelSlideAnimator()
{
    stopTimer();
}

void PanelSlideAnimator::animateComponent (juce::Component* component, juce::Rectangle<int> finalBounds, float finalAlpha,
                                           int durationMs, bool, double, double, int)
{
    if (component == nullptr)
        return;

    SxBounds::dropPositioner (*component);
    const auto now = KitClock::get().getMillisecondCounter();
    // Starts from the current bounds and alpha, so a motion retargeted halfway goes on from where
    // the component is, with a fresh duration.
    Task task { component, component->getBounds(), finalBounds, component->getAlpha(), finalAlpha, now, juce::jmax (0, durationMs) };

    auto existing = std::find_if (tasks.begin(), tasks.end(), [component] (const Task& t) { return t.component == component; });

    if (existing != tasks.end())
        *existing = task;
    else
        tasks.push_back (task);

    if (! isTimerRunning())
        startTimer (tickMs);

    sendChangeMessage();
}

void PanelSlideAnimator::fadeIn (juce::Component* component, int durationMs)
{
    if (component == nullptr || (component->isVisible() && component->getAlpha() == 1.0f))
        return;

    // Alpha goes to 0 before the component is shown, or it could appear at full strength first.
    component->setAlpha (0.0f);
    component->setVisible (true);
    animateComponent (component, component->getBounds(), 1.0f, durationMs, false, 1.0, 1.0, 0);
}

void PanelSlideAnimator::fadeOut (juce::Component* component, int)
{
    if (component == nullptr)
        return;

    // A task left in place would go on moving the hidden component. If this empties the list, the
    // next tick stops the timer.
    tasks.erase (std::remove_if (tasks.begin(), tasks.end(), [component] (const Task& t) { return t.component == component; }),
                 tasks.end());
    component->setVisible (false);
}

bool PanelSlideAnimator::isAnimating (const juce::Component* component) const
{
    return std::any_of (tasks.begin(), tasks.end(), [component] (const Task& t) { return t.component.getComponent() == component; });
}

void PanelSlideAnimator::cancelAllAnimations (bool moveToFinalPositions)
{
    // The tasks are taken out first, so resize handlers run by setBounds below can start new
    // animations without disturbing the loop.
    auto ended = std::move (tasks);
    tasks.clear();
    stopTimer();

    if (moveToFinalPositions)
        for (auto& t : ended)
            if (auto* c = t.component.getComponent())
            {
                c->setBounds (t.finalBounds);
                c->setAlpha (t.finalAlpha);
            }

    sendChangeMessage();
}

void PanelSlideAnimator::timerCallback()
{
    const auto now = KitClock::get().getMillisecondCounter();
    bool anyEnded = false;

    for (auto it = tasks.begin(); it != tasks.end();)
    {
        auto* c = it->component.getComponent();
        // Unsigned subtraction survives the counter's wrap: a start of 4294967290 and a now of 10
        // give 16 ms.
        const auto elapsed = (int) (now - it->startMs);
        // A deleted component ends its task. A duration of 0 is done on the first tick, so the
        // division below never has a zero divisor.
        const bool done = c == nullptr || elapsed >= it->durationMs;

        if (c != nullptr)
        {
            const double p = done ? 1.0 : (double) elapsed / (double) it->durationMs;
            // Eases in and out: p = 0.25 gives 0.0625 * 2.5 = 0.15625, so a move from 0 to 100
            // stands at 16.
            const double eased = p * p * (3.0 - 2.0 * p);
            const auto lerp = [eased] (int a, int b) { return a + juce::roundToInt ((b - a) * eased); };
            c->setBounds (lerp (it->startBounds.getX(), it->finalBounds.getX()), lerp (it->startBounds.getY(), it->finalBounds.getY()),
                          lerp (it->startBounds.getWidth(), it->finalBounds.getWidth()),
                          lerp (it->startBounds.getHeight(), it->finalBounds.getHeight()));
            c->setAlpha ((float) (it->startAlpha + (it->finalAlpha - it->startAlpha) * eased));
        }

        if (done)
        {
            // erase returns the following task, so only the other branch advances.
            it = tasks.erase (it);
            anyEnded = true;
        }
        else
        {
            ++it;
        }
    }

    if (tasks.empty())
        stopTimer();

    if (anyEnded)
        sendChangeMessage();
}
