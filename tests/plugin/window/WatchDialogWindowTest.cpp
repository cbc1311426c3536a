#include "../PluginRunFixture.h"
#include "TestSupport.h"
#include "platform/HandOverCodec.h"
#include "platform/Processes.h"
#include "plugin/TestHost.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

// The plug-in's wait window on a real (virtual) X display: found, measured,
// photographed and pressed from outside, as a user's desktop tools would.
using testhost::TestHost;

namespace
{
using plugintest::fakeApplication;
using plugintest::pluginLibrary;
const juce::String titlePattern ("^Corvella 2 Plugin$");

// Dialog units to pixels for a 6 × 13 base unit (the "fixed" font's cell):
// a horizontal unit is 6/4 pixels, a vertical one 13/8, rounded half up.
int unitsX (int units) { return (units * 6 * 2 + 4) / 8; }
int unitsY (int units) { return (units * 13 * 2 + 8) / 16; }

juce::String run (const juce::StringArray& command) { return plugintest::runAndRead (command); }

/** The shown wait window's id, waiting for it up to the time given; 0 if none came. */
std::uint64_t findDialog (std::chrono::milliseconds patience)
{
    const auto end = std::chrono::steady_clock::now() + patience;
    do
    {
        const auto found = juce::StringArray::fromLines (run ({ "xdotool", "search", "--onlyvisible", "--name", titlePattern }).trim());
        if (found.size() > 0 && found[0].isNotEmpty())
            return (std::uint64_t) found[0].getLargeIntValue();
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    } while (std::chrono::steady_clock::now() < end);
    return 0;
}

bool anyDialog()
{
    return run ({ "xdotool", "search", "--name", titlePattern }).trim().isNotEmpty();
}

/** After a run has returned: empty once no window of the dialog is left,
    else what is left (id, name, owning process). The dialog destroys its
    window and syncs before the run returns; a heavily loaded display gets
    time to show it (generous: a gone window ends the wait at once), and a
    window still there names itself. */
juce::String dialogsLeft()
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    juce::String found;
    do
    {
        found = run ({ "xdotool", "search", "--name", titlePattern }).trim();
        if (found.isEmpty())
            return {};
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    } while (std::chrono::steady_clock::now() < end);

    juce::String description;
    for (const auto& id : juce::StringArray::fromLines (found))
        description << "window " << id << " \"" << run ({ "xdotool", "getwindowname", id }).trim() << "\" of pid "
                    << run ({ "xdotool", "getwindowpid", id }).trim() << " (this test is " << (int) ::getpid() << ")\n";
    return description;
}

struct Geometry
{
    int x = 0, y = 0, width = 0, height = 0;
    int centreX() const { return x + width / 2; }
    int centreY() const { return y + height / 2; }
};

Geometry geometryOf (std::uint64_t window)
{
    Geometry g;
    for (const auto& line : juce::StringArray::fromLines (run ({ "xdotool", "getwindowgeometry", "--shell", juce::String (window) })))
    {
        const auto value = line.fromFirstOccurrenceOf ("=", false, false).getIntValue();
        if (line.startsWith ("X=")) g.x = value;
        if (line.startsWith ("Y=")) g.y = value;
        if (line.startsWith ("WIDTH=")) g.width = value;
        if (line.startsWith ("HEIGHT=")) g.height = value;
    }
    return g;
}

/** The window a window is transient for (WM_TRANSIENT_FOR), 0 when none. */
std::uint64_t transientFor (std::uint64_t window)
{
    const auto text = run ({ "xprop", "-id", juce::String (window), "WM_TRANSIENT_FOR" });
    if (! text.contains ("window id #"))
        return 0;
    return (std::uint64_t) text.fromFirstOccurrenceOf ("0x", false, false).trim().getHexValue64();
}

/** Where the screenshots of window tests go: CORVELLA_SCREENSHOT_DIR, else the folder the contact sheet shows. */
juce::File screenshotFolder()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("CORVELLA_SCREENSHOT_DIR", {});
    auto folder = fromEnvironment.isNotEmpty() ? juce::File (fromEnvironment)
                                               : juce::File (CORVELLA_SCREENSHOT_SHEET_FOLDER);
    folder.createDirectory();
    return folder;
}

testhost::HostImage smallImage()
{
    testhost::HostImage image;
    image.mode = 3, image.planes = 3, image.width = 6, image.height = 5;
    image.samples.resize ((size_t) image.rowSize (3) * 5);
    for (size_t i = 0; i < image.samples.size(); ++i)
        image.samples[i] = (std::uint8_t) (i * 37);
    return image;
}

