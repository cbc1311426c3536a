/*
 * Maps timer identifiers to callbacks and runs the matching one when a timer fires, stopping that
 * timer first so the callback is free to start it again.
 */
#include "app/timers/DeferredWork.h"

DeferredWork::DeferredWork (KitMultiTimer& timersToUse) : timers (timersToUse)
{
}

void DeferredWork::setWork (int timerId, std::function<void()> work)
{
    if (work == nullptr)
        works.erase (timerId);
    else
        works[timerId] = std::move (work);
}

bool DeferredWork::timerFired (int timerId)
{
    timers.stopTimer (timerId);

    const auto found = works.find (timerId);
    if (found == works.end())
        return false;

    // A copy: the work may replace its own registration.
    const auto work = found->second;
    work();
    return true;
}
