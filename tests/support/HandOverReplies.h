#pragma once

// Reading the application's hand-over reply as the filter plug-in reads it,
// shared by the in-process hand-over tests and the runs of the real program.

#include "platform/HandOverCodec.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace handoverreply
{
/** The reply the application wrote, read as the plug-in reads it. */
inline juce::Result readReply (const platform::HandOverFiles& files, const platform::HandOverImageRecord& record,
                               platform::HandOverReply& reply)
{
    juce::FileInputStream in (files.image);
    if (! in.openedOk())
        return juce::Result::fail ("no reply file");
    return platform::HandOverCodec::readReply (in, record, reply);
}

/** The sample bytes of pixel (x, y) of a block in the record's layout. */
inline std::vector<std::uint8_t> pixelAt (const platform::HandOverImageRecord& r, const std::vector<std::uint8_t>& block,
                                          int x, int y)
{
    const int bytes = r.planes() * platform::HandOverCodec::sampleBytes (r.imageMode);
    const auto* p = block.data() + (size_t) (y * r.rowBytes + x * bytes);
    return { p, p + bytes };
}
} // namespace handoverreply
