#include "app/GenericApplication.h"

#include "app/CorvellaAppComponent.h"
#include "app/crash/CrashReportSender.h"
#include "app/render/ThreadedActivityWindow.h"
#include "app/startup/CommandLine.h"
#include "platform/CrashDumps.h"

#include <cstdio>
#include <iostream>

namespace
{
GenericApplication* theApplication = nullptr;

LaunchOptions& pendingLaunchOptions()
{
    static LaunchOptions options;
    return options;
}

struct InitializeCompleteMessage final : juce::CallbackMessage
{
    void messageCallback() override
    {
        if (auto* component = GenericAppComponent::get())
            component->initialiseComplete();
    }
};
} // namespace

GenericApplication::GenericApplication()
{
    // First, so that a fault anywhere later in the start is reported too.
    platform::CrashDumps::installHandler();
    theApplication = this;
}

GenericApplication::~GenericApplication()
{
    mainWindow.reset();
    if (theApplication == this)
        theApplication = nullptr;
}

GenericApplication* GenericApplication::get() { return theApplication; }

void GenericApplication::setLaunchOptions (LaunchOptions options)
{
    pendingLaunchOptions() = std::move (options);
}

std::unique_ptr<GenericAppComponent> GenericApplication::createMainComponent()
{
    return std::make_unique<GenericAppComponent>();
}

std::unique_ptr<GenericAppComponent> CorvellaApp::createMainComponent()
{
    return std::make_unique<CorvellaAppComponent>();
}

void GenericApplication::initialise (const juce::String&)
{
    // The framework's own text is built from the raw arguments without checking
    // their UTF-8 and with blanks trimmed; the entry's text is used instead.
    // The framework's run loop exists from here on.
    quitWake = std::make_unique<QuitWake>();
    auto& options = pendingLaunchOptions();
    commandLine = options.commandLine;
    instance = std::move (options.instance);
    testModalLoopMs = options.testModalLoopMs;
    testActivityMs = options.testActivityMs;

    juce::Desktop::getInstance().setOrientationsEnabled (juce::Desktop::upright);
    dialogLook = std::make_unique<SxDialogLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel (dialogLook.get());
    strandedXEvents = std::make_unique<StrandedXEvents>();

    mainWindow.reset();
    auto component = createMainComponent();
    component->setStartCommandLine (commandLine);
    mainComponent = component.get();
    mainWindow = std::make_unique<QeltMainWindow> (std::move (component));
    mainWindow->setName (mainComponent->getAppName());

    if (mainComponent->getStartExitStatus() != 0)
    {
        std::cerr << mainComponent->getAppName() << ": " << mainComponent->getStartExitReason() << std::endl;
        setApplicationReturnValue (mainComponent->getStartExitStatus());
        quitWithoutHang();
        return;
    }

    mainComponent->handleCommandLine (commandLine);
    (new InitializeCompleteMessage())->post();

    // Reports of earlier runs are offered once the start is done and no other
    // window waits for an answer.
    auto crashSettings = CrashReportOffer::productSettings (mainComponent->getAppName(), sendCrashReport);
    if (CrashReportPrompt::shouldOffer (mainComponent->runsUnattended(), crashSettings))
    {
        crashReports = std::make_unique<CrashReportPrompt> (std::move (crashSettings));
        crashReports->start();
    }

    if (instance != nullptr)
        instance->startServing ([] (const juce::String& text)
        {
            juce::MessageManager::callAsync ([text]
            {
                if (auto* app = GenericApplication::get())
                    app->anotherInstanceStarted (text);
            });
        });

    if (testModalLoopMs > 0)
        juce::MessageManager::callAsync ([this] { runTestModalLoop (testModalLoopMs); });
    if (testActivityMs > 0)
        juce::MessageManager::callAsync ([this] { runTestActivity (testActivityMs); });
}

void GenericApplication::shutdown()
{
    // Later starts are no longer answered once the window is going.
    instance.reset();
    laterStartOpens.reset();
    // A report still being sent is cancelled and its thread joined.
    crashReports.reset();
    if (mainComponent != nullptr)
        mainComponent->prepareShutdown();
    // Deleting the window saves pending settings (the settings object saves when it goes).
    mainWindow.reset();
    mainComponent = nullptr;
    strandedXEvents.reset();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    dialogLook.reset();
}

void GenericApplication::anotherInstanceStarted (const juce::String& text)
{
    if (mainComponent == nullptr)
        return;
    if (laterStartOpens == nullptr)
        laterStartOpens = std::make_unique<LaterStartOpens> (
            [] { return juce::Component::getNumCurrentlyModalComponents() > 0; },
            [this] (const juce::String& handedOver)
            {
                if (mainComponent != nullptr)
                    openFileFromSystem (*mainComponent, handedOver);
            });
    laterStartOpens->add (text);
}

void GenericApplication::openFileFromSystem (GenericAppComponent& component, const juce::String& text)
{
    if (text.isEmpty())
        return;
    const auto path = CommandLine::unquotedPath (text);
    // The sender makes paths absolute; anything else did not come from our own start.
    if (! juce::File::isAbsolutePath (path) || path.startsWithChar ('~'))
        return;
    const juce::File file (path);
    if (CommandLine::isProjectPath (path))
        component.openProject (file);
    else if (file.existsAsFile())
        component.openImage (file, true);
}

void GenericApplication::systemRequestedQuit()
{
    if (mainComponent == nullptr || mainComponent->requestQuit())
        quitWithoutHang();
}

void GenericApplication::quitWithoutHang()
{
    quit();
    if (quitWake != nullptr)
        quitWake->arm();
}

void GenericApplication::quitProgram()
{
    if (auto* app = get())
        app->quitWithoutHang();
    else
        juce::JUCEApplicationBase::quit();
}

void GenericApplication::runTestModalLoop (int milliseconds)
{
   #if JUCE_MODAL_LOOPS_PERMITTED
    // An alert window that ends its own loop, owned here so that a quit inside
    // the loop leaves nothing behind. Its title is not the program's, so a test
    // looking for the main window by name cannot take the alert for it.
    struct SelfClosingAlert final : juce::AlertWindow, juce::Timer
    {
        SelfClosingAlert() : juce::AlertWindow ("Modal loop test", {}, juce::MessageBoxIconType::NoIcon) {}
        void timerCallback() override
        {
            stopTimer();
            exitModalState (0);
        }
    };
    SelfClosingAlert box;
    box.centreAroundComponent (mainWindow.get(), 300, 120);
    box.setVisible (true);
    box.startTimer (milliseconds);
    box.runModalLoop();
   #endif
}

void GenericApplication::runTestActivity (int milliseconds)
{
    // A worker that cannot be cut short: it reports its end on the standard
    // output, so a test sees that a quit during it waited for it.
    struct SleepingWorker final : ThreadedActivityWindow
    {
        explicit SleepingWorker (int ms) : ThreadedActivityWindow ("Saving...", 10), sleepMs (ms) {}
        ~SleepingWorker() override { waitForWorker(); }
        void run() override
        {
            juce::Thread::sleep (sleepMs);
            std::printf ("activity worker finished\n");
            std::fflush (stdout);
        }
        int sleepMs;
    };
    SleepingWorker worker (milliseconds);
    worker.runThread();
}
