#pragma once

#include "app/GenericAppComponent.h"
#include "app/QeltMainWindow.h"
#include "app/crash/CrashReportPrompt.h"
#include "app/startup/LaterStartOpens.h"
#include "app/startup/QuitWake.h"
#include "app/startup/StrandedXEvents.h"
#include "kit/looks/SxDialogLookAndFeel.h"
#include "platform/SingleInstance.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** What the process entry found out before the framework starts. */
struct LaunchOptions
{
    /** The command line as the process got it (see CommandLine::fromArguments). */
    juce::String commandLine;
    /** The single-instance lock, when this run holds it and answers later starts. */
    std::unique_ptr<platform::SingleInstance> instance;
    /** Test seam: run one modal loop of this many milliseconds once start-up is done. */
    int testModalLoopMs = 0;
    /** Test seam: run an activity window whose worker takes this many milliseconds. */
    int testActivityMs = 0;
};

/** The application object: owns the main window (which owns the main
    component), hands later starts' command lines to the main component and
    answers quit requests.

    Quitting never waits for one more event: after a nested modal loop JUCE 7's
    Linux loop can miss the quit and sleep for good, so every quit of ours arms
    a QuitWake. A quit asked inside a modal loop ends that loop first and the
    program after it. */
class GenericApplication : public juce::JUCEApplication
{
public:
    GenericApplication();
    ~GenericApplication() override;

    /** The one application object, or null. */
    static GenericApplication* get();

    /** Hands the entry's findings to the application created next. */
    static void setLaunchOptions (LaunchOptions options);

    const juce::String getApplicationName() override { return "GenericApp"; }
    const juce::String getApplicationVersion() override { return "1.0.7"; }
    /** The framework's check is one lock per machine and cannot reach the running
        copy on Linux; the process entry does it per user instead. */
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& ignoredFrameworkCommandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;
    void suspended() override { suspendedFlag = true; }
    void resumed() override { suspendedFlag = false; }
    void unhandledException (const std::exception*, const juce::String&, int) override {}

    virtual std::unique_ptr<GenericAppComponent> createMainComponent();

    /** Quits, keeping the event loop awake until it has ended. Every quit of
        the program goes through here. */
    void quitWithoutHang();

    /** quitWithoutHang on the application object; the framework's plain quit
        where there is none (tests running the components alone). */
    static void quitProgram();

    /** A later start's command line: a project path goes to the project hook
        (existing or not), an existing file to the image hook; an empty text, a
        folder, a missing file or a relative path change nothing. */
    static void openFileFromSystem (GenericAppComponent& component, const juce::String& commandLine);

    const juce::String& getCommandLine() const noexcept { return commandLine; }
    QeltMainWindow* getMainWindow() const noexcept { return mainWindow.get(); }
    bool isSuspended() const noexcept { return suspendedFlag; }

private:
    void runTestModalLoop (int milliseconds);
    void runTestActivity (int milliseconds);

    juce::String commandLine;
    std::unique_ptr<QeltMainWindow> mainWindow;
    GenericAppComponent* mainComponent = nullptr;
    std::unique_ptr<platform::SingleInstance> instance;
    std::unique_ptr<StrandedXEvents> strandedXEvents;
    int testModalLoopMs = 0;
    int testActivityMs = 0;
    bool suspendedFlag = false;
    std::unique_ptr<QuitWake> quitWake;
    std::unique_ptr<CrashReportPrompt> crashReports;
    // What later starts hand over waits here while an alert or dialog is up.
    std::unique_ptr<LaterStartOpens> laterStartOpens;
    // The framework's alert boxes and file chooser take the default look.
    std::unique_ptr<SxDialogLookAndFeel> dialogLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericApplication)
};

/** The product's application: its name and its main component. */
class CorvellaApp final : public GenericApplication
{
public:
    const juce::String getApplicationName() override { return "Corvella Pro"; }
    std::unique_ptr<GenericAppComponent> createMainComponent() override;
};
