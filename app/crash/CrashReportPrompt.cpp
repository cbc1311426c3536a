/*
 * Polls with a timer until no modal component is open, then makes the offer; start does nothing
 * once that has happened.
 */
#include "app/crash/CrashReportPrompt.h"

#include <juce_gui_basics/juce_gui_basics.h>

CrashReportPrompt::CrashReportPrompt (CrashReportOffer::Settings settings) : offer (std::move (settings)) {}

CrashReportPrompt::~CrashReportPrompt() { stopTimer(); }

bool CrashReportPrompt::shouldOffer (bool unattended, const CrashReportOffer::Settings& settings)
{
    return ! unattended && settings.uploadUrl.isNotEmpty();
}

void CrashReportPrompt::start()
{
    if (! asked)
        startTimer (firstLookMs);
}

void CrashReportPrompt::timerCallback()
{
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
    {
        startTimer (retryMs);
        return;
    }
    // Stopped and marked first, since the question may run the message loop and let another timer
    // call in.
    stopTimer();
    asked = true;
    offer.offerCrashReport();
}
