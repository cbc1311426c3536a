// A photographer's first session, driven only by X input through xdotool: the
// real program on the runner's display with a fresh home, a sideways camera
// JPEG given on the command line, the start-up tips clicked away, the first
// black-and-white style clicked in the style browser, Ctrl+S and a path typed
// into the save dialog. The saved file is then read back.
//
// The program is watched through screen captures of its window, so every step
// waits for what a person would see instead of for a fixed time.

#include "ImageFormatTestSupport.h"
#include "ProgramEnvironment.h"
#include "TestSupport.h"
#include "platform/Processes.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <functional>
#include <iostream>
#include <optional>

using testsupport::TempFolder;

namespace
{
const juce::File program (CORVELLA_PRO_EXECUTABLE);
const juce::File launchScript (CORVELLA_LAUNCH_SCRIPT);
const juce::File screenshotFolder (CORVELLA_SCREENSHOT_FOLDER);

// Generous: a sanitizer build on a loaded two-core machine starts, renders and
// saves many times slower than a release build on a desktop.
constexpr int windowTimeoutMs = 90000;
constexpr int stepTimeoutMs = 60000;
// One click's effect (a tips page turned, a style applied); a lost click is
// made again after it.
constexpr int clickTimeoutMs = 20000;
constexpr int pollMs = 200;
// A full-size render and write of a small picture, with the activity windows.
constexpr int saveTimeoutMs = 120000;
// JPEG rounding may part the channels of a grey by a step or two.
constexpr int greyTolerance = 4;
// The framework's save dialog: its file box is 63 px above the bottom edge.
constexpr int fileBoxFromBottom = 63;
// An idle program (timers, a blinking caret) uses a few hundredths of a processor.
constexpr int idleTicksPerSecond = 8;
// How long the window must stay unchanged to count as settled.
constexpr int stillMs = 2000;

// The picture as the camera stored it: landscape, with Exif orientation 6
// (turn a quarter clockwise to show it), in strong colours: bright yellow
// above, dark blue below, so upright it is bright on the right.
constexpr int storedWidth = 120, storedHeight = 80, inputDpi = 300;

// The main component fills the window below the menu bar, and the style
// browser (140 px high, 170 px with a category row) sits at its bottom. The
// thumbnail strip is 113 px high and starts 28 px below the browser's top (30 px
// further down with the category row, so it ends at the same place). A
// thumbnail is as high as the strip less 13 px of gaps and a 24 px caption, 76 px
// square, the first 5 px in from the strip's corner: its centre is 43 px from
// the left and 64 px above the window's bottom edge.
constexpr int firstThumbnailX = 43, firstThumbnailFromBottom = 64;
// The browser's "show" arrow: 41 x 30 at the main component's bottom left, 3 px up.
constexpr int upArrowX = 20, upArrowFromBottom = 18;
// The browser is at most this high: the picture is above it.
constexpr int largestBrowserHeight = 170;
// The tips panel is 680 px wide; its white outline is 3 px wide, 2 px inside.
constexpr int tipsWidth = 680;

struct Rgb
{
    int r = 0, g = 0, b = 0;
    bool isWhite() const { return r >= 235 && g >= 235 && b >= 235; }
    bool isGrey (int tolerance) const { return std::abs (r - g) <= tolerance && std::abs (g - b) <= tolerance && std::abs (r - b) <= tolerance; }
};

/** A capture of a window's pixels. */
struct Capture
{
    int width = 0, height = 0;
    std::vector<Rgb> pixels;

    bool isValid() const { return width > 0 && height > 0; }
    Rgb at (int x, int y) const { return pixels[(size_t) (y * width + x)]; }
    bool sameAs (const Capture& other, const juce::Rectangle<int>& area) const
    {
        if (other.width != width || other.height != height)
            return false;
        const auto a = area.getIntersection ({ 0, 0, width, height });
        for (int y = a.getY(); y < a.getBottom(); ++y)
            for (int x = a.getX(); x < a.getRight(); ++x)
            {
                const auto p = at (x, y), q = other.at (x, y);
                if (p.r != q.r || p.g != q.g || p.b != q.b)
                    return false;
            }
        return true;
    }
    void save (const juce::File& file) const
    {
        if (! isValid())
            return;
        juce::Image image (juce::Image::RGB, width, height, false);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto p = at (x, y);
                image.setPixelAt (x, y, juce::Colour ((juce::uint8) p.r, (juce::uint8) p.g, (juce::uint8) p.b));
            }
        testsupport::writePng (image, file);
    }
};

