#pragma once

#include "app/render/ThreadedActivityWindow.h"

#include <functional>

/** Writes a project on a worker thread behind the modal "Saving Project..."
    panel, so the document cannot change while it is written. */
class SaveProjectActivityWindow : public ThreadedActivityWindow
{
public:
    /** write runs on the worker with the target file. */
    using Writer = std::function<juce::Result (const juce::File&)>;

    SaveProjectActivityWindow (const juce::File& target, Writer write);
    ~SaveProjectActivityWindow() override;

    void run() override;

    /** What the write answered (a failure until it has run). */
    juce::Result getResult() const { return result; }

    static constexpr int stopTimeoutMs = 10000;

private:
    const juce::File target;
    const Writer write;
    juce::Result result = juce::Result::fail ("The project was not saved.");

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveProjectActivityWindow)
};
