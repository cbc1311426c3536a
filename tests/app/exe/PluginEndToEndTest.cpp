// The whole chain as a user has it: the application and the plug-in laid out
// by the install rule, our test host loading the plug-in with dlopen, the
// plug-in starting the real application. A recorded style is replayed into the
// host's picture; the wait window's Cancel ends only the started application.

#include "HandOverRunSupport.h"
#include "ProgramRun.h"
#include "plugin/TestHost.h"

#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <thread>

using namespace handoverrun;
using testsupport::ScopedEnvironment;
using testsupport::TempFolder;

namespace
{
const juce::File buildFolder (CORVELLA_BUILD_FOLDER);
const juce::File builtProgram (CORVELLA_PRO_EXECUTABLE);
// A sanitizer build starts, renders and writes many times slower than a release build.
constexpr int runTimeoutMs = 240000;

/** A command's exit code, its output kept for a failure message. */
int runCommand (const juce::StringArray& command, juce::String& output)
{
    const auto run = testsupport::runProgram (command, runTimeoutMs, testsupport::Streams::outputAndErrors);
    output = run.text();
    return run.started ? run.exitCode : -1;
}

/** The program-files folder as the install rule lays it out. */
struct InstalledLayout
{
    InstalledLayout()
    {
        juce::String output;
        installed = runCommand ({ "cmake", "--install", buildFolder.getFullPathName(), "--prefix", programs.getFullPathName() },
                                output) == 0;
        log = output;
    }
    juce::File application() const { return programs.getChildFile ("Vantoro Software").getChildFile ("Corvella Pro"); }
    juce::File plugin() const { return programs.getChildFile ("Corvella Pro Plugin 64.so"); }

    TempFolder folder;
    juce::File programs = folder.file ("programs");
    bool installed = false;
    juce::String log;
};

testhost::HostImage hostPicture (const platform::HandOverRequest& request)
{
    testhost::HostImage image;
    image.mode = 3, image.planes = 3;
    image.width = request.record.width(), image.height = request.record.height();
    image.samples = request.pixels; // packed rows, as the request's are
    return image;
}

/** Processes whose executable is that file. */
std::vector<pid_t> processesOf (const juce::File& executable)
{
    std::vector<pid_t> found;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto pid = entry.getFile().getFileName().getIntValue();
        if (pid > 0 && platform::Processes::executableOf ((pid_t) pid) == executable)
            found.push_back ((pid_t) pid);
    }
    return found;
}

// The wait window's Cancel button from its dialog units (6 x 13 base units).
int unitsX (int units) { return (units * 6 * 2 + 4) / 8; }
int unitsY (int units) { return (units * 13 * 2 + 8) / 16; }

juce::String xdotool (const juce::StringArray& arguments)
{
    juce::StringArray command { "timeout", "20", "xdotool" };
    command.addArray (arguments);
    juce::String output;
    runCommand (command, output);
    return output.trim();
}
} // namespace

class PluginEndToEnd : public ::testing::Test
{
protected:
    TempFolder home;
    ScopedEnvironment h { "HOME", home.path().getFullPathName() };
    ScopedEnvironment c { "XDG_CONFIG_HOME", home.file (".config").getFullPathName() };
    ScopedEnvironment d { "XDG_DATA_HOME", home.file (".local/share").getFullPathName() };
    // The plug-in finds the application beside itself, as an installed copy does.
    ScopedEnvironment p { "CORVELLA_PROGRAM_FILES", "" };
    platform::HandOverFiles files = platform::HandOverFiles::inLocalApplicationData();
};

TEST_F (PluginEndToEnd, AReplayThroughThePluginGivesTheHostTheRecordedStyleAsTheApplicationRendersIt)
{
    InstalledLayout layout;
    ASSERT_TRUE (layout.installed) << layout.log;
    ASSERT_TRUE (layout.application().existsAsFile()) << layout.log;
    ASSERT_TRUE (layout.plugin().existsAsFile()) << layout.log;

    auto request = photographRequest (160, 120);
    request.hasActionText = true;
    request.actionText = recordedStyle();

    // The same settings on the same picture, rendered by the application alone.
    ASSERT_NO_FATAL_FAILURE (writeRequest (files, request));
    platform::StartedProcess alone;
    ASSERT_TRUE (alone.start (builtProgram, { pluginStartArgument }));
    ASSERT_TRUE (alone.waitForExit (runTimeoutMs));
    ASSERT_EQ (alone.exitStatus(), std::optional<int> (0));
    platform::HandOverReply expected;
    ASSERT_TRUE (readReply (files, request.record, expected).wasOk());
    for (const auto& f : { files.image, files.flag, files.data, files.actionData })
        f.deleteFile();

    testhost::TestHost host (layout.plugin());
    ASSERT_TRUE (host.isLoaded());
    host.image = hostPicture (request);
    host.options.playInfo = hostapi::dialogDontDisplay;
    host.options.recordedAction = request.actionText;
    EXPECT_EQ (host.runFilter(), hostapi::noError);

    EXPECT_NE (host.image.samples, request.pixels) << "the host's picture changed";
    EXPECT_LT (meanSampleDifference (request.record, expected.pixels, host.image.samples), 1.0)
        << "the host got what the application renders for those settings";
    EXPECT_GT (meanSampleDifference (request.record, request.pixels, host.image.samples), 2.0);
    // The run's own files are gone; the settings came back for the next replay.
    EXPECT_FALSE (files.image.exists());
    EXPECT_FALSE (files.flag.exists());
    ASSERT_TRUE (host.descriptorText().has_value());
    EXPECT_TRUE (juce::String (*host.descriptorText()).contains ("CorvellaBaseEffect"));
}