int ignoreXErrors (Display*, XErrorEvent*) { return 0; }

/** Reads the screen; all input goes through xdotool. */
class ScreenReader
{
public:
    ScreenReader()
    {
        XSetErrorHandler (ignoreXErrors);
        display = XOpenDisplay (nullptr);
    }
    ~ScreenReader()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
    bool isOpen() const { return display != nullptr; }

    juce::Rectangle<int> sizeOf (Window w) const
    {
        XWindowAttributes a {};
        if (! XGetWindowAttributes (display, w, &a) || a.map_state != IsViewable)
            return {};
        return { a.x, a.y, a.width, a.height };
    }

    Capture capture (Window w) const
    {
        Capture c;
        const auto size = sizeOf (w);
        if (size.isEmpty())
            return c;
        auto* image = XGetImage (display, w, 0, 0, (unsigned) size.getWidth(), (unsigned) size.getHeight(), AllPlanes, ZPixmap);
        if (image == nullptr)
            return c;
        c.width = size.getWidth();
        c.height = size.getHeight();
        c.pixels.resize ((size_t) (c.width * c.height));
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
            {
                const auto p = XGetPixel (image, x, y);
                c.pixels[(size_t) (y * c.width + x)] = { (int) ((p >> 16) & 0xff), (int) ((p >> 8) & 0xff), (int) (p & 0xff) };
            }
        XDestroyImage (image);
        return c;
    }

private:
    Display* display = nullptr;
};

/** Runs xdotool (bounded by timeout(1), so nothing here can hang) and answers its output. */
struct Xdotool
{
    static bool run (const juce::StringArray& arguments, int timeoutMs, juce::String* output = nullptr)
    {
        juce::StringArray command { "timeout", "-k", "5", juce::String (juce::jmax (1, timeoutMs / 1000)), "xdotool" };
        command.addArray (arguments);
        juce::ChildProcess process;
        if (! process.start (command, juce::ChildProcess::wantStdOut))
            return false;
        const auto text = process.readAllProcessOutput();
        if (! process.waitForProcessToFinish (timeoutMs + 10000))
        {
            process.kill();
            return false;
        }
        if (output != nullptr)
            *output = text;
        return process.getExitCode() == 0;
    }

    static bool clickAt (Window w, int x, int y)
    {
        return run ({ "mousemove", "--window", juce::String ((juce::int64) w), juce::String (x), juce::String (y), "click", "1" },
                    stepTimeoutMs);
    }

    static bool focus (Window w)
    {
        return run ({ "windowactivate", "--sync", juce::String ((juce::int64) w) }, stepTimeoutMs);
    }

    static bool keys (const juce::StringArray& keyNames)
    {
        juce::StringArray arguments { "key", "--delay", "60" };
        arguments.addArray (keyNames);
        return run (arguments, stepTimeoutMs);
    }

    static bool type (const juce::String& text) { return run ({ "type", "--delay", "40", text }, stepTimeoutMs); }

    /** The visible windows whose title matches the pattern (a regular expression). */
    static juce::Array<Window> windowsNamed (const juce::String& pattern, int timeoutMs)
    {
        juce::String out;
        juce::Array<Window> found;
        if (run ({ "search", "--sync", "--onlyvisible", "--name", pattern }, timeoutMs, &out))
            for (const auto& line : juce::StringArray::fromLines (out))
                if (line.trim().isNotEmpty())
                    found.add ((Window) line.trim().getLargeIntValue());
        return found;
    }