/** A top-level window standing for the host's main window, on a connection of its own. */
class HostWindow
{
public:
    HostWindow (int x, int y, int width, int height) : display (XOpenDisplay (nullptr))
    {
        if (display == nullptr)
            return;
        const int screen = XDefaultScreen (display);
        window = XCreateSimpleWindow (display, XRootWindow (display, screen), x, y, (unsigned) width, (unsigned) height, 0,
                                      XBlackPixel (display, screen), XWhitePixel (display, screen));
        XSizeHints hints {};
        hints.flags = USPosition | USSize;
        hints.x = x, hints.y = y, hints.width = width, hints.height = height;
        XSetWMNormalHints (display, window, &hints);
        XStoreName (display, window, "Host window");
        XMapRaised (display, window);
        XSync (display, False);
        placed = waitUntilPlaced (x, y);
    }

    ~HostWindow()
    {
        if (display == nullptr)
            return;
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }

    std::uint64_t id() const { return window; }

    /** True once the window manager showed the window where it was asked. */
    bool isPlaced() const { return placed; }

private:
    /** Waits until the window manager has shown the window and put it where it was asked
        (its frame may move it by a title bar's height). A host's own window stands
        settled before a filter runs, and the dialog centres itself on where it is then:
        on a loaded machine the window manager places a new window a while after it maps. */
    bool waitUntilPlaced (int x, int y)
    {
        const Window root = XRootWindow (display, XDefaultScreen (display));
        // Generous: a loaded machine's window manager may take long, and the wait ends once it is there.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        while (std::chrono::steady_clock::now() < end)
        {
            XWindowAttributes attributes {};
            int rootX = 0, rootY = 0;
            Window child = 0;
            if (XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable
                && XTranslateCoordinates (display, window, root, 0, 0, &rootX, &rootY, &child) != 0
                && std::abs (rootX - x) <= 64 && std::abs (rootY - y) <= 64)
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
        return false;
    }

    Display* display;
    Window window = 0;
    bool placed = false;
    JUCE_DECLARE_NON_COPYABLE (HostWindow)
};

class WatchWindow : public plugintest::PluginRunFixture
{
protected:
    void SetUp() override
    {
        PluginRunFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "window tests run on an X display";
        host.image = smallImage();
        host.options.watchWindow = true;
    }

    void installFake (const juce::String& behaviour)
    {
        // A pid left by the run before would pass for the new start's.
        log.getChildFile ("pid.txt").deleteFile();
        PluginRunFixture::installFake (behaviour);
    }

