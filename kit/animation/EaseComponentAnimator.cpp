/*
 * Drives the animations from one timer that runs while there are tasks. A call to animate finds or
 * creates the component's task and restarts it, which records the present state as the start. Each
 * tick passes the measured time to the tasks, which set eased bounds and alpha on the component or
 * on its snapshot, and a task that is done sets the exact end state and is removed. Setting bounds
 * can run listeners that cancel animations, so the loops allow for the list shrinking under them.
 * The linked variant differs only in the kind of task it creates.
 */
#include "kit/animation/EaseComponentAnimator.h"

#include "kit/animation/Ease.h"
#include "kit/layout/SxBounds.h"

#include <cmath>

namespace
{
constexpr int tickMs = 10;
constexpr int fadeOutEasing = 1; // sine out
constexpr int fadeInEasing = 0;  // sine in

// Bottom-to-top linked task: the height always reaches the linked component's top.
class LinkedTask final : public EaseComponentAnimator::AnimationTask
{
public:
    // The linked component is held by a safe pointer, since it may be null or be deleted during
    // the animation.
    LinkedTask (juce::Component& c, juce::Component* l) : AnimationTask (c), linked (l) {}

    void finish() override
    {
        AnimationTask::finish();

        // The base class has set the planned height; this replaces it. With a destination top of
        // 100 and the linked top at 400, the height becomes 300. The component is fetched again
        // because setting its bounds may have led to its deletion.
        if (auto* c = getComponent(); c != nullptr && linked != nullptr)
            c->setBounds (destination.withHeight (linked->getY() - destination.getY()));
    }

protected:
    juce::Rectangle<int> easedBounds() const override
    {
        const auto d = (float) duration, t = (float) elapsed;
        const int x = (int) ease (easing, t, (float) startLeft, (float) (destination.getX() - startLeft), d);
        const int y = (int) ease (easing, t, (float) startTop, (float) (destination.getY() - startTop), d);
        const int right = (int) ease (easing, t, (float) startRight, (float) (destination.getRight() - startRight), d);
        // The linked top is read at each step, so the bottom edge follows even while the linked
        // component is moving itself. Without one, the planned bottom is used.
        const int linkedTop = linked != nullptr ? linked->getY() : destination.getBottom();
        return { x, y, right - x, linkedTop - y };
    }

private:
    juce::Component::SafePointer<juce::Component> linked;
};
} // namespace

//==============================================================================
EaseComponentAnimator::AnimationTask::ProxyComponent::ProxyComponent (juce::Component& original)
{
    snapshot = original.createComponentSnapshot (original.getLocalBounds(), true, 1.0f);
    setBounds (original.getBounds());
    // The proxy takes over transform and alpha as well as bounds, so that the switch from the
    // original to the picture does not show.
    setTransform (original.getTransform());
    setAlpha (original.getAlpha());
    // Clicks go through the picture to whatever lies beneath it.
    setInterceptsMouseClicks (false, false);

    // The proxy joins the same parent, or becomes a desktop window of the same style that takes no
    // key presses. It is shown only afterwards, and is then put directly behind the original to
    // keep its place in the stacking order.
    if (auto* parent = original.getParentComponent())
        parent->addChildComponent (this);
    else if (original.isOnDesktop() && original.getPeer() != nullptr)
        addToDesktop (original.getPeer()->getStyleFlags() | juce::ComponentPeer::windowIgnoresKeyPresses);

    setVisible (true);
    toBehind (&original);
}

void EaseComponentAnimator::AnimationTask::ProxyComponent::paint (juce::Graphics& g)
{
    // The fade comes from the component's own alpha, so the picture is drawn at full opacity. A
    // change of size stretches the picture and lays nothing out again.
    g.setOpacity (1.0f);
    g.drawImage (snapshot, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, false);
}

//==============================================================================
EaseComponentAnimator::AnimationTask::AnimationTask (juce::Component& c) : component (&c) {}

EaseComponentAnimator::AnimationTask::~AnimationTask()
{
    deleteProxy();
}

void EaseComponentAnimator::AnimationTask::deleteProxy()
{
    // The pointer is null when the parent has already deleted the proxy, and then nothing is
    // deleted here.
    std::unique_ptr<juce::Component> owned (proxy.getComponent());
    proxy = nullptr;
}

