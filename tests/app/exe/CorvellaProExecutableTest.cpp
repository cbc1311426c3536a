// Starts the real corvella-pro executable on an X display, finds its window,
// closes it the way a window manager does and checks how the process ends.

#include "ProgramEnvironment.h"
#include "ProgramRun.h"
#include "TestSupport.h"
#include "platform/Processes.h"
#include "platform/WorkingFolder.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>
#include <memory>

#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

using testsupport::ScopedEnvironment;
using testsupport::TempFolder;

namespace
{
const juce::File program (CORVELLA_PRO_EXECUTABLE);
// Generous: a real start takes well under a second, but a sanitizer build on a
// machine busy with other suites can take many times that.
constexpr int windowTimeoutMs = 120000;
// How long a closed window may take to end the process; a sanitizer build
// checks the whole heap for leaks on the way out.
constexpr int exitTimeoutMs = 60000;

int ignoreXErrors (Display*, XErrorEvent*) { return 0; }

juce::String textProperty (Display* d, Window w, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    juce::String text;
    if (XGetWindowProperty (d, w, property, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after, &data) == Success
        && data != nullptr && format == 8)
        text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) count);
    if (data != nullptr)
        XFree (data);
    return text;
}

// JUCE sets WM_NAME as UTF8_STRING, which XFetchName does not read.
juce::String windowName (Display* d, Window w)
{
    auto name = textProperty (d, w, XInternAtom (d, "_NET_WM_NAME", False));
    return name.isNotEmpty() ? name : textProperty (d, w, XA_WM_NAME);
}

Window findWindowNamed (Display* d, Window w, const juce::String& name)
{
    if (windowName (d, w) == name)
        return w;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree (d, w, &root, &parent, &children, &count))
    {
        for (unsigned int i = 0; i < count && found == 0; ++i)
            found = findWindowNamed (d, children[i], name);
        if (children != nullptr)
            XFree (children);
    }
    return found;
}

/** One X connection to the display the program runs on. */
class XConnection
{
public:
    explicit XConnection (const juce::String& displayName)
    {
        XSetErrorHandler (ignoreXErrors);
        display = XOpenDisplay (displayName.toRawUTF8());
    }
    ~XConnection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    Window waitForWindow (const juce::String& title, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (juce::Time::getMillisecondCounter() < end)
        {
            XSync (display, False);
            if (auto w = findWindowNamed (display, DefaultRootWindow (display), title))
            {
                XWindowAttributes a {};
                if (XGetWindowAttributes (display, w, &a) && a.map_state == IsViewable)
                    return w;
            }
            juce::Thread::sleep (100);
        }
        return 0;
    }

    juce::Rectangle<int> sizeOf (Window w)
    {
        XWindowAttributes a {};
        XGetWindowAttributes (display, w, &a);
        return { a.x, a.y, a.width, a.height };
    }

    /** What a window manager sends when the user clicks the close button. */
    void askToClose (Window w)
    {
        XEvent e {};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent (display, w, False, NoEventMask, &e);
        XFlush (display);
    }

    juce::Image capture (Window w)
    {
        const auto r = sizeOf (w);
        auto* x = XGetImage (display, w, 0, 0, (unsigned) r.getWidth(), (unsigned) r.getHeight(), AllPlanes, ZPixmap);
        if (x == nullptr)
            return {};
        juce::Image image (juce::Image::RGB, r.getWidth(), r.getHeight(), false);
        for (int y = 0; y < r.getHeight(); ++y)
            for (int xPos = 0; xPos < r.getWidth(); ++xPos)
            {
                const auto p = XGetPixel (x, xPos, y);
                image.setPixelAt (xPos, y, juce::Colour ((juce::uint8) ((p >> 16) & 0xff), (juce::uint8) ((p >> 8) & 0xff),
                                                         (juce::uint8) (p & 0xff)));
            }
        XDestroyImage (x);
        return image;
    }

    Display* display = nullptr;
};

juce::String currentDisplay() { return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}); }

/** Starts a bare virtual X server of our own and answers a connection to it
    (name is set to its display name), or null. Xvfb claims its display by
    creating /tmp/.X<n>-lock with its pid in it, and ends at once when another
    server holds the number; so a number is ours once the lock names our
    server and the server accepts connections, and a taken one is skipped.
    The connection stays open: an X server resets when its last client
    leaves, and a connection made during that reset is refused. */
Display* startOwnServer (platform::StartedProcess& server, juce::String& name)
{
    const auto xvfb = juce::File ("/usr/bin/Xvfb");
    // Clear of the low numbers the suites' own displays take first.
    const int firstNumber = 300 + (int) (getpid() % 5000);
    for (int number = firstNumber; number < firstNumber + 100; ++number)
    {
        name = ":" + juce::String (number);
        const juce::File lock ("/tmp/.X" + juce::String (number) + "-lock");
        if (lock.exists())
            continue;
        if (! server.start (xvfb, { name, "-screen", "0", "1600x1200x24", "-nolisten", "tcp" }))
            return nullptr;
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) windowTimeoutMs;
        while (server.isRunning() && juce::Time::getMillisecondCounter() < end)
        {
            if (lock.loadFileAsString().trim().getIntValue() == server.pid())
                if (auto* display = XOpenDisplay (name.toRawUTF8()))
                    return display;
            juce::Thread::sleep (50);
        }
        server.terminate();
    }
    return nullptr;
}

