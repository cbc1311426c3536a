#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <sys/types.h>

/** How the program was started: on its own, or by an image editor whose result
    goes back to it. The kinds are those the hand-over and save code test. */
struct HostDetection
{
    enum Kind
    {
        standalone = 0,
        handOverPhotoshop = 2,
        overwritesSource = 3,
        lightroom = 4,
        further5 = 5,
        further6 = 6,
        styleOnce = 8,
        paintShop = 9,
        photo = 10
    };

    /** The parent's executable path, or empty when it cannot be read. The
        default reads /proc; tests put their own in. */
    using ParentLookup = std::function<juce::String()>;
    static juce::String parentExecutableFromProc();

    /** The kind for a command line and a parent. The plug-in's start text wins;
        otherwise only the parent's path is looked at. An unreadable parent
        means standalone: falling back to the command line would let a photo
        path containing "lightroom" make Save overwrite the user's photograph. */
    static int detect (const juce::String& commandLine, const ParentLookup& parent);

    /** The kind a host text (the plug-in's start text or a parent path) names; first match wins. */
    static int kindOfHostText (const juce::String& hostText);

    /** kind 1: any host; kind 7: kinds 5 and 6; anything else: exactly that kind. */
    static bool isHostMode (int hostKind, int kind);
};
