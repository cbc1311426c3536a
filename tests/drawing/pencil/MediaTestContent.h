#pragma once

#include "../../kit/ListTestContent.h"
#include "GreyPng.h"

#include <juce_graphics/juce_graphics.h>

namespace mediatest
{
using testsupport::greyPng;

/** The media and paper textures of the tests' container: "Gouche1".."4", "Realism-1".."4"
    and "Tex1".."4" in "Media" (each variant its own pattern) and flat ones in "Flat",
    "GenNoise_t" and "GrainF_t" in "General_Lavisto_Content", and "Newsprint_t".
    Each container object holds its own items, so nothing outlives the test. */
struct MediaItems
{
    MediaItems()
    {
        for (int n = 1; n <= 4; ++n)
        {
            auto pattern = [n] (int x, int y) { return (x * (13 + 6 * n) + y * (29 + 10 * n) + (x * y) % (5 + n)) % 256; };
            const auto suffix = juce::String (n) + ".png";
            writer.addItem ("Media", "Gouche" + suffix, greyPng (24, 16, pattern));
            writer.addItem ("Media", "Realism-" + suffix, greyPng (20, 20, pattern));
            writer.addItem ("Media", "Tex" + suffix, greyPng (32, 32, pattern));
            for (auto* prefix : { "Gouche", "Realism-", "Tex" })
                writer.addItem ("Flat", prefix + suffix, greyPng (16, 16, [] (int, int) { return 140; }));
        }
        writer.addItem ("General_Lavisto_Content", "GenNoise_t.png", greyPng (16, 16, [] (int x, int y) { return (x * 31 + y * 57) % 256; }));
        writer.addItem ("General_Lavisto_Content", "GrainF_t.png", greyPng (8, 8, [] (int x, int y) { return 60 + x * 20 + y * 3; }));
        writer.addItem ("Generic_Shared_Content", "Newsprint_t.png", greyPng (16, 16, [] (int x, int y) { return (x * 41 + y * 23) % 256; }));
    }

    ContentContainerWriter writer;
};

/** The media container, read while this lives. */
struct ScopedMedia : MediaItems, kittest::ScopedContent
{
    ScopedMedia() : kittest::ScopedContent (writer) {}
};
} // namespace mediatest
