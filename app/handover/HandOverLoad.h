#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "platform/HandOverCodec.h"

#include <cstdint>
#include <string>

/** Reads the filter plug-in's request from its image file into the
    application's images. Everything is checked by the shared codec before
    anything is built, so a request whose sizes, strides or counts do not
    agree is refused whole and nothing of it is used. Neither read deletes the
    file: the caller does that once it has what it needs. */
struct HandOverLoad
{
    /** The request as the edit needs it. */
    struct Request
    {
        std::string name;
        /** m of the request: 0 for an interactive edit, else recorded settings are replayed. */
        std::int32_t actionLength = 0;
        platform::HandOverImageRecord record;
        /** The host's picture at its full size. */
        SxRef<SxImageRgbaBytes> picture;
        /** The host's selection at the picture's size, inverted: 0 where the host
            had the selection, 255 outside it; all 0 when the host sent no mask. */
        SxRef<SxImageAlphaByte> selectionMask;
    };

    /** The request's name and action length only. */
    static juce::Result readHeader (const juce::File& file, std::string& name, std::int32_t& actionLength);

    /** The whole request: its record, its pixels converted by the record's mode
        and plane count, and its mask placed at its own rectangle. */
    static juce::Result readRequest (const juce::File& file, Request& request);

    /** The conversion alone, from a request the codec has read. */
    static juce::Result convert (const platform::HandOverRequest& read, Request& request);
};
