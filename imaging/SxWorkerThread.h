#pragma once

#include <juce_core/juce_core.h>

/** A worker thread whose end the waiting thread is sure to see: run() does the
    work and then signals, and waitUntilFinished() waits for that signal without
    a time limit before the thread is joined. (The framework's own wait for a
    thread polls its state in steps, which orders none of the worker's writes
    before the caller's reads.) A worker that could not start may be run on the
    calling thread; the wait then returns at once. */
class SxWorkerThread : public juce::Thread
{
public:
    using juce::Thread::Thread;

    void run() final;
    void waitUntilFinished();

protected:
    virtual void work() = 0;

private:
    juce::WaitableEvent finished { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxWorkerThread)
};
