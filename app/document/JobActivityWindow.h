#pragma once

#include "app/render/ThreadedActivityWindow.h"

#include <functional>

/** An activity window whose worker runs one given job (encoding and writing a
    saved picture, say) behind the modal busy panel. */
class JobActivityWindow final : public ThreadedActivityWindow
{
public:
    JobActivityWindow (const juce::String& message, std::function<void()> job);
    ~JobActivityWindow() override;

    void run() override;

    static constexpr int stopTimeout = 10000;

private:
    std::function<void()> job;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JobActivityWindow)
};
