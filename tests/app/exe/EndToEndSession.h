#pragma once

// What the end-to-end tests share: the real program started with a fresh home
// on the runner's display, read through captures of its windows and driven
// only by X input through xdotool.

#include "ProgramRun.h"
#include "ProgramEnvironment.h"
#include "TestSupport.h"
#include "platform/Processes.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// After the test framework: X11 defines None, which it uses as a name.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <iostream>

namespace endtoend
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

// The tips panel is 680 px wide; its white outline is 3 px wide, 2 px inside.
constexpr int tipsWidth = 680;

struct Rgb
{
    int r = 0, g = 0, b = 0;
    bool isWhite() const { return r >= 235 && g >= 235 && b >= 235; }
    bool isGrey (int tolerance) const { return std::abs (r - g) <= tolerance && std::abs (g - b) <= tolerance && std::abs (r - b) <= tolerance; }
};

/** A capture of a window's pixels, each held as 0x00rrggbb: a whole window is
    read many times a step, and whole rows then compare as bytes. */
struct Capture
{
    int width = 0, height = 0;
    std::vector<juce::uint32> pixels;

    bool isValid() const { return width > 0 && height > 0; }
    Rgb at (int x, int y) const
    {
        const auto p = pixels[(size_t) (y * width + x)];
        return { (int) ((p >> 16) & 0xff), (int) ((p >> 8) & 0xff), (int) (p & 0xff) };
    }
    const juce::uint32* row (int y) const { return pixels.data() + (size_t) y * (size_t) width; }
    bool sameAs (const Capture& other, const juce::Rectangle<int>& area) const
    {
        if (other.width != width || other.height != height)
            return false;
        const auto a = area.getIntersection ({ 0, 0, width, height });
        const auto rowBytes = (size_t) a.getWidth() * sizeof (juce::uint32);
        for (int y = a.getY(); y < a.getBottom(); ++y)
            if (std::memcmp (row (y) + a.getX(), other.row (y) + a.getX(), rowBytes) != 0)
                return false;
        return true;
    }
    void save (const juce::File& file) const;
};

inline int ignoreXErrors (Display*, XErrorEvent*) { return 0; }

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
        c.pixels.resize ((size_t) c.width * (size_t) c.height);
        // A true-colour server's 32-bit pixels in this machine's byte order are
        // taken a row at a time; any other layout goes through Xlib pixel by pixel.
        const bool plainRows = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00
                               && image->blue_mask == 0xff && image->byte_order == (juce::ByteOrder::isBigEndian() ? MSBFirst : LSBFirst);
        for (int y = 0; y < c.height; ++y)
        {
            auto* out = c.pixels.data() + (size_t) y * (size_t) c.width;
            if (plainRows)
            {
                std::memcpy (out, image->data + (size_t) y * (size_t) image->bytes_per_line, (size_t) c.width * sizeof (juce::uint32));
                // The byte above the colour is padding and may hold anything.
                for (int x = 0; x < c.width; ++x)
                    out[x] &= 0xffffffu;
            }
            else
            {
                for (int x = 0; x < c.width; ++x)
                    out[x] = (juce::uint32) (XGetPixel (image, x, y) & 0xffffffu);
            }
        }
        XDestroyImage (image);
        return c;
    }

private:
    Display* display = nullptr;
};

/** Runs xdotool (killed at the deadline, so nothing here can hang) and answers its output. */
struct Xdotool
{
    /** How many commands have gone to the program's display that may have
        reached it as input (every one but a search): while this stands still,
        a window that has settled has been given nothing new to do. */
    static inline std::atomic<int> inputsSent { 0 };