    static juce::Array<Window> windowsOfProcess (pid_t pid, int timeoutMs)
    {
        juce::String out;
        juce::Array<Window> found;
        if (run ({ "search", "--sync", "--onlyvisible", "--pid", juce::String (pid) }, timeoutMs, &out))
            for (const auto& line : juce::StringArray::fromLines (out))
                if (line.trim().isNotEmpty())
                    found.add ((Window) line.trim().getLargeIntValue());
        return found;
    }
};

/** Polls until the condition holds or the time is up. */
bool waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    for (;;)
    {
        if (condition())
            return true;
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        juce::Thread::sleep (pollMs);
    }
}

/** The tips panel's white outline: on a row through the panel its left and
    right strokes lie the panel's width (less the outline's inset) apart. */
bool showsTips (const Capture& c)
{
    if (! c.isValid())
        return false;
    const int span = tipsWidth - 5;
    int rowsWithOutline = 0;
    for (const int y : { c.height / 2 - 100, c.height / 2, c.height / 2 + 100 })
    {
        if (y < 0 || y >= c.height)
            continue;
        for (int x = 0; x + span < c.width; ++x)
            if (c.at (x, y).isWhite() && (c.at (x + span, y).isWhite() || c.at (x + span - 1, y).isWhite() || c.at (x + span + 1, y).isWhite()))
            {
                ++rowsWithOutline;
                break;
            }
    }
    return rowsWithOutline == 3;
}

/** The first thumbnail's right half (clear of the browser's "show" arrow) holds
    a picture; with the browser closed the view's plain background is there. */
bool showsThumbnailStrip (const Capture& c)
{
    if (! c.isValid())
        return false;
    int darkest = 255, lightest = 0;
    for (int y = c.height - firstThumbnailFromBottom - 30; y < c.height - firstThumbnailFromBottom + 20; ++y)
        for (int x = firstThumbnailX + 2; x < firstThumbnailX + 36; ++x)
        {
            darkest = juce::jmin (darkest, c.at (x, y).g);
            lightest = juce::jmax (lightest, c.at (x, y).g);
        }
    return lightest - darkest > 40;
}

/** The thumbnail selection frame (white, then turquoise inside) at the first
    thumbnail's left edge, x = 5. */
bool showsSelectionFrameLeftOf (const Capture& c, int y)
{
    for (int x = 5; x < 12 && x < c.width; ++x)
        if (const auto p = c.at (x, y); p.g > p.r + 60 && p.b > p.r + 60)
            return true;
    return false;
}

/** The camera's file: RGB pixels stored landscape, Exif orientation 6 and 300 dpi. */
juce::MemoryBlock sidewaysCameraJpeg()
{
    juce::Image stored (juce::Image::RGB, storedWidth, storedHeight, false);
    const juce::Colour brightYellow (255, 220, 0), darkBlue (10, 30, 170);
    for (int y = 0; y < storedHeight; ++y)
        for (int x = 0; x < storedWidth; ++x)
            stored.setPixelAt (x, y, y < storedHeight / 2 ? brightYellow : darkBlue);
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.95f);
    const auto plain = formattest::encode (jpeg, stored);
    return formattest::withSegmentsAfterSoi (
        plain, { { 0xe1, formattest::makeExifPayload (false, 6, inputDpi, 1) } });
}

/** One IFD0 entry of a JPEG's Exif segment: a SHORT's value, or a RATIONAL's
    quotient; -1 when the segment or the tag is missing. */
double exifValue (const juce::MemoryBlock& jpeg, int tag)
{
    for (const auto& segment : formattest::listSegments (jpeg))
    {
        const auto& d = segment.data;
        if (segment.marker != 0xe1 || d.size() < 14 || std::memcmp (d.data(), "Exif\0\0", 6) != 0)
            continue;
        const uint8_t* tiff = d.data() + 6;
        const size_t size = d.size() - 6;
        const bool big = tiff[0] == 'M';
        auto u16 = [&] (size_t at) -> uint32_t { return at + 2 > size ? 0 : big ? (uint32_t) (tiff[at] << 8 | tiff[at + 1]) : (uint32_t) (tiff[at + 1] << 8 | tiff[at]); };
        auto u32 = [&] (size_t at) -> uint32_t { return big ? (u16 (at) << 16 | u16 (at + 2)) : (u16 (at + 2) << 16 | u16 (at)); };
        const size_t ifd = u32 (4);
        const uint32_t entries = u16 (ifd);
        for (uint32_t i = 0; i < entries; ++i)
        {
            const size_t entry = ifd + 2 + i * 12;
            if (u16 (entry) != (uint32_t) tag)
                continue;
            if (u16 (entry + 2) == 3)
                return u16 (entry + 8);
            const size_t value = u32 (entry + 8);
            return u32 (value + 4) == 0 ? -1 : (double) u32 (value) / u32 (value + 4);
        }
    }
    return -1;
}

