#pragma once

// Writing a hand-over request and reading the application's reply as the filter
// plug-in does, shared by the in-process hand-over tests and the runs of the real
// program.

#include "core/SxPropertySet.h"
#include "platform/HandOverCodec.h"

#include <gtest/gtest.h>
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
/** Writes the request (and the action-data file when it carries settings), then the flag file, as the plug-in does. */
inline void writeRequest (const platform::HandOverFiles& files, const platform::HandOverRequest& request)
{
    juce::MemoryOutputStream out;
    ASSERT_TRUE (platform::HandOverCodec::writeRequest (out, request).wasOk());
    ASSERT_TRUE (files.image.getParentDirectory().createDirectory());
    ASSERT_TRUE (files.image.replaceWithData (out.getData(), out.getDataSize()));
    if (request.hasActionText)
    {
        ASSERT_TRUE (platform::HandOverCodec::writeActionDataFile (files.actionData, request.actionText));
    }
    ASSERT_TRUE (platform::HandOverCodec::writeFlagFile (files.flag));
}

/** A recorded style as the application records it: the stack of one
    background effect (its settings those a new effect starts with). */
inline std::string recordedStyle()
{
    SxPropertySet set;
    set.setValue ("LayerCount", 1);
    set.setValue ("SelectedLayer", 1);
    set.setValue ("ClassName1", "CorvellaBaseEffect");
    set.setValue ("EffectName", "Background Effect");
    const auto xml = set.createXml ("actionData");
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;
    return xml != nullptr ? xml->toString (format).toStdString() : std::string();
}
} // namespace handoverreply
