#include "app/startup/LaterStartOpens.h"

LaterStartOpens::LaterStartOpens (std::function<bool()> busy, std::function<void (const juce::String&)> opener)
    : isBusy (std::move (busy)), open (std::move (opener))
{
}

LaterStartOpens::~LaterStartOpens() = default;

void LaterStartOpens::add (const juce::String& text)
{
    waiting.add (text);
    openNext();
    if (! waiting.isEmpty() && ! isTimerRunning())
        startTimer (pollMs);
}

void LaterStartOpens::timerCallback()
{
    while (! waiting.isEmpty() && openNext())
    {
    }
    if (waiting.isEmpty())
        stopTimer();
}

bool LaterStartOpens::openNext()
{
    // An open runs its own modal loop (a question, a progress panel), in which this
    // timer still ticks: the inner tick waits for the outer open.
    if (opening || waiting.isEmpty() || isBusy())
        return false;
    const auto text = waiting[0];
    waiting.remove (0);
    const juce::ScopedValueSetter<bool> busyOpening (opening, true);
    open (text);
    return true;
}
