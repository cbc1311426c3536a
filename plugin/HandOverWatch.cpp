#include "plugin/PluginState.h"

#include <chrono>
#include <csignal>
#include <thread>

namespace corvellaplugin
{
namespace
{
constexpr int watchPeriodMs = 100;

// The application looks for exactly this argument (trailing blank included) to
// know that a host started it.
const juce::String launchArgument ("photoshop ");

void endDialog (PluginState& s, std::intptr_t value)
{
    s.dialogEnded = true;
    s.dialogValue = value;
}
} // namespace

void endStartedApplication()
{
    auto& s = state();
    if (s.application.isRunning())
        s.application.terminate (1000);
}

void runHandOverDialog()
{
    auto& s = state();
    auto* record = s.record;
    s.dialogEnded = false;
    PluginProc (record->platformData, hostapi::dialogInitialise, 0, 0);
    // No window of ours: the host's abort callback stands for the Cancel button,
    // asked at the watch's own pace.
    while (! s.dialogEnded)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (watchPeriodMs));
        if (record->abortProc != nullptr && record->abortProc() != 0)
            PluginProc (record->platformData, hostapi::dialogCommand, hostapi::controlCancel, 0);
        else
            PluginProc (record->platformData, hostapi::dialogTimer, 0, 0);
    }
}
} // namespace corvellaplugin

using corvellaplugin::PluginState;

CORVELLA_PLUGIN_EXPORT std::intptr_t PluginProc (void* window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
{
    auto& s = corvellaplugin::state();
    // A new wait starts clean, whatever the last run ended with.
    if (message == hostapi::dialogInitialise)
        s.running = s.cancelled = s.diedBySignal = s.dialogEnded = false;
    if (s.cancelled)
    {
        s.setResult (hostapi::userCancelled);
        return 1;
    }

    if (s.running && ! s.application.isRunning())
    {
        // The application has gone. A crash is no finished edit.
        s.running = false;
        s.diedBySignal = s.application.terminatingSignal().has_value();
        s.setResult (s.diedBySignal ? hostapi::userCancelled : hostapi::noError);
        corvellaplugin::endDialog (s, 2);
    }

    switch (message)
    {
        case hostapi::dialogInitialise:
            // The spawn succeeding is the application appearing; its pid is the
            // only process this run will ever watch or end.
            if (! s.application.start (s.executable, { corvellaplugin::launchArgument }))
            {
                s.setResult (hostapi::userCancelled);
                corvellaplugin::endDialog (s, 0);
                return 1;
            }
            s.running = true;
            return 1;

        case hostapi::dialogCommand:
            if (wParam == hostapi::controlOk || wParam == hostapi::controlCancel)
            {
                corvellaplugin::endStartedApplication();
                s.running = false;
                s.cancelled = true;
                s.setResult (hostapi::userCancelled);
                corvellaplugin::endDialog (s, (std::intptr_t) wParam);
            }
            return 1;

        case hostapi::dialogTimer:
            return 1;

        default:
            return 0;
    }
}