TEST_F (PluginEndToEnd, CancelInTheWaitWindowEndsOnlyTheStartedApplicationAndTheNextRunWorks)
{
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "the wait window needs a display";
    InstalledLayout layout;
    ASSERT_TRUE (layout.installed) << layout.log;

    // A process of the same name that the user started separately.
    TempFolder elsewhere;
    const auto sameName = elsewhere.file ("Corvella Pro");
    ASSERT_TRUE (juce::File ("/bin/sleep").copyFileTo (sameName));
    ASSERT_TRUE (sameName.setExecutePermission (true));
    platform::StartedProcess unrelated;
    ASSERT_TRUE (unrelated.start (sameName, { "600" }));

    const auto request = photographRequest (120, 90);
    {
        testhost::TestHost host (layout.plugin());
        ASSERT_TRUE (host.isLoaded());
        host.image = hostPicture (request);
        host.options.watchWindow = true;

        std::atomic<bool> pressed { false }, returned { false }, gaveUp { false };
        std::vector<pid_t> started;
        std::thread user ([&] {
            // The wait window and the application it started, then Cancel.
            juce::String dialog;
            const auto shownBy = juce::Time::getMillisecondCounter() + (juce::uint32) runTimeoutMs;
            while ((dialog.isEmpty() || started.empty()) && juce::Time::getMillisecondCounter() < shownBy)
            {
                dialog = xdotool ({ "search", "--onlyvisible", "--name", "^Corvella 2 Plugin$" }).upToFirstOccurrenceOf ("\n", false, false);
                started = processesOf (layout.application());
                juce::Thread::sleep (50);
            }
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) runTimeoutMs;
            if (dialog.isNotEmpty())
            {
                juce::Thread::sleep (1000);
                // The application's window, mapped once it has started, comes up over the
                // dialog: bring the dialog forward as a user would, and click again while a
                // loaded machine has not yet answered the last click.
                while (! returned && juce::Time::getMillisecondCounter() < deadline)
                {
                    xdotool ({ "windowactivate", dialog });
                    xdotool ({ "windowraise", dialog });
                    xdotool ({ "mousemove", "--window", dialog, juce::String (unitsX (177) + unitsX (34) / 2),
                               juce::String (unitsY (6) + unitsY (14) / 2), "click", "1" });
                    pressed = true;
                    for (int i = 0; i < 50 && ! returned; ++i)
                        juce::Thread::sleep (100);
                }
            }
            // Whatever went wrong, the host's wait must end so the run can report it.
            if (! returned)
            {
                gaveUp = true;
                for (const auto pid : processesOf (layout.application()))
                    ::kill (pid, SIGKILL);
            }
        });
        const auto result = host.runFilter();
        returned = true;
        user.join();
        ASSERT_FALSE (gaveUp) << "the wait did not end on Cancel; the application was killed";
        ASSERT_TRUE (pressed) << "no wait window came";
        EXPECT_EQ (result, hostapi::userCancelled);
        EXPECT_EQ (host.image.samples, request.pixels) << "a cancelled run leaves the host's picture";
        ASSERT_FALSE (started.empty()) << "the application was never seen running";
        // Cancel ends the application it started; a sanitizer build takes a while to go.
        const auto endedBy = juce::Time::getMillisecondCounter() + (juce::uint32) runTimeoutMs;
        const auto anyRunning = [&] {
            return std::any_of (started.begin(), started.end(), [] (pid_t pid) { return platform::Processes::isRunning (pid); });
        };
        while (anyRunning() && juce::Time::getMillisecondCounter() < endedBy)
            juce::Thread::sleep (50);
        for (const auto pid : started)
            EXPECT_FALSE (platform::Processes::isRunning (pid)) << "the started application still runs";
        EXPECT_TRUE (unrelated.isRunning()) << "Cancel ended a process it did not start";
    }

    // The next run after a cancel works: a replay of the recorded style.
    testhost::TestHost host (layout.plugin());
    host.image = hostPicture (request);
    host.options.playInfo = hostapi::dialogDontDisplay;
    host.options.recordedAction = recordedStyle();
    EXPECT_EQ (host.runFilter(), hostapi::noError);
    EXPECT_GT (meanSampleDifference (request.record, request.pixels, host.image.samples), 2.0);
    EXPECT_TRUE (unrelated.isRunning());
    unrelated.terminate (1000);
}
