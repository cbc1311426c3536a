#pragma once

#include "app/crash/CrashReportOffer.h"

#include <juce_events/juce_events.h>

#include <memory>

/** Puts the crash-report question to the user once, at start-up, as soon as
    no other modal window (the start-up tips, an alert) is up, so the two never
    stack. Owns the offer and with it the upload's thread, which it cancels and
    joins when it goes. */
class CrashReportPrompt final : private juce::Timer
{
public:
    explicit CrashReportPrompt (CrashReportOffer::Settings settings);
    ~CrashReportPrompt() override;

    /** Whether a start may ask anything: not when it runs unattended (a batch
        run, or a host replaying recorded settings: nobody is at the screen to
        answer), and only with an address configured. */
    static bool shouldOffer (bool unattended, const CrashReportOffer::Settings& settings);

    /** Asks once the message loop is free of modal windows. */
    void start();

    bool hasAsked() const noexcept { return asked; }
    CrashReportOffer& getOffer() noexcept { return offer; }

    /** The first look comes on the next turn of the message loop, after what
        started the prompt (the window opening) has finished. */
    static constexpr int firstLookMs = 1;
    /** How often a start that found a modal window up looks again: seldom
        enough to cost nothing, soon enough that the question follows the
        closed window without a noticeable pause. */
    static constexpr int retryMs = 500;

private:
    void timerCallback() override;

    CrashReportOffer offer;
    bool asked = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrashReportPrompt)
};
