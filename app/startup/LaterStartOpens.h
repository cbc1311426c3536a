#pragma once

#include "kit/KitClock.h"

#include <functional>

/** What later starts of the program hand over (a photo or project to open)
    waits while a modal window is up (an alert, a question, a dialog, the
    tips) and opens once it has closed, one at a time and in the order they
    came. An open can ask its own question ("Save Image?"), which must not
    stack on an alert the user has not answered yet. Message thread only. */
class LaterStartOpens final : private KitTimer
{
public:
    /** isBusy: whether a modal window is up now; open: opens one handed-over text. */
    LaterStartOpens (std::function<bool()> isBusy, std::function<void (const juce::String&)> open);
    ~LaterStartOpens() override;

    /** Opens the text now when nothing modal is up and nothing waits, else queues it. */
    void add (const juce::String& text);

    int getNumWaiting() const noexcept { return waiting.size(); }

    /** How often a waiting open looks whether the modal window has gone. */
    static constexpr int pollMs = 150;

private:
    void timerCallback() override;
    /** Opens the first waiting text when nothing modal is up; false when it must wait. */
    bool openNext();

    std::function<bool()> isBusy;
    std::function<void (const juce::String&)> open;
    juce::StringArray waiting;
    bool opening = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LaterStartOpens)
};