/** Points this process's standard output at a file for as long as it lives, so
    a program started meanwhile writes there; the test's own output comes back after. */
class StandardOutputTo
{
public:
    explicit StandardOutputTo (const juce::File& file)
    {
        if (file == juce::File())
            return;
        std::fflush (stdout);
        const int target = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (target < 0)
            return;
        saved = ::dup (STDOUT_FILENO);
        ::dup2 (target, STDOUT_FILENO);
        ::close (target);
    }
    ~StandardOutputTo()
    {
        if (saved < 0)
            return;
        ::dup2 (saved, STDOUT_FILENO);
        ::close (saved);
    }

private:
    int saved = -1;
    JUCE_DECLARE_NON_COPYABLE (StandardOutputTo)
};

/** Where a program's standard output goes, and what it held when its window was closed. */
struct ProgramOutput
{
    juce::File file;
    juce::String atClose;
};

/** Starts the program, waits for its window, closes it after settleMs and
    returns the exit status (-1: no window, -2: did not end in time, -6: the
    window never took bounds that boundsReady accepts). With windowBounds, the
    window's bounds are kept once boundsReady accepts them: the window manager
    sizes a window asynchronously, after it has been mapped. With output, the
    program's standard output goes to its file, and what it held when the
    window was closed is kept. */
int runAndClose (const juce::String& displayName, int settleMs, int closeTimeoutMs = exitTimeoutMs,
                 juce::Rectangle<int>* windowBounds = nullptr, const juce::File& screenshot = {},
                 const std::function<bool (juce::Rectangle<int>)>& boundsReady = {},
                 ProgramOutput* output = nullptr)
{
    XConnection x (displayName);
    if (x.display == nullptr)
        return -3;
    platform::StartedProcess app;
    {
        StandardOutputTo redirected (output != nullptr ? output->file : juce::File());
        if (! app.start (program, {}))
            return -4;
    }
    const auto w = x.waitForWindow ("Corvella Pro", windowTimeoutMs);
    if (w == 0)
    {
        app.terminate();
        return -1;
    }
    juce::Thread::sleep (settleMs);
    if (windowBounds != nullptr)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) windowTimeoutMs;
        *windowBounds = x.sizeOf (w);
        while (boundsReady != nullptr && ! boundsReady (*windowBounds) && juce::Time::getMillisecondCounter() < end)
        {
            juce::Thread::sleep (50);
            *windowBounds = x.sizeOf (w);
        }
        if (boundsReady != nullptr && ! boundsReady (*windowBounds))
        {
            app.terminate();
            return -6;
        }
    }
    if (screenshot != juce::File())
        if (auto image = x.capture (w); image.isValid())
        {
            screenshot.deleteFile();
            juce::FileOutputStream out (screenshot);
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
    if (output != nullptr)
        output->atClose = output->file.loadFileAsString();
    x.askToClose (w);
    if (! app.waitForExit (closeTimeoutMs))
    {
        app.terminate();
        return -2;
    }
    return app.exitStatus().value_or (-5);
}
} // namespace

TEST (CorvellaProExecutable, WithoutADisplayItSaysSoInOneLineAndFails)
{
    ProgramEnvironment environment;
    ScopedEnvironment noDisplay ("DISPLAY", "");
    const auto app = testsupport::runProgram ({ program.getFullPathName() }, 60000, testsupport::Streams::errors);
    ASSERT_TRUE (app.started);
    ASSERT_FALSE (app.timedOut);
    const auto output = app.text();
    EXPECT_NE (app.exitCode, 0);
    // Debug builds of the framework add their version banner; our own message is one line.
    const auto lines = juce::StringArray::fromLines (output.trim());
    int ours = 0;
    for (const auto& line : lines)
        if (line.contains ("./run.sh"))
            ++ours;
    EXPECT_EQ (ours, 1) << output;
    EXPECT_FALSE (output.contains ("\a"));
}

TEST (CorvellaProExecutable, ShowsItsWindowAndEndsWhenItIsClosed)
{
    ProgramEnvironment environment;
    juce::Rectangle<int> bounds;
    const auto screenshot = juce::File (CORVELLA_SCREENSHOT_FOLDER).getChildFile ("main-window.png");
    const auto start = juce::Time::getMillisecondCounter();
    // The runner's screen is 1600 wide: 30 % of it is below the 1024 minimum.
    // The window manager holds the whole window, frame included, to 1024 x 660.
    const auto heldToTheMinimum = [] (juce::Rectangle<int> b) { return b.getWidth() == 1024 && b.getHeight() >= 601; };
    EXPECT_EQ (runAndClose (currentDisplay(), 1500, exitTimeoutMs, &bounds, screenshot, heldToTheMinimum), 0)
        << "bounds " << bounds.toString();
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, (juce::uint32) (2 * windowTimeoutMs + 1500 + exitTimeoutMs));
    EXPECT_EQ (bounds.getWidth(), 1024);
    EXPECT_GE (bounds.getHeight(), 601);

    // The settings of the first start were written at quit.
    const auto settings = environment.home.file (".config/Corvella Pro/Corvella Pro.plist");
    ASSERT_TRUE (settings.existsAsFile());
    EXPECT_TRUE (settings.loadFileAsString().contains ("65543"));
}