    static bool run (const juce::StringArray& arguments, int timeoutMs, juce::String* output = nullptr)
    {
        if (arguments[0] != "search")
            ++inputsSent;
        juce::StringArray command { "xdotool" };
        command.addArray (arguments);
        const auto finished = testsupport::runProgram (command, timeoutMs);
        if (output != nullptr && ! finished.timedOut)
            *output = finished.text();
        return finished.succeeded();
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

/** Pixels of the area that are clearly red: the paint strokes on the grey picture. */
inline int paintedPixels (const Capture& c, juce::Rectangle<int> area)
{
    int count = 0;
    area = area.getIntersection ({ 0, 0, c.width, c.height });
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto p = c.at (x, y); p.r > p.g + 40 && p.r > p.b + 40)
                ++count;
    return count;
}

inline bool click (Window w, juce::Point<int> p)
{
    // Moved there first and pressed a moment later, as a hand does: the menu
    // bar opens its menu on the press that follows a hover.
    return Xdotool::run ({ "mousemove", "--window", juce::String ((juce::int64) w), juce::String (p.x), juce::String (p.y) }, stepTimeoutMs)
           && (juce::Thread::sleep (300), Xdotool::run ({ "mousedown", "1" }, stepTimeoutMs))
           && (juce::Thread::sleep (150), Xdotool::run ({ "mouseup", "1" }, stepTimeoutMs));
}

inline bool drag (Window w, juce::Point<int> from, juce::Point<int> to, int steps)
{
    // One xdotool run for the whole drag, which sleeps between its steps itself:
    // an xdotool started for each step took longer than the step (a tenth of a
    // second apiece on a loaded machine). The pointer moves a step every 40 ms.
    const auto id = juce::String ((juce::int64) w);
    juce::StringArray arguments { "mousemove", "--window", id, juce::String (from.x), juce::String (from.y), "mousedown", "1" };
    for (int i = 1; i <= steps; ++i)
    {
        const auto p = from + (to - from) * i / steps;
        arguments.addArray ({ "mousemove", "--window", id, juce::String (p.x), juce::String (p.y), "sleep", "0.04" });
    }
    arguments.addArray ({ "mouseup", "1" });
    return Xdotool::run (arguments, stepTimeoutMs);
}

/** Polls until the condition holds or the time is up. */
inline bool waitUntil (const std::function<bool()>& condition, int timeoutMs)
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
inline bool showsTips (const Capture& c)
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
        auto stillSince = juce::Time::getMillisecondCounter();
        return waitUntil ([&]
        {
            const auto seen = juce::Time::getMillisecondCounter();
            if (! capture (w).isValid() || ! last.sameAs (previous, area))
                stillSince = seen;
            previous = last;
            return seen - stillSince >= (juce::uint32) stillMs;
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

    /** Waits until the program has been idle for two seconds running (each
        second's processor time as waitUntilIdle counts it) and, over those
        same seconds, its whole window has held still. Both are watched at
        once: a window that holds still while the program works is not
        settled, nor is a quiet program whose window still changes.

        A settle asked for again before anything was sent to the display since
        the last one ended is answered by one look: the window as it was then
        and no more processor time than one idle second's since. Anything the
        program did of its own in the meantime shows in one or the other, and
        then the whole wait is made. */
    bool settle()
    {
        if (stillAsSettled())
            return true;
        settledValid = false;
        const auto begun = juce::Time::getMillisecondCounter();
        auto previous = capture();
        auto stillSince = begun, secondStarted = begun;
        auto ticksAtSecondStart = cpuTicks();
        int quietSeconds = 0;
        const bool settled = waitUntil ([&]
        {
            const auto seen = juce::Time::getMillisecondCounter();
            if (seen - secondStarted >= 1000)
            {
                const auto ticks = cpuTicks();
                quietSeconds = ticks >= 0 && ticksAtSecondStart >= 0 && ticks - ticksAtSecondStart <= idleTicksPerSecond ? quietSeconds + 1 : 0;
                ticksAtSecondStart = ticks;
                secondStarted = seen;
            }
            if (! capture().isValid() || ! last.sameAs (previous, wholeWindowArea))
                stillSince = seen;
            previous = last;
            return quietSeconds >= 2 && seen - stillSince >= (juce::uint32) stillMs;
        }, stepTimeoutMs);
        if (settled)
        {
            settledValid = true;
            settledCapture = last;
            settledTicks = cpuTicks();
            settledInputs = Xdotool::inputsSent.load();
        }
        return settled;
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
    static inline const juce::Rectangle<int> wholeWindowArea { 0, 0, 4000, 4000 };

    /** Whether nothing was sent to the display since the last settle ended, the
        program has used no more processor time since than one idle second,
        and the window shows what it showed then (then the last capture). */
    bool stillAsSettled()
    {
        if (! settledValid || settledInputs != Xdotool::inputsSent.load())
            return false;
        const auto ticks = cpuTicks();
        return ticks >= 0 && ticks - settledTicks <= idleTicksPerSecond && capture().isValid()
               && last.sameAs (settledCapture, wholeWindowArea);
    }

    juce::uint32 started = 0;
    bool settledValid = false;
    Capture settledCapture;
    long settledTicks = 0;
    int settledInputs = 0;
};

// The main window's layout, the layer list and painting on the picture.
// Heights of the main component's strips (see the layout): the top bar, the
// layer list's title bar, and the right-hand panel's width.
constexpr int topBarHeight = 33, panelWidth = 256, listTitleHeight = 30;
// The top bar's grey, the panel's grey.
const Rgb topBarGrey { 65, 65, 65 };
// The split bar between the layer list and the adjust panel is dragged this far
// below the main component's top, so the list has room for every row.
constexpr int splitBarDraggedY = 330;
constexpr int photoWidth = 640, photoHeight = 480;
// A stroke is painted in this many steps.
constexpr int strokeSteps = 12;

/** A photograph-like picture: soft light from the upper left, a dark disc,
    a light band and fine texture, so the view and the render have detail. */
inline juce::Image makePhotograph()
{
    juce::Image picture (juce::Image::RGB, photoWidth, photoHeight, false);
    juce::Random random (45);
    for (int y = 0; y < photoHeight; ++y)
        for (int x = 0; x < photoWidth; ++x)
        {
            float v = 200.0f - 0.15f * (float) x - 0.1f * (float) y;
            const float dx = (float) x - 420.0f, dy = (float) y - 260.0f;
            if (dx * dx + dy * dy < 110.0f * 110.0f)
                v *= 0.45f;
            if (y > 60 && y < 90)
                v += 40.0f;
            v += (float) random.nextInt (17) - 8.0f;
            const auto grey = (juce::uint8) juce::jlimit (0, 255, (int) v);
            picture.setPixelAt (x, y, juce::Colour (grey, grey, grey));
        }
    return picture;
}

inline juce::Image toImage (const Capture& c)
{
    juce::Image image (juce::Image::RGB, juce::jmax (1, c.width), juce::jmax (1, c.height), false);
    const juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < c.height; ++y)
    {
        const auto* in = c.row (y);
        auto* line = out.getLinePointer (y);
        for (int x = 0; x < c.width; ++x)
            reinterpret_cast<juce::PixelRGB*> (line + x * out.pixelStride)
                ->setARGB (0xff, (juce::uint8) (in[x] >> 16), (juce::uint8) (in[x] >> 8), (juce::uint8) in[x]);
    }
    return image;
}

inline void Capture::save (const juce::File& file) const
{
    if (isValid())
        testsupport::writePng (toImage (*this), file);
}

inline bool same (Rgb a, Rgb b, int tolerance = 3)
{
    return std::abs (a.r - b.r) <= tolerance && std::abs (a.g - b.g) <= tolerance && std::abs (a.b - b.b) <= tolerance;
}

/** Where the main component starts in the window: the first row of the top bar's grey, below the menu bar. */
inline int mainTopOf (const Capture& c)
{
    for (int y = 0; y < juce::jmin (c.height, 80); ++y)
        if (same (c.at (5, y), topBarGrey) && same (c.at (5, y + topBarHeight - 2), topBarGrey))
            return y;
    return -1;
}

/** The rows of the layer list as a user sees them, in the list's column: each
    row is a band shaded from light at its top to darker at its bottom, grey or
    (the selected one) turquoise; the list's own background is flat. */
struct ListedRows
{
    int rows = 0, selected = 0;
};

inline bool isTurquoise (Rgb p) { return p.g > p.r + 35 && p.b > p.r + 35; }

inline ListedRows listedRows (const Capture& c, int listBottom)
{
    ListedRows listed;
    const int top = mainTopOf (c);
    if (top < 0)
        return listed;
    // Right of the rows' eye icons, left of their name boxes.
    const int x = c.width - panelWidth + 60;
    const int listTop = top + topBarHeight + listTitleHeight;
    int start = listTop;
    const auto endBand = [&] (int end)
    {
        // A row is at least 30 px high and darkens downwards; flat bands are background.
        if (end - start >= 30 && c.at (x, start + 1).g - c.at (x, end - 2).g >= 6)
        {
            ++listed.rows;
            listed.selected += isTurquoise (c.at (x, start + 1)) ? 1 : 0;
        }
        start = end;
    };
    for (int y = listTop + 1; y < juce::jmin (c.height, listBottom); ++y)
    {
        const auto p = c.at (x, y), q = c.at (x, y - 1);
        // A new band starts where the shade jumps up or the colour family changes.
        if (p.g > q.g + 3 || isTurquoise (p) != isTurquoise (q))
            endBand (y);
    }
    endBand (juce::jmin (c.height, listBottom));
    return listed;
}

// Places in the main component, from the layout: the layer list's "+" button
// 99 px from the right edge, its pop-up's items (Paint, Colorize, Auto Paint) below
// it; the split bar between the layer list and the adjust panel.
constexpr int addButtonFromRight = 99, addButtonY = 45, paintItemY = 103, colorizeItemY = 137, autoPaintItemY = 171;
constexpr int splitBarFromRight = 129;

/** The split bar's height below the main component's top, found from its grip
    (a light dot a few pixels tall, dark bar above and below it) in the bar's
    middle column, below the default stack's one row: the list's share of the
    panel follows the window's height, so no fixed place holds on every screen.
    -1 when no grip shows there. */
inline int splitBarYOf (const Capture& c, int mainTop)
{
    const int x = c.width - splitBarFromRight;
    const int firstRowBottom = mainTop + topBarHeight + listTitleHeight + 45;
    const auto light = [&] (int y) { const auto p = c.at (x, y); return p.isGrey (4) && p.g >= 0xb0 && ! p.isWhite(); };
    const auto dark = [&] (int y) { const auto p = c.at (x, y); return p.isGrey (4) && p.g < 0x80; };
    if (x < 0 || x >= c.width)
        return -1;
    for (int y = juce::jmax (1, firstRowBottom); y + 3 < juce::jmin (c.height, mainTop + splitBarDraggedY); ++y)
    {
        if (! dark (y - 1) || ! light (y) || ! light (y + 1) || ! light (y + 2))
            continue;
        int end = y + 3;
        while (end < c.height && light (end))
            ++end;
        if (end - y <= 6 && end < c.height && dark (end))
            return (y + end) / 2 - mainTop;
    }
    return -1;
}

/** Drags the split bar from where its grip shows down to splitBarDraggedY, so the
    layer list has room for every row; false when no grip shows or the drag fails. */
inline bool dragSplitBarDown (Session& session, Window window, int mainTop)
{
    const int barY = splitBarYOf (session.last, mainTop);
    const int x = session.last.width - splitBarFromRight;
    return barY >= 0 && drag (window, { x, mainTop + barY }, { x, mainTop + splitBarDraggedY }, 6);
}

/** The picture's part of the view: left of the panel, below the top bar, above the style browser. */
inline juce::Rectangle<int> pictureArea (const Capture& c, int mainTop)
{
    return { 20, mainTop + topBarHeight + 20, c.width - panelWidth - 40, c.height - mainTop - topBarHeight - 20 - 200 };
}

/** Mean difference of two captures over an area, compared in 16 px blocks: the
    background effect's grain is drawn anew by each render, its block means are not. */
inline double meanDifference (const Capture& a, const Capture& b, juce::Rectangle<int> area)
{
    if (a.width != b.width || a.height != b.height)
        return 255.0;
    constexpr int block = 16;
    area = area.getIntersection ({ 0, 0, a.width, a.height });
    double sum = 0;
    int n = 0;
    for (int by = area.getY(); by + block <= area.getBottom(); by += block)
        for (int bx = area.getX(); bx + block <= area.getRight(); bx += block)
        {
            double ra = 0, ga = 0, rb = 0, gb = 0;
            for (int y = by; y < by + block; ++y)
                for (int x = bx; x < bx + block; ++x)
                {
                    ra += a.at (x, y).r;
                    ga += a.at (x, y).g;
                    rb += b.at (x, y).r;
                    gb += b.at (x, y).g;
                }
            sum += (std::abs (ra - rb) + std::abs (ga - gb)) / (block * block);
            ++n;
        }
    return n > 0 ? sum / n : 255.0;
}

/** Waits until the layer list shows rows rows, one of them selected. */
inline bool waitForRows (Session& session, int rows)
{
    return waitUntil ([&]
    {
        const auto listed = listedRows (session.capture(), mainTopOf (session.last) + splitBarDraggedY);
        return listed.rows == rows && listed.selected == 1;
    }, stepTimeoutMs);
}

inline juce::String describeRows (const Capture& c)
{
    const auto listed = listedRows (c, mainTopOf (c) + splitBarDraggedY);
    return juce::String (listed.rows) + " rows, " + juce::String (listed.selected) + " selected";
}

/** Where the "+" button's pop-up shows its items, under the button. */
inline juce::Rectangle<int> addMenuArea (int width, int mainTop)
{
    constexpr int halfWidth = 20, margin = 12;
    return { width - addButtonFromRight - halfWidth, mainTop + paintItemY - margin,
             2 * halfWidth, autoPaintItemY - paintItemY + 2 * margin };
}

/** Clicks the layer list's "+" and waits until its pop-up has appeared over the
    list and holds still, so a click on an item finds it; false when no pop-up
    showed. */
inline bool openAddMenu (Session& session, int mainTop)
{
    const auto before = session.capture();
    const auto area = addMenuArea (before.width, mainTop);
    return click (session.mainWindow, { before.width - addButtonFromRight, mainTop + addButtonY })
           && waitUntil ([&] { return session.capture().isValid() && ! session.last.sameAs (before, area); }, clickTimeoutMs)
           && session.waitUntilStill (area, stepTimeoutMs);
}

/** Adds a layer through the list's "+" button and its pop-up. */
inline bool addLayer (Session& session, int itemY, int rowsAfter)
{
    const int top = mainTopOf (session.capture());
    const int width = session.last.width;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        if (! openAddMenu (session, top))
            continue;
        click (session.mainWindow, { width - addButtonFromRight, top + itemY });
        if (waitUntil ([&] { return listedRows (session.capture(), top + splitBarDraggedY).rows == rowsAfter; }, clickTimeoutMs))
            return waitForRows (session, rowsAfter);
    }
    return false;
}

/** A stroke across the picture with the selected paint layer's brush. */
inline bool paintStroke (Session& session, int offsetY)
{
    const int top = mainTopOf (session.capture());
    const auto area = pictureArea (session.last, top);
    const auto before = session.last;
    const juce::Point<int> from (area.getX() + area.getWidth() / 3, area.getY() + area.getHeight() / 3 + offsetY);
    drag (session.mainWindow, from, from + juce::Point<int> (area.getWidth() / 4, area.getHeight() / 6), strokeSteps);
    const int paintedBefore = paintedPixels (before, area);
    return waitUntil ([&] { return paintedPixels (session.capture(), area) > paintedBefore + 200; }, stepTimeoutMs);
}
// The main component fills the window below the menu bar, and the style
// browser (140 px high, 170 px with a category row) sits at its bottom. The
// thumbnail strip is 113 px high and starts 28 px below the browser's top (30 px
// further down with the category row, so it ends at the same place). A
// thumbnail is as high as the strip less 13 px of gaps and a 24 px caption, 76 px
// square, the first 5 px in from the strip's corner: its centre is 43 px from
// the left and 64 px above the window's bottom edge.
constexpr int firstThumbnailX = 43, firstThumbnailFromBottom = 64;

/** The first thumbnail's right half (clear of the browser's "show" arrow) holds
    a picture; with the browser closed the view's plain background is there. */
inline bool showsThumbnailStrip (const Capture& c)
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

// The browser's "show" arrow: 41 x 30 at the main component's bottom left, 3 px up.
constexpr int upArrowX = 20, upArrowFromBottom = 18;

/** Opens the style browser through its arrow (closed on a first start) and
    waits for the thumbnails to slide up; false when they never show. */
inline bool openStyleBrowser (Session& session)
{
    for (int clicks = 0; ! showsThumbnailStrip (session.last) && clicks < 3; ++clicks)
    {
        if (! Xdotool::clickAt (session.mainWindow, upArrowX, session.last.height - upArrowFromBottom))
            return false;
        waitUntil ([&] { return showsThumbnailStrip (session.capture()); }, clickTimeoutMs);
    }
    return showsThumbnailStrip (session.last);
}

/** Rests the pointer on an empty part of the top bar: over the picture a paint
    layer's brush outline follows it, over the browser a thumbnail opens its preview. */
inline bool restPointer (Session& session)
{
    constexpr int restX = 200, restBelowMainTop = 16;
    const int top = mainTopOf (session.capture());
    const juce::Point<int> p (restX, juce::jmax (0, top) + restBelowMainTop);
    return Xdotool::run ({ "mousemove", "--window", juce::String ((juce::int64) session.mainWindow), juce::String (p.x), juce::String (p.y) },
                        stepTimeoutMs);
}

/** Types a full path into the framework's file dialog named title and confirms it. */
inline bool typeIntoChooser (Session& session, const juce::String& title, const juce::File& file)
{
    constexpr int chooserFileBoxFromBottom = 63; // the dialog's file box, above its bottom edge
    const auto dialogs = Xdotool::windowsNamed ("^" + title + "$", stepTimeoutMs);
    if (dialogs.size() != 1)
        return false;
    const auto dialog = dialogs[0];
    if (! session.waitUntilStill ({ 0, 0, 4000, 4000 }, stepTimeoutMs, dialog))
        return false;
    const auto size = session.last;
    // The first Return takes the dialog to the typed folder and keeps the name; the second confirms.
    return Xdotool::clickAt (dialog, size.width / 2, size.height - chooserFileBoxFromBottom)
           && Xdotool::keys ({ "ctrl+a" }) && Xdotool::type (file.getFullPathName())
           && Xdotool::keys ({ "Return", "Return" });
}

} // namespace endtoend
