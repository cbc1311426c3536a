#include "app/startup/Startup.h"

#include "app/CorvellaAppComponent.h"
#include "app/GenericApplication.h"
#include "app/startup/CommandLine.h"
#include "app/startup/HeadlessBatch.h"
#include "imaging/ProgramRandom.h"
#include "platform/HandOverEnd.h"
#include "platform/SingleInstance.h"
#include "platform/WorkingFolder.h"
#include "platform/gui/JuceMessageBox.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <limits>

namespace
{
const char* const instanceName = "corvella-pro";
// Long enough for a busy first run to answer, short enough not to look hung.
constexpr int handOverTimeoutMs = 5000;

juce::JUCEApplicationBase* createCorvellaApp() { return new CorvellaApp(); }

int testMilliseconds (const char* variable)
{
    const char* value = std::getenv (variable);
    return value != nullptr ? juce::jlimit (0, 60000, std::atoi (value)) : 0;
}

/** A test run's seed: with CORVELLA_TEST_SEED set to a whole number, every
    random source of the program follows from it, so two runs given the same
    seed show the same pixels. Anything else leaves the sources clock-seeded. */
void fixRandomForTests()
{
    const char* value = std::getenv ("CORVELLA_TEST_SEED");
    if (value == nullptr || *value == 0)
        return;
    char* end = nullptr;
    errno = 0;
    const long seed = std::strtol (value, &end, 10);
    if (errno != 0 || *end != 0 || seed < std::numeric_limits<int>::min() || seed > std::numeric_limits<int>::max())
    {
        std::cerr << "Corvella Pro: CORVELLA_TEST_SEED is not a whole number; the run is not repeatable." << std::endl;
        return;
    }
    fixProgramRandom ((int) seed);
}
} // namespace

bool hasUsableDisplay()
{
    const char* name = std::getenv ("DISPLAY");
    if (name == nullptr || *name == 0)
        return false;
    // Kept open for the whole run: a virtual server with no other client
    // resets when the last one leaves, and would forget the names below.
    static Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    // JUCE only looks these up: on a bare server (no window manager ever ran)
    // they do not exist, the window then has no close protocol and JUCE
    // reports an X error for every property it sets with them.
    for (const char* atom : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        XInternAtom (display, atom, False);
    XSync (display, False);
    return true;
}

int runCorvellaPro (int argc, const char* argv[])
{
    // Before the framework can ask for the working folder by its name.
    platform::settleWorkingFolder();
    // Before anything draws: the default stack's settings are drawn as it is made.
    fixRandomForTests();

    LaunchOptions options;
    options.commandLine = CommandLine::fromArguments (argc, argv);
    options.testModalLoopMs = testMilliseconds ("CORVELLA_TEST_MODAL_LOOP_MS");
    options.testActivityMs = testMilliseconds ("CORVELLA_TEST_ACTIVITY_MS");

    // A batch run has nobody to ask: one that cannot run is refused here, before a window exists.
    const auto kind = CommandLine::classify (options.commandLine);
    if (kind == CommandLine::Kind::batch)
    {
        CommandLine::Batch batch;
        if (auto usage = CommandLine::parseBatch (options.commandLine, platform::workingFolder(), batch); ! usage)
        {
            std::cerr << "Corvella Pro: " << usage.getErrorMessage() << std::endl;
            return batchUsageStatus;
        }
    }

    // A batch run on a machine without a display (a server, a script) needs
    // none: it renders and saves without a window.
    if (kind == CommandLine::Kind::batch && ! hasUsableDisplay())
        return runHeadlessBatch (options.commandLine, [] { return std::make_unique<CorvellaAppComponent>(); });

    if (! hasUsableDisplay())
    {
        std::cerr << "Corvella Pro needs an X display and found none; start it with ./run.sh, "
                     "which provides a virtual one." << std::endl;
        return 1;
    }

    // The plug-in ends a run it started that still runs when the host finishes
    // the filter; such a run then ends at once with the ended status.
    if (kind == CommandLine::Kind::plugin)
        platform::HandOverEnd::installInApplication();

    // Batch and plug-in runs work on their own files: they neither hand over nor serve.
    if (kind == CommandLine::Kind::path || kind == CommandLine::Kind::none)
    {
        auto instance = std::make_unique<platform::SingleInstance> (
            instanceName, platform::SingleInstance::privateFolder (instanceName));
        switch (instance->claim())
        {
            case platform::SingleInstance::Role::first:
                options.instance = std::move (instance);
                break;
            case platform::SingleInstance::Role::other:
                if (instance->sendToFirst (CommandLine::handOverText (options.commandLine,
                                                                      platform::workingFolderName()),
                                           handOverTimeoutMs))
                    return 0;
                // The running copy did not answer: this one opens its own window.
                break;
            case platform::SingleInstance::Role::unavailable:
                break;
        }
    }

    GenericApplication::setLaunchOptions (std::move (options));
    // A batch run's messages go to standard error: a box would wait for a person who is not there.
    static platform::JuceMessageBox messageBox;
    if (kind != CommandLine::Kind::batch)
        platform::MessageBox::install (&messageBox);

    juce::JUCEApplicationBase::createInstance = &createCorvellaApp;
    // Only the program name: the framework would decode the arguments without checking their UTF-8.
    const char* frameworkArguments[] = { argv[0], nullptr };
    const int status = juce::JUCEApplicationBase::main (1, frameworkArguments);
    platform::MessageBox::install (nullptr);
    return status;
}