void EaseComponentAnimator::AnimationTask::restart (juce::Rectangle<int> finalBounds, float finalAlpha, int durationMs,
                                                    bool useProxy, double, double, int easingCurve)
{
    auto* c = getComponent();

    if (c == nullptr)
        return;

    elapsed = 0;
    // At least 1, because advance() and ease() divide by the duration.
    duration = durationMs < 2 ? 1 : durationMs;
    destination = finalBounds;
    destinationAlpha = finalAlpha;
    // A property that already has its final value is left alone during the steps.
    moving = finalBounds != c->getBounds();
    fading = finalAlpha != c->getAlpha();
    // Edges are stored instead of a size, so each edge follows the curve by itself. During a
    // proxied run the component does not move, so a restart begins where the component is and not
    // where its picture had got to.
    startLeft = c->getX();
    startTop = c->getY();
    startRight = c->getRight();
    startBottom = c->getBottom();
    startAlpha = c->getAlpha();
    easing = easingCurve;

    // The old picture goes first. The new one is made while the component still has its present
    // look and place, and only then is the component hidden.
    deleteProxy();
    usingProxy = useProxy;

    // Released because the parent may delete the proxy too; from here on deleteProxy() is what
    // frees it for the task.
    if (useProxy)
        proxy = std::make_unique<ProxyComponent> (*c).release();

    c->setVisible (! useProxy);
}

juce::Rectangle<int> EaseComponentAnimator::AnimationTask::easedBounds() const
{
    const auto d = (float) duration, t = (float) elapsed;
    const int x = (int) ease (easing, t, (float) startLeft, (float) (destination.getX() - startLeft), d);
    const int y = (int) ease (easing, t, (float) startTop, (float) (destination.getY() - startTop), d);
    // Right and bottom round up while left and top are cut off, so at positive coordinates the
    // result is not smaller than the eased shape. A left of 10.6 and a right of 50.2 give 10 and
    // 51, a width of 41.
    const int right = (int) std::ceil (ease (easing, t, (float) startRight, (float) (destination.getRight() - startRight), d));
    const int bottom = (int) std::ceil (ease (easing, t, (float) startBottom, (float) (destination.getBottom() - startBottom), d));
    return { x, y, right - x, bottom - y };
}

bool EaseComponentAnimator::AnimationTask::advance (int elapsedMs)
{
    auto* target = usingProxy ? proxy.getComponent() : getComponent();

    // The component or its proxy was deleted during the run. If only the proxy is gone, finish()
    // still puts the component in its end state.
    if (target == nullptr)
    {
        finish();
        return false;
    }

    elapsed += elapsedMs;
    const double progress = (double) elapsed / (double) duration;

    // Ending here keeps t below d for the curves. With a duration of 300, an elapsed time of 290
    // still eases and 300 finishes.
    if (progress >= 1.0 || progress < 0.0)
    {
        finish();
        return false;
    }

    bool busy = false;

    if (moving)
    {
        const auto bounds = easedBounds();

        if (bounds != destination)
        {
            target->setBounds (bounds);
            busy = true;
        }
    }

    if (fading)
    {
        target->setAlpha (ease (easing, (float) elapsed, (float) startAlpha,
                                (float) (destinationAlpha - startAlpha), (float) duration));
        busy = true;
    }

    // A move without a fade ends as soon as the rounded bounds match the destination, even before
    // the time is up. A fade lasts the full duration.
    if (! busy)
    {
        finish();
        return false;
    }

    return true;
}

void EaseComponentAnimator::AnimationTask::finish()
{
    if (auto* c = getComponent())
    {
        c->setAlpha (destinationAlpha);
        c->setBounds (destination);

        // A proxied run hid the component, so it is shown again here unless it faded to 0. Without
        // a proxy the visibility is left as it is.
        if (usingProxy)
            c->setVisible (destinationAlpha > 0.0f);
    }
}

//==============================================================================
EaseComponentAnimator::EaseComponentAnimator() = default;

EaseComponentAnimator::~EaseComponentAnimator()
{
    // The timer stops before the tasks go. Deleting them removes their proxies but does not move
    // components to their destinations.
    stopTimer();
    tasks.clear();
}

std::unique_ptr<EaseComponentAnimator::AnimationTask> EaseComponentAnimator::createTask (juce::Component& component)
{
    return std::make_unique<AnimationTask> (component);
}

EaseComponentAnimator::AnimationTask* EaseComponentAnimator::findTask (const juce::Component* component) const noexcept
{
    for (auto* task : tasks)
        if (task->getComponent() == component)
            return task;

    return nullptr;
}

void EaseComponentAnimator::animateComponent (juce::Component* component, juce::Rectangle<int> finalBounds,
                                              float finalAlpha, int durationMs, bool useProxy,
                                              double startSpeed, double endSpeed, int easing)
{
    if (component == nullptr)
        return;

    SxBounds::dropPositioner (*component);

    auto* task = findTask (component);

    if (task == nullptr)
    {
        // createTask() is virtual so that a subclass can choose the kind of task. The array owns
        // the result.
        task = tasks.add (createTask (*component).release());
        sendChangeMessage();
    }

    // New and running tasks both go through here. A running one keeps its place in the list and
    // its kind.
    task->restart (finalBounds, finalAlpha, durationMs, useProxy, startSpeed, endSpeed, easing);

    if (! isTimerRunning())
    {
        // Set only when the timer starts. Otherwise the idle time since the last animation would
        // count as elapsed, and a new task could finish on its first tick.
        lastTime = KitClock::get().getMillisecondCounter();
        startTimer (tickMs);
    }
}