TEST (CorvellaProExecutable, EndsWhenClosedRightAfterAModalLoopAndDuringOne)
{
    struct Case { const char* name; const char* loopMs; int settleMs; bool tipsSeen; };
    const Case cases[] = {
        // The loop runs 300 ms once start-up is done and has ended before the close.
        { "after the loop", "300", 2000, true },
        // Closed while the loop still runs: the loop ends, then the program.
        { "during the loop", "20000", 1500, true },
        // On a first start the loop runs inside the start-up tips' own modal loop.
        { "after the loop, over the tips", "300", 2000, false },
        { "during the loop, over the tips", "20000", 1500, false },
    };
    for (const auto& c : cases)
    {
        ProgramEnvironment environment;
        if (c.tipsSeen)
        {
            // The form the tips themselves store.
            const auto settings = environment.home.file (".config/Corvella Pro/Corvella Pro.plist");
            ASSERT_TRUE (settings.getParentDirectory().createDirectory());
            ASSERT_TRUE (settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                                   "  <VALUE name=\"SxInfoWizardControllerShouldOpen_corvellaStartupTips\" val=\"\"/>\n"
                                                   "</PROPERTIES>\n"));
        }
        ScopedEnvironment loop ("CORVELLA_TEST_MODAL_LOOP_MS", c.loopMs);
        EXPECT_EQ (runAndClose (currentDisplay(), c.settleMs), 0) << c.name;
    }
}

TEST (CorvellaProExecutable, ClosedDuringAnActivityWorkerItEndsOnlyAfterTheWorker)
{
    ProgramEnvironment environment;
    constexpr int workerMs = 6000;
    ScopedEnvironment activity ("CORVELLA_TEST_ACTIVITY_MS", juce::String (workerMs));
    TempFolder folder;
    ProgramOutput output { folder.file ("output.txt"), {} };
    // Closed 1.5 s after the window appeared, while the worker still sleeps.
    EXPECT_EQ (runAndClose (currentDisplay(), 1500, exitTimeoutMs + workerMs, nullptr, {}, {}, &output), 0);
    // The worker says so when it has slept its time; a program that ended
    // without waiting for it took the worker with it before it could.
    const juce::String finished ("activity worker finished");
    EXPECT_FALSE (output.atClose.contains (finished)) << "the window was closed after the worker, not during it";
    EXPECT_TRUE (output.file.loadFileAsString().contains (finished)) << output.file.loadFileAsString();
}

TEST (CorvellaProExecutable, RunsOnABareVirtualDisplayAsRunShStartsIt)
{
    ProgramEnvironment environment;
    juce::String name;
    platform::StartedProcess server;
    Display* probe = startOwnServer (server, name);
    ASSERT_NE (probe, nullptr) << "no virtual display could be started";
    std::unique_ptr<Display, int (*) (Display*)> probeConnection (probe, XCloseDisplay);

    ScopedEnvironment display ("DISPLAY", name);
    juce::Rectangle<int> bounds;
    // Without a window manager nothing enlarges the first size: 1024 x 601.
    const auto firstSize = [] (juce::Rectangle<int> b) { return b.getWidth() == 1024 && b.getHeight() == 601; };
    EXPECT_EQ (runAndClose (name, 1000, exitTimeoutMs, &bounds, {}, firstSize), 0) << "bounds " << bounds.toString();
    EXPECT_EQ (bounds.getWidth(), 1024);
    EXPECT_EQ (bounds.getHeight(), 601);
    // Closed while the server still answers: Xlib ends the process on a lost connection.
    probeConnection.reset();
    server.terminate();
}

TEST (CorvellaProExecutable, ASecondStartHandsItsPathToTheRunningOneAndEnds)
{
    ProgramEnvironment environment;
    XConnection x (currentDisplay());
    ASSERT_NE (x.display, nullptr);
    platform::StartedProcess first;
    ASSERT_TRUE (first.start (program, {}));
    const auto w = x.waitForWindow ("Corvella Pro", windowTimeoutMs);
    ASSERT_NE (w, 0u);

    // A relative path from the second start's own working folder.
    TempFolder photos;
    std::optional<platform::WorkingFolderKeeper> previous;
    previous.emplace();
    photos.path().setAsCurrentWorkingDirectory();
    platform::StartedProcess second;
    ASSERT_TRUE (second.start (program, { "photo.jpg" }));
    previous.reset();
    EXPECT_TRUE (second.waitForExit (windowTimeoutMs));
    EXPECT_EQ (second.exitStatus().value_or (-1), 0);
    EXPECT_TRUE (first.isRunning());

    x.askToClose (w);
    EXPECT_TRUE (first.waitForExit (exitTimeoutMs));
    EXPECT_EQ (first.exitStatus().value_or (-1), 0);
}