    /** The shown dialog once the started application is up too (a user presses
        Cancel on a dialog whose application runs); 0 when either never came. */
    std::uint64_t dialogWithApplication()
    {
        // Generous: a loaded machine may be slow to start either, and both end the wait once there.
        const auto id = findDialog (std::chrono::seconds (60));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        while (id != 0 && childPid() <= 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        return childPid() > 0 ? id : 0;
    }

    /** Runs the filter while `desktop` acts from another thread, as a user would;
        the started application is killed when `desktop` reports that it could
        not act, so a failing test ends at once. */
    std::int16_t runWhile (const std::function<bool()>& desktop)
    {
        std::thread user ([&] {
            if (! desktop())
            {
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (5);
                while (childPid() <= 0 && std::chrono::steady_clock::now() < end)
                    std::this_thread::sleep_for (std::chrono::milliseconds (20));
                if (childPid() > 0)
                    ::kill (childPid(), SIGKILL);
            }
        });
        const auto result = host.runFilter();
        user.join();
        return result;
    }

};
} // namespace

/** The marquee block's pixels across the middle of the bar in a picture of the dialog. */
int marqueePixelsOf (const juce::Image& image)
{
    const int barX = unitsX (11), barY = unitsY (6), barW = unitsX (162), barH = unitsY (14);
    if (! image.isValid() || image.getWidth() < barX + barW || image.getHeight() < barY + barH)
        return 0;
    int coloured = 0;
    for (int x = barX + 2; x < barX + barW - 2; ++x)
        coloured += image.getPixelAt (x, barY + barH / 2).getSaturation() > 0.5f ? 1 : 0;
    return coloured;
}

TEST_F (WatchWindow, IsTitledLaidOutInDialogUnitsAndCentredOverTheHostWindow)
{
    installFake ("slow");
    HostWindow hostWindow (300, 200, 800, 600);
    ASSERT_NE (hostWindow.id(), 0u);
    ASSERT_TRUE (hostWindow.isPlaced()) << "the window manager never showed the host's window where it was asked";
    host.options.hostWindow = hostWindow.id();
    // The client area is measured; the picture with the window manager's frame
    // (and so the title) joins the other window screenshots.
    const auto shot = root.file ("dialog.png");
    const auto framed = screenshotFolder().getChildFile ("plugin-watch-dialog.png");
    framed.deleteFile();

    Geometry dialog, parent;
    std::uint64_t owner = 0;
    std::chrono::steady_clock::time_point cancelled {};
    const auto result = runWhile ([&] {
        const auto id = dialogWithApplication();
        if (id == 0)
            return false;
        dialog = geometryOf (id), parent = geometryOf (hostWindow.id());
        owner = transientFor (id);
        // The block sweeps in from the left edge and out at the right: the picture
        // is taken again until it is in view (on a quiet machine the first one),
        // for at most ten seconds; a picture without the block then fails below.
        const auto inView = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        do
            run ({ "import", "-window", juce::String (id), shot.getFullPathName() });
        while (marqueePixelsOf (juce::ImageFileFormat::loadFrom (shot)) <= 10 && std::chrono::steady_clock::now() < inView);
        run ({ "import", "-frame", "-window", juce::String (id), framed.getFullPathName() });
        // Cancel pressed with the mouse at the middle of the button.
        cancelled = std::chrono::steady_clock::now();
        run ({ "xdotool", "mousemove", "--sync", "--window", juce::String (id), juce::String (unitsX (177) + unitsX (34) / 2),
               juce::String (unitsY (6) + unitsY (14) / 2), "click", "1" });
        return true;
    });
    EXPECT_EQ (result, hostapi::userCancelled);
    // Timed from the press: left to itself the slow application takes a minute.
    EXPECT_LT (std::chrono::steady_clock::now() - cancelled, std::chrono::seconds (10)) << "Cancel, not the slow application, ended the run";
    EXPECT_EQ (dialog.width, unitsX (221));
    EXPECT_EQ (dialog.height, unitsY (25));
    EXPECT_EQ (owner, hostWindow.id());
    // Centred on the host's window, give or take a window manager's frame.
    EXPECT_NEAR (dialog.centreX(), parent.centreX(), 12);
    EXPECT_NEAR (dialog.centreY(), parent.centreY(), 30);
    EXPECT_EQ (dialogsLeft(), "");

    // The picture: a raised button with its label, a sunken bar with a white field.
    const auto image = juce::ImageFileFormat::loadFrom (shot);
    ASSERT_TRUE (image.isValid()) << shot.getFullPathName();
    EXPECT_TRUE (framed.existsAsFile());
    ASSERT_EQ (image.getWidth(), unitsX (221));
    ASSERT_EQ (image.getHeight(), unitsY (25));
    const int barX = unitsX (11), barY = unitsY (6), barW = unitsX (162), barH = unitsY (14);
    const int buttonX = unitsX (177), buttonY = unitsY (6), buttonW = unitsX (34), buttonH = unitsY (14);
    const auto brightness = [&] (int x, int y) { return image.getPixelAt (x, y).getBrightness(); };
    EXPECT_LT (brightness (barX, barY), 0.6f) << "the bar's sunken edge is dark above";
    EXPECT_GT (brightness (barX + barW - 1, barY + barH - 1), 0.95f) << "and light below";
    EXPECT_GT (brightness (buttonX, buttonY), 0.95f) << "the button's raised edge is light above";
    EXPECT_LT (brightness (buttonX + buttonW - 1, buttonY + buttonH - 1), 0.3f) << "and dark below";
    int whiteInBar = 0, darkInLabel = 0;
    for (int x = barX + 2; x < barX + barW - 2; ++x)
        whiteInBar += image.getPixelAt (x, barY + barH / 2).getBrightness() > 0.95f ? 1 : 0;
    const int colouredInBar = marqueePixelsOf (image);
    for (int y = buttonY + 3; y < buttonY + buttonH - 3; ++y)
        for (int x = buttonX + 3; x < buttonX + buttonW - 3; ++x)
            darkInLabel += brightness (x, y) < 0.2f ? 1 : 0;
    EXPECT_GT (whiteInBar, 0);
    EXPECT_GT (colouredInBar, 10) << "the marquee block";
    EXPECT_LT (colouredInBar, barW / 2);
    EXPECT_GT (darkInLabel, 40) << "the word on the button";
    // Nothing but the face colour outside the two controls.
    EXPECT_EQ (image.getPixelAt (2, 2), image.getPixelAt (image.getWidth() - 3, image.getHeight() - 3));
}

TEST_F (WatchWindow, ClosesByItselfWhenTheApplicationHasGone)
{
    installFake ("late"); // replies after a second and a half
    const auto original = host.image.samples;
    bool seen = false;
    std::optional<std::chrono::steady_clock::time_point> gone;
    const auto started = std::chrono::steady_clock::now();
    const auto result = runWhile ([&] {
        seen = findDialog (std::chrono::seconds (60)) != 0;
        // Nothing but the application's end closes the dialog in this test; its
        // end is when the closing is timed from.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        while (seen && ! gone && std::chrono::steady_clock::now() < end)
        {
            if (const auto child = childPid(); child > 0 && ! platform::Processes::isRunning (child))
                gone = std::chrono::steady_clock::now();
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
        return seen;
    });
    const auto ended = std::chrono::steady_clock::now();
    EXPECT_EQ (result, 0);
    EXPECT_TRUE (seen);
    EXPECT_EQ (dialogsLeft(), "");
    EXPECT_NE (host.image.samples, original) << "the application's reply reached the host";
    // The application sleeps a second and a half before it replies.
    EXPECT_GE (ended - started, std::chrono::milliseconds (1500));
    ASSERT_TRUE (gone.has_value()) << "the application never ended";
    EXPECT_LT (ended - *gone, std::chrono::seconds (8));
}

TEST_F (WatchWindow, CancelEndsOnlyTheStartedApplicationAndTheNextRunWorks)
{
    // An unrelated process of the same name, started separately by the user.
    const auto otherCopy = root.file ("elsewhere").getChildFile ("Corvella Pro");
    ASSERT_TRUE (otherCopy.getParentDirectory().createDirectory());
    ASSERT_TRUE (fakeApplication.copyFileTo (otherCopy));
    ASSERT_TRUE (otherCopy.setExecutePermission (true));
    platform::StartedProcess unrelated;
    {
        testsupport::ScopedEnvironment slow ("CORVELLA_FAKE_BEHAVIOUR", "slow");
        testsupport::ScopedEnvironment noLog ("CORVELLA_FAKE_LOG", "");
        ASSERT_TRUE (unrelated.start (otherCopy, { "photoshop " }));
    }

    struct Way
    {
        const char* name;
        juce::StringArray action; // the window id follows
    };
    const Way ways[] = { { "click", { "xdotool", "mousemove", "--sync", "--window" } },
                         { "Escape", { "xdotool", "keydown", "--window" } },
                         { "Return", { "xdotool", "keydown", "--window" } } };
    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        installFake ("slow");
        const auto original = host.image.samples;
        std::chrono::steady_clock::time_point cancelled {};
        const auto result = runWhile ([&] {
            const auto id = dialogWithApplication();
            if (id == 0)
                return false;
            cancelled = std::chrono::steady_clock::now();
            auto command = way.action;
            command.add (juce::String (id));
            if (juce::String (way.name) == "click")
                command.addArray ({ juce::String (unitsX (177) + 5), juce::String (unitsY (6) + 5), "click", "1" });
            else
                command.add (way.name);
            run (command);
            // Released on its own: a key left down would repeat into the next dialog.
            if (juce::String (way.name) != "click")
                run ({ "xdotool", "keyup", way.name });
            return true;
        });
        EXPECT_EQ (result, hostapi::userCancelled);
        // Timed from the press: left to itself the slow application takes a minute.
        EXPECT_LT (std::chrono::steady_clock::now() - cancelled, std::chrono::seconds (10));
        EXPECT_EQ (host.image.samples, original);
        const auto child = childPid();
        ASSERT_GT (child, 0);
        EXPECT_NE (child, unrelated.pid());
        EXPECT_FALSE (platform::Processes::isRunning (child));
        EXPECT_TRUE (unrelated.isRunning());
        EXPECT_FALSE (files.flag.exists());
        EXPECT_EQ (dialogsLeft(), "");
    }

    // After the cancels, a run shows the dialog again and completes.
    installFake ("late");
    const auto original = host.image.samples;
    bool seen = false;
    EXPECT_EQ (runWhile ([&] { return seen = findDialog (std::chrono::seconds (60)) != 0; }), 0)
        << log.getChildFile ("arguments.txt").loadFileAsString();
    EXPECT_TRUE (seen);
    EXPECT_NE (host.image.samples, original);
    EXPECT_TRUE (unrelated.isRunning());
    unrelated.terminate (1000);
}

TEST_F (WatchWindow, WithoutADisplayOrWhenTheHostWantsNoneTheAbortCallbackWatches)
{
    struct Case
    {
        const char* name;
        const char* display; // null: the test's own display
        bool watchWindow;
    };
    for (const auto& c : { Case { "no display", "", true }, Case { "display that cannot be opened", ":59999", true },
                           Case { "host wants no window", nullptr, false } })
    {
        SCOPED_TRACE (c.name);
        const juce::String testDisplay (std::getenv ("DISPLAY"));
        installFake ("slow");
        host.options = {};
        host.options.watchWindow = c.watchWindow;
        std::optional<testsupport::ScopedEnvironment> display;
        if (c.display != nullptr)
            display.emplace ("DISPLAY", c.display);
        int asked = 0;
        bool windowShown = false;
        const auto started = std::chrono::steady_clock::now();
        host.options.abortRequested = [&] {
            ++asked;
            const auto waited = std::chrono::steady_clock::now() - started;
            if (childPid() > 0 && waited > std::chrono::milliseconds (300))
            {
                // Looked for on the test's own display, whatever the plug-in was given.
                testsupport::ScopedEnvironment ownDisplay ("DISPLAY", testDisplay);
                windowShown = anyDialog();
                return true;
            }
            return waited > std::chrono::seconds (10);
        };
        EXPECT_EQ (host.runFilter(), hostapi::userCancelled);
        EXPECT_GT (asked, 1);
        EXPECT_FALSE (windowShown);
        const auto child = childPid();
        ASSERT_GT (child, 0);
        EXPECT_FALSE (platform::Processes::isRunning (child));
    }
}

namespace
{
std::atomic<int> hostErrors { 0 };
int hostErrorHandler (Display*, XErrorEvent*)
{
    ++hostErrors;
    return 0;
}
int hostIOErrorHandler (Display*) { return 0; }
} // namespace

TEST_F (WatchWindow, AMissingHostWindowIsNoFaultAndTheHostsErrorHandlersComeBack)
{
    installFake ("late");
    const auto earlier = XSetErrorHandler (&hostErrorHandler);
    const auto earlierIO = XSetIOErrorHandler (&hostIOErrorHandler);
    host.options.hostWindow = 0x7ffffff0; // no such window
    hostErrors = 0;
    std::uint64_t owner = 1;
    Geometry dialog;
    const auto result = runWhile ([&] {
        const auto id = findDialog (std::chrono::seconds (10));
        if (id == 0)
            return false;
        owner = transientFor (id);
        dialog = geometryOf (id);
        return true;
    });
    EXPECT_EQ (result, 0) << log.getChildFile ("arguments.txt").loadFileAsString();
    EXPECT_EQ (owner, 0u) << "no owner named that does not exist";
    EXPECT_EQ (dialog.width, unitsX (221));
    EXPECT_EQ (hostErrors.load(), 0) << "the dialog's own errors are not the host's";
    EXPECT_EQ (XSetErrorHandler (earlier), &hostErrorHandler);
    EXPECT_EQ (XSetIOErrorHandler (earlierIO), &hostIOErrorHandler);
}

TEST_F (WatchWindow, ALostDisplayLeavesTheHostRunningAndTheWatchGoesOnWithoutAWindow)
{
    // A display of this test's own, ended while the dialog shows on it. Its
    // number is claimed from 200 up (a server ends at once on a number that is
    // held), never :0, which the framework opens in any process started
    // without a display.
    juce::ChildProcess server;
    juce::String number;
    for (int candidate = 200; candidate < 300 && number.isEmpty(); ++candidate)
    {
        ASSERT_TRUE (server.start ({ "Xvfb", ":" + juce::String (candidate), "-displayfd", "1", "-nolisten", "tcp",
                                     "-screen", "0", "640x480x24" },
                                   juce::ChildProcess::wantStdOut));
        char c = 0;
        while (server.readProcessOutput (&c, 1) == 1 && c != '\n')
            number += juce::String::charToString ((juce::juce_wchar) (unsigned char) c);
        number = number.trim();
        if (number.isEmpty())
            server.waitForProcessToFinish (10000);
    }
    ASSERT_TRUE (number.containsOnly ("0123456789") && number.isNotEmpty()) << number;
    testsupport::ScopedEnvironment display ("DISPLAY", ":" + number);

    // The application replies only once the display has gone, however long a
    // loaded machine takes to find the dialog.
    installFake ("held");
    log.getChildFile ("go").deleteFile();
    const auto original = host.image.samples;
    bool seen = false;
    const auto result = runWhile ([&] {
        seen = findDialog (std::chrono::seconds (60)) != 0;
        server.kill();
        log.getChildFile ("go").create();
        return seen;
    });
    EXPECT_TRUE (seen);
    EXPECT_TRUE (server.waitForProcessToFinish (5000));
    EXPECT_EQ (result, 0) << "the application's reply still reached the host";
    EXPECT_NE (host.image.samples, original);
}
