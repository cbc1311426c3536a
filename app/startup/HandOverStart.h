#pragma once

#include "platform/HandOverCodec.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

/** The first steps of a run that the image editor's filter plug-in started:
    where the hand-over files are, and whether the plug-in's request is there
    at all. Without it there is nothing to edit and nobody to hand a result
    to, so the run ends at once with startFailedStatus, which the plug-in
    reads as "the application could not start". */
struct HandOverStart
{
    static constexpr int startFailedStatus = 174;
    /** How long the start waits before it looks for the files. */
    static constexpr int settleMs = 500;

    /** What the start reads of the request. */
    struct Header
    {
        std::string name;
        /** 0 for an interactive edit; otherwise recorded settings are replayed. */
        std::int32_t actionLength = 0;
    };

    /** The files in the current user's local application-data folder. */
    static platform::HandOverFiles files();

    /** Whether the file opens for reading and writing, as the hand-over needs it. */
    static bool opensForUpdate (const juce::File& file);

    /** The start-up check: the flag file and then the image file must open for
        reading and writing; then the request's header is read. Fails with a
        one-line reason naming the file that is missing or damaged. */
    static juce::Result checkAndReadHeader (const platform::HandOverFiles& files, Header& header);
};