/** The JFIF segment's density in dots per inch (x, y); empty without one in inches. */
std::optional<std::pair<int, int>> jfifDpi (const juce::MemoryBlock& jpeg)
{
    for (const auto& segment : formattest::listSegments (jpeg))
    {
        const auto& d = segment.data;
        if (segment.marker == 0xe0 && d.size() >= 12 && std::memcmp (d.data(), "JFIF\0", 5) == 0 && d[7] == 1)
            return std::make_pair (d[8] << 8 | d[9], d[10] << 8 | d[11]);
    }
    return {};
}

/** The program under test, started on a picture, watched through captures of
    its main window and ended with the test whatever happened. */
class Session
{
public:
    ~Session()
    {
        if (app.isRunning())
            app.terminate (3000);
    }

    bool start (const juce::File& picture)
    {
        started = juce::Time::getMillisecondCounter();
        return screen.isOpen() && app.start (launchScript, { program.getFullPathName(), picture.getFullPathName() });
    }

    /** The main window: the largest visible window of the process. */
    bool findMainWindow()
    {
        return waitUntil ([&]
        {
            int largest = 0;
            for (auto w : Xdotool::windowsOfProcess (app.pid(), 10000))
                if (const auto size = screen.sizeOf (w); size.getWidth() * size.getHeight() > largest)
                {
                    largest = size.getWidth() * size.getHeight();
                    mainWindow = w;
                }
            return mainWindow != 0 || ! app.isRunning();
        }, windowTimeoutMs) && mainWindow != 0;
    }

    /** The main window, or another window of the program. */
    const Capture& capture (Window w = 0)
    {
        last = screen.capture (w != 0 ? w : mainWindow);
        return last;
    }

    /** Waits for the area to hold still for a while (so a render or an
        animation has finished). */
    bool waitUntilStill (const juce::Rectangle<int>& area, int timeoutMs, Window w = 0)
    {
        auto previous = capture (w);
        int stillFor = 0;
        return waitUntil ([&]
        {
            stillFor = capture (w).isValid() && last.sameAs (previous, area) ? stillFor + pollMs : 0;
            previous = last;
            return stillFor >= stillMs;
        }, timeoutMs);
    }

    /** The processor time the program has used so far, in clock ticks (all threads). */
    long cpuTicks()
    {
        const auto fields = juce::StringArray::fromTokens (
            juce::File ("/proc/" + juce::String (app.pid()) + "/stat").loadFileAsString().fromLastOccurrenceOf (")", false, false), true);
        // After the name: state is field 3, utime 14 and stime 15.
        return fields.size() > 12 ? fields[11].getLargeIntValue() + fields[12].getLargeIntValue() : -1;
    }

    /** Waits until the program has used almost no processor time for two
        seconds running: no render, no preview, no animation under way. */
    bool waitUntilIdle (int timeoutMs)
    {
        int quietSeconds = 0;
        auto previous = cpuTicks();
        return waitUntil ([&]
        {
            juce::Thread::sleep (1000 - pollMs);
            const auto now = cpuTicks();
            quietSeconds = now >= 0 && now - previous <= idleTicksPerSecond ? quietSeconds + 1 : 0;
            previous = now;
            return quietSeconds >= 2;
        }, timeoutMs);
    }

