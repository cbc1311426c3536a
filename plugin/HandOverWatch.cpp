#include "plugin/PluginState.h"
#include "plugin/WatchDialog.h"
#include "platform/HandOverEnd.h"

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

// Without a window of ours the host's abort callback stands for the Cancel
// button, asked at the watch's own pace.
class AbortCallbackView final : public WatchView
{
public:
    explicit AbortCallbackView (hostapi::TestAbortProc abortProc) : abort (abortProc) {}

    WatchInput waitOnePeriod (std::chrono::milliseconds period) override
    {
        std::this_thread::sleep_for (period);
        return abort != nullptr && abort() != 0 ? WatchInput::cancel : WatchInput::none;
    }

private:
    hostapi::TestAbortProc abort;
};

const hostapi::PlatformData* platformDataOf (const hostapi::FilterRecord& record)
{
    const auto* data = static_cast<const hostapi::PlatformData*> (record.platformData);
    return data != nullptr && data->recordSize >= (hostapi::int32) sizeof (hostapi::PlatformData) ? data : nullptr;
}

// The dialog when the host wants one and a display is there, else the headless wait.
std::unique_ptr<WatchView> openWatchView (const hostapi::FilterRecord& record)
{
    const auto* platform = platformDataOf (record);
    if (platform == nullptr || platform->noWatchWindow == 0)
        if (auto dialog = openWatchDialog (platform != nullptr ? platform->x11Window : 0))
            return dialog;
    return std::make_unique<AbortCallbackView> (record.abortProc);
}
} // namespace

// What stands here for the exit code 175 a still-running application is ended
// with: terminate sends the end signal first, and the application answers it
// by exiting with the ended status (SIGKILL follows only if it does not).
static_assert (platform::HandOverEnd::endSignal == SIGTERM, "StartedProcess::terminate asks with SIGTERM first");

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
    // The window is up while the application starts, as the dialog starts it.
    auto view = openWatchView (*record);
    PluginProc (record->platformData, hostapi::dialogInitialise, 0, 0);
    while (! s.dialogEnded)
    {
        const auto input = view->waitOnePeriod (std::chrono::milliseconds (watchPeriodMs));
        if (input == WatchInput::lost)
        {
            // The display went away; the watch goes on without a window.
            view = std::make_unique<AbortCallbackView> (record->abortProc);
            continue;
        }
        if (input == WatchInput::cancel)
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
        // The application has gone. A crash is no finished edit, nor is a run
        // ended from outside (the ended status: see platform/HandOverEnd.h).
        s.running = false;
        s.diedBySignal = s.application.terminatingSignal().has_value()
                         || s.application.exitStatus() == platform::HandOverEnd::endedStatus;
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