void EaseComponentAnimator::fadeOut (juce::Component* component, int durationMs)
{
    if (component == nullptr)
        return;

    // Passing on the current destination lets a running move continue: a component on its way to x
    // 200 still heads there while it fades. This must come before the component is hidden, as a
    // hidden one is not showing.
    if (component->isShowing() && durationMs > 0)
        animateComponent (component, getComponentDestination (component), 0.0f, durationMs, true, 1.0, 1.0, fadeOutEasing);

    component->setVisible (false);
}

void EaseComponentAnimator::fadeIn (juce::Component* component, int durationMs)
{
    if (component == nullptr || (component->isVisible() && component->getAlpha() == 1.0f))
        return;

    // Alpha goes to 0 before the component is shown, so it does not flash up at its old opacity.
    component->setAlpha (0.0f);
    component->setVisible (true);
    animateComponent (component, getComponentDestination (component), 1.0f, durationMs, false, 1.0, 1.0, fadeInEasing);
}

void EaseComponentAnimator::cancelAnimation (juce::Component* component, bool moveToFinalPosition)
{
    if (auto* task = findTask (component))
    {
        // The task must finish before it is removed, because removeObject() deletes it along with
        // its proxy.
        if (moveToFinalPosition)
            task->finish();

        tasks.removeObject (task);
        sendChangeMessage();
    }
}

void EaseComponentAnimator::cancelAllAnimations (bool moveToFinalPositions)
{
    for (int i = tasks.size(); --i >= 0;)
    {
        // Finishing a task can run listeners that cancel others, so the index may by now lie past
        // the end.
        if (i >= tasks.size())
            continue;

        // Taken out of the list before it finishes, so a listener that cancels the same component
        // does not find it and cannot delete it a second time.
        std::unique_ptr<AnimationTask> task (tasks.removeAndReturn (i));

        if (moveToFinalPositions)
            task->finish();
    }

    sendChangeMessage();
}

juce::Rectangle<int> EaseComponentAnimator::getComponentDestination (juce::Component* component)
{
    if (auto* task = findTask (component))
        return task->getDestination();

    return component != nullptr ? component->getBounds() : juce::Rectangle<int>();
}

bool EaseComponentAnimator::isAnimating (const juce::Component* component) const noexcept
{
    return findTask (component) != nullptr;
}

bool EaseComponentAnimator::isAnimating() const noexcept
{
    return ! tasks.isEmpty();
}

void EaseComponentAnimator::timerCallback()
{
    const auto now = KitClock::get().getMillisecondCounter();

    // A lastTime of 0 counts as no earlier tick and gives a step of 0 instead of the whole counter
    // value.
    if (lastTime == 0 || lastTime == now)
        lastTime = now;

    const int elapsed = (int) (now - lastTime);

    // A task's moves may make a listener cancel animations: re-check the list each step.
    for (int i = tasks.size(); --i >= 0;)
    {
        if (i >= tasks.size())
            continue;

        auto* task = tasks.getUnchecked (i);

        if (! task->advance (elapsed))
        {
            // Only the pointer is compared, as a listener may have removed and deleted the task
            // during its own step.
            if (tasks.contains (task))
                tasks.removeObject (task);

            sendChangeMessage();
        }
    }

    // This is the time read before the loop, so the time spent on the steps counts towards the
    // next tick.
    lastTime = now;

    if (tasks.isEmpty())
        stopTimer();
}

//==============================================================================
void EaseComponentAnimatorLinkedBottomToTopComponent::animateComponentLinked (
    juce::Component* component, juce::Rectangle<int> finalBounds, float finalAlpha, int durationMs, bool useProxy,
    double startSpeed, double endSpeed, int easing, juce::Component* linked)
{
    linkedComponent = linked;
    // The flag is set for this one call only, so later plain calls create plain tasks.
    linkingNewTask = true;
    animateComponent (component, finalBounds, finalAlpha, durationMs, useProxy, startSpeed, endSpeed, easing);
    linkingNewTask = false;
}

std::unique_ptr<EaseComponentAnimator::AnimationTask>
EaseComponentAnimatorLinkedBottomToTopComponent::createTask (juce::Component& component)
{
    // Reached only for a component without a task. If one is already running, it is restarted as
    // it is and the linked component passed in has no effect on it.
    if (linkingNewTask)
        return std::make_unique<LinkedTask> (component, linkedComponent.getComponent());

    return EaseComponentAnimator::createTask (component);
}