    /** Keeps the last capture beside the test binary, for the failure message. */
    juce::String failedAt (const juce::String& step) const
    {
        const auto file = screenshotFolder.getChildFile ("end-to-end-" + step + ".png");
        last.save (file);
        return "failed at " + step + " (the window as last seen: " + file.getFullPathName() + ")";
    }

    void progress (const char* step) const
    {
        std::cout << "[" << juce::String ((juce::Time::getMillisecondCounter() - started) / 1000.0, 1) << " s] " << step << std::endl;
    }

    ScreenReader screen;
    platform::StartedProcess app;
    Window mainWindow = 0;
    Capture last;

private:
    juce::uint32 started = 0;
};
} // namespace

TEST (EndToEnd, ASidewaysCameraJpegSavedInTheFirstBlackAndWhiteStyleIsUprightGreyAt300Dpi)
{
    ProgramEnvironment environment;
    TempFolder photos;
    const auto input = photos.file ("holiday.jpg");
    const auto output = photos.file ("holiday grey.jpg");
    const auto camera = sidewaysCameraJpeg();
    ASSERT_TRUE (input.replaceWithData (camera.getData(), camera.getSize()));

    Session session;
    ASSERT_TRUE (session.start (input)) << "no X display, or the program did not start";
    ASSERT_TRUE (session.findMainWindow()) << "the program showed no window";
    session.progress ("window shown");
    const auto window = session.mainWindow;

    // The tips come up over the picture on a first start. A click on the page
    // turns it; on the last page it closes the tips.
    ASSERT_TRUE (waitUntil ([&] { return showsTips (session.capture()); }, stepTimeoutMs)) << session.failedAt ("tips-never-shown");
    for (int clicks = 0; showsTips (session.last) && clicks < 8; ++clicks)
    {
        const auto before = session.last;
        const juce::Rectangle<int> page (before.width / 2 - 100, before.height / 2 - 100, 200, 200);
        ASSERT_TRUE (Xdotool::clickAt (window, before.width / 2, before.height / 2));
        waitUntil ([&] { return ! showsTips (session.capture()) || ! session.last.sameAs (before, page); }, clickTimeoutMs);
    }
    ASSERT_FALSE (showsTips (session.last)) << session.failedAt ("tips-stay");
    session.progress ("tips clicked away");

    // The style browser is closed on a first start; its arrow at the bottom
    // left opens it, and the thumbnails slide up.
    for (int clicks = 0; ! showsThumbnailStrip (session.last) && clicks < 3; ++clicks)
    {
        ASSERT_TRUE (Xdotool::clickAt (window, upArrowX, session.last.height - upArrowFromBottom));
        waitUntil ([&] { return showsThumbnailStrip (session.capture()); }, clickTimeoutMs);
    }
    ASSERT_TRUE (showsThumbnailStrip (session.last)) << session.failedAt ("browser-never-opened");
    // The picture is laid out and rendered again above the browser.
    ASSERT_TRUE (session.waitUntilStill ({ 0, 0, session.last.width, session.last.height }, stepTimeoutMs))
        << session.failedAt ("window-never-settled");
    session.progress ("style browser open");
    ASSERT_TRUE (session.waitUntilIdle (stepTimeoutMs)) << session.failedAt ("never-idle");

    // The first thumbnail is "Effect Blk Wht 01". Its click shows the frame at
    // once (the pointer's arrival also opens a hover preview, which the click
    // closes); then the style is applied and the picture rendered again.
    const auto unstyled = session.last;
    const juce::Rectangle<int> picture (0, 60, unstyled.width - 60, unstyled.height - 60 - largestBrowserHeight);
    const juce::Point<int> thumbnail (firstThumbnailX, unstyled.height - firstThumbnailFromBottom);
    ASSERT_TRUE (Xdotool::clickAt (window, thumbnail.x, thumbnail.y));
    ASSERT_TRUE (waitUntil ([&] { return showsSelectionFrameLeftOf (session.capture(), thumbnail.y); }, clickTimeoutMs))
        << session.failedAt ("no-frame-on-the-first-style");
    ASSERT_TRUE (session.waitUntilIdle (stepTimeoutMs)) << session.failedAt ("never-idle-after-the-style");
    ASSERT_TRUE (session.waitUntilStill ({ 0, 0, unstyled.width, unstyled.height }, stepTimeoutMs))
        << session.failedAt ("window-never-settled-after-the-style");
    ASSERT_FALSE (session.last.sameAs (unstyled, picture)) << session.failedAt ("style-not-applied");
    session.progress ("style applied");

    ASSERT_TRUE (Xdotool::focus (window));
    ASSERT_TRUE (Xdotool::keys ({ "ctrl+s" }));
    const auto dialogs = Xdotool::windowsNamed ("^Save Image Location$", stepTimeoutMs);
    ASSERT_EQ (dialogs.size(), 1) << session.failedAt ("no-save-dialog");
    const auto dialog = dialogs[0];
    session.progress ("save dialog shown");

    // Typed once the dialog has been placed and drawn.
    ASSERT_TRUE (session.waitUntilStill ({ 0, 0, 4000, 4000 }, stepTimeoutMs, dialog)) << session.failedAt ("dialog-never-settled");
    const auto dialogSize = session.last;
    if (juce::FileChooser::isPlatformDialogAvailable())
    {
        // A desktop's own dialog opens with its name field focused.
        ASSERT_TRUE (Xdotool::keys ({ "ctrl+a" }));
        ASSERT_TRUE (Xdotool::type (output.getFullPathName()));
        ASSERT_TRUE (Xdotool::keys ({ "Return" }));
    }
    else
    {
        // The framework's own dialog: the path goes into its file box; the first
        // Return moves the dialog to the typed folder and keeps the name, the
        // second saves.
        ASSERT_TRUE (Xdotool::clickAt (dialog, dialogSize.width / 2, dialogSize.height - fileBoxFromBottom));
        ASSERT_TRUE (Xdotool::keys ({ "ctrl+a" }));
        ASSERT_TRUE (Xdotool::type (output.getFullPathName()));
        ASSERT_TRUE (Xdotool::keys ({ "Return", "Return" }));
    }
    session.progress ("path typed");

    // Rendered at full size and written through a temporary file: once the
    // name exists the file is complete.
    const bool saved = waitUntil ([&] { return output.existsAsFile() || ! session.app.isRunning(); }, saveTimeoutMs)
                       && output.existsAsFile();
    if (! saved)
        session.capture (dialog);
    ASSERT_TRUE (saved) << session.failedAt ("not-saved");
    session.progress ("saved");

    juce::MemoryBlock bytes;
    ASSERT_TRUE (output.loadFileAsData (bytes));
    EXPECT_EQ (exifValue (bytes, 0x0112), 1.0) << "Exif orientation";
    EXPECT_EQ (exifValue (bytes, 0x011a), (double) inputDpi) << "Exif XResolution";
    EXPECT_EQ (jfifDpi (bytes), std::make_pair (inputDpi, inputDpi));

    juce::MemoryInputStream in (bytes, false);
    const auto image = juce::JPEGImageFormat().decodeImage (in);
    ASSERT_TRUE (image.isValid());
    // Upright: the stored sides swapped.
    EXPECT_EQ (image.getWidth(), storedHeight);
    EXPECT_EQ (image.getHeight(), storedWidth);
    int coloured = 0;
    double leftBrightness = 0, rightBrightness = 0;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = pixels.getPixelColour (x, y);
            if (! Rgb { c.getRed(), c.getGreen(), c.getBlue() }.isGrey (greyTolerance))
                ++coloured;
            (x < image.getWidth() / 2 ? leftBrightness : rightBrightness) += c.getGreen();
        }
    EXPECT_EQ (coloured, 0) << "pixels that are not neutral grey, of " << image.getWidth() * image.getHeight();
    // Turned the right way: the stored top (bright yellow) is now on the right.
    EXPECT_GT (rightBrightness, leftBrightness * 1.5) << "left " << leftBrightness << ", right " << rightBrightness;
    if (::testing::Test::HasFailure())
        output.copyFileTo (screenshotFolder.getChildFile ("end-to-end-saved.jpg"));
}
