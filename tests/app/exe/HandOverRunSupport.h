#pragma once

// What the runs of the real program under the filter plug-in share: requests
// made with the shared codec, a recorded style, and a watch on the X server
// that sees every window the program maps.

#include "TestSupport.h"
#include "HandOverReplies.h"
#include "platform/HandOverCodec.h"
#include "platform/Processes.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstring>
#include <set>

namespace handoverrun
{
using platform::HandOverCodec;

/** The argument the plug-in starts the application with (the trailing blank is its mark). */
inline const juce::String pluginStartArgument ("photoshop ");

/** A grey photograph-like RGB request: light from the upper left, a dark disc,
    a bright band and fine texture; the rectangle starts at the host's corner. */
inline platform::HandOverRequest photographRequest (int width, int height)
{
    platform::HandOverRequest request;
    request.name = "Corvella Pro";
    auto& r = request.record;
    r.hiPlane = 2;
    r.right = width, r.bottom = height;
    r.imageMode = HandOverCodec::rgb8;
    r.rowBytes = width * 3;
    request.pixels.resize ((size_t) (r.rowBytes * height));
    juce::Random random (45);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            float v = 200.0f - 0.15f * (float) x * 640.0f / (float) width - 0.1f * (float) y * 480.0f / (float) height;
            const float dx = (float) x - 0.65f * (float) width, dy = (float) y - 0.55f * (float) height;
            if (dx * dx + dy * dy < 0.03f * (float) (width * width))
                v *= 0.3f;
            if (y > height / 8 && y < height / 5)
                v += 60.0f;
            v += (float) random.nextInt (17) - 8.0f;
            const auto grey = (std::uint8_t) juce::jlimit (0, 255, (int) v);
            std::memset (request.pixels.data() + y * r.rowBytes + x * 3, grey, 3);
        }
    return request;
}

/** A fully selected mask rectangle (host coordinates). */
inline void selectBox (platform::HandOverRequest& request, int left, int top, int right, int bottom)
{
    auto& r = request.record;
    r.hasMask = 1;
    r.maskLeft = left, r.maskTop = top, r.maskRight = right, r.maskBottom = bottom;
    r.maskRowBytes = right - left;
    request.mask.assign ((size_t) ((bottom - top) * r.maskRowBytes), 255);
}

using handoverreply::writeRequest;

using handoverreply::pixelAt;
using handoverreply::readReply;

/** Mean absolute difference of two 8-bit blocks' samples (padding included). */
inline double meanSampleDifference (const platform::HandOverImageRecord& r, const std::vector<std::uint8_t>& a,
                                    const std::vector<std::uint8_t>& b)
{
    if (a.size() != b.size() || a.empty())
        return 255.0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs ((int) a[i] - (int) b[i]);
    return sum / (double) a.size();
}

using handoverreply::recordedStyle;

inline int ignoreXErrors (Display*, XErrorEvent*) { return 0; }

/** Sees every top-level window made on the display from now on and whether it
    is ever mapped: each new child of the root is watched for its own map,
    wherever a window manager then puts it. */
class MapWatcher
{
public:
    MapWatcher() : display (XOpenDisplay (nullptr))
    {
        if (display == nullptr)
            return;
        XSetErrorHandler (ignoreXErrors);
        XSelectInput (display, DefaultRootWindow (display), SubstructureNotifyMask);
        XSync (display, False);
    }
    ~MapWatcher()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
    bool isOpen() const { return display != nullptr; }

    void poll()
    {
        if (display == nullptr)
            return;
        while (XPending (display) > 0)
        {
            XEvent e;
            XNextEvent (display, &e);
            if (e.type == CreateNotify && e.xcreatewindow.parent == DefaultRootWindow (display))
            {
                const auto w = e.xcreatewindow.window;
                created.insert (w);
                XSelectInput (display, w, StructureNotifyMask);
                XWindowAttributes a {};
                // Mapped before the watch on it began.
                if (XGetWindowAttributes (display, w, &a) && a.map_state != IsUnmapped)
                    mapped.insert (w);
            }
            else if (e.type == MapNotify && created.count (e.xmap.window) > 0)
            {
                mapped.insert (e.xmap.window);
                describe (e.xmap.window);
            }
        }
    }

    /** Watches until the process has ended or the time is up; true when it ended. */
    bool watchUntilGone (platform::StartedProcess& process, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        for (;;)
        {
            poll();
            if (! process.isRunning())
            {
                poll();
                return true;
            }
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            juce::Thread::sleep (10);
        }
    }

    int createdWindows() const { return (int) created.size(); }
    /** The names and sizes of the mapped windows, for a failure message. */
    juce::String describeMapped() const { return descriptions.joinIntoString ("; "); }
    int mappedWindows() const { return (int) mapped.size(); }

private:
    void describe (Window w)
    {
        char* name = nullptr;
        XWindowAttributes a {};
        XGetWindowAttributes (display, w, &a);
        XFetchName (display, w, &name);
        descriptions.add (juce::String (name != nullptr ? name : "(no name)") + " " + juce::String (a.width) + "x"
                          + juce::String (a.height) + (a.override_redirect ? " override-redirect" : ""));
        if (name != nullptr)
            XFree (name);
    }

    Display* display;
    std::set<Window> created, mapped;
    juce::StringArray descriptions;
};
} // namespace handoverrun
