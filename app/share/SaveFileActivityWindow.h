#pragma once

#include "app/render/ThreadedActivityWindow.h"

class SxProShareSendToAppController;

/** "Saving..." while a send-to picture is written and its program started. */
class SaveFileActivityWindow final : public ThreadedActivityWindow
{
public:
    SaveFileActivityWindow (SxProShareSendToAppController& controller, const juce::String& pictureName,
                            const juce::File& app);
    ~SaveFileActivityWindow() override;

    void run() override;

    /** What the worker's save and start came to (read once the window has run). */
    juce::Result getOutcome() const { return outcome; }

private:
    SxProShareSendToAppController& controller;
    const juce::String pictureName;
    const juce::File app;
    juce::Result outcome { juce::Result::fail ("The picture was not saved.") };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveFileActivityWindow)
};
