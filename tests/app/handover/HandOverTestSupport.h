#pragma once

// Requests as the filter plug-in writes them, made through the shared codec,
// and the folders a run of the application's side needs.

#include "AppTestHelpers.h"
#include "app/handover/HandOverSession.h"
#include "app/startup/HandOverStart.h"
#include "HandOverReplies.h"
#include "platform/HandOverCodec.h"

namespace handovertest
{
using platform::HandOverCodec;

/** A fresh home whose local application-data folder holds the hand-over files. */
struct HandOverHome
{
    apptest::FreshHome home;
    testsupport::ScopedEnvironment data { "XDG_DATA_HOME", home.home.file (".local/share").getFullPathName() };
    platform::HandOverFiles files = HandOverStart::files();
};

/** A photograph-like request: a gradient with texture, random transparency
    where the layout carries it, and 16-bit samples up to full intensity. */
inline platform::HandOverRequest makeRequest (int mode, int planes, int width, int height, int seed = 7)
{
    platform::HandOverRequest request;
    request.name = "Corvella Pro";
    auto& r = request.record;
    r.hiPlane = planes - 1;
    r.left = 3, r.top = 5; // the host's rectangle need not start at the corner
    r.right = r.left + width, r.bottom = r.top + height;
    r.imageMode = mode;
    const int sample = HandOverCodec::sampleBytes (mode);
    r.rowBytes = width * planes * sample + 3; // padding, as hosts align rows
    request.pixels.assign ((size_t) (r.rowBytes * height), 0);
    juce::Random random (seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int p = 0; p < planes; ++p)
            {
                auto* s = request.pixels.data() + (size_t) (y * r.rowBytes + (x * planes + p) * sample);
                const int base = (x * 255 / juce::jmax (1, width - 1) + y * 3 + p * 40) % 256;
                const int value = juce::jlimit (0, 255, base + random.nextInt (9) - 4);
                if (sample == 1)
                    s[0] = (std::uint8_t) value;
                else
                {
                    const int v16 = juce::jmin (HandOverCodec::sample16Max, value * 129 + random.nextInt (128));
                    s[0] = (std::uint8_t) v16;
                    s[1] = (std::uint8_t) (v16 >> 8);
                }
            }
    return request;
}

/** Adds a selection: the mask rectangle (in the host's coordinates) fully selected. */
inline void selectBox (platform::HandOverRequest& request, int left, int top, int right, int bottom)
{
    auto& r = request.record;
    r.hasMask = 1;
    r.maskLeft = left, r.maskTop = top, r.maskRight = right, r.maskBottom = bottom;
    r.maskRowBytes = right - left + 1;
    request.mask.assign ((size_t) ((bottom - top) * r.maskRowBytes), 0);
    for (int y = 0; y < bottom - top; ++y)
        std::memset (request.mask.data() + y * r.maskRowBytes, 255, (size_t) (right - left));
}

using handoverreply::writeRequest;

/** A replay request: an action text the plug-in recorded (here an empty stack). */
inline void makeReplay (platform::HandOverRequest& request, const juce::String& actionText)
{
    request.hasActionText = true;
    request.actionText = actionText.toStdString();
}

using handoverreply::pixelAt;
using handoverreply::readReply;
} // namespace handovertest
